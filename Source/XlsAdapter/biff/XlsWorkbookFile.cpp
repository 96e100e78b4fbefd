#include "XlsAdapter/biff/XlsWorkbookFile.h"

#include <algorithm>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/Stream.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/biff/StandardEncryption.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/ole2/Ole2Directory.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

void LoadXlsWorkbook(TStream& file, TWorkbook& workbook, std::unique_ptr<TEncryptionData> encryptionData) {
  TOle2File ole(file);
  if (!ole.SelectStreamEx(u"Workbook", true)) ole.SelectStream(u"Book");
  TXlsRecordLoader loader(ole, std::move(encryptionData), &workbook.Globals().SST);
  try {
    workbook.LoadFromStream(loader);
  } catch (const ERangeError&) {
    // Record classes check the fields of their bodies as ranges; met while a file is read, a field
    // that is not there is a damaged file, and opening a file fails with the engine's errors only.
    RaiseXlsError(XlsErr::ErrorReadingRecords);
  }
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
}

}  // namespace Vexilo
