#pragma once
// The workbook-global section: everything of a binary workbook stream before the first sheet's BOF.
// It owns the cell-format tables (fonts, number formats, style and cell XFs, styles, borders, fills
// and the palette) and keeps every other global record in file order, so a workbook written back
// loses nothing. Sheets, names, drawing groups and the workbook setting records get fields of their
// own as they are built; until then they travel with the other records.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/colors/UIColor.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/ClrtClientRecord.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"

namespace Vexilo {

class IColorContext;
struct TLabColor;
struct TVxlFormat;

class TWorkbookGlobals : public TBaseSection {
 public:
  TWorkbookGlobals();
  ~TWorkbookGlobals() override;

  // The globals of the section a record is loaded into; nullptr for a sheet.
  static TWorkbookGlobals* Of(TBaseSection& section) { return dynamic_cast<TWorkbookGlobals*>(&section); }

  // The workbook whose palette and theme resolve colours (not owned; nil: none).
  IColorContext* Workbook = nullptr;

  TFontRecordList Fonts;
  TFormatRecordList Formats;
  TXFRecordList StyleXFs;
  TXFRecordList CellXFs;
  TStyleRecordList Styles;
  TBorderList Borders;
  TPatternList Fills;
  std::unique_ptr<TPaletteRecord> Palette;        // nil: the default palette
  std::unique_ptr<TClrtClientRecord> ClrtClient;  // kept as read
  TMiscRecordList OtherRecords;                   // every global record without a place of its own, in file order

  TFormatTables& Tables() { return tables_; }
  const TFormatTables& Tables() const { return tables_; }

  // The map of file XF indexes to the two lists, for the duration of a binary load (it reads XF
  // bodies into this workbook's border and fill lists).
  TBiff8XFMap& CreateXFMap();
  void FreeXFMap() { xfMap_.reset(); }
  TBiff8XFMap* XFMap() const { return xfMap_.get(); }

  // Reads records up to and including EOF, each placing itself; then applies the XFEXT records when
  // the XFCRC matches the XFs read, completes the defaults and adds the outline styles.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  // BOF, fonts, number formats, XF records (with XFCRC and XFEXT when needed), styles, palette,
  // CLRTCLIENT, the other records, EOF. XlsErr 29 without BOF or EOF.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& range,
                         int32_t sheetIndex) const override;
  // BOF, fonts, number formats, cell XFs and EOF in their Pocket Excel forms.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const override;
  int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, bool sorted,
                         TEncryptionData* encryptionData) const override;
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override;

  // BOF and EOF, the two fills every workbook has, cell XF 0, style XF 0 with the "Normal" style,
  // and a font 0 ("Arial", 10 points) when there is none.
  void EnsureDefaultRecords();

  // The cell format of a cell or style XF; a position outside its list gives XF 0.
  TVxlFormat GetCellFormat(int32_t index) const;
  TVxlFormat GetStyleFormat(int32_t index) const;
  // The style XF of a named style: an existing one is replaced by the format (the Normal style also
  // replaces font 0) and the cell XFs that use it follow; otherwise the format is appended.
  int32_t AddFormat(const TVxlFormat& format, const std::u16string& styleName);

  // Palette entries 0..55 of the workbook's palette, or of the default palette without one.
  TUIColor GetPaletteColor(int32_t index) const;
  const TLabColor& GetPaletteColorRecord(int32_t index) const;
  bool PaletteHasColor(TUIColor color) const;
  // Creates the workbook's palette from the default one when it has none. XlsErr 1 outside 0..55.
  void SetPaletteColor(int32_t index, TUIColor color);

 private:
  const TPaletteRecord& PaletteOrDefault() const;
  void SaveRecords(IDataStream& stream, TSaveData* saveData) const;
  int64_t RecordsSize() const;

  TFormatTables tables_{Fonts, Formats, Borders, Fills, Styles, StyleXFs, CellXFs};
  std::unique_ptr<TBiff8XFMap> xfMap_;
};

// Places a loaded record of class T in the workbook globals through place(globals, record); loaded
// into another section it stays with that section's other records.
template <class T, class TPlace>
void LoadIntoGlobals(std::unique_ptr<TBaseRecord>& self, TBaseSection& section, TPlace place) {
  if (TWorkbookGlobals* globals = TWorkbookGlobals::Of(section)) place(*globals, TakeRecord<T>(self));
  else section.KeepOtherRecord(std::move(self));
}

}  // namespace Vexilo
