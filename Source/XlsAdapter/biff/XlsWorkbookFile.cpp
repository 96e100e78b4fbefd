#include "XlsAdapter/biff/XlsWorkbookFile.h"

#include <algorithm>
#include <vector>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/Stream.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/biff/StandardEncryption.h"
#include "XlsAdapter/biff/PxlRecordLoader.h"
#include "XlsAdapter/biff/Xls95RecordLoader.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/ole2/Ole2Directory.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// An Excel 95 file keeps its records in "Book", whose first BOF is no BIFF8 globals BOF.
bool IsExcel95Stream(TOle2File& ole) {
  if (ole.Eof(7)) return false;
  uint8_t head[8];
  ole.Read(head, 8);
  ole.SetPosition(0);
  return GetUInt16At(head, 0) == kBOFRecordId &&
         !(GetUInt16At(head, 4) == 0x0600 && GetUInt16At(head, 6) == TBOFRecord::kGlobals);
}

void LoadWith(TBinRecordLoader& loader, TWorkbook& workbook) {
  try {
    workbook.LoadFromStream(loader);
    loader.AfterGlobalsLoaded(workbook.Globals());
  } catch (const ERangeError&) {
    // Record classes check the fields of their bodies as ranges; met while a file is read, a field
    // that is not there is a damaged file, and opening a file fails with the engine's errors only.
    RaiseXlsError(XlsErr::ErrorReadingRecords);
  }
}

}  // namespace

void LoadXlsWorkbook(TStream& file, TWorkbook& workbook, std::unique_ptr<TEncryptionData> encryptionData,
                     std::optional<TTextEncoding> excel95Encoding) {
  TOle2File ole(file);
  if (!ole.SelectStreamEx(u"Workbook", true)) {
    ole.SelectStream(u"Book");
    if (IsExcel95Stream(ole)) {
      TXls95RecordLoader loader(ole, workbook.Globals(), std::move(excel95Encoding));
      return LoadWith(loader, workbook);
    }
  }
  TXlsRecordLoader loader(ole, std::move(encryptionData), &workbook.Globals().SST);
  LoadWith(loader, workbook);
}

bool LoadPxlWorkbook(TStream& file, TWorkbook& workbook) {
  const int64_t start = file.GetPosition();
  TPxlRecordLoader loader(file, &workbook.Globals().SST);
  if (!loader.IsPxlStream()) {
    file.SetPosition(start);
    return false;
  }
  LoadWith(loader, workbook);
  return true;
}

namespace {

// Formulas for Pocket Excel, their 3-D references named by the workbook's reference table.
class TPxlFormulaWriter final : public IPxlFormulas {
 public:
  explicit TPxlFormulaWriter(const TReferences& references) : references_(references) {}
  std::optional<TBytes> ToPxl(std::span<const uint8_t> biff8Tokens) const override {
    TBiff5FormulaConverter converter;
    if (converter.ConvertToPxl(biff8Tokens, 0, references_)) return std::nullopt;
    return converter.Result();
  }

 private:
  const TReferences& references_;
};

}  // namespace

void SavePxlWorkbook(TWorkbook& workbook, TStream& target) {
  const TPxlFormulaWriter formulas(workbook.Globals().References);
  TPxlStream stream(target);
  workbook.SaveToPxl(stream, &formulas);
}

std::unique_ptr<TEncryptionEngine> CreateSaveEngine(std::u16string_view password, int32_t encryptionType,
                                                    const TWorkbookGlobals& globals) {
  if (password.empty() && globals.WorkbookProtection.HasStructurePassword()) password = kDefaultOpenPassword;
  if (password.empty()) return nullptr;
  switch (encryptionType) {
    case int32_t(TXlsEncryptionType::Xor): return std::make_unique<TXorEncryption>(password);
    case int32_t(TXlsEncryptionType::Rc4): return std::make_unique<TStandardEncryption>(password);
    default: RaiseXlsError(XlsErr::EncryptionNotSupported);
  }
}

void SaveXlsWorkbook(TWorkbook& workbook, TStream& templateFile, TStream& target, std::u16string_view password,
                     int32_t encryptionType) {
  std::unique_ptr<TEncryptionEngine> engine = CreateSaveEngine(password, encryptionType, workbook.Globals());
  TOle2File ole(templateFile);
  // A workbook read from a "Book" stream is saved as "Workbook"; the old stream is not kept.
  ole.PrepareForWrite(target, u"Workbook", {u"Book"});
  ole.EncryptionData().Engine = std::move(engine);
  TSaveData save;
  workbook.Globals().ResetDrawingGroups();
  workbook.SaveToStream(ole, save);
  ole.CheckLastRecord();
  ole.Finish();
}

