#pragma once
// The column settings of a sheet as runs of equal columns, with the sheet's default column width,
// the autofit requests and the keep-together levels of columns. Filled from COLINFO, DEFCOLWIDTH and
// STANDARDWIDTH records (or the Open XML cols and sheetFormatPr), written back as DEFCOLWIDTH and
// COLINFO records. Columns are 0-based; a run whose Last is 16384 reaches past the last column.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "XlsAdapter/records/RleList.h"
#include "XlsAdapter/sheets/settings/ColInfo.h"

namespace Vexilo {

class IDataStream;
class TColInfoRecord;
class TGutsRecord;
class TPxlSaveData;
class TPxlStream;
class TSaveData;
class TSheetInfo;
struct TVxlFormat;
struct TXlsCellRange;

// The limit of the column run lists: one past the last column index.
inline constexpr int32_t kColumnRunLimit = 16384;

// A run of columns as the workbook interface hands it out: 1-based First and Last.
struct TColumnBlock {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Width = 0;
  int32_t XF = 0;
  int32_t Options = 0;
};

// What copying columns between workbooks needs of each workbook; the workbook object implements it.
class IColumnWorkbook {
 public:
  virtual ~IColumnWorkbook() = default;
  // The runs of the sheet (0-based) that touch columns first..last (0-based), as 1-based blocks.
  virtual std::vector<TColumnBlock> GetColumnBlocks(int32_t sheet, int32_t first, int32_t last) const = 0;
  // The default column width of the active sheet.
  virtual int32_t GetDefaultColWidth() const = 0;
  virtual TVxlFormat GetFormat(int32_t xf) const = 0;
  virtual int32_t AddFormat(const TVxlFormat& format) = 0;
};

struct TColAutofitRequest {
  double Factor = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Value3 = 0;
};

class TColInfoList {
 public:
  explicit TColInfoList(bool standardWidthFlag);

  // Default and standard width unset; every run removed.
  void Clear();
  // The other list's widths and copies of its runs, appended. XlsErr 0 for the list itself.
  void CopyFrom(const TColInfoList& other);
  // Every run's XF replaced by map(xf): the formats of columns copied from another workbook.
  void MapXFs(const std::function<int32_t(int32_t)>& map);

  // A COLINFO record read from a file: a last column above 254 reaches the end of the sheet; a record
  // whose range is impossible is ignored.
  void AddFromRecord(const TColInfoRecord& record);
  void AddColInfo(std::unique_ptr<TColInfo> info) { runs_.Add(std::move(info)); }

  const TColInfo* GetColInfo(int32_t col) const { return runs_.GetItemAt(col); }
  bool HasColInfo(int32_t col) const { return GetColInfo(col) != nullptr; }
  // xf is left unchanged for a column without a run.
  void GetColXF(int32_t col, int32_t& xf) const;
  int32_t GetColXFOrZero(int32_t col) const;
  int32_t GetColOptions(int32_t col) const;
  int32_t GetKeepColsTogether(int32_t col) const;
  bool HasKeepColsTogether(int32_t col) const { return GetKeepColsTogether(col) != 0; }
  bool HasAutofitInfo(int32_t col) const;
  bool GetAutofitFlag(int32_t col) const;
  TColAutofitRequest GetAutofitInfo(int32_t col) const;

  int32_t Count() const { return runs_.Count(); }
  const TColInfo& GetItem(int32_t position) const { return *runs_.GetItem(position); }
  int32_t LastColumn() const;
  int32_t ColCount() const;
  std::vector<TColumnBlock> GetColumnBlocks(int32_t first, int32_t last) const;
  int32_t FirstFormattedCol() const;
  int32_t LastFormattedCol() const;
  int32_t TrailingXF() const;

  void SetColWidth(int32_t first, int32_t last, int32_t width);
  void SetColHidden(int32_t first, int32_t last, bool hidden);
  void SetColOptions(int32_t col, int32_t options);
  // The runs whose first column (0..255) has its bit set (bit c % 8 of byte c / 8) no longer count
  // as widths set by the user: Excel 95 flags the columns that show the standard width apart.
  void SetStandardWidthRuns(std::span<const uint8_t, 32> flags);
  void SetColFormat(int32_t first, int32_t last, int32_t xf);
  void SetColOutlineLevel(int32_t first, int32_t last, int32_t level);
  void KeepColsTogether(int32_t first, int32_t last, int32_t level, bool replace);
  // One request for one column: the flag goes to the second flag when selector is set.
  void AddAutofitInfo(int32_t col, uint8_t flag, double factor, int32_t value1, int32_t value2, int32_t value3,
                      bool selector);

