#pragma once
// The engine's in-memory workbook: the globals and the sheet sections in tab order. It decides the
// order in which sections are read and written, computes the stream offsets the BOUNDSHEET records
// carry, and keeps BOUNDSHEETs and sections in step when sheets are inserted or deleted.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/sheets/SheetList.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

class IPxlFormulas;
class TPxlStream;
class TBaseRecordLoader;
class TExcelFile;
class TSheetInfo;
class TWorkSheet;
struct TLinePermutation;

class TCoreWorkbook {
 public:
  virtual ~TCoreWorkbook() = default;
};

class TVirtualReader;

class TWorkbook : public TCoreWorkbook {
 public:
  TWorkbook();
  ~TWorkbook() override;

  TWorkbookGlobals& Globals() const { return *globals_; }
  TSheetList Sheets;
  bool Loaded = false;
  // The version the file was last saved with (from the globals' BOF) or the new workbook was made
  // for: new sheets come from that version's empty workbook.
  int32_t BiffVersion = 0;
  // Reads the theme package of a binary file's THEME record into the globals' theme (not owned).
  IThemeDataReader* ThemeDataReader = nullptr;
  // Virtual mode: the loaders hand each sheet's cells to it instead of keeping them (not owned).
  TVirtualReader* VirtualReader = nullptr;
  // The names of the sheets the globals list, in order.
  std::vector<std::u16string> SheetNames() const;

  // New empty globals and no sheets.
  void Clear();
  // Moves the globals and the sheets of another workbook into this one (a reader that fills a
  // scratch workbook hands its result over so): this workbook's own globals and sheets are freed,
  // and the other is left empty (new globals, no sheets, not loaded). The globals move whole, with
  // their XF, font and number format lists, shared strings, names and references, because the moved
  // cells refer to those by index: appending the other's XFs behind this workbook's would leave
  // every moved cell on an XF of this workbook, a wrong format. So each cell keeps the value, format
  // and formula (with its sheet's formula cache) it had, and this workbook is what the other was.
  void TakeOver(TWorkbook& other);
  // A new workbook from the built-in empty workbook of the version (0 Excel 97-2003, 1 2007, 2 2010,
  // 3 2013) with sheetCount worksheets Sheet1, Sheet2, ...
  void NewFile(int32_t sheetCount, int32_t version);

  int32_t SheetCount() const { return Sheets.Count(); }
  bool IsWorksheet(int32_t index) const;
  TSheetType GetSheetType(int32_t index) const { return Sheets[index]->SheetType(); }
  TWorkSheet* GetWorkSheet(int32_t index) const;
  // The index of the sheet of that name (any letter case); false when there is none.
  bool FindSheet(std::u16string_view name, int32_t& index) const;
  int32_t GetActiveSheet() const { return globals_->GetActiveSheet(); }
  // Every sheet unselected, WINDOW1's first visible tab 0 and active tab index, that sheet selected.
  void SetActiveSheet(int32_t index);

  // Reads the sections of a BIFF8 record stream: the globals, then one section per BOUNDSHEET in
  // stream order. A record between sections that is neither BOF nor EOF is XlsErr 4.
  void LoadFromStream(TBaseRecordLoader& loader);
  // PrepareForSave, the BOUNDSHEET offsets, then the globals and every sheet. XlsErr 4 when the
  // BOUNDSHEETs and the sections disagree.
  void SaveToStream(IDataStream& stream, TSaveData& saveData);
  // The Pocket Excel form: the globals, then the worksheets (other sheets have no such form). With
  // no formula converter, formula cells keep their values and names are left out.
  void SaveToPxl(TPxlStream& stream, const IPxlFormulas* formulas);
  // A workbook stream of the globals and only the sheet sheetIndex (0-based), limited to the
  // range's cells, merged blocks, rules, validations and hyperlinks: the form a copied block takes.
  // XlsErr 34 for a sheet outside the workbook, 4 when BOUNDSHEETs and sections disagree.
  void SaveRangeToStream(IDataStream& stream, TSaveData& saveData, const TXlsCellRange& range, int32_t sheetIndex);
  // Comment boxes placed again beside their cells, unused names dropped, code names made unique,
  // then CheckVisibleSheets.
  void PrepareForSave();
  // At least one visible sheet (XlsErr 42), hidden sheets unselected, the active sheet and the first
  // visible tab on visible sheets.
  void CheckVisibleSheets();
  void MakeCodeNamesUnique();

