#pragma once
// The workbook-global section: everything of a binary workbook stream before the first sheet's BOF.
// It owns the sheet list (BOUNDSHEET), the cell-format tables, the shared strings and the workbook
// setting records, each in a field of its own, and writes them back in the fixed order of the
// format, whatever order they were read in. Records that only carry a value (BACKUP, DATEMODE, ...)
// are kept as that value and written anew. Records the engine keeps without reading them sit in
// their field or list as read; the few records with no place at all go to OtherRecords, written
// just before EOF.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/colors/ColorContext.h"
#include "Core/colors/UIColor.h"
#include "Core/drawing/ThemeKeptXml.h"
#include "Core/graphics/RowColSize.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/ClrtClientRecord.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/TableStyleRecords.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/settings/CalcOptions.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/SheetWorkbook.h"
#include "XlsAdapter/workbook/BoundSheetList.h"
#include "XlsAdapter/workbook/GlobalsFontList.h"
#include "XlsAdapter/workbook/NameRecordList.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/workbook/PackageProperties.h"
#include "XlsAdapter/workbook/References.h"

namespace Vexilo {

struct TLabColor;
struct TVxlFormat;
class TStream;
class TTheme;
using ITheme = std::shared_ptr<TTheme>;

// Reads the theme package a binary THEME record carries (a zip package whose theme part holds the
// theme); the Open XML layer above implements it.
class IThemeDataReader {
 public:
  virtual ~IThemeDataReader() = default;
  virtual void ReadThemePackage(TStream& package, TTheme& theme, TThemeKeptXml& kept) = 0;
};

// The globals also resolve the workbook's colours: palette entries from its palette (the default
// one without its own), theme colours from its theme.
class TWorkbookGlobals : public TBaseSection, public ISheetWorkbook, public IColorContext {
 public:
  TWorkbookGlobals();
  ~TWorkbookGlobals() override;

  // The globals of the section a record is loaded into; nullptr for a sheet.
  static TWorkbookGlobals* Of(TBaseSection& section) { return dynamic_cast<TWorkbookGlobals*>(&section); }

  // Records kept as read, nil when the file has none (CODEPAGE, EXCEL9FILE, OBPROJ, ...).
  using TRecordSlot = std::unique_ptr<TBaseRecord>;

  TFileEncryption FileEncryption;                   // FILESHARING, WRITEPROT, WRITEACCESS
  TMiscRecordList InterfaceRecords;                 // INTERFACEHDR ... INTERFACEEND, both included
  TMiscRecordList LelRecords;
  TBoundSheetList BoundSheets;
  TMiscRecordList FnGroupRecords;
  // WINDOWPROTECT, PROTECT, PASSWORD, PROT4REV, PROT4REVPASS: the workbook's protection.
  TWorkbookProtection WorkbookProtection;
  TFontRecordList Fonts;
  TFormatRecordList Formats;
  TXFRecordList StyleXFs;
  TXFRecordList CellXFs;
  TStyleRecordList Styles;
  TBorderList Borders;
  TPatternList Fills;
  std::unique_ptr<TPaletteRecord> Palette;        // nil: the default palette
  std::unique_ptr<TClrtClientRecord> ClrtClient;  // kept as read
  TMiscRecordList DXFRecords;
  TTableStyleRecordList TableStyleRecords;  // TABLESTYLES, TABLESTYLE, TABLESTYLEELEMENT; tableStyles
  // What an Open XML styles part holds beyond the format tables, kept as XML text in file order:
  // unknown children of styleSheet, the recently used colours, the table styles, and each
  // differential format (dxf) for the conditional formats and tables that refer to it by position.
  std::vector<std::u16string> XlsxStylesFutureStorage, XlsxMruColors, XlsxDxfs;
  // The children of an Open XML workbook part the engine does not interpret (its extLst and the
  // like), kept as XML text in file order and written back at the end of the part.
  std::vector<std::u16string> XlsxFutureStorage;
  // The code name of an Open XML workbook part's fileVersion, kept to be written back there.
  std::u16string XlsxFileVersionCodeName;
  TMiscRecordList PivotCacheRecords, DocRouteRecords, UserBViewRecords, MetaDataRecords;
  // SUPBOOK, EXTERNNAME, EXTERNSHEET; the defined names are written after them.
  TReferences References;
  TNameRecordList Names{this};
  // The workbook's formulas outside the names, for the deletion of names (not owned); nil: every
  // name counts as used.
  IDefinedNameUsers* NameUsers = nullptr;
  // Deletes the name at index through NameUsers (TNameRecordList::DeleteNamedRange).
  void DeleteNamedRange(int32_t index);
  TMiscRecordList RtdRecords;
  // The drawing groups: header/footer pictures (HFPicture records) and the sheets' drawings
  // (MSODRAWINGGROUP), each read into its record tree.
  TDrawingGroup HeaderImageGroup{kHeaderImageRecordId}, DrawingGroup{kDrawingGroupRecordId};
  // Before a save: the picture-store entries are numbered by their position, which tables write.
  void ResetDrawingGroups() {
    DrawingGroup.RenumberBlips();
    HeaderImageGroup.RenumberBlips();
  }
  mutable TSST SST;  // a save numbers the strings it writes
  TSST& SharedStrings() override { return SST; }
  // The calculation settings every worksheet writes after its BOF; the last sheet read sets them.
  TCalcOptions CalcOptions;
  TCalcOptions* WorkbookCalcOptions() override { return &CalcOptions; }
  INameRecordList* DefinedNames() override { return &Names; }
  TDrawingGroup* SheetDrawingGroup(bool headerImage) override { return headerImage ? &HeaderImageGroup : &DrawingGroup; }
  bool GetDefaultFont(TVxlFont& font) const override;
  IFontList* SheetFonts() override { return &fontList_; }
  TMiscRecordList WebPubRecords, FeatHdrRecords, DConnRecords;
  TMiscRecordList OtherRecords;  // every global record without a place of its own, in file order
  // The parts of an Open XML package the engine does not interpret, kept for writing back.
  TKeptPartStore KeptParts;
  TPackageProperties PackageProperties;

