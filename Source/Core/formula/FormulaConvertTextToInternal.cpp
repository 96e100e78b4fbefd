/*
 * Turns formula text into a list of parsed tokens. Parse runs ParseFormula over the text while the
 * Add methods append one token after another to builder_, and the finished list ends up in
 * result_. lastTokenIndex_ links the steps: it marks the newest token that is neither a
 * parenthesis nor an attribute, so that its class can be changed once the surrounding context is
 * known. The mode setters decide which kind of reference token is built, so they have to run
 * before Parse. When rowNumbers_ is set, the parse also records where row numbers stand in the
 * text and whether the result depended on the workbook.
 */
#include "Core/formula/FormulaConvertTextToInternal.h"

#include <cmath>
#include <optional>

#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/formula/tokens/Ref3dNToken.h"
#include "Core/formula/tokens/RefOperatorTokens.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/formula/RepeatedFormulas.h"
#include "Core/workbook/FormulaParsingWorkbook.h"

namespace Vexilo {

namespace {

// Parentheses and attributes such as spaces are told apart by these ids, because they must not
// count as the last operand.
constexpr int32_t kParenId = 0x15;
constexpr int32_t kAttrId = 0x19;
// The reference, name and function ids carry the class bits 0x20, the reference class; MakeTokenId
// or ChangeTokenClass moves them to another class.
constexpr int32_t kPtgRef = 0x24, kPtgArea = 0x25, kPtgRefErr = 0x2A, kPtgRefN = 0x2C, kPtgAreaN = 0x2D;
constexpr int32_t kPtgRef3d = 0x3A, kPtgArea3d = 0x3B, kPtgRefErr3d = 0x3C;
constexpr int32_t kPtgName = 0x23, kPtgNameX = 0x39, kPtgFunc = 0x21, kPtgFuncVar = 0x22, kPtgArray = 0x20;
constexpr int32_t kCurrentSheetSize = 2;  // relative parts wrap in the current sheet size

}  // namespace

// Takes a base id in the reference class (0x20 to 0x3F) and shifts it: class 0 (value) adds 0x20,
// class 2 (array) adds 0x40, anything else leaves it. So 0x21 becomes 0x41 for a value and 0x61
// for an array.
int32_t MakeTokenId(int32_t baseId, int32_t tokenClass) {
  switch (tokenClass) {
    case 0: return (baseId + 0x20) & 0xFF;
    case 2: return (baseId + 0x40) & 0xFF;
    default: return baseId & 0xFF;
  }
}

// The reverse of MakeTokenId, reading bits 0x60. Ids 15, 16 and 17 are the intersection, union and
// range operators: they have no class bits but yield references, so they report class 1. Other ids
// without class bits count as values.
int32_t TokenClassOfId(int32_t id) {
  if ((id & 0x60) == 0x20 || id == 15 || id == 16 || id == 17) return 1;
  if ((id & 0x60) == 0x60) return 2;
  return 0;
}

// The workbook may be null. Then there is no function cache, and whatever needs a sheet or an
// outside name raises an error instead of being resolved.
TFormulaConvertTextToInternal::TFormulaConvertTextToInternal(IFormulaParsingWorkbook* workbook, int32_t nameSheet,
                                                             std::u16string_view formulaText, bool raiseOnUnsupported)
    : TBaseFormulaParser(workbook, formulaText, 0, false, nameSheet),
      raiseOnUnsupported_(raiseOnUnsupported),
      cache_(workbook != nullptr ? workbook->GetFunctionCache() : nullptr) {}

// From here on a reference written without a sheet becomes a 3-D reference to sheetName, and a
// lone #REF! becomes an error constant.
void TFormulaConvertTextToInternal::SetSheetMode(std::u16string sheetName) {
  sheetMode_ = true;
  sheetModeName_ = std::move(sheetName);
}

// Sets the cell that relative offsets are measured from. It does not switch on relativeMode_,
// without which the Add methods here store plain coordinates.
void TFormulaConvertTextToInternal::SetBaseCell(int32_t row, int32_t col) {
  BaseRow = row;
  BaseCol = col;
}

// With FileMode set, a local name that cannot be found is added to the workbook as an empty range
// rather than refused, see AddExternalName.
void TFormulaConvertTextToInternal::SetExternalNameMode() {
  FileMode = true;
  IsR1C1 = false;
}

namespace {

// Formulas are parsed one after another: one builder per thread keeps its room from one formula to
// the next. A parse started while another runs on the thread (from a workbook callback) gets its own.
thread_local TParsedTokenListBuilder scratchBuilder;
thread_local bool scratchInUse = false;

}  // namespace

// The old result is dropped first, so a parse that throws leaves result_ empty rather than holding
// the tokens of an earlier run.
void TFormulaConvertTextToInternal::Parse() {
  lastTokenIndex_ = -1;
  hasUnsupported_ = false;
  result_.reset();
  std::optional<TParsedTokenListBuilder> own;
  // Only the parse that found the flag clear may clear it again. A nested parse uses its own
  // builder and leaves the flag set, since the outer one is still filling the shared builder.
  const bool useScratch = !scratchInUse;
  TParsedTokenListBuilder& builder = useScratch ? scratchBuilder : own.emplace();
  scratchInUse = true;
  builder_ = &builder;
  try {
    ParseFormula();
    result_ = std::make_unique<TParsedTokenList>(builder.ToTokenList());
  } catch (...) {
    // The thread's builder outlives this call, so tokens of the failed formula must go before the
    // next parse uses it.
    builder.Clear();
    builder_ = nullptr;
    if (useScratch) scratchInUse = false;
    throw;
  }
  builder_ = nullptr;
  if (useScratch) scratchInUse = false;
  result_->TextLength = int32_t(FormulaText().size());
}

// ---- adding tokens ------------------------------------------------------------------------------

void TFormulaConvertTextToInternal::AddToken(TTokenPtr token) {
  EmitPendingSpace();
  AddTokenRaw(std::move(token));
}

void TFormulaConvertTextToInternal::AddTokenRaw(TTokenPtr token) {
  const int32_t id = token->GetTokenId();
  // The index is read before Add, so it is the position the new token will get. For "(A1)" the
  // reference is token 0 and the parenthesis token 1, yet the last index stays 0, and a later
  // class change reaches the reference.
  if (id != kParenId && id != kAttrId) lastTokenIndex_ = builder_->Count();
  builder_->Add(std::move(token));
}

// Goes straight to AddTokenRaw, since AddToken would first emit the pending space. Without a cache
// each space gets a token of its own.
void TFormulaConvertTextToInternal::AddSpace(int32_t count, int32_t kind) {
  if (cache_ != nullptr) return AddTokenRaw(TTokenPtr(&cache_->GetSpaceToken(kind, count, false)));
  AddTokenRaw(TTokenPtr(new TAttrSpaceToken(kind, count, false)));
}

void TFormulaConvertTextToInternal::AddInt(int32_t value) { AddToken(TIntDataToken::Make(value)); }

void TFormulaConvertTextToInternal::AddNumber(double value) {
  // Whole numbers from 0 to 65535 fit the two-byte integer token. 65536, -1 and 1.5 fail a test
  // here and are stored as doubles.
  if (value >= 0 && value <= 65535 && std::floor(value) == value) return AddInt(int32_t(value));
  AddToken(TTokenPtr(new TNumDataToken(value)));
}

void TFormulaConvertTextToInternal::AddString(std::u16string_view text) {
  const bool check = Workbook != nullptr && Workbook->CheckStringConstantLength();
  // Whether a long constant is refused is the workbook's setting, not the text's.
  if (int32_t(text.size()) > MaxFormulaStringLength()) NoteNotRepeatable();
  AddToken(TTokenPtr(new TStrDataToken(std::u16string(text), check, FormulaText())));
}

void TFormulaConvertTextToInternal::AddBoolean(bool value) { AddToken(TTokenPtr(new TBoolDataToken(value))); }

void TFormulaConvertTextToInternal::AddError(int32_t code) { AddToken(TTokenPtr(new TErrDataToken(code))); }

void TFormulaConvertTextToInternal::AddName(int32_t nameIndex) {
  NoteNotRepeatable();
  // Lookups count names from 0, with a negative index for none, while the token counts from 1:
  // index 0 is stored as 1.
  AddToken(TTokenPtr(new TNameToken(kPtgName, nameIndex + 1)));
}

void TFormulaConvertTextToInternal::AddNameX(int32_t externSheet, int32_t nameIndex) {
  NoteNotRepeatable();
  AddToken(TTokenPtr(new TNameXToken(kPtgNameX, nameIndex + 1, externSheet)));
}

// Resolves a name written with a sheet or book prefix. A local one is looked up among the
// workbook's own names, any other is registered under its extern sheet. Both indexes start at -1,
// so a null workbook and a failed lookup end in the same error, which quotes the text as
// sheet!name.
void TFormulaConvertTextToInternal::AddExternalName(std::u16string_view sheet, std::u16string_view name) {
  NoteNotRepeatable();
  int32_t externSheet = -1, index = -1;
  if (Workbook != nullptr) {
    int32_t sheetIndex = 0;
    bool isLocal = false;
    externSheet = Workbook->ParseExternSheetReference(sheet, false, sheetIndex, isLocal, macroSheet_, FileMode);
    if (isLocal) {
      bool isBuiltIn = false;
      const std::u16string mapped = BuiltInNameFromText(name, isBuiltIn);
      index = FindName(mapped, sheetIndex, true);
      // No sheet ([0]!Name): a name of the workbook itself, the same as written without a prefix.
      const bool ownName = sheetIndex == 0;
      if (index < 0 && FileMode) index = Workbook->AddEmptyNamedRange(mapped, sheetIndex, ownName ? 0 : 12);
      if (ownName && index >= 0) return AddName(index);
    } else {
      index = Workbook->AddExternSheetName(externSheet, name);
    }
  }
  if (index < 0 || externSheet < 0) {
    std::u16string text(sheet);
    text += u'!';
    text += name;
    RaiseCoreError(VxlErr::InvalidExternalCell, {text});
  }
  AddNameX(externSheet, index);
}

// Extern sheet indexes belong to one workbook, so a formula that uses one is marked as not
// repeatable. Callers ask for the index before adding their token, so an error here leaves no
// half-built reference behind.
int32_t TFormulaConvertTextToInternal::ExternSheetOf(std::u16string_view sheet) {
  NoteNotRepeatable();
  if (Workbook == nullptr) RaiseCoreError(VxlErr::InvalidCell, {sheet});
  return Workbook->GetExternSheetIndex(sheet, FileMode, macroSheet_);
}

void TFormulaConvertTextToInternal::AddRef(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  if (sheetMode_) return AddRef3d(sheetModeName_, row, col, rowAbsolute, colAbsolute);
  if (relativeMode_) {
    // The row is noted all the same: a relative token holds an offset, which a record kept with it
    // does not match, and the same token made absolute for its cell holds the row (a typed formula).
    AddToken(TTokenPtr(new TRefNToken(kPtgRefN, kCurrentSheetSize, rowAbsolute ? row : row - BaseRow,
                                      colAbsolute ? col : col - BaseCol, rowAbsolute, colAbsolute)));
  } else {
    AddToken(TTokenPtr(new TRefToken(kPtgRef, row, col, rowAbsolute, colAbsolute)));
  }
  // Has to follow AddToken, because the note stores lastTokenIndex_ as the token that holds the
  // row.
  NoteRowNumber(0, TRowNumberAt::CellRow);
}

void TFormulaConvertTextToInternal::AddRefErr() {
  // A formula of no cell (a defined name's) holds "#REF!" written alone as the error itself: it names
  // no sheet whose reference went ("ROWS(#REF!)" where a table was deleted).
  if (sheetMode_) return AddError(kErrorRef);
  AddToken(TTokenPtr(new TRefToken(kPtgRefErr, 0, 0, false, false)));
}

// Each bound is shifted on its own, so mixed areas work. With base row 10, a relative first row 5
// becomes -5 while an absolute last row 12 stays 12.
TAreaBounds TFormulaConvertTextToInternal::OffsetFromBase(TAreaBounds a) const {
  if (!a.FirstRowAbsolute) a.FirstRow -= BaseRow;
  if (!a.FirstColAbsolute) a.FirstCol -= BaseCol;
  if (!a.LastRowAbsolute) a.LastRow -= BaseRow;
  if (!a.LastColAbsolute) a.LastCol -= BaseCol;
  return a;
}

void TFormulaConvertTextToInternal::AddArea(const TAreaBounds& a) {
  if (sheetMode_) return AddArea3d(sheetModeName_, a);
  if (relativeMode_) AddToken(TTokenPtr(new TAreaNToken(kPtgAreaN, kCurrentSheetSize, OffsetFromBase(a))));
  else AddToken(TTokenPtr(new TAreaToken(kPtgArea, a)));
  NoteRowNumber(0, TRowNumberAt::AreaFirstRow);
  NoteRowNumber(1, TRowNumberAt::AreaLastRow);
}

// No row number is noted for 3-D references: ExternSheetOf has already marked the formula as not
// repeatable.
void TFormulaConvertTextToInternal::AddRef3d(std::u16string_view sheet, int32_t row, int32_t col, bool rowAbsolute,
                                             bool colAbsolute) {
  const int32_t externSheet = ExternSheetOf(sheet);
  if (relativeMode_) {
    AddToken(TTokenPtr(new TRef3dNToken(kPtgRef3d, kCurrentSheetSize, externSheet, rowAbsolute ? row : row - BaseRow,
                                        colAbsolute ? col : col - BaseCol, rowAbsolute, colAbsolute)));
    return;
  }
  AddToken(TTokenPtr(new TRef3dToken(kPtgRef3d, externSheet, row, col, rowAbsolute, colAbsolute)));
}

void TFormulaConvertTextToInternal::AddRef3dErr(std::u16string_view sheet) {
  const int32_t externSheet = ExternSheetOf(sheet);
  AddToken(TTokenPtr(new TRef3dToken(kPtgRefErr3d, externSheet, 0, 0, false, false)));
}

void TFormulaConvertTextToInternal::AddArea3d(std::u16string_view sheet, const TAreaBounds& a) {
  const int32_t externSheet = ExternSheetOf(sheet);
  if (relativeMode_) {
    AddToken(TTokenPtr(new TArea3dNToken(kPtgArea3d, kCurrentSheetSize, externSheet, OffsetFromBase(a))));
    return;
  }
  AddToken(TTokenPtr(new TArea3dToken(kPtgArea3d, externSheet, a)));
}

void TFormulaConvertTextToInternal::AddTableReference(TTableReference reference) {
  NoteNotRepeatable();
  AddToken(TTokenPtr(new TTableRefToken(TTableRefToken::kTokenId, std::move(reference), tablesInCell_)));
}

void TFormulaConvertTextToInternal::AddParen() { AddToken(TTokenPtr(&ParenToken())); }

// The flag is set before the possible throw, so hasUnsupported_ is true either way. When raising
// is off, a placeholder token keeps the id and parsing goes on.
void TFormulaConvertTextToInternal::AddUnsupported(int32_t id) {
  NoteNotRepeatable();
  hasUnsupported_ = true;
  if (raiseOnUnsupported_) RaiseCoreError(VxlErr::FormulaCannotBeEvaluated, {FormulaText()});
  AddToken(TTokenPtr(new TUnsupportedToken(2, id)));
}

void TFormulaConvertTextToInternal::AddRefOperator(int32_t id) {
  TBaseParsedToken* shared = SharedRefOperatorToken(id);
  if (shared == nullptr) return AddUnsupported(id);
  AddToken(TTokenPtr(shared));
}

void TFormulaConvertTextToInternal::AddOperator(int32_t id) {
  TBaseParsedToken* shared = SharedOperatorToken(id);
  if (shared == nullptr) return AddUnsupported(id);
  AddToken(TTokenPtr(shared));
}

void TFormulaConvertTextToInternal::AddFunction(const TCellFunctionData& function, int32_t argCount) {
  if (function.IsFuture) NoteNotRepeatable();  // its defined name was looked up or added
  // A function with a fixed argument count needs no count in its token. Newer functions take the
  // variable form even when their count is fixed, as they are written as function 255 with the
  // name as an extra first argument.
  const bool variable = function.MaxArgCount() != function.MinArgs || function.IsFuture;
  const int32_t tokenId = MakeTokenId(variable ? kPtgFuncVar : kPtgFunc, function.ReturnClass);
  AddToken(GetFunctionToken(tokenId, function, argCount, cache_));
}

void TFormulaConvertTextToInternal::AddMissingArg() { AddToken(TTokenPtr(&MissingArgToken())); }

void TFormulaConvertTextToInternal::AddArray(TFormulaArrayPtr values) {
  AddToken(TTokenPtr(new TArrayDataToken(MakeTokenId(kPtgArray, 2), std::move(values))));
}

void TFormulaConvertTextToInternal::NoteRowNumber(int32_t which, uint8_t field) {
  const TRowDigits& digits = RowDigits[which];
  // Does nothing when no record is wanted or when the reference had no row digits in the text.
  if (rowNumbers_ == nullptr || digits.At < 0) return;
  TRowNumberAt row;
  row.At = uint32_t(digits.At);
  row.Length = uint32_t(digits.Count);
  row.Token = lastTokenIndex_;
  row.Field = TRowNumberAt::TField(field);
  rowNumbers_->Rows.push_back(row);
}

void TFormulaConvertTextToInternal::NoteNotRepeatable() {
  if (rowNumbers_ != nullptr) rowNumbers_->Repeatable = false;
}

// ---- token classes ------------------------------------------------------------------------------

void TFormulaConvertTextToInternal::FixLastTokenClass(int32_t kind, const TParseState& state, bool keepArray) {
  // Without an operand there is nothing to classify, so the character just before the parse
  // position is reported, or a space at the very start.
  if (lastTokenIndex_ < 0) {
    const int32_t p = int32_t(FormulaText().size() - RemainingText().size());
    const char16_t before = p > 0 ? FormulaText()[size_t(p - 1)] : u' ';
    RaiseCoreError(VxlErr::FormulaUnexpectedCharacter, {std::u16string(1, before), p, FormulaText()});
  }
  const int32_t current = TokenClassOfId(builder_->GetToken(lastTokenIndex_).GetTokenId());
  // A forced array counts only inside a nested level; at level 0 the normal class rules apply.
  const bool arrayContext = state.ForceArray && state.Level > 0;
  switch (kind) {
    // Kind 0 wants a value: references are turned into values, and an array survives only with
    // keepArray. Kind 1 accepts references, so only a value in a forced array context changes.
    // Kind 2 always makes an array.
    case 0:
      if (arrayContext) return ChangeTokenClass(lastTokenIndex_, 2);
      if (keepArray && current == 2) return;
      return ChangeTokenClass(lastTokenIndex_, 0);
    case 1:
      if (arrayContext && current == 0) ChangeTokenClass(lastTokenIndex_, 2);
      return;
    case 2:
      return ChangeTokenClass(lastTokenIndex_, 2);
    default:
      return;
  }
}

void TFormulaConvertTextToInternal::ChangeTokenClass(int32_t index, int32_t tokenClass) {
  TBaseParsedToken& token = builder_->GetToken(index);
  const int32_t id = token.GetTokenId();
  if ((id & 0x60) == 0) return;  // operators and attributes carry no class
  // Only the two class bits are replaced. The reference 0x24 becomes 0x44 as a value and 0x64 as
  // an array.
  const int32_t bits = tokenClass == 0 ? 0x40 : tokenClass == 1 ? 0x20 : 0x60;
  const int32_t newId = (id & ~0x60) | bits;
  if (newId == id) return;
  TBaseParsedToken* changed = token.ChangeTokenId(newId, cache_);
  if (changed != &token) builder_->SetToken(index, TTokenPtr(changed));  // the old hold is released here
}

// Also true after a range, union or intersection operator, whose result is itself a reference.
bool TFormulaConvertTextToInternal::LastTokenIsReference() const {
  return lastTokenIndex_ >= 0 && TokenClassOfId(builder_->GetToken(lastTokenIndex_).GetTokenId()) == 1;
}

const TCellFunctionData* TFormulaConvertTextToInternal::FindFunction(std::u16string_view upperName) {
  return FindFunctionByName(upperName);
}

}  // namespace Vexilo
