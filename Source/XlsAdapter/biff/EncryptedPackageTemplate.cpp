/*
 * Builds a compound file in memory whose data-space streams are written field by field,
 * little-endian, by small append helpers. Each stream function returns its finished bytes, and
 * BuildEncryptedPackageTemplate files them under their storage paths and returns the whole file.
 * The names link the streams: the map leads from the package to a data space and the data space to
 * a transform, so a name changed in one stream has to change in the paths too.
 */
#include "XlsAdapter/biff/EncryptedPackageTemplate.h"

#include <string>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"

namespace Vexilo {

namespace {

void Append16(TBytes& out, uint16_t value) { out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)}); }
void Append32(TBytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}
// A length-prefixed UTF-16 text padded to 4 bytes.
void AppendText(TBytes& out, std::u16string_view text) {
  // The length is in bytes and leaves the padding out: a text of 7 characters stores 14 and takes
  // 20 bytes in all.
  Append32(out, uint32_t(text.size() * 2));
  for (char16_t c : text) Append16(out, c);
  if (text.size() % 2 != 0) Append16(out, 0);
}
// Reader, updater and writer versions, all 1.0.
void AppendVersions(TBytes& out) {
  for (int i = 0; i < 3; ++i) {
    Append16(out, 1);
    Append16(out, 0);
  }
}

TBytes VersionStream() {
  TBytes out;
  AppendText(out, u"Microsoft.Container.DataSpaces");
  AppendVersions(out);
  return out;
}

TBytes DataSpaceMapStream() {
  TBytes entry;
  Append32(entry, 1);  // one reference component
  Append32(entry, 0);  // a stream
  AppendText(entry, u"EncryptedPackage");
  AppendText(entry, u"StrongEncryptionDataSpace");
  TBytes out;
  Append32(out, 8);  // header length
  Append32(out, 1);  // one entry
  // The entry's length includes its own 4 bytes: the 100 bytes built above are stored as 104.
  Append32(out, uint32_t(entry.size() + 4));
  out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

TBytes DataSpaceDefinitionStream() {
  TBytes out;
  Append32(out, 8);  // header length
  Append32(out, 1);  // one transform
  AppendText(out, u"StrongEncryptionTransform");
  return out;
}

TBytes PrimaryTransformStream() {
  constexpr std::u16string_view kTransformId = u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}";
  TBytes out;
  Append32(out, uint32_t(12 + kTransformId.size() * 2));  // the header up to the transform's name
  Append32(out, 1);  // a password transform
  AppendText(out, kTransformId);
  AppendText(out, u"Microsoft.Container.EncryptionTransform");
  AppendVersions(out);
  Append32(out, 0);  // no encryption name
  Append32(out, 0);  // block size
  Append32(out, 0);  // cipher mode
  Append32(out, 4);  // reserved, always 4
  return out;
}

}  // namespace

TBytes BuildEncryptedPackageTemplate() {
  // The literal is split after \x06 because the D and a that follow are hex digits and would
  // become part of the escape. A zero character ends each storage name in the path.
  const std::u16string dataSpaces = u"\x06" u"DataSpaces" + std::u16string(1, u'\0');
  const std::u16string transform = dataSpaces + u"TransformInfo" + u'\0' + u"StrongEncryptionTransform" + u'\0';
  TMemoryStream file;
  WriteNewOle2File(file, {
                             {dataSpaces + u"Version", false, VersionStream()},
                             {dataSpaces + u"DataSpaceMap", false, DataSpaceMapStream()},
                             {dataSpaces + u"DataSpaceInfo" + u'\0' + u"StrongEncryptionDataSpace", false,
                              DataSpaceDefinitionStream()},
                             {transform + u"\x06" u"Primary", false, PrimaryTransformStream()},
                             {u"EncryptionInfo", false, {}},
                             {u"EncryptedPackage", false, {}},
                         });
  return file.Bytes();
}

}  // namespace Vexilo