  // count new sheets at destIndex: empty worksheets (from the built-in empty workbook of the
  // version the file was last saved with) when sourceIndex is -1, else copies of that sheet. XlsErr
  // 34 for indexes outside the workbook; nothing changes when a copy fails. A copy's 3-D
  // references to its source sheet point to the copy; the source's sheet-level names, and the
  // workbook-level names of ranges on it, become names of the copy, which its formulas use.
  void InsertSheets(int32_t sourceIndex, int32_t count, int32_t destIndex);
  // The same with copies of sheet sourceIndex of another workbook (this one when from is null or
  // this): formats become equal formats of this workbook, the sheet's names and the names its
  // formulas use come along as names of the copy, and references to sheets this workbook does not
  // have (by name, case-sensitive) become #REF!.
  void InsertSheets(int32_t sourceIndex, int32_t count, int32_t destIndex, const TWorkbook* from);
  // Copies of the sheets sourceIndexes of another workbook, in that order, at destIndex, as
  // InsertSheets makes them but each under its source's name, so that the copies' references to
  // one another's sheets stay theirs. XlsErr 34 for indexes outside the workbooks, 35 for a name
  // this workbook has (or a sheet asked for twice); nothing changes then.
  void CopySheetsFrom(const TWorkbook& from, const std::vector<int32_t>& sourceIndexes, int32_t destIndex);
  // XlsErr 34 unless index .. index + count - 1 are sheets; XlsErr 47 with a VBA project.
  void DeleteSheets(int32_t index, int32_t count);

  // Block operations (0-based) on the sheet sheetIndex, followed by every formula, name and range
  // list of the workbook (see TSheet for the modes). rowCount copies of the block's rows or colCount
  // copies of its columns are inserted at (destRow, destCol) and filled with copies of the block.
  // XlsErr 43 for rows and 44 for columns that do not fit the sheet (or a destination strictly
  // inside the block it copies), 34 for a sheet outside the workbook; nothing changes then.
  void InsertAndCopyRange(int32_t sheetIndex, const TXlsCellRange& sourceRange, int32_t insertMode, int32_t copyMode,
                          int32_t colCount, int32_t rowCount, int32_t destCol, int32_t destRow);
  // Modes 0 and 1 only clear the range; 2 and 4 move the cells below it up, 3 and 5 those right of it
  // left. XlsErr 34 for a sheet outside the workbook.
  void DeleteRange(int32_t sheetIndex, const TXlsCellRange& range, int32_t insertMode);
  // The range moves so that its top-left cell is (newRow, newCol); XlsErr 45 when the range or its
  // destination leaves the sheet, 34 for a sheet outside the workbook.
  void MoveRange(int32_t sheetIndex, const TXlsCellRange& range, int32_t newCol, int32_t newRow);
  // The lines of a block of the sheet laid in a new order in one pass, every reference of the
  // workbook following its cell; false (nothing changed) when the sheet holds what only a move of
  // each line carries along (TSheet::CanPermuteLines).
  bool PermuteLines(int32_t sheetIndex, const TLinePermutation& lines);
  // The auto filter of a sheet (0-based): its range is the sheet's hidden built-in filter-database
  // name, read while the sheet has a filter (a null range otherwise, or when the name lost its range).
  TXlsCellRange GetAutoFilterRange(int32_t sheetIndex) const;
  bool HasAutoFilterAt(int32_t sheetIndex, int32_t row, int32_t col) const;
  // A damaged file's filter range may reach past the sheet's edges (a relative offset stored in the
  // filter-database name runs before the first row or column): once a binary file is read the range
  // is cut at the edges, or the filter goes when the range lies wholly outside, each reported as a
  // mended value.
  void MendAutoFilterRanges();
  // A filter over the header row from firstCol to lastCol: the column count and the name (file
  // resolves the name's sheet reference). A header row with no column of its own (inside a merged
  // block that starts further left) removes the filter instead. XlsErr 34 for a sheet outside.
  void SetAutoFilter(TExcelFile& file, int32_t sheetIndex, int32_t row, int32_t firstCol, int32_t lastCol);
  // After cells were inserted or deleted: a filter whose header row lies in firstRow..lastRow and
  // whose columns meet firstCol..lastCol counts the columns of its range again (the name already
  // followed the cells); a filter whose name lost its range goes.
  void ArrangeAutoFilter(int32_t sheetIndex, int32_t lastCol, int32_t firstCol, int32_t lastRow, int32_t firstRow);
  // Every formula of the sheet (with onlyExternal those that refer to another workbook) becomes its
  // cached result, keeping the cell's format. XlsErr 34 for a sheet outside the workbook.
  void ConvertFormulasToValues(int32_t sheetIndex, bool onlyExternal);
  // From the last name to the first, every name whose formula refers to another workbook is
  // deleted (or, when formulas still use it, emptied).
  void DeleteExternalNames();

