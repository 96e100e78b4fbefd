// Data validations and hyperlinks of the active sheet through the workbook object: links widened to
// merged blocks, index checks, rules that take cells from each other, and both saved in both
// formats and read back by openpyxl (packages) and xlrd (hyperlinks of binary files), fixtures too.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/DataValidationInfo.h"
#include "Core/graphics/HyperLink.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Exercises hyperlinks and data validations in two ways: directly through the workbook object's
// getters and error codes, and by saving to a temporary folder and comparing the exact text a
// Python script prints about the saved file. Binary files also make a round trip, being opened
// again and saved as a package, so that one script can judge both formats. The last test goes
// further and patches the bytes of a saved binary file before opening it. Ranges are written as
// A1-style text, and links and rules are addressed by 1-based indexes.
TXlsCellRange ValidationRange(std::u16string_view text) { return TXlsCellRange::CreateFromText(text); }

// Leaves LinkType at its default, which the xlrd script below reports as a url link; a link inside
// the workbook has to set the type itself.
THyperLink Url(std::u16string target, std::u16string description = {}, std::u16string hint = {}) {
  THyperLink link;
  link.Text = std::move(target);
  link.Description = std::move(description);
  link.Hint = std::move(hint);
  return link;
}

TEST(XlsFileValidation, AHyperlinkCoversTheMergedBlocksOfItsCorners) {
  TXlsFile file;
  file.NewFile(1, 1);
  file.MergeCells(2, 2, 3, 4);  // B2:D3
  file.MergeCells(6, 2, 8, 3);  // B6:C8
  // Each case gives the range passed in and the range expected back. For A5:B6 the corner A5 is in
  // no merged block and stays, while B6 moves out to C8, giving A5:C8.
  const struct {
    std::u16string Placed, Stored;
  } cases[] = {
      {u"B2", u"B2:D3"},  // one cell of a merged block takes the whole block
      {u"C3", u"B2:D3"},
      {u"A5:B6", u"A5:C8"},  // the bottom-right corner lies in B6:C8
      {u"E1", u"E1"},
  };
  for (const auto& c : cases) {
    // The returned position is 0-based but the getters count from 1, so the first link comes back
    // as 0 and is read as 1.
    const int32_t position = file.AddHyperLink(ValidationRange(c.Placed), Url(u"https://example.com/"));
    EXPECT_EQ(file.GetHyperLinkCellRange(position + 1), ValidationRange(c.Stored)) << ToUtf8(c.Placed);
  }
  // Changing the range of an existing link widens it as adding one does: B7 lies inside B6:C8 and
  // becomes that whole block.
  file.SetHyperLinkCellRange(4, ValidationRange(u"B7"));
  EXPECT_EQ(file.GetHyperLinkCellRange(4), ValidationRange(u"B6:C8"));
  // Four links exist, so 0 and 5 are the nearest invalid indexes on either side. The count of 3
  // after the one valid deletion below shows that the failed ones removed nothing.
  for (int32_t index : {0, 5}) {
    EXPECT_EQ(EngineErrorOf([&] { file.GetHyperLink(index); }), "Vxl 5") << index;
    EXPECT_EQ(EngineErrorOf([&] { file.DeleteHyperLink(index); }), "Vxl 5") << index;
  }
  file.DeleteHyperLink(1);
  EXPECT_EQ(file.GetHyperLinkCount(), 3);
  // With no links at all, an index gives a different error code from an index out of range.
  TXlsFile empty;
  empty.NewFile(1, 1);
  EXPECT_EQ(EngineErrorOf([&] { empty.GetHyperLink(1); }), "Vxl 6");
}

TEST(XlsFileValidation, HyperlinksReadBackInOpenpyxlAndXlrd) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  file.MergeCells(2, 2, 3, 4);
  file.AddHyperLink(ValidationRange(u"B2"), Url(u"https://example.com/a?b=1", u"Example", u"Tip"));
  THyperLink local;
  local.LinkType = THyperLinkType::hl_CurrentWorkbook;
  local.TextMark = u"Sheet1!A10";
  local.Description = u"Down";
  file.AddHyperLink(ValidationRange(u"A1"), local);
  // Takes the stored link, changes only its hint and puts it back, so the target and description
  // set earlier must survive the replacement.
  file.SetHyperLink(2, [&] {
    THyperLink changed = file.GetHyperLink(2);
    changed.Hint = u"Go down";
    return changed;
  }());
  EXPECT_EQ(file.GetHyperLink(1).Hint, u"Tip");
  EXPECT_EQ(file.GetHyperLink(2).TextMark, u"Sheet1!A10");

  file.SaveFile(FromUtf8(folder.File("h.xlsx")), TFileFormats::Automatic);
  // Looking up a cell shows the link but not the range it was saved with, so the script also takes
  // the ref attributes from the sheet's XML, where B2 must appear as B2:D3.
  EXPECT_EQ(RunPython(folder.File("h.xlsx"),
                      "import openpyxl\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for c in ('A1', 'B2'):\n"
                      "    h = ws[c].hyperlink\n"
                      "    print(c, h.target, h.location, h.display, h.tooltip)\n"
                      "import re, zipfile\n"
                      "print(sorted(re.findall(r'<hyperlink ref=\"([A-Z0-9:]+)\"', zipfile.ZipFile(sys.argv[1])"
                      ".read('xl/worksheets/sheet1.xml').decode())))"),
            "A1 None Sheet1!A10 Down Go down\n"
            "B2 https://example.com/a?b=1 None Example Tip\n"
            "['A1', 'B2:D3']\n");
  file.SaveFile(FromUtf8(folder.File("h.xls")), TFileFormats::Automatic);
  // xlrd counts rows and columns from 0, so rows 1 to 2 and columns 1 to 3 are B2:D3. Trailing NUL
  // characters are stripped before comparing.
  EXPECT_EQ(RunPython(folder.File("h.xls"),
                      "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                      "for h in sorted(s.hyperlink_list, key=lambda h: (h.frowx, h.fcolx)):\n"
                      "    print(h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, h.url_or_path, h.textmark, h.desc.rstrip('\\x00'),"
                      " (h.quicktip or '').rstrip('\\x00'))"),
            "0 0 0 0 workbook None Sheet1!A10 Down Go down\n"
            "1 2 1 3 url https://example.com/a?b=1 None Example Tip\n");
}

