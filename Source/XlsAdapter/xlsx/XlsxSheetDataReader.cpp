/*
 * Walks the sheetData element of a package sheet and loads its rows, values and formulas into the
 * cell list. Control goes from Read to ReadRow to ReadCell, and each of them starts on its
 * element's start tag and leaves the reader past the end tag. A formula that covers a block also
 * creates the block's other cells ahead of their own elements. Those are noted in covered_, so
 * that a value read later becomes the cached result of the formula already there. In virtual mode
 * they wait in waiting_ until that value or the end of the data. Formats for covered cells already
 * loaded are collected in coveredXFs_ and set after EndLoading.
 */
#include "XlsAdapter/xlsx/XlsxSheetDataReader.h"

#include <cmath>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/SingleFormulaValue.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BinaryTokens.h"
#include "Core/formula/CellPointerToken.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/KeptTextToken.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/formula/RepeatedFormulas.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/TableRecord.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/SSTEntry.h"
#include "XlsAdapter/xlsx/XlsxCellValues.h"

namespace Vexilo {

namespace {

// The one error for a malformed structure. It has to stay [[noreturn]]: in SetCachedValue a switch
// case ends in this call without a break.
[[noreturn]] void RaiseInvalidFile() { RaiseXlsError(XlsErr::ErrorReadingRecords); }

// Packs a cell into one ordered key, with the column in the low 14 bits (0 to 16383) and the row
// above them, so keys sort by row and then by column. Row 2, column 3 gives 2 * 16384 + 3 = 32771.
// Read unpacks it with the same 14 and 0x3FFF, so the three places change together.
int64_t CellKey(int32_t row, int32_t col) { return (int64_t(row) << 14) | col; }

// Rounds halves to even, as the file's sizes are rounded.
int32_t RoundHalfEven(double value) { return int32_t(std::nearbyint(value)); }

}  // namespace

// Without a workbook object in the context the repeated formulas work without a function cache, as
// the other users of the cache here do.
TXlsxSheetDataReader::TXlsxSheetDataReader(TXmlReader& xml, TCellList& cells, const TXlsxSheetDataContext& context)
    : xml_(xml),
      cells_(cells),
      context_(context),
      repeated_(std::make_unique<TRepeatedFormulas>(context.File ? context.File->GetFunctionCache() : nullptr)) {}

// Defined here because destroying the member behind repeated_ needs TRepeatedFormulas as a
// complete type.
TXlsxSheetDataReader::~TXlsxSheetDataReader() = default;

// For places where another tag has to follow: input that stops inside an element is an error, not
// an end.
void TXlsxSheetDataReader::Next() {
  if (!xml_.NextTag()) RaiseInvalidFile();
}

// Compares the local name, so a namespace prefix makes no difference. The loops that use it treat
// an end tag of another name as a broken file.
bool TXlsxSheetDataReader::AtEndOf(const char* localName) {
  return xml_.IsEndTag() && xml_.LocalNameUtf8() == localName;
}

void TXlsxSheetDataReader::SkipElement() {
  xml_.SkipElement();
}

// The element walk over sheetData: rows, other children passed over.
void TXlsxSheetDataReader::Read() {
  // An empty element returns before BeginLoading, so the cell list is not touched at all.
  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
    return;
  }
  cells_.BeginLoading();
  Next();
  while (!AtEndOf("sheetData")) {
    if (xml_.IsEndTag()) RaiseInvalidFile();
    if (xml_.LocalNameUtf8() == "row") ReadRow();
    else SkipElement();
  }
  // Covered cells the file gave no cell of, in row order.
  while (!waiting_.empty()) {
    // LoadWaitingMember erases the entry it loads, so the loop takes the first entry anew each
    // time and ends when the map is empty. These cells keep the format of the block's master, as
    // no element gave them another.
    const int64_t key = waiting_.begin()->first;
    LoadWaitingMember(int32_t(key >> 14), int32_t(key & 0x3FFF), waiting_.begin()->second.XF);
  }
  cells_.EndLoading();
  // Covered cells whose later value carried a format take that format over.
  for (const TCoveredXF& c : coveredXFs_) cells_.SetXF(c.Row, c.Col, c.XF);
  xml_.NextTag();
}

