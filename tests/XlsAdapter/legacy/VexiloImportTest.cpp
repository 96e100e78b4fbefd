// The reading component's own rules, over a workbook double: what it forwards, when it refuses,
// and the state it is left in.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;

namespace {

// What the double was asked, shared by every workbook one adapter creates.
struct TCalls {
  // Entries stand in the order of the calls. The tests compare the whole list, so a call too many
  // or in another order fails as well as a missing one.
  std::vector<std::string> log;
  // The number of sheets the double reports, against which a stored active sheet is in range or
  // not.
  int32_t sheetCount = 3;
  // The sheet that OpenFile and NewFile make active in the double, in place of one stored in a
  // real workbook.
  int32_t storedActiveSheet = 2;
  bool failOpen = false;
  // Makes both CloseFile and Disconnect throw, each after it has logged its call.
  bool failClose = false;
  // Workbooks constructed and not yet destroyed. Zero after a close or a failed open shows that
  // the component let go of each one.
  int32_t alive = 0;
};

// A workbook without a file behind it. The operations the tests expect are logged in the shared
// TCalls or answered from the active sheet number; the others throw through Unused, so an
// unexpected call can't pass unnoticed.
class TWorkbookDouble : public UExcelAdapter::TExcelFile {
 public:
  using TXlsCellValue = UVxlMessages::TXlsCellValue;
  using TXlsSheetVisible = UVxlMessages::TXlsSheetVisible;

  // Keeps only a reference, and the destructor still writes to it, so the TCalls must outlive the
  // workbook. The tests declare it before the component for that reason.
  explicit TWorkbookDouble(TCalls& calls) : calls_(calls) { ++calls_.alive; }
  ~TWorkbookDouble() override { --calls_.alive; }

  TVariant GetCellValue(int32_t row, int32_t col) override {
    // The digits are made by adding to '0', so the text is readable only for rows and columns 0 to
    // 9: row 4, column 2 gives "r4c2".
    return TVariant::FromString(u"r" + std::u16string(1, char16_t(u'0' + row)) + u"c" + char16_t(u'0' + col));
  }
  // Only the value is logged, not the cell it goes to, so a wrong row or column would not show
  // here.
  void SetCellValue(int32_t, int32_t, const TVariant& value) override { Log("set " + ToUtf8(value.ToText())); }
  TXlsCellValue GetCellValueX(int32_t, int32_t) override { return Unused<TXlsCellValue>(); }
  void SetCellValueX(int32_t, int32_t, const TXlsCellValue&) override { Unused<int>(); }
  std::u16string GetCellFormula(int32_t, int32_t) override { return Unused<std::u16string>(); }
  void SetCellFormula(int32_t, int32_t, const std::u16string&) override { Unused<int>(); }
  int32_t GetActiveSheet() override { return active_; }
  // Logs but leaves active_ alone; only SelectSheet moves it later. A component that set the
  // active sheet without selecting it would therefore still read the old sheet's values.
  void SetActiveSheet(int32_t sheet) override { Log("active " + std::to_string(sheet)); }
  std::u16string GetActiveSheetName() override { return u"Sheet" + std::u16string(1, char16_t(u'0' + active_)); }
  void SetActiveSheetName(const std::u16string&) override { Unused<int>(); }
  std::u16string GetActiveSheetCodeName() override { return Unused<std::u16string>(); }
  void SetActiveSheetCodeName(const std::u16string&) override { Unused<int>(); }
  TXlsSheetVisible GetActiveSheetVisible() override { return Unused<TXlsSheetVisible>(); }
  void SetActiveSheetVisible(TXlsSheetVisible) override { Unused<int>(); }
  int32_t GetColumnWidth(int32_t) override { return Unused<int32_t>(); }
  int32_t GetColumnWidthHiddenIsZero(int32_t) override { return Unused<int32_t>(); }
  int32_t GetRowHeight(int32_t) override { return Unused<int32_t>(); }
  int32_t GetRowHeightHiddenIsZero(int32_t) override { return Unused<int32_t>(); }
  void SetColumnWidth(int32_t, int32_t) override { Unused<int>(); }
  void SetRowHeight(int32_t, int32_t) override { Unused<int>(); }
  bool GetRowHidden(int32_t) override { return Unused<bool>(); }
  bool GetColumnHidden(int32_t) override { return Unused<bool>(); }
  void SetRowHidden(int32_t, bool) override { Unused<int>(); }
  void SetColumnHidden(int32_t, bool) override { Unused<int>(); }
  int32_t GetDefaultColWidth() override { return Unused<int32_t>(); }
  int32_t GetDefaultRowHeight() override { return Unused<int32_t>(); }
  bool GetAutoRowHeight(int32_t) override { return Unused<bool>(); }
  void SetAutoRowHeight(int32_t, bool) override { Unused<int>(); }
  int32_t GetCellFormat(int32_t, int32_t) override { return Unused<int32_t>(); }
  bool GetInvalidateFormulas() override { return Unused<bool>(); }
  void SetInvalidateFormulas(bool) override { Unused<int>(); }
  bool GetIsXltTemplate() override { return Unused<bool>(); }
  void SetIsXltTemplate(bool) override { Unused<int>(); }
  bool GetOptions1904Dates() override { return Unused<bool>(); }

