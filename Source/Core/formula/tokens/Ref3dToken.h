#pragma once
// References through the workbook's EXTERNSHEET table (ptgRef3d, ptgArea3d): a cell or a rectangle
// on another sheet, on every sheet of a range of sheets, or in another open workbook.

#include <cstdint>

#include "Core/formula/tokens/RefToken.h"

namespace Vexilo {

// Evaluates a 3-D reference: #REF! when invalid, on a sheet or in a workbook that is not there, or
// off the sheet; #N/A (reported) for a workbook that cannot be found by name and whose cell values
// the formula's workbook does not keep. The offsets of the
// evaluation apply only to a reference to the formula's own sheet.
void Evaluate3dReference(const TBaseRefToken& token, TWorkbookInfo& info, TBaseAggregate* aggregate,
                         TCalcState& calcState, uint8_t options, TFormulaValue& result);

// What a 3-D form adds to a plain reference class: the EXTERNSHEET index.
template <class TPlain>
class T3dReference : public TPlain {
 public:
  template <class... TArgs>
  explicit T3dReference(int32_t externSheet, TArgs... args) : TPlain(args...), ExternSheet(externSheet) {}
  int32_t ExternSheet;

  int32_t GetExternSheet() const override { return ExternSheet; }
  void SetExternSheet(int32_t index) override { ExternSheet = index; }
  bool SameToken(const TBaseParsedToken* other) const override {
    return TPlain::SameToken(other) && static_cast<const T3dReference*>(other)->ExternSheet == ExternSheet;
  }
  // 0x3A to 0x3C, 0x3B to 0x3D (class bits kept); the coordinates stay.
  void MarkInvalid() override {
    if (!this->IsInvalid()) this->TokenId += 2;
  }
  void Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override {
    Evaluate3dReference(*this, info, &aggregate, calcState, options, result);
  }
  // A CellAddress value: one address for a cell on one sheet, else the first corner on the first
  // sheet and the last corner on the last sheet.
  void EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override {
    Evaluate3dReference(*this, info, nullptr, calcState, options, result);
  }
};

class TRef3dToken : public T3dReference<TRefToken> {
 public:
  TRef3dToken(int32_t tokenId, int32_t externSheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute)
      : T3dReference<TRefToken>(externSheet, tokenId, row, col, rowAbsolute, colAbsolute) {}

  TTokenPtr Clone() const override {
    return TTokenPtr(new TRef3dToken(TokenId, ExternSheet, Row, Col, RowAbsolute, ColAbsolute));
  }
};

class TArea3dToken : public T3dReference<TAreaToken> {
 public:
  TArea3dToken(int32_t tokenId, int32_t externSheet, const TAreaBounds& bounds)
      : T3dReference<TAreaToken>(externSheet, tokenId, bounds) {}

  TTokenPtr Clone() const override { return TTokenPtr(new TArea3dToken(TokenId, ExternSheet, Bounds())); }
};

}  // namespace Vexilo