void TXlsxSheetDataReader::ReadRow() {
  std::string_view text = xml_.GetAttributeUtf8("r");
  // The file counts rows from 1 and lastRow_ from 0, so a row without "r" follows the previous
  // one: after row 5 (lastRow_ 4) it is 4 + 2 = 6.
  int64_t rowNumber = text.empty() ? int64_t(lastRow_) + 2 : XlsxInteger(text);
  // Checked in 64 bits before the cast below, so a huge number is refused and does not wrap into a
  // valid row.
  if (rowNumber < 1 || rowNumber > int64_t(TCellList::MaxRow) + 1) RaiseInvalidFile();
  const int32_t row = int32_t(rowNumber - 1);
  lastRow_ = row;

  auto boolAttribute = [this](std::string_view name) {
    const std::string_view value = xml_.GetAttributeUtf8(name);
    return !value.empty() && XlsxBoolean(value);
  };
  text = xml_.GetAttributeUtf8("s");
  const int64_t xf = text.empty() ? 0 : XlsxInteger(text);
  const bool customFormat = boolAttribute("customFormat");
  text = xml_.GetAttributeUtf8("ht");
  // "ht" is in points and the record holds twentieths: 15.75 becomes 315, and 0.125 gives 2.5,
  // which rounds to the even 2. The clamp keeps the product within int32_t, at most 200000. The
  // default height is used unscaled, so the context has to give it in twentieths already.
  const int32_t height = text.empty() ? context_.DefaultRowHeight
                                      : RoundHalfEven(std::clamp(XlsxNumber(text), 0.0, 10000.0) * 20);
  const bool customHeight = boolAttribute("customHeight");
  const bool collapsed = boolAttribute("collapsed");
  const bool hidden = boolAttribute("hidden");
  text = xml_.GetAttributeUtf8("outlineLevel");
  const int64_t outlineLevel = text.empty() ? 0 : XlsxInteger(text);
  const bool phonetic = boolAttribute("ph");
  const bool thickTop = boolAttribute("thickTop");
  const bool thickBottom = boolAttribute("thickBot");
  // The row's format counts only with customFormat set and an index inside the workbook's cell
  // formats. Otherwise the record is made with format 0 and marked as not formatted.
  const bool formatted = customFormat && xf >= 0 && xf < context_.CellXFCount;
  std::unique_ptr<TRowRecord> record =
      TRowRecord::CreateNew(formatted ? int32_t(xf) : 0, thickBottom, thickTop, phonetic,
                            int32_t(std::clamp<int64_t>(outlineLevel, 0, 7)), hidden, collapsed, customHeight, height,
                            formatted);
  // The temporary record only works out the encoded options, and its fields are copied into the
  // list's own record. This reference is used again below after cells have been loaded, so the row
  // record must stay in place while LoadCell runs.
  TRowRecord& stored = cells_.EnsureRowRecord(row);
  stored.Options = record->Options;
  stored.XF = record->XF;
  stored.ExtraFlags = record->ExtraFlags;
  stored.Height = record->Height;

  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
    return;
  }
  Next();
  // Starts one before the first column, so a first cell without a reference lands in column 0.
  int32_t lastCol = -1;
  while (!AtEndOf("row")) {
    if (xml_.IsEndTag()) RaiseInvalidFile();
    if (xml_.LocalNameUtf8() == "c") ReadCell(row, lastCol);
    else stored.AddFutureStorage(xml_.ReadOuterXml());
  }
  xml_.NextTag();
}

