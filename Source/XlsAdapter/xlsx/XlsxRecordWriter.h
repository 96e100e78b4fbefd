#pragma once
// Saving a workbook as an Open XML package (.xlsx, .xlsm, templates). The record writer turns the
// workbook container (globals, format tables, sheets and their cell lists) into parts, in a fixed
// order: workbook, shared strings, theme, styles, then each sheet. Relationship ids from the workbook
// part are numbered from fixed positions (sheets 1..N, shared strings N+1, styles N+2, theme N+3,
// external link of SUPBOOK i N+4+i), so a missing part leaves a gap rather than renumbering the rest.
//
// One file per part, each writing its part top to bottom in document order: XlsxRecordWriter.cpp
// (the frame and the workbook part), XlsxStylesWriter.cpp, XlsxSheetWriter.cpp, XlsxCellWriter.cpp.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/cells/RichString.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/workbook/GlobalsFontList.h"
#include "XlsAdapter/openxml/KeptParts.h"

namespace Vexilo {

class IRowColSize;
class TAutoFilter;
class TBaseProtectRecord;
class TEscherOPTRecord;
class TObjRecord;
class TCellList;
class TDXFRecord;
class TPageBreakList;
class TPageSetup;
class TFormulaRecord;
class TParsedTokenList;
class TXlsxFormulaGlobals;
class TXmlWriter;
class TOpenXmlWriter;
class TSheet;
class TStream;
class TSupBookRecord;
class TWorkbook;
class TWorkbookGlobals;
class TXFRecord;
class TXFRecordList;
class TXlsxKeptPartWriter;
class TXlsxDrawingWriter;
class TGlobalsDrawingWorkbook;
class TXlsxChartSpace;
class TExcelFile;
struct TCell;
struct TClientAnchor;

// Saves the workbook as a package into the stream. macroEnabled selects the macro-enabled content
// type; isTemplate the template one; standardIds relationship ids "rId" (else "vxId"). Errors of
// any part leave the package unfinished and pass on (XlsErr 60 for a shared string over 32767
// characters).
// errorActions bit 0: more page breaks than the format holds is XlsErr 36 (else the first 1023 are
// written and the loss is reported to the error trace).
// file: the workbook object over the workbook, on which the caches of charts are evaluated (none:
// charts are written without caches).
void SaveXlsxWorkbook(TWorkbook& workbook, TStream& target, bool macroEnabled = false, bool isTemplate = false,
                      bool standardIds = false, int32_t errorActions = 0, TExcelFile* file = nullptr);

// The relationship target of an external book's path: an absolute path (a drive letter or two
// backslashes) as a file URI keeping its backslashes, a relative one with slashes; space, "#", "%",
// "^", "`", "{" and "}" escaped ("%20").
std::u16string ExternalBookTarget(std::u16string_view path);

// A chart sheet read from a binary file (its chart kept as chart records, no part of a package).
bool IsBinaryChartSheet(const TSheet& sheet);
// Whether a package save writes the sheet: not a macro sheet or VBA module kept only as the records
// of a binary file, which a package has no part for.
bool SheetWrittenToPackage(const TSheet& sheet);
// The sheets a package save writes, by index. Beside those SheetWrittenToPackage keeps, a section
// kept as records that the workbook's sheet list calls a chart sheet (its BOF names another kind) is
// written as an empty chart sheet, as a binary chart sheet is; and when the package would hold no
// sheet at all, which no reader opens, the first sheet kept as records (a visible one before the
// others) stands in as an empty chart sheet with its name.
std::vector<bool> SheetsWrittenToPackage(const TWorkbook& workbook);

// The app properties' "DocSecurity": 1 for a password on the workbook's structure or windows, 2
// for read-only recommended, 8 for a password on the shared workbook's history, summed.
int32_t DocSecurity(const TWorkbookGlobals& globals);

class TXlsxRecordWriter {
 public:
  TXlsxRecordWriter(TOpenXmlWriter& writer, TWorkbook& workbook, int32_t errorActions = 0,
                    TExcelFile* file = nullptr);
  ~TXlsxRecordWriter();
  void SavePackage(bool macroEnabled, bool isTemplate);

