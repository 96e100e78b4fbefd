// A workbook taking over another: the other's globals and sheets move into it, an independent reader
// (python3-xlrd) then reads the other's original file in what this workbook saves, cells on the
// formats they showed, and the other is left empty. Moved formulas still calculate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "support/PeerProgram.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::RealFixture;
using testing::XlrdOf;

// The workbook stream of a real .xls, loaded as the other tests of the container load it.
void LoadFixture(TWorkbook& workbook, const std::string& name) {
  std::ifstream in(RealFixture("xlrd/" + name), std::ios::binary);
  TMemoryStream file(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  TOle2File ole(file);
  ole.SelectStream(u"Workbook");
  Bytes stream(size_t(ole.StreamSize()));
  ole.Read(stream.data(), int64_t(stream.size()));
  TRecordStreamLoader loader(stream, false);
  workbook.LoadFromStream(loader);
}

// What xlrd reads: sheets and every cell with the number format and font it shows
// (tests/data/workbook/xlrd_dump.py).
std::string DumpScript() {
  return "sys.path.insert(0, '" VEXILO_TEST_DATA_DIR "/workbook')\nimport xlrd_dump\nxlrd_dump.main(sys.argv[1])";
}

std::string XlrdDumpOfFixture(const std::string& name) {
  return testing::RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/workbook/xlrd_dump.py '" +
                             RealFixture("xlrd/" + name) + "' 2>&1");
}

struct TTakeOverCase {
  std::string Other;   // the fixture taken over
  std::string Target;  // the fixture this workbook held before; empty: a new workbook
};

TEST(WorkbookTakeOver, TheOthersSheetsCellsAndFormatsAreThisWorkbooksAndTheOtherIsEmpty) {
  // Formate.xls and profiles.xls use different fonts and number formats at the same XF positions:
  // a cell left on the XF index it had in the other workbook would show another format here.
  const TTakeOverCase cases[] = {
      {"profiles.xls", ""},
      {"Formate.xls", ""},
      {"profiles.xls", "Formate.xls"},
      {"Formate.xls", "profiles.xls"},
      {"formula_test_sjmachin.xls", "xf_class.xls"},
      {"namesdemo.xls", "formula_test_names.xls"},
  };
  for (const TTakeOverCase& c : cases) {
    SCOPED_TRACE(c.Other + " into " + (c.Target.empty() ? "a new workbook" : c.Target));
    const std::string original = XlrdDumpOfFixture(c.Other);
    ASSERT_EQ(original.find("Traceback"), std::string::npos) << original;
    ASSERT_NE(original.find("\nsheet "), std::string::npos) << original;

    TWorkbook other;
    LoadFixture(other, c.Other);
    const int32_t sheets = other.SheetCount();
    TWorkbook workbook;
    if (c.Target.empty())
      workbook.NewFile(1, 0);
    else
      LoadFixture(workbook, c.Target);

    workbook.TakeOver(other);
    ASSERT_EQ(workbook.SheetCount(), sheets);
    ASSERT_EQ(workbook.Globals().SheetCount(), sheets);
    EXPECT_EQ(XlrdOf(workbook, DumpScript()), original);

    // The other holds nothing: no sheets, no BOUNDSHEETs, strings, names or formats of its own.
    EXPECT_EQ(other.SheetCount(), 0);
    EXPECT_EQ(other.Globals().SheetCount(), 0);
    EXPECT_EQ(other.Globals().SST.Count(), 0);
    EXPECT_EQ(other.Globals().Names.Count(), 0);
    EXPECT_EQ(other.Globals().CellXFs.Count(), 0);
    EXPECT_FALSE(other.Loaded);
  }
}

TEST(WorkbookTakeOver, MovedFormulasStillCalculateThroughTheirCellsNamesAndSheetReferences) {
  InitializeEngine();  // the worksheet functions
  // The other: Sheet1 A1 3, B1 =A1*2, C1 =Twice+1 through a name; Sheet2 A1 =Sheet1!B1+A2, A2 1.
  TXlsFile other;
  other.NewFile(2, 0);
  other.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  other.SetCellFromText(1, 2, u"=A1*2");
  other.Workbook().Globals().Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Twice", 0, 0, u"=Sheet1!$B$1"), other);
  other.SetCellFromText(1, 3, u"=Twice+1");
  other.SetActiveSheet(2);
  other.SetCellFromText(1, 1, u"=Sheet1!B1+A2");
  other.SetCellValueKeepFormat(2, 1, TCellValue::CreateNumber(1));
  other.Recalc(true);

  // Into a workbook that held a real file of five sheets with formats of its own.
  TXlsFile workbook;
  workbook.Open(FromUtf8(RealFixture("xlrd/profiles.xls")));
  workbook.Workbook().TakeOver(other.Workbook());
  ASSERT_EQ(workbook.GetSheetCount(), 2);
  EXPECT_EQ(other.Workbook().SheetCount(), 0);

  workbook.SetActiveSheet(1);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 2).Result.Number, 6);  // the cached results came along
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(10));
  workbook.Recalc(true);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 2).Result.Number, 20);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 3).Result.Number, 21);
  workbook.SetActiveSheet(2);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1).Result.Number, 21);
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateNumber(5));
  workbook.Recalc(true);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1).Result.Number, 25);
  // And xlrd reads the recalculated results the saved file caches.
  EXPECT_EQ(XlrdOf(workbook.Workbook(),
                   "for s in book.sheets(): print(s.name, [[c.value for c in s.row(r)] for r in range(s.nrows)])"),
            "Sheet1 [[10.0, 20.0, 21.0]]\nSheet2 [[25.0], [5.0]]\n");
}

}  // namespace
}  // namespace Vexilo