// Reads one c element and places it in one of three ways: as the value of a cell that an earlier
// block covers, as a plain value cell, or as a formula with its cached result. lastCol is updated
// for the next cell, which may come without a reference.
void TXlsxSheetDataReader::ReadCell(int32_t row, int32_t& lastCol) {
  std::string_view text = xml_.GetAttributeUtf8("r");
  int32_t col;
  // A reference made only of white space counts as missing, and the cell then goes to the column
  // after the previous one.
  bool hasReference = false;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') hasReference = true;
  // Only the column is taken from the reference. The row is the one of the enclosing row element.
  if (hasReference) col = XlsxColumnOfReference(text);
  else col = lastCol + 1;
  // Also catches a cell without a reference that follows one in the last column.
  if (col > TCellList::MaxCol) RaiseInvalidFile();
  lastCol = col;

  text = xml_.GetAttributeUtf8("s");
  int64_t xf = text.empty() ? 0 : XlsxInteger(text);
  // A format index outside the workbook's cell formats falls back to the default format.
  if (xf < 0 || xf >= context_.CellXFCount) xf = 0;

  text = xml_.GetAttributeUtf8("t");
  // A missing or unknown type is read as a number.
  TCellType type = TCellType::Number;
  if (text == "b") type = TCellType::Boolean;
  else if (text == "d") type = TCellType::Date;
  else if (text == "e") type = TCellType::Error;
  else if (text == "inlineStr") type = TCellType::InlineString;
  else if (text == "s") type = TCellType::SharedString;
  else if (text == "str") type = TCellType::Str;

  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
    // An element without content can still belong to a covered cell: it then gives the formula its
    // format and no cached result, and no blank cell may replace the formula.
    if (!TakeCoveredCell(row, col, int32_t(xf), type, false, TValueText()))
      cells_.LoadCell(row, TCell::Make(col, int32_t(xf), TCellKind::Blank));
    return;
  }

  std::unique_ptr<TFormulaRecord> formula;
  TFormulaRanges ranges;
  TValueText value;
  std::u16string inlineText;
  bool hasValue = false;
  // The common value cell, <v> with a plain number or index, is read in one step (as ReadValue
  // would read it).
  bool unused = false;
  // Text results stay out of the one-step read because they are needed as UTF-16, not as bytes to
  // parse.
  const bool parsed = type != TCellType::Str && type != TCellType::InlineString;
  if (parsed && xml_.TryReadPlainChild("v", value.Ascii, size_t(MaxCellTextLength()), unused)) {
    value.IsAscii = true;
    hasValue = true;
  } else {
    Next();
  }
  while (!AtEndOf("c")) {
    if (xml_.IsEndTag()) RaiseInvalidFile();
    const std::string_view name = xml_.LocalNameUtf8();
    if (name == "f") {
      // Cleared so that the block of an earlier f in the same cell does not carry over to this
      // one.
      ranges = TFormulaRanges();
      formula = ReadCellFormula(row, col, ranges);
    } else if (name == "v") {
      ReadValue(type, value);
      hasValue = true;
    } else if (name == "is") {
      inlineText = ReadInlineString();
    } else {
      SkipElement();
    }
  }
  xml_.NextTag();

  if (!formula) {
    // An empty v counts as no value here, so such a cell becomes blank and not zero or an empty
    // string.
    if (!TakeCoveredCell(row, col, int32_t(xf), type, hasValue && !value.Empty(), value))
      PlaceValueCell(row, col, int32_t(xf), type, hasValue && !value.Empty(), value, inlineText);
    return;
  }
  // A text result may be empty (t="str" with an empty v); an inline string result is its text.
  if (type == TCellType::InlineString) formula->SetCachedValue(TSingleFormulaValue::CreateString(inlineText));
  else SetCachedValue(*formula, type, hasValue && (!value.Empty() || type == TCellType::Str), value);
  // Taken before release() empties the pointer: the cell owns the record from then on, and the
  // expansion still reads its tokens and options.
  TFormulaRecord& master = *formula;
  cells_.LoadCell(row, TCell::MakeRecord(col, int32_t(xf), formula.release()));
  if (ranges.HasArray || ranges.HasTable) ExpandFormulaRange(ranges, row, col, int32_t(xf), master);
}

std::u16string TXlsxSheetDataReader::ReadInlineString() { return ReadXlsxItemText(xml_, "is"); }

std::string TXlsxSheetDataReader::TValueText::Utf8() const { return IsAscii ? Ascii : ToUtf8(Text); }
// Widening byte by byte is right only because Ascii holds nothing above 127.
std::u16string TXlsxSheetDataReader::TValueText::Wide() const {
  return IsAscii ? std::u16string(Ascii.begin(), Ascii.end()) : Text;
}

