#include "Core/formula/RepeatedFormulas.h"

#include <algorithm>
#include <typeinfo>

#include "Core/cells/Biff8Limits.h"
#include "Core/cells/CellAddress.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

namespace {

// Row numbers of more digits than the last row's are no rows the reader took as such.
constexpr size_t kMaxRowDigits = 7;

bool IsRowDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The row (0-based) of the digits at the start of text, or -1 when they are none, start with a 0 or
// lie outside the sheet; count gets the digits read.
int32_t RowOfDigits(std::u16string_view text, size_t& count) {
  count = 0;
  int32_t number = 0;
  while (count < text.size() && IsRowDigit(text[count])) {
    if (count == kMaxRowDigits) return -1;
    number = number * 10 + (text[count] - u'0');
    ++count;
  }
  if (count == 0 || text[0] == u'0' || number > kSheetRowCount) return -1;
  return number - 1;
}

int32_t RowOfWord(std::span<const uint8_t> bytes, size_t at) { return ExpandBiff8MaxRow(GetUInt16At(bytes, at)); }

// The field of the token that a row number went into, and whether the row is absolute; nullptr
// when the token is not the plain cell or area reference that holds it.
int32_t* RowField(TBaseParsedToken& token, TRowNumberAt::TField field, bool* absolute = nullptr) {
  if (token.IsShared()) return nullptr;
  bool ignored = false;
  bool& isAbsolute = absolute != nullptr ? *absolute : ignored;
  if (field == TRowNumberAt::CellRow) {
    if (typeid(token) != typeid(TRefToken)) return nullptr;
    TRefToken& cell = static_cast<TRefToken&>(token);
    isAbsolute = cell.RowAbsolute;
    return &cell.Row;
  }
  if (typeid(token) != typeid(TAreaToken)) return nullptr;
  TAreaToken& area = static_cast<TAreaToken&>(token);
  const bool first = field == TRowNumberAt::AreaFirstRow;
  isAbsolute = first ? area.FirstRowAbsolute : area.LastRowAbsolute;
  return first ? &area.FirstRow : &area.LastRow;
}

}  // namespace

TRepeatedFormulas::TRepeatedFormulas(TFunctionCache* cache) : cache_(cache) {}

TRepeatedFormulas::~TRepeatedFormulas() = default;

TRepeatedFormulas::TKept& TRepeatedFormulas::Slot(int32_t col) {
  if (size_t(col) >= columns_.size()) columns_.resize(size_t(col) + 1);
  return columns_[size_t(col)];
}

TRepeatedFormulas::TKept* TRepeatedFormulas::KeptFor(int32_t col, bool isText) {
  if (col < 0 || size_t(col) >= columns_.size()) return nullptr;
  TKept& kept = columns_[size_t(col)];
  return kept.Valid && kept.IsText == isText ? &kept : nullptr;
}

// The text must be the kept one with any row numbers where the kept one has its own.
std::unique_ptr<TParsedTokenList> TRepeatedFormulas::TextTokens(int32_t cellRow, int32_t col,
                                                                std::u16string_view text) {
  TKept* kept = KeptFor(col, true);
  if (kept == nullptr) return nullptr;
  const std::u16string_view model = kept->Text;
  rows_.clear();
  size_t from = 0, at = 0;
  for (const TRowNumberAt& row : kept->Rows) {
    const size_t fixed = row.At - from;
    if (text.size() - at < fixed || text.substr(at, fixed) != model.substr(from, fixed)) return nullptr;
    at += fixed;
    size_t digits = 0;
    const int32_t number = RowOfDigits(text.substr(at), digits);
    if (number < 0) return nullptr;
    rows_.push_back(number);
    at += digits;
    from = row.At + row.Length;
  }
  if (text.substr(at) != model.substr(from)) return nullptr;
  std::unique_ptr<TParsedTokenList> tokens = TokensFor(*kept, cellRow, col);
  tokens->TextLength = int32_t(text.size());
  return tokens;
}

// The bytes must be the kept ones with any row words where the kept ones have theirs.
std::unique_ptr<TParsedTokenList> TRepeatedFormulas::ByteTokens(int32_t cellRow, int32_t col,
                                                                std::span<const uint8_t> bytes) {
  TKept* kept = KeptFor(col, false);
  if (kept == nullptr || bytes.size() != kept->Bytes.size()) return nullptr;
  rows_.clear();
  size_t from = 0;
  for (const TRowNumberAt& row : kept->Rows) {
    if (!std::equal(bytes.begin() + from, bytes.begin() + row.At, kept->Bytes.begin() + from)) return nullptr;
    rows_.push_back(RowOfWord(bytes, row.At));
    from = row.At + row.Length;
  }
  if (!std::equal(bytes.begin() + from, bytes.end(), kept->Bytes.begin() + from)) return nullptr;
  std::unique_ptr<TParsedTokenList> tokens = TokensFor(*kept, cellRow, col);
  tokens->TextLength = kept->Tokens.TextLength;
  return tokens;
}

