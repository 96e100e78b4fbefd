// Formats, fonts and the palette through the older reading component: the older records against what
// python3-xlrd reads from the same .xls, the range checks of the list properties, the format a cell
// shows with, and the nearest palette entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/UIColor.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;
using Vexilo::testing::PythonOver;
using Vexilo::testing::RealFixture;
using Vexilo::testing::RunPython;
using Vexilo::testing::TTempFolder;

namespace {

// Every test gets its own instance, so import_ starts with no workbook and temp_ is a folder the
// test can write into.
class OlderFormatsTest : public Vexilo::testing::TOlderComponentTest {
 protected:
  // Gives the python side a private copy of a shared fixture. The name is the same for each call,
  // so a later copy replaces the earlier one and only the newest path content is valid.
  std::string CopyOf(const std::string& fixture) {
    const std::string copy = temp_.File("copy.xls");
    // Without overwrite_existing the second fixture of a loop would throw, because copy.xls is
    // already in the folder.
    std::filesystem::copy_file(RealFixture(fixture), copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }
};

}  // namespace

// Builds one text per list from the component and the same text from xlrd, then compares them
// whole, so a missing, extra or reordered entry fails as well as a wrong field.
TEST_F(OlderFormatsTest, FontsXFsAndPaletteAreWhatXlrdReads) {
  // The same component opens the three files in turn, so each open must replace all lists of the
  // workbook before it.
  for (const char* fixture : {"xlrd/Formate.xls", "xlrd/xf_class.xls", "xlrd/profiles.xls"}) {
    import_.OpenFile(FromUtf8(RealFixture(fixture)));
    const std::string copy = CopyOf(fixture);
    // Fonts: name, height, bold (by weight: BIFF8 keeps no bold flag), italic, underline, colour index (xlrd's index 4 is a placeholder).
    std::ostringstream ours;
    // Index 4 is skipped but still counted on both sides, so font 5 here is compared with font 5
    // there.
    for (int32_t i = 0; i < import_.FontListCount(); ++i) {
      if (i == 4) continue;
      const UVxlFormats::TVxlFont font = import_.FontList(i);
      // Size20 is in twentieths of a point, the unit of xlrd's height, so it is printed unscaled.
      // The flag tests print as 1 or 0, which is what %d gives for xlrd's values.
      ours << ToUtf8(font.Name) << "|" << font.Size20 << "|" << ((font.Style & UVxlFormats::flsBold) != 0) << "|"
           << ((font.Style & UVxlFormats::flsItalic) != 0) << "|" << (font.Underline != UVxlFormats::TVxlFontUnderline::fu_None)
           << "\n";
    }
    EXPECT_EQ(ours.str(), RunPython(copy, R"(b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for i, f in enumerate(b.font_list):
  if i != 4: print('%s|%d|%d|%d|%d' % (f.name, f.height, f.weight >= 700, f.italic, f.underline_type != 0)))"))
        << fixture;
    // Cell formats (the engine lists the cells' XFs, not the styles'): number-format code, horizontal and vertical alignment, wrap, fill pattern.
    std::ostringstream xfs;
    // No index is printed: the n-th format here must be the n-th XF that is not a style in xlrd's
    // list.
    for (int32_t i = 0; i < import_.FormatListCount(); ++i) {
      const UVxlFormats::TVxlFormat format = import_.FormatList(i);
      // The older pattern number is one above the file's, except that 0 stays 0. Subtracting the
      // comparison undoes this: 2 (solid) gives 1, 1 gives 0, and 0 gives 0 instead of -1.
      xfs << ToUtf8(format.Format) << "|" << int32_t(format.HAlignment) << "|" << int32_t(format.VAlignment) << "|"
          << format.WrapText << "|" << int32_t(format.FillPattern.Pattern) - (format.FillPattern.Pattern > 0) << "\n";
    }
    EXPECT_EQ(xfs.str(), RunPython(copy, R"(b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for x in b.xf_list:
  if x.is_style: continue
  a = x.alignment
  code = b.format_map[x.format_key].format_str
  # Format 0 without a FORMAT record of its own is the built-in General: an empty code in the engine.
  if x.format_key == 0 and code == 'General': code = ''
  print('%s|%d|%d|%d|%d' % (code, a.hor_align, a.vert_align, a.text_wrapped, x.background.fill_pattern)))"))
        << fixture;
    // The palette as Windows colour values: red in the low byte.
    std::ostringstream palette;
    // Palette entries count from 1 while xlrd's colour map has them at 8 to 63, so entry 1 stands
    // against 8 and entry 56 against 63. A count other than 56 would fail the comparison.
    for (int32_t entry = 1; entry <= import_.ColorPaletteCount(); ++entry) {
      const uint32_t value = uint32_t(import_.ColorPalette(entry));
      // Unpacks red, green and blue in that order: 0x0000FF gives 255,0,0. The cast to unsigned
      // keeps the shifts free of sign.
      palette << (value & 0xFF) << "," << ((value >> 8) & 0xFF) << "," << ((value >> 16) & 0xFF) << "\n";
    }
    EXPECT_EQ(palette.str(), RunPython(copy, R"(b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for i in range(8, 64): print('%d,%d,%d' % b.colour_map[i]))"))
        << fixture;
  }
}

TEST_F(OlderFormatsTest, ListIndexesOutsideTheirRangeRaiseTheRangeMessage) {
  // This has to run before NewFile: with no workbook the missing file is reported, not the index,
  // and the last case below shows that the same index 0 is accepted afterwards.
  EXPECT_EQ(PlatformMessage([&] { import_.FormatList(0); }), u"There is no open file");
  import_.NewFile(1);
  // The expected texts are built from the counts of the new workbook, so they do not depend on how
  // many formats it starts with. With 21 formats, index 21 would be reported against the range
  // 0-20.
  const std::u16string formats = IntToString(import_.FormatListCount());
  const std::u16string fonts = IntToString(import_.FontListCount());
  const std::u16string lastFormat = IntToString(import_.FormatListCount() - 1);
  const std::u16string lastFont = IntToString(import_.FontListCount() - 1);
  // The calls are stored and run only in the loop below. They ask for the count again at that
  // moment, so no case may add a format or font, or the prepared texts would no longer fit.
  const struct {
    std::function<void()> call;
    std::u16string message;
  } cases[] = {
      {[&] { import_.FormatList(import_.FormatListCount()); },
       u"The index \"" + formats + u"\" of the property \"FormatList\" is not in the range 0-" + lastFormat},
      {[&] { import_.SetFormatList(-1, {}); },
       u"The index \"-1\" of the property \"FormatList\" is not in the range 0-" + lastFormat},
      {[&] { import_.FontList(import_.FontListCount()); },
       u"The index \"" + fonts + u"\" of the property \"FontList\" is not in the range 0-" + lastFont},
      {[&] { import_.FormatList(0); }, u"(nothing raised)"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlatformMessage(c.call), c.message);
}

// Checks the conversion in both directions: an older record is added and read back through the
// component, then the saved file is read by xlrd.
TEST_F(OlderFormatsTest, FormatsWrittenAsOlderRecordsReadBackAndReachTheEngine) {
  import_.NewFile(1);
  // Starting from an existing format gives the fields not set below the values of format 0.
  UVxlFormats::TVxlFormat format = import_.FormatList(0);
  format.Font.Name = u"Courier New";
  // 280 twentieths are 14 points.
  format.Font.Size20 = 280;
  format.Font.ColorIndex = 3;  // red in the default palette (entries count from 1)
  format.Font.Style = UVxlFormats::flsBold | UVxlFormats::flsItalic;
  format.Format = u"0.000";
  format.HAlignment = UVxlFormats::THFlxAlignment::fha_center;
  // Counted one above the file's number, so it reads back as 2 here while xlrd reports 1 below.
  format.FillPattern.Pattern = 2;  // solid
  format.FillPattern.FgColorIndex = 6;  // yellow
  // The double line is style 6 in the file, the last number xlrd prints.
  format.Borders.Bottom = {UVxlFormats::TVxlBorderStyle::fbs_Double, 12};
  const int32_t xf = import_.AddFormat(format);
  // Read by the index AddFormat returned, so the values have gone into the engine and come out
  // again as an older record.
  const UVxlFormats::TVxlFormat back = import_.FormatList(xf);
  EXPECT_EQ(back.Font.Name, u"Courier New");
  EXPECT_EQ(back.Font.Size20, 280);
  EXPECT_EQ(back.Font.ColorIndex, 3);
  EXPECT_EQ(back.Font.Style, UVxlFormats::flsBold | UVxlFormats::flsItalic);
  EXPECT_EQ(back.Format, u"0.000");
  EXPECT_EQ(back.HAlignment, UVxlFormats::THFlxAlignment::fha_center);
  EXPECT_EQ(back.FillPattern.Pattern, 2);
  EXPECT_EQ(back.FillPattern.FgColorIndex, 6);
  EXPECT_EQ(back.Borders.Bottom.Style, UVxlFormats::TVxlBorderStyle::fbs_Double);
  EXPECT_EQ(back.Borders.Bottom.ColorIndex, 12);

  // A typed text with a format shows by it; an xlrd reading of the saved file sees the same.
  import_.SetCellString(2, 2, u"1.5", format);
  const std::string saved = temp_.File("formats.xls");
  // The save format is a bit mask with one bit per TExcelXSaveFormat value, and it must be set
  // before Save.
  adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLS));
  import_.Save(FromUtf8(saved));
  // xlrd counts rows and columns from 0, so cell (2, 2) is (1, 1) there. The bold flag arrives as
  // weight 700, and the colour indexes 3 and 6 are resolved through the palette to red and yellow.
  EXPECT_EQ(RunPython(saved, R"(b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
x = b.xf_list[s.cell_xf_index(1, 1)]
f = b.font_list[x.font_index]
print(s.cell_value(1, 1), b.format_map[x.format_key].format_str, f.name, f.height, f.weight, f.italic, b.colour_map[f.colour_index],
      x.background.fill_pattern, b.colour_map[x.background.pattern_colour_index], x.border.bottom_line_style))"),
            "1.5 0.000 Courier New 280 700 1 (255, 0, 0) 1 (255, 255, 0) 6\n");
}

TEST_F(OlderFormatsTest, TheFormatACellShowsWithComesFromCellRowColumnOrTheDefault) {
  import_.NewFile(1);
  // Taken after NewFile, because Engine() goes through the workbook that is open at the time of
  // the call.
  TXlsFile& book = Engine();
  TVxlFormat base = book.GetFormat(0);
  // Each format is a fresh copy of base that differs only in its code, so the code alone tells
  // which format was found.
  auto addWithCode = [&](const char16_t* code) {
    TVxlFormat format = base;
    format.Format = code;
    return book.AddFormat(format);
  };
  // Only cell (1, 1) is given a value; row 2 and column 3 carry formats without cells and cross at
  // (2, 3), where the order of the lookup shows.
  book.SetCellValue(1, 1, TCellValue::CreateNumber(1), addWithCode(u"0.0"));
  book.SetRowFormat(2, addWithCode(u"0%"), false);
  book.SetColFormat(3, addWithCode(u"#,##0"), false);
  // The expected code for a cell without any format is asked from the component, so the last case
  // does not fix what the default is.
  UVxlFormats::TVxlFormat fallback;
  import_.GetDefaultFormat(fallback);
  const struct {
    int32_t row, col;
    std::u16string code;
  } cases[] = {
      {1, 1, u"0.0"},          // the cell's own
      {2, 1, u"0%"},           // the row's
      {2, 3, u"0%"},           // the row before the column
      {4, 3, u"#,##0"},        // the column's
      {4, 4, fallback.Format}, // nothing: the workbook's default format
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a call which filled in nothing could not pass with the code
    // of the case before.
    UVxlFormats::TVxlFormat format;
    import_.GetCellFormatDef(c.row, c.col, format);
    EXPECT_EQ(format.Format, c.code) << c.row << "," << c.col;
  }
}

// The calls build on each other: one of them recolours entry 10, and later expectations rely on
// that, so the order of the blocks matters.
TEST_F(OlderFormatsTest, NearestColorIndexPrefersFreeEntriesAndStaysInsideTheArray) {
  import_.NewFile(1);
  const int32_t entry56 = import_.ColorPalette(56);
  const int32_t red = import_.ColorPalette(10);
  // Flipping the lowest bit of the two low bytes changes each by exactly 1 whatever its value,
  // with no carry into the next byte.
  const int32_t offRed = red ^ 0x000101;  // one step away from entry 10 in red and green

  // Entry 56 is never chosen, also for its own colour (only entries 1..55 answer).
  const int32_t for56 = import_.NearestColorIndex(entry56);
  // Only the bounds are checked, since which entry comes nearest depends on the rest of the
  // palette.
  EXPECT_GE(for56, 1);
  EXPECT_LE(for56, 55);
  EXPECT_EQ(import_.NearestColorIndex(red), 10);
  EXPECT_EQ(import_.NearestColorIndex(offRed), 10);

  // Every entry from 3 on used: the nearest overall is taken, the palette is unchanged.
  UVxlMessages::BooleanArray full(56, true);
  // All 56 elements are marked used, so there is no free entry to recolour and the answer is
  // merely the closest one.
  EXPECT_EQ(import_.NearestColorIndex(offRed, full), 10);
  EXPECT_EQ(import_.ColorPalette(10), red);

  // Entries from 3 on free: the nearest free one takes the colour and is marked.
  UVxlMessages::BooleanArray free(56, false);
  // Array elements are indexed by entry number, so entry 10 is marked in free[10]. The colour is
  // no exact match yet, which is what makes the call replace the entry.
  const int32_t taken = import_.NearestColorIndex(offRed, free);
  EXPECT_EQ(taken, 10);
  EXPECT_EQ(import_.ColorPalette(10), offRed);
  EXPECT_TRUE(free[10]);
  // The first three elements are marked too on this path, although none of them is the answer.
  EXPECT_TRUE(free[0] && free[1] && free[2]);
  // An exact match is marked and returned at once, with or without a free entry.
  UVxlMessages::BooleanArray again(56, false);
  // Entry 10 holds offRed since the call before, so this is now an exact match. again[0] stays
  // false because the call returns before the first elements are marked.
  EXPECT_EQ(import_.NearestColorIndex(offRed, again), 10);
  EXPECT_TRUE(again[10]);
  EXPECT_FALSE(again[0]);

  // A short array: only its own elements are marked; with no free entry in it, the nearest overall.
  UVxlMessages::BooleanArray shortArray(2, false);
  // Exact match on entry 20, which has no element in an array of two, so nothing is marked.
  EXPECT_EQ(import_.NearestColorIndex(import_.ColorPalette(20), shortArray), 20);
  EXPECT_EQ(shortArray, (UVxlMessages::BooleanArray{false, false}));
  // Differs from entry 20 by 1 in the blue byte only: near enough to pick 20, but not an exact
  // match.
  const int32_t near20 = import_.ColorPalette(20) ^ 0x010000;
  EXPECT_EQ(import_.NearestColorIndex(near20, shortArray), 20);
  // Without an exact match the leading elements are marked, here just the two that exist.
  EXPECT_EQ(shortArray, (UVxlMessages::BooleanArray{true, true}));
  // Entry 20 was not offered as free, so it is returned without being recoloured.
  EXPECT_NE(import_.ColorPalette(20), near20);
}

TEST_F(OlderFormatsTest, TheFormatsCellsShowWithInARealPackageAreWhatOpenpyxlReads) {
  const std::string fixture = RealFixture("xlsxwriter/format01.xlsx");
  import_.OpenFile(FromUtf8(fixture));
  // Indexed by the numeric value of HAlignment, so the order must follow that enumeration and the
  // values must stay within 0 to 6. The first is "None" because openpyxl prints that for a cell
  // without a horizontal alignment.
  const char* alignments[] = {"None", "left", "center", "right", "fill", "justify", "centerContinuous"};
  std::ostringstream ours;
  for (int32_t sheet = 1; sheet <= import_.SheetCount(); ++sheet) {
    // MaxRow and MaxCol below refer to the active sheet, so it has to be switched first.
    import_.SetActiveSheet(sheet);
    for (int32_t row = 1; row <= import_.MaxRow(); ++row)
      for (int32_t col = 1; col <= import_.MaxCol(); ++col) {
        // The script passes over cells without a value as well; a cell that has only a format
        // would otherwise add a line on one side.
        if (import_.CellValue(row, col).IsEmpty()) continue;
        UVxlFormats::TVxlFormat format;
        import_.GetCellFormatDef(row, col, format);
        // Written in the form of python's print: booleans as words, and an empty code as General.
        // Dividing by 20.0 keeps half points, so 210 gives 10.5 and 220 gives 11, as %g does.
        ours << ToUtf8(import_.ActiveSheetName()) << " " << ToUtf8(UVxlMessages::EncodeColumnLetters(col)) << row << " "
             << ToUtf8(format.Font.Name) << " " << format.Font.Size20 / 20.0 << " "
             << ((format.Font.Style & UVxlFormats::flsBold) ? "True" : "False") << " "
             << ((format.Font.Style & UVxlFormats::flsItalic) ? "True" : "False") << " "
             << (format.Format.empty() ? "General" : ToUtf8(format.Format)) << " "
             << alignments[int32_t(format.HAlignment)] << "\n";
      }
  }
  EXPECT_EQ(ours.str(), PythonOver(fixture, R"(for ws in openpyxl.load_workbook(sys.argv[1]):
  for r in ws.iter_rows():
    for c in r:
      if c.value is not None:
        print(ws.title, c.coordinate, c.font.name, '%g' % c.font.sz, c.font.b, c.font.i, c.number_format, c.alignment.horizontal))"));
}

TEST_F(OlderFormatsTest, OutlineLevelsOfARealPackageAreWhatOpenpyxlReads) {
  const std::string fixture = RealFixture("xlsxwriter/outline01.xlsx");
  import_.OpenFile(FromUtf8(fixture));
  std::ostringstream ours;
  // Rows at level 0 are left out on both sides; a row 2 at level 1 adds "2:1 ".
  for (int32_t row = 1; row <= import_.MaxRow(); ++row)
    if (import_.GetRowOutlineLevel(row) > 0) ours << row << ":" << import_.GetRowOutlineLevel(row) << " ";
  ours << import_.OutlineSummaryRowsBelowDetail() << "\n";
  // A sheet without the outline element, or without an explicit false in it, counts as having its
  // summary rows below, so the script prints 1 for both.
  EXPECT_EQ(ours.str(), PythonOver(fixture, R"(ws = openpyxl.load_workbook(sys.argv[1]).active
print(''.join('%d:%d ' % (r, d.outline_level) for r, d in sorted(ws.row_dimensions.items()) if d.outline_level), end='')
print(1 if ws.sheet_properties.outlinePr is None or ws.sheet_properties.outlinePr.summaryBelow is not False else 0))"));
}