TEST(XlsFileValidation, FixturesReadAsOpenpyxlReadsThemAlsoAfterASave) {
  TTempFolder folder;
  const std::string script =
      "import openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for row in ws.iter_rows():\n"
      "    for c in row:\n"
      "        if c.hyperlink: print(c.coordinate, c.hyperlink.target, c.hyperlink.location)\n"
      "for v in ws.data_validations.dataValidation:\n"
      "    print(v.type, v.operator, v.formula1, v.formula2, v.allow_blank, v.showErrorMessage, v.sqref)";
  for (const char* name : {"xlsxwriter/hyperlink01.xlsx", "xlsxwriter/data_validation01.xlsx"}) {
    const std::string fixture = RealFixture(name);
    // The expected text comes from running the same script on the untouched fixture, so no values
    // are written by hand here.
    const std::string expected = RunPython(fixture, script);
    TXlsFile file(true);
    file.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
    file.SaveFile(FromUtf8(folder.File("f.xlsx")), TFileFormats::Automatic);
    EXPECT_EQ(RunPython(folder.File("f.xlsx"), script), expected) << name;
    // Through a binary file and back.
    file.SaveFile(FromUtf8(folder.File("f.xls")), TFileFormats::Automatic);
    TXlsFile binary(true);
    binary.OpenFile(FromUtf8(folder.File("f.xls")), TFileFormats::Automatic);
    binary.SaveFile(FromUtf8(folder.File("g.xlsx")), TFileFormats::Automatic);
    EXPECT_EQ(RunPython(folder.File("g.xlsx"), script), expected) << name;
  }
  TXlsFile validation;
  validation.OpenFile(FromUtf8(RealFixture("xlsxwriter/data_validation01.xlsx")), TFileFormats::Automatic);
  ASSERT_EQ(validation.GetDataValidationCount(), 1);
  // The list items are separated by NUL characters, so the length is given explicitly: 9 letters,
  // 2 NULs and 2 quotes make 13. Without it the string would end at the first NUL.
  EXPECT_EQ(validation.GetDataValidationInfo(1).FirstFormula, std::u16string(u"\"Foo\0Bar\0Baz\"", 13));
  EXPECT_EQ(validation.GetDataValidationRanges(1), std::vector<TXlsCellRange>{ValidationRange(u"C2")});
}

