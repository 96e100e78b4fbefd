#include "Core/formula/tokens/ParsedTokenList.h"

#include <atomic>
#include <cstddef>
#include <cmath>
#include <new>
#include <optional>
#include <typeinfo>
#include <utility>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FormulaDates.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/Ref3dNToken.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

thread_local int32_t evaluationDepth = 0;

class TDepthGuard {
 public:
  TDepthGuard() { ++evaluationDepth; }
  ~TDepthGuard() { --evaluationDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
};

[[noreturn]] void RaiseListRangeError() { throw ERangeError(u"Range check error"); }

bool IsNonFiniteNumber(const TFormulaValue& value) {
  if (value.Kind() != int32_t(TFormulaValueKind::Number) && value.Kind() != int32_t(TFormulaValueKind::DateTime)) {
    return false;
  }
  // Read as its kind, without making a single value of it (every token's result passes here).
  return !std::isfinite(value.Kind() == int32_t(TFormulaValueKind::Number) ? value.AsNumber() : value.AsDateTime());
}

// The error code of a failure: engine failures give #N/A, math faults and failed conversions
// #NUM!, anything else #N/A.
int32_t ErrorOfCurrentException() {
  try {
    throw;
  } catch (const EVexiloException&) {
    return 42;
  } catch (const EMathError&) {
    return 36;
  } catch (const EConvertError&) {
    return 36;
  } catch (...) {
    return 42;
  }
}

// Every token array lies after a header that ends in the count of its tokens (Count reads it
// there): TOwnTokensHeader for the array of one list's own. An array that several lists read, made for a base cell, counts the lists.
struct TSharedTokensHeader {
  std::atomic<int32_t> Lists;
  int32_t BaseRow;
  int32_t BaseCol;
  int32_t Count;
};
static_assert(sizeof(TOwnTokensHeader) % alignof(TTokenPtr) == 0 && offsetof(TOwnTokensHeader, Count) == 4);
static_assert(sizeof(TSharedTokensHeader) % alignof(TTokenPtr) == 0 && offsetof(TSharedTokensHeader, Count) == 12);

template <class THeader>
THeader& HeaderOf(TTokenPtr* tokens) {
  return *reinterpret_cast<THeader*>(reinterpret_cast<char*>(tokens) - sizeof(THeader));
}

template <class THeader>
size_t BlockSize(int32_t count) {
  return sizeof(THeader) + size_t(count) * sizeof(TTokenPtr);
}

// A new array of count holds (unconstructed) after its header, which the caller constructs.
template <class THeader>
TTokenPtr* NewTokenArray(int32_t count) {
  char* block = static_cast<char*>(SheetArenaNew(BlockSize<THeader>(count), alignof(TTokenPtr)));
  return reinterpret_cast<TTokenPtr*>(block + sizeof(THeader));
}

// Frees the tokens of a list's own array, and the array.
void FreeOwnTokens(TTokenPtr* tokens) {
  TOwnTokensHeader& header = HeaderOf<TOwnTokensHeader>(tokens);
  const int32_t count = header.Count;
  for (int32_t i = 0; i < count; ++i) tokens[i].~TTokenPtr();
  SheetArenaDelete(&header, BlockSize<TOwnTokensHeader>(count));
}

// Moves a relative coordinate from the base cell to another; absolute ones stay.
void MoveRelativeCoordinate(int32_t& coordinate, bool absolute, int32_t delta) {
  if (!absolute) coordinate += delta;
}

}  // namespace

int32_t CurrentEvaluationDepth() { return evaluationDepth; }

TParsedTokenList TParsedTokenList::TakeFrom(std::span<TTokenPtr> tokens) {
  TParsedTokenList list;
  list.TakeOver(tokens);
  return list;
}

TParsedTokenList::TParsedTokenList(TParsedTokenList&& other) noexcept
    : TextLength(other.TextLength),
      sharesTokens_(other.sharesTokens_),
      position_(other.position_),
      tokens_(std::exchange(other.tokens_, NoTokens())) {
  other.sharesTokens_ = 0;
}

TParsedTokenList& TParsedTokenList::operator=(TParsedTokenList&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  TextLength = other.TextLength;
  sharesTokens_ = other.sharesTokens_;
  other.sharesTokens_ = 0;
  position_ = other.position_;
  tokens_ = std::exchange(other.tokens_, NoTokens());
  return *this;
}

