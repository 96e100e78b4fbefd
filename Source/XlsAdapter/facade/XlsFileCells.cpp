// The cell operations of the workbook object: values in and out, the text the grid shows, cell
// formats, and copying a cell.

#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/UIColor.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/RepeatedFormulas.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/numberformat/SerialDates.h"
#include "XlsAdapter/facade/FormatTranslation.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/WorkbookSheet.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SSTEntry.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

constexpr int32_t kPaletteSize = 56;

// The formula record at a cell, or nullptr.
const TFormulaRecord* FormulaAt(const TCellList& cells, int32_t row, int32_t col) {
  const TCell& cell = cells.GetCell(row, col);
  return cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord() : nullptr;
}

// The text of a formula whose tokens do not make one (damaged in the file it was read from: an
// operator short of operands, a name index past the names). A reading of the cell must not fail
// for it, since its cached result is still good: the formula reads as a text formula that says
// what was wrong, ="Damaged formula: <the engine's message>", which a user sees for what it is.
std::u16string DamagedFormulaText(const std::u16string& reason) {
  std::u16string quoted;
  for (char16_t c : reason) {
    quoted += c;
    if (c == u'"') quoted += c;
  }
  return u"=\"Damaged formula: " + quoted + u"\"";
}

}  // namespace

TCellValue TXlsFile::GetCellValue(int32_t row, int32_t col, int32_t& xf) const {
  CheckOpen();
  return GetCellValueOnSheet(activeSheet_, row, col, xf);
}

TCellValue TXlsFile::GetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  const TCellList& cells = SheetAt(sheet).Cells;
  xf = cells.GetXF(row - 1, col - 1);
  TCellValue value = cells.GetValue(row - 1, col - 1, FontList());
  if (value.IsFormula()) {
    // The formula's text is printed from its tokens, with the workbook's sheet and name texts; a
    // formula whose tokens are not read yet has only its result. Shared tokens are read where they
    // stand: a copy for the cell would be made and dropped for every cell of a sheet read through.
    const TFormulaRecord* formula = FormulaAt(cells, row - 1, col - 1);
    int32_t rowOffset = 0, colOffset = 0;
    if (const TParsedTokenList* tokens = formula ? formula->HeldTokens(rowOffset, colOffset) : nullptr) {
      std::u16string text;
      try {
        text = GetFormulaTextOfCell(*tokens, row - 1, col - 1, GetFormulaReferenceStyle(), &cells.TextCells(),
                                    this, rowOffset, colOffset);
      } catch (const EVexiloException& e) {
        // A file-value error says what was wrong in its brackets: that is what the text shows.
        const std::u16string what = FileValueWhat(e);
        text = DamagedFormulaText(what.empty() ? e.Message() : what);
      } catch (const ERangeError&) {  // a token's index past its list: the file's tokens, not the engine
        text = DamagedFormulaText(u"a token points past the workbook's lists");
      }
      value.Text = TRichString(std::move(text));
    } else if (formula && !formula->Damage().empty()) {
      value.Text = TRichString(DamagedFormulaText(std::u16string(formula->Damage())));
    }
    // The other cells of an array formula or a data table repeat its first cell's formula.
    if (formula && ((formula->IsArrayMember() && !formula->ArrayRecord()) ||
                    (formula->IsTableMember() && !formula->TableRecord())))
      value.Extent.NotTopLeft = true;
  }
  return value;
}

TCellValue TXlsFile::GetCellValueByIndexOnSheet(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const {
  CheckOpen();
  CheckRow(row);
  const TCellList& cells = SheetAt(sheet).Cells;
  // A row past the sheet's rows has no stored cells at all.
  if (row > cells.RowCount()) RaiseCoreError(VxlErr::InvalidRow, {row});
  if (index < 1 || index > cells.CellCount(row - 1)) RaiseXlsError(XlsErr::InvalidColumn, {index});
  const TCell& cell = cells.CellAt(row - 1, index - 1);
  xf = cell.XF;
  return TCellList::ValueOf(cell, FontList());
}

void TXlsFile::SetCellValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  CheckOpen();
  SetCellValueOnSheet(activeSheet_, row, col, value, xf);
}

// Relative references wrap inside the current sheet size.
constexpr int32_t kCurrentSheetSizeMode = 2;

