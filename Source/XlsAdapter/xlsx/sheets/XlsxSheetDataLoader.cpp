#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/cells/SingleFormulaValue.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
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
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataScanner.h"

namespace Vexilo {

namespace {

// The part's value or structure that cannot be read: XlsErr 4 with what is wrong (the package's
// loader adds the part).
[[noreturn]] void RaiseInvalidSheetData(const std::u16string& what) { RaiseFileValueError(what); }

std::u16string IntegerText(int64_t value) { return FromUtf8(std::to_string(value)); }

// A cell (0-based) as a report names it: "R2C3 of sheet 1".
std::u16string CellName(int32_t sheet, int32_t row, int32_t col) {
  return u"R" + FromUtf8(std::to_string(row + 1)) + u"C" + FromUtf8(std::to_string(col + 1)) + u" of sheet " +
         FromUtf8(std::to_string(sheet));
}

int64_t CellKey(int32_t row, int32_t col) { return (int64_t(row) << 14) | col; }

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Rounds halves to even, as the file's sizes are rounded.
int32_t RoundHalfEvenToInt32(double value) { return int32_t(std::nearbyint(value)); }

}  // namespace

TXlsxSheetDataLoader::TXlsxSheetDataLoader(TXmlReader& xml, TCellList& cells, const TXlsxSheetDataContext& context)
    : xml_(xml),
      cells_(cells),
      context_(context),
      repeated_(std::make_unique<TRepeatedFormulas>(context.File ? context.File->GetFunctionCache() : nullptr)) {}

TXlsxSheetDataLoader::~TXlsxSheetDataLoader() = default;

// ---- the two sides ----------------------------------------------------------------------------

// On the caller's thread: a chunk is scanned, then built; a shared formula's question builds
// what was scanned before it.
class TXlsxSheetDataLoader::TCallerThreadGroups : public TXlsxSheetDataScanner::ISharedGroups {
 public:
  explicit TCallerThreadGroups(TXlsxSheetDataLoader& reader) : reader_(reader) {}
  bool HasMaster(int32_t, TSheetDataChunk*& chunk) override {
    try {
      reader_.Build(*chunk);
    } catch (...) {
      chunk->Clear();
      throw;
    }
    chunk->Clear();
    return reader_.groupHasMaster_;
  }

 private:
  TXlsxSheetDataLoader& reader_;
};

void TXlsxSheetDataLoader::ReadOnCallerThread(size_t chunkBytes) {
  TCallerThreadGroups groups(*this);
  TXlsxSheetDataScanner scanner(xml_, groups);
  TSheetDataChunk chunk;
  for (bool done = false; !done;) {
    TSheetDataChunk* filling = &chunk;
    done = scanner.Scan(filling, chunkBytes);
    Build(chunk);
    chunk.Clear();
  }
}

// The scanner's thread and the chunks that pass between it and the caller's: at most kChunks
// exist, so the events scanned ahead stay within kChunks * ChunkBytes. The caller builds the
// ready chunks in order and hands them back empty. When the building fails, stop ends the scanner
// (its Error event is then never read) and the thread is joined before the error goes on.
class TXlsxSheetDataLoader::TSecondThread : public TXlsxSheetDataScanner::ISharedGroups {
 public:
  static constexpr size_t kChunks = 4;

  TSecondThread(TXmlReader& xml, size_t chunkBytes) : scanner_(xml, *this), chunkBytes_(chunkBytes) {
    for (auto& chunk : chunks_) free_.push_back(&chunk);
    thread_ = std::thread([this] { Run(); });
  }
  ~TSecondThread() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The next chunk scanned, waiting for it.
  TSheetDataChunk& Ready() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return !ready_.empty(); });
    TSheetDataChunk* chunk = ready_.front();
    ready_.pop_front();
    return *chunk;
  }
  // A chunk built, with the answer to the SharedGroup event it ended with if any.
  void Built(TSheetDataChunk& chunk, bool askedGroup, bool hasMaster) {
    chunk.Clear();
    {
      std::lock_guard<std::mutex> guard(lock_);
      free_.push_back(&chunk);
      if (askedGroup) {
        answered_ = true;
        hasMaster_ = hasMaster;
      }
    }
    changed_.notify_all();
  }

  bool HasMaster(int32_t, TSheetDataChunk*& chunk) override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      answered_ = false;
    }
    Publish(chunk);
    chunk = TakeFree();
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return answered_ || stop_; });
    if (!answered_) throw std::runtime_error("the sheet data is no longer read");
    return hasMaster_;
  }

 private:
  void Run() {
    for (TSheetDataChunk* chunk = TakeFree(); chunk != &spare_; chunk = TakeFree()) {
      const bool done = scanner_.Scan(chunk, chunkBytes_);
      Publish(chunk);
      if (done) return;
    }
  }
  // An empty chunk to fill; the spare one (never built) once the building has stopped.
  TSheetDataChunk* TakeFree() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return stop_ || !free_.empty(); });
    if (stop_) {
      spare_.Clear();
      return &spare_;
    }
    TSheetDataChunk* chunk = free_.back();
    free_.pop_back();
    return chunk;
  }
  void Publish(TSheetDataChunk* chunk) {
    if (chunk == &spare_) return;
    {
      std::lock_guard<std::mutex> guard(lock_);
      ready_.push_back(chunk);
    }
    changed_.notify_all();
  }

  TXlsxSheetDataScanner scanner_;
  size_t chunkBytes_;
  std::array<TSheetDataChunk, kChunks> chunks_;
  TSheetDataChunk spare_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<TSheetDataChunk*> ready_;
  std::vector<TSheetDataChunk*> free_;
  bool stop_ = false;
  bool answered_ = false;
  bool hasMaster_ = false;
  std::thread thread_;
};

