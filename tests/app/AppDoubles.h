/*
 * Stands in for workbook files, a dictionary file and the user's message windows, so that code
 * written against those interfaces runs without a disk or a screen. A test fills a map from path
 * to content, and opening a path copies its entry into the double, so later edits stay in that
 * double and the map keeps its content. Sheet, row and column numbers count from 1 throughout.
 * Public fields work both ways: some are set beforehand to steer failures, losses or the chosen
 * file, others collect calls for the test to check afterwards.
 */
#pragma once
// Test doubles of the viewer's outside world: workbooks held in memory, a dictionary workbook, and
// message services that record what the user would have been told.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/DictionaryBook.h"
#include "core/MessageServices.h"
#include "core/Workbook.h"

namespace TabrovikTest {

using namespace Tabrovik;

// One stored cell. The number stays 0 and the kind Text unless SetNumber fills them in, whatever
// the texts look like.
struct TFakeCell {
  std::u16string display;  // formatted text
  std::u16string value;    // plain value text
  TCellTextKind kind = TCellTextKind::Text;
  double number = 0;
};

struct TFakeSheet {
  std::u16string name;
  std::map<std::pair<int32_t, int32_t>, TFakeCell> cells;  // (row, col)
  std::map<int32_t, int32_t> rowHeights;                   // twips; 255 when absent
  std::map<int32_t, int32_t> colWidths;                    // 1/256 character; 2340 when absent
  std::set<int32_t> hiddenRows;
  std::set<int32_t> hiddenCols;
  std::vector<TCellBlock> merged;
  std::set<std::pair<int32_t, int32_t>> fixed;  // cells of an array formula or a data table: not writable
  bool showFormulas = false;

  // Replaces the whole cell, so an earlier kind and number fall back to Text and 0. An empty
  // display means "same as the value", so a cell with a value but an empty display cannot be made
  // this way. Returns the sheet so calls can be chained.
  TFakeSheet& Set(int32_t row, int32_t col, std::u16string value, std::u16string display = {}) {
    if (display.empty()) display = value;
    cells[{row, col}] = {std::move(display), std::move(value)};
    return *this;
  }
  // A number shown as `display`: in the general format, or in another number or date format.
  TFakeSheet& SetNumber(int32_t row, int32_t col, double number, std::u16string display, bool general) {
    // Set has to come first: it overwrites the whole cell and would wipe the kind and number given
    // below. The display serves as the value text too.
    Set(row, col, display, display);
    cells[{row, col}].kind = general ? TCellTextKind::GeneralNumber : TCellTextKind::FormattedNumber;
    cells[{row, col}].number = number;
    return *this;
  }
};

struct TFakeBookData {
  std::vector<TFakeSheet> sheets;
  int32_t activeSheet = 1;
  bool failOnRead = false;  // every count read after opening fails, like a damaged file
  std::function<void()> onOpen;  // runs as the file is opened (on the thread that reads it)
};

// Files the fake workbooks can open: path -> content. A path not listed fails to open.
using TFakeFiles = std::map<std::u16string, TFakeBookData>;

class TFakeWorkbook : public IWorkbook {
 public:
  explicit TFakeWorkbook(const TFakeFiles& files) : files_(files) {}