  void Connect() override { Log("connect"); }
  void Disconnect() override {
    // Logged before the throw, so the list shows the attempt even when it fails.
    Log("disconnect");
    if (calls_.failClose) throw std::runtime_error("disconnect failed");
  }
  void OpenFile(const std::u16string&) override { Unused<int>(); }
  void OpenFileAndSearch(const std::u16string& fileName) override {
    Log("open " + ToUtf8(fileName));
    // Thrown before active_ is set, as a file that was not found has no stored sheet to give.
    if (calls_.failOpen) throw EPlatformError(u"Can't find the file \"" + fileName + u"\"");
    // GetActiveSheet answers with this number until SelectSheet replaces it, even when it is
    // greater than the sheet count.
    active_ = calls_.storedActiveSheet;
  }
  void NewFile(int32_t sheetCount) override {
    Log("new " + std::to_string(sheetCount));
    active_ = calls_.storedActiveSheet;
  }
  void LoadFromStream(TStream&) override { Log("stream"); }
  void CloseFile() override {
    Log("close");
    if (calls_.failClose) throw std::runtime_error("close failed");
  }
  void InsertAndCopySheets(int32_t, int32_t, int32_t) override { Unused<int>(); }
  void ClearSheet() override { Unused<int>(); }
  void DeleteSheet(int32_t) override { Unused<int>(); }
  int32_t SheetCount() override { return calls_.sheetCount; }
  void SelectSheet(int32_t sheetNo) override {
    Log("select " + std::to_string(sheetNo));
    active_ = sheetNo;
  }
  void Save(bool autoClose, const std::u16string& fileName, const UExcelAdapter::TOnGetFileNameEvent& onName,
            const UExcelAdapter::TOnGetOutStreamEvent& onStream, TStream* stream) override {
    // The optional words appear only for arguments that were given, so "save auto /out/copy.xlsx"
    // also proves that no handler and no stream were passed.
    Log(std::string("save ") + (autoClose ? "auto " : "") + ToUtf8(fileName) + (onName ? " name-event" : "") +
        (onStream ? " stream-event" : "") + (stream ? " stream" : ""));
  }
  bool CanOptimizeRead() override { return true; }
  TVariant GetCellData(int32_t, int32_t) override { return Unused<TVariant>(); }
  TXlsCellValue GetCellDataX(int32_t, int32_t) override { return Unused<TXlsCellValue>(); }
  void AssignCellData(int32_t, int32_t, const TVariant&) override { Unused<int>(); }
  void AssignCellDataX(int32_t, int32_t, const TXlsCellValue&) override { Unused<int>(); }
  // The size depends on the active sheet, so the answer tells which sheet was selected: 30 rows
  // and 3 columns can only come from sheet 3.
  int32_t MaxRow() override { return 10 * active_; }
  int32_t MaxCol() override { return active_; }
  void SetCellString(int32_t, int32_t, const std::u16string&, const std::u16string&, const std::u16string&) override {
    Unused<int>();
  }
  void SetCellFormulaX(int32_t, int32_t, const std::u16string&, const TVariant&) override { Unused<int>(); }
  int32_t ColByIndex(int32_t, int32_t) override { return Unused<int32_t>(); }
  int32_t ColIndexCount(int32_t) override { return Unused<int32_t>(); }
  int32_t ColIndex(int32_t, int32_t) override { return Unused<int32_t>(); }
  int32_t GetFirstColumn() override { return Unused<int32_t>(); }
  void AssignBlockData(int32_t, int32_t, const TVariant&) override { Unused<int>(); }
  bool IsWorksheet(int32_t) override { return Unused<bool>(); }
  void DeleteMarkedRows(const std::u16string&) override { Unused<bool>(); }
  void MakePageBreaks(const std::u16string&) override { Unused<bool>(); }
  int32_t FontListCount() override { return Unused<int32_t>(); }
  int32_t FormatListCount() override { return Unused<int32_t>(); }
  int32_t DefaultFormatId() override { return Unused<int32_t>(); }
  std::u16string FormatValue1904(const TVariant&, const std::u16string&, int32_t&) override {
    return Unused<std::u16string>();
  }