  // In 1/256 character: 256 for a fixed default, the standard width when it applies, else the width
  // of the stored number of characters.
  int32_t GetDefaultColWidth() const;
  void SetDefaultColWidth(int32_t width);
  bool HasStandardWidth() const;
  // The number of characters as DEFCOLWIDTH stores it (-1: unset).
  int32_t DefaultWidthChars() const { return defaultWidth_; }
  void SetDefaultWidthChars(int32_t chars) { defaultWidth_ = chars; }
  int32_t StandardWidth() const { return standardWidth_; }
  void SetStandardWidth(int32_t width) { standardWidth_ = width; }
  bool StandardWidthFlag() const { return standardWidthFlag_; }
  void SetStandardWidthFlag(bool value) { standardWidthFlag_ = value; }
  bool FixedDefault() const { return fixedDefault_; }
  void SetFixedDefault(bool value) { fixedDefault_ = value; }

  // Only on the sheet where the operation happens. XlsErr 50 (nothing changes) when inserted columns
  // would pass the last column.
  void InsertOrDeleteCols(const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo);
  // What InsertOrDeleteCols refuses (XlsErr 50), checked without changing anything.
  void CheckInsertOrDeleteCols(const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo) const;
  void MoveCols(const TXlsCellRange& range, int32_t destCol, const TSheetInfo* sheetInfo);
  void CopyColsInSheet(const TXlsCellRange& range, int32_t destCol, int32_t times);
  // The column settings of count columns of a sheet of the source workbook, from sourceFirst on, to
  // the columns from destFirst on (0-based): widths and options kept (a width that is not the default
  // of both workbooks counts as set by the user), formats carried over when the workbooks differ,
  // destination columns the source leaves without settings cleared.
  void CopyCols(const IColumnWorkbook& source, IColumnWorkbook& destination, int32_t sourceSheet, int32_t sourceFirst,
                int32_t destFirst, int32_t count);
  void InsertCols(int32_t at, int32_t count);
  void DeleteCols(int32_t first, int32_t count);
  void MoveCol(int32_t from, int32_t to);
  void CopyCol(int32_t from, int32_t to);

  // The highest outline level of the columns goes to the GUTS record.
  void CalcGuts(TGutsRecord& guts) const;

  // DEFCOLWIDTH, then COLINFO records of the runs inside the range (columns 0..256 without one).
  void SaveToStream(IDataStream& stream, const TSaveData* saveData, const TXlsCellRange* range) const;
  int64_t TotalSize(const TXlsCellRange* range) const;
  // DEFCOLWIDTH alone (a dialog sheet writes no COLINFO).
  void SaveDefColWidth(IDataStream& stream) const;
  static constexpr int64_t DefColWidthSize() { return 6; }
  void SaveStandardWidth(IDataStream& stream) const;
  int64_t StandardWidthSize() const { return WritesStandardWidth() ? 6 : 0; }
  // DEFCOLWIDTH and COLINFO records that cover columns 0..255 without a gap.
  void SaveToPxl(TPxlStream& stream, const TPxlSaveData* saveData) const;

 private:
  bool WritesStandardWidth() const { return standardWidthFlag_ && standardWidth_ >= 0; }
  // Calls write(first, last, run) for each COLINFO record the range gives.
  template <class TWrite>
  void ForEachSavedRun(const TXlsCellRange* range, TWrite write) const;

  TRleList<TColInfo> runs_{kColumnRunLimit};
  TRleList<TColAutofitInfo> autofit_{kColumnRunLimit};
  TRleList<TKeepTogetherInfo> keepTogether_{kColumnRunLimit};
  int32_t defaultWidth_ = 8;
  int32_t standardWidth_ = -1;
  bool standardWidthFlag_;
  bool fixedDefault_ = false;
};

}  // namespace Vexilo