// On a v start tag; leaves the reader after its end. A text result (t="str") and the value of an
// inline-string cell are read as text; the values parsed from UTF-8 are taken as the XML's bytes
// when they are plain ASCII.
void TXlsxSheetDataReader::ReadValue(TCellType type, TValueText& value) {
  // A cell with a second v reuses the same object, so the earlier value is dropped first, also
  // when the new element is empty.
  value.Text.clear();
  value.Ascii.clear();
  value.IsAscii = false;
  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
    return;
  }
  const size_t limit = size_t(MaxCellTextLength());
  const bool parsed = type != TCellType::Str && type != TCellType::InlineString;
  // When this refuses the text, it must leave it unread, as ReadText below then reads it from the
  // start.
  if (parsed && xml_.TryReadAsciiText(value.Ascii, limit)) {
    value.IsAscii = true;
  } else {
    // Content that is not plain text is an error here, while text over the limit is shortened and
    // reported.
    if (!xml_.ReadText(value.Text, limit)) RaiseInvalidFile();
    if (xml_.TextWasCut()) ReportCellTextCut(value.Text);
  }
  xml_.NextTag();
}

// Parses a formula and falls back to keeping its text. The fallback is used when the parser throws
// an EVexiloException or met a table reference; other exceptions pass on. kept tells the caller
// which it got, because kept text cannot be moved to another cell the way tokens can. storedText
// is the formula without the "=" the parser's text starts with.
std::unique_ptr<TParsedTokenList> ParsePackageFormula(TFormulaConvertTextToInternal& parser,
                                                      const std::u16string& storedText, bool& kept) {
  kept = false;
  try {
    parser.Parse();
    if (!parser.MetTableReference) return parser.GetParsedTokens();
  } catch (const EVexiloException&) {
  }
  kept = true;
  return KeptTextFormula(storedText);
}

// Joins the t texts of a string item, at any depth, and drops the run formatting: runs "ab" and
// "cd" give "abcd". It starts on the item's start tag and ends past its end tag.
std::u16string ReadXlsxItemText(TXmlReader& xml, std::string_view itemName) {
  std::u16string result;
  if (xml.IsEmptyElement()) {
    xml.NextTag();
    return result;
  }
  auto next = [&xml] {
    if (!xml.NextTag()) RaiseInvalidFile();
  };
  int32_t depth = 0;
  // An item of one plain run (the common one) is read in one step.
  bool more = false;
  if (xml.TryReadPlainChild("t", result, size_t(MaxCellTextLength()), more)) {
    // The input ended right after the text, with the item still open.
    if (!more) RaiseInvalidFile();
  } else {
    next();
  }
  std::u16string piece;
  bool cut = false;
  // Depth counts the open children, so the loop stops only at the item's own end tag and not at a
  // nested element of the same name.
  while (depth > 0 || !xml.IsEndTag() || xml.LocalNameUtf8() != itemName) {
    if (xml.IsEndTag()) {
      if (depth == 0) RaiseInvalidFile();  // an end tag that closes no child
      --depth;
      next();
      continue;
    }
    const std::string_view name = xml.LocalNameUtf8();
    if (name == "t") {
      if (!xml.IsEmptyElement()) {
        // The first run is read in place (most items are one run); later ones are appended.
        std::u16string& text = result.empty() ? result : piece;
        // The limit covers the whole item, so each run may use only what is left: with a limit of
        // 100 and 80 characters read, the next run adds at most 20.
        if (!xml.ReadText(text, size_t(MaxCellTextLength()) - result.size())) RaiseInvalidFile();
        if (&text != &result) result += piece;
        cut = cut || xml.TextWasCut();
      }
      next();
      // The end tag of t is consumed here because t was not counted in depth; left to the loop, it
      // would close the parent too early. After an empty t the reader is already on the next tag.
      if (xml.IsEndTag() && xml.LocalNameUtf8() == "t") next();
    } else if (name == "rPh") {
      // Phonetic runs have t elements of their own, which must not end up in the cell's text.
      xml.SkipElement();
    } else if (xml.IsEmptyElement()) {
      next();
    } else {
      ++depth;
      next();
    }
  }
  xml.NextTag();
  // Reported once for the item, however many runs were cut.
  if (cut) ReportCellTextCut(result);
  return result;
}