bool TXlsxSheetDataLoader::ReadOnSecondThread(size_t chunkBytes) {
  std::optional<TSecondThread> scanning;
  try {
    scanning.emplace(xml_, chunkBytes);
  } catch (const std::system_error&) {
    return false;  // no thread to be had: nothing is read yet
  }
  for (bool done = false; !done;) {
    TSheetDataChunk& chunk = scanning->Ready();
    done = Build(chunk);
    scanning->Built(chunk, groupAsked_, groupHasMaster_);
  }
  return true;
}

void TXlsxSheetDataLoader::Read() {
  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
    return;
  }
  cells_.BeginLoading();
  // The list of rows is made as long as the dimension says at once, but a dimension may say
  // anything: no longer than the part has room for rows (an empty row element takes 6 bytes).
  constexpr int64_t kLeastRowBytes = 6;
  if (context_.StatedRows > 0)
    cells_.ReserveRows(int32_t(std::min<int64_t>(context_.StatedRows, xml_.InputSize() / kLeastRowBytes)));
  const size_t chunkBytes = std::max<size_t>(1, context_.ChunkBytes);
  using TScanThread = TXlsxSheetDataContext::TScanThread;
  const bool second = context_.ScanThread == TScanThread::Second ||
                      (context_.ScanThread == TScanThread::Auto && xml_.InputSize() >= kSecondThreadFrom);
  if (!second || !ReadOnSecondThread(chunkBytes)) ReadOnCallerThread(chunkBytes);
}

int32_t TXlsxSheetDataLoader::RowsOfDimension(std::string_view reference) {
  // The digits that end the reference: the last cell's row.
  size_t digits = reference.size();
  while (digits > 0 && IsXmlBlank(reference[digits - 1])) --digits;
  const size_t end = digits;
  while (digits > 0 && reference[digits - 1] >= '0' && reference[digits - 1] <= '9') --digits;
  int64_t rows = 0;
  for (size_t i = digits; i < end && rows <= TCellList::MaxRow + 1; ++i) rows = rows * 10 + (reference[i] - '0');
  return int32_t(std::min<int64_t>(rows, TCellList::MaxRow + 1));
}

// ---- building the cells ------------------------------------------------------------------------

bool TXlsxSheetDataLoader::Build(const TSheetDataChunk& chunk) {
  TSheetDataCursor in(chunk);
  groupAsked_ = false;
  while (!in.AtEnd()) {
    switch (in.Kind()) {
      case TSheetDataEvent::RowStart: RowStart(in); break;
      case TSheetDataEvent::RowChild: {
        // Kept as the part's other unknown elements are (an extension list), and written back
        // after the row's cells; one that names a relationship of the part goes, since the
        // relationship is not written again.
        std::u16string element;
        in.WideText(element);
        if (!NamesRelationship(element, u"")) {
          std::u16string kept = NormalizeXml(element);
          if (!kept.empty()) rowRecord_->AddFutureStorage(std::move(kept));
        }
        break;
      }
      case TSheetDataEvent::CellStart: CellStart(in); break;
      case TSheetDataEvent::PlainCellStart: PlainCellStart(in); break;
      case TSheetDataEvent::Value: CellValue(in); break;
      case TSheetDataEvent::NumberValue: ReadValue(in.Fixed<double>()); break;
      case TSheetDataEvent::IndexValue: ReadValue(in.Fixed<uint32_t>()); break;
      case TSheetDataEvent::InlineUtf8:
        inlineText_.clear();
        AppendFromUtf8(inlineText_, in.Text());
        break;
      case TSheetDataEvent::InlineText: {
        const bool cut = in.Byte() != 0;
        in.WideText(inlineText_);
        if (cut) ReportCellTextCut(inlineText_);
        break;
      }
      case TSheetDataEvent::FormulaStart: FormulaStart(in); break;
      case TSheetDataEvent::FormulaBody: FormulaBody(in); break;
      case TSheetDataEvent::CellEnd: CellEnd(); break;
      case TSheetDataEvent::SheetEnd: SheetEnd(); break;
      case TSheetDataEvent::Done: return true;
      case TSheetDataEvent::Error:
        in.Byte();  // the failed text's mark
        in.RaiseFailure();
      case TSheetDataEvent::StrayFilter: {
        std::u16string element;
        in.WideText(element);
        strayFilters_.push_back(std::move(element));
        break;
      }
      case TSheetDataEvent::SharedGroup: {
        const int32_t group = int32_t(in.Int());
        groupHasMaster_ = shared_.Has(group);
        groupAsked_ = true;
        break;
      }
    }
  }
  // A cell may go on in the next chunk (a shared formula's question ends this one): its value
  // must outlive this chunk's bytes.
  if (value_.IsAscii && !value_.Ascii.empty() && value_.Ascii.data() != keptAscii_.data()) {
    keptAscii_.assign(value_.Ascii);
    value_.Ascii = keptAscii_;
  }
  return false;
}