 private:
  TWorkbookGlobals& Globals() const;
  // The flag of a protection record (PROTECT, WINDOWPROTECT, PROT4REV); false without one.
  static bool ProtectedFlag(const TBaseProtectRecord* record);
  int32_t SheetCount() const;
  // A sheet kept only as binary records (a VBA module of a .xls file) has no part and is left out
  // of the package (SheetsWrittenToPackage); when no visible sheet is left, the first hidden one kept
  // is shown in the package (ShowSheetIfNoneVisible; XlsErr 42 only for a workbook without sheets).
  // Sheet positions the workbook part writes (local names, the active and first tab) count only the
  // sheets in the package: those before the index.
  bool SheetInPackage(int32_t index) const;
  int32_t PackageSheetsBefore(int32_t index) const;
  // The package's tab for the index-th sheet: its own, or for a sheet left out the next visible one
  // of the package (the first visible one when none follows).
  int32_t PackageTab(int32_t index) const;
  // Visible in the package: visible in the workbook, or the sheet shown because none was.
  bool VisibleInPackage(int32_t index) const;
  void ShowSheetIfNoneVisible();

  // XlsxRecordWriter.cpp
  void WriteWorkbookPart(bool macroEnabled, bool isTemplate);
  void WriteFileVersion();
  void WriteFileSharing();
  void WriteWorkbookPr();
  void WriteWorkbookProtection();
  void WriteBookViews();
  void WriteSheets();
  void WriteDefinedNames();
  bool SheetHasAutoFilter(int32_t sheet) const;
  void WriteCalcPr();
  void WriteThemePart();

  // XlsxCommentsWriter.cpp: the comments part and the VML drawings of a sheet (its comment boxes
  // and form controls, its header and footer pictures), after the sheet part, under the numbers its
  // body gave them.
  void WriteLegacyDrawingParts(const TSheet& sheet, int32_t sheetIndex, std::u16string_view sheetPart);
  std::u16string CreateVmlPart(const std::u16string& sheetPart, int64_t number);
  void WriteCommentsBody(const TSheet& sheet);
  // XlsxVmlWriter.cpp
  static bool HasLegacyDrawing(const TSheet& sheet);
  static bool HasHeaderImages(const TSheet& sheet);
  void WriteVmlBody(const TSheet& sheet);
  void WriteVmlControlShapes(const TSheet& sheet, IRowColSize& sizes);
  // The shape ids of the form controls the sheet's VML drawing shows.
  static std::set<int64_t> VmlControlShapeIds(const TSheet& sheet);
  // The shapes of other kinds kept from the package, under the numbers planned for them, with the
  // relationships their markup names.
  void WriteKeptVmlShapes(const TSheet& sheet);
  // XlsxSheetWriter.cpp: the reports of what a sheet's part leaves out.
  void LeaveOutRecordsOfSheet(const TSheet& sheet, int32_t index);
  void LeaveOutPivotTables(const TSheet& sheet, int32_t index);
  void ReportLeftOutByCopy(const TSheet& sheet, int32_t index);
  // Entries of the sheet's "controls" for the form controls no kept entry names, with their new
  // control properties parts.
  void AddNewControlEntries(const TSheet& sheet, int32_t& relationshipCounter, std::vector<std::u16string>& entries);
  // A kept "controls" entry of a form control of the sheet's drawing, with its anchor and links as
  // the control has them now; relationships: those the entry names, a properties part whose links
  // changed pointed at a copy with the new ones.
  std::u16string KeptControlEntry(const TSheet& sheet, const TKeptSheetObject& object,
                                  std::vector<TKeptRelationship>& relationships);
  // A kept entry naming a shape kept as markup, with the place and links that moved with the cells;
  // relationships as for KeptControlEntry.
  std::u16string KeptShapeEntry(const TSheet& sheet, const TKeptSheetObject& object, std::u16string xml,
                                std::vector<TKeptRelationship>& relationships);
  // The control properties parts among the relationships pointed at copies with those links (an
  // empty text leaves its link), where that changes them.
  void WithControlPropertiesLinks(std::vector<TKeptRelationship>& relationships, std::u16string_view link,
                                  std::u16string_view range);
  // A kept entry with its "anchor" written anew from the place given.
  static std::u16string EntryAtPlace(const TSheet& sheet, std::u16string_view entry, const TClientAnchor& anchor);
  // The formula of an OBJ sub-record as the file stores it; empty without one.
  std::u16string ObjFormulaText(const TObjRecord& record, uint16_t ft) const;
  void WriteVmlHeaderImagesBody(const TSheet& sheet);
  // The media number of a header or footer picture, its media part queued the first time.
  int64_t HeaderImageMediaNumber(const TEscherOPTRecord& table);

