// What a save keeps and what it recalculates: the recalculation mode decides whether a formula's
// cached result is recalculated before the save, the streams of the compound file a workbook came
// from are written back around a saved .xls, and formats without a reader give their own errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

TEST(XlsFileSave, ASaveRecalculatesOnlyWhenTheModeAsks) {
  InitializeEngine();
  TTempFolder folder;
  // B1 = A1*2 saved with the result 0 it does not have.
  const std::string source = folder.File("stale.xlsx");
  ASSERT_EQ(RunPython(source,
                      "import xlsxwriter\n"
                      "w = xlsxwriter.Workbook(sys.argv[1])\n"
                      "s = w.add_worksheet()\n"
                      "s.write('A1', 3)\n"
                      "s.write_formula('B1', '=A1*2', None, 0)\n"
                      "w.close()\n"
                      "print('ok')"),
            "ok\n");
  struct TCase {
    const char* Name;
    TRecalcMode Mode;
    bool Edit;          // a cell that B1 does not read is set before the save
    std::string Saved;  // B1 as xlrd reads it from the saved .xls: type and value
  };
  const TCase cases[] = {
      {"when needed, right after opening", TRecalcMode::WhenNeeded, false, "2 0.0\n"},
      {"when needed, after a change", TRecalcMode::WhenNeeded, true, "2 6.0\n"},
      {"always", TRecalcMode::Always, false, "2 6.0\n"},
      {"immediate", TRecalcMode::Immediate, false, "2 6.0\n"},
      // Opening drops the results and nothing recalculates them: #N/A (xlrd's error code 42).
      {"clear results on open", TRecalcMode::ClearResultsOnOpen, true, "5 42\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile file(true);
    file.SetRecalcMode(c.Mode);
    file.Open(FromUtf8(source));
    if (c.Edit) file.SetCellValue(1, 3, TCellValue::CreateNumber(1), -1);
    const std::string saved = folder.File("saved.xls");
    file.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, "c = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell(0, 1)\n"
                               "print(c.ctype, c.value)"),
              c.Saved);
  }
}

// Each stream of the file other than the workbook and its property sets, with its size and hash.
std::string OtherStreams(const std::string& path) {
  return RunPython(path,
                   "import olefile, hashlib\n"
                   "o = olefile.OleFileIO(sys.argv[1])\n"
                   "for p in sorted('/'.join(e) for e in o.listdir()):\n"
                   "    if p in ('Workbook', '\\x05SummaryInformation', '\\x05DocumentSummaryInformation'):\n"
                   "        continue\n"
                   "    print(repr(p), o.get_size(p), hashlib.sha1(o.openstream(p).read()).hexdigest())");
}

TEST(XlsFileSave, TheStreamsOfTheFileItCameFromAreWrittenBackAroundASavedXls) {
  TTempFolder folder;
  const std::string original = RealFixture("xlrd/Formate.xls");
  const std::string expected = OtherStreams(original);
  ASSERT_NE(expected.find("'\\x01CompObj' 73"), std::string::npos);
  ASSERT_NE(expected.find("'\\x01Ole' 20"), std::string::npos);
  TXlsFile file;
  file.Open(FromUtf8(original));
  file.SetCellValue(1, 1, TCellValue::CreateString(u"changed"), -1);
  const std::string saved = folder.File("copy.xls");
  file.Save(FromUtf8(saved));
  EXPECT_EQ(OtherStreams(saved), expected);
}