  void Open(const std::u16string& fileName) override {
    const auto found = files_.find(fileName);
    if (found == files_.end()) throw Vexilo::EVexiloException(u"not a workbook");
    // The callback runs before the content is copied. If it throws, the workbook keeps the data
    // and openedFrom it had before.
    if (found->second.onOpen) found->second.onOpen();
    data_ = found->second;
    openedFrom = fileName;
  }
  void Save(const std::u16string& fileName) override {
    // A test makes a save fail by throwing from saveError; the name is then not added to savedAs.
    // If the callback returns, the save counts as done.
    if (saveError) saveError(fileName);
    savedAs.push_back(fileName);
  }
  std::vector<std::u16string> LastSaveLosses() override { return saveLosses; }
  std::vector<std::u16string> LossesOfSaveWith(const std::u16string& fileName, const TCellTexts& texts) override {
    // Only records the attempt: the texts are not put into the cells, and the answer is the same
    // saveLosses whatever they are.
    triedSaves.push_back({fileName, texts});
    return saveLosses;
  }
  // The comma runs Check first, so a damaged book throws here instead of giving a count.
  int32_t GetSheetCount() override { return Check(), static_cast<int32_t>(data_.sheets.size()); }
  std::u16string GetSheetName(int32_t sheet) override { return Sheet(sheet).name; }
  int32_t GetActiveSheet() override { return data_.activeSheet; }
  void SetActiveSheet(int32_t sheet) override {
    // Called for its range check alone: a bad number throws before the active sheet changes.
    Sheet(sheet);
    data_.activeSheet = sheet;
  }
  // The highest row that holds a cell, not the number of filled rows; 0 for an empty sheet. Cells
  // at (1, 1) and (2, 3) give 2 rows here and 3 columns in GetColCount.
  int32_t GetRowCount() override {
    int32_t rows = 0;
    for (const auto& [rc, cell] : Active().cells) rows = std::max(rows, rc.first);
    return rows;
  }
  int32_t GetColCount() override {
    int32_t cols = 0;
    for (const auto& [rc, cell] : Active().cells) cols = std::max(cols, rc.second);
    return cols;
  }
  int32_t GetColCountInRow(int32_t row) override { return static_cast<int32_t>(RowCols(row).size()); }
  // The index counts the stored cells of the row from 1, left to right. With a single cell in
  // column 3, index 1 gives 3 and index 2 gives 0, which stands for no such cell.
  int32_t GetColFromIndex(int32_t row, int32_t index) override {
    const std::vector<int32_t> cols = RowCols(row);
    return index >= 1 && index <= static_cast<int32_t>(cols.size()) ? cols[index - 1] : 0;
  }
  TCellDisplay GetCellDisplay(int32_t row, int32_t col) override {
    // Counted before the lookup, so asking for an absent cell counts as well.
    ++displayTextCalls;
    const auto found = Active().cells.find({row, col});
    if (found == Active().cells.end()) return {};
    return {found->second.display, found->second.kind, found->second.number, u'.'};
  }
  std::u16string GetCellValueText(int32_t row, int32_t col) override {
    const auto found = Active().cells.find({row, col});
    return found == Active().cells.end() ? std::u16string() : found->second.value;
  }
  void SetCellValueKeepFormat(int32_t row, int32_t col, const std::u16string& text) override {
    // The new text becomes both value and display, and the cell turns into kind Text with number
    // 0.
    Active().cells[{row, col}] = {text, text};
  }
  bool CanSetCellValue(int32_t row, int32_t col) override { return Active().fixed.count({row, col}) == 0; }
  std::u16string TextHeldAfterSetting(int32_t row, int32_t col, const std::u16string& text) override {
    // Computes the answer without touching the cell. With a suffix "%" stored for the cell, "5"
    // gives "5%"; other cells return the text unchanged.
    return heldSuffix.count({row, col}) ? text + heldSuffix[{row, col}] : text;
  }
  int32_t GetRowHeight(int32_t row) override {
    const auto found = Active().rowHeights.find(row);
    return found == Active().rowHeights.end() ? 255 : found->second;
  }
  int32_t GetColWidth(int32_t col) override {
    const auto found = Active().colWidths.find(col);
    return found == Active().colWidths.end() ? 2340 : found->second;
  }
  bool GetRowHidden(int32_t row) override { return Active().hiddenRows.count(row) > 0; }
  bool GetColHidden(int32_t col) override { return Active().hiddenCols.count(col) > 0; }
  int32_t GetCellMergedListCount() override { return static_cast<int32_t>(Active().merged.size()); }
  // The index counts from 1; one outside the list makes at() throw std::out_of_range.
  TCellBlock GetMergedRangeByIndex(int32_t index) override { return Active().merged.at(index - 1); }
  double GetRowHeightCorrection() override { return 1.0; }
  bool GetShowFormulaText() override { return Active().showFormulas; }
  double GetDefaultFontCharWidth() override { return 7.0; }

  TFakeSheet& Active() { return Sheet(data_.activeSheet); }
  // The way to the cells for the reads and writes above: it checks for damage first, then the
  // range, so a damaged book throws "damaged" even for a bad sheet number.
  TFakeSheet& Sheet(int32_t sheet) {
    Check();
    if (sheet < 1 || sheet > static_cast<int32_t>(data_.sheets.size())) throw Vexilo::ERangeError(u"sheet index");
    return data_.sheets[sheet - 1];
  }

  std::u16string openedFrom;
  std::vector<std::u16string> savedAs;
  std::function<void(const std::u16string&)> saveError;
  std::vector<std::u16string> saveLosses;  // what each save, and each save tried, reports it left out
  std::vector<std::pair<std::u16string, TCellTexts>> triedSaves;  // LossesOfSaveWith's file names and texts
  std::map<std::pair<int32_t, int32_t>, std::u16string> heldSuffix;  // cells that hold a text set with this after it
  int32_t displayTextCalls = 0;

 private:
  // Open does not call this, so a book with failOnRead opens normally and throws at the first
  // access to its sheets or their count. GetActiveSheet still answers.
  void Check() const {
    if (data_.failOnRead) throw Vexilo::EVexiloException(u"damaged");
  }
  std::vector<int32_t> RowCols(int32_t row) {
    std::vector<int32_t> cols;
    const auto& cells = Active().cells;
    // The map is ordered by row, then column, so the cells of a row lie side by side. Starting at
    // column 0 finds the first of them, and the columns come out ascending.
    for (auto it = cells.lower_bound({row, 0}); it != cells.end() && it->first.first == row; ++it)
      cols.push_back(it->first.second);
    return cols;
  }

