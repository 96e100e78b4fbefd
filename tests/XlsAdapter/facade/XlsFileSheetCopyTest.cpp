// Sheets copied from another workbook object: the copy's cells keep their values and formats (as
// this workbook's formats), its names come along as names of the copy, and its formulas point to
// the copy, to sheets of the same names here, or to #REF!. Real files are checked by python3-xlrd
// after a save.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Sheet Data (A1 5 in bold with the format 0.00; formulas in B1..F1; the sheet's own name Rate),
// beside Other (A1 7) and More (A1 11).
struct TSourceBook {
  TXlsFile File;
  TSourceBook() {
    InitializeEngine();
    File.NewFile(3, 0);
    const char16_t* names[] = {u"Data", u"Other", u"More"};
    const double values[] = {5, 7, 11};
    for (int32_t sheet = 1; sheet <= 3; ++sheet) {
      File.SetActiveSheet(sheet);
      File.SetActiveSheetName(names[sheet - 1]);
      File.SetCellValue(1, 1, TCellValue::CreateNumber(values[sheet - 1]), -1);
    }
    File.SetActiveSheet(1);
    TVxlFormat format = File.GetFormat(0);
    format.Font.Style = TVxlFontStyles::Bold;
    format.Format = u"0.00";
    File.SetCellValue(1, 1, TCellValue::CreateNumber(5), File.AddFormat(format));
    File.Workbook().Globals().Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 1, 0, u"=Data!$A$1"), File);
    File.SetCellFromText(1, 2, u"=A1*2");
    File.SetCellFromText(1, 3, u"=Data!A1+1");
    File.SetCellFromText(1, 4, u"=Other!A1");
    File.SetCellFromText(1, 5, u"=SUM(Other:More!A1)");
    File.SetCellFromText(1, 6, u"=Rate*3");
    File.RecalcForced();
  }
};

// The result of a formula of the active sheet: the number, or the error's text.
std::string Result(TXlsFile& file, int32_t row, int32_t col) {
  const TSingleFormulaValue result = file.GetCellValueOnly(row, col).Result;
  if (result.Kind == TFormulaValueKind::Number) return std::to_string(int(result.Number));
  return result.Kind == TFormulaValueKind::Error ? "error" : "other";
}

TEST(XlsFileSheetCopy, FormulasFollowTheCopyOrSheetsOfTheSameNamesHere) {
  TSourceBook source;
  struct TCase {
    std::vector<std::u16string> DestSheets;
    const char* Other;  // =Other!A1 in the copy
    const char* Range;  // =SUM(Other:More!A1)
  } cases[] = {
      {{u"Sheet1"}, "error", "error"},
      {{u"Other", u"More"}, "70", "180"},
      {{u"More", u"Other"}, "70", "error"},  // the range's sheets must stand in the same order
      {{u"other"}, "error", "error"},        // sheet names compare with their letter case
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.DestSheets[0]));
    TXlsFile dest;
    dest.NewFile(int32_t(c.DestSheets.size()), 0);
    for (int32_t sheet = 1; sheet <= int32_t(c.DestSheets.size()); ++sheet) {
      dest.SetActiveSheet(sheet);
      dest.SetActiveSheetName(c.DestSheets[size_t(sheet - 1)]);
      dest.SetCellValue(1, 1, TCellValue::CreateNumber(c.DestSheets[size_t(sheet - 1)] == u"More" ? 110 : 70), -1);
    }
    const int32_t copy = dest.GetSheetCount() + 1;
    dest.InsertAndCopySheets(1, copy, 1, &source.File);
    ASSERT_EQ(dest.GetSheetCount(), copy);
    dest.RecalcForced();
    dest.SetActiveSheet(copy);
    EXPECT_EQ(dest.GetCellValueOnly(1, 1).Number, 5);
    EXPECT_EQ(Result(dest, 1, 2), "10");
    EXPECT_EQ(Result(dest, 1, 3), "6");  // Data!A1 is the copy's own A1
    EXPECT_EQ(Result(dest, 1, 4), c.Other);
    EXPECT_EQ(Result(dest, 1, 5), c.Range);
    EXPECT_EQ(Result(dest, 1, 6), "15");  // through the copy's own Rate
  }
  // The source is as it was.
  EXPECT_EQ(source.File.GetSheetCount(), 3);
  EXPECT_EQ(source.File.GetActiveSheet(), 1);
  EXPECT_EQ(source.File.Workbook().Globals().Names.Count(), 1);
}