  struct TKeptXmlNumber {
    int64_t Number = 0;
    bool Reused = false;
  };
  // XlsxWorkbookKeptParts.cpp: the parts kept from the package that was read, written back as read.
  // Relationship numbers from the workbook part beyond the sheets, shared strings, styles and theme:
  // the VBA project N+S+5, custom XML N+S+6+j, custom data N+S+C+6+j, pivot caches N+S+C+D+6+j and
  // connections N+S+C+D+P+7 (N sheets, S SUPBOOK records, C, D, P the kept lists' sizes).
  int64_t VbaProjectRelationshipNumber() const;
  int64_t PivotCacheRelationshipNumber(size_t index) const;
  void WritePivotCaches();
  void WriteCustomXmlParts();
  void WriteCustomDataParts();
  void WritePivotCacheParts();
  void WriteConnectionsPart();
  void WriteVbaProjectPart(bool macroEnabled);
  // A sheet kept whole (chart sheets, Excel 4 macro sheets of the Office namespace): its part in
  // the sheet's place; false when the sheet has none.
  bool WriteKeptSheetPart(const TSheet& sheet, int32_t index);
  // The sheet elements that name kept parts, each taking the next relationship number.
  void WriteKeptSheetElements(const TSheet& sheet, int32_t& relationshipCounter);
  // The embedded objects and controls kept from the package whose shapes the sheet's VML drawing
  // shows, in "oleObjects" and "controls"; plans the numbers of the VML shapes they name.
  void WriteKeptSheetObjects(const TSheet& sheet, int32_t& relationshipCounter);
  TKeptXmlNumber SheetRelationshipNumber(const TKeptRelationship& relationship, int32_t& relationshipCounter) const;
  // The kept parts those elements (and the sheet's comments and pivot tables) name, after the sheet part.
  void WriteKeptSheetParts(const TSheet& sheet, std::u16string_view sheetPart);
  // A kept drawing part whose shapes standing for VML shapes are numbered as those are written
  // now: the part itself when that changes nothing, else a copy for this save.
  const TKeptPart& TieCompatShapes(const TSheet& sheet, const TKeptPart& drawing);
  // The number this save gives the VML shape a drawing part's hidden shape names by the number
  // read (0: the shape is written no more), once the sheet's entries are written.
  std::function<int64_t(int64_t)> CompatShapeNumber(const TSheet& sheet) const;
  void WriteOtherWorkbookParts();
  void WritePackageParts();
  int64_t OtherWorkbookPartNumber(size_t index) const;
  // Kept XML of the part being written with the relationships it names: each takes the number
  // number() gives and the XML its id. A reused number is a part already related under it; other
  // external targets are related at once, other kept parts queued in pending to be written after
  // the part.
  void WriteKeptXml(const std::vector<std::u16string>& kept, const std::vector<TKeptRelationship>& relationships,
                    const std::function<TKeptXmlNumber(const TKeptRelationship&)>& number,
                    std::vector<std::pair<int64_t, const TKeptRelationship*>>& pending);
  void WriteWorkbookKeptXml();
  void WriteSheetKeptXml(const TSheet& sheet, int32_t& relationshipCounter);

  // charts/XlsxChartSpaceWriter.cpp: a chart part from its chart space.
  // sheetIndex: the 0-based sheet whose drawing shows the chart. keptIds: the ids of the part's
  // relationships written beside it, which its pictures do not take.
  void WriteChartSpace(const TXlsxChartSpace& space, std::u16string_view partName, std::u16string_view contentType,
                       int32_t sheetIndex, const std::set<std::u16string>& keptIds);
  // The chart parts the drawing parts' frames refer to, with the parts they relate to.
  void WriteFramedChartParts();
  void WriteChartValElement(std::string_view name, std::string_view value);
  void WriteChartClrMapOvr(const TXlsxChartSpace& space);
  void WriteChartPivotSource(const TXlsxChartSpace& space);
  void WriteChartProtection(const TXlsxChartSpace& space);
  void WriteChartPrintSettings(const TPageSetup& setup);

