#include "Core/formula/tokens/NameToken.h"

#include <string>

#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// The names in evaluation on this thread, innermost first. A name formula met again for the same
// cell is a cycle. The same formula may legitimately be in evaluation twice for different cells (a
// relative name whose cell reads a cell that uses the name), which is why the cell takes part.
struct TNameFrame {
  const TParsedTokenList* Formula;
  const TWorkbookInfo* Info;
  const TNameFrame* Outer;
};
thread_local const TNameFrame* namesInEvaluation = nullptr;

// Names that use other names more than once can stand for an expression of exponential size (N1 =
// N2 + N2, N2 = N3 + N3, ...). The name formulas one outermost name evaluation may go through are
// counted; past the limit a name is not available (#N/A), as an evaluation nested too deep is.
constexpr int64_t kMaxNameEvaluations = 100000;
thread_local int64_t nameEvaluations = 0;

bool SameContext(const TWorkbookInfo& a, const TWorkbookInfo& b) {
  return a.Workbook == b.Workbook && a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col &&
         a.RowOffset == b.RowOffset && a.ColOffset == b.ColOffset;
}

bool IsInEvaluation(const TParsedTokenList& formula, const TWorkbookInfo& info) {
  for (const TNameFrame* frame = namesInEvaluation; frame != nullptr; frame = frame->Outer) {
    if (frame->Formula == &formula && SameContext(*frame->Info, info)) return true;
  }
  return false;
}

// Keeps a name formula on the chain, and its walk position, while it is evaluated: an evaluation
// of the same formula for another cell may be running further out, halfway through the list.
class TNameEvaluationScope {
 public:
  TNameEvaluationScope(TParsedTokenList& formula, const TWorkbookInfo& info)
      : formula_(formula), position_(formula.GetPosition()), frame_{&formula, &info, namesInEvaluation} {
    namesInEvaluation = &frame_;
  }
  ~TNameEvaluationScope() {
    namesInEvaluation = frame_.Outer;
    formula_.SetPosition(position_);
  }
  TNameEvaluationScope(const TNameEvaluationScope&) = delete;
  TNameEvaluationScope& operator=(const TNameEvaluationScope&) = delete;

 private:
  TParsedTokenList& formula_;
  int32_t position_;
  TNameFrame frame_;
};

// The shared rules of a name of this workbook (or an add-in function) once the workbook answered.
TParsedTokenList* ResolveOwnName(const TWorkbookInfo& info, TParsedTokenList* formula, const std::u16string& text,
                                 bool missing, bool isFunction, TFormulaValue& result) {
  if (missing) {
    result.SetError(kErrorNA);
    return nullptr;
  }
  if (!text.empty()) {
    // A function or macro name: a user-defined function learns its own name this way.
    int32_t location = 0;
    if (isFunction && info.Workbook->IsUserDefinedFunction(text, location)) {
      result.SetString(text);
      return nullptr;
    }
    info.ReportUnsupportedFormula(isFunction ? kUnsupportedFunction : kUnresolvedReference, text);
    result.SetError(kErrorNA);
    return nullptr;
  }
  if (formula == nullptr || formula->IsEmpty()) {
    result.SetError(kErrorName);
    return nullptr;
  }
  return formula;
}

}  // namespace

const TParsedTokenList* NameFormulaInEvaluation() {
  return namesInEvaluation != nullptr ? namesInEvaluation->Formula : nullptr;
}

void EvaluateNameFormula(TParsedTokenList& formula, TWorkbookInfo& info, TBaseAggregate* aggregate,
                         TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (IsInEvaluation(formula, info)) {
    info.ReportUnsupportedFormula(kCircularReference, u"");
    return result.SetError(kErrorName);
  }
  if (namesInEvaluation == nullptr) nameEvaluations = 0;
  if (++nameEvaluations > kMaxNameEvaluations) return result.SetError(kErrorNA);
  TNameEvaluationScope scope(formula, info);
  if (aggregate == nullptr) formula.EvaluateRef(info, calcState, options, result);
  else formula.EvaluateWithAggregate(info, aggregate, calcState, options, result);
}