TEST(XlsFileSheetCopy, TheCopyKeepsItsFormatsAndItsNamesBelongToIt) {
  TSourceBook source;
  TXlsFile dest;
  dest.NewFile(2, 0);
  dest.InsertAndCopySheets(1, 2, 2, &source.File);  // two copies between Sheet1 and Sheet2
  ASSERT_EQ(dest.GetSheetCount(), 4);
  for (int32_t sheet : {2, 3}) {
    dest.SetActiveSheet(sheet);
    int32_t xf = -1;
    dest.GetCellValue(1, 1, xf);
    const TVxlFormat format = dest.GetFormat(xf);
    EXPECT_EQ(format.Format, u"0.00");
    EXPECT_EQ(format.Font.Style, TVxlFontStyles::Bold);
  }
  const TNameRecordList& names = dest.Workbook().Globals().Names;
  ASSERT_EQ(names.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(names[i]->Name, u"Rate");
    EXPECT_EQ(names[i]->NameSheetIndex, 1 + i);
  }
  dest.RecalcForced();
  dest.SetActiveSheet(3);
  dest.SetCellValue(1, 1, TCellValue::CreateNumber(100), -1);
  dest.RecalcForced();
  EXPECT_EQ(Result(dest, 1, 6), "300");  // the second copy's Rate is its own A1
  dest.SetActiveSheet(2);
  EXPECT_EQ(Result(dest, 1, 6), "15");
}

TEST(XlsFileSheetCopy, RichTextRunsKeepTheirFonts) {
  TSourceBook source;
  // Fonts the source has and the new workbook has not, so that the font indexes of the two differ.
  const char16_t* fontNames[] = {u"Courier New", u"Times New Roman", u"Verdana"};
  TRTFRuns runs;
  for (int32_t i = 0; i < 3; ++i) {
    TRTFRun run;
    run.FirstChar = i * 2;
    run.Font = source.File.GetFont(0);
    run.Font.Name = fontNames[i];
    runs.push_back(run);
  }
  source.File.SetCellValue(3, 1, TCellValue::CreateRichString(TRichString::CreateWithRuns(u"aabbcc", runs)), -1);
  TXlsFile dest;
  dest.NewFile(1, 0);
  dest.InsertAndCopySheets(1, 2, 1, &source.File);
  dest.SetActiveSheet(2);
  const TRichString text = dest.GetCellValueOnly(3, 1).Text;
  ASSERT_EQ(text.GetRuns().size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(text.GetRuns()[size_t(i)].FirstChar, i * 2);
    EXPECT_EQ(text.GetRuns()[size_t(i)].Font.Name, fontNames[i]);
  }
}

TEST(XlsFileSheetCopy, ArgumentsAreCheckedAgainstTheSourceWorkbook) {
  TSourceBook source;
  TXlsFile dest;
  dest.NewFile(1, 0);
  EXPECT_EQ(EngineErrorOf([&] { dest.InsertAndCopySheets(4, 1, 1, &source.File); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { dest.InsertAndCopySheets(1, 3, 1, &source.File); }), "Vxl 5");
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { dest.InsertAndCopySheets(1, 1, 1, &closed); }), "Vxl 2");
  EXPECT_EQ(dest.GetSheetCount(), 1);
  // Copy from 0 adds empty sheets, whatever the source.
  dest.InsertAndCopySheets(0, 1, 1, &source.File);
  EXPECT_EQ(dest.GetSheetCount(), 2);
}

// What xlrd reads in one sheet of a file: its cells with the formats they show, and the names of
// the sheet with the text of what they refer to.
std::string XlrdSheet(const std::string& path, int32_t sheetIndex) {
  return RunPython(path, "sheet_index = " + std::to_string(sheetIndex) + R"(
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(sheet_index)
for r in range(sheet.nrows):
    for c in range(sheet.row_len(r)):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        print(r, c, cell.ctype, repr(cell.value), book.format_map[xf.format_key].format_str, font.name,
              font.height, font.weight, font.italic, font.colour_index, xf.alignment.hor_align,
              xf.background.pattern_colour_index, xf.border.top_line_style)
for name in book.name_obj_list:
    if name.scope == sheet_index:
        print("name", repr(name.name), name.result.text if name.result else None)
)");
}

TEST(XlsFileSheetCopy, ARealSheetCopiedIntoANewWorkbookReadsTheSameInXlrd) {
  InitializeEngine();
  struct TCase {
    const char* Fixture;
    int32_t Sheet;  // 1-based
  } cases[] = {
      {"xlrd/Formate.xls", 4},   // fonts, number formats, fills and borders
      {"xlrd/Formate.xls", 1},
      {"xlrd/profiles.xls", 2},  // many cells and strings
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fixture) + " " + std::to_string(c.Sheet));
    TXlsFile source;
    source.Open(FromUtf8(RealFixture(c.Fixture)));
    TXlsFile dest;
    dest.NewFile(1, 0);
    dest.InsertAndCopySheets(c.Sheet, 2, 1, &source);
    const std::string saved = folder.File("copy" + std::to_string(&c - cases) + ".xls");
    dest.Save(FromUtf8(saved));
    const std::string expected = XlrdSheet(RealFixture(c.Fixture), c.Sheet - 1);
    ASSERT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
    EXPECT_EQ(XlrdSheet(saved, 1), expected);
  }
}