void TXlsxSheetDataLoader::SheetEnd() {
  // Covered cells the file gave no cell of, in row order.
  while (!waiting_.empty()) {
    const int64_t key = waiting_.begin()->first;
    LoadWaitingMember(int32_t(key >> 14), int32_t(key & 0x3FFF), waiting_.begin()->second.XF);
  }
  cells_.EndLoading();
  // Covered cells whose later value carried a format take that format over.
  for (const TCoveredXF& c : coveredXFs_) cells_.SetXF(c.Row, c.Col, c.XF);
}

// The row's attributes in the order kRowAttributes gives them.
void TXlsxSheetDataLoader::RowStart(TSheetDataCursor& in) {
  std::string_view text = in.Text();
  int64_t rowNumber = text.empty() ? int64_t(lastRow_) + 2 : XlsxInteger(text);
  if (rowNumber < 1 || rowNumber > int64_t(TCellList::MaxRow) + 1)
    RaiseInvalidSheetData(u"the row number " + IntegerText(rowNumber) + u" is no row of a sheet (1 to " +
                     IntegerText(int64_t(TCellList::MaxRow) + 1) + u")");
  const int32_t row = int32_t(rowNumber - 1);
  lastRow_ = row;

  auto boolAttribute = [&in] {
    const std::string_view value = in.Text();
    return !value.empty() && XlsxBoolean(value);
  };
  text = in.Text();
  const int64_t xf = text.empty() ? 0 : XlsxInteger(text);
  const bool customFormat = boolAttribute();
  text = in.Text();
  const int32_t height = text.empty() ? context_.DefaultRowHeight
                                      : RoundHalfEvenToInt32(std::clamp(XlsxNumber(text), 0.0, 10000.0) * 20);
  const bool customHeight = boolAttribute();
  const bool collapsed = boolAttribute();
  const bool hidden = boolAttribute();
  text = in.Text();
  const int64_t outlineLevel = text.empty() ? 0 : XlsxInteger(text);
  const bool phonetic = boolAttribute();
  const bool thickTop = boolAttribute();
  const bool thickBottom = boolAttribute();
  in.Byte();  // empty or not: the cells say
  const bool formatted = customFormat && xf >= 0 && xf < context_.CellXFCount;
  TRowRecord& stored = cells_.EnsureRowRecord(row);
  stored.SetFields({.XF = formatted ? int32_t(xf) : 0,
                    .Formatted = formatted,
                    .Height = height,
                    .CustomHeight = customHeight,
                    .Hidden = hidden,
                    .Collapsed = collapsed,
                    .OutlineLevel = int32_t(std::clamp<int64_t>(outlineLevel, 0, 7)),
                    .ThickTop = thickTop,
                    .ThickBottom = thickBottom,
                    .Phonetic = phonetic});
  row_ = row;
  rowRecord_ = &stored;
  lastCol_ = -1;
}

// The cell's attributes in the order kCellAttributes gives them.
void TXlsxSheetDataLoader::CellStart(TSheetDataCursor& in) {
  std::string_view text = in.Text();
  int32_t col;
  // A reference mostly starts at once with its letters; one of blanks alone is none.
  const bool hasReference =
      !text.empty() && (!IsXmlBlank(text.front()) || text.find_first_not_of(" \t\r\n") != std::string_view::npos);
  if (hasReference) col = XlsxColumnOfReference(text);
  else col = lastCol_ + 1;
  if (col > TCellList::MaxCol) RaisePastLastColumn(text);

  text = in.Text();
  const int64_t xf = text.empty() ? 0 : XlsxInteger(text);
  text = in.Text();
  const int64_t valueMetadata = text.empty() ? 0 : XlsxInteger(text);
  const TCellType type = XlsxCellTypeOf(in.Text());
  BeginCell(col, xf, valueMetadata, type, in.Byte() != 0);
}

