#pragma once
// The loader that turns the parts of an Open XML package into the workbook container, through the
// one TOpenXmlReader of the package: the package, the workbook part and its names and the sheets (XlsxRecordLoader.cpp), the
// sheet parts with their settings (XlsxSheetLoader.cpp) and their range elements
// (XlsxSheetRangesLoader.cpp). Every container element is read with the element walk; what the
// engine does not interpret is kept as XML where the section has a place for it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TXlsxKeptPartLoader;
class TXlsxChartSpace;
class RowColSize;
class IRowColSize;
struct TVmlDrawing;
struct TVmlShape;
class TObjRecord;
struct TXlsxComment;
struct TKeptRelationship;

class IFormulaParsingWorkbook;
class TOpenXmlReader;
class TPageBreakList;
class TPageSetup;
class TSheet;
class TSupBookRecord;
class TWorkbook;
class TWorkbookGlobals;

class TXlsxRecordLoader {
 public:
  TXlsxRecordLoader(TOpenXmlReader& reader, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext);

  // The whole package; the reader must follow the main relationship.
  void Load();
  // The part the reader stands in, from its first tag on, as the index-th sheet (a new section of
  // the kind its root names).
  void ReadSheetPart(int32_t index);
  // The printSettings element of a chart part the reader stands on into the page setup.
  void ReadPrintSettings(TPageSetup& setup);

 private:
  // XlsxRecordLoader.cpp
  // Refuses the part whose root element the reader stands on when that element is outside the
  // namespace the part's vocabulary has: a pre-release package's part (XlsErr 4 saying so), or
  // the strict vocabulary's (XlsErr 63).
  void CheckRootNamespace(std::u16string_view expected);
  void LoadWorkbookPart();
  void ReadWorkbook();
  void ReadSheets();
  void ReadBookViews();
  void ReadWorkbookPr();
  void ReadCalcPr();
  void ReadWorkbookProtection();
  void ReadFileSharing();
  void ReadFileVersion();
  void ReadDefinedNames();
  void ParseDefinedNames();
  void LoadSheet(int32_t index);
  // Keeps the current element as XML; the relationships it names are kept with it (a package
  // read whole), or an element naming one is dropped (a sheet part read alone).
  void KeepElementAndRelationships(std::vector<std::u16string>& storage, std::vector<TKeptRelationship>& relationships);

  // charts/XlsxChartPartLoader.cpp: the chart parts of kept drawings as chart spaces, and those of
  // the chart objects of the sheets' drawings into the chart spaces the objects carry.
  void LoadKeptChartParts();
  void LoadSheetChartParts();
  std::unique_ptr<TXlsxChartSpace> LoadChartPart(std::u16string_view partName, int32_t sheetIndex);
  // pivots/XlsxPivotPartLoader.cpp: the kept pivot caches and pivot tables as their models.
  void LoadKeptPivotParts();

  // XlsxExternalLinkLoader.cpp
  void ReadExternalReferences();
  void LoadExternalLinks();
  void LoadExternalLink(std::u16string_view id);
  void ReadExternalLink();
  std::u16string ExternalTargetPath(std::u16string_view id);
  std::unique_ptr<TSupBookRecord> ReadExternalBook();
  std::unique_ptr<TSupBookRecord> ReadDdeLink();
  std::unique_ptr<TSupBookRecord> ReadOleLink();
  void ReadLinkItems(TSupBookRecord& link, bool dde);

  // XlsxLegacyDrawingLoader.cpp: the comments of the sheet part with the boxes its VML drawings give
  // them, after the sheet part was read.
  void LoadLegacyDrawings(TSheet& sheet, std::u16string_view sheetPart);
  void AddComment(TSheet& sheet, const TXlsxComment& comment, const TVmlDrawing& drawing, RowColSize& sizes);
  // A form control of a VML drawing as an object of the sheet's drawing (sheetNumber 1-based).
  // Returns the new object's shape id, or 0 when the shape makes no object.
  int64_t AddControl(TSheet& sheet, int32_t sheetNumber, const TVmlShape& shape);
  // The shapes of the sheet's VML drawings that have no object of the engine, kept as markup with
  // the parts they name; the kept entries of "controls" naming form controls renumbered to the
  // shape ids the controls took (shapes: the VML number of each control read, and its shape id).
  void KeepVmlShapes(TSheet& sheet, std::vector<std::u16string>& markup, const std::u16string& vmlPart);
  void RenumberFormControls(TSheet& sheet, const std::vector<std::pair<int64_t, int64_t>>& shapes);
  // Where a shape kept as markup stands and what it links to, to follow the cells.
  void KeepPlace(TSheet& sheet, const TVmlShape& shape);
  void KeepEntryPlaces(TSheet& sheet, IRowColSize& sizes);
  void SetControlFormula(TObjRecord& record, uint16_t ft, const std::u16string& text, int32_t sheetNumber);
  // The pictures of the sheet part's header and footer drawings into the sheet's header drawing.
  void LoadHeaderImages(TSheet& sheet, std::u16string_view sheetPart);