void TParsedTokenList::TakeOver(std::span<TTokenPtr> tokens) {
  if (tokens.empty()) return;
  const auto count = int32_t(tokens.size());
  tokens_ = NewTokenArray<TOwnTokensHeader>(count);
  new (&HeaderOf<TOwnTokensHeader>(tokens_)) TOwnTokensHeader{0, count};
  for (size_t i = 0; i < tokens.size(); ++i) new (&tokens_[i]) TTokenPtr(std::move(tokens[i]));
}

void TParsedTokenList::Clear() {
  if (IsEmpty()) return;  // an array holds at least one token
  TTokenPtr* tokens = std::exchange(tokens_, NoTokens());
  if (!SharesTokens()) {
    FreeOwnTokens(tokens);
    return;
  }
  sharesTokens_ = 0;
  auto& header = HeaderOf<TSharedTokensHeader>(tokens);
  if (header.Lists.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const int32_t count = header.Count;
  for (int32_t i = 0; i < count; ++i) tokens[i].~TTokenPtr();
  header.~TSharedTokensHeader();
  SheetArenaDelete(&header, BlockSize<TSharedTokensHeader>(count));
}

std::vector<TTokenPtr> TParsedTokenList::TakeTokens() {
  std::vector<TTokenPtr> tokens;
  const int32_t count = Count();
  tokens.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i)
    tokens.push_back(SharesTokens() ? tokens_[i]->CloneIfMutable() : std::move(tokens_[i]));
  Clear();
  return tokens;
}

int32_t TParsedTokenList::SharedBaseRow() const {
  if (!SharesTokens()) RaiseCoreError(VxlErr::InternalError);
  return HeaderOf<TSharedTokensHeader>(tokens_).BaseRow;
}

int32_t TParsedTokenList::SharedBaseCol() const {
  if (!SharesTokens()) RaiseCoreError(VxlErr::InternalError);
  return HeaderOf<TSharedTokensHeader>(tokens_).BaseCol;
}

void TParsedTokenList::MakeShareable(int32_t baseRow, int32_t baseCol) {
  if (SharesTokens() || IsEmpty()) return;
  const int32_t count = Count();
  TTokenPtr* shared = NewTokenArray<TSharedTokensHeader>(count);
  new (&HeaderOf<TSharedTokensHeader>(shared)) TSharedTokensHeader{{1}, baseRow, baseCol, count};
  for (int32_t i = 0; i < count; ++i) new (&shared[i]) TTokenPtr(std::move(tokens_[i]));
  FreeOwnTokens(std::exchange(tokens_, shared));
  sharesTokens_ = 1;
}

TParsedTokenList TParsedTokenList::ShareTokens() const {
  if (!SharesTokens()) RaiseCoreError(VxlErr::InternalError);
  HeaderOf<TSharedTokensHeader>(tokens_).Lists.fetch_add(1, std::memory_order_relaxed);
  TParsedTokenList list;
  list.TextLength = TextLength;
  list.sharesTokens_ = 1;
  list.tokens_ = tokens_;
  return list;
}

bool TParsedTokenList::CanShareTokens() const {
  // An empty list (a damaged formula's) has nothing to share: MakeShareable leaves it as it is.
  if (IsEmpty()) return false;
  for (const TTokenPtr& token : std::span<const TTokenPtr>(tokens_, size_t(Count()))) {
    const TBaseParsedToken* t = token.get();
    // Plain references move with their cell; every other kind that names cells (3-D and relative
    // forms, block pointers, remembered areas, names) is not shared.
    if (typeid(*t) == typeid(TRefToken) || typeid(*t) == typeid(TAreaToken)) continue;
    if (t->AsReference() || dynamic_cast<const TCellPointerToken*>(t) ||
        dynamic_cast<const TSimpleMemToken*>(t) || dynamic_cast<const TNameToken*>(t))
      return false;
  }
  return true;
}

namespace {
thread_local int64_t t_sharedCopies = 0;
}  // namespace

int64_t TParsedTokenList::SharedCopiesMade() { return t_sharedCopies; }

TParsedTokenList TParsedTokenList::CopyForCell(int32_t row, int32_t col) const {
  TParsedTokenList copy = Clone(false, nullptr);
  if (!SharesTokens()) return copy;
  ++t_sharedCopies;
  const int32_t rowDelta = row - SharedBaseRow(), colDelta = col - SharedBaseCol();
  for (int32_t i = 0; i < copy.Count(); ++i) {
    TBaseParsedToken& token = copy.GetToken(i);
    if (typeid(token) == typeid(TRefToken)) {
      auto& cell = static_cast<TRefToken&>(token);
      MoveRelativeCoordinate(cell.Row, cell.RowAbsolute, rowDelta);
      MoveRelativeCoordinate(cell.Col, cell.ColAbsolute, colDelta);
    } else if (typeid(token) == typeid(TAreaToken)) {
      auto& area = static_cast<TAreaToken&>(token);
      MoveRelativeCoordinate(area.FirstRow, area.FirstRowAbsolute, rowDelta);
      MoveRelativeCoordinate(area.FirstCol, area.FirstColAbsolute, colDelta);
      MoveRelativeCoordinate(area.LastRow, area.LastRowAbsolute, rowDelta);
      MoveRelativeCoordinate(area.LastCol, area.LastColAbsolute, colDelta);
    }
  }
  return copy;
}