  // XlsxExternalLinkWriter.cpp: the workbook's links to other books, DDE and OLE links.
  int64_t ExternalLinkRelationshipNumber(int32_t supBook) const;
  void WriteExternalReferences();
  void WriteExternalLinkParts();
  void WriteExternalBook(const TSupBookRecord& book);
  void WriteDdeOrOleLink(const TSupBookRecord& link, std::u16string_view text);

  // XlsxPropertiesWriter.cpp
  void WriteCorePropertiesPart();
  void WriteAppPropertiesPart();
  void WriteCustomPropertiesPart();

  // XlsxStylesWriter.cpp
  void WriteStylesPart();
  void WriteNumFmts();
  void WriteFonts();
  void WriteFills();
  void WriteBorders();
  void WriteXfList(std::string_view element, const TXFRecordList& list, bool isStyle);
  void WriteXf(const TXFRecord& xf, bool isStyle);
  void WriteCellStyles();
  void WriteDxfs();
  // The differential formats of the binary blocks' rules (XlsxCondFmts.cpp), after the styles' own.
  void WriteRuleDxfs();
  int32_t FirstRuleDxf(int32_t sheetIndex) const;
  void WriteDxf(const TDXFRecord& dxf);
  void WriteColors();

  // XlsxSheetWriter.cpp
  void WriteSheetParts();
  void WriteSheetPart(int32_t index);
  // A chart sheet of a binary file: a chart sheet part framing a chart part without series.
  void WriteEmptyChartSheet(const TSheet& sheet, int32_t index);
  // prefix + the first number from `first` on that no kept part has + ".xml", taken.
  std::u16string FreePartName(std::u16string_view prefix, int64_t first);
  void WriteSheetBody(const TSheet& sheet, int32_t index, int32_t kind);
  void WriteSheetPr(const TSheet& sheet, int32_t kind);
  void WriteDimension(const TSheet& sheet);
  void WriteSheetViews(const TSheet& sheet, bool chartSheet);
  void WriteAutoFilter(const TSheet& sheet, int32_t index);
  void WriteFilterColumns(const TAutoFilter& filter, const TXlsCellRange& range, int32_t index);
  // The differential formats of the colour filters of binary filters (written from their AUTOFILTER12
  // records), after the rules'; the first of a sheet's.
  void WriteFilterDxfs();
  int32_t FirstFilterDxf(int32_t sheetIndex) const;
  void WriteMergeCells(const TSheet& sheet);

  // XlsxSheetSettings.cpp
  void WriteSheetFormatPr(const TSheet& sheet);
  void WriteCols(const TSheet& sheet);
  void WritePrintOptions(const TSheet& sheet);
  void WritePageMargins(const TPageSetup& setup);
  // The printer settings part of the index-th sheet takes the next relationship number.
  void WritePageSetup(const TPageSetup& setup, bool chartSheet, int32_t index, int32_t& relationshipCounter);
  void WriteHeaderFooter(const TPageSetup& setup);
  void WriteBreaks(std::string_view element, const TPageBreakList& breaks);

  // XlsxSheetElements.cpp
  void WriteSheetProtection(const TSheet& sheet);
  void WriteProtectedRanges(const TSheet& sheet);
  void WriteDataValidations(const TSheet& sheet, int32_t index);
  // Reports a validation rule left out of the package, by its sheet and first cell.
  void ReportValidationLeftOut(int32_t index, const std::vector<TXlsCellRange>& ranges) const;
  // The binary blocks of the sheet as conditionalFormatting elements (XlsxCondFmts.cpp).
  void WriteBinaryCondFmts(const TSheet& sheet, int32_t sheetIndex);
  // Numbers the sheet's relationships through the counter.
  void WriteHyperlinks(const TSheet& sheet, int32_t& relationshipCounter);