 private:
  // Narrows each UTF-16 unit to one char, which is right for ASCII only. Names and values in these
  // tests have to stay within it.
  static std::string ToUtf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }
  void Log(std::string entry) { calls_.log.push_back(std::move(entry)); }
  template <class T>
  T Unused() {
    // Because it throws, no value has to be made, and T may be any return type. Overrides that
    // return nothing pass a placeholder type.
    throw std::logic_error("the component called an operation this test does not expect");
  }

  TCalls& calls_;
  // Zero until a file is opened or created, and LoadFromStream does not change it.
  int32_t active_ = 0;
};

// Hands out a new double on each request, all writing to the same TCalls, so one log covers
// several workbooks in a row.
class TAdapterDouble : public UExcelAdapter::TExcelAdapter {
 public:
  explicit TAdapterDouble(TCalls& calls) : calls_(calls) {}
  std::unique_ptr<UExcelAdapter::TExcelFile> GetWorkbook() override {
    // Logged before the workbook is made, so the request comes ahead of anything the workbook logs
    // itself.
    calls_.log.push_back("workbook");
    return std::make_unique<TWorkbookDouble>(calls_);
  }

 private:
  TCalls& calls_;
};

}  // namespace

TEST(VexiloImport, EveryAccessorRefusesWhileNoFileIsOpen) {
  // The declaration order matters here and below: the component is destroyed first, while the
  // adapter and the call record it may still reach are alive.
  TCalls calls;
  TAdapterDouble adapter(calls);
  TVexiloImport import;
  import.SetAdapter(&adapter);
  EXPECT_FALSE(import.IsLoaded());
  EXPECT_EQ(import.GetWorkbook(), nullptr);
  EXPECT_EQ(import.ColorPaletteCount(), 56);  // answers without a file
  // The calls are held as functions so that one loop can run them all. They cover sheet, cell,
  // size and font queries, as well as writing a cell and saving.
  const std::function<void()> accessors[] = {
      [&] { import.SheetCount(); },        [&] { import.ActiveSheet(); },
      [&] { import.SetActiveSheet(1); },   [&] { import.ActiveSheetName(); },
      [&] { import.MaxRow(); },            [&] { import.MaxCol(); },
      [&] { import.CellValue(1, 1); },     [&] { import.SetCellValue(1, 1, TVariant()); },
      [&] { import.ColumnWidth(1); },      [&] { import.RowHeight(1); },
      [&] { import.RowHidden(1); },        [&] { import.ColumnHidden(1); },
      [&] { import.FontListCount(); },     [&] { import.Save(u"x.xlsx"); },
  };
  for (const auto& accessor : accessors) EXPECT_EQ(PlatformMessage(accessor), u"There is no open file");
  EXPECT_TRUE(calls.log.empty());  // no workbook was ever asked for
}

TEST(VexiloImport, OpeningConnectsSearchesAndSelectsTheStoredActiveSheet) {
  const struct {
    int32_t stored;
    // With three sheets, 3 is the last number that is kept; 4 is the first that falls back to 1,
    // and not to the nearest sheet.
    int32_t selected;
  } cases[] = {{2, 2}, {3, 3}, {4, 1}, {9, 1}};  // a stored sheet beyond the count selects sheet 1
  for (const auto& c : cases) {
    TCalls calls;
    calls.storedActiveSheet = c.stored;
    TAdapterDouble adapter(calls);
    TVexiloImport import;
    import.SetAdapter(&adapter);
    import.OpenFile(u"/data/book.xlsx");
    // The full sequence: the workbook is connected before it is asked to open, and a sheet is
    // selected last, once the stored number can be read.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"workbook", "connect", "open /data/book.xlsx",
                                                    "select " + std::to_string(c.selected)}));
    // For a stored 4 this is 1, so the component reports the sheet it selected and not the number
    // it found.
    EXPECT_EQ(import.ActiveSheet(), c.selected);
    EXPECT_EQ(import.ActiveFileName(), u"/data/book.xlsx");
    EXPECT_TRUE(import.IsLoaded());
  }
}