// Loads a cell without a formula. hasValue speaks of the v element, so an inline string, whose
// text comes from its "is" element, is placed even without one.
void TXlsxSheetDataReader::PlaceValueCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                                          const TValueText& value, const std::u16string& inlineText) {
  if (!hasValue && type != TCellType::InlineString) {
    cells_.LoadCell(row, TCell::Make(col, xf, TCellKind::Blank));
    return;
  }
  // A member, so its buffer is reused from cell to cell. It is filled only for types parsed from
  // UTF-8 whose value was not plain ASCII; the text types below do not look at it.
  scratch_.clear();
  const bool parsed = type != TCellType::InlineString && type != TCellType::Str;
  if (parsed && !value.IsAscii) scratch_ = ToUtf8(value.Text);
  const std::string& utf8 = value.IsAscii ? value.Ascii : scratch_;
  switch (type) {
    case TCellType::Boolean:
      cells_.LoadCell(row, TCell::MakeBoolErr(col, xf, false, XlsxBoolean(utf8) ? 1 : 0));
      return;
    case TCellType::Error:
      cells_.LoadCell(row, TCell::MakeBoolErr(col, xf, true, uint8_t(XlsxErrorCode(utf8))));
      return;
    case TCellType::Date:
      // The serial depends on the workbook's date system: the same day is 1462 lower when dates
      // count from 1904.
      cells_.LoadCell(row, TCell::MakeNumber(col, xf, XlsxDateTimeSerial(utf8, context_.Dates1904)));
      return;
    case TCellType::InlineString:
      cells_.LoadCell(row, TCell::MakeString(col, xf, context_.SST->AddText(inlineText)));
      return;
    case TCellType::SharedString:
      cells_.LoadCell(row, TCell::MakeString(col, xf, SharedString(utf8)));
      return;
    case TCellType::Str:
      cells_.LoadCell(row, TCell::MakeString(col, xf, context_.SST->AddText(value.Wide())));
      return;
    case TCellType::Number:
      cells_.LoadCell(row, TCell::MakeNumber(col, xf, XlsxNumber(utf8)));
      return;
  }
}

// Sets the result stored beside a formula. ReadCell uses it for a formula's own cell and
// TakeCoveredCell for the cells of a block; both deal with inline strings themselves before
// calling. Without a value the formula gets an empty result.
void TXlsxSheetDataReader::SetCachedValue(TFormulaRecord& formula, TCellType type, bool hasValue,
                                          const TValueText& value) {
  if (!hasValue) {
    formula.SetCachedValue(TSingleFormulaValue());
    return;
  }
  switch (type) {
    case TCellType::Boolean:
      formula.SetCachedValue(TSingleFormulaValue::CreateBoolean(XlsxBoolean(value.Utf8())));
      return;
    case TCellType::Error:
      formula.SetCachedValue(TSingleFormulaValue::CreateError(XlsxErrorCode(value.Utf8())));
      return;
    case TCellType::Str:
      formula.SetCachedValue(TSingleFormulaValue::CreateString(value.Wide()));
      return;
    case TCellType::InlineString:
    case TCellType::SharedString:
      RaiseInvalidFile();  // a formula caches no shared or inline string
    case TCellType::Date:
    case TCellType::Number:
      formula.SetCachedValue(TSingleFormulaValue::CreateNumber(XlsxNumber(value.Utf8())));
      return;
  }
}