  // XlsxCellWriter.cpp
  void WriteSheetData(const TSheet& sheet);
  void WriteRow(const TCellList& cells, int32_t row, int32_t defaultRowHeight);
  void WriteCell(int32_t row, const TCell& cell);
  void WriteFormulaCell(TXmlWriter& xml, int32_t row, const TFormulaRecord& formula);
  // The array formulas of the sheet: each master cell with the block its pointer cells cover.
  void WriteSharedStringsPart();
  // A formula's text as the file stores it (no "="), or none when it cannot be written: tokens
  // that do not read or are malformed (an operator or function short of operands, as damaged files
  // hold), references into other workbooks. FormulaText gives an empty text for none. The offsets:
  // shared tokens read at the cell (TFormulaRecord::HeldTokens).
  std::optional<std::u16string> WritableFormulaText(const TParsedTokenList& tokens, int32_t row, int32_t col,
                                                    int32_t rowOffset = 0, int32_t colOffset = 0) const;
  std::u16string FormulaText(const TParsedTokenList& tokens, int32_t row, int32_t col) const;
  // A cell's formula text; empty for a cell that only points to the master of its block.
  std::optional<std::u16string> CellFormulaText(const TFormulaRecord& formula) const;
  // A cell formula written as its value only: counted for the sheet's report.
  void CountFormulaAsValue(int32_t row, int32_t col);
  // Reports the formulas of the sheet just written that were saved as their values.
  void ReportFormulasAsValues(int32_t index);
  void WriteBlockRef(int32_t row, int32_t col, int32_t lastRow, int32_t lastCol);

  TOpenXmlWriter& writer_;
  TWorkbook& workbook_;
  TGlobalsFontList fonts_;  // for rich-text runs
  std::unique_ptr<TXlsxFormulaGlobals> formulaGlobals_;  // made when the save starts
  std::string cellRef_;  // reused for each cell's reference and value text
  int32_t cellXFCount_ = 0;
  bool keepsCellMetadata_ = false;  // the value metadata cells name is written (TCell::ValueMetadata)
  int32_t formulasAsValues_ = 0;  // of the sheet being written
  std::u16string firstFormulaAsValue_;  // its cell
  int32_t errorActions_ = 0;
  TExcelFile* file_ = nullptr;  // chart caches are evaluated on it
  int32_t shownSheet_ = -1;  // the hidden sheet the package shows, as none other is visible
  std::vector<bool> inPackage_;  // SheetsWrittenToPackage, taken when the save starts
  std::unique_ptr<TXlsxKeptPartWriter> keptWriter_;
  std::unique_ptr<TGlobalsDrawingWorkbook> drawingWorkbook_;  // colours and theme of the drawings
  std::unique_ptr<TXlsxDrawingWriter> drawingWriter_;  // the drawing parts of the sheets
  int64_t drawingNumber_ = 0;  // the relationship number of the sheet's drawing part (0: none)
  // The kept parts the sheet being written names, with their relationship numbers.
  std::vector<std::pair<int64_t, const TKeptSheetRelation*>> pendingSheetParts_;
  // The kept parts the kept XML of the workbook part and of the sheet being written names.
  std::vector<std::pair<int64_t, const TKeptRelationship*>> pendingWorkbookXmlParts_;
  std::vector<std::pair<int64_t, const TKeptRelationship*>> pendingSheetXmlParts_;
  // The relationship numbers of the sheet's VML drawings and comments part (0: none), and the
  // number of the next VML drawing in the package.
  int64_t legacyDrawingNumber_ = 0, headerDrawingNumber_ = 0, commentsNumber_ = 0;
  int32_t vmlCounter_ = 1;
  // The sheet's kept objects and controls: the relationships of the entries written (of
  // "oleObjects", then "controls"); the form controls whose VML shapes give their number because an
  // entry names them; the new numbers of kept VML shapes whose numbers a control of the engine took;
  // the kept parts the sheet's VML drawing relates, with their relationship numbers.
  std::vector<TKeptRelationship> objectRelationships_[2];
  std::set<int64_t> namedControlShapes_;
  int64_t controlPropertiesNumber_ = 0;  // the last control properties part of the save
  std::map<int64_t, int64_t> keptShapeNumbers_;
  std::vector<std::pair<int64_t, const TKeptRelationship*>> pendingVmlParts_;
  // Copies of kept parts written with changes for this save (the properties of a control whose
  // links moved), which the relationships written name.
  std::vector<std::unique_ptr<TKeptPart>> rewrittenParts_;
  // The media file names of the header and footer pictures written, by media number.
  std::map<int64_t, std::u16string> headerMedia_;
};

}  // namespace Vexilo
