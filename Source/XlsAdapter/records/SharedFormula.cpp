/*
 * Turns the body of a shared formula into parsed tokens and hands them out per cell. Create
 * converts the body and checks its relative references, the constructor prepares a copy made
 * absolute for the master, and TokensAt picks between that copy and a fresh one. The list owns the
 * results, keyed by master cell.
 */
#include "XlsAdapter/records/SharedFormula.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/tokens/RefNToken.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// Relative references wrap inside the BIFF8 sheet (65536 rows, 256 columns).
constexpr int32_t kBiff8Sheet = 1;

// Every relative token can become an absolute one for a cell.
bool RelativeTokensResolve(const TParsedTokenList& tokens) {
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const TBaseRefToken* reference = tokens.GetToken(i).AsReference();
    if (reference == nullptr || !reference->IsRelative()) continue;
    if (dynamic_cast<const TRefNToken*>(reference) == nullptr && dynamic_cast<const TAreaNToken*>(reference) == nullptr)
      return false;
  }
  return true;
}

}  // namespace

TSharedFormula::TSharedFormula(TParsedTokenList tokens, int32_t masterRow, int32_t masterCol)
    : tokens_(std::move(tokens)), masterRow_(masterRow), masterCol_(masterCol) {
  // Works on a clone because tokens_ must stay relative: TokensAt resolves it again for cells the
  // shared array cannot serve.
  TParsedTokenList atMaster = tokens_.Clone(false, nullptr);
  atMaster.MakeRelativeReferencesAbsolute(masterRow, masterCol, kBiff8Sheet);
  if (!atMaster.CanShareTokens()) return;
  atMaster.MakeShareable(masterRow, masterCol);
  atMaster_ = std::move(atMaster);
}

TParsedTokenList TSharedFormula::TokensAt(int32_t row, int32_t col) const {
  if (atMaster_.ReadsAsMadeAbsoluteAt(row, col, kBiff8Sheet)) return atMaster_.ShareTokens();
  TParsedTokenList tokens = tokens_.Clone(false, nullptr);
  tokens.MakeRelativeReferencesAbsolute(row, col, kBiff8Sheet);
  return tokens;
}

std::unique_ptr<TSharedFormula> TSharedFormula::Create(std::span<const uint8_t> body, INameRecordList* names,
                                                       int32_t masterRow, int32_t masterCol) {
  // The range (rows as words, columns as bytes), a reserved byte and the use count, then cce.
  constexpr size_t kTokensAt = 10;
  // Ranges take 6 bytes, the reserved byte and use count 2, and cce the 2 at offset 8. This check
  // sits outside the try, so a short body raises to the caller, while a conversion error below
  // gives nullptr.
  if (body.size() < kTokensAt)
    RaiseFileValueError(u"the SHRFMLA record holds " + IntToString(int32_t(body.size())) +
                        u" bytes, short of its range and token count");
  try {
    TFormulaConvertBiff8ToInternal converter;
    converter.Names = converter.NewFunctionNames = names;
    TParsedTokenList tokens(
        converter.Convert(nullptr, -1, -1, nullptr, false, true, body, int32_t(kTokensAt), GetUInt16At(body, 8)).Tokens);
    if (!RelativeTokensResolve(tokens)) return nullptr;
    return std::unique_ptr<TSharedFormula>(new TSharedFormula(std::move(tokens), masterRow, masterCol));
  } catch (const EVexiloException&) {
    return nullptr;
  }
}

// The formula must not be null, so a nullptr from Create has to be dropped first. Row 3, column 2
// gives the key 3 * 65536 + 2 = 196610.
void TShrFmlaRecordList::Add(std::unique_ptr<TSharedFormula> formula) {
  const int64_t key = Key(formula->MasterRow(), formula->MasterCol());
  formulas_.try_emplace(key, std::move(formula));
}

// The list keeps ownership; the pointer survives later Add calls but not Clear.
const TSharedFormula* TShrFmlaRecordList::TryGetFormula(int32_t masterRow, int32_t masterCol) const {
  const auto it = formulas_.find(Key(masterRow, masterCol));
  return it != formulas_.end() ? it->second.get() : nullptr;
}

}  // namespace Vexilo
