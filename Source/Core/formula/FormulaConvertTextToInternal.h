#pragma once
// Formula text to tokens: the concrete formula parser. Each recognised token becomes the engine's
// token object with its binary token id and class bits; references become relative (measured from
// the base cell) or 3-D (bound to one sheet) when asked; sheets and external names are resolved
// through the workbook; function and white-space tokens are shared through the workbook's cache.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/formula/FormulaParser.h"
#include "Core/formula/tokens/TokenListBuilder.h"

namespace Vexilo {

class TFunctionCache;
struct TRowNumberRecord;

// The class a defined name's formula is read in: a name refers to cells, and Excel stores the
// reference it stands for in the reference class (a name of one range holds ptgArea3d 0x3B).
inline constexpr int32_t kNameFormulaClass = 1;

// The token id of a base id (the reference-class form) for a class: 0 value, 1 reference, 2 array.
int32_t MakeTokenId(int32_t baseId, int32_t tokenClass);
// 1 reference (class bits 0x20, or the reference operators 15, 16, 17), 2 array, else 0 value.
int32_t TokenClassOfId(int32_t id);

class TFormulaConvertTextToInternal : public TBaseFormulaParser {
 public:
  // nameSheet: the 1-based sheet whose local names are visible (-1 for none). With
  // raiseOnUnsupported an operator the engine cannot evaluate is engine error 19.
  TFormulaConvertTextToInternal(IFormulaParsingWorkbook* workbook, int32_t nameSheet,
                                std::u16string_view formulaText, bool raiseOnUnsupported = false);

  // References become relative tokens measured from the base cell.
  void SetRelativeMode(bool relative) { relativeMode_ = relative; }
  // Every plain reference becomes a 3-D reference to the named sheet.
  void SetSheetMode(std::u16string sheetName);
  // The class the whole formula is read in: 0 value, 1 reference, 2 array.
  void SetFormulaClass(int32_t formulaClass) { ResultClass = formulaClass; }
  // Table references become table reference tokens (TableRefToken.h); inCell tells whether the
  // formula stands in a cell (a defined name's does not).
  void SetTableReferences(bool inCell) {
    ReadTableReferences = true;
    tablesInCell_ = inCell;
  }
  // References without "$" are absolute.
  void SetDefaultAbsolute(bool absolute) { ForceAbsolute = absolute; }
  // The zero-based cell of the formula (relative tokens, R1C1 offsets).
  void SetBaseCell(int32_t row, int32_t col);
  // The text comes from a file: "_xlfn." accepted, unknown names added; always A1.
  void SetExternalNameMode();
  // A formula of a macro sheet.
  void SetResolveOption() { macroSheet_ = true; }
  void SetAllowBangStart(bool allow) { AllowBangStart = allow; }
  // Notes in the record where the row numbers of plain references stand and whether the parse
  // touched anything but the text (RepeatedFormulas.h); nullptr notes nothing.
  void SetRowNumberRecord(TRowNumberRecord* record) { rowNumbers_ = record; }

  // Parses the text (raising the parser's errors); the list waits for GetParsedTokens.
  void Parse();
  // Hands the list over (once: then null).
  std::unique_ptr<TParsedTokenList> GetParsedTokens() { return std::move(result_); }
  bool HasUnsupported() const { return hasUnsupported_; }

 protected:
  void AddNumber(double value) override;
  void AddString(std::u16string_view text) override;
  void AddBoolean(bool value) override;
  void AddError(int32_t code) override;
  void AddName(int32_t nameIndex) override;
  void AddNameX(int32_t externSheet, int32_t nameIndex) override;
  void AddExternalName(std::u16string_view sheet, std::u16string_view name) override;
  void AddRef(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) override;
  void AddRefErr() override;
  void AddArea(const TAreaBounds& area) override;
  void AddRef3d(std::u16string_view sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) override;
  void AddRef3dErr(std::u16string_view sheet) override;
  void AddArea3d(std::u16string_view sheet, const TAreaBounds& area) override;
  void AddTableReference(TTableReference reference) override;
  void AddSpace(int32_t count, int32_t kind) override;
  void AddParen() override;
  void AddRefOperator(int32_t id) override;
  void AddOperator(int32_t id) override;
  void AddFunction(const TCellFunctionData& function, int32_t argCount) override;
  void AddMissingArg() override;
  void AddArray(TFormulaArrayPtr values) override;
  void FixLastTokenClass(int32_t kind, const TParseState& state, bool keepArray) override;
  bool LastTokenIsReference() const override;
  const TCellFunctionData* FindFunction(std::u16string_view upperName) override;

 private:
  // The bounds with their relative parts as offsets from the base cell.
  TAreaBounds OffsetFromBase(TAreaBounds a) const;
  void AddInt(int32_t value);
  // The pending white space, then the token.
  void AddToken(TTokenPtr token);
  void AddTokenRaw(TTokenPtr token);
  void AddUnsupported(int32_t id);
  void ChangeTokenClass(int32_t index, int32_t tokenClass);
  int32_t ExternSheetOf(std::u16string_view sheet);
  // Notes the row number the base parser read for the token just added, in its field.
  void NoteRowNumber(int32_t which, uint8_t field);
  // The parse depends on more than the text.
  void NoteNotRepeatable();

  bool raiseOnUnsupported_;
  bool hasUnsupported_ = false;
  bool relativeMode_ = false;
  bool sheetMode_ = false;
  bool tablesInCell_ = true;
  bool macroSheet_ = false;
  std::u16string sheetModeName_;
  int32_t lastTokenIndex_ = -1;
  TFunctionCache* cache_;
  TParsedTokenListBuilder* builder_ = nullptr;  // during Parse
  std::unique_ptr<TParsedTokenList> result_;
  TRowNumberRecord* rowNumbers_ = nullptr;
};

}  // namespace Vexilo
