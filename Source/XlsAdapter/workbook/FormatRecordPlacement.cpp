// Where each format record read from a workbook stream goes: the workbook globals' tables, or, for
// XFCRC and XFEXT, the loader that applies them once every XF is read. The placements live here,
// above the format tables, so that the record classes need not know the globals.

#include <memory>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/formats/ClrtClientRecord.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/formats/TableStyleRecords.h"
#include "XlsAdapter/formats/XFCRCRecord.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/workbook/WorkbookLoader.h"

namespace Vexilo {

void TFontRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TFontRecord>(self, globals, [](TWorkbookGlobals& g, auto record) { g.Fonts.AddRecord(std::move(record)); });
}

void TFormatRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LeaveOutNulCharacters(Text, FormatId);
  LoadIntoGlobals<TFormatRecord>(self, globals,
                                 [](TWorkbookGlobals& g, auto record) { g.Formats.AddRecord(std::move(record)); });
}

void TXFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TXFRecord>(self, globals, [](TWorkbookGlobals& g, auto record) {
    // The globals make the map before they read their records.
    if (!g.XFMap()) RaiseCoreError(VxlErr::InternalError);
    g.XFMap()->AddXF(std::move(record));
  });
}

void TStyleRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TStyleRecord>(self, globals, [](TWorkbookGlobals& g, auto record) { g.Styles.Add(std::move(record)); });
}

void TStyleExRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TStyleExRecord>(self, globals, [](TWorkbookGlobals& g, auto record) { g.Styles.ApplyStyleEx(*record); });
}

void TPaletteRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TPaletteRecord>(self, globals, [](TWorkbookGlobals& g, auto record) { g.Palette = std::move(record); });
}

void TClrtClientRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TClrtClientRecord>(self, globals, [](TWorkbookGlobals& g, auto record) { g.ClrtClient = std::move(record); });
}

void TXFCRCRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>&, TBaseSection&, TWorkbookLoader& workbookLoader) {
  workbookLoader.XFCRCCount = Count;
  workbookLoader.XFCRCValue = Crc;
}

void TXFExtRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection&, TWorkbookLoader& workbookLoader) {
  workbookLoader.XFExtRecords.push_back(TakeRecord<TXFExtRecord>(self));
}

void TDXFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader& loader) {
  const int64_t offset = loader.Loader != nullptr ? loader.Loader->RecordOffset : -1;
  LoadIntoGlobals<TDXFRecord>(self, globals, [offset](TWorkbookGlobals& g, auto record) {
    if (!record->Damage().empty()) {
      // Conditional formats and table styles name their formats by place in the list: the damaged
      // one stays there, setting nothing, as a reader without it shows the cells it formats.
      const std::u16string index = IntToString(g.DXFRecords.Count());
      const std::u16string place = offset >= 0 ? u" at byte " + IntToString(int32_t(offset)) : u"";
      ReportValueMended(u"The differential format " + index + u" of the DXF record" + place +
                            u" could not be read and sets nothing: " + record->Damage() + u".",
                        index);
    }
    g.DXFRecords.Add(std::move(record));
  });
}

template <int32_t RecordId>
void TTableStyleRecordOf<RecordId>::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                                                     TWorkbookLoader&) {
  LoadIntoGlobals<TTableStyleRecordOf>(self, globals,
                                       [](TWorkbookGlobals& g, auto record) { g.TableStyleRecords.Add(std::move(record)); });
}

template class TTableStyleRecordOf<kTableStylesRecordId>;
template class TTableStyleRecordOf<kTableStyleRecordId>;
template class TTableStyleRecordOf<kTableStyleElementRecordId>;

}  // namespace Vexilo