// Turns an f element into a formula record without its cached result, which ReadCell adds. A null
// return means there was no formula text, and the cell is then read as a plain value. Data tables
// and later members of a shared group return early; array, shared master and plain formulas go
// through the parser.
std::unique_ptr<TFormulaRecord> TXlsxSheetDataReader::ReadCellFormula(int32_t row, int32_t col,
                                                                      TFormulaRanges& ranges) {
  auto boolAttribute = [this](std::string_view name) {
    const std::string_view value = xml_.GetAttributeUtf8(name);
    return !value.empty() && XlsxBoolean(value);
  };
  // A copy, because more attributes are read from the reader while the type is still needed.
  const std::string type(xml_.GetAttributeUtf8("t"));
  std::string_view text = xml_.GetAttributeUtf8("si");
  // A group that is missing, negative or above INT32_MAX is not treated as shared, and the formula
  // is read as a plain one.
  const int64_t group = text.empty() ? -1 : XlsxInteger(text);
  const bool alwaysCalc = boolAttribute("ca");
  const bool arrayAlwaysCalc = boolAttribute("aca");
  const uint16_t options = alwaysCalc ? TFormulaRecord::kAlwaysCalc : 0;
  TFunctionCache* cache = context_.File ? context_.File->GetFunctionCache() : nullptr;

  if (type == "array") {
    ReadRangeRef(ranges, row, col);
    ranges.HasArray = true;
  } else if (type == "dataTable") {
    ReadRangeRef(ranges, row, col);
    ranges.HasTable = true;
    std::vector<TTokenPtr> tokens;
    tokens.push_back(TTokenPtr(new TTableToken(ranges.Top, ranges.Left)));
    auto record = std::make_unique<TFormulaRecord>(row, col, std::make_unique<TParsedTokenList>(std::move(tokens)),
                                                   TSingleFormulaValue(), options);
    // ReadDataTable reads attributes of this element, so it has to run before SkipElement moves
    // on.
    record->SetTableRecord(ReadDataTable(ranges, alwaysCalc));
    xml_.SkipElement();
    return record;
  } else if (type == "shared" && group >= 0 && group <= INT32_MAX) {
    // A group that already has a master gives the tokens, moved to this cell, and any text in this
    // element is ignored: with A1*2 as the master in B1, cell B3 gets A3*2.
    if (shared_.Has(int32_t(group))) {
      auto record = std::make_unique<TFormulaRecord>(row, col, shared_.TokensAt(int32_t(group), row, col, cache),
                                                     TSingleFormulaValue(), options);
      xml_.SkipElement();
      return record;
    }
  }
  // Known groups have returned above, so a shared formula that gets here is the first of its group
  // and becomes its master.
  const bool master = type == "shared" && group >= 0 && group <= INT32_MAX;

  std::u16string formulaText;
  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
  } else if (xml_.ReadText(formulaText, size_t(MaxFormulaLength()) + 1)) {
    // A text cut there is still too long for the parser, which refuses it as it would the whole.
    xml_.NextTag();
  } else {
    formulaText.clear();
    xml_.SkipElement();  // a child element where the text should be: no formula
  }
  if (formulaText.empty()) {
    // Clears the block as well, so a "ref" without a formula covers no cells.
    ranges = TFormulaRanges();
    return nullptr;
  }

  const std::u16string parserText = u"=" + formulaText;
  // A plain formula may repeat the one above it with other rows; shared and array masters are
  // parsed as they are.
  const bool plain = !master && !ranges.HasArray;
  if (plain) {
    if (std::unique_ptr<TParsedTokenList> tokens = repeated_->TextTokens(col, parserText))
      return std::make_unique<TFormulaRecord>(row, col, std::move(tokens), TSingleFormulaValue(), options);
  }
  TFormulaConvertTextToInternal parser(context_.File, context_.SheetIndex, parserText);
  parser.SetExternalNameMode();
  // A shared master is parsed with relative references, so that one token list can serve every
  // cell of the group. Other formulas are parsed as they stand in their cell.
  parser.SetRelativeMode(master);
  if (context_.MacroSheet) parser.SetResolveOption();
  parser.SetBaseCell(row, col);
  TRowNumberRecord rowNumbers;
  if (plain) parser.SetRowNumberRecord(&rowNumbers);
  bool kept = false;
  std::unique_ptr<TParsedTokenList> tokens = ParsePackageFormula(parser, formulaText, kept);
  if (plain) {
    // Kept text holds its row numbers as characters, so it must not be repeated with other rows.
    rowNumbers.Repeatable = rowNumbers.Repeatable && !kept;
    // Has to come before the tokens are moved into the record at the end.
    repeated_->KeepText(col, parserText, std::move(rowNumbers), *tokens);
  }
  // The group stores the relative tokens, and the master cell gets its own copy resolved to its
  // position, made before the originals are moved away. A master kept as text is not added, so
  // later members without text of their own are read as plain values.
  if (master && !kept) {
    std::unique_ptr<TParsedTokenList> cellTokens = RelativeTokensAtCell(*tokens, row, col, cache);
    shared_.AddMaster(int32_t(group), row, col, std::move(tokens));
    tokens = std::move(cellTokens);
  }
  if (ranges.HasArray) {
    // The master cell points at itself like every cell of the block; the formula is the block's.
    std::vector<TTokenPtr> pointer;
    pointer.push_back(TTokenPtr(new TExp_Token(row, col)));
    auto record = std::make_unique<TFormulaRecord>(row, col, std::make_unique<TParsedTokenList>(std::move(pointer)),
                                                   TSingleFormulaValue(), options);
    // The array record takes the size of the block: B2:C4 gives 3 rows and 2 columns.
    record->SetArrayRecord(std::make_unique<TArrayRecord>(std::move(*tokens), ranges.Bottom - ranges.Top + 1,
                                                          ranges.Right - ranges.Left + 1, arrayAlwaysCalc ? 1 : 0));
    return record;
  }
  return std::make_unique<TFormulaRecord>(row, col, std::move(tokens), TSingleFormulaValue(), options);
}