void TXlsFile::SetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  CheckSheet(sheet);
  // A sheet kept as the records it was read with (a VBA module, a chart sheet) writes no cells: a
  // value set there would be lost on save.
  if (SheetAt(sheet).KeptAsRecords()) RaiseCoreError(VxlErr::Unsupported8);
  // A date-time is stored as the serial of the workbook's date system, as a typed date is; a date
  // the system has no day for is refused rather than stored as another day.
  if (value.IsDateTime()) {
    const double serial = CellDateTimeToSerial(GetOptions1904Dates(), value.AsDateTime());
    SetCellValueOnSheet(sheet, row, col, TCellValue::CreateNumber(serial), xf);
    return;
  }
  TCellList& cells = SheetAt(sheet).Cells;
  // A cell of an array formula's block other than its top-left keeps the block: only its format.
  if (value.IsFormula() && !value.Extent.IsTopLeft()) {
    if (xf >= 0) cells.SetXF(row - 1, col - 1, xf);
    return;
  }
  // A value typed into one cell of an array formula or a data table is refused, as a deletion through the block is:
  // the block would hold a cell that is not its formula, which no save can write.
  cells.CheckCellChangesWholeBlock(row - 1, col - 1, value.IsFormula() ? value.Extent.RowCount() : 0,
                                   value.IsFormula() ? value.Extent.ColCount() : 0);
  if (value.IsFormula()) {
    const std::u16string text = value.Text.ToString();
    // A formula of one cell in A1 notation may be its column's last one with other rows: then it
    // takes that one's tokens (shared when its rows moved with the cell) instead of a parse.
    const bool repeatable = value.Extent.IsOneCell() && GetFormulaReferenceStyle() != 1;  // not R1C1
    if (repeatable) {
      if (std::unique_ptr<TParsedTokenList> tokens = cells.TypedFormulas().TextTokens(row - 1, col - 1, text)) {
        SetTypedFormula(cells, sheet, row, col, std::move(tokens), value.Result, xf);
        return;
      }
    }
    TFormulaConvertTextToInternal parser(this, sheet, text);
    parser.SetRelativeMode(true);
    parser.SetBaseCell(row - 1, col - 1);
    parser.SetTableReferences(true);
    TRowNumberRecord rowNumbers;
    if (repeatable) parser.SetRowNumberRecord(&rowNumbers);
    parser.Parse();
    // A formula holds its references as cells, not as offsets from its cell, as the formulas of a
    // loaded file do: a binary file's FORMULA and ARRAY records have no relative form of a 3-D
    // reference (an offset would be saved as a row), and every cell of an array block reads the
    // block's formula from its top-left cell. Its table references are tokens that find their
    // tables when evaluated, each remembering whether it was typed with "@" (TableReferences.h).
    std::unique_ptr<TParsedTokenList> tokens = parser.GetParsedTokens();
    tokens->MakeRelativeReferencesAbsolute(row - 1, col - 1, kCurrentSheetSizeMode, true);
    if (parser.IsArrayFormula || !value.Extent.IsOneCell()) {
      cells.SetArrayFormula(row - 1, col - 1, xf, std::move(*tokens), value.Extent.RowCount(),
                            value.Extent.ColCount());
      SetInvalidateFormulas(true);
      return;
    }
    // Kept only as the tokens made absolute for this cell: the rows noted must be theirs.
    if (repeatable && !parser.MetTableReference)
      cells.TypedFormulas().KeepText(row - 1, col - 1, text, std::move(rowNumbers), *tokens);
    SetTypedFormula(cells, sheet, row, col, std::move(tokens), value.Result, xf);
    return;
  } else if (value.IsEmpty() && xf < 0 && cells.GetXF(row - 1, col - 1) <= 0) {
    // Nothing to keep: no value and no format.
    cells.ClearCell(row - 1, col - 1);
  } else {
    cells.AllowEmptyStrings = storeEmptyStrings_;
    cells.SetValue(row - 1, col - 1, value, xf, FontList());
  }
  KeepTableColumnName(sheet, row, col);
  // The new value is in place before an immediate recalculation reads it.
  SetInvalidateFormulas(true);
}