void TRepeatedFormulas::KeepText(int32_t cellRow, int32_t col, std::u16string_view text, TRowNumberRecord record,
                                 const TParsedTokenList& tokens) {
  TKept* kept = BeginKeep(cellRow, col, record);
  if (kept == nullptr) return;
  for (const TRowNumberAt& row : record.Rows) {
    if (row.At > text.size() || text.size() - row.At < row.Length) return;
    size_t digits = 0;
    const int32_t number = RowOfDigits(text.substr(row.At), digits);
    if (number < 0 || digits != row.Length) return;
    rows_.push_back(number);
  }
  kept->IsText = true;
  kept->Text.assign(text);
  kept->Bytes.clear();
  Keep(*kept, record, tokens);
}

void TRepeatedFormulas::KeepBytes(int32_t cellRow, int32_t col, std::span<const uint8_t> bytes, TRowNumberRecord record,
                                  const TParsedTokenList& tokens) {
  TKept* kept = BeginKeep(cellRow, col, record);
  if (kept == nullptr) return;
  for (const TRowNumberAt& row : record.Rows) {
    if (row.Length != 2 || row.At > bytes.size() || bytes.size() - row.At < 2) return;
    rows_.push_back(RowOfWord(bytes, row.At));
  }
  kept->IsText = false;
  kept->Text.clear();
  kept->Bytes.assign(bytes.begin(), bytes.end());
  Keep(*kept, record, tokens);
}

// The column's slot, emptied; nullptr when the formula is not to be kept. The numbers are put in
// the order they stand.
TRepeatedFormulas::TKept* TRepeatedFormulas::BeginKeep(int32_t row, int32_t col, TRowNumberRecord& record) {
  TKept& kept = Slot(col);
  kept.Valid = false;
  kept.Row = row;
  if (!record.Repeatable) return nullptr;
  std::sort(record.Rows.begin(), record.Rows.end(),
            [](const TRowNumberAt& a, const TRowNumberAt& b) { return a.At < b.At; });
  rows_.clear();
  return &kept;
}

// The numbers (read into rows_) must not overlap and must be what their tokens hold, or the record
// is not trusted.
void TRepeatedFormulas::Keep(TKept& kept, const TRowNumberRecord& record, const TParsedTokenList& tokens) {
  for (size_t i = 0; i < record.Rows.size(); ++i) {
    const TRowNumberAt& row = record.Rows[i];
    if (i > 0 && record.Rows[i - 1].At + record.Rows[i - 1].Length > row.At) return;
    if (row.Token < 0 || row.Token >= tokens.Count()) return;
    const int32_t* field = RowField(tokens.GetToken(row.Token), row.Field);
    if (field == nullptr || *field != rows_[i]) return;
  }
  kept.Rows = record.Rows;
  kept.Tokens = tokens.Clone(cache_ != nullptr, cache_);
  kept.Tokens.TextLength = tokens.TextLength;
  kept.Shareable = kept.Tokens.CanShareTokens();
  kept.Valid = true;
}

// Every row number stands where a copy of the kept formula to a cell delta rows further puts it:
// a relative row moved by delta, an absolute one where it was.
bool TRepeatedFormulas::RowsMoveWithCell(const TKept& kept, int32_t delta) const {
  for (size_t i = 0; i < kept.Rows.size(); ++i) {
    bool absolute = false;
    const int32_t* field = RowField(kept.Tokens.GetToken(kept.Rows[i].Token), kept.Rows[i].Field, &absolute);
    if (field == nullptr || rows_[i] != (absolute ? *field : *field + delta)) return false;
  }
  return true;
}

// The tokens of the kept formula for the cell with the rows matched (rows_): the kept tokens
// themselves, shared, when the rows moved with the cell; a copy with those rows otherwise.
std::unique_ptr<TParsedTokenList> TRepeatedFormulas::TokensFor(TKept& kept, int32_t row, int32_t col) {
  if (!kept.Shareable || !RowsMoveWithCell(kept, row - kept.Row)) return CopyWithRows(kept, rows_);
  kept.Tokens.MakeShareable(kept.Row, col);
  return std::make_unique<TParsedTokenList>(kept.Tokens.ShareTokens());
}

std::unique_ptr<TParsedTokenList> TRepeatedFormulas::CopyWithRows(const TKept& kept,
                                                                  const std::vector<int32_t>& rows) const {
  auto tokens = std::make_unique<TParsedTokenList>(kept.Tokens.Clone(cache_ != nullptr, cache_));
  for (size_t i = 0; i < kept.Rows.size(); ++i)
    *RowField(tokens->GetToken(kept.Rows[i].Token), kept.Rows[i].Field) = rows[i];
  return tokens;
}

}  // namespace Vexilo
