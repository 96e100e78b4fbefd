// Small packages made here, each showing one rule of the workbook and sheet loaders: the workbook
// part (sheets, views, names), hyperlink targets, validation rules and the packages refused.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/DataValidationInfo.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/graphics/HyperLink.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/settings/ColInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

namespace Vexilo {
namespace {

// Builds small spreadsheet packages in memory, loads them and checks either the workbook that
// results or the error that refuses them. WorkbookParts turns sheet bodies into a map from part
// name to text, and a test may add, edit or erase parts in that map. TLoaded then zips the map
// through MakePackage and loads it in its constructor, so changes to the parts have to come before
// it is built. Tests of good packages read TLoaded's Workbook, while XlsErrorOf and ExpectRefusal
// catch what its constructor throws. The tests share no state and write nothing to disk.
constexpr const char* kLoaderMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A package of the parts given by name, with the content types and (unless given) the package
// relationship to xl/workbook.xml.
TBytes MakePackage(const std::map<std::string, std::string>& parts) {
  // Works on a copy, so the caller's map keeps only its own parts. The content types are assigned
  // over any entry of that name, while the package relationship is added only when the caller gave
  // none.
  std::map<std::string, std::string> all = parts;
  all["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
  // emplace leaves an existing "_rels/.rels" alone. The test of strict packages depends on this:
  // with plain assignment its own relationship would be lost and the package would load.
  all.emplace("_rels/.rels", std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\"") +
                       kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  TMemoryStream out;
  TZippyWriter zip;
  zip.Open(out);
  // The map hands out its parts sorted by name, so "[Content_Types].xml" is written first: '['
  // sorts before both '_' and 'x'.
  for (const auto& [name, text] : all) {
    TStream& entry = zip.AddEntryUndated(FromUtf8(name), 8);
    // The length comes from the string and not from a terminator, so a part holding zero bytes is
    // written whole, as one of the damaged sheet parts needs.
    WriteStreamBuffer(entry, text.data(), int64_t(text.size()));
    // One entry is finished before the next is added, since the entries go one after another into
    // the same stream.
    zip.FinishEntry();
  }
  // The bytes are taken only after closing, because a zip's directory stands at its end.
  zip.Close();
  return out.Bytes();
}

// The entries go in as they are. Tests that add a relationship later insert it before the closing
// tag written here, so that tag must stay spelled "</Relationships>".
std::string Relationships(const std::string& entries) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + entries +
         "</Relationships>";
}

// A workbook of the given sheets (name -> sheet part body) and extra workbook children.
std::map<std::string, std::string> WorkbookParts(const std::vector<std::pair<std::string, std::string>>& sheets,
                                                 const std::string& workbookChildren = "") {
  std::map<std::string, std::string> parts;
  std::string list, rels;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // One number ties the sheet entry, its relationship and its part together: the sheet at index
    // 1 gets sheetId 2, rId2 and worksheets/sheet2.xml. Relationships that tests add to the
    // workbook use rId8 and rId9 to stay clear of these.
    const std::string n = std::to_string(i + 1);
    // Sheet names and bodies are pasted in without escaping, so callers write them as XML, for
    // example "&amp;" for an ampersand.
    list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    // The target is relative to the workbook part's folder, xl/, while the key in the map below is
    // the full path in the package.
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    // The root declares the prefix "r", so a sheet body can write r:id without declaring it. The
    // dialog sheet test searches for this root's opening and closing tags as text.
    parts["xl/worksheets/sheet" + n + ".xml"] =
        std::string("<worksheet xmlns=\"") + kLoaderMainNs + "\" xmlns:r=\"" + kRel + "\">" + sheets[i].second + "</worksheet>";
  }
  // The extra children stand before the sheet list, so defined names with a localSheetId are met
  // before the sheets they point to. Without sheets an empty list is written, which the test of
  // damaged packages uses.
  parts["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + kLoaderMainNs + "\" xmlns:r=\"" + kRel + "\">" +
                             workbookChildren + "<sheets>" + list + "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] = Relationships(rels);
  return parts;
}

// Members are built in the order declared, so Book has its sheet names before the constructor's
// body passes its address to the loader, and it is destroyed after Workbook. Tests whose sheets
// are not the single "Sheet1" pass the names here too, so that Book and the package agree.
struct TLoaded {
  TFakeWorkbook Book;
  TWorkbook Workbook;
  explicit TLoaded(const std::map<std::string, std::string>& parts, std::vector<std::u16string> sheets = {u"Sheet1"})
      : Book(std::move(sheets)) {
    TMemoryStream stream(MakePackage(parts));
    // An error of the loader leaves through the constructor, so no half-loaded TLoaded exists; the
    // helpers that expect a refusal wrap the construction in a try.
    LoadXlsxWorkbook(stream, Workbook, &Book);
  }
  // Turns a formula's tokens back into text so that tests can compare it as a string. The writer
  // gets Book as its globals, not the workbook just loaded.
  std::string Text(const TParsedTokenList& tokens) const {
    TFormulaTextOptions options;
    options.Globals = &Book;
    options.FileMode = true;
    return ToUtf8(TokensToFormulaText(tokens, 0, 0, options));
  }
};

// Gives the error code of a refused package, or -1 when the package loads, so a test that expects
// a code fails on a package that opened. Only the adapter's own exception is caught; another kind
// goes on to the test framework and fails the test there.
int32_t XlsErrorOf(const std::map<std::string, std::string>& parts) {
  try {
    TLoaded loaded(parts);
  } catch (const EVexiloXlsAdapterException& e) {
    return e.ErrorCode();
  }
  return -1;
}

TEST(XlsxWorkbookLoaderTest, SheetsViewsAndDates) {
  TLoaded l(WorkbookParts({{"First", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>1904-01-02</v></c></row></sheetData>"},
                           {"Second", ""}},
                          "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"1\"/>"
                          "<workbookView visibility=\"hidden\" showSheetTabs=\"0\"/></bookViews>"),
            {u"First", u"Second"});
  ASSERT_EQ(l.Workbook.SheetCount(), 2);
  EXPECT_EQ(l.Workbook.Globals().GetSheetName(1), u"Second");
  EXPECT_TRUE(l.Workbook.Globals().Date1904);
  // Day 0 of the 1904 system is 1904-01-01, so the cell's date is day 1; in the 1900 system it
  // would be 1463. The date1904 setting must therefore be known when the sheet's cells are read.
  EXPECT_EQ(l.Workbook.Sheets[0]->Cells.GetValue(0, 0).AsNumber(), 1.0);  // the 1904 date system
  ASSERT_EQ(l.Workbook.Globals().Windows.Count(), 2);
  // activeTab counts from 0, so 1 is "Second". The second view names no active tab and must not
  // reset what the first one set.
  EXPECT_EQ(l.Workbook.GetActiveSheet(), 1);
  // The cast is to a reference, so a window of another type throws and fails the test instead of
  // giving a null to check.
  const auto& hidden = dynamic_cast<const TWindow1Record&>(*l.Workbook.Globals().Windows[1]);
  // The mask tests two bits at once: 0x01 must be set for the hidden window and 0x20 must be clear
  // because its tabs are off.
  EXPECT_EQ(hidden.GetOptions() & 0x21, 0x01);  // hidden, no sheet tabs
}

TEST(XlsxWorkbookLoaderTest, DefinedNamesBindPlainReferencesToTheirSheet) {
  TLoaded l(WorkbookParts({{"Sheet1", ""}},
                          "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">$A$1:$B$2</definedName>"
                          "<definedName name=\"Rate\">0.5</definedName>"
                          "<definedName name=\"Broken\">SUM(</definedName>"
                          "<definedName name=\"Empty\"></definedName></definedNames>"));
  const TNameRecordList& names = l.Workbook.Globals().Names;
  // All four names are kept, the broken and the empty one included. The assertion ends the test
  // before the indexing below could run past the list.
  ASSERT_EQ(names.Count(), 4);
  EXPECT_TRUE(names[0]->IsBuiltIn());
  // A built-in name is stored as a single character holding its code, without the "_xlnm." text of
  // the file: the print area is 6.
  EXPECT_EQ(names[0]->Name, std::u16string(1, char16_t(6)));
  EXPECT_EQ(names[0]->NameSheetIndex, 0);
  // The file writes $A$1:$B$2 without a sheet; the one named by localSheetId 0 is put in front.
  EXPECT_EQ(l.Text(names[0]->Formula()), "Sheet1!$A$1:$B$2");
  EXPECT_EQ(l.Text(names[1]->Formula()), "0.5");
  EXPECT_EQ(l.Text(names[2]->Formula()), "SUM(");  // a formula that does not parse keeps its text
  // A name with an empty body still gets a formula, the reference error, so it can be written as
  // text like the others.
  EXPECT_EQ(l.Text(names[3]->Formula()), "#REF!");
}

TEST(XlsxWorkbookLoaderTest, HyperlinkTypesFromTheirTargets) {
  auto parts = WorkbookParts({{"Sheet1", "<sheetData/><hyperlinks>"
                                         "<hyperlink ref=\"A1\" r:id=\"rId1\" tooltip=\"tip\"/>"
                                         "<hyperlink ref=\"A2\" r:id=\"rId2\"/>"
                                         "<hyperlink ref=\"A3\" r:id=\"rId3\" display=\"shown\"/>"
                                         "<hyperlink ref=\"B4:C5\" location=\"Sheet1!A1\"/></hyperlinks>"}});
  // The piece shared by the three relationships starts with the quote that closes Id and ends with
  // the one that opens Target, so an entry is the id, this text, the target and a closing quote.
  const std::string external = std::string("\" Type=\"") + kRel + "/hyperlink\" TargetMode=\"External\" Target=\"";
  // WorkbookParts makes no relationships for sheets, so the sheet's are added here. Only three are
  // needed: the fourth link has a location and no r:id.
  parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      Relationships("<Relationship Id=\"rId1" + external + "https://example.com/a\"/>" +
                    "<Relationship Id=\"rId2" + external + "book.xlsx\"/>" +
                    "<Relationship Id=\"rId3" + external + "FILE:///C:/x.xls\"/>");
  TLoaded l(parts);
  const THLinkList& links = l.Workbook.Sheets[0]->Hyperlinks;
  ASSERT_EQ(links.Count(), 4);
  // What each link should read as, in the order of the file. The target alone decides the type: a
  // web address, a relative file name, and a file address whose prefix is removed although it is
  // in capitals. A location without a target is a place in this workbook and fills the mark, not
  // the text.
  struct TCase {
    THyperLinkType Type;
    std::u16string Text, Mark, Hint, Description;
  } cases[] = {
      {THyperLinkType::hl_URL, u"https://example.com/a", u"", u"tip", u""},
      {THyperLinkType::hl_LocalFile, u"book.xlsx", u"", u"", u""},
      {THyperLinkType::hl_UNC, u"C:/x.xls", u"", u"", u"shown"},
      {THyperLinkType::hl_CurrentWorkbook, u"", u"Sheet1!A1", u"", u""},
  };
  for (int32_t i = 0; i < 4; ++i) {
    // A fresh link for each round, so no property left from the link before can satisfy a check.
    THyperLink link;
    links[i].GetProperties(link);
    EXPECT_EQ(link.LinkType, cases[i].Type) << i;
    EXPECT_EQ(link.Text, cases[i].Text) << i;
    EXPECT_EQ(link.TextMark, cases[i].Mark) << i;
    EXPECT_EQ(link.Hint, cases[i].Hint) << i;
    EXPECT_EQ(link.Description, cases[i].Description) << i;
  }
  // Ranges count from 0, so row 5 of B4:C5 is 4. The link covers the whole range and not just its
  // first cell.
  EXPECT_EQ(links[3].GetCellRange().Bottom, 4);
}

TEST(XlsxWorkbookLoaderTest, ValidationRulesAndTheirBaseCell) {
  TLoaded l(WorkbookParts({{"Sheet1", "<sheetData/><dataValidations count=\"2\">"
                                      "<dataValidation type=\"list\" showDropDown=\"1\" sqref=\"C3:D4 A5\">"
                                      "<formula1>\"a,b,c\"</formula1></dataValidation>"
                                      "<dataValidation type=\"whole\" operator=\"greaterThan\" sqref=\"F6 E7\">"
                                      "<formula1>F5</formula1></dataValidation></dataValidations>"}}));
  const TDataValidationList& rules = l.Workbook.Sheets[0]->DataValidations;
  TFormulaTextOptions options;
  options.Globals = &l.Book;
  options.FileMode = true;
  TDataValidationInfo info;
  TXlsCellRange range;
  // Row and column count from 0. A5 lies in the second area of "C3:D4 A5", so this also shows that
  // a rule is found through any of its areas.
  ASSERT_TRUE(rules.GetValidationAt(4, 0, options, true, info, range));  // A5
  // Type 3 is "list".
  EXPECT_EQ(info.ValidationType, 3);
  EXPECT_TRUE(info.ExplicitList);
  // The file's attribute has the opposite sense of its name: showDropDown="1" hides the arrow in
  // the cell.
  EXPECT_FALSE(info.InCellDropDown);
  // The length 7 counts two quotes, three letters and two separators. It has to be given, since a
  // string built from the literal alone would end at the first U+0000.
  EXPECT_EQ(info.FirstFormula, std::u16string(u"\"a\0b\0c\"", 7));  // items separated by U+0000
  // The base of F6 E7 is E7 (further left): the formula reads as written there.
  ASSERT_TRUE(rules.GetValidationAt(5, 5, options, true, info, range));
  // Condition 4 is "greaterThan".
  EXPECT_EQ(info.Condition, 4);
  // The rule is asked for at F6, yet the text is the one written for the base E7. Moved along with
  // the cell, one column right and one row up, it would read G4.
  EXPECT_EQ(info.FirstFormula, u"F5");
}

TEST(XlsxWorkbookLoaderTest, ColumnsSheetFormatAndPanes) {
  TLoaded l(WorkbookParts({{"Sheet1", "<sheetViews><sheetView><pane ySplit=\"1\" topLeftCell=\"A2\" state=\"frozen\"/>"
                                      "<selection pane=\"topLeft\" activeCell=\"C3\" sqref=\"C3\"/></sheetView></sheetViews>"
                                      "<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/>"
                                      "<cols><col min=\"0\" max=\"1\" width=\"30\" customWidth=\"1\"/>"
                                      "<col min=\"2\" max=\"4\" width=\"10\" customWidth=\"1\"/>"
                                      "<col min=\"6\" max=\"6\" customWidth=\"1\" hidden=\"1\"/></cols><sheetData/>"}}));
  const TSheet& sheet = *l.Workbook.Sheets[0];
  EXPECT_FALSE(sheet.HasColInfo(0));  // min 0: ignored
  // The file counts columns from 1 and the sheet from 0, so min 2 to max 4 are columns 1 to 3.
  // Widths are in 256ths of a character: 10 x 256 = 2560.
  for (int32_t col = 1; col <= 3; ++col) EXPECT_EQ(sheet.GetColWidth(col, false), 2560) << col;
  // The entry has no width, so the default applies: 8.43 x 256 = 2158.08, cut to 2158.
  EXPECT_EQ(sheet.GetColWidth(5, false), 2158);  // the default 8.43 characters
  // The entry does say customWidth="1", but without a width the flag is dropped; its hidden flag
  // is still taken.
  EXPECT_EQ(sheet.GetColOptions(5) & ColInfoOptions::CustomWidth, 0);  // no width: not a custom one
  EXPECT_TRUE(sheet.IsColHidden(5));
  // Eight digits of 7 pixels and 8 pixels of padding are 64 pixels, and 64 / 7 x 256 = 2340.57,
  // cut to 2340. This differs from the 2158 of a column entry that has no width.
  EXPECT_EQ(sheet.Columns().GetDefaultColWidth(), 2340);  // from the base width and a 7-pixel digit
  // Heights are in twentieths of a point: 15 x 20 = 300.
  EXPECT_EQ(sheet.GetDefaultRowHeight(), 300);
  const TWindow& window = sheet.Window();
  // Pane and Window2 are checked before use, as the lines below dereference both.
  ASSERT_TRUE(window.Pane && window.Window2);
  EXPECT_EQ(window.Pane->Y, 1);
  // The top row counts from 0, so topLeftCell A2 gives 1.
  EXPECT_EQ(window.Pane->TopRow, 1);
  EXPECT_TRUE(window.Window2->GetFrozen());
  // The active cell counts from 1, unlike the pane's top row: C3 is row 3.
  EXPECT_EQ(window.Selection.GetActiveCell(3).Row, 3);  // pane "topLeft" is pane 3
}

// The default column width of a sheet that states only its base width is counted in digits of the
// workbook's default font (that of cell format 0): 7 pixels for Calibri 11 and Arial 10, measured
// for others. A sheet without a default row height takes that font's row height.
TEST(XlsxWorkbookLoaderTest, DefaultSizesFollowTheDefaultFont) {
  struct Case {
    const char* Font;
    const char* SheetFormat;
    // Widths are in 256ths of a character and heights in twentieths of a point. A stated default
    // width is taken as it is, without padding and in place of the base width: 12.5 x 256 = 3200.
    // A stated height of 29 points is 580.
    int32_t ColWidth, RowHeight;
  } cases[] = {
      {"<sz val=\"11\"/><name val=\"Calibri\"/>", "baseColWidth=\"8\" defaultRowHeight=\"15\"", 2340, 300},
      {"<sz val=\"10\"/><name val=\"Arial\"/>", "baseColWidth=\"8\"", 2340, 255},
      // 8-pixel digits: 10 characters and 8 pixels of padding are 11 characters.
      {"<sz val=\"12\"/><name val=\"Calibri\"/>", "baseColWidth=\"10\" defaultRowHeight=\"16\"", 2816, 320},
      // 15-pixel digits: (8 x 15 + 16) / 15 characters.
      {"<sz val=\"22\"/><name val=\"Calibri\"/>", "baseColWidth=\"8\" defaultRowHeight=\"29\"", 2321, 580},
      {"<sz val=\"22\"/><name val=\"Calibri\"/>", "baseColWidth=\"8\" defaultColWidth=\"12.5\" defaultRowHeight=\"29\"", 3200, 580},
      {"<sz val=\"10\"/><name val=\"Times New Roman\"/>", "", 2340, 255},
      // Measured rows: the font's line height (1.2207 em for Calibri's metrics) at 75 dpi, x 20.87 + 5.
      {"<sz val=\"11\"/><name val=\"Calibri\"/>", "", 2340, 297},
      {"<sz val=\"22\"/><name val=\"Calibri\"/>", "", 2321, 589},
  };
  for (const Case& c : cases) {
    // The cases with no attributes still write an empty sheetFormatPr. Their width comes out as
    // with a base width of 8, which is the attribute's default.
    std::map<std::string, std::string> parts = WorkbookParts({{"Sheet1", std::string("<sheetFormatPr ") + c.SheetFormat + "/><sheetData/>"}});
    // The single cell format points to the single font, which makes that font the workbook's
    // default.
    parts["xl/styles.xml"] = std::string("<styleSheet xmlns=\"") + kLoaderMainNs + "\"><fonts count=\"1\"><font>" + c.Font +
                             "</font></fonts><cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs></styleSheet>";
    // The reference into the map lets the insertion change the part in place. The closing tag has
    // to be found, since inserting at npos would throw.
    std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    rels.insert(rels.find("</Relationships>"),
                std::string("<Relationship Id=\"rId9\" Type=\"") + kRel + "/styles\" Target=\"styles.xml\"/>");
    TLoaded l(parts);
    const TSheet& sheet = *l.Workbook.Sheets[0];
    EXPECT_EQ(sheet.Columns().GetDefaultColWidth(), c.ColWidth) << c.Font << " " << c.SheetFormat;
    // Calibri 11 without a stated height: 11 x 1.2207 = 13.43 points, which are 14 pixels at 75
    // dpi, and 14 x 20.87 + 5 = 297.2, cut to 297. At 22 points it is 28 pixels and 589.
    EXPECT_EQ(sheet.GetDefaultRowHeight(), c.RowHeight) << c.Font << " " << c.SheetFormat;
  }
}

// A part whose root is a dialog sheet is a worksheet flagged as a dialog, with a fixed default
// column width that its sheet format does not change.
TEST(XlsxWorkbookLoaderTest, DialogSheetsKeepAFixedDefaultWidth) {
  std::map<std::string, std::string> parts =
      WorkbookParts({{"Dialog1", "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"15\"/><sheetData/>"},
                     {"Sheet2", "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"15\"/><sheetData/>"}});
  // Only the root's tags are renamed; 10 and 12 are the lengths of the two texts replaced. The
  // workbook still relates to the part as a worksheet, so the root element alone makes it a
  // dialog.
  std::string& dialog = parts["xl/worksheets/sheet1.xml"];
  dialog.replace(dialog.find("<worksheet"), 10, "<dialogsheet");
  dialog.replace(dialog.find("</worksheet>"), 12, "</dialogsheet>");
  TLoaded l(parts, {u"Dialog1", u"Sheet2"});
  ASSERT_EQ(l.Workbook.SheetCount(), 2);
  const TSheet& sheet = *l.Workbook.Sheets[0];
  EXPECT_EQ(sheet.SheetType(), TSheetType::Dialog);
  // The kind of sheet shows in two places, the sheet's type and a flag among its options, and both
  // have to agree.
  EXPECT_TRUE(sheet.SheetGlobals().GetWsBoolOption(TWsBoolOption::Dialog));
  // 256 is one character, although the sheet format asks for a base width of 10.
  EXPECT_EQ(sheet.Columns().GetDefaultColWidth(), 256);
  // The second sheet has the same sheet format but a worksheet root, so its width does follow it:
  // 80 pixels / 7 x 256 = 2925.7, cut to 2925.
  EXPECT_EQ(l.Workbook.Sheets[1]->Columns().GetDefaultColWidth(), 2925);  // 10 characters of 7-pixel digits
}

TEST(XlsxWorkbookLoaderTest, SheetPropertiesAndPrintSettings) {
  TLoaded l(WorkbookParts(
      {{"Sheet1",
        "<sheetPr codeName=\"Tabelle1\" syncRef=\"C4\" transitionEvaluation=\"1\" filterMode=\"1\">"
        "<tabColor rgb=\"FFFF0000\"/><outlinePr summaryBelow=\"0\"/><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
        "<sheetData/><printOptions gridLines=\"1\" horizontalCentered=\"1\"/>"
        "<pageMargins left=\"0.5\" right=\"0.6\" top=\"0.7\" bottom=\"0.8\" header=\"0.2\" footer=\"0.25\"/>"
        "<pageSetup paperSize=\"9\" orientation=\"landscape\" errors=\"dash\" cellComments=\"atEnd\" "
        "firstPageNumber=\"3\" useFirstPageNumber=\"1\"/>"
        "<headerFooter differentFirst=\"1\"><oddHeader>&amp;CTitle</oddHeader><firstHeader>First</firstHeader></headerFooter>"
        "<rowBreaks count=\"2\" manualBreakCount=\"1\"><brk id=\"20\" max=\"16383\" man=\"1\"/><brk id=\"40\" max=\"16383\"/></rowBreaks>"
        "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"5\" max=\"1048575\" man=\"1\"/></colBreaks>"}}));
  const TSheet& sheet = *l.Workbook.Sheets[0];
  const TSheetGlobals& settings = sheet.SheetGlobals();
  EXPECT_EQ(sheet.GetCodeName(), u"Tabelle1");
  ASSERT_TRUE(settings.Sync);
  // C4 as row and column counted from 0: row 3, column 2.
  EXPECT_EQ(settings.Sync->SyncRow, 3);
  EXPECT_EQ(settings.Sync->SyncCol, 2);
  EXPECT_TRUE(settings.GetWsBoolOption(TWsBoolOption::AltExprEval));
  EXPECT_TRUE(sheet.SortAndFilter().FilterMode);
  ASSERT_TRUE(sheet.SheetExt);
  // The file's eight hex digits are alpha, red, green and blue, so FFFF0000 is opaque red.
  EXPECT_EQ(sheet.SheetExt->TabColor, TExcelColor::FromArgb(0xFFFF0000));
  EXPECT_FALSE(settings.GetWsBoolOption(TWsBoolOption::RowSumsBelow));
  // outlinePr states only summaryBelow, so the setting for columns must keep its default and not
  // be cleared along with the one for rows.
  EXPECT_TRUE(settings.GetWsBoolOption(TWsBoolOption::ColSumsRight));  // the default
  EXPECT_TRUE(settings.GetWsBoolOption(TWsBoolOption::FitToPage));
  // printOptions is split up: printing the grid lines belongs to the sheet's globals, centring on
  // the page to the page setup.
  EXPECT_TRUE(settings.PrintGridLines);
  const TPageSetup& setup = sheet.PageSetup();
  EXPECT_TRUE(setup.HCenter);
  EXPECT_EQ(setup.LeftMargin, 0.5);
  EXPECT_EQ(setup.BottomMargin, 0.8);
  ASSERT_TRUE(setup.Setup);
  // The header and footer margins come before pageSetup and stay.
  EXPECT_EQ(setup.Setup->GetHeaderMargin(), 0.2);
  EXPECT_EQ(setup.Setup->GetFooterMargin(), 0.25);
  EXPECT_EQ(setup.Setup->GetPaperSize(), 9);
  const uint16_t options = setup.Setup->GetOptions(true);
  // The bit stands for portrait, so landscape leaves it clear.
  EXPECT_EQ(options & 0x0002, 0);                // landscape
  // Bits 10 and 11 hold how errors print, as a number from 0 to 3.
  EXPECT_EQ((options >> 10) & 3, 2);             // errors print as dashes
  // Two separate bits, 0x0020 and 0x0200, must both be set; comparing with the whole mask fails if
  // either is missing.
  EXPECT_EQ(options & 0x0220, 0x0220);           // comments, at the end
  EXPECT_EQ(setup.Setup->GetPageStart(), 3);
  // The XML escape is resolved, but the "&C" that centres the text stays in the string as a code.
  EXPECT_EQ(setup.HeaderAndFooter.DefaultHeader, u"&CTitle");
  EXPECT_EQ(setup.HeaderAndFooter.FirstHeader, u"First");
  EXPECT_TRUE(setup.HeaderAndFooter.DiffFirstPage);
  EXPECT_TRUE(setup.HeaderAndFooter.AlignMargins);  // the default of a package
  // Only the manual break is kept.
  ASSERT_EQ(settings.HPageBreaks.Count(), 1);
  // The position is the id of the file unchanged. The break at 40 lacks man="1" and is the one
  // left out.
  EXPECT_EQ(settings.HPageBreaks.GetItem(0).Position, 20);
  ASSERT_EQ(settings.VPageBreaks.Count(), 1);
  EXPECT_EQ(settings.VPageBreaks.GetItem(0).Position, 5);
}

TEST(XlsxWorkbookLoaderTest, WorkbookProtectionCalculationAndKeptElements) {
  TLoaded l(WorkbookParts(
      {{"Sheet1", "<sheetData/><extLst><ext uri=\"{kept}\"/></extLst>"}},
      "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27328\" codeName=\"{2A5F-01}\"/>"
      "<fileSharing readOnlyRecommended=\"1\" userName=\"Mari\" reservationPassword=\"CC3D\"/>"
      "<workbookProtection lockStructure=\"1\" lockWindows=\"1\" workbookPassword=\"83AF\"/>"
      "<calcPr calcMode=\"manual\" calcOnSave=\"0\" iterate=\"1\" iterateCount=\"50\" refMode=\"R1C1\" fullPrecision=\"0\"/>"));
  const TWorkbookGlobals& globals = l.Workbook.Globals();
  EXPECT_EQ(globals.XlsxFileVersionCodeName, u"{2A5F-01}");
  ASSERT_NE(globals.BOF(), nullptr);
  EXPECT_EQ(globals.BOF()->GetVersionKind(), 3);  // last edited by a version after 5
  const TFileSharingRecord* sharing = globals.FileEncryption.FileSharing.get();
  ASSERT_NE(sharing, nullptr);
  EXPECT_TRUE(sharing->GetReadOnlyRecommended());
  EXPECT_EQ(sharing->GetUserName(), u"Mari");
  // The password is the hash in hexadecimal digits, so "CC3D" becomes the number 0xCC3D.
  EXPECT_EQ(sharing->GetPasswordHash(), 0xCC3D);
  EXPECT_TRUE(globals.FileEncryption.WriteProt);
  const TWorkbookProtection& protection = globals.WorkbookProtection;
  EXPECT_TRUE(protection.Protect->GetProtected());
  EXPECT_TRUE(protection.WindowProtect->GetProtected());
  // The file gives no lockRevision, so nothing is set here.
  EXPECT_FALSE(protection.Prot4Rev);
  EXPECT_EQ(protection.Password->GetHash(), 0x83AF);
  // Mode 0 is manual calculation.
  EXPECT_EQ(globals.CalcOptions.CalcMode, 0);
  EXPECT_FALSE(globals.CalcOptions.RecalcBeforeSave);
  EXPECT_TRUE(globals.CalcOptions.Iterate);
  EXPECT_EQ(globals.CalcOptions.IterationCount, 50);
  // The flag has the sense opposite to the file's attribute: refMode R1C1 turns it off.
  EXPECT_FALSE(globals.CalcOptions.A1RefMode);
  // Also turned round: fullPrecision="0" means that values are calculated as they are displayed.
  EXPECT_TRUE(globals.PrecisionAsDisplayed);
  // The unknown element is kept as one entry holding its XML text, so the test looks for the uri
  // inside it.
  ASSERT_EQ(l.Workbook.Sheets[0]->XlsxFutureStorage.size(), 1u);
  EXPECT_NE(l.Workbook.Sheets[0]->XlsxFutureStorage[0].find(u"{kept}"), std::u16string::npos);
}

// Unknown elements are kept, but not one that names a relationship of its part: the writer does not
// write the relationship again.
TEST(XlsxWorkbookLoaderTest, KeptElementsThatNameRelationshipsAreDropped) {
  // Three lists are given. The first names a relationship two levels down, so the search goes into
  // nested elements. The second uses the prefix "q" for the relationships namespace, so the
  // namespace counts and not the letter "r". Only the third names none.
  TLoaded l(WorkbookParts({{"Sheet1", "<sheetData/><extLst><ext uri=\"{a}\"><x:list xmlns:x=\"urn:x\">"
                                      "<x:item r:id=\"rId7\"/></x:list></ext></extLst>"
                                      "<extLst xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                      "<ext q:id=\"rId8\"/></extLst><extLst><ext uri=\"{b}\"/></extLst>"}},
                          "<extLst><ext uri=\"{c}\"/></extLst>"));
  const std::vector<std::u16string>& kept = l.Workbook.Sheets[0]->XlsxFutureStorage;
  // The whole list is dropped, not just the attribute: three go in and one stays.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find(u"{b}"), std::u16string::npos);
  // Unknown children of the workbook part are kept in the globals, apart from those of the sheets.
  ASSERT_EQ(l.Workbook.Globals().XlsxFutureStorage.size(), 1u);
}

TEST(XlsxWorkbookLoaderTest, SheetProtectionAndAllowEditRanges) {
  TLoaded l(WorkbookParts({{"Sheet1", "<sheetData/><sheetProtection password=\"CC1A\" sheet=\"1\" objects=\"1\" "
                                      "formatCells=\"0\" selectLockedCells=\"1\"/><protectedRanges>"
                                      "<protectedRange password=\"8D51\" sqref=\"A1:B2 D4\" name=\"Edit\"/>"
                                      "<protectedRange sqref=\"C3\" name=\"1 no name\"/></protectedRanges>"}}));
  const TSheet& sheet = *l.Workbook.Sheets[0];
  const TSheetProtection& protection = sheet.Protection();
  EXPECT_TRUE(protection.Protect->GetProtected());
  EXPECT_TRUE(protection.ObjProtect->GetProtected());
  // The scenarios attribute is absent; the record is still there to ask and says not protected.
  EXPECT_FALSE(protection.ScenProtect->GetProtected());
  EXPECT_EQ(protection.Password->GetHash(), 0xCC1A);
  // The feature's bits say what stays allowed.
  EXPECT_TRUE(protection.SheetProtect->GetOption(2));    // formatting cells
  // In the file 1 means locked, so the bits are the reverse: formatCells="0" sets bit 2 and
  // selectLockedCells="1" clears bit 10. Attributes left out take their defaults: formatting
  // columns is locked, and selecting unlocked cells is allowed.
  EXPECT_FALSE(protection.SheetProtect->GetOption(3));   // formatting columns
  EXPECT_FALSE(protection.SheetProtect->GetOption(10));  // selecting locked cells
  EXPECT_TRUE(protection.SheetProtect->GetOption(14));   // selecting unlocked cells
  const TProtectedRangeList& ranges = *sheet.SheetGlobals().ProtectedRanges;
  ASSERT_EQ(ranges.Count(), 1);  // a range whose name is no name is left out
  EXPECT_EQ(ranges.GetItem(0).Name, u"Edit");
  // The hash of a range stays as the file's text, while that of the sheet above is read as a
  // number.
  EXPECT_EQ(ranges.GetItem(0).PasswordHashText, u"8D51");
  ASSERT_EQ(ranges.GetItem(0).Ranges().size(), 2u);
  // The second area, D4, with row and column counted from 0.
  EXPECT_EQ(ranges.GetItem(0).Ranges()[1], TXlsCellRange::Create(3, 3, 3, 3));
}

TEST(XlsxWorkbookLoaderTest, AutoFilterAndItsFilterDatabaseName) {
  TLoaded l(WorkbookParts({{"Sheet1", "<sheetData/><autoFilter ref=\"A1:C10\"><filterColumn colId=\"1\">"
                                      "<filters><filter val=\"x\"/></filters></filterColumn></autoFilter>"}}));
  const TAutoFilter& filter = l.Workbook.Sheets[0]->SortAndFilter().AutoFilter;
  // Columns A to C of the reference.
  EXPECT_EQ(filter.ColumnCount, 3);
  // The criteria of a column are kept as their XML text, as unknown elements of a sheet are.
  ASSERT_EQ(filter.FutureStorage.size(), 1u);
  EXPECT_NE(filter.FutureStorage[0].find(u"filterColumn"), std::u16string::npos);
  const TNameRecordList& names = l.Workbook.Globals().Names;
  ASSERT_EQ(names.Count(), 1);  // the file had none: made for the filter
  // Code 13 is the built-in name of the filter's range, stored as a single character like the
  // print area's 6.
  EXPECT_EQ(names[0]->Name, std::u16string(1, char16_t(13)));
  EXPECT_EQ(names[0]->NameSheetIndex, 0);
  // The reference is made absolute and given its sheet, although the filter itself says A1:C10.
  EXPECT_EQ(l.Text(names[0]->Formula()), "Sheet1!$A$1:$C$10");
}

TEST(XlsxWorkbookLoaderTest, AlternateContentInSheetPartsReadsTheFallback) {
  // The Choice comes first and holds the same element with another name, so a reader that took
  // both or stopped at the first would show in the code name.
  TLoaded l(WorkbookParts({{"Sheet1", "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                                      "<mc:Choice Requires=\"x14\"><sheetPr codeName=\"Choice\"/></mc:Choice>"
                                      "<mc:Fallback><sheetPr codeName=\"Fallback\"/></mc:Fallback></mc:AlternateContent>"
                                      "<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData>"}}));
  EXPECT_EQ(l.Workbook.Sheets[0]->GetCodeName(), u"Fallback");
  // Reading goes on after the alternate content: the cells that follow it are still loaded.
  EXPECT_EQ(l.Workbook.Sheets[0]->Cells.GetValue(0, 0).AsNumber(), 5.0);
}

TEST(XlsxWorkbookLoaderTest, SharedStringsKeepTheirRuns) {
  auto parts = WorkbookParts({{"Sheet1", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"}});
  parts["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kLoaderMainNs + "\"><si><r><t>plain </t></r>"
                                  "<r><rPr><b/><sz val=\"12\"/><rFont val=\"Arial\"/></rPr><t>bold</t></r></si></sst>";
  // Both uses of the key reach the same string, so the position found belongs to the text inserted
  // into.
  parts["xl/_rels/workbook.xml.rels"].insert(parts["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
                                             std::string("<Relationship Id=\"rId9\" Type=\"") + kRel +
                                                 "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
  TLoaded l(parts);
  const TSST& strings = l.Workbook.Globals().SST;
  ASSERT_EQ(strings.Count(), 1);
  // The texts of the runs are joined in order, and the space that ends the first is kept although
  // the file does not mark it with xml:space.
  EXPECT_EQ(strings.Entry(0).Text(), u"plain bold");
  EXPECT_TRUE(strings.Entry(0).HasRichText());
}

// The strict vocabulary names its parts with other namespaces and relationship types throughout.
TEST(XlsxWorkbookLoaderTest, StrictPackagesAreRefusedAsUnsupported) {
  // Only the package relationship is made strict; the workbook part keeps its ordinary namespace.
  // The relationship's type alone is therefore enough for the refusal.
  auto strict = WorkbookParts({{"Sheet1", ""}});
  const std::string rels("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/"
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  strict["_rels/.rels"] = rels;
  // The code is the one for an unsupported format, not the one for damage that the damaged
  // packages get.
  EXPECT_EQ(XlsErrorOf(strict), int32_t(XlsErr::FileFormatNotSupported));
}

// Related parts the package does not hold read as no parts: the defaults follow.
TEST(XlsxWorkbookLoaderTest, MissingStylesAndSharedStringsPartsAreNoError) {
  auto parts = WorkbookParts({{"Sheet1", "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"}});
  // The relationships are written but their targets are not, which differs from a workbook that
  // never mentions the parts.
  parts["xl/_rels/workbook.xml.rels"].insert(parts["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
                                             std::string("<Relationship Id=\"rId8\" Type=\"") + kRel +
                                                 "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId9\" Type=\"" +
                                                 kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
  TLoaded l(parts);
  EXPECT_EQ(l.Workbook.Sheets[0]->Cells.GetValue(0, 0).AsNumber(), 2.0);
  // Cell formats exist even so, since cells without a style still need one to refer to.
  EXPECT_GT(l.Workbook.Globals().CellXFs.Count(), 0);
}

TEST(XlsxWorkbookLoaderTest, DamagedPackagesAreRefused) {
  const int32_t invalid = int32_t(XlsErr::ErrorReadingRecords);
  EXPECT_EQ(XlsErrorOf(WorkbookParts({})), invalid);  // no sheets
  auto farId = WorkbookParts({{"Sheet1", ""}});
  // Replaces the whole attribute, 11 characters, with an id far too large for a sheet.
  farId["xl/workbook.xml"].replace(farId["xl/workbook.xml"].find("sheetId=\"1\""), 11, "sheetId=\"99999999\"");
  EXPECT_EQ(XlsErrorOf(farId), invalid);
  auto noMain = WorkbookParts({{"Sheet1", ""}});
  // The content types and the package relationship still name the workbook part. Unlike absent
  // styles, its absence is an error.
  noMain.erase("xl/workbook.xml");
  EXPECT_EQ(XlsErrorOf(noMain), invalid);
}

// The refusal of a package read from its parts, caught as the engine's error.
template <class TCheck>
void ExpectRefusal(const std::map<std::string, std::string>& parts, TCheck check) {
  // Catches the base class of the engine's errors, wider than XlsErrorOf does, so that a check can
  // read the message, the places and the reason. It runs inside the handler, where the exception
  // is still alive.
  try {
    TLoaded loaded(parts);
    // Reached only when nothing was thrown. Without it a package that opens would pass, as the
    // check would never run.
    ADD_FAILURE() << "the package opened";
  } catch (const EVexiloException& e) {
    check(e);
  }
}

// A sheet part that is not a sheet's XML is damage as in any other part, not an empty sheet: refused
// with the file-invalid error naming the part and what it holds instead.
TEST(XlsxWorkbookLoaderTest, ASheetPartThatIsNoSheetsXmlIsRefusedNamingThePart) {
  // The part is a std::string because one case holds a zero byte and passes its length. The first
  // three cases have no element at all, the third being just an XML declaration. The fourth has a
  // wrong root, and the fifth the right root in a foreign namespace.
  const struct {
    std::string part;
    const char16_t* reason;
  } cases[] = {
      {"Hello, this is text.", u"it holds no XML element where a sheet belongs"},
      {std::string("\x8B\x03\xFF\x00\x91\x10\x7F", 7), u"it holds no XML element where a sheet belongs"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n",
       u"it holds no XML element where a sheet belongs"},
      {"<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>",
       u"its root element <sst> is not a sheet's"},
      {"<worksheet xmlns=\"http://schemas.microsoft.com/office/excel/2006/2\"><sheetData/></worksheet>",
       u"the namespace \"http://schemas.microsoft.com/office/excel/2006/2\" of its root element <worksheet> is not "
       u"Open XML's"},
  };
  for (const auto& c : cases) {
    auto parts = WorkbookParts({{"Sheet1", ""}});
    // Replaces the whole part, with the root that WorkbookParts wrote around the empty body.
    parts["xl/worksheets/sheet1.xml"] = c.part;
    ExpectRefusal(parts, [&](const EVexiloException& e) {
      // The cast of a pointer gives null for another type, so the assertion below can report the
      // message of the error that did come.
      const auto* xls = dynamic_cast<const EVexiloXlsAdapterException*>(&e);
      ASSERT_NE(xls, nullptr) << ToUtf8(e.Message());
      EXPECT_EQ(xls->ErrorCode(), int32_t(XlsErr::ErrorReadingRecords));
      // Exactly one place is expected, written as a part name with its leading slash, unlike the
      // keys of the map.
      EXPECT_EQ(e.Places(), std::vector<std::u16string>{u"/xl/worksheets/sheet1.xml"}) << ToUtf8(e.Message());
      // Compared as UTF-8 so that a mismatch prints as readable text.
      EXPECT_EQ(ToUtf8(e.Reason()), ToUtf8(c.reason));
    });
  }
}

// A package of a pre-release version (its parts well-formed, in a namespace that is not Open XML's)
// is refused saying so, in its workbook part.
TEST(XlsxWorkbookLoaderTest, APreReleasePackageIsRefusedForItsNamespace) {
  auto parts = WorkbookParts({{"Sheet1", ""}});
  // Every part is changed, and each is searched from its start until the namespace is gone. The
  // loop ends because the replacement does not contain the text searched for.
  for (auto& [name, text] : parts)
    for (size_t at; (at = text.find(kLoaderMainNs)) != std::string::npos;)
      text.replace(at, std::string(kLoaderMainNs).size(), "http://schemas.microsoft.com/office/excel/2006/2");
  ExpectRefusal(parts, [](const EVexiloException& e) {
    // The sheet is in the same foreign namespace, but the message names the workbook part alone.
    // The part and the reason stand together in the brackets after the error's own text.
    EXPECT_EQ(ToUtf8(e.Message()),
              "Error reading Excel records. File invalid (/xl/workbook.xml: the namespace "
              "\"http://schemas.microsoft.com/office/excel/2006/2\" of its root element <workbook> is not Open XML's)");
  });
}

// A value of the file quoted in the error's text keeps its brackets there: a boolean cell holding
// "yes (/no)" is refused naming its part after the value, not taken for an error that names one.
TEST(XlsxWorkbookLoaderTest, TheRefusalsTextKeepsItsOwnBracketsAndThePartFollows) {
  ExpectRefusal(
      WorkbookParts({{"Sheet1", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"b\"><v>yes (/no)</v></c></row></sheetData>"}}),
      [&](const EVexiloException& e) {
        EXPECT_EQ(ToUtf8(e.Message()), "Invalid cell value: \"yes (/no)\" (/xl/worksheets/sheet1.xml)");
        // Only the part added at the end counts as a place; "/no" from the cell's value does not.
        EXPECT_EQ(e.Places(), std::vector<std::u16string>{u"/xl/worksheets/sheet1.xml"});
      });
}

}  // namespace
}  // namespace Vexilo
