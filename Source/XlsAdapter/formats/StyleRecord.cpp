/*
 * Turns STYLE bodies into named styles and named styles back into STYLE records, followed by a
 * STYLEEXT when the style needs one. A style holds its style XF as a list position; saving looks
 * up the file position in the save data, so the style XFs have to be written first. The body sizes
 * computed here go into the record headers and the totals, and so must match the bytes
 * SaveToStream writes.
 */
#include "XlsAdapter/formats/StyleRecord.h"

#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/RecordReader.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {
constexpr int32_t kStyleNameIgnoreCase = 1;
constexpr size_t kMaxStyleExProps = 7000;
}  // namespace

TStyleRecord::TStyleRecord(int32_t, std::span<const uint8_t> body, const TBiff8XFMap* xfMap, int32_t codePage) {
  TRecordReader reader(body);
  const uint16_t word = reader.ReadUInt16();
  // The low 12 bits hold the XF index and bit 15 marks a built-in style: 0x8010 is a built-in
  // style on XF 16.
  const int32_t fileXF = word & 0xFFF;
  StyleXF = xfMap ? xfMap->GetStyleXF(fileXF) : fileXF;
  if (word & 0x8000) {
    CheckBodyRange(body.size(), 0, 4);
    BuiltInId = reader.ReadByte();
    Level = reader.ReadByte();
    Name = GetBuiltInStyleName(uint8_t(BuiltInId), Level);
  } else if (codePage != 0) {
    ReadBiffString(1, body, int64_t(reader.Position()), Name, codePage);
  } else {
    // Runs and phonetic data past the body are not wanted here (the reader's string wants them);
    // characters past it are damage.
    int64_t size = 0;
    try {
      ReadBiff8String(2, body, int64_t(reader.Position()), size, Name);
    } catch (const EVexiloException& e) {
      Name.clear();
      damage_ = DamageReason(e);
    }
  }
}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateNew(std::u16string name, int32_t category, bool custom, bool hidden,
                                                      int32_t level, int32_t builtInId, int32_t styleXF) {
  // The default constructor is private, out of reach of make_unique.
  std::unique_ptr<TStyleRecord> r(new TStyleRecord());
  r->SetName(std::move(name));
  r->Category = category;
  r->Custom = custom;
  r->Hidden = hidden;
  r->Level = level;
  r->BuiltInId = builtInId;
  r->StyleXF = styleXF;
  return r;
}

void TStyleRecord::SetName(std::u16string name) { Name = CheckStyleName(name, true); }

int64_t TStyleRecord::StyleBodySize() const {
  return WrittenAsBuiltIn() ? 4 : 2 + TExcelString::Create(2, Name).TotalSize();
}

int64_t TStyleRecord::StyleExBodySize() const {
  // 18 fixed bytes, two per UTF-16 unit and the properties, or four zero bytes in their place:
  // "Good" without properties takes 18 + 8 + 4 = 30.
  return 18 + 2 * int64_t(Name.size()) + (XFProps.empty() ? 4 : int64_t(XFProps.size()));
}

int64_t TStyleRecord::TotalSizeNoHeaders() const {
  if (NotSaved) return 0;
  // The 4 is the STYLEEXT's own header; TotalSize adds the one of the STYLE.
  return StyleBodySize() + (NeedsStyleExt() ? StyleExBodySize() + 4 : 0);
}

void TStyleRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  if (NotSaved) return;
  if (!saveData || StyleXF < 0 || size_t(StyleXF) >= saveData->StyleXFPositions.size()) {
    throw ERangeError(u"Range check error");
  }
  const int32_t position = CheckXFCount(saveData->StyleXFPositions[size_t(StyleXF)]);
  stream.WriteHeader(kStyleRecordId, uint16_t(StyleBodySize()));
  if (WrittenAsBuiltIn()) {
    stream.Write16(uint16_t(position | 0x8000));
    // Only ids 1 and 2 carry a level in the high byte: id 1 at level 2 gives 0x0201, id 0 gives
    // 0xFF00.
    const int32_t level = BuiltInId == 1 || BuiltInId == 2 ? Level : 0xFF;
    stream.Write16(uint16_t((BuiltInId & 0xFF) | ((level & 0xFF) << 8)));
  } else {
    stream.Write16(uint16_t(position));
    const TExcelString text = TExcelString::Create(2, Name);
    TBytes bytes(size_t(text.TotalSize()));
    text.CopyToPtr(bytes, 0);
    stream.WriteMem(bytes, int64_t(bytes.size()));
  }
  if (!NeedsStyleExt()) return;
  TBytes ext(size_t(StyleExBodySize()), 0);
  // The body repeats its record id; bytes 2 to 11 stay zero.
  PutUInt16At(ext, 0, kStyleExRecordId);
  ext[12] = uint8_t((IsBuiltIn() ? 1 : 0) | (Hidden ? 2 : 0) | (Custom ? 4 : 0));
  ext[13] = uint8_t(Category);
  ext[14] = IsBuiltIn() ? uint8_t(BuiltInId) : 0xFF;
  // A level of -1 becomes 0xFF.
  ext[15] = uint8_t(Level);
  PutUInt16At(ext, 16, uint32_t(Name.size()));
  for (size_t i = 0; i < Name.size(); ++i) PutUInt16At(ext, 18 + 2 * int64_t(i), Name[i]);
  std::copy(XFProps.begin(), XFProps.end(), ext.begin() + 18 + 2 * int64_t(Name.size()));  // else 4 zero bytes
  stream.WriteHeader(kStyleExRecordId, uint16_t(ext.size()));
  stream.WriteMem(ext, int64_t(ext.size()));
}

int TStyleRecord::CompareTo(const TBaseRecord& other) const {
  const auto* style = dynamic_cast<const TStyleRecord*>(&other);
  return style ? StrCompare(Name, style->Name, kStyleNameIgnoreCase) : 1;
}

std::u16string TStyleExRecord::StoredName() const {
  const int64_t count = GetUInt16At(Data, 16);
  // The count comes from the file, so it is checked against the body before the characters are
  // read.
  CheckBodyRange(Data.size(), 18, 2 * count);
  std::u16string name(size_t(count), u'\0');
  for (int64_t i = 0; i < count; ++i) name[size_t(i)] = GetUInt16At(Data, 18 + 2 * i);
  return name;
}

TBytes TStyleExRecord::Properties() const {
  const size_t start = 18 + 2 * size_t(GetUInt16At(Data, 16));
  // Unlike StoredName, this does not throw when the name runs past the body: that, a body ending
  // with the name, and 7000 or more property bytes give an empty result.
  if (start >= Data.size() || Data.size() - start >= kMaxStyleExProps) return {};
  return TBytes(Data.begin() + int64_t(start), Data.end());
}

}  // namespace Vexilo