  TRecordSlot CodePage, Excel9File, ObProj, ObNoMacros, CodeName, OleSize, BookBool, MtrSettings,
      ForceFullCalculation, Country, RecalcId, WOpt, BookExt, Theme, CompressPictures, Compat12, GuidTypeLib;
  TMiscRecordList Windows;  // WINDOW1 records in file order

  // Values of the records that are written anew from them.
  bool IsTemplate = false;            // TEMPLATE
  TCachedFontWidth CachedFontWidth;   // the default font's measured width, for display scaling
  bool Backup = false;                // BACKUP
  int32_t HideObj = 0;                // HIDEOBJ: 0 show all, 1 placeholders, 2 hide all
  bool Date1904 = false;              // DATEMODE
  bool PrecisionAsDisplayed = false;  // the negation of PRECISION
  bool RefreshAll = false;            // REFRESHALL
  bool UsesElfs = false;              // USESELFS
  bool InInterfaceBlock = false;      // between INTERFACEHDR and INTERFACEEND while loading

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
  // The records in the fixed order of the format (see WorkbookGlobals.cpp). XlsErr 29 without BOF or
  // EOF.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& range,
                         int32_t sheetIndex) const override;
  // BOF, WINDOW1, fonts, number formats, cell XFs, the worksheets' BOUNDSHEETs and EOF in their
  // Pocket Excel forms.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const override;
  int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, bool sorted,
                         TEncryptionData* encryptionData) const override;
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override;

  // Sheets (0-based). XlsErr 34 for an index without BOUNDSHEET.
  int32_t SheetCount() const { return BoundSheets.Count(); }
  std::u16string GetSheetName(int32_t index) const { return BoundSheets.Record(index).GetSheetName(); }
  // The name is cleaned (MakeValidSheetName) first; XlsErr 35 when it is in use.
  void SetSheetName(int32_t index, std::u16string_view name);
  TXlsSheetVisible GetSheetVisible(int32_t index) const { return BoundSheets.Record(index).GetSheetVisible(); }
  void SetSheetVisible(int32_t index, TXlsSheetVisible value) { BoundSheets.Record(index).SetSheetVisible(value); }
  uint16_t GetSheetOptionFlags(int32_t index) const { return BoundSheets.Record(index).GetOptionFlags(); }
  void SheetSetOffset(int32_t index, uint32_t offset) { BoundSheets.Record(index).SetStreamOffset(offset); }
  // count new BOUNDSHEETs from index, named baseName + a free number; the scopes of names follow.
  void InsertSheets(int32_t index, uint16_t optionFlags, int32_t count, std::u16string_view baseName);
  // XlsErr 47 with a VBA project; XlsErr 34 unless index .. index + count - 1 are sheets. The names
  // of the deleted sheets go unless formulas use them; later scopes follow.
  void DeleteSheets(int32_t index, int32_t count);

  // The first WINDOW1 (a loaded workbook always has one): active sheet, first visible tab.
  int32_t GetActiveSheet() const;
  // Also sets the first visible tab to 0 and the number of selected tabs to 1.
  void SetActiveSheet(int32_t index);
  int32_t GetFirstSheetVisible() const;
  void SetFirstSheetVisible(int32_t index);

  bool HasMacros() const { return bool(ObProj); }
  // True adds an OBPROJ with an empty body when there is none; false removes OBPROJ and OBNOMACROS.
  void SetHasMacros(bool value);
  // CODENAME of the workbook; an empty name removes the record.
  std::u16string GetCodeName() const;
  void SetCodeName(std::u16string_view name);
  // The first WINDOW1's option bits that the interface sets (hidden, minimized, scroll bars, tabs):
  // mask 0x3B; the other bits are kept.
  int32_t GetWindowOptions() const;
  void SetWindowOptions(int32_t value);

  // BOOKBOOL: external link values saved (bit 0 clear), borders of unselected tables hidden (bit 8),
  // link update mode (bits 5-6). Without the record: true, false, 0; a setter creates it.
  bool GetSaveExternalLinkValues() const;
  void SetSaveExternalLinkValues(bool value);
  bool GetHideBorderUnselectedTables() const;
  void SetHideBorderUnselectedTables(bool value);
  int32_t GetUpdateLinks() const;
  void SetUpdateLinks(int32_t value);
  // MTRSETTINGS: -1 (automatic, no record), 0 (single-threaded) or the thread count; a negative
  // value removes the record.
  int32_t GetCalcThreadCount() const;
  void SetCalcThreadCount(int32_t value);
  // FORCEFULLCALCULATION and COMPRESSPICTURES: false without the record; true creates it, false
  // removes it.
  bool GetForceFullCalculation() const;
  void SetForceFullCalculation(bool value);
  bool GetCompressPictures() const;
  void SetCompressPictures(bool value);
  // COMPAT12 holds "no compatibility check": true without the record; true removes it.
  bool GetCheckCompatibility() const;
  void SetCheckCompatibility(bool value);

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
  // Default outside 0..55.
  TUIColor GetPaletteColorOrDefault(int32_t index, TUIColor defaultColor) const;
  const TLabColor& GetPaletteColorRecord(int32_t index) const;
  bool PaletteHasColor(TUIColor color) const;
  // Creates the workbook's palette from the default one when it has none. XlsErr 1 outside 0..55.
  void SetPaletteColor(int32_t index, TUIColor color);
  // The colour context of this workbook (palette entries 1..56 at this interface). The palette
  // version is 0 while the workbook uses the default palette, else the process-wide change counter.
  TUIColor GetColorPalette(int32_t index) override { return GetPaletteColor(index - 1); }
  int32_t GetNearestColorIndex(TUIColor color) override;
  TDrawingColor GetThemeColor(TThemeColor theme) override;
  int32_t GetPaletteVersion() override;

  // The workbook's theme: the built-in one until a file's theme is read into it. Shared: changing
  // it changes the workbook's theme.
  const ITheme& GetTheme() const { return theme_; }
  // Takes the theme (nullptr: a new built-in one) and marks it changed (ResetTheme).
  void SetTheme(ITheme theme);
  // What the theme part's reader kept of the theme; written back around the theme's own elements.
  TThemeKeptXml ThemeKeptXml;
  // Reads the package of the THEME record after a binary load (not owned; nil: the theme stays
  // the built-in one with the record's version).
  IThemeDataReader* ThemeDataReader = nullptr;
  // The theme of the THEME record read (the record itself stays as read, to be written back): a new
  // built-in theme with the record's version, filled from the record's package when it has one.
  // XlsErr 4 for a continuation shorter than its 12-byte header.
  void ParseThemeData();
  // After a change of the theme: the THEME record kept from a binary file no longer holds it and is
  // dropped, and the theme loses its built-in version.
  void ResetTheme();

  // Puts the colours the cell XFs use into the palette entries 3..paletteSize-1 that none of them
  // uses (see TXFRecordList::RemapUsedColors).
  void RemapUsedColors(int32_t paletteSize, IColorContext* workbook);

 private:
  const TPaletteRecord& PaletteOrDefault() const;
  // The whole workbook with sheetIndex -1, else the globals of a one-sheet range save.
  void SaveRecords(IDataStream& stream, TSaveData& saveData, int32_t sheetIndex) const;
  int64_t RecordsSize(int32_t sheetIndex, bool sorted, TEncryptionData* encryptionData) const;
  TxBaseRecord* FirstWindow() const;

  TFormatTables tables_{Fonts, Formats, Borders, Fills, Styles, StyleXFs, CellXFs};
  TGlobalsFontList fontList_{*this};
  std::unique_ptr<TBiff8XFMap> xfMap_;
  ITheme theme_;
};

// Places a loaded record of class T in the workbook globals through place(globals, record); loaded
// into another section it stays with that section's other records.
template <class T, class TPlace>
void LoadIntoGlobals(std::unique_ptr<TBaseRecord>& self, TBaseSection& section, TPlace place) {
  if (TWorkbookGlobals* globals = TWorkbookGlobals::Of(section)) place(*globals, TakeRecord<T>(self));
  else section.KeepOtherRecord(std::move(self));
}

}  // namespace Vexilo