// A cell whose attributes the scanner read.
void TXlsxSheetDataLoader::PlainCellStart(TSheetDataCursor& in) {
  const uint16_t written = in.Fixed<uint16_t>();
  const int64_t xf = in.Fixed<uint32_t>();
  const TCellType type = TCellType(in.Byte());
  const int32_t col = written == kNoColumn ? lastCol_ + 1 : written;
  if (col > TCellList::MaxCol) RaisePastLastColumn({});
  BeginCell(col, xf, 0, type, in.Byte() != 0);
}

void TXlsxSheetDataLoader::RaisePastLastColumn(std::string_view reference) const {
  RaiseInvalidSheetData(u"the cell " + FromUtf8(reference) + u" of row " + IntegerText(int64_t(row_) + 1) +
                        u" lies past the sheet's last column");
}

void TXlsxSheetDataLoader::BeginCell(int32_t col, int64_t xf, int64_t valueMetadata, TCellType type, bool empty) {
  lastCol_ = col;
  // A format index outside the workbook's cell formats falls back to the default format.
  if (xf < 0 || xf >= context_.CellXFCount) xf = 0;
  valueMetadata_ = valueMetadata > 0 && valueMetadata <= UINT16_MAX ? uint16_t(valueMetadata) : 0;
  col_ = col;
  xf_ = int32_t(xf);
  type_ = type;
  emptyCell_ = empty;
  formula_.reset();
  ranges_ = TFormulaRanges();
  value_.Text.clear();
  value_.Ascii = {};
  value_.IsAscii = false;
  value_.IsRead = false;
  inlineText_.clear();
  hasValue_ = false;
}

// A v element: the values parsed from UTF-8 come as the XML's bytes when they are plain ASCII.
void TXlsxSheetDataLoader::CellValue(TSheetDataCursor& in) {
  value_.IsRead = false;  // the last v element of a cell is its value
  value_.IsAscii = in.Byte() != 0;
  const bool cut = in.Byte() != 0;
  if (value_.IsAscii) {
    value_.Ascii = in.Text();
    value_.Text.clear();
  } else {
    in.WideText(value_.Text);
    value_.Ascii = {};
    if (cut) ReportCellTextCut(value_.Text);
  }
  hasValue_ = true;
}

// A v element the scanner read: a number cell's number, a shared-string cell's index.
void TXlsxSheetDataLoader::ReadValue(double value) {
  value_.IsRead = true;
  value_.Number = value;
  hasValue_ = true;
}

void TXlsxSheetDataLoader::CellEnd() {
  PlaceCell();
  if (valueMetadata_ != 0) cells_.SetLoadedValueMetadata(row_, col_, valueMetadata_);
}

void TXlsxSheetDataLoader::PlaceCell() {
  const int32_t row = row_, col = col_, xf = xf_;
  const TCellType type = type_;
  if (emptyCell_) {
    if (!TakeCoveredCell(row, col, xf, type, false, TValueText()))
      cells_.LoadCell(row, TCell::Make(col, xf, TCellKind::Blank));
    return;
  }
  if (!formula_) {
    if (!TakeCoveredCell(row, col, xf, type, hasValue_ && !value_.Empty(), value_))
      PlaceValueCell(row, col, xf, type, hasValue_ && !value_.Empty(), value_, inlineText_);
    return;
  }
  // A text result may be empty (t="str" with an empty v); an inline string result is its text.
  if (type == TCellType::InlineString) formula_->SetCachedValue(TSingleFormulaValue::CreateString(std::move(inlineText_)));
  else SetCachedValue(*formula_, type, hasValue_ && (!value_.Empty() || type == TCellType::Str), std::move(value_));
  TFormulaRecord& master = *formula_;
  // A formula written in a cell an array or table covers replaces the pointer formula placed there:
  // a value written later in the cell is no longer that one's.
  if (!covered_.empty() && covered_.erase(CellKey(row, col)) != 0) waiting_.erase(CellKey(row, col));
  cells_.LoadCell(row, TCell::MakeRecord(col, xf, formula_.release()));
  if (ranges_.HasArray || ranges_.HasTable) ExpandFormulaRange(ranges_, row, col, xf, master);
}

std::string_view TXlsxSheetDataLoader::TValueText::Utf8(std::string& scratch) const {
  if (IsRead) {
    // An index as its digits, the text it was read from (the scanner reads only digits without a
    // leading zero), for a report that names it; a number as the shortest text that reads back as it.
    char digits[32];
    const bool whole = Number >= 0 && Number <= 999999999 && Number == double(int64_t(Number));
    const auto end = whole ? std::to_chars(digits, digits + sizeof digits, int64_t(Number)).ptr
                           : std::to_chars(digits, digits + sizeof digits, Number).ptr;
    scratch.assign(digits, end);
    return scratch;
  }
  if (IsAscii) return Ascii;
  scratch = ToUtf8(Text);
  return scratch;
}
std::u16string TXlsxSheetDataLoader::TValueText::Wide() const {
  if (IsRead) {
    std::string scratch;
    return FromUtf8(Utf8(scratch));
  }
  return IsAscii ? std::u16string(Ascii.begin(), Ascii.end()) : Text;
}
std::u16string TXlsxSheetDataLoader::TValueText::TakeWide() {
  return IsAscii || IsRead ? Wide() : std::move(Text);
}
double TXlsxSheetDataLoader::TValueText::NumberValue(std::string& scratch) const {
  return IsRead ? Number : XlsxNumber(Utf8(scratch));
}

