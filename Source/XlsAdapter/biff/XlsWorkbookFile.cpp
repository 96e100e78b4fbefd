#include "XlsAdapter/biff/XlsWorkbookFile.h"

#include <algorithm>
#include <vector>
#include <string>
#include <string_view>
#include <typeinfo>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/Stream.h"
#include "Core/text/StringUtils.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/biff/SavedXlsContentCheck.h"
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

// Where the loader stands when a record is refused: the record read last and its section, with the
// sheet's name, as "record 0x0006 at byte 2345 of sheet 1 "Data"".
std::u16string LoaderPlace(const TBinRecordLoader& loader, const TWorkbook& workbook) {
  const int32_t sheet = workbook.Sheets.Count();
  std::u16string place = RecordPlace(loader.RecordId, loader.RecordOffset, sheet);
  if (sheet > 0 && sheet <= workbook.Globals().SheetCount())
    place += u" \"" + workbook.Globals().GetSheetName(sheet - 1) + u"\"";
  return place;
}

// Whether the error is a record the file holds that cannot be read, which the place of the record
// explains: an invalid record, a body or stream that ends before its fields.
bool IsRecordError(const EVexiloException& e) {
  if (const auto* xls = dynamic_cast<const EVexiloXlsAdapterException*>(&e)) {
    switch (XlsErr(xls->ErrorCode())) {
      case XlsErr::ErrorReadingRecords:
      case XlsErr::EndOfStream:
      case XlsErr::ErrorReadingRecord:
      case XlsErr::OldExcelVersion:         // a BOF of another version
      case XlsErr::FormulaNotSupported:     // tokens of a NAME or a cell that cannot be read
      case XlsErr::FormulaTokenNotSupported:
      case XlsErr::EscherNotFullyLoaded:    // drawing records that do not nest
      case XlsErr::EscherLoadError:
      case XlsErr::EscherProcessError: return typeid(e) == typeid(EVexiloXlsAdapterException);
      default: return false;
    }
  }
  const auto* core = dynamic_cast<const EVexiloCoreException*>(&e);
  return core != nullptr && typeid(e) == typeid(EVexiloCoreException) && core->ErrorCode() == int32_t(VxlErr::EndOfStream);
}

