// Where each format record read from a workbook stream goes: the workbook globals' tables, or, for
// XFCRC and XFEXT, the loader that applies them once every XF is read. The placements live here,
// above the format tables, so that the record classes need not know the globals.

#include <memory>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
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

namespace {

// The byte of the stream the record being placed stands at; -1 where no binary loader reads it.
int64_t PlacedRecordOffset(const TWorkbookLoader& loader) {
  return loader.Loader != nullptr ? loader.Loader->RecordOffset : -1;
}

}  // namespace

void TFormatRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader& loader) {
  if (!damage_.empty()) {
    // A code read shortened would show the cells otherwise than the file does: the format is left
    // out, and cells of its XFs show as a format missing from the file shows them.
    const std::u16string id = IntToString(FormatId);
    ReportValueMended(u"The number format " + id + u" of the FORMAT record" + AtByteText(PlacedRecordOffset(loader)) +
                          u" could not be read and was left out: " + damage_ + u".",
                      id);
    return self.reset();
  }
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

void TStyleRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader& loader) {
  if (!Damage().empty()) {
    // A style's name read shortened would pass for another style: the style is left out, its XF kept.
    const std::u16string place = AtByteText(PlacedRecordOffset(loader));
    ReportValueMended(u"The cell style of the STYLE record" + place + u" could not be read and was left out: " +
                          Damage() + u".",
                      place.empty() ? u"STYLE" : IntToString(int32_t(PlacedRecordOffset(loader))));
    return self.reset();
  }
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
  const int64_t offset = PlacedRecordOffset(loader);
  LoadIntoGlobals<TDXFRecord>(self, globals, [offset](TWorkbookGlobals& g, auto record) {
    if (!record->Damage().empty()) {
      // Conditional formats and table styles name their formats by place in the list: the damaged
      // one stays there, setting nothing, as a reader without it shows the cells it formats.
      const std::u16string index = IntToString(g.DXFRecords.Count());
      const std::u16string place = AtByteText(offset);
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