TEST(XlsFileValidation, RulesTakeTheirCellsFromOtherRules) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  TDataValidationInfo whole;
  whole.ValidationType = 1;  // whole numbers
  whole.Condition = 0;       // between
  whole.FirstFormula = u"=1";
  whole.SecondFormula = u"=10";
  whole.ShowErrorBox = true;
  TDataValidationInfo list;
  list.ValidationType = 3;
  list.FirstFormula = u"=$E$1:$E$3";
  list.InCellDropDown = true;
  file.AddDataValidation(ValidationRange(u"A1:A10"), whole);
  file.AddDataValidation(ValidationRange(u"A5:B6"), list);  // takes A5:A6 from the first rule
  file.AddDataValidation(ValidationRange(u"C1"), whole);    // joins the first rule
  // Three additions leave two rules, because the rule for C1 equals the first one. That rule now
  // covers A1:A4, A7:A10 and C1.
  ASSERT_EQ(file.GetDataValidationCount(), 2);
  TXlsCellRange range;
  // The arguments are row then column, so 5, 1 is A5; the range of the rule found comes back
  // through the last argument.
  EXPECT_EQ(file.GetDataValidation(5, 1, range).ValidationType, 3);
  EXPECT_EQ(range, ValidationRange(u"A5:B6"));
  EXPECT_EQ(file.GetDataValidation(7, 1, range).ValidationType, 1);
  EXPECT_EQ(file.GetDataValidation(1, 4, range), TDataValidationInfo{});  // no rule on D1

  file.SaveFile(FromUtf8(folder.File("v.xlsx")), TFileFormats::Automatic);
  // Rules and their ranges are sorted before printing, so the check does not depend on the order
  // in which they were saved.
  const std::string script =
      "import openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for v in sorted(ws.data_validations.dataValidation, key=lambda v: v.type):\n"
      "    print(v.type, v.operator, v.formula1, v.formula2, sorted(str(r) for r in v.sqref.ranges))";
  // openpyxl reads the default operator "between" as none.
  const std::string expected =
      "list None $E$1:$E$3 None ['A5:B6']\n"
      "whole None 1 10 ['A1:A4', 'A7:A10', 'C1']\n";
  // The formulas were set as "=1" and "=10" but are read from the package without the equals sign.
  EXPECT_EQ(RunPython(folder.File("v.xlsx"), script), expected);
  file.SaveFile(FromUtf8(folder.File("v.xls")), TFileFormats::Automatic);
  TXlsFile binary(true);
  binary.OpenFile(FromUtf8(folder.File("v.xls")), TFileFormats::Automatic);
  binary.SaveFile(FromUtf8(folder.File("w.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("w.xlsx"), script), expected);

  // Clearing the only cells of a rule deletes the rule.
  file.ClearDataValidationInRange(ValidationRange(u"A5:B6"));
  EXPECT_EQ(file.GetDataValidationCount(), 1);
  // The list rule was the second of two, so index 2 is out of range once its cells are cleared.
  EXPECT_EQ(EngineErrorOf([&] { file.GetDataValidationInfo(2); }), "Vxl 5");
  file.ClearDataValidation();
  EXPECT_EQ(file.GetDataValidationCount(), 0);
}

// A damaged binary file's rule whose formula is malformed (a unary operator with no operand) has no
// text: a package save leaves that rule out whole and reports it with its sheet and first cell, and
// writes the other rules and the rest of the workbook.
TEST(XlsFileValidation, ARuleOfMalformedTokensIsLeftOutOfAPackageAndReported) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  TDataValidationInfo whole;
  whole.ValidationType = 1;
  whole.FirstFormula = u"=7";
  whole.SecondFormula = u"=10";
  TDataValidationInfo list;
  list.ValidationType = 3;
  list.FirstFormula = u"=$E$1:$E$3";
  file.AddDataValidation(ValidationRange(u"B2:B4"), whole);
  file.AddDataValidation(ValidationRange(u"C1"), list);
  // An ordinary cell value, checked at the end to show that the rest of the sheet is still
  // written.
  file.SetCellValue(1, 1, TCellValue::CreateNumber(5), -1);
  const std::string original = folder.File("rules.xls");
  file.Save(FromUtf8(original));
  testing::TXlsRecordFixture fixture(original);
  const testing::Bytes seven = {3, 0, 0, 0, 0x1E, 7, 0};  // the formula "7": its size, two unused bytes, its token
  int32_t patched = 0;
  // Both conditions must hold: the record has this id and its body contains the seven bytes. The
  // second rule's record has the same id but a different formula, so it stays as it was.
  for (auto& [id, body] : fixture.Sections.at(1)) {
    const auto at = std::search(body.begin(), body.end(), seven.begin(), seven.end());
    if (id != 0x01BE || at == body.end()) continue;
    // Offsets 4 to 6 are the token after the two size bytes and two unused ones. Overwriting
    // exactly three bytes keeps the stated size of 3 and the record's length correct, so only the
    // formula's meaning is broken.
    std::fill(at + 4, at + 7, uint8_t(0x12));  // three unary pluses of nothing
    ++patched;
  }
  // Stops here if the pattern was not found exactly once, since the checks below would otherwise
  // run on a file damaged differently or not at all.
  ASSERT_EQ(patched, 1);
  fixture.Write(folder.File("damaged.xls"));
  TXlsFile damaged(true);
  damaged.Open(FromUtf8(folder.File("damaged.xls")));
  const std::string package = folder.File("damaged.xlsx");
  // Turns each report raised during the save into a string. A report of another type becomes
  // "other", so an unexpected one makes the comparison below fail.
  const std::vector<std::string> reports = testing::ReportsDuring(
      [&] { damaged.Save(FromUtf8(package)); },
      [](const TVexiloErrorInfo& info) {
        const auto* rule = dynamic_cast<const TXlsValidationLeftOut*>(&info);
        return rule ? ToUtf8(rule->SheetName) + " " + ToUtf8(rule->Where) : std::string("other");
      });
  // The damaged rule covers B2:B4, but the report gives just its first cell.
  EXPECT_EQ(reports, std::vector<std::string>{"Sheet1 B2"});
  EXPECT_EQ(RunPython(package, "import openpyxl\n"
                               "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                               "print(ws['A1'].value, [(v.type, v.formula1, str(v.sqref)) for v in ws.data_validations.dataValidation])"),
            "5 [('list', '$E$1:$E$3', 'C1')]\n");
}

}  // namespace
}  // namespace Vexilo
