/*
 * Turns one of four compiled-in compound files into a stream, into its plain record bytes or into
 * one worksheet. Each function builds on the one before: the version picks the bytes, the bytes
 * are opened as an OLE2 file whose record stream is copied out, and a loader walks that copy past
 * the globals to the sheet.
 */
#include "XlsAdapter/workbook/EmptyWorkbook.h"

#include <cstddef>
#include <vector>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

extern const unsigned char kEmptyWorkbookXls[];
extern const std::size_t kEmptyWorkbookXls_size;
extern const unsigned char kEmptyWorkbook2007Xls[];
extern const std::size_t kEmptyWorkbook2007Xls_size;
extern const unsigned char kEmptyWorkbook2010Xls[];
extern const std::size_t kEmptyWorkbook2010Xls_size;
extern const unsigned char kEmptyWorkbook2013Xls[];
extern const std::size_t kEmptyWorkbook2013Xls_size;

namespace Vexilo {

namespace {

std::vector<uint8_t> TemplateBytes(int32_t version) {
  // The array is copied on every call, so changing the result leaves the compiled-in template as
  // it was.
  const auto bytes = [](const unsigned char* data, std::size_t size) { return std::vector<uint8_t>(data, data + size); };
  switch (version) {
    case 1: return bytes(kEmptyWorkbook2007Xls, kEmptyWorkbook2007Xls_size);
    case 2: return bytes(kEmptyWorkbook2010Xls, kEmptyWorkbook2010Xls_size);
    case 3: return bytes(kEmptyWorkbook2013Xls, kEmptyWorkbook2013Xls_size);
    default: return bytes(kEmptyWorkbookXls, kEmptyWorkbookXls_size);
  }
}

}  // namespace

std::unique_ptr<TMemoryStream> GetEmptyWorkbookStream(int32_t version) {
  return std::make_unique<TMemoryStream>(TemplateBytes(version));
}

std::vector<uint8_t> GetEmptyWorkbookRecords(int32_t version) {
  std::unique_ptr<TMemoryStream> file = GetEmptyWorkbookStream(version);
  TOle2File ole(*file);
  ole.SelectStream(u"Workbook");
  std::vector<uint8_t> stream(size_t(ole.StreamSize()));
  ole.Read(stream.data(), int64_t(stream.size()));
  return stream;
}

std::unique_ptr<TSheet> CreateWorksheetFromEmptyWorkbook(TWorkbookGlobals& globals, int32_t version) {
  const std::vector<uint8_t> stream = GetEmptyWorkbookRecords(version);
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  // The template's globals are read and dropped, up to their EOF.
  while (!loader.Eof()) {
    // The id is taken before LoadRecord, because the loop calls ReadHeader just once and counts on
    // LoadRecord to bring in the next header.
    const int32_t id = loader.Header.Id();
    loader.LoadRecord(true);
    if (id == kEOFRecordId) break;
  }
  std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
  // The cast also fails on a null record, so a stream that yields nothing after the globals raises
  // here, before TakeRecord relies on the type.
  if (!dynamic_cast<TBOFRecord*>(record.get()))
    RaiseFileValueError(u"a record stands where a sheet's BOF must start it");
  auto sheet = std::make_unique<TWorkSheet>(globals);
  sheet->LoadFromStream(loader, TakeRecord<TBOFRecord>(record));
  sheet->SetSelected(false);
  return sheet;
}

}  // namespace Vexilo