TBaseParsedToken* TNameToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  TokenId = newId;
  return this;
}

bool TNameToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TNameToken*>(other);
  return o->TokenId == TokenId && o->NameIndex == NameIndex;
}

void TNameToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  EvaluateName(info, &aggregate, calcState, options, result);
}

void TNameToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                             TFormulaValue& result) {
  EvaluateName(info, nullptr, calcState, options, result);
}

void TNameToken::EvaluateName(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                              uint8_t options, TFormulaValue& result) {
  if (info.Workbook == nullptr) return result.SetError(kErrorNA);
  std::unique_ptr<TWorkbookInfo> nameContext;
  TParsedTokenList* formula = GetNameFormula(info, aggregate != nullptr ? *aggregate : ErrorAggregate(), calcState,
                                             options, result, nameContext);
  if (formula != nullptr)
    EvaluateNameFormula(*formula, nameContext ? *nameContext : info, aggregate, calcState, options, result);
}

TParsedTokenList* TNameToken::GetNameFormula(TWorkbookInfo& info, TBaseAggregate&, TCalcState&, uint8_t,
                                             TFormulaValue& result, std::unique_ptr<TWorkbookInfo>&) {
  std::u16string text;
  bool missing = false;
  bool isFunction = false;
  TParsedTokenList* formula = info.Workbook->GetNamedRangeTokens(NameIndex, text, missing, isFunction);
  return ResolveOwnName(info, formula, text, missing, isFunction, result);
}

bool TNameXToken::SameToken(const TBaseParsedToken* other) const {
  return TNameToken::SameToken(other) && static_cast<const TNameXToken*>(other)->ExternSheet == ExternSheet;
}

TParsedTokenList* TNameXToken::GetNameFormula(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                              uint8_t options, TFormulaValue& result,
                                              std::unique_ptr<TWorkbookInfo>& nameContext) {
  bool missing = false;
  bool isFunction = false;
  int32_t sheetScope = -1;
  std::u16string nameText;
  std::u16string fileName;
  TParsedTokenList* formula = info.Workbook->GetNamedRangeTokensByRef(ExternSheet, NameIndex, missing, isFunction,
                                                                      sheetScope, nameText, fileName);
  if (missing || isFunction || fileName.empty()) {
    return ResolveOwnName(info, formula, nameText, missing, isFunction, result);
  }

  IEvaluationWorkbook* other = info.Workbook->GetLinkedFile(fileName);
  if (other == nullptr) {
    // The values the file keeps of the book's cells stand for the book, as for a reference to its
    // cells; a name defined otherwise (a constant, a formula, nothing) cannot be evaluated there.
    if (IEvaluationWorkbook* cached = info.Workbook->GetCachedLinkedFile(ExternSheet)) {
      std::u16string cachedText;
      bool cachedMissing = false;
      bool cachedFunction = false;
      if (TParsedTokenList* cachedFormula = cached->GetNamedRangeTokens(NameIndex, cachedText, cachedMissing, cachedFunction)) {
        nameContext = info.Clone();
        nameContext->Workbook = cached;
        nameContext->Sheet = sheetScope >= 0 ? sheetScope + 1 : 1;
        nameContext->RowOffset = nameContext->ColOffset = 0;
        return cachedFormula;
      }
    }
    info.ReportUnsupportedFormula(kUnresolvedReference, fileName);
    result.SetError(kErrorNA);
    return nullptr;
  }
  const int32_t index = other->FindNamedRange(nameText, sheetScope);
  if (index < 1) {
    result.SetError(kErrorRef);
    return nullptr;
  }
  TCellValue value;
  other->EvaluateNamedRange(index, sheetScope, value, options, calcState, aggregate);
  result = value.ToFormulaValue();
  return nullptr;
}

}  // namespace Vexilo