TEST(VexiloImport, AFailedOpenLeavesTheComponentClosedAndPassesTheErrorOn) {
  TCalls calls;
  TAdapterDouble adapter(calls);
  TVexiloImport import;
  import.SetAdapter(&adapter);
  import.OpenFile(u"/data/first.xlsx");
  // Set only after the first open has succeeded, so that the failure meets a component that
  // already holds a file.
  calls.failOpen = true;
  EXPECT_EQ(PlatformMessage([&] { import.OpenFile(u"/data/missing.xlsx"); }),
            u"Can't find the file \"/data/missing.xlsx\"");
  EXPECT_FALSE(import.IsLoaded());  // the file open before is gone too
  EXPECT_TRUE(import.ActiveFileName().empty());
  // Neither the workbook of the first file nor the one whose opening failed is left behind.
  EXPECT_EQ(calls.alive, 0);
  EXPECT_EQ(PlatformMessage([&] { import.SheetCount(); }), u"There is no open file");
}

TEST(VexiloImport, ClosingIgnoresWhatTheWorkbookRaisesAndFreesIt) {
  TCalls calls;
  TAdapterDouble adapter(calls);
  TVexiloImport import;
  import.SetAdapter(&adapter);
  import.NewFile(2);
  // A new workbook comes from no file, so there is no name to report.
  EXPECT_TRUE(import.ActiveFileName().empty());
  calls.failClose = true;
  // Drops the entries made by NewFile, so that only those of the close are compared below.
  calls.log.clear();
  import.CloseFile();
  // The workbook is disconnected although its close threw just before. The second error is
  // swallowed as well, since CloseFile returns normally.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"close", "disconnect"}));
  EXPECT_FALSE(import.IsLoaded());
  EXPECT_EQ(calls.alive, 0);
}

TEST(VexiloImport, WithoutAnAdapterOpeningRefusesAndKeepsTheOpenFile) {
  TCalls calls;
  // Held by a pointer so that the test can destroy the adapter while the component lives on.
  auto adapter = std::make_unique<TAdapterDouble>(calls);
  TVexiloImport import;
  EXPECT_EQ(PlatformMessage([&] { import.OpenFile(u"/data/book.xlsx"); }),
            u"There is no Adapter linked to the report");
  import.SetAdapter(adapter.get());
  import.OpenFile(u"/data/book.xlsx");
  adapter.reset();  // a destroyed adapter unlinks itself
  EXPECT_EQ(import.Adapter(), nullptr);
  // The adapter is checked before the open file is touched, so this refusal costs nothing. An open
  // that fails later, in the workbook, does lose the file that was open.
  EXPECT_EQ(PlatformMessage([&] { import.NewFile(1); }), u"There is no Adapter linked to the report");
  // The workbook outlives the adapter that made it: the double refers to the call record and not
  // to the adapter.
  EXPECT_TRUE(import.IsLoaded());
  EXPECT_EQ(import.ActiveFileName(), u"/data/book.xlsx");
}

TEST(VexiloImport, AccessorsForwardToTheWorkbookOfTheOpenFile) {
  TCalls calls;
  TAdapterDouble adapter(calls);
  TVexiloImport import;
  import.SetAdapter(&adapter);
  import.OpenFile(u"/data/book.xlsx");
  // Leaves out the calls of the opening, which have a test of their own.
  calls.log.clear();
  import.SetActiveSheet(3);  // the active sheet, then the sheet the cell accessors address
  // Both calls are needed: the first sets the sheet the workbook shows as active, the second moves
  // the one that MaxRow and MaxCol are read from.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"active 3", "select 3"}));
  EXPECT_EQ(import.ActiveSheetName(), u"Sheet3");
  EXPECT_EQ(import.MaxRow(), 30);
  EXPECT_EQ(import.MaxCol(), 3);
  EXPECT_EQ(import.SheetCount(), 3);
  EXPECT_EQ(import.CellValue(4, 2).ToText(), u"r4c2");
  calls.log.clear();
  import.SetCellValue(1, 1, TVariant::FromString(u"uus"));
  import.Save(u"/out/copy.xlsx");
  // A plain Save asks the workbook for automatic closing and passes the name on unchanged.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"set uus", "save auto /out/copy.xlsx"}));
  // The name saved under replaces the one opened, so later queries name the copy.
  EXPECT_EQ(import.ActiveFileName(), u"/out/copy.xlsx");
}
