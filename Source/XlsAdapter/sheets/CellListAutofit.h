#pragma once
// Autofit over one sheet's cells: measures the display text of every cell asked for, keeps the
// largest need per row or column, adjusts it by the caller's settings (or the row's or column's
// own) and stores it; then shares out what merged blocks still miss. Texts, formats, merged
// blocks and sizes are read through the workbook object, whose active sheet must be the one that
// owns the cells. Rows and columns are numbered from 1 here, as the workbook object numbers them.
//
// A row takes part when it is stored: it has a ROW record or cells (this storage keeps no record
// for a row of default height and format, though its cells still need room).

#include <cstdint>

namespace Vexilo {

class TCellList;
class TColInfoList;
class TExcelFile;
class TMultipleCellAutofitList;

struct TAutofitAdjustment {
  double Factor = 1;  // applied when not 1 and not negative
  int32_t Added = 0;
  int32_t Minimum = 0;  // negative: the current size
  int32_t Maximum = 0;  // 0: none; negative: the current size
  int32_t MergedMode = 0;
};

class TCellListAutofit {
 public:
  // widthScale, heightScale: column-width units and twips per point of measured text. columns may
  // be null for a sheet without column settings.
  TCellListAutofit(TExcelFile& workbook, TCellList& cells, TColInfoList* columns, double widthScale,
                   double heightScale);

  // Rows firstRow..lastRow from the cells in columns firstCol..lastCol (lastCol < 1: all).
  // useRowSettings: only rows carrying an autofit mark, each with its own settings where set.
  void RecalcRowHeights(int32_t firstRow, int32_t lastRow, int32_t firstCol, int32_t lastCol, bool includeManual,
                        bool keepAutomatic, bool useRowSettings, const TAutofitAdjustment& adjustment);
  // Columns firstCol..lastCol from the cells in rows firstRow..lastRow (lastRow < 1 or past the
  // last row: to the last row). useColSettings: only columns with an autofit request.
  void RecalcColWidths(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow, bool useColSettings,
                       bool ignoreStrings, const TAutofitAdjustment& adjustment);

  // Adjusts a measured height (twips) and stores it; settingsRow's own settings apply with
  // useRowSettings. The height is limited to 8192.
  void ApplyRowHeight(int32_t settingsRow, int32_t row, int32_t height, TAutofitAdjustment adjustment,
                      bool keepAutomatic, bool useRowSettings);
  // The same for a column width (limited to 65535), stored only when above 0.
  void ApplyColWidth(int32_t settingsCol, int32_t col, int32_t width, TAutofitAdjustment adjustment,
                     bool useColSettings);

 private:
  // Gives the row a ROW record when it has none.
  void StoreRow(int32_t row);
  // Adds what merged blocks miss to the rows (or columns) the merged mode names.
  void SettleRows(const TMultipleCellAutofitList& requests, const TAutofitAdjustment& adjustment, bool keepAutomatic,
                  bool useRowSettings);
  void SettleCols(const TMultipleCellAutofitList& requests, const TAutofitAdjustment& adjustment,
                  bool useColSettings);

  TExcelFile& workbook_;
  TCellList& cells_;
  TColInfoList* columns_;
  double widthScale_;
  double heightScale_;
};

}  // namespace Vexilo
