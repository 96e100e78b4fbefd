#pragma once
// Reference texts with optional book, sheet and sheet-range prefixes: A1:B2, Sheet1!A1,
// 'My Sheet'!B:D, Sheet1:Sheet3!2:5, [Book.xlsx]Data!A1 and their R1C1 forms.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

class IEvaluationWorkbook;

struct TParsedReference {
  IEvaluationWorkbook* Workbook = nullptr;  // the workbook the sheets belong to (a linked one for [Book] prefixes)
  int32_t FirstSheet = 0;
  int32_t LastSheet = 0;
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t LastRow = 0;
  int32_t LastCol = 0;
};

// The book and the one or two sheets of a prefix ("Sheet1", "Sheet1:Sheet3", "[Book]Sheet1"),
// looked up in the workbook or in the linked workbook the book names.
bool ResolveSheetRange(IEvaluationWorkbook* workbook, std::u16string_view text, IEvaluationWorkbook*& resolvedWorkbook,
                       int32_t& lastSheet, int32_t& firstSheet);

// mode 0 reads A1, mode 1 R1C1 with the one-based base cell. A text without a sheet prefix uses
// defaultSheet for both sheets (-1 for none); a prefix needs a workbook. Corners stay as written.
bool TryParseReferenceTextEx(IEvaluationWorkbook* workbook, std::u16string_view text, int32_t defaultSheet, int32_t mode,
                             int32_t baseRow, int32_t baseCol, TParsedReference& result);
bool TryParseReferenceText(IEvaluationWorkbook* workbook, std::u16string_view text, int32_t defaultSheet,
                           TParsedReference& result);
// Engine error 23 with the text when the text is no reference.
void ParseReferenceText(IEvaluationWorkbook* workbook, std::u16string_view text, int32_t defaultSheet,
                        TParsedReference& result);

// B:D or 2:5 (each piece may start with "$"): whole columns or rows in ascending order.
bool ParseFullRowsOrColumns(std::u16string_view first, std::u16string_view second, TParsedReference& result);
bool IsColumnLetters(std::u16string_view text);
bool IsRowNumber(std::u16string_view text);

}  // namespace Vexilo