std::unique_ptr<TParsedTokenList> ParsePackageFormula(TFormulaConvertTextToInternal& parser,
                                                      const std::u16string& storedText, bool& kept) {
  kept = false;
  std::u16string unreadable;
  parser.WrongArgumentCount.clear();
  try {
    parser.Parse();
    if (!parser.MetTableReference) return parser.GetParsedTokens();
  } catch (const EVexiloException& e) {
    // Kept for the save's report, which says what the formula holds that no reader of a .xls takes.
    unreadable = !parser.WrongArgumentCount.empty() ? parser.WrongArgumentCount
                                                    : u"could not be read (" + e.Message() + u")";
  }
  kept = true;
  return KeptTextFormula(storedText, std::move(unreadable));
}

std::u16string ReadXlsxItemText(TXmlReader& xml, std::string_view itemName) {
  bool cut = false;
  std::u16string result = ReadXlsxItemText(xml, itemName, cut);
  if (cut) ReportCellTextCut(result);
  return result;
}

std::u16string ReadXlsxItemText(TXmlReader& xml, std::string_view itemName, bool& cut) {
  cut = false;
  std::u16string result;
  if (xml.IsEmptyElement()) {
    xml.NextTag();
    return result;
  }
  // An item of one plain run (the common one) is read in one step.
  bool more = false;
  if (xml.TryReadPlainChild("t", result, size_t(MaxCellTextLength()), more)) {
    if (!more) RaiseInvalidSheetData(u"a text item ends before its end tag");
  } else if (!xml.NextTag()) {
    RaiseInvalidSheetData(u"a text item ends before its end tag");
  }
  ReadXlsxItemRuns(xml, itemName, result, cut);
  return result;
}

void ReadXlsxItemRuns(TXmlReader& xml, std::string_view itemName, std::u16string& result, bool& cut) {
  auto next = [&xml] {
    if (!xml.NextTag()) RaiseInvalidSheetData(u"a text item ends before its end tag");
  };
  int32_t depth = 0;
  std::u16string piece;
  while (depth > 0 || !xml.IsEndTag() || xml.LocalNameUtf8() != itemName) {
    if (xml.IsEndTag()) {
      if (depth == 0) RaiseInvalidSheetData(u"an end tag of a text item closes no element");
      --depth;
      next();
      continue;
    }
    const std::string_view name = xml.LocalNameUtf8();
    if (name == "t") {
      if (!xml.IsEmptyElement()) {
        // The first run is read in place (most items are one run); later ones are appended.
        std::u16string& text = result.empty() ? result : piece;
        if (!xml.ReadText(text, size_t(MaxCellTextLength()) - result.size()))
          RaiseInvalidSheetData(u"the text of a text item cannot be read");
        if (&text != &result) result += piece;
        cut = cut || xml.TextWasCut();
      }
      next();
      if (xml.IsEndTag() && xml.LocalNameUtf8() == "t") next();
    } else if (name == "rPh") {
      xml.SkipElement();
    } else if (xml.IsEmptyElement()) {
      next();
    } else {
      ++depth;
      next();
    }
  }
  xml.NextTag();
}

void TXlsxSheetDataLoader::PlaceValueCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                                          const TValueText& value, const std::u16string& inlineText) {
  if (!hasValue && type != TCellType::InlineString) {
    cells_.LoadCell(row, TCell::Make(col, xf, TCellKind::Blank));
    return;
  }
  switch (type) {
    case TCellType::Boolean:
      cells_.LoadCell(row, TCell::MakeBoolErr(col, xf, false, XlsxBoolean(value.Utf8(scratch_)) ? 1 : 0));
      return;
    case TCellType::Error:
      cells_.LoadCell(row, TCell::MakeBoolErr(col, xf, true, uint8_t(CellErrorCode(row, col, value.Utf8(scratch_)))));
      return;
    case TCellType::Date:
      cells_.LoadCell(row, TCell::MakeNumber(col, xf, XlsxDateTimeSerial(value.Utf8(scratch_), context_.Dates1904)));
      return;
    case TCellType::InlineString:
      cells_.LoadCell(row, TCell::MakeString(col, xf, context_.SST->AddText(inlineText)));
      return;
    case TCellType::SharedString:
      cells_.LoadCell(row, TCell::MakeString(col, xf, SharedString(value)));
      return;
    case TCellType::Str:
      cells_.LoadCell(row, TCell::MakeString(col, xf, context_.SST->AddText(value.Wide())));
      return;
    case TCellType::Number:
      cells_.LoadCell(row, TCell::MakeNumber(col, xf, value.NumberValue(scratch_)));
      return;
  }
}