// The data table of an f element of type "dataTable": its input cells r1 and r2 and the flags.
std::unique_ptr<TTableRecord> TXlsxSheetDataReader::ReadDataTable(const TFormulaRanges& ranges, bool alwaysCalc) {
  auto flag = [this](std::string_view name) {
    const std::string_view value = xml_.GetAttributeUtf8(name);
    return !value.empty() && XlsxBoolean(value);
  };
  uint16_t options = alwaysCalc ? TTableRecord::kAlwaysCalc : 0;
  if (flag("dtr")) options |= TTableRecord::kRowInput;
  if (flag("dt2D")) options |= TTableRecord::kTwoInputs;
  if (flag("del1")) options |= TTableRecord::kFirstDeleted;
  if (flag("del2")) options |= TTableRecord::kSecondDeleted;
  // A missing input is a deleted one, except the unused second input of a one-input table (0, 0).
  auto input = [this](std::string_view name, int32_t& row, int32_t& col, int32_t missing) {
    const std::string_view ref = xml_.GetAttributeUtf8(name);
    row = col = missing;
    if (!ref.empty()) XlsxCellOfReference(ref, row, col);
  };
  int32_t row1, col1, row2, col2;
  input("r1", row1, col1, -1);
  // Depends on "dt2D" having been read into options above.
  input("r2", row2, col2, (options & TTableRecord::kTwoInputs) != 0 ? -1 : 0);
  return std::make_unique<TTableRecord>(options, TXlsCellRange::Create(ranges.Top, ranges.Left, ranges.Bottom, ranges.Right),
                                        row1, col1, row2, col2);
}

// "ref" of an array formula or data table: a range on this sheet that starts at the master cell.
void TXlsxSheetDataReader::ReadRangeRef(TFormulaRanges& ranges, int32_t row, int32_t col) {
  const std::string ref(xml_.GetAttributeUtf8("ref"));
  // A reference that names a sheet is refused, as the block has to lie on the sheet being read.
  if (ref.find('!') != std::string::npos) RaiseInvalidFile();
  const size_t colon = ref.find(':');
  int32_t top, left, bottom, right;
  // Without a "ref" the block is the master cell alone.
  if (ref.empty()) {
    top = bottom = row;
    left = right = col;
  } else {
    XlsxCellOfReference(std::string_view(ref).substr(0, colon), top, left);
    if (colon == std::string::npos) {
      bottom = top;
      right = left;
    } else {
      XlsxCellOfReference(std::string_view(ref).substr(colon + 1), bottom, right);
    }
  }
  // The master has to be the top left cell, because ExpandFormulaRange creates the rest of the
  // block from this position.
  if (top != row || left != col || bottom < top || right < left) RaiseInvalidFile();
  // Limits the records one element can create. The product needs 64 bits: a whole sheet of 1048576
  // rows and 16384 columns is 17179869184 cells.
  if (int64_t(bottom - top + 1) * int64_t(right - left + 1) > kMaxCoveredCells) RaiseInvalidFile();
  ranges.Top = top;
  ranges.Left = left;
  ranges.Bottom = bottom;
  ranges.Right = right;
}