  // Defined names are about to be deleted: the names some formula uses, outside the sheets
  // firstSheet .. firstSheet + sheetCount - 1 (-1, 0: every formula), are marked in the result,
  // which is then applied (ready for renumbering).
  TDeletedRanges DeleteNames(int32_t firstSheet, int32_t sheetCount);
  // Marks (deleted not applied) or renumbers the name references of the defined names and of every
  // sheet outside firstSheet .. firstSheet + sheetCount - 1.
  void ArrangeDeletedNames(int32_t firstSheet, int32_t sheetCount, TDeletedRanges& deleted);
  // What the block operations since the last call left for the workbook object to finish in the
  // formulas and header cells of the sheets' tables (SheetTables.h), with the sheet (0-based) of each.
  std::vector<std::pair<int32_t, TTableEditLeftovers>> TakeTableLeftovers() { return std::move(tableLeftovers_); }

 private:
  void LoadSections(TBaseRecordLoader& loader);
  void DropSheetsNotLoaded(const std::vector<int64_t>& sheetOffsets);
  void FixBoundSheetOffsets(TEncryptionData* encryptionData, const TSaveData& save);
  // The BOUNDSHEET of the sheet takes the kind of the sheet's BOF.
  void MatchBoundSheetKind(int32_t index);
  std::unique_ptr<TSheet> NewEmptySheet();
  void CheckSheetIndex(int32_t sheetIndex) const;
  // Refuses a workbook whose sheets and sheet list are apart (nothing could show or save it), saying
  // how many each holds.
  void CheckSheetsMatchList() const;
  TSheetInfo RangeInfo(int32_t sheetIndex) const;
  void RetargetCopiedFormulas(int32_t sourceSheet, int32_t copySheet);
  void InsertSheetsFrom(const TWorkbook& from, int32_t sourceIndex, int32_t count, int32_t destIndex);
  void RetargetCopyFrom(const TWorkbook& from, int32_t sourceIndex, int32_t copyIndex);
  void ArrangeSheetsDeletedNames(int32_t firstSheet, int32_t sheetCount, TDeletedRanges& deleted);
  void SetGlobals(std::unique_ptr<TWorkbookGlobals> globals);
  // Every model that follows block and name changes through the workbook: kept parts' models and the
  // package charts of the sheets' chart objects.
  void ForEachPartModel(const std::function<void(TKeptPartModel&)>& visit) const;
  // The tables of the sheet refuse (XlsErr 68) an insertion or deletion of lines that would shift
  // part of one; insertMode 2 to 5.
  void CheckTableShift(int32_t sheetIndex, const TXlsCellRange& block, int32_t insertMode, int32_t colCount,
                       int32_t rowCount) const;
  // The tables follow the lines inserted or deleted; a table that lost its data rows gets an empty one.
  void ArrangeTableShift(int32_t sheetIndex, const TXlsCellRange& block, int32_t insertMode, int32_t colCount,
                         int32_t rowCount);
  // A filter whose name lost its range (its header row or every column deleted or overwritten)
  // goes: it would be written as buttons over nothing. True when it went.
  bool DropAutoFilterWithoutRange(int32_t sheetIndex);

  // The formulas of the sheets, as the names list deletes names.
  class TSheetNameUsers final : public IDefinedNameUsers {
   public:
    explicit TSheetNameUsers(TWorkbook& workbook) : workbook_(workbook) {}
    void ArrangeDeletedNames(int32_t firstSheet, int32_t count, TDeletedRanges& deleted) override {
      workbook_.ArrangeSheetsDeletedNames(firstSheet, count, deleted);
    }

   private:
    TWorkbook& workbook_;
  };

  TSheetNameUsers nameUsers_{*this};
  std::unique_ptr<TWorkbookGlobals> globals_;
  std::vector<std::pair<int32_t, TTableEditLeftovers>> tableLeftovers_;
};

}  // namespace Vexilo
