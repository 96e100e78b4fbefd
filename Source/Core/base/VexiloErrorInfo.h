#pragma once
// Reports of problems that reading repaired or skipped. Each goes, as a small record, to an optional
// process-wide trace handler; with none installed a report costs only the record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/CurrentSheet.h"

namespace Vexilo {

// The high byte groups the kinds: 1 reading files, 2 rendering, 3 fonts and PDF, 6 recovery.
enum class VexiloError : int32_t {
  XlsTooManyPageBreaks = 256,
  XlsxInvalidName = 258,
  XlsxMissingPart = 259,
  XlsFormulaTokensReplaced = 260,
  StringCutOnSave = 261,
  XlsValidationLeftOut = 262,
  XlsSheetNotLoaded = 263,
  XlsxCellTextCut = 264,
  ChartsLeftOut = 265,
  FileValueMended = 266,
  SheetShownOnSave = 267,
  ConditionalFormatsLeftOut = 268,
  ConditionalFormatPartsLeftOut = 269,
  ExternalValuesLeftOut = 270,
  SheetLeftOut = 271,
  ShapesLeftOut = 273,
  FormControlsLeftOut = 274,
  LinkedPicturesLeftOut = 275,
  EmbeddedObjectsLeftOut = 276,
  PivotTableLeftOut = 277,
  FilterCriteriaLeftOut = 278,
  PicturesLeftOut = 280,
  FormulasSavedAsValues = 283,
  ObjectPlacesCut = 284,
  RecalcAtOpenFailed = 285,
  XlsTableLeftOut = 286,
  TableLeftOut = 287,
  CopiedSheetXmlLeftOut = 288,
  XmlMapsLeftOut = 289,  // a package's XML maps, or the cells one binds one by one, left out of a .xls save
  RenderMetafile = 512,
  PdfFontNotFound = 768,
  RecoveryInvalidName = 1536,
  RecoveryInvalidFormulaTokens = 1537,
};

class TVexiloErrorInfo {
 public:
  TVexiloErrorInfo(VexiloError kind, std::u16string message) : kind_(kind), message_(std::move(message)) {}
  virtual ~TVexiloErrorInfo() = default;

  VexiloError ErrorKind() const noexcept { return kind_; }
  const std::u16string& ErrorMessage() const noexcept { return message_; }

