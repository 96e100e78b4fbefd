#pragma once
// Formula bytes of binary (BIFF8) workbooks to token lists: the token bytes (rgce, cce bytes long)
// followed by their extra data (rgcb: array constants and memory areas, in the order of their
// tokens). Every read stays inside the token bytes or, for extra data, inside the given bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

class IEvaluationWorkbook;
class TFunctionCache;
class INameRecordList;
struct TRowNumberRecord;

// The tables a binary file's own table records define, which the formulas of those records (a
// calculated column's, a totals cell's) name by list id in ptgList tokens; cell formulas of a
// binary file name none.
class IBiff8TableLists {
 public:
  virtual ~IBiff8TableLists() = default;
  // The name of the table of that list id and its columns' names, in their order; false for none.
  virtual bool FindList(uint32_t listId, std::u16string& name, std::vector<std::u16string>& columns) const = 0;
};

struct TBiff8FormulaTokens {
  TParsedTokenList Tokens;
  bool HasAggregate = false;  // calls AGGREGATE (function 515)
  bool HasSubtotal = false;   // calls SUBTOTAL (function 344)
  // The bytes could not be read and the workbook is in recovery mode: Tokens is empty, and the
  // caller keeps the formula's bytes as read so that they are written back unchanged.
  bool Unreadable = false;
  // Bytes read from the start: the tokens and the extra data their tokens took. Records that store
  // fields after a formula find them here.
  int32_t ConsumedLength = 0;
};

class TFormulaConvertBiff8ToInternal {
 public:
  void Init();
  // workbook: its defined names resolve "_xlfn." names, its recovery mode turns unreadable bytes into
  // an empty formula (reported to the error trace) instead of XlsErr 8; may be null. row and col are
  // the formula's cell (0-based) for the message, -1 without a cell. relative3d: 3-D references are
  // read as relative tokens (names, shared formulas, conditional formats, validation);
  // tableInObject: ptgTbl is a drawing-object formula's.
  TBiff8FormulaTokens Convert(IEvaluationWorkbook* workbook, int32_t row, int32_t col, TFunctionCache* cache,
                              bool tableInObject, bool relative3d, std::span<const uint8_t> data, int32_t start,
                              int32_t length);

  bool TableInObject = false;
  bool Relative3d = false;
  TFunctionCache* Cache = nullptr;
  // The defined names that resolve "_xlfn." names when the workbook gives none (a workbook's globals
  // while they load, before any workbook object exists).
  const INameRecordList* Names = nullptr;
  // The list a newer function called through an external "_xlfn." name adds its defined name to
  // (the names of the workbook being loaded), so that a binary save can store the call; may be null.
  INameRecordList* NewFunctionNames = nullptr;
  // Notes where the row words of plain references stand (from the start of the data) and whether
  // the reading took more than the bytes (RepeatedFormulas.h); may be null.
  TRowNumberRecord* RowNumbers = nullptr;
  // The tables ptgList tokens name (read as table references); without them such a token cannot be
  // read.
  const IBiff8TableLists* TableLists = nullptr;
};

// Convert with table-in-object mode off, the flags dropped.
TParsedTokenList ConvertBiff8ToTokens(IEvaluationWorkbook* workbook, int32_t row, int32_t col, TFunctionCache* cache,
                                      bool relative3d, int32_t length, int32_t start, std::span<const uint8_t> data);

}  // namespace Vexilo
