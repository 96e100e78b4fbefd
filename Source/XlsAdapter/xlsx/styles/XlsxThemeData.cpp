#include "XlsAdapter/xlsx/styles/XlsxThemeData.h"

#include <algorithm>

#include "Core/drawing/Theme.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"

namespace Vexilo {

namespace {

// The package's main part is the theme manager, which relates the theme part as a workbook part
// does: the same reader serves both.
class TXlsxThemeDataReader final : public IThemeDataReader {
 public:
  void ReadThemePackage(TStream& package, TTheme& theme, TThemeKeptXml& kept) override {
    TPackageReader reader(package);
    LoadThemePart(reader, theme, kept);
  }
};

constexpr int32_t kThemeRecordId = 0x0896;
// The THEME record holds at most 8223 bytes of the data, each continuation 8211 after its header.
constexpr size_t kThemeRecordBytes = 8223;
constexpr size_t kContinueBytes = 8211;
constexpr size_t kFrtHeaderBytes = 12;

TBytes ThemePackage(const TWorkbookGlobals& globals, bool standardIds) {
  TMemoryStream stream;
  TPackageWriter package(stream);
  WriteThemeManagerPart(package);
  WriteThemePart(package, *globals.GetTheme(), globals.ThemeKeptXml, 0, true, standardIds ? u"rId" : u"vxId");
  package.Close();
  return stream.Bytes();
}

}  // namespace

IThemeDataReader& XlsxThemeDataReader() {
  static TXlsxThemeDataReader reader;
  return reader;
}

void EnsureThemeRecord(TWorkbookGlobals& globals, bool standardIds) {
  if (globals.Theme || globals.GetTheme()->IsDefault()) return;
  // The header: the record type, then zeros (flags, reserved, and version 0: not the built-in theme).
  TBytes data(16, 0);
  data[0] = uint8_t(kThemeRecordId & 0xFF);
  data[1] = uint8_t(kThemeRecordId >> 8);
  const TBytes package = ThemePackage(globals, standardIds);
  data.insert(data.end(), package.begin(), package.end());

  const size_t first = std::min(data.size(), kThemeRecordBytes);
  auto record = std::make_unique<TxBaseRecord>(kThemeRecordId, TBytes(data.begin(), data.begin() + first));
  TxBaseRecord* last = record.get();
  for (size_t at = first; at < data.size(); at += kContinueBytes) {
    const size_t n = std::min(data.size() - at, kContinueBytes);
    TBytes piece(kFrtHeaderBytes, 0);
    piece[0] = uint8_t(kContinueFrt12RecordId & 0xFF);
    piece[1] = uint8_t(kContinueFrt12RecordId >> 8);
    piece.insert(piece.end(), data.begin() + at, data.begin() + at + n);
    auto next = std::make_unique<TContinueRecord>(kContinueFrt12RecordId, std::move(piece));
    TxBaseRecord* attached = next.get();
    last->Continue = std::move(next);
    last = attached;
  }
  globals.Theme = std::move(record);
}

}  // namespace Vexilo