void TXlsFile::SetTypedFormula(TCellList& cells, int32_t sheet, int32_t row, int32_t col,
                               std::unique_ptr<TParsedTokenList> tokens, const TSingleFormulaValue& result, int32_t xf) {
  auto record = std::make_unique<TFormulaRecord>(row - 1, col - 1, std::move(tokens), result);
  // A new formula has not been calculated with the cells as they are now.
  record->ClearCalculated();
  cells.SetCellRecord(row - 1, col - 1, std::move(record), xf);
  KeepTableColumnName(sheet, row, col);
  SetInvalidateFormulas(true);
}

bool TXlsFile::CanSetCellAlone(int32_t row, int32_t col) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  int32_t error = 0;
  return !ActiveSheet().Cells.SplitsBlock(row - 1, col - 1, 0, 0, error);
}

void TXlsFile::SetCellFromString(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                 const std::vector<std::u16string>& dateFormats) {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  if (xf < 0) xf = GetCellFormat(row, col);
  const TCellValue value = ConvertStringToCellValue(text, xf, dateFormats);
  SetCellValue(row, col, value, xf);
}

std::u16string TXlsFile::NumberFormatCode(int32_t xf) const {
  std::u16string builtIn;
  return std::u16string(NumberFormatCodeView(xf, builtIn));
}

std::u16string_view TXlsFile::NumberFormatCodeView(int32_t xf, std::u16string& builtIn) const {
  const TXFRecordList& xfs = Globals().CellXFs;
  if (xf < 0 || xf >= xfs.Count()) xf = 0;
  if (xfs.Count() == 0) return {};
  return Globals().Formats.GetFormatView(xfs[xf]->Values().FormatIndex, builtIn);
}

const TNumberFormatWorkbook& TXlsFile::NumberFormatWorkbook() const {
  TNumberFormatWorkbook& workbook = NumberFormatSettings();
  // Zeros are hidden as the active sheet's window says: the active sheet and its window may change
  // between two texts, so this is read every time.
  workbook.HideZeroValues = TXlsFile::GetHideZeroValues();
  return workbook;
}

namespace {

// The settings of the number formats from the workbook's date system and palette; out of the way of
// the usual check, which is made for every text.
[[gnu::cold]] std::unique_ptr<TNumberFormatWorkbook> MakeNumberFormatSettings(const TWorkbookGlobals& globals) {
  auto workbook = std::make_unique<TNumberFormatWorkbook>();
  workbook->Dates1904 = globals.Date1904;
  workbook->Palette.reserve(kPaletteSize);
  for (int32_t i = 0; i < kPaletteSize; ++i) workbook->Palette.push_back(globals.GetPaletteColor(i).Argb);
  return workbook;
}

}  // namespace

TNumberFormatWorkbook& TXlsFile::NumberFormatSettings() const {
  TWorkbookGlobals& globals = workbook_->Globals();
  const int32_t paletteVersion = globals.GetPaletteVersion();
  // Made again when the date system or a palette colour changed since it was made.
  if (!numberFormatWorkbook_ || numberFormatWorkbook_->Dates1904 != globals.Date1904 ||
      numberFormatPaletteVersion_ != paletteVersion) {
    numberFormatWorkbook_ = MakeNumberFormatSettings(globals);
    numberFormatPaletteVersion_ = paletteVersion;
  }
  return *numberFormatWorkbook_;
}

namespace {

// The compiled form of cell format xf from its code, when the kept one does not serve: out of the
// way of the usual lookup, so that it stays short enough to be written where it is used.
[[gnu::cold]] const TCompiledNumberFormat* CompileDisplayFormat(TCompiledFormatCache& cache, int32_t xf,
                                                                const TFormatRecordList& formats, int32_t id,
                                                                std::optional<uint64_t> key) {
  std::u16string builtIn;
  return cache.Get(xf, formats.GetFormatView(id, builtIn), key);
}

}  // namespace

const TCompiledNumberFormat* TXlsFile::DisplayNumberFormat(int32_t xf) const {
  const TWorkbookGlobals& globals = workbook_->Globals();
  const TXFRecordList& xfs = globals.CellXFs;
  if (xf < 0 || xf >= xfs.Count()) xf = 0;
  if (xfs.Count() == 0) return compiledFormats_.Get(xf, {});
  const int32_t id = xfs[xf]->Values().FormatIndex;
  // The code of a format id changes only with the format list's version, except the built-in
  // codes that follow the settings, which are compared by their text.
  const std::optional<uint64_t> key =
      IsRegionalBuiltInFormat(id) ? std::nullopt : std::optional(uint64_t(globals.Formats.Version()) << 32 | uint32_t(id));
  const TCompiledNumberFormat* kept = nullptr;
  if (key && compiledFormats_.TryGetKept(xf, *key, kept)) return kept;
  return CompileDisplayFormat(compiledFormats_, xf, globals.Formats, id, key);
}