  // Held by reference, so the map must outlive the workbook. Entries added to it later can still
  // be opened.
  const TFakeFiles& files_;
  TFakeBookData data_;
};

// Three sheets, the third active: "Esimene" with two texts, "Teine" empty, "Kolmas" with a number
// formatted as a percentage and a text.
inline TFakeBookData ThreeSheetBook() {
  TFakeBookData book;
  book.sheets.resize(3);
  book.sheets[0].name = u"Esimene";
  book.sheets[0].Set(1, 1, u"a").Set(2, 3, u"b");
  book.sheets[1].name = u"Teine";
  book.sheets[2].name = u"Kolmas";
  // The first cell differs in value and display, which shows which of the two a caller reads.
  // Being made with Set, it has kind Text and number 0.
  book.sheets[2].Set(1, 2, u"0.5", u"50%").Set(3, 4, u"x");
  book.activeSheet = 3;
  return book;
}

// A dictionary workbook: sheets of texts, (row, col) -> text.
struct TFakeDictSheet {
  // Rows may differ in length; cells past the end of a row read as empty text.
  std::u16string name;
  std::vector<std::vector<std::u16string>> rows;  // rows[0] is row 1
};
using TFakeDictFiles = std::map<std::u16string, std::vector<TFakeDictSheet>>;

class TFakeDictionary : public IDictionaryBook {
 public:
  explicit TFakeDictionary(const TFakeDictFiles& files) : files_(files) {}

  void OpenFile(const std::u16string& fileName) override {
    const auto found = files_.find(fileName);
    if (found == files_.end()) throw std::runtime_error("Can't find the file");
    // A copy, so texts set later are lost when the file is opened again.
    sheets_ = found->second;
    active_ = 1;
  }
  int32_t SheetCount() override { return static_cast<int32_t>(sheets_.size()); }
  int32_t ActiveSheet() override { return active_; }
  void SetActiveSheet(int32_t sheet) override {
    if (sheet < 1 || sheet > SheetCount()) throw Vexilo::ERangeError(u"sheet index out of range");
    active_ = sheet;
  }
  std::u16string ActiveSheetName() override { return Active().name; }
  int32_t MaxRow() override { return static_cast<int32_t>(Active().rows.size()); }
  int32_t MaxCol() override {
    // The width of the longest row, as rows need not be equally long.
    size_t cols = 0;
    for (const auto& row : Active().rows) cols = std::max(cols, row.size());
    return static_cast<int32_t>(cols);
  }
  std::u16string CellText(int32_t row, int32_t col) override {
    const auto& rows = Active().rows;
    if (row < 1 || row > static_cast<int32_t>(rows.size())) return {};
    const auto& cells = rows[row - 1];
    return col >= 1 && col <= static_cast<int32_t>(cells.size()) ? cells[col - 1] : std::u16string();
  }
  void SetCellText(int32_t row, int32_t col, const std::u16string& text) override {
    auto& rows = Active().rows;
    // Grows the sheet just enough to hold the cell. Writing to (4, 2) in a sheet of one row adds
    // empty rows 2 and 3 and a row 4 of two cells. Row and column must be at least 1, since they
    // are not checked.
    if (rows.size() < static_cast<size_t>(row)) rows.resize(row);
    if (rows[row - 1].size() < static_cast<size_t>(col)) rows[row - 1].resize(col);
    rows[row - 1][col - 1] = text;
  }

 private:
  // Before OpenFile active_ is 0, and the index wraps to a huge value, so at() throws
  // std::out_of_range. A file without sheets throws here too.
  TFakeDictSheet& Active() { return sheets_.at(active_ - 1); }
  const TFakeDictFiles& files_;
  std::vector<TFakeDictSheet> sheets_;
  int32_t active_ = 0;
};

// One message as it was passed in; modal is true for ShowSmoothMessage and false for
// ShowSmartMessage.
struct TShownMessage {
  bool modal;
  std::u16string title;
  std::u16string message;
  TMessageType type;
  TMessageIntensity intensity;
};

class TRecordingMessages : public IMessageServices {
 public:
  void ShowSmartMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                        TMessageIntensity intensity) override {
    shown.push_back({false, title, message, type, intensity});
  }
  void ShowSmoothMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                         TMessageIntensity intensity) override {
    shown.push_back({true, title, message, type, intensity});
  }
  bool ExecOpenDialog(const std::u16string& title, const std::u16string&, const std::u16string& filter,
                      const std::u16string& defExt, std::u16string& fileName) override {
    // Recorded before the outcome is decided, so a cancelled dialog is listed too. The second
    // argument is not kept.
    dialogs.push_back({title, filter, defExt});
    if (!chosenFile) return false;
    fileName = *chosenFile;
    return true;
  }
  void OpenDocument(const std::u16string& fileName) override { opened.push_back(fileName); }

  std::vector<TShownMessage> shown;
  std::vector<std::vector<std::u16string>> dialogs;
  // Null means the user cancels: the dialog returns false and leaves the caller's fileName as it
  // was. Once set, the same name answers each dialog.
  std::unique_ptr<std::u16string> chosenFile;
  std::vector<std::u16string> opened;
};

}  // namespace TabrovikTest
