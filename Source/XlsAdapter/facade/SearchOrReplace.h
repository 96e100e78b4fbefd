#pragma once
// Finding and replacing values on a workbook's active sheet. One scan visits the cells of a block
// by rows (only the stored cells) or by columns (every position), and one test decides whether a
// cell matches; a search stops at the first match, a replace visits every one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

class TExcelFile;
class TReplaceAction;

class TSearchOrReplace {
 public:
  TSearchOrReplace(bool dates1904, const TCellValue& searchValue, bool caseInsensitive, bool searchInFormulas,
                   bool wholeCellOnly);
  virtual ~TSearchOrReplace() = default;

  // Whether the cell (1-based) matches; what a match does is Found's. True stops the scan.
  virtual bool Test(TExcelFile& workbook, const TCellValue& value, int32_t col, int32_t row);
  // The scan ended without a stop.
  virtual void NotFound() = 0;
  // partial: the search text is only part of the cell's text. True stops the scan.
  virtual bool Found(TExcelFile& workbook, const TCellValue& value, bool partial, int32_t col, int32_t row) = 0;
  // Whether Found may change the sheet's cells (the scan then finds its place again after each).
  virtual bool ChangesCells() const { return false; }

  // The block (a null range: the used part of the sheet) from after start (empty: its first
  // cell), by rows or by columns.
  void Scan(TExcelFile& workbook, const TXlsCellRange& range, const TCellAddress& start, bool byColumns);

 protected:
  bool CaseInsensitive() const { return caseInsensitive_; }
  bool SearchInFormulas() const { return searchInFormulas_; }
  const std::u16string& ValueText() const { return valueText_; }
  // The cell's own number format shows dates and times.
  static bool HasDateFormat(TExcelFile& workbook, int32_t row, int32_t col);

 private:
  // Whether the sought text is inside the cell's text (ignoring case when asked).
  bool Contains(std::u16string_view text);
  bool WholeCellMatch(TExcelFile& workbook, const TCellValue& value, int32_t col, int32_t row) const;
  void ScanByRows(TExcelFile& workbook, int32_t top, int32_t left, int32_t bottom, int32_t right, int32_t startRow,
                  int32_t startCol);
  void ScanByColumns(TExcelFile& workbook, int32_t top, int32_t bottom, int32_t right, int32_t startRow,
                     int32_t startCol);

  bool dates1904_;
  TCellValue searchValue_;
  bool searchIsDate_ = false;
  std::optional<std::u16string> searchText_;  // the text of a string search
  int32_t mode_;                              // string comparison: 3 ignoring case, 2 exactly
  bool caseInsensitive_, searchInFormulas_, wholeCellOnly_;
  std::u16string valueText_;
  std::u16string soughtForm_;                // the text Contains looks for
  std::u16string cellText_, upperCellText_;  // reused for every cell of a scan
};

// Finds the first match: its cell, empty when there is none.
class TSearch final : public TSearchOrReplace {
 public:
  using TSearchOrReplace::TSearchOrReplace;
  bool Test(TExcelFile& workbook, const TCellValue& value, int32_t col, int32_t row) override;
  void NotFound() override { cell_.Clear(); }
  bool Found(TExcelFile& workbook, const TCellValue& value, bool partial, int32_t col, int32_t row) override;
  const TCellAddress& Cell() const { return cell_; }

 private:
  TCellAddress cell_;
};

// Replaces every match, a whole value by the replacement or the matched text inside the cell's;
// the handler sees each new value first and may change or cancel it. Cancelled ones count too.
class TReplace final : public TSearchOrReplace {
 public:
  using THandler = std::function<void(TReplaceAction&)>;
  TReplace(bool dates1904, const TCellValue& searchValue, const TCellValue& replacement, bool caseInsensitive,
           bool searchInFormulas, bool wholeCellOnly, THandler handler);
  void NotFound() override {}
  bool Found(TExcelFile& workbook, const TCellValue& value, bool partial, int32_t col, int32_t row) override;
  bool ChangesCells() const override { return true; }
  int32_t Count() const { return count_; }

 private:
  TCellValue replacement_;
  std::u16string replacementText_;
  int32_t count_ = 0;
  THandler handler_;
};

}  // namespace Vexilo