// Creates the other cells of a block: for B2:C3 with its master in B2 these are C2, B3 and C3. In
// an array each one points to the master; in a data table each gets a copy of the master's table
// token. They take the master's format and options and have no cached result until TakeCoveredCell
// finds their value.
void TXlsxSheetDataReader::ExpandFormulaRange(const TFormulaRanges& ranges, int32_t row, int32_t col, int32_t xf,
                                              const TFormulaRecord& master) {
  TFunctionCache* cache = context_.File ? context_.File->GetFunctionCache() : nullptr;
  const TParsedTokenList* masterTokens = master.Tokens();
  for (int32_t r = ranges.Top; r <= ranges.Bottom; ++r)
    for (int32_t c = ranges.Left; c <= ranges.Right; ++c) {
      // ReadCell has already loaded the master, with its own cached result.
      if (r == row && c == col) continue;
      std::unique_ptr<TParsedTokenList> tokens;
      if (ranges.HasArray) {
        std::vector<TTokenPtr> pointer;
        pointer.push_back(TTokenPtr(new TExp_Token(row, col)));
        tokens = std::make_unique<TParsedTokenList>(std::move(pointer));
      } else {
        tokens = std::make_unique<TParsedTokenList>(masterTokens->Clone(cache != nullptr, cache));
      }
      auto record = std::make_unique<TFormulaRecord>(r, c, std::move(tokens), TSingleFormulaValue(), master.Options());
      // covered_ only borrows the record. It is owned by waiting_ or the cell list, and the
      // pointer is taken before the record is handed over.
      covered_[CellKey(r, c)] = record.get();
      // In virtual mode the cell is held back, so that it is loaded with its value and format
      // already in place. Otherwise it is loaded at once and completed later.
      if (cells_.InVirtualMode()) waiting_[CellKey(r, c)] = {std::move(record), xf};
      else cells_.LoadCell(r, TCell::MakeRecord(c, xf, record.release()));
    }
}

// The entry of a shared-string index, with one more reference; XlsErr 4 outside the table.
TSSTEntry* TXlsxSheetDataReader::SharedString(const std::string& indexText) {
  const int64_t index = XlsxInteger(indexText);
  // With a SharedStrings list the file's index picks from that list and is range checked here;
  // without one it goes to the string table's own lookup.
  if (!context_.SharedStrings) return context_.SST->GetEntry(index);
  if (index < 0 || index >= int64_t(context_.SharedStrings->size())) RaiseInvalidFile();
  TSSTEntry* entry = (*context_.SharedStrings)[size_t(index)];
  entry->AddRef();
  return entry;
}

// A value cell inside an array formula or data table already placed: its value becomes the
// formula's cached result and its format the cell's.
bool TXlsxSheetDataReader::TakeCoveredCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                                           const TValueText& value) {
  // Sheets without blocks leave here before a key is built or looked up.
  if (covered_.empty()) return false;
  const auto found = covered_.find(CellKey(row, col));
  if (found == covered_.end()) return false;
  TFormulaRecord& formula = *found->second;
  // Each covered cell takes one value. A second element for the same cell is then placed like any
  // other cell.
  covered_.erase(found);
  // Handled before SetCachedValue, which raises an error for a shared string: a plain value cell
  // inside a block may well hold one.
  if (type == TCellType::SharedString && hasValue) {
    TSSTEntry* entry = SharedString(value.Utf8());
    entry->DecRef();
    formula.SetCachedValue(TSingleFormulaValue::CreateString(entry->Text()));
  } else if (type == TCellType::InlineString) {
    formula.SetCachedValue(TSingleFormulaValue::CreateString(value.Wide()));
  } else {
    SetCachedValue(formula, type, hasValue, value);
  }
  // A waiting cell is complete now and is loaded with this format. One already in the list keeps
  // the master's format until Read sets the new one after EndLoading.
  if (waiting_.count(CellKey(row, col)) != 0) LoadWaitingMember(row, col, xf);
  else coveredXFs_.push_back({row, col, xf});
  return true;
}

// Hands a held back cell to the list; the caller makes sure it is in waiting_. The record is moved
// out before the entry that owns it is erased. The erase from covered_ matters when Read calls
// this at the end for cells that got no value; after TakeCoveredCell the entry is already gone.
void TXlsxSheetDataReader::LoadWaitingMember(int32_t row, int32_t col, int32_t xf) {
  const auto found = waiting_.find(CellKey(row, col));
  std::unique_ptr<TFormulaRecord> formula = std::move(found->second.Formula);
  waiting_.erase(found);
  covered_.erase(CellKey(row, col));
  cells_.LoadCell(row, TCell::MakeRecord(col, xf, formula.release()));
}

}  // namespace Vexilo
