#pragma once
// A reference to the cells of a table by its name, its columns and its rows ("Sales[Amount]",
// "Sales[[#Headers],[Amount]:[Tax]]", "[@Amount]" inside the table, "Sales" alone for its data
// rows). The token keeps the names and finds the table through the workbook when it is evaluated,
// so it denotes the table's cells as they are then; what it found is kept while the workbook's
// tables stay as they were. A table or column that is not there reads as #REF!, as do header or
// totals rows the table has not; "#This Row" outside the table's data rows (or in a formula of no
// cell) as #VALUE!.
//
// A package's formula naming tables (a cell's, an array block's, a defined name's, a validation
// rule's) holds these tokens once the workbook's tables are read, as a typed one does; a formula
// kept as its text (KeptTextToken.h) has them while it is evaluated. A .xls formula has no such
// token: a binary save writes the cells the reference denotes in its place.

#include <cstdint>

#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

class TEvaluationTable;
class TParsedTokenList;

class TTableRefToken : public TBaseParsedToken {
 public:
  // The reference-class id (0x58 the value class, 0x78 the array class); a ptg number no binary
  // format gives a token.
  static constexpr int32_t kTokenId = 0x38;

  // inCell: the formula stands in a cell, whose table a reference without a table name means and
  // whose row "#This Row" means; a defined name's formula stands in none.
  TTableRefToken(int32_t tokenId, TTableReference reference, bool inCell)
      : tokenId_(int16_t(tokenId)), inCell_(inCell), reference_(std::move(reference)) {}
  TTokenPtr Clone() const override { return TTokenPtr(new TTableRefToken(tokenId_, reference_, inCell_)); }
  int32_t GetTokenId() const override { return tokenId_; }
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  bool SameToken(const TBaseParsedToken* other) const override;
  // The cells through the aggregate.
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // A CellAddress value: the cell, or the first and the last corner of the cells.
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;

  const TTableReference& Reference() const { return reference_; }
  bool InCell() const { return inCell_; }
  // Names another table or other columns (a table or column renamed): the table is found again.
  void SetReference(TTableReference reference);

 private:
  struct TCells : TTableCells {
    int32_t Sheet = 0;  // 1-based
  };
  // The cells the reference denotes for the evaluation; the error code when none.
  int32_t Resolve(TWorkbookInfo& info, TCells& cells);
  // The table and columns for the formula's cell, found again when the workbook's tables changed.
  void Find(TWorkbookInfo& info, int32_t row, int32_t col);

  int16_t tokenId_;
  bool inCell_;
  TTableReference reference_;
  // What Find found, for the version of the workbook's tables and the cell it was asked for.
  uint64_t version_ = 0;
  int32_t foundSheet_ = -1, foundRow_ = -1, foundCol_ = -1;
  const TEvaluationTable* table_ = nullptr;
  int32_t firstColumn_ = -1, lastColumn_ = -1;  // -1: every column
  bool columnMissing_ = false;
};

// The token as a table reference; nullptr for any other token.
const TTableRefToken* AsTableRefToken(const TBaseParsedToken& token);
TTableRefToken* AsTableRefToken(TBaseParsedToken& token);
// Whether the formula's tokens hold a table reference.
bool HoldsTableReference(const TParsedTokenList& tokens);

}  // namespace Vexilo