void TXlsxSheetDataLoader::SetCachedValue(TFormulaRecord& formula, TCellType type, bool hasValue,
                                          TValueText&& value) {
  if (!hasValue) {
    formula.SetCachedValue(TSingleFormulaValue());
    return;
  }
  switch (type) {
    case TCellType::Boolean:
      formula.SetCachedValue(TSingleFormulaValue::CreateBoolean(XlsxBoolean(value.Utf8(scratch_))));
      return;
    case TCellType::Error:
      formula.SetCachedValue(TSingleFormulaValue::CreateError(CellErrorCode(formula.Row(), formula.Col(), value.Utf8(scratch_))));
      return;
    case TCellType::Str:
      formula.SetCachedValue(TSingleFormulaValue::CreateString(value.TakeWide()));
      return;
    case TCellType::SharedString: {
      // Some writers (gnumeric) cache a text result as a shared string: it is read as that text, as
      // the other programs read it, and a recalculation replaces it as any result.
      const std::string index(value.Utf8(scratch_));
      std::u16string text = SharedStringText(value);
      ReportValueMended(u"The result of the formula in " + CellName(context_.SheetIndex, formula.Row(), formula.Col()) +
                            u" is stored as shared string " + FromUtf8(index) + u"; it was read as the text \"" +
                            text + u"\".",
                        FromUtf8(index));
      formula.SetCachedValue(TSingleFormulaValue::CreateString(std::move(text)));
      return;
    }
    case TCellType::InlineString:
      RaiseInvalidSheetData(u"a formula's result is an inline string");  // read before: its text is the result
    case TCellType::Date:
    case TCellType::Number:
      formula.SetCachedNumber(value.NumberValue(scratch_));
      return;
  }
}

// An f element's attributes, in the order kFormulaAttributes and kDataTableAttributes give them. A
// data table and a follower of a shared formula whose group has a master are made here; their
// bodies are not read.
void TXlsxSheetDataLoader::FormulaStart(TSheetDataCursor& in) {
  ranges_ = TFormulaRanges();
  formulaStart_ = TFormulaStart();
  const int32_t row = row_, col = col_;
  auto boolAttribute = [&in] {
    const std::string_view value = in.Text();
    return !value.empty() && XlsxBoolean(value);
  };
  const std::string type(in.Text());
  std::string_view text = in.Text();
  const int64_t group = text.empty() ? -1 : XlsxInteger(text);
  const bool alwaysCalc = boolAttribute();
  const bool arrayAlwaysCalc = boolAttribute();
  const uint16_t options = alwaysCalc ? TFormulaRecord::kAlwaysCalc : 0;
  TFunctionCache* cache = context_.File ? context_.File->GetFunctionCache() : nullptr;
  formulaStart_.Options = options;
  formulaStart_.ArrayAlwaysCalc = arrayAlwaysCalc;

  if (type == "array") {
    ReadRangeRef(ranges_, in.Text(), row, col);
    ranges_.HasArray = true;
    return;
  }
  if (type == "dataTable") {
    ReadRangeRef(ranges_, in.Text(), row, col);
    ranges_.HasTable = true;
    std::vector<TTokenPtr> tokens;
    tokens.push_back(TTokenPtr(new TTableToken(ranges_.Top, ranges_.Left)));
    auto record = std::make_unique<TFormulaRecord>(row, col, std::make_unique<TParsedTokenList>(std::move(tokens)),
                                                   TSingleFormulaValue(), options);
    record->SetTableRecord(ReadDataTable(in, ranges_, alwaysCalc));
    formulaStart_.Record = std::move(record);
    return;
  }
  in.SkipText();  // ref
  if (type == "shared" && group >= 0 && group <= INT32_MAX) {
    if (shared_.Has(int32_t(group))) {
      formulaStart_.Record = std::make_unique<TFormulaRecord>(
          row, col, shared_.TokensAt(int32_t(group), row, col, cache), TSingleFormulaValue(), options);
      return;
    }
    formulaStart_.Master = true;
    formulaStart_.Group = int32_t(group);
  }
}

// What the f element held: the formula of the cell is made of its text, unless its start made it.
void TXlsxSheetDataLoader::FormulaBody(TSheetDataCursor& in) {
  const TFormulaBody body = TFormulaBody(in.Byte());
  if (body == TFormulaBody::Text) in.WideText(formulaText_);
  else formulaText_.clear();
  if (formulaStart_.Record) {
    formula_ = std::move(formulaStart_.Record);
    return;
  }
  // A text cut at the formula limit is still too long for the parser, which refuses it as it
  // would the whole.
  if (formulaText_.empty()) {
    ranges_ = TFormulaRanges();
    formula_.reset();
    return;
  }
  formula_ = ParseCellFormula(formulaText_);
}

