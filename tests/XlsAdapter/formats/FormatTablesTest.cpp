/*
 * Checks how a whole cell format is split over the shared font, number format, border, fill, style
 * and XF tables, and how it is put together again. AddFormat stores a format and returns its XF
 * index, CreateXFFromFormat hands back the XF itself, and GetXFFormat turns an XF into a format.
 * The tests start from a Workbook in which Normal is bound to style XF 0, because a parent that
 * can't be resolved falls back to that position.
 */
#include <gtest/gtest.h>

#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/TestBook.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFRecordList.h"

namespace Vexilo {
namespace {

struct Workbook : testing::TestBook {
  TFormatTables& Tables = T;
  // The style format goes in first, so that the name Normal is then bound to a style XF that
  // exists.
  Workbook() {
    AddFormat(GetBuiltInStyleFormat(0), Tables);
    Styles.SetStyle(u"Normal", 0);
  }
};

TVxlFormat CellFormat() {
  TVxlFormat f;
  f.InitDefault();
  f.Format = u"0.000";
  f.Font.Style = TVxlFontStyles::Bold;
  f.Borders.Left = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromArgb(0xFFFF0000));
  f.HAlignment = THVxlAlignment::Center;
  f.Indent = 20;
  return f;
}

TEST(FormatTables, FormatsBecomeSharedXFsAndComeBack) {
  Workbook w;
  const TVxlFormat f = CellFormat();
  const int32_t first = AddFormat(f, w.Tables);
  EXPECT_EQ(AddFormat(f, w.Tables), first);
  // One cell XF after two adds: equal formats share it, and the Normal format added by Workbook
  // went to the style XFs.
  EXPECT_EQ(w.CellXFs.Count(), 1);
  TVxlFormat other = f;
  other.WrapText = true;
  EXPECT_EQ(AddFormat(other, w.Tables), first + 1);

  const TVxlFormat back = GetXFFormat(*w.CellXFs.GetItem(first), w.Tables);
  EXPECT_EQ(back.Format, u"0.000");
  EXPECT_TRUE(back.Font == f.Font);
  EXPECT_EQ(back.Borders, f.Borders);
  EXPECT_EQ(back.HAlignment, THVxlAlignment::Center);
  EXPECT_EQ(back.Indent, 20);
  EXPECT_EQ(back.ParentStyleName(), u"Normal");
  // "0.000" is not a built-in number format, so it takes 164, the first index for custom ones.
  EXPECT_EQ(w.CellXFs.GetItem(first)->Values().FormatIndex, 164);
}

TEST(FormatTables, ParentStyles) {
  Workbook w;
  TVxlFormat f = CellFormat();
  f.Parent = u"Nobody's";
  // The second argument allows a missing built-in style to be created. "Nobody's" is not a
  // built-in name, so even with true the parent stays 0.
  EXPECT_EQ(CreateXFFromFormat(f, true, w.Tables, false)->Parent(), 0);
  f.Parent = u"Good";
  EXPECT_EQ(CreateXFFromFormat(f, false, w.Tables, false)->Parent(), 0);
  EXPECT_FALSE(w.Styles.HasStyle(u"Good"));
  const auto xf = CreateXFFromFormat(f, true, w.Tables, false);
  ASSERT_TRUE(w.Styles.HasStyle(u"Good"));
  EXPECT_EQ(xf->Parent(), w.Styles.FindStyleXF(u"Good"));
  // Normal holds style XF 0, so the newly created Good gets 1.
  EXPECT_EQ(xf->Parent(), 1);
  EXPECT_EQ(GetXFFormat(*xf, w.Tables).Parent, u"Good");
  // The parent position has no style: an empty name, read as "Normal".
  TXFValues orphan;
  orphan.Parent = 7;
  EXPECT_EQ(GetXFFormat(TXFRecord(orphan), w.Tables).ParentStyleName(), u"Normal");
}

TEST(FormatTables, AutomaticChoiceComparesWithTheParent) {
  Workbook w;
  TVxlFormat f = GetBuiltInStyleFormat(0);
  f.IsStyle = false;
  f.LinkedStyle.AutomaticChoice = true;
  f.HAlignment = THVxlAlignment::Right;
  // AutomaticChoice asks for the links to be worked out. Only the alignment differs from Normal,
  // so that one link is cleared, the other five stay set, and the request flag itself is off in
  // the result.
  const auto xf = CreateXFFromFormat(f, false, w.Tables, false);
  const TLinkedStyle& linked = xf->Values().LinkedStyle;
  EXPECT_FALSE(linked.AutomaticChoice);
  EXPECT_FALSE(linked.Alignment);
  EXPECT_TRUE(linked.Font);
  EXPECT_TRUE(linked.NumberFormat);
  EXPECT_TRUE(linked.Border);
  EXPECT_TRUE(linked.Fill);
  EXPECT_TRUE(linked.Protection);
}

TEST(FormatTables, ReplaceFontZero) {
  Workbook w;
  TVxlFormat f = CellFormat();
  f.Font.Name = u"Arial";
  // The last argument puts the format's font into entry 0 instead of finding or adding another
  // entry.
  const auto xf = CreateXFFromFormat(f, false, w.Tables, true);
  EXPECT_EQ(xf->Values().FontIndex, 0);
  EXPECT_EQ(w.Fonts.GetFont(0).Name, u"Arial");
}

}  // namespace
}  // namespace Vexilo