TRichString TXlsFile::GetCellString(int32_t row, int32_t col, TUIColor& color) const {
  int32_t fillAt = -1;
  TCellShown shown;
  return GetCellString(row, col, color, fillAt, shown);
}

TRichString TXlsFile::GetCellString(int32_t row, int32_t col, TUIColor& color, int32_t& fillAt) const {
  TCellShown shown;
  return GetCellString(row, col, color, fillAt, shown);
}

TRichString TXlsFile::NumberText(double x, const TCompiledNumberFormat* format, TUIColor& color, int32_t& fillAt,
                                  TCellShown& shown) const {
  shown.Kind = TCellValueKind::Number;
  shown.Number = x;
  // Whether the window hides zeros changes the text of a zero only: other numbers do not ask.
  TNumberFormatWorkbook& workbook = NumberFormatSettings();
  workbook.HideZeroValues = x == 0 && TXlsFile::GetHideZeroValues();
  // The text is made where the caller receives it: formatted once and moved out.
  TFormattedValue formatted;
  TVxlNumberFormat::FormatNumberCompiled(x, format, formatted, &workbook);
  // A number shows its colour and marks its fill character.
  if (formatted.HasColor) color = TUIColor::Create(formatted.ColorArgb);
  fillAt = formatted.FillAt;
  return TRichString(std::move(formatted.Text));
}

TRichString TXlsFile::GetCellString(int32_t row, int32_t col, TUIColor& color, int32_t& fillAt, TCellShown& shown) const {
  fillAt = -1;
  shown = {};
  // A walk over a sheet asks this for every cell: the checks that pass are made inline, the errors
  // raised out of line.
  if (activeSheet_ < 1) CheckOpen();
  if (uint32_t(row) - 1 > uint32_t(TCellList::MaxRow)) CheckRow(row);
  if (uint32_t(col) - 1 > uint32_t(TCellList::MaxCol)) CheckCol(col);
  // The cell is looked up once for its value and its format. Only the result of a formula is
  // shown: its text is not needed. The usual texts are made where the caller receives them, without
  // a cell value made for them.
  const TCell& cell = WorkbookSheet(*workbook_, activeSheet_).Cells.GetCell(row - 1, col - 1);
  const TCompiledNumberFormat* const format = DisplayNumberFormat(cell.IsEmpty() ? -1 : cell.XF);
  shown.GeneralFormat = format == nullptr;
  switch (cell.Kind) {
    case TCellKind::Number: return NumberText(cell.Payload.Number, format, color, fillAt, shown);
    case TCellKind::String:
      // A text without runs under the general format shows as it is.
      if (format == nullptr && (!cell.Payload.Entry->HasRichText() || cell.Payload.Entry->RichRuns().empty())) {
        shown.Kind = TCellValueKind::StringValue;
        return TRichString(cell.Payload.Entry->Text());
      }
      break;
    case TCellKind::Boolean:
      // Every format shows a boolean as its word, in no colour.
      shown.Kind = TCellValueKind::Boolean;
      shown.Number = cell.Small != 0 ? 1 : 0;
      return TRichString(BooleanText(cell.Small != 0));
    case TCellKind::Record: {
      // A formula's number result fills the cell as a number cell does (a total in an accounting format).
      double number = 0;
      const TFormulaRecord* const formula = cell.Payload.Record->AsFormulaRecord();
      if (formula != nullptr && formula->NumberResult(number)) return NumberText(number, format, color, fillAt, shown);
      break;
    }
    default: break;
  }
  const TCellValue value = TCellList::ValueOf(cell, FontList());
  const TCellValue result = value.IsFormula() ? TCellValue::FromSingleFormulaValue(value.Result) : TCellValue();
  const TCellValue& valueShown = value.IsFormula() ? result : value;
  shown.Kind = valueShown.Kind;
  shown.Number = valueShown.Number;
  TRichString text;
  bool hasTime = false, hasDate = false;
  // A text fills the cell with its section's fill character as a number does ("@*.").
  TVxlNumberFormat::FormatValueCompiled(value, format, color, text, hasTime, hasDate, &NumberFormatWorkbook(), nullptr,
                                        &fillAt);
  return text;
}