TEST(XlsFileSheetCopy, ARealSheetBringsItsNamesAndTheWorkbookNamesOnItAsItsOwn) {
  InitializeEngine();
  TXlsFile source;
  source.Open(FromUtf8(RealFixture("xlrd/namesdemo.xls")));
  TXlsFile dest;
  dest.NewFile(1, 0);
  dest.InsertAndCopySheets(3, 2, 1, &source);  // Sheet3, which the copy's name Sheet2 replaces
  TTempFolder folder;
  const std::string saved = folder.File("names.xls");
  dest.Save(FromUtf8(saved));
  const std::string seen = XlrdSheet(saved, 1), original = XlrdSheet(RealFixture("xlrd/namesdemo.xls"), 2);
  ASSERT_NE(seen.find("name "), std::string::npos) << seen;
  // The cells as they were (their names' formulas calculate the same), but A26, =TODAY(), which the
  // save calculates anew.
  const auto cells = [](const std::string& dump) {
    std::string kept;
    for (size_t at = 0, end; at < dump.size() && dump.compare(at, 5, "name ") != 0; at = end + 1) {
      end = dump.find('\n', at);
      if (dump.compare(at, 5, "25 0 ") != 0) kept += dump.substr(at, end - at + 1);
    }
    return kept;
  };
  EXPECT_EQ(cells(seen), cells(original));
  EXPECT_NE(cells(seen).find("25 2 1 '12.3456.789'"), std::string::npos);
  // The sheet's own names, the workbook's names on the sheet, then the names its formulas use, all
  // now names of the copy; references through names of the source workbook itself (BottomLine's
  // Profit) stay names of this one.
  EXPECT_EQ(seen.substr(seen.find("name ")),
            "name 'A1Z10' Sheet2!R1C1:R[-17]C26\n"
            "name 'Expenses' Sheet2!$B$3:$N$3\n"
            "name 'Localrange' Sheet2!$C$3\n"
            "name 'Print_Area' Sheet2!$A$1:$N$4\n"
            "name 'Print_Titles' Sheet2!$A$1:$A$65536,Sheet2!$A$1:$IV$1\n"
            "name 'Profit' Sheet2!$B$4:$N$4\n"
            "name 'rectangle1' Sheet2!$A$9:$D$10\n"
            "name 'rectangle2' Sheet2!$C$10:$F$11\n"
            "name 'Sales' Sheet2!$B$2:$N$2\n"
            "name 'Year_Tot' Sheet2!$N$2:$N$4\n"
            "name 'BottomLine' Sheet2!Profit Sheet2!Year_Tot\n"
            "name 'Union' Sheet2!rectangle1:Sheet2!rectangle2\n"
            "name 'Intersection' Sheet2!rectangle1 Sheet2!rectangle2\n"
            "name 'List' Sheet2!rectangle1,Sheet2!rectangle2\n"
            "name 'vrai' TRUE\n"
            "name 'Faux' FALSE\n"
            "name 'PosFloat' 65536.0\n"
            "name 'PosInt' 65535.0\n"
            "name 'NegInt' -1.0\n"
            "name 'addnumstr' 123.0+\"456\"\n"
            "name 'ASCII_String' \"ascii\"\n"
            "name 'EmptyString' \"\"\n"
            "name 'numCatNum' 123.0&456.0\n"
            "name 'UnicodeString' \"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\"\n"
            "name 'numcatnum2' 12.34&56.789\n"
            "name 'twofivesix' 2.0^8.0\n");
  // Nothing else of the source came along: the first sheet has no names.
  EXPECT_EQ(XlrdSheet(saved, 0).find("name "), std::string::npos);
}