bool TParsedTokenList::ReadsAsMadeAbsoluteAt(int32_t row, int32_t col, int32_t mode) const {
  if (!SharesTokens()) return false;
  const int32_t rowDelta = row - SharedBaseRow(), colDelta = col - SharedBaseCol();
  for (const TTokenPtr& token : Tokens()) {
    const TBaseRefToken* reference = token->AsReference();
    if (reference == nullptr) continue;
    // Where the shared tokens read at the cell; a copy's relative coordinates wrap around the
    // sheet, so the two agree while every corner lies inside it (absolute ones always do).
    int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    reference->CornersFor(0, 0, rowDelta, colDelta, row1, col1, row2, col2);
    if (row1 != WrapRow(row1, mode) || row2 != WrapRow(row2, mode) || col1 != WrapCol(col1, mode) ||
        col2 != WrapCol(col2, mode))
      return false;
  }
  return true;
}

void TParsedTokenList::CheckOwnTokens() const {
  if (SharesTokens()) RaiseCoreError(VxlErr::InternalError);
}

TBaseParsedToken& TParsedTokenList::GetToken(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListRangeError();
  return *tokens_[size_t(index)];
}

TBaseParsedToken& TParsedTokenList::PopToken() {
  --position_;
  return GetToken(position_);
}

TBaseParsedToken& TParsedTokenList::NextToken() {
  ++position_;
  return GetToken(position_);
}

namespace {

// An evaluation that no other encloses (a cell's formula, a formula text, a name) counts dates in
// the date system of its workbook, however it was reached; the calculations it starts of other
// cells keep that system.
class TOuterDates1904 {
 public:
  explicit TOuterDates1904(const TWorkbookInfo& info) {
    if (evaluationDepth == 0 && info.Workbook != nullptr) scope_.emplace(info.Workbook->GetOptions1904Dates());
  }

 private:
  std::optional<TThreadDates1904Scope> scope_;
};

}  // namespace

void TParsedTokenList::Evaluate(TWorkbookInfo& info, TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  const TOuterDates1904 dates(info);
  ResetPositionToEnd();
  EvaluateNext(info, calcState, options, result);
}

void TParsedTokenList::EvaluateWithAggregate(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                                             uint8_t options, TFormulaValue& result) {
  const TOuterDates1904 dates(info);
  ResetPositionToEnd();
  EvaluateNextWithAggregate(info, aggregate, calcState, options, result);
}

void TParsedTokenList::EvaluateRef(TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                   TFormulaValue& result) {
  const TOuterDates1904 dates(info);
  ResetPositionToEnd();
  // Inside, failures of reference evaluation reach the enclosing operand; the whole formula still
  // answers an error value rather than raising.
  try {
    EvaluateNextRef(info, calcState, options, result);
  } catch (...) {
    result.SetError(ErrorOfCurrentException());
  }
}

void TParsedTokenList::EvaluateNext(TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                    TFormulaValue& result) {
  TBaseAggregate& aggregate = info.IsArrayFormula || info.ArrayDepth > 0 ? static_cast<TBaseAggregate&>(ArrayAggregate())
                                                                         : static_cast<TBaseAggregate&>(ErrorAggregate());
  EvaluateNextWithAggregate(info, &aggregate, calcState, options, result);
}

bool TParsedTokenList::CanTakeOperand(TFormulaValue& result) {
  // One comparison for both ends: a Position of 0 or less wraps to a count no list has.
  if (uint32_t(position_) - 1u >= uint32_t(Count())) {
    result.SetError(42);
    return false;
  }
  if (evaluationDepth >= kMaxEvaluationDepth) {
    // Too deep to go on safely: this operand and everything under it count as not available.
    SkipNext();
    result.SetError(42);
    return false;
  }
  return true;
}

