#pragma once
// Token lists to formula bytes of binary (BIFF8) workbooks: the token bytes followed by the extra
// data, in the layout TFormulaConvertBiff8ToInternal reads. Jump words are computed from the token
// positions; calls of newer functions are written as function 255 with a "_xlfn." name first.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class TParsedTokenList;
class INameRecordList;

// Which tokens a formula may hold depends on where it is stored.
enum class TFormulaKind : int32_t { Cell = 0, Name = 1, Validation = 2, ConditionalFormat = 3, Chart = 4 };

struct TBiff8FormulaBytes {
  TBytes Data;              // token bytes, then the extra data
  int32_t TokenLength = 0;  // the byte count of the token part (what records store as cce)
  // Tokens the kind does not allow, written as #N/A (the format forces it); callers report a
  // formula with any through ReportReplacedTokens.
  int32_t ReplacedTokens = 0;
  int32_t FirstReplacedTokenId = 0;
  std::u16string FirstReplacedText;  // the first token's text when it is a formula kept as its text
  std::u16string FirstReplacedUnreadable;  // why the parser refused that text, when it did
  TFormulaKind Kind = TFormulaKind::Cell;   // the kind the formula was written for
};

// The tables whose records a binary file writes, for the formulas of those records (a calculated
// column's, a totals cell's), which name a table by its list id in a ptgList token.
class IBiff8ListIds {
 public:
  virtual ~IBiff8ListIds() = default;
  // The list id of the table of that name (empty: the table the formula stands in) and its columns'
  // names, in their order; false for none.
  virtual bool FindListId(std::u16string_view table, uint32_t& listId, std::vector<std::u16string>& columns) const = 0;
};

// names: the workbook's defined names, for the "_xlfn." names of newer functions (nullptr writes
// name index 0: only the size is wanted). The list's position is changed.
TBiff8FormulaBytes ConvertTokensToBiff8(const INameRecordList* names, TParsedTokenList& tokens, TFormulaKind kind);
// A formula of a table's records: each table reference a ptgList naming its table by list id, one
// whose table or column the lists do not know #REF!.
TBiff8FormulaBytes ConvertTableFormulaToBiff8(const INameRecordList* names, TParsedTokenList& tokens,
                                             const IBiff8ListIds& lists);

// Tells the save's report that a formula written to where (a cell, a name, a kind of rule; range the
// rule's first range) lost tokens its record cannot hold, on the sheet being saved; nothing when none
// was replaced.
void ReportReplacedTokens(const TBiff8FormulaBytes& written, std::u16string_view where,
                          std::u16string_view range = {});

// Whether a formula of the kind may hold a token of that base id.
bool IsTokenAllowedInKind(int32_t baseId, TFormulaKind kind);

}  // namespace Vexilo