  // XlsxSheetDrawingLoader.cpp: the drawing part the sheet's drawing element names, into the
  // sheet's drawing layer (or kept whole while it holds graphic frames).
  void LoadSheetDrawing(TSheet& sheet, int32_t sheetIndex);
  // The user shapes of a chart part (its userShapes relationship) into the chart space, as shapes
  // of the drawing of the 0-based sheet that shows the chart; false when they stay a kept part
  // (an anchor holding what the drawing layer cannot place, a graphic naming a missing part).
  bool LoadChartUserShapes(TXlsxChartSpace& space, const std::u16string& chartPart, int32_t sheetIndex);

  // XlsxSheetLoader.cpp
  void ReadSheetElement(TSheet& sheet, int32_t sheetIndex);
  // Parts the engine does not interpret, kept as read (XlsxKeptPartLoader.h).
  void ReadPivotCaches();
  void KeepSheetElements(TSheet& sheet, std::string_view name);
  // The entries of "oleObjects" or "controls", with the parts they name.
  void KeepSheetObjects(TSheet& sheet, bool controls);
  void ReadSheetData(TSheet& sheet, int32_t sheetIndex);
  void ReadSheetPr(TSheet& sheet);
  void ReadSheetFormatPr(TSheet& sheet);
  double DefaultDigitWidth();
  void ReadCols(TSheet& sheet);
  void ReadSheetViews(TSheet& sheet);
  void ReadSheetView(TSheet& sheet);
  void ReadPane(TSheet& sheet);
  void ReadSelection(TSheet& sheet);
  void ReadPrintOptions(TSheet& sheet);
  void ReadPageMargins(TPageSetup& setup);
  void ReadPageSetup(TPageSetup& setup);
  void ReadHeaderFooter(TPageSetup& setup);
  void ReadPageBreaks(TPageBreakList& breaks);

  // XlsxSheetRangesLoader.cpp
  void ReadSheetProtection(TSheet& sheet);
  void ReadProtectedRanges(TSheet& sheet);
  // The autoFilter element the reader stands on (the part's, or one found among the rows).
  void ReadAutoFilter(TOpenXmlReader& reader, TSheet& sheet, int32_t sheetIndex);
  void ReadStrayFilter(TSheet& sheet, int32_t sheetIndex, const std::u16string& markup);
  void ReadMergeCells(TSheet& sheet);
  void ReadHyperlinks(TSheet& sheet);
  void ReadDataValidations(TSheet& sheet);
  void ReadDataValidation(TSheet& sheet);

  TOpenXmlReader& reader_;
  TWorkbook& workbook_;
  TWorkbookGlobals& globals_;
  IFormulaParsingWorkbook* file_;
  TXlsxKeptPartLoader* kept_ = nullptr;  // while a package loads; nil for a sheet part alone
  std::vector<std::u16string> nameFormulas_;  // the text of each defined name read, in order
  double defaultDigitWidth_ = 0;  // pixels; 0 until a sheet needs it
  std::vector<std::u16string> externalLinks_;  // relationship ids of the external references, in order
  int32_t statedRows_ = 0;  // the rows the current sheet's dimension spans (0: none stated)
  std::vector<std::u16string> strayFilters_;        // the filter elements among the current sheet's rows
  std::vector<std::u16string> legacyDrawingIds_;    // the sheet's "legacyDrawing" relationship ids, in order
  std::vector<std::u16string> legacyDrawingHFIds_;  // its "legacyDrawingHF" ones
  // The chart objects' chart spaces, read once every sheet is known: the chart part, the 0-based sheet.
  struct TSheetChart {
    std::shared_ptr<TXlsxChartSpace> Space;
    std::u16string PartName;
    int32_t SheetIndex = 0;
  };
  std::vector<TSheetChart> sheetCharts_;
};

}  // namespace Vexilo