void TParsedTokenList::EvaluateNextWithAggregate(TWorkbookInfo& info, TBaseAggregate* aggregate,
                                                 TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (aggregate == nullptr) {
    EvaluateNext(info, calcState, options, result);
    return;
  }
  if (!CanTakeOperand(result)) return;
  TDepthGuard depth;
  const int32_t start = position_;
  try {
    TBaseParsedToken& token = TakeOperandToken();
    token.Evaluate(*this, info, *aggregate, calcState, options, result);
    // A computation that produced an infinity or NaN without raising is a math fault too.
    if (IsNonFiniteNumber(result)) result.SetError(36);
  } catch (...) {
    result.SetError(ErrorOfCurrentException());
    // The failure may have left the cursor inside this operand: pass over the whole of it, so that
    // the operands before it are read from their own tokens.
    position_ = start;
    SkipNext();
  }
}

void TParsedTokenList::EvaluateNextRef(TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                       TFormulaValue& result) {
  if (!CanTakeOperand(result)) return;
  // Exceptions of reference evaluation reach the nearest enclosing operand evaluation.
  TDepthGuard depth;
  TBaseParsedToken& token = TakeOperandToken();
  token.EvaluateRef(*this, info, calcState, options, result);
}

void TParsedTokenList::SkipNext() {
  if (AtStart()) return;
  PopToken().SkipArguments(*this);
}

void TParsedTokenList::SkipOperands(int32_t count) {
  // Counts the operands still to pass over instead of recursing, so that any nesting is safe.
  int64_t pending = count;
  while (pending > 0 && !AtStart()) {
    --pending;
    pending += PopToken().SkipOperandCount();
  }
}

TParsedTokenList TParsedTokenList::Clone(bool useCache, TFunctionCache* cache) const {
  std::vector<TTokenPtr> copy;
  copy.reserve(size_t(Count()));
  for (const TTokenPtr& token : std::span<const TTokenPtr>(tokens_, size_t(Count()))) {
    if (useCache && cache != nullptr && token->UsesFunctionCache()) {
      copy.push_back(token->CloneWithCache(*cache));
    } else {
      copy.push_back(token->CloneIfMutable());
    }
  }
  TParsedTokenList list(std::move(copy));
  list.TextLength = TextLength;  // the same formula: a binary save checks its length
  return list;
}

bool TParsedTokenList::SameTokens(const TParsedTokenList& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TBaseParsedToken* mine = tokens_[size_t(i)].get();
    const TBaseParsedToken* theirs = other.tokens_[size_t(i)].get();
    if (mine != theirs && !mine->SameToken(theirs)) return false;
  }
  return true;
}

void TParsedTokenList::DeleteCurrentToken() {
  CheckOwnTokens();
  if (position_ < 0 || position_ >= Count()) RaiseCoreError(VxlErr::InternalError);
  const int32_t deleted = position_;
  std::vector<TTokenPtr> kept;
  kept.reserve(size_t(Count()) - 1);
  for (int32_t i = 0; i < Count(); ++i) {
    if (i == deleted) continue;
    // Tokens after the deleted one move down, and so do all their jump positions; tokens before it
    // keep their index and only their jumps past it move.
    tokens_[size_t(i)]->ShiftJumpTargets(i < deleted ? deleted : -1);
    kept.push_back(std::move(tokens_[size_t(i)]));
  }
  Clear();  // releases the deleted token
  TakeOver(kept);
}

void TParsedTokenList::ReplaceCurrentRefToken(int32_t row, int32_t col, int32_t mode) {
  CheckOwnTokens();
  const auto* reference = dynamic_cast<const TBaseRefToken*>(&GetToken(position_));
  if (reference == nullptr) throw EPlatformError(u"Invalid class typecast");
  tokens_[size_t(position_)] = reference->ToAbsoluteToken(row, col, mode);
}

void TParsedTokenList::MakeRelativeReferencesAbsolute(int32_t row, int32_t col, int32_t mode, bool with3d) {
  CheckOwnTokens();
  for (int32_t i = 0; i < Count(); ++i) {
    TTokenPtr& token = tokens_[size_t(i)];
    const TBaseRefToken* reference = token->AsReference();
    if (reference == nullptr || !reference->IsRelative()) continue;
    if (with3d) {
      if (const auto* cell = dynamic_cast<const TRef3dNToken*>(reference)) {
        token = cell->ToAbsolute3dToken(row, col, mode);
        continue;
      }
      if (const auto* area = dynamic_cast<const TArea3dNToken*>(reference)) {
        token = area->ToAbsolute3dToken(row, col, mode);
        continue;
      }
    }
    token = reference->ToAbsoluteToken(row, col, mode);
  }
}

}  // namespace Vexilo
