// The chart object model: copies that never share what they own, the option lists keyed by point
// and entry, the defaults of fonts and axes, and the drawing order of chart groups.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/charts/ChartAxis.h"
#include "Core/charts/ChartLegend.h"
#include "Core/charts/ChartOptions.h"
#include "Core/charts/ChartSeries.h"

namespace Vexilo {
namespace {

const TUIColor kRed = TUIColor::FromRgb(255, 0, 0);
const TUIColor kBlue = TUIColor::FromRgb(0, 0, 255);

// Sets values on the object itself and on two parts it owns, so that a copy which misses or shares
// one of these levels shows up in the checks below.
std::unique_ptr<TChartTextOptions> TextWithColourAndPosition() {
  auto text = std::make_unique<TChartTextOptions>();
  text->X = 100;
  text->HAlign = 2;
  text->TextColor = std::make_unique<TChartFillOptions>(kRed, 1, TUIColor::Empty());
  // The coordinates are not given in x, y order: the checks read 40 back as Y2, 30 as X2 and 10 as
  // X1.
  text->Position = TChartLabelPosition::Create(2, 40, 30, 20, 10, 3);
  return text;
}

// Builds options with every part present. The parts are handed over as plain pointers to objects
// that die when this function returns, so the constructor has to copy them rather than keep the
// pointers.
std::unique_ptr<TChartSeriesOptions> FullSeriesOptions(int32_t point) {
  const TChartSeriesFillOptions fill(kRed, true, false, 1, kBlue);
  const TChartSeriesLineOptions line(kBlue, true, 0xFFFF, 0);
  auto pie = TChartSeriesPieOptions::Create(25);
  auto marker = TChartSeriesMarkerOptions::Create(kRed, 100, false, true, false, true, 2, kBlue);
  auto misc = TChartSeriesMiscOptions::Create(true, false, true);
  auto options = std::make_unique<TChartSeriesOptions>(point, misc.get(), marker.get(), pie.get(), &line, &fill);
  options->GelFrame = CreateShapeOptionList();
  options->GelFrame->SetInt64(0x181, 0x0000FF, 0);
  return options;
}

// A copy taken before the original is changed in every owned part must keep the values it had.
TEST(ChartModelCopy, CopiesOwnEveryOwnedPart) {
  struct Case {
    const char* what;
    // The outer function builds an object, copies it and changes the original. The original goes
    // out of scope before the returned check runs, so the copy must also outlive its source.
    std::function<std::function<bool()>()> copyThenChange;  // returns the check on the copy
  };
  const std::vector<Case> cases = {
      {"text options", [] {
         auto text = TextWithColourAndPosition();
         auto copy = text->CloneValue();
         text->TextColor->ForegroundColor = kBlue;
         text->Position->X1 = 99;
         text->X = 7;
         // std::function needs a callable that can be copied, and a unique_ptr capture would
         // prevent that. The copy is therefore moved into a shared_ptr first.
         return std::function<bool()>([copy = std::shared_ptr<TChartTextOptions>(std::move(copy))] {
           return copy->TextColor->ForegroundColor == kRed && copy->TextColor->BackgroundColor.IsEmpty() &&
                  copy->Position->X1 == 10 && copy->Position->Y2 == 40 && copy->X == 100 && copy->HAlign == 2;
         });
       }},
      {"series options", [] {
         auto options = FullSeriesOptions(3);
         auto copy = std::shared_ptr<TChartSeriesOptions>(options->Clone());
         options->FillOptions->InvertIfNegative = false;
         options->LineOptions->Automatic = false;
         options->PieOptions->Explosion = 0;
         options->MarkerOptions->Size = 1;
         options->MiscOptions->SmoothedLine = false;
         // Unlike the other parts, the shape option list is expected to be the very same one in
         // the copy. The handle is kept here so that the check can compare the two.
         IShapeOptionList shared = options->GelFrame;
         return std::function<bool()>([copy, shared] {
           return copy->DataPointIndex == 3 && copy->FillOptions->InvertIfNegative &&
                  copy->LineOptions->Automatic && copy->LineOptions->Weight == 0xFFFF &&
                  copy->PieOptions->Explosion == 25 && copy->MarkerOptions->Size == 100 &&
                  copy->MarkerOptions->NoFill && !copy->MarkerOptions->NoBorder &&
                  !copy->MarkerOptions->AutomaticMarker && copy->MiscOptions->SmoothedLine &&
                  copy->MiscOptions->Bubbles3D && !copy->MiscOptions->ArShadow && copy->GelFrame == shared;
         });
       }},
      {"frame", [] {
         // The list is held in a variable of its own so that it can be changed after the frame has
         // been cloned.
         IShapeOptionList gel = CreateShapeOptionList();
         gel->SetInt64(0x181, 0xFF, 0);
         IChartFrameOptions frame =
             NewChartFrameOptions(std::make_unique<TChartSeriesLineOptions>(kRed, true, 1, 2),
                                  std::make_unique<TChartFillOptions>(kBlue, 1, kRed), gel, true);
         IChartFrameOptions copy = frame->Clone();
         frame->GetLineOptions()->Color = kBlue;
         frame->GetFillOptions()->Pattern = 5;
         // A frame, in contrast to series options, clones its shape option list. A copy that
         // shared the list would read 0 here instead of 0xFF.
         gel->SetInt64(0x181, 0x00, 0);
         return std::function<bool()>([copy, gel] {
           // The getter returns the base line type. The cast proves that cloning kept the derived
           // type, which is the one that carries Automatic.
           auto* line = dynamic_cast<TChartSeriesLineOptions*>(copy->GetLineOptions());
           return line != nullptr && line->Automatic && line->Color == kRed && copy->GetFillOptions()->Pattern == 1 &&
                  copy->GetShapeOptions() != gel && copy->GetShapeOptions()->GetInt64(0x181, 0) == 0xFF &&
                  copy->GetInvertIfNegative();
         });
       }},
      {"data label", [] {
         IDataLabel label = NewDataLabel();
         label->SetTextOptions(TextWithColourAndPosition());
         auto labelOptions = std::make_unique<TDataLabelOptions>();
         labelOptions->ShowValue = true;
         labelOptions->Separator = u"; ";
         label->SetLabelOptions(std::move(labelOptions));
         // The line options and the shape option list are left null, so this case also takes a
         // frame with missing parts through Clone.
         label->SetFrame(NewChartFrameOptions(nullptr, std::make_unique<TChartFillOptions>(kRed, 1, kRed), nullptr,
                                              false));
         label->SetLinkFormula(u"Sheet1!$A$1");
         // The values and the linked object are not changed after the copy, so the check only
         // shows that they are carried over, not that they are independent.
         label->SetValues({TCellValue::FromString(u"Title")});
         label->SetLinkedObject(1);
         IDataLabel copy = label->Clone();
         label->GetTextOptions()->X = 0;
         label->GetLabelOptions()->ShowValue = false;
         label->GetFrame()->GetFillOptions()->Pattern = 0;
         label->SetLinkFormula(u"");
         return std::function<bool()>([copy] {
           return copy->GetTextOptions()->X == 100 && copy->GetLabelOptions()->ShowValue &&
                  copy->GetLabelOptions()->Separator == u"; " && copy->GetFrame()->GetFillOptions()->Pattern == 1 &&
                  copy->GetLinkFormula() == u"Sheet1!$A$1" && copy->GetValues().size() == 1 &&
                  copy->GetLinkedObject() == 1;
         });
       }},
      {"legend entry", [] {
         TLegendEntryOptions entry(true, TextWithColourAndPosition());
         auto copy = std::shared_ptr<TLegendEntryOptions>(entry.Clone());
         entry.TextOptions->Position->X2 = 0;
         return std::function<bool()>([copy] { return copy->Deleted && copy->TextOptions->Position->X2 == 30; });
       }},
      {"legend", [] {
         // The last four numbers are height, width, y and x, in that order: the check expects
         // height 400, width 300, y 200 and x 100.
         IChartLegend legend = NewChartLegend(
             0x0307, NewChartFrameOptions(std::make_unique<TChartLineOptions>(kRed, 0, 0), nullptr, nullptr, false),
             TextWithColourAndPosition(), 400, 300, 200, 100);
         IChartLegend copy = legend->Clone();
         legend->GetFrame()->GetLineOptions()->Style = 5;
         legend->GetTextOptions()->HAlign = 3;
         return std::function<bool()>([copy] {
           return copy->GetFrame()->GetLineOptions()->Style == 0 && copy->GetTextOptions()->HAlign == 2 &&
                  copy->GetX() == 100 && copy->GetY() == 200 && copy->GetWidth() == 300 &&
                  copy->GetHeight() == 400 && copy->GetPosition() == 0x0307;
         });
       }},
      {"drop bars", [] {
         // The down bar is passed before the up bar, which is why the check expects 150 for
         // DownBar and 100 for UpBar. Swapping the two arguments would still compile.
         TChartDropBars bars(std::make_unique<TChartLineOptions>(kRed, 0, 0), TChartOneDropBar::Create(nullptr, 150),
                             TChartOneDropBar::Create(nullptr, 100), nullptr);
         auto copy = std::shared_ptr<TChartDropBars>(bars.Clone());
         bars.DropLines->Weight = 2;
         bars.UpBar->GapWidth = 0;
         return std::function<bool()>([copy] {
           return copy->DropLines->Weight == 0 && copy->UpBar->GapWidth == 100 && copy->DownBar->GapWidth == 150 &&
                  copy->HiLoLines == nullptr;
         });
       }},
      {"axis lines", [] {
         // AxisLine is left unset on purpose of the check: a missing part must stay null in the
         // copy and not become a default object.
         TAxisLineOptions lines;
         lines.MajorGridLines = std::make_unique<TChartLineOptions>(kRed, 1, 0);
         lines.HideAxis = true;
         auto copy = std::shared_ptr<TAxisLineOptions>(lines.Clone());
         lines.MajorGridLines->Color = kBlue;
         return std::function<bool()>([copy] {
           return copy->MajorGridLines->Color == kRed && copy->AxisLine == nullptr && copy->HideAxis;
         });
       }},
  };
  // The first call copies and changes the original, the second runs the check on the copy. The
  // name is printed on failure because all cases share this one line.
  for (const Case& c : cases) EXPECT_TRUE(c.copyThenChange()()) << c.what;
}

TEST(ChartModelCopy, UnsetFontStaysUnsetAndSubclassFlagsSurviveABaseCopy) {
  TChartTextOptions text;
  EXPECT_FALSE(text.Font.HasFont());
  EXPECT_EQ(text.TextColor, nullptr);
  auto copy = text.CloneValue();
  EXPECT_TRUE(copy->Font.IsEmpty());
  EXPECT_EQ(copy->Position, nullptr);

  const TChartSeriesFillOptions fill(kRed, true, true, 4, kBlue);
  // Cloning goes through a base reference. If Clone did not dispatch on the real type, the result
  // would be a plain TChartFillOptions, the cast would give null and the two series flags would be
  // lost.
  const TChartFillOptions& asBase = fill;
  auto fillCopy = asBase.Clone();
  auto* seriesFill = dynamic_cast<TChartSeriesFillOptions*>(fillCopy.get());
  // An ASSERT ends the test here, so the lines below never dereference a null pointer.
  ASSERT_NE(seriesFill, nullptr);
  EXPECT_TRUE(seriesFill->AutomaticColors);
  EXPECT_TRUE(seriesFill->InvertIfNegative);
  EXPECT_EQ(seriesFill->Pattern, 4);
  EXPECT_EQ(seriesFill->BackgroundColor, kBlue);
}

TEST(ChartOptionLists, NoneIsIgnoredAndALaterEntryReplacesAnEarlierOne) {
  TSeriesOptionsList points;
  points.Add(nullptr);
  EXPECT_EQ(points.Count(), 0);
  // Point index -1 is a key like any other, so it counts as an entry beside point 2.
  points.Add(FullSeriesOptions(-1));
  auto later = std::make_unique<TChartSeriesOptions>(2);
  points.Add(FullSeriesOptions(2));
  // The list takes its key from the options object itself. Both objects carry index 2, so the
  // second replaces the first as a whole: its missing fill is not filled in from the earlier
  // entry, and the count is 2 rather than 3.
  points.Add(std::move(later));
  EXPECT_EQ(points.Count(), 2);
  EXPECT_EQ(points.GetItem(2)->FillOptions, nullptr);  // the later one, without parts
  EXPECT_NE(points.GetItem(-1)->FillOptions, nullptr);

  TLegendOptionsList entries;
  // Here the key is passed separately from the entry. A null entry does not reserve its key, so
  // after the two calls for key 1 the count is 1.
  entries.Add(0, nullptr);
  entries.Add(1, std::make_unique<TLegendEntryOptions>(false, nullptr));
  entries.Add(1, std::make_unique<TLegendEntryOptions>(true, nullptr));
  EXPECT_EQ(entries.Count(), 1);
  EXPECT_TRUE(entries.GetItem(1)->Deleted);

  IChartSeries series = NewChartSeries();
  // A new series already has both lists, so code that adds options does not have to create them
  // first.
  ASSERT_NE(series->GetOptions(), nullptr);
  ASSERT_NE(series->GetLegendOptions(), nullptr);
  EXPECT_EQ(series->GetOptions()->Count(), 0);
}

TEST(ChartFonts, DefaultEmptyAndClearedFonts) {
  TVxlChartFont font;
  // One object goes through all three states in turn, so each call must overwrite what the one
  // before it left behind.
  font.InitDefault();
  EXPECT_EQ(font.Font.Name, u"Arial");
  EXPECT_EQ(font.Font.Size20, 200);
  EXPECT_EQ(font.Scale, 0.0);
  EXPECT_TRUE(font.HasFont());
  font.InitEmpty();
  EXPECT_EQ(font.Scale, -1.0);
  EXPECT_TRUE(font.IsEmpty());
  // A cleared font has scale 0, just like the default one. Only HasFont tells these two apart,
  // while scale -1 marks the state set by InitEmpty.
  font.Clear();
  EXPECT_EQ(font.Scale, 0.0);
  EXPECT_FALSE(font.HasFont());
}

TEST(ChartAxes, NewAxesHoldTheDefaultsOfAnAxisWithoutSettings) {
  const TAxisTickOptions tick;
  EXPECT_EQ(tick.MajorTickType, 2);
  EXPECT_EQ(tick.MinorTickType, 0);
  EXPECT_EQ(tick.LabelPosition, 3);
  EXPECT_EQ(tick.BackgroundMode, 1);
  EXPECT_EQ(tick.LabelColor.ToArgb(), 0xFF000000u);
  const TAxisRangeOptions range;
  EXPECT_EQ(range.LabelFrequency, 1);
  EXPECT_EQ(range.TickFrequency, 1);

  // Null for both axes makes NewChartAxis create them: a category axis and a value axis with
  // default options.
  IChartAxis axes = NewChartAxis(1, TUIRectangle::Create(1, 2, 3, 4), nullptr, nullptr);
  auto* category = dynamic_cast<TCategoryAxis*>(axes->GetCategoryAxis());
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(int32_t(category->CategoryAxisOptions), 0xEF);
  EXPECT_EQ(category->TickOptions, nullptr);
  EXPECT_TRUE(category->Font.IsEmpty());
  // The font of a new axis is in the state InitEmpty sets, with scale -1, and not in the cleared
  // state, whose scale is 0.
  EXPECT_EQ(category->Font.Scale, -1.0);
  EXPECT_EQ(int32_t(axes->GetValueAxis()->ValueAxisOptions), 0x1F);
  EXPECT_EQ(axes->GetAxisGroup(), 1);
  EXPECT_EQ(axes->GetRectangle().Height, 4);

  // A scatter chart's first axis is a value axis; the caption is a copy.
  IDataLabel caption = NewDataLabel();
  caption->SetLinkFormula(u"Sheet1!$B$1");
  // Designated initializers must follow the order in which the fields are declared, and fields
  // left out keep their defaults. Moving a line here can stop the code from compiling.
  auto xAxis = std::make_unique<TValueAxis>(TValueAxisFields{
      .Axis = {.Caption = caption, .TickOptions = TAxisTickOptions().Clone(), .NumberFormat = u"0.0"},
      .Options = TValueAxisOptions(0x21),
      .Min = 1,
      .Max = 10,
      .MajorUnit = 1,
      .MinorUnit = 0.5,
      .CrossesAt = 0});
  IChartAxis scatter = NewChartAxis(0, TUIRectangle::Empty(), std::move(xAxis), nullptr);
  // The caption has been copied by the time NewChartAxis returns, so clearing the link here must
  // leave the axis with its old formula.
  caption->SetLinkFormula(u"");
  // The first axis is returned as a base type because it can be a category or a value axis, so
  // callers have to cast to reach Min and Max. The pointer does not own the axis.
  auto* first = dynamic_cast<TValueAxis*>(scatter->GetCategoryAxis());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Max, 10);
  EXPECT_EQ(first->Min, 1);
  EXPECT_EQ(first->MinorUnit, 0.5);
  EXPECT_EQ(first->NumberFormat, u"0.0");
  EXPECT_EQ(first->Caption->GetLinkFormula(), u"Sheet1!$B$1");
}

TEST(ChartGroups, SortByDrawingOrderWithUnknownGroupsFirst) {
  // Given out of order: bar 1, line with no order set, unknown -1, pie 2. The line group must end
  // up between the unknown group and the bar.
  std::vector<IChartOptions> groups = {
      NewBarChartOptions(
          {.Group = {.ZOrder = 1}, .Stacking = 1, .Horizontal = true, .GapWidth = 1.5, .Overlap = -0.25}),
      NewLineChartOptions({.Group = {.AxisGroup = 1}, .Stacking = 2}),
      NewUnknownChartOptions(),
      NewPieChartOptions({.Group = {.VariedColors = true, .ZOrder = 2}, .DonutHoleSize = 50, .FirstSliceAngle = 90}),
  };
  // Sorts the vector in place. The rest of the test relies on the new positions: 0 unknown, 1
  // line, 2 bar, 3 pie.
  SortChartOptions(groups);
  const std::vector<TChartType> types = {TChartType::Other, TChartType::Line, TChartType::Bar, TChartType::Pie};
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(groups[i]->GetChartType(), types[i]) << i;
  EXPECT_EQ(groups[0]->GetZOrder(), -1);
  EXPECT_EQ(groups[0]->GetSeriesOptions(), nullptr);
  // Null ranks behind a group, even behind the unknown one with the lowest order.
  EXPECT_EQ(groups[0]->CompareTo(nullptr), -1);
  EXPECT_EQ(groups[1]->CompareTo(groups[2].get()), -1);
  EXPECT_EQ(groups[2]->CompareTo(groups[1].get()), 1);
  const IChartOptions sameOrder = NewAreaChartOptions({.Group = {.ZOrder = 1}});
  EXPECT_EQ(groups[2]->CompareTo(sameOrder.get()), 0);
  // Equality ignores the chart type and its settings: a stacked horizontal bar group equals a
  // plain area group because both have drawing order 1. The hash codes must then agree too, so a
  // hashed container would treat the two as one key.
  EXPECT_TRUE(groups[2]->Equals(*sameOrder));
  EXPECT_EQ(groups[2]->GetHashCode(), sameOrder->GetHashCode());
  EXPECT_FALSE(groups[1]->Equals(*sameOrder));
}

TEST(ChartGroups, TypeOptions) {
  const IBarChartOptions bar = NewBarChartOptions({.SeriesLines = std::make_unique<TChartLineOptions>(kRed, 0, 0),
                                                   .Shadow = true,
                                                   .Stacking = 2,
                                                   .Horizontal = true,
                                                   .GapWidth = 1.5,
                                                   .Overlap = -0.25});
  // 1.5 and -0.25 have exact binary forms, so comparing the doubles with EXPECT_EQ is reliable.
  EXPECT_EQ(bar->GetGapWidth(), 1.5);
  EXPECT_EQ(bar->GetOverlap(), -0.25);
  EXPECT_TRUE(bar->GetHorizontal());
  EXPECT_TRUE(bar->GetShadow());
  ASSERT_NE(bar->GetSeriesLines(), nullptr);

  // Stacking is offered by the area, line and bar groups only.
  struct StackCase {
    IChartOptions group;
    int32_t stacking;  // -1: no stacking offered
  };
  const std::vector<StackCase> stacks = {
      {bar, 2},
      {NewAreaChartOptions({.Stacking = 1}), 1},
      {NewLineChartOptions({.Stacking = 0}), 0},
      {NewPieChartOptions({}), -1},
      {NewScatterChartOptions({.Bubbles = true, .SizeRepresents = 2, .BubbleSizeRatio = 100}), -1},
      {NewUnknownChartOptions(), -1},
  };
  for (const StackCase& c : stacks) {
    // The result is null for a group that offers no stacking. Mapping null to -1 keeps that apart
    // from a group that offers stacking with value 0, as the line group here does.
    IStackedOptions* stacked = AsStackedOptions(c.group.get());
    EXPECT_EQ(stacked != nullptr ? stacked->GetStacking() : -1, c.stacking) << int32_t(c.group->GetChartType());
  }

  // The first slice angle is kept modulo 360 with the sign of the angle.
  const IPieChartOptions pie = NewPieChartOptions({.Group = {.VariedColors = true},
                                                   .LeaderLines = std::make_unique<TChartLineOptions>(kBlue, 0, 0),
                                                   .ShowLeaderLines = true,
                                                   .DonutHoleSize = 50});
  // The remainder follows C++ and rounds toward zero: 450 leaves 90, and -400 leaves -40 rather
  // than 320. Code that reads the angle must therefore expect values from -359 to 359.
  const std::pair<int32_t, int32_t> angles[] = {{90, 90}, {360, 0}, {450, 90}, {-30, -30}, {-400, -40}};
  for (const auto& [given, kept] : angles) {
    // The same group is reused for every angle, so each result must depend on the last angle set
    // and not add to the one before.
    pie->SetFirstSliceAngle(given);
    EXPECT_EQ(pie->GetFirstSliceAngle(), kept) << given;
  }
  // Read after the angle has been set five times, to show that the setter leaves the other options
  // as they were created.
  EXPECT_EQ(pie->GetDonutHoleSize(), 50);
  EXPECT_TRUE(pie->GetShowLeaderLines());
  EXPECT_TRUE(pie->GetVariedColors());
}

}  // namespace
}  // namespace Vexilo