// Reads the workbook through the loader. A record that cannot be read is refused with the engine's
// error, which names the record and its sheet; any other error (a range error of the engine's own
// lists, a failed assertion) is the engine's and passes as it is.
void LoadWith(TBinRecordLoader& loader, TWorkbook& workbook) {
  try {
    workbook.LoadFromStream(loader);
    loader.AfterGlobalsLoaded(workbook.Globals());
  } catch (const EVexiloException& e) {
    if (!IsRecordError(e)) throw;
    RaiseWithPlace(e, LoaderPlace(loader, workbook));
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
                     int32_t encryptionType, const TSaveData* prepared) {
  std::unique_ptr<TEncryptionEngine> engine = CreateSaveEngine(password, encryptionType, workbook.Globals());
  TOle2File ole(templateFile);
  // A workbook read from a "Book" stream is saved as "Workbook"; the old stream is not kept.
  ole.PrepareForWrite(target, u"Workbook", {u"Book"});
  ole.EncryptionData().Engine = std::move(engine);
  TSaveData save = prepared != nullptr ? *prepared : TSaveData();
  workbook.Globals().ResetDrawingGroups();
  workbook.SaveToStream(ole, save);
  ole.CheckLastRecord();
  ole.Finish();
}

namespace {

// The workbook stream of a saved file read in blocks of 64 KiB, so that checking a large file holds
// no copy of it (fresh memory the size of the file made most of the check's time).
class TWorkbookStreamBlocks {
 public:
  explicit TWorkbookStreamBlocks(TOle2File& ole) : ole_(ole), unread_(ole.StreamSize()), block_(kBlock) {}

  int64_t Left() const { return unread_ + int64_t(end_ - at_); }

  // The next count bytes (at most 4) as a little-endian number; the caller checked Left().
  uint32_t Take(size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint32_t(Next()) << (8 * i);
    return value;
  }

  // The next count bytes; the caller checked Left().
  void Read(std::vector<uint8_t>& bytes, size_t count) {
    bytes.resize(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = Next();
  }

  void Skip(int64_t count) {
    const int64_t buffered = std::min(count, int64_t(end_ - at_));
    at_ += size_t(buffered);
    if (count > buffered) {
      ole_.Read(nullptr, count - buffered);
      unread_ -= count - buffered;
    }
  }

  bool RestIsZero() {
    while (Left() > 0)
      if (Next() != 0) return false;
    return true;
  }

 private:
  static constexpr size_t kBlock = 65536;

  uint8_t Next() {
    if (at_ == end_) {
      const int64_t count = std::min(unread_, int64_t(kBlock));
      ole_.Read(block_.data(), count);
      unread_ -= count;
      at_ = 0;
      end_ = size_t(count);
    }
    return block_[at_++];
  }

  TOle2File& ole_;
  int64_t unread_;
  std::vector<uint8_t> block_;
  size_t at_ = 0, end_ = 0;
};

}  // namespace

namespace {

// A structural fault of a saved workbook stream, named with its place as an open names a record it
// refuses: the record (when one is read), the byte of the stream and the section it stands in.
[[noreturn]] void RaiseStructureError(const std::u16string& what, int32_t id, int64_t position, size_t sections) {
  const int32_t section = sections == 0 ? 0 : int32_t(sections) - 1;
  std::u16string place = RecordPlace(id, position, section);
  if (id < 0) place = u"byte " + IntToString(int32_t(position)) + u" of " + place;
  RaiseFileValueError(place + u": " + what);
}

}  // namespace

void CheckXlsFileStructure(TStream& file, std::u16string_view password) {
  TOle2File ole(file);
  if (!ole.SelectStreamEx(u"Workbook", true)) RaiseXlsError(XlsErr::FormatNotXls5OrUp);
  TWorkbookStreamBlocks stream(ole);
  constexpr uint32_t kMaxBody = 8224;
  std::vector<uint32_t> sectionStarts;
  struct TSheetOffset {
    uint32_t Offset, BoundSheet;  // where the BOUNDSHEET points, and where it stands
  };
  std::vector<TSheetOffset> sheetOffsets;
  TSavedXlsContentCheck content(password);
  std::vector<uint8_t> body;
  int32_t depth = 0;
  uint32_t position = 0;
  const auto refuse = [&](const std::u16string& what, int32_t id) {
    RaiseStructureError(what, id, position, sectionStarts.size());
  };
  while (stream.Left() > 0) {
    // A short stream is padded with zeros after its last section, so that it lives in ordinary
    // sectors of the compound file: zeros where the next section's BOF would be end the stream.
    if (depth == 0 && position > 0 && stream.Left() < 4) {
      if (!stream.RestIsZero()) refuse(u"the bytes after the last section's EOF are not zeros", -1);
      break;
    }
    if (stream.Left() < 4) refuse(u"the stream ends inside a record's header, before the section's EOF", -1);
    const int32_t id = int32_t(stream.Take(2));
    const uint32_t size = stream.Take(2);
    if (depth == 0 && position > 0 && id == 0 && size == 0) {
      if (!stream.RestIsZero()) refuse(u"the bytes after the last section's EOF are not zeros", -1);
      break;
    }
    if (size > kMaxBody)
      refuse(u"its length of " + IntToString(int32_t(size)) + u" bytes is past the " + IntToString(int32_t(kMaxBody)) +
                 u" a record may hold", id);
    if (stream.Left() < int64_t(size))
      refuse(u"its length of " + IntToString(int32_t(size)) + u" bytes runs past the end of the stream (" +
                 IntToString(int32_t(stream.Left())) + u" bytes left)", id);
    // Every section opens with a BOF; one outside the others starts a new section.
    if (depth == 0 && id != kBOFRecordId) refuse(u"a record stands where a section's BOF must start it", id);
    if (id == kBOFRecordId && depth++ == 0) sectionStarts.push_back(position);
    if (id == kEOFRecordId && --depth < 0) refuse(u"an EOF closes no section", id);
    uint32_t read = 0;
    const bool bodyRead = content.ReadsBody(id);
    if (bodyRead) {
      stream.Read(body, size);
      read = size;
    } else if (id == kBoundSheetRecordId && sectionStarts.size() == 1 && size >= 4) {
      sheetOffsets.push_back({stream.Take(4), position});
      read = 4;
    }
    stream.Skip(int64_t(size - read));
    content.Record(id, depth, position, bodyRead ? std::span<const uint8_t>(body) : std::span<const uint8_t>());
    position += 4 + size;
  }
  if (sectionStarts.empty()) refuse(u"the stream holds no BOF", -1);
  if (depth != 0) refuse(u"the stream ends before the EOF of its last section", -1);
  for (const TSheetOffset& sheet : sheetOffsets)
    if (!std::binary_search(sectionStarts.begin() + 1, sectionStarts.end(), sheet.Offset))
      RaiseStructureError(u"it points at byte " + IntToString(int32_t(sheet.Offset)) + u", where no sheet's BOF starts",
                          kBoundSheetRecordId, sheet.BoundSheet, 1);
  content.ReadDrawings(ole);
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