TEST(XlsFileSheetCopy, ChosenSheetsOfAnotherFileComeUnderTheirNamesAndFindEachOther) {
  TSourceBook source;
  source.File.SetActiveSheet(3);
  struct TCase {
    std::vector<int32_t> Sheets;
    std::vector<const char*> Names;  // of the new workbook's sheets
    const char* Other;               // =Other!A1 in the copy of Data
    const char* Range;               // =SUM(Other:More!A1)
  } cases[] = {
      {{1, 3}, {"Sheet1", "Data", "More", "Sheet2"}, "error", "error"},
      {{1, 2, 3}, {"Sheet1", "Data", "Other", "More", "Sheet2"}, "7", "18"},
      {{3, 2, 1}, {"Sheet1", "More", "Other", "Data", "Sheet2"}, "7", "error"},  // the range's ends swapped
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Names[1]);
    TXlsFile dest;
    dest.NewFile(2, 0);
    dest.SetActiveSheet(2);
    dest.CopySheetsFromFile(c.Sheets, 2, &source.File);
    std::vector<std::string> names;
    for (int32_t sheet = 1; sheet <= dest.GetSheetCount(); ++sheet) names.push_back(ToUtf8(dest.GetSheetName(sheet)));
    EXPECT_EQ(names, std::vector<std::string>(c.Names.begin(), c.Names.end()));
    // Both workbooks keep the index of their active sheet.
    EXPECT_EQ(dest.GetActiveSheet(), 2);
    EXPECT_EQ(source.File.GetActiveSheet(), 3);
    dest.RecalcForced();
    dest.SetActiveSheetByName(u"Data");
    EXPECT_EQ(Result(dest, 1, 3), "6");  // Data!A1 is the copy's own A1
    EXPECT_EQ(Result(dest, 1, 4), c.Other);
    EXPECT_EQ(Result(dest, 1, 5), c.Range);
    EXPECT_EQ(Result(dest, 1, 6), "15");  // through the copy's own Rate

    const std::string saved = folder.File("chosen" + std::to_string(&c - cases) + ".xls");
    dest.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, R"(book = xlrd.open_workbook(sys.argv[1])
print(book.sheet_names())
sheet = book.sheet_by_name('Data')
print([xlrd.error_text_from_code[c.value] if c.ctype == xlrd.XL_CELL_ERROR else c.value for c in sheet.row(0)])
)"),
              "['" + std::string(c.Names[0]) + "', '" + c.Names[1] + "', '" + c.Names[2] + "', '" + c.Names[3] +
                  (c.Names.size() > 4 ? "', '" + std::string(c.Names[4]) : "") + "']\n[5.0, 10.0, 6.0, " +
                  (c.Other[0] == 'e' ? "'#REF!'" : "7.0") + ", " +
                  (c.Range[0] == 'e' ? "'#REF!'" : "18.0") + ", 15.0]\n");
  }
  EXPECT_EQ(source.File.GetSheetCount(), 3);
}

TEST(XlsFileSheetCopy, ChosenSheetsAreCheckedBeforeAnythingChanges) {
  TSourceBook source;
  TXlsFile dest, closed;
  dest.NewFile(2, 0);
  dest.SetActiveSheet(2);
  dest.SetActiveSheetName(u"data");
  const struct {
    const char* What;
    std::function<void()> Action;
    const char* Error;
  } checks[] = {
      {"no source", [&] { dest.CopySheetsFromFile({1}, 1, nullptr); }, "Vxl 52"},
      {"the workbook itself", [&] { dest.CopySheetsFromFile({1}, 1, &dest); }, "Vxl 52"},
      {"a closed source", [&] { dest.CopySheetsFromFile({1}, 1, &closed); }, "Vxl 2"},
      {"no file open here", [&] { closed.CopySheetsFromFile({1}, 1, &source.File); }, "Vxl 2"},
      {"sheet 0", [&] { dest.CopySheetsFromFile({2, 0}, 1, &source.File); }, "Vxl 5"},
      {"a sheet past the source's", [&] { dest.CopySheetsFromFile({4}, 1, &source.File); }, "Vxl 5"},
      {"before a sheet past the end", [&] { dest.CopySheetsFromFile({2}, 4, &source.File); }, "Vxl 5"},
      {"a name this workbook has, in another case", [&] { dest.CopySheetsFromFile({2, 1}, 1, &source.File); }, "Xls 35"},
      {"one sheet twice", [&] { dest.CopySheetsFromFile({2, 2}, 1, &source.File); }, "Xls 35"},
      {"no sheets at all", [&] { dest.CopySheetsFromFile({}, 99, &source.File); }, "none"},
  };
  for (const auto& c : checks) EXPECT_EQ(EngineErrorOf(c.Action), c.Error) << c.What;
  EXPECT_EQ(dest.GetSheetCount(), 2);
  EXPECT_EQ(dest.GetSheetName(2), u"data");
  EXPECT_EQ(dest.Workbook().Globals().Names.Count(), 0);
  dest.CopySheetsFromFile({2}, 3, &source.File);  // after the last sheet
  EXPECT_EQ(dest.GetSheetName(3), u"Other");
}

}  // namespace
}  // namespace Vexilo