 private:
  VexiloError kind_;
  std::u16string message_;
};

class TXlsTooManyPageBreaksError : public TVexiloErrorInfo {
 public:
  TXlsTooManyPageBreaksError(std::u16string message, std::u16string fileName)
      : TVexiloErrorInfo(VexiloError::XlsTooManyPageBreaks, std::move(message)), FileName(std::move(fileName)) {}
  std::u16string FileName;
};

class TXlsxInvalidNameError : public TVexiloErrorInfo {
 public:
  TXlsxInvalidNameError(std::u16string message, std::u16string fileName, std::u16string name,
                        std::u16string formulaText)
      : TVexiloErrorInfo(VexiloError::XlsxInvalidName, std::move(message)),
        FileName(std::move(fileName)),
        Name(std::move(name)),
        FormulaText(std::move(formulaText)) {}
  std::u16string FileName;
  std::u16string Name;
  std::u16string FormulaText;
};

class TXlsxMissingPartError : public TVexiloErrorInfo {
 public:
  TXlsxMissingPartError(std::u16string message, std::u16string fileName, std::u16string partName)
      : TVexiloErrorInfo(VexiloError::XlsxMissingPart, std::move(message)),
        FileName(std::move(fileName)),
        PartName(std::move(partName)) {}
  std::u16string FileName;
  std::u16string PartName;
};

// A formula saved to a binary file held tokens its record cannot store: they were written as #N/A.
class TXlsFormulaTokensReplaced : public TVexiloErrorInfo {
 public:
  TXlsFormulaTokensReplaced(std::u16string message, std::u16string where, int32_t count,
                            std::u16string sheetName = {}, std::u16string range = {})
      : TVexiloErrorInfo(VexiloError::XlsFormulaTokensReplaced, std::move(message)),
        Where(std::move(where)),
        Count(count),
        SheetName(std::move(sheetName)),
        Range(std::move(range)) {}
  std::u16string Where;  // the formula's place: a cell (A1), a name, or the kind of rule
  int32_t Count;
  std::u16string SheetName;  // the sheet of the cell or rule; empty for a defined name
  std::u16string Range;      // a rule's first range (A1:B2), when the rule is known
};

// A text longer than a cell of the file format holds (read from a file that held it) was cut to the
// limit on save: one report for each cell that shows it (a text no cell shows names no sheet or cell).
class TStringCutOnSave : public TVexiloErrorInfo {
 public:
  TStringCutOnSave(std::u16string message, std::u16string sheetName, std::u16string cell, int32_t length)
      : TVexiloErrorInfo(VexiloError::StringCutOnSave, std::move(message)), SheetName(std::move(sheetName)),
        Cell(std::move(cell)), Length(length) {}
  std::u16string SheetName;
  std::u16string Cell;  // as A1
  int32_t Length;       // the text's length before the cut
};

// A save left out a validation rule the file format cannot hold: in a .xls a formula text too long,
// in a package a formula with no text there (a reference into another workbook, malformed tokens).
class TXlsValidationLeftOut : public TVexiloErrorInfo {
 public:
  TXlsValidationLeftOut(std::u16string message, std::u16string where, std::u16string sheetName = {})
      : TVexiloErrorInfo(VexiloError::XlsValidationLeftOut, std::move(message)), Where(std::move(where)),
        SheetName(std::move(sheetName)) {}
  std::u16string Where;      // the top-left cell of the rule's first range
  std::u16string SheetName;  // the rule's sheet
};

// A sheet of a binary file's sheet list whose records could not be found: it was left out.
class TXlsSheetNotLoaded : public TVexiloErrorInfo {
 public:
  TXlsSheetNotLoaded(std::u16string message, std::u16string sheetName)
      : TVexiloErrorInfo(VexiloError::XlsSheetNotLoaded, std::move(message)), SheetName(std::move(sheetName)) {}
  std::u16string SheetName;
};

// A cell text of a package longer than a cell holds: its first 32,767 characters were kept.
class TXlsxCellTextCut : public TVexiloErrorInfo {
 public:
  explicit TXlsxCellTextCut(std::u16string message)
      : TVexiloErrorInfo(VexiloError::XlsxCellTextCut, std::move(message)) {}
};

// A save left out the charts of a sheet that the file format it wrote has no form for (the chart
// records of a binary file in a package, the chart parts of a package in a binary file), a package
// save left out chart frames whose chart part held no chart, or charts described only as DrawingML
// were left out of the objects added to a sheet's binary drawing.
class TChartsLeftOut : public TVexiloErrorInfo {
 public:
  TChartsLeftOut(std::u16string message, std::u16string sheetName, int32_t count, std::u16string object = {})
      : TVexiloErrorInfo(VexiloError::ChartsLeftOut, std::move(message)), SheetName(std::move(sheetName)), Count(count),
        Object(std::move(object)) {}
  std::u16string SheetName;
  int32_t Count;
  std::u16string Object;  // the chart object's name when one chart is reported, empty for a chart sheet
};

// A save left out the criteria of a filtered column that it has no form for in the file format it
// wrote (a colour filter whose format names no colour of its kind, a period of no name, a dynamic
// filter or icon set of no name). The rows the filter hid stay hidden.
class TFilterCriteriaLeftOut : public TVexiloErrorInfo {
 public:
  TFilterCriteriaLeftOut(std::u16string message, std::u16string sheetName, int32_t column, std::u16string criteria)
      : TVexiloErrorInfo(VexiloError::FilterCriteriaLeftOut, std::move(message)), SheetName(std::move(sheetName)),
        Column(column), Criteria(std::move(criteria)) {}
  std::u16string SheetName;
  int32_t Column;           // the sheet's column, 0-based
  std::u16string Criteria;  // what the column's filter was
};

// A conditional-format rule of a sheet that a save changed, of one kind: one entry per rule.
class TConditionalFormatsOfSheet : public TVexiloErrorInfo {
 public:
  TConditionalFormatsOfSheet(VexiloError kind, std::u16string message, std::u16string sheetName, std::u16string range,
                             std::u16string rule)
      : TVexiloErrorInfo(kind, std::move(message)), SheetName(std::move(sheetName)), Range(std::move(range)),
        Rule(std::move(rule)) {}
  std::u16string SheetName;
  std::u16string Range;  // the rule's cells as A1 ranges ("A1:B4 D2"); empty when the file names none
  std::u16string Rule;   // its kind as a package names it ("cellIs", "dataBar"); empty when unknown
  int32_t Count = 1;     // the rules: one
};

// A save left out a conditional-format rule of a sheet that the file format it wrote has no form for
// (data bars, colour scales, icon sets, the rules of a package's extensions and the rules that rank
// or compare cells with each other in a binary file; a binary file's CF12 rules in a package).
class TConditionalFormatsLeftOut : public TConditionalFormatsOfSheet {
 public:
  TConditionalFormatsLeftOut(std::u16string message, std::u16string sheetName, std::u16string range, std::u16string rule)
      : TConditionalFormatsOfSheet(VexiloError::ConditionalFormatsLeftOut, std::move(message), std::move(sheetName),
                                   std::move(range), std::move(rule)) {}
};

// A save wrote a conditional-format rule of a sheet without parts of its format that the file
// format has no place for in a rule (a binary rule holds no number format, alignment, protection,
// font name, gradient or diagonal border).
class TConditionalFormatPartsLeftOut : public TConditionalFormatsOfSheet {
 public:
  TConditionalFormatPartsLeftOut(std::u16string message, std::u16string sheetName, std::u16string range,
                                 std::u16string rule)
      : TConditionalFormatsOfSheet(VexiloError::ConditionalFormatPartsLeftOut, std::move(message),
                                   std::move(sheetName), std::move(range), std::move(rule)) {}
};

// Drawing content of a sheet that a save left out, as many as Count, by kind (and objects a binary
// save wrote cut to the last column or row its grid holds: ObjectPlacesCut). In the other file
// format, by
// kind: shapes the format it wrote has no form for (an object of a binary file's drawing that no
// drawing part shape stands for, a shape a package kept only as VML markup or in a drawing kept
// whole), form controls (controls of a package that are no form controls: a binary file holds only
// form controls), linked pictures (the link of a camera picture to its cells in a package, of a
// package's shape fill to its file in a binary file: the picture is written, its link not),
// embedded objects (the object data of an OLE object: its picture is written, the object not),
// pictures (those of a package's drawing kept whole, a chart sheet's: a binary file gets none of it).
// A writer reports each object where it leaves it out, named (Count 1); a conversion may count a
// sheet's objects of a kind in one record.
class TObjectsLeftOut : public TVexiloErrorInfo {
 public:
  TObjectsLeftOut(VexiloError kind, std::u16string message, std::u16string sheetName, int32_t count,
                  std::u16string object = {})
      : TVexiloErrorInfo(kind, std::move(message)), SheetName(std::move(sheetName)), Count(count),
        Object(std::move(object)) {}
  std::u16string SheetName;
  int32_t Count;
  std::u16string Object;  // the object's name ("Rectangle 3"), or its shape id ("shape 1025") when it has none
};

// A pivot table a save in the other file format left out: the formats keep pivot tables in forms
// the engine does not convert into each other (the pivot-table view records of a binary file's
// sheet, the pivot table parts of a package's), so the cells it shows stay, as plain cells, and the
// table itself goes.
class TPivotTableLeftOut : public TVexiloErrorInfo {
 public:
  TPivotTableLeftOut(std::u16string message, std::u16string sheetName, std::u16string name)
      : TVexiloErrorInfo(VexiloError::PivotTableLeftOut, std::move(message)),
        SheetName(std::move(sheetName)),
        Name(std::move(name)) {}
  std::u16string SheetName;
  std::u16string Name;  // the pivot table's name; empty when its records hold none
};

// A table of a binary file's sheet a save left out: its records could not be read into a table a
// package holds (their damage or what they hold is in the message), or the table changed since the
// file was read and its records, which a binary save writes as read, no longer say what it is. Its
// cells stay.
class TXlsTableLeftOut : public TVexiloErrorInfo {
 public:
  TXlsTableLeftOut(std::u16string message, std::u16string sheetName, std::u16string name, std::u16string range)
      : TVexiloErrorInfo(VexiloError::XlsTableLeftOut, std::move(message)),
        SheetName(std::move(sheetName)),
        Name(std::move(name)),
        Range(std::move(range)) {}
  std::u16string SheetName;
  std::u16string Name;   // the table's name; empty when its records could not tell
  std::u16string Range;  // its cells as A1 ("A5:F15"); empty when its records could not tell
};

// A value a file stored slightly off its format, which other readers accept, was read as what it
// plainly means: a HEADER or FOOTER of a bare zero count as an empty text, an empty number-format
// code as the built-in one of its id (General for the others), a whole number written with a
// fraction of zeros ("9.0") as that number.
// Where the value stood are fields: the sheet being read when it was met (a TReadingSheet names it;
// empty for the workbook's own records) and, where the report knows them, its cells.
class TFileValueMended : public TVexiloErrorInfo {
 public:
  TFileValueMended(std::u16string message, std::u16string stored, std::u16string where = {});
  std::u16string Stored;     // the value as the file stored it
  std::u16string SheetName;  // the sheet whose records held it; empty for the workbook's
  std::u16string Where;      // its cells as A1 ranges ("A1:A4 C2"), a conditional format's; empty when unknown
};

// A package must show a sheet: a save whose visible sheets the format leaves out (a sheet kept only
// as a binary file's records, such as a VBA module) showed the first sheet it kept. The workbook itself keeps the sheet hidden.
class TSheetShownOnSave : public TVexiloErrorInfo {
 public:
  TSheetShownOnSave(std::u16string message, std::u16string sheetName)
      : TVexiloErrorInfo(VexiloError::SheetShownOnSave, std::move(message)), SheetName(std::move(sheetName)) {}
  std::u16string SheetName;
};

// A .xls save left out cached values of another workbook's cells that a binary file cannot hold
// (beyond its 256 columns and 65,536 rows, or a text of more than 255 characters).
class TExternalValuesLeftOut : public TVexiloErrorInfo {
 public:
  TExternalValuesLeftOut(std::u16string message, std::u16string fileName, std::u16string sheetName, int32_t count)
      : TVexiloErrorInfo(VexiloError::ExternalValuesLeftOut, std::move(message)),
        FileName(std::move(fileName)),
        SheetName(std::move(sheetName)),
        Count(count) {}
  std::u16string FileName;   // the other workbook
  std::u16string SheetName;  // its sheet whose cells were left out
  int32_t Count;
};

// A table of a package that a .xls save has no form for: one entry per table, naming it and its
// cells. The cells, their formulas (a table reference written as the range it denotes) and, where
// the sheet has no filter of its own and no other table's took its place, the table's filter (as the
// sheet's filter) are kept; the table itself, its style and a filter the sheet had no room for go.
class TTableLeftOut : public TVexiloErrorInfo {
 public:
  TTableLeftOut(std::u16string message, std::u16string sheetName, std::u16string table, std::u16string range)
      : TVexiloErrorInfo(VexiloError::TableLeftOut, std::move(message)),
        SheetName(std::move(sheetName)),
        Table(std::move(table)),
        Range(std::move(range)) {}
  std::u16string SheetName;
  std::u16string Table;  // the name formulas use
  std::u16string Range;  // its cells as an A1 range, header and totals rows included ("A1:C5")
  bool FilterKept = false;     // the table's filter became the sheet's filter
  bool FilterLeftOut = false;  // the table has a filter the save did not write (the sheet had another)
  std::u16string Style;        // the table style left out; empty for none
};

// A save left out a sheet the file format it wrote has no form for (a VBA module or another sheet
// kept only as the records of a binary file, in a package).
class TSheetLeftOut : public TVexiloErrorInfo {
 public:
  TSheetLeftOut(std::u16string message, std::u16string sheetName)
      : TVexiloErrorInfo(VexiloError::SheetLeftOut, std::move(message)), SheetName(std::move(sheetName)) {}
  std::u16string SheetName;
};

// A workbook whose formulas held no results (a package of a writer that does not calculate) was
// calculated as it opened, and the calculation failed with an engine error: the workbook opened with
// the values it read. What failed is data: the error's text, its reason and its places (where it
// stood, outermost first), as the error carried them; the message is the error's.
class TRecalcAtOpenFailed : public TVexiloErrorInfo {
 public:
  TRecalcAtOpenFailed(std::u16string message, std::u16string text, std::u16string reason,
                      std::vector<std::u16string> places)
      : TVexiloErrorInfo(VexiloError::RecalcAtOpenFailed, std::move(message)), Text(std::move(text)),
        Reason(std::move(reason)), Places(std::move(places)) {}
  std::u16string Text;
  std::u16string Reason;
  std::vector<std::u16string> Places;
};

// A package save wrote formulas of a sheet as their values alone: their tokens have no text the
// package can hold (tokens that do not read, an operator or function short of operands as damaged
// files hold, references into other workbooks).
class TFormulasSavedAsValues : public TVexiloErrorInfo {
 public:
  TFormulasSavedAsValues(std::u16string message, std::u16string sheetName, std::u16string firstCell, int32_t count)
      : TVexiloErrorInfo(VexiloError::FormulasSavedAsValues, std::move(message)),
        SheetName(std::move(sheetName)),
        FirstCell(std::move(firstCell)),
        Count(count) {}
  std::u16string SheetName;
  std::u16string FirstCell;  // the first such cell in row order, as A1
  int32_t Count;
};

class TRenderMetafileError : public TVexiloErrorInfo {
 public:
  explicit TRenderMetafileError(std::u16string message)
      : TVexiloErrorInfo(VexiloError::RenderMetafile, std::move(message)) {}
};

class TPdfFontNotFoundError : public TVexiloErrorInfo {
 public:
  TPdfFontNotFoundError(std::u16string message, std::u16string requestedFont, std::u16string substituteFont)
      : TVexiloErrorInfo(VexiloError::PdfFontNotFound, std::move(message)),
        RequestedFont(std::move(requestedFont)),
        SubstituteFont(std::move(substituteFont)) {}
  std::u16string RequestedFont;
  std::u16string SubstituteFont;
};

class TRecoveryInvalidNameError : public TVexiloErrorInfo {
 public:
  TRecoveryInvalidNameError(std::u16string message, std::u16string fileName, int32_t sheetIndex,
                            std::u16string caughtError)
      : TVexiloErrorInfo(VexiloError::RecoveryInvalidName, std::move(message)),
        FileName(std::move(fileName)),
        SheetIndex(sheetIndex),
        CaughtError(std::move(caughtError)) {}
  std::u16string FileName;
  int32_t SheetIndex;  // 1-based
  std::u16string CaughtError;
};

class TRecoveryInvalidFormulaTokens : public TVexiloErrorInfo {
 public:
  TRecoveryInvalidFormulaTokens(std::u16string message, std::u16string fileName)
      : TVexiloErrorInfo(VexiloError::RecoveryInvalidFormulaTokens, std::move(message)),
        FileName(std::move(fileName)) {}
  std::u16string FileName;
};

// The handler sees each record only during the call: one that wants to keep data copies it.
using VexiloErrorEventHandler = std::function<void(const TVexiloErrorInfo&)>;

// The trace state is set at start-up (or by a test) and only read afterwards.
bool TraceEnabled();
void SetTraceEnabled(bool enabled);
void SetOnTraceError(VexiloErrorEventHandler handler);
// True when tracing is on and a handler is set: reporting points whose message costs work to build
// test it first.
bool TraceHandlerActive();

// Hands the record to the handler when tracing is on and a handler is set; the record is freed in
// every case, also when the handler raises (the exception then reaches the reporting point).
void ReportAndFree(std::unique_ptr<TVexiloErrorInfo> info);
// Hands a record its caller keeps to the handler, when tracing is on and a handler is set.
void ReportRecord(const TVexiloErrorInfo& info);
// A TFileValueMended report: the message says what was read, `stored` what the file holds, `where`
// its cells when the reader knows them.
void ReportValueMended(std::u16string message, std::u16string stored, std::u16string where = {});

}  // namespace Vexilo