std::unique_ptr<TFormulaRecord> TXlsxSheetDataLoader::ParseCellFormula(const std::u16string& formulaText) {
  const int32_t row = row_, col = col_;
  const bool master = formulaStart_.Master;
  const uint16_t options = formulaStart_.Options;
  TFunctionCache* cache = context_.File ? context_.File->GetFunctionCache() : nullptr;
  // The parser's text, "=" and the formula, in room kept from cell to cell.
  std::u16string& parserText = parserText_;
  parserText.assign(1, u'=');
  parserText.append(formulaText);
  // A plain formula may repeat the one above it with other rows; shared and array masters are
  // parsed as they are.
  const bool plain = !master && !ranges_.HasArray;
  if (plain) {
    if (std::unique_ptr<TParsedTokenList> tokens = repeated_->TextTokens(row, col, parserText))
      return std::make_unique<TFormulaRecord>(row, col, std::move(tokens), TSingleFormulaValue(), options);
  }
  TFormulaConvertTextToInternal parser(context_.File, context_.SheetIndex, parserText);
  parser.SetExternalNameMode();
  parser.SetRelativeMode(master);
  if (context_.MacroSheet) parser.SetResolveOption();
  parser.SetBaseCell(row, col);
  TRowNumberRecord rowNumbers;
  if (plain) parser.SetRowNumberRecord(&rowNumbers);
  bool kept = false;
  std::unique_ptr<TParsedTokenList> tokens = ParsePackageFormula(parser, formulaText, kept);
  if (plain) {
    rowNumbers.Repeatable = rowNumbers.Repeatable && !kept;
    repeated_->KeepText(row, col, parserText, std::move(rowNumbers), *tokens);
  }
  if (master && !kept) {
    shared_.AddMaster(formulaStart_.Group, row, col, std::move(tokens), cache);
    tokens = shared_.TokensAt(formulaStart_.Group, row, col, cache);
  }
  if (ranges_.HasArray) {
    // The master cell points at itself like every cell of the block; the formula is the block's.
    std::vector<TTokenPtr> pointer;
    pointer.push_back(TTokenPtr(new TExp_Token(row, col)));
    auto record = std::make_unique<TFormulaRecord>(row, col, std::make_unique<TParsedTokenList>(std::move(pointer)),
                                                   TSingleFormulaValue(), options);
    record->SetArrayRecord(std::make_unique<TArrayRecord>(std::move(*tokens), ranges_.Bottom - ranges_.Top + 1,
                                                          ranges_.Right - ranges_.Left + 1,
                                                          formulaStart_.ArrayAlwaysCalc ? 1 : 0));
    return record;
  }
  return std::make_unique<TFormulaRecord>(row, col, std::move(tokens), TSingleFormulaValue(), options);
}

// The data table of an f element of type "dataTable": its input cells r1 and r2 and the flags.
std::unique_ptr<TTableRecord> TXlsxSheetDataLoader::ReadDataTable(TSheetDataCursor& in, const TFormulaRanges& ranges,
                                                                  bool alwaysCalc) {
  auto flag = [&in] {
    const std::string_view value = in.Text();
    return !value.empty() && XlsxBoolean(value);
  };
  uint16_t options = alwaysCalc ? TTableRecord::kAlwaysCalc : 0;
  if (flag()) options |= TTableRecord::kRowInput;
  if (flag()) options |= TTableRecord::kTwoInputs;
  if (flag()) options |= TTableRecord::kFirstDeleted;
  if (flag()) options |= TTableRecord::kSecondDeleted;
  // A missing input is a deleted one, except the unused second input of a one-input table (0, 0).
  auto input = [&in](int32_t& row, int32_t& col, int32_t missing) {
    const std::string_view ref = in.Text();
    row = col = missing;
    if (!ref.empty()) XlsxCellOfReference(ref, row, col);
  };
  int32_t row1, col1, row2, col2;
  input(row1, col1, -1);
  input(row2, col2, (options & TTableRecord::kTwoInputs) != 0 ? -1 : 0);
  return std::make_unique<TTableRecord>(options, TXlsCellRange::Create(ranges.Top, ranges.Left, ranges.Bottom, ranges.Right),
                                        row1, col1, row2, col2);
}