std::u16string TXlsFile::GetCellEffectiveFormatCode(int32_t sheet, int32_t row, int32_t col) const {
  const TCellList* cells = GetSheetCells(sheet);
  if (!cells || row < 1 || col < 1) return {};
  return NumberFormatCode(cells->GetXF(row - 1, col - 1));
}

std::u16string TXlsFile::GetNumberFormatText(int32_t formatId) const { return Globals().Formats.GetFormat(formatId); }

void TXlsFile::CopyCell(TExcelFile* source, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow,
                        int32_t sourceCol, int32_t destRow, int32_t destCol, TRangeCopyMode mode) {
  CheckRow(sourceRow);
  CheckCol(sourceCol);
  CheckRow(destRow);
  CheckCol(destCol);
  auto* from = source ? dynamic_cast<TXlsFile*>(source) : this;
  if (!from) return;
  CheckOpen();
  TFormatTranslation formats(*from, *this);
  CopyCellFrom(*from, sourceSheet, destSheet, sourceRow - 1, sourceCol - 1, destRow - 1, destCol - 1, mode, formats);
}

void TXlsFile::CopyCellFrom(const TXlsFile& from, int32_t sourceSheet, int32_t destSheet, int32_t row, int32_t col,
                            int32_t destRow, int32_t destCol, TRangeCopyMode mode, TFormatTranslation& formats) {
  if (mode == TRangeCopyMode::CopyNone) return;
  TCellList& target = SheetAt(destSheet).Cells;
  const TCellList& cells = from.SheetAt(sourceSheet).Cells;
  const int32_t xf = cells.GetXF(row, col);
  if (mode == TRangeCopyMode::CopyFormatsOnly) {
    // Only the format: a destination without a cell gets a blank one.
    if (xf >= 0) target.SetXF(destRow, destCol, formats(xf));
    return;
  }
  const bool formula = cells.FormulaRecordAt(row, col) != nullptr;
  if (!formula && (mode == TRangeCopyMode::CopyFormulasOnly || mode == TRangeCopyMode::CopyFormulasNoObjects)) return;
  const TXlsCellRange cell = TXlsCellRange::Create(row, col, row, col);
  if (&from == this || formula) {
    // The copy's relative references are taken from where it lands.
    target.CopyRange(cells, cell, destRow, destCol);
    if (&from != this && xf >= 0) target.SetXF(destRow, destCol, formats(xf));
    return;
  }
  // Another workbook's strings and rich runs are its own: the copy goes through the value.
  int32_t ignored = -1;
  const TCellValue value = from.GetCellValueOnSheet(sourceSheet, row + 1, col + 1, ignored);
  if (value.IsEmpty() && xf < 0) target.ClearCell(destRow, destCol);
  else target.SetValue(destRow, destCol, value, xf < 0 ? 0 : formats(xf), FontList());
}

// A format index outside the list (-1 included) reads format 0.
TVxlFont TXlsFile::GetFont(int32_t index) { return Globals().Fonts.GetFont(index); }

int32_t TXlsFile::AddFont(const TVxlFont& font) { return Globals().Fonts.AddFont(font); }

TVxlFormat TXlsFile::GetFormat(int32_t xf) const { return Globals().GetCellFormat(xf); }

int32_t TXlsFile::AddFormat(const TVxlFormat& format) {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  // Style formats are added by name (SetStyle).
  if (format.IsStyle) RaiseCoreError(VxlErr::StyleInAddFormat);
  return Vexilo::AddFormat(format, Globals().Tables());
}

int32_t TXlsFile::GetFormatCount() const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return Globals().CellXFs.Count();
}

int32_t TXlsFile::GetCellFormat(int32_t row, int32_t col) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  return ActiveSheet().Cells.GetXF(row - 1, col - 1);
}

int32_t TXlsFile::GetCellFormatOnSheet(int32_t sheet, int32_t row, int32_t col) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  return EffectiveFormatOn(SheetAt(sheet), row, col);
}

}  // namespace Vexilo