// Typed formulas away from A1 keep the cells they name through a save in either format: a reference
// held as an offset from its cell came back from a .xls as a row near the end (Sheet2!A65535). The
// reopened formulas recalculate when their cells change (a .xls kept the results it was read with
// through every recalculation).
TEST(XlsFileSave, TypedFormulasKeepTheirReferencesInBothFormats) {
  InitializeEngine();
  TTempFolder folder;
  const auto cellOf = [](const TXlsFile& file, int32_t sheet, int32_t row, int32_t col) {
    int32_t xf = 0;
    return file.GetCellValueOnSheet(sheet, row, col, xf);
  };
  const std::u16string formulas[] = {u"=Sheet2!A1+B1", u"=SUM(Sheet2!A1:B2)*$B$1", u"=Sheet2!$B$2-B1"};
  for (const char* name : {"typed.xls", "typed.xlsx"}) {
    SCOPED_TRACE(name);
    TXlsFile file(true);
    file.NewFile(2, 0);
    file.SetCellValueOnSheet(2, 1, 1, TCellValue::CreateNumber(10), -1);
    file.SetCellValueOnSheet(2, 2, 2, TCellValue::CreateNumber(4), -1);
    file.SetCellValueOnSheet(1, 1, 2, TCellValue::CreateNumber(5), -1);
    for (int32_t i = 0; i < 3; ++i)
      file.SetCellValueOnSheet(1, 3, i + 1, TCellValue::CreateFormula(TFormula::CreateFromText(formulas[i])), -1);
    // An array formula below them.
    file.SetCellValueOnSheet(1, 5, 1, TCellValue::CreateFormula(TFormula::CreateFromText(u"{=Sheet2!A1:A2*2}")), -1);
    const std::string saved = folder.File(name);
    file.Save(FromUtf8(saved));

    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(cellOf(reopened, 1, 3, i + 1).Text.ToString(), formulas[i]);
    EXPECT_EQ(cellOf(reopened, 1, 5, 1).Text.ToString(), u"{=Sheet2!A1:A2*2}");
    // The references still read the cells they named: change them and recalculate.
    reopened.SetCellValueOnSheet(2, 1, 1, TCellValue::CreateNumber(100), -1);
    reopened.Recalc(true);
    EXPECT_EQ(cellOf(reopened, 1, 3, 1).Result.Number, 105);
    EXPECT_EQ(cellOf(reopened, 1, 3, 2).Result.Number, 520);
    EXPECT_EQ(cellOf(reopened, 1, 3, 3).Result.Number, -1);
    EXPECT_EQ(cellOf(reopened, 1, 5, 1).Result.Number, 200);
  }
}

TEST(XlsFileOpen, ADamagedPocketExcelStreamIsRefusedAndTheOpenWorkbookStays) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValue(1, 1, TCellValue::CreateString(u"kept"), -1);
  // The BOF of a Pocket Excel workbook (type 9, version 0x010F, workbook globals), then a record id
  // that Pocket Excel does not have.
  const std::vector<uint8_t> pocket = {9, 0x0F, 0x01, 5, 0, 0, 0, 0};
  for (const TFileFormats format : {TFileFormats::Automatic, TFileFormats::Pxl}) {
    TMemoryStream stream(pocket);
    EXPECT_EQ(EngineErrorOf([&] { workbook.OpenStream(stream, format); }), "Xls 59");
    EXPECT_EQ(workbook.GetCellDisplayText(1, 1).ToString(), u"kept");
  }
}

// Workbooks of older versions are recognised and refused with their own errors, and the open
// workbook stays: an Excel 95 workbook (a compound file whose workbook stream starts with a BOF of
// version 0x0500) and an Excel 4 one (a bare record stream, no compound file).
TEST(XlsFileOpen, OlderExcelVersionsAreRefusedWithTheirOwnErrors) {
  TTempFolder folder;
  const std::string excel95 = folder.File("excel95.xls");
  ASSERT_EQ(RunPython(RealFixture("xlrd/Formate.xls"),
                      "import olefile, shutil\n"
                      "target = '" + excel95 + "'\n"
                      "shutil.copy(sys.argv[1], target)\n"
                      "o = olefile.OleFileIO(target, write_mode=True)\n"
                      "data = bytearray(o.openstream('Workbook').read())\n"
                      "assert data[0:2] == b'\\x09\\x08' and data[4:6] == b'\\x00\\x06'\n"
                      "data[4:6] = b'\\x00\\x05'\n"
                      "o.write_stream('Workbook', bytes(data))\n"
                      "o.close()\n"
                      "print('ok')"),
            "ok\n");
  struct TCase {
    std::string Path;
    const char* Error;
  };
  const TCase cases[] = {
      {excel95, "Xls 16"},
      {RealFixture("xlrd/biff4_no_format_no_window2.xls"), "Xls 63"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    workbook.SetCellValue(1, 1, TCellValue::CreateString(u"kept"), -1);
    EXPECT_EQ(EngineErrorOf([&] { workbook.Open(FromUtf8(c.Path)); }), c.Error);
    EXPECT_EQ(workbook.GetCellDisplayText(1, 1).ToString(), u"kept");
  }
}

}  // namespace
}  // namespace Vexilo