// "ref" of an array formula or data table: a range on this sheet that starts at the master cell.
void TXlsxSheetDataLoader::ReadRangeRef(TFormulaRanges& ranges, std::string_view ref, int32_t row, int32_t col) {
  if (ref.find('!') != std::string::npos)
    RaiseInvalidSheetData(u"the range " + FromUtf8(ref) + u" of a formula names a sheet");
  const size_t colon = ref.find(':');
  int32_t top, left, bottom, right;
  if (ref.empty()) {
    top = bottom = row;
    left = right = col;
  } else {
    XlsxCellOfReference(ref.substr(0, colon), top, left);
    if (colon == std::string::npos) {
      bottom = top;
      right = left;
    } else {
      XlsxCellOfReference(ref.substr(colon + 1), bottom, right);
    }
  }
  if (top != row || left != col || bottom < top || right < left)
    RaiseInvalidSheetData(u"the range " + FromUtf8(ref) + u" of a formula does not start at its cell R" + IntegerText(int64_t(row) + 1) + u"C" +
                     IntegerText(int64_t(col) + 1));
  if (int64_t(bottom - top + 1) * int64_t(right - left + 1) > kMaxCoveredCells)
    RaiseInvalidSheetData(u"the range " + FromUtf8(ref) + u" of a formula covers more cells than a formula may");
  ranges.Top = top;
  ranges.Left = left;
  ranges.Bottom = bottom;
  ranges.Right = right;
}

void TXlsxSheetDataLoader::ExpandFormulaRange(const TFormulaRanges& ranges, int32_t row, int32_t col, int32_t xf,
                                              const TFormulaRecord& master) {
  TFunctionCache* cache = context_.File ? context_.File->GetFunctionCache() : nullptr;
  const TParsedTokenList* masterTokens = master.Tokens();
  for (int32_t r = ranges.Top; r <= ranges.Bottom; ++r)
    for (int32_t c = ranges.Left; c <= ranges.Right; ++c) {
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
      covered_[CellKey(r, c)] = record.get();
      if (cells_.InVirtualMode()) waiting_[CellKey(r, c)] = {std::move(record), xf};
      else cells_.LoadCell(r, TCell::MakeRecord(c, xf, record.release()));
    }
}

TSSTEntry* TXlsxSheetDataLoader::SharedString(const TValueText& value) {
  return SharedString(value.IsRead ? int64_t(value.Number) : XlsxInteger(value.Utf8(scratch_)));
}

// The entry of a shared-string index, with one more reference; XlsErr 4 outside the table.
TSSTEntry* TXlsxSheetDataLoader::SharedString(int64_t index) {
  if (!context_.SharedStrings) return context_.SST->GetEntry(index);
  if (index < 0 || index >= int64_t(context_.SharedStrings->size()))
    RaiseInvalidSheetData(u"the shared string " + IntegerText(index) + u" is past the " + IntegerText(int64_t(context_.SharedStrings->size())) +
                     u" strings of the shared-strings part");
  TSSTEntry* entry = (*context_.SharedStrings)[size_t(index)];
  entry->AddRef();
  return entry;
}

std::u16string TXlsxSheetDataLoader::SharedStringText(const TValueText& value) {
  TSSTEntry* entry = SharedString(value);
  entry->DecRef();
  return entry->Text();
}

int32_t TXlsxSheetDataLoader::CellErrorCode(int32_t row, int32_t col, std::string_view text) const {
  bool exact = true;
  const int32_t code = XlsxErrorCode(text, exact);
  if (!exact) {
    ReportValueMended(u"The error " + FromUtf8(text) + u" in " + CellName(context_.SheetIndex, row, col) +
                          u" is none this program has; it was read as " + ErrorCodeText(code) + u".",
                      FromUtf8(text));
  }
  return code;
}

// A value cell inside an array formula or data table already placed: its value becomes the
// formula's cached result and its format the cell's.
bool TXlsxSheetDataLoader::TakeCoveredCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                                           const TValueText& value) {
  if (covered_.empty()) return false;
  const auto found = covered_.find(CellKey(row, col));
  if (found == covered_.end()) return false;
  TFormulaRecord& formula = *found->second;
  covered_.erase(found);
  if (type == TCellType::SharedString && hasValue) {
    formula.SetCachedValue(TSingleFormulaValue::CreateString(SharedStringText(value)));
  } else if (type == TCellType::InlineString) {
    formula.SetCachedValue(TSingleFormulaValue::CreateString(value.Wide()));
  } else {
    SetCachedValue(formula, type, hasValue, TValueText(value));
  }
  if (waiting_.count(CellKey(row, col)) != 0) LoadWaitingMember(row, col, xf);
  else coveredXFs_.push_back({row, col, xf});
  return true;
}

void TXlsxSheetDataLoader::LoadWaitingMember(int32_t row, int32_t col, int32_t xf) {
  const auto found = waiting_.find(CellKey(row, col));
  std::unique_ptr<TFormulaRecord> formula = std::move(found->second.Formula);
  waiting_.erase(found);
  covered_.erase(CellKey(row, col));
  cells_.LoadCell(row, TCell::MakeRecord(col, xf, formula.release()));
}

}  // namespace Vexilo