void CheckXlsFileStructure(TStream& file) {
  TOle2File ole(file);
  if (!ole.SelectStreamEx(u"Workbook", true)) RaiseXlsError(XlsErr::FormatNotXls5OrUp);
  TBytes stream(size_t(ole.StreamSize()));
  ole.Read(stream.data(), int64_t(stream.size()));
  constexpr size_t kMaxBody = 8224;
  std::vector<uint32_t> sectionStarts, sheetOffsets;
  int32_t depth = 0;
  size_t position = 0;
  while (position < stream.size()) {
    // A short stream is padded with zeros after its last section, so that it lives in ordinary
    // sectors of the compound file.
    if (depth == 0 && position > 0 && std::all_of(stream.begin() + int64_t(position), stream.end(),
                                                  [](uint8_t b) { return b == 0; }))
      break;
    if (stream.size() - position < 4) RaiseXlsError(XlsErr::ErrorReadingRecords);
    const int32_t id = GetUInt16At(stream, position);
    const size_t size = GetUInt16At(stream, position + 2);
    if (size > kMaxBody || stream.size() - position - 4 < size) RaiseXlsError(XlsErr::ErrorReadingRecords);
    // Every section opens with a BOF; one outside the others starts a new section.
    if (position == 0 && id != kBOFRecordId) RaiseXlsError(XlsErr::ErrorReadingRecords);
    if (depth == 0 && position > 0 && id != kBOFRecordId) RaiseXlsError(XlsErr::ErrorReadingRecords);
    if (id == kBOFRecordId && depth++ == 0) sectionStarts.push_back(uint32_t(position));
    if (id == kEOFRecordId && --depth < 0) RaiseXlsError(XlsErr::ErrorReadingRecords);
    if (id == kBoundSheetRecordId && sectionStarts.size() == 1 && size >= 4)
      sheetOffsets.push_back(GetUInt32At(stream, position + 4));
    position += 4 + size;
  }
  if (depth != 0 || sectionStarts.empty()) RaiseXlsError(XlsErr::ErrorReadingRecords);
  for (const uint32_t offset : sheetOffsets)
    if (!std::binary_search(sectionStarts.begin() + 1, sectionStarts.end(), offset))
      RaiseXlsError(XlsErr::ErrorReadingRecords);
}

void SaveXlsRange(TWorkbook& workbook, TStream& templateFile, TStream& target, const TXlsCellRange& range,
                  int32_t sheetIndex) {
  TOle2File ole(templateFile);
  ole.PrepareForWrite(target, u"Workbook", {u"Book"});
  TSaveData save;
  workbook.SaveRangeToStream(ole, save, range, sheetIndex);
  ole.CheckLastRecord();
  ole.Finish();
}

namespace {

void WriteAscii(TStream& target, std::string_view text) { WriteStreamBuffer(target, text.data(), int64_t(text.size())); }

// Streams a save does not keep as they are: the workbook itself, the old workbook stream a save
// drops, and what every save rewrites (the property sets and the VBA project's description).
bool LeftOutOfDump(std::u16string_view path) {
  const std::u16string_view name = path.substr(path.rfind(u'\0') + 1);
  return SameEntryName(name, u"Workbook") || SameEntryName(name, u"Book") ||
         name == u"\005DocumentSummaryInformation" ||
         name == u"\005SummaryInformation" || name == u"PROJECT";
}

}  // namespace

void SaveXlsRepeatable(TWorkbook& workbook, const std::vector<uint8_t>& templateFile, TStream& target,
                       uint8_t excludedRecords) {
  WriteAscii(target, "Vexilo Repeatable File Format 1.0");
  if (!templateFile.empty()) {
    TMemoryStream kept(templateFile);
    TOle2File ole(kept);
    std::vector<std::u16string> paths = ole.GetStreamNames();
    std::sort(paths.begin(), paths.end());
    for (const std::u16string& path : paths) {
      if (LeftOutOfDump(path)) continue;
      WriteAscii(target, "*VXL" + ToUtf8(path) + "*");
      ole.SelectStream(path);
      std::vector<uint8_t> bytes(size_t(ole.StreamSize()));
      ole.Read(bytes.data(), int64_t(bytes.size()));
      WriteStreamBuffer(target, bytes.data(), int64_t(bytes.size()));
    }
  }
  WriteAscii(target, "*VXLWORKBOOK*");
  MemOle2 records(target);
  TSaveData save;
  save.RepeatableOutput = true;
  save.DumpFlags = excludedRecords;
  workbook.SaveToStream(records, save);
  records.CheckLastRecord();
}

}  // namespace Vexilo
