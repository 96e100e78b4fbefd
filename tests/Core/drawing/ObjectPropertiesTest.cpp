// The object model of drawing objects: shape fills and lines with theme references, picture
// options, and the small records that travel with object properties.
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/drawing/BodyPr.h"
#include "Core/drawing/ComboBoxProperties.h"
#include "Core/drawing/DataValidationInfo.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/drawing/Theme.h"
#include "support/CoreErrorCode.h"

namespace Vexilo {
namespace {
using testing::CoreErrorOf;

// A workbook that only has a theme.
class ThemeOnlyWorkbook : public IDrawingWorkbook {
 public:
  TVxlFont GetDefaultFont() override { return TVxlFont::InitArial(); }
  const TTheme* GetTheme() override { return theme.get(); }
  // There is no colour context here, so the tests in this file compare theme indexes and not
  // resolved RGB values.
  IColorContext* GetColorContext() override { return nullptr; }
  // Public so that a test can add line styles to the theme before using it.
  ITheme theme = CreateTheme();
};

// The colour put in for placeholders. Tests recognise it in a result by its theme index, 4.
const TDrawingColor kAccent1 = TDrawingColor::FromTheme(4);

// A fill counts as index + 1 and no fill counts as 0, whatever the index. A background reference
// adds 1000 in both cases, so index 2 gives 3 or 1003, and a background without fill gives 1000.
TEST(ShapeFill, ReferenceIndexCountsFromOneAndMarksBackgroundFills) {
  struct Case {
    bool hasFill, background;
    int32_t index, expected;
  } cases[] = {{false, true, 0, 1000}, {true, false, 2, 3}, {true, true, 2, 1003}, {false, false, 7, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CreateShapeFillRef(nullptr, c.hasFill, c.index, c.background, kAccent1)->GetFillRefIndex(), c.expected);
  }
}

TEST(ShapeFill, StyleComesFromTheExplicitFillOrTheThemeWithTheColourPutIn) {
  ThemeOnlyWorkbook workbook;
  TFillStyleList list;
  // The only entry is a placeholder with one transform, so the result shows both that the colour
  // was replaced and that the transform was kept.
  list.Add(CreateSolidFill(TDrawingColor::AddTransforms(PlaceholderColor(), {{TColorTransformType::Shade, 0.5}})));

  const IFillStyle fromList = CreateShapeFillRef(nullptr, true, 0, false, kAccent1)->GetFillStyleFromList(list);
  EXPECT_EQ(fromList->As<TSolidFill>()->GetColor().Theme(), 4);
  EXPECT_EQ(fromList->As<TSolidFill>()->GetColor().GetTransforms().size(), 1u);

  // Index 2 lies beyond the one-entry list, so the built-in style for that index is used, with the
  // colour put into it in the same way.
  const IFillStyle beyond = CreateShapeFillRef(nullptr, true, 2, false, kAccent1)->GetFillStyleFromList(list);
  EXPECT_TRUE(beyond->Equals(*DefaultFillStyle(2)->TransformColors(kAccent1)));
  EXPECT_EQ(CreateShapeFillRef(nullptr, true, 0, false, {})->GetFillStyleFromList(list)->GetFillKind(),
            TFillStyleType::NoFill)
      << "without a theme colour there is nothing to fill with";

  const IFillStyle background = CreateShapeFillRef(nullptr, true, 1, true, kAccent1)->GetFillStyle(&workbook);
  EXPECT_TRUE(background->Equals(*DefaultBgFillStyle(1)->TransformColors(kAccent1)));
  const IFillStyle own = CreateSolidFill(TDrawingColor::FromRgb(1, 2, 3));
  // An explicit fill wins over the reference and is returned as the same object, not a copy, so
  // changing the result would change the shape's own fill.
  EXPECT_EQ(CreateShapeFillRef(own, true, 1, true, kAccent1)->GetFillStyle(&workbook), own);

  EXPECT_TRUE(CreateShapeFill(true, own)->Equals(*CreateShapeFill(true, CreateSolidFill(TDrawingColor::FromRgb(1, 2, 3)))));
  EXPECT_FALSE(CreateShapeFill(true, own)->Equals(*CreateShapeFill(false, own)));
}

TEST(ShapeLine, PropertiesComeFromTheExplicitLineThenTheThemeStyle) {
  ThemeOnlyWorkbook workbook;
  // Adds the built-in styles 0 to 2 to the theme's list, so that the reference with index 1 below
  // finds a style there.
  for (int i = 0; i < 3; ++i) workbook.theme->FormatScheme().GetLineStyleList().Add(DefaultLineStyle(i));

  const IShapeLine beyondList = CreateShapeLineRef(true, nullptr, kAccent1, 5);
  EXPECT_EQ(beyondList->GetWidth(&workbook), 0) << "the built-in style beyond index 2 has width 0";
  EXPECT_EQ(beyondList->GetJoin(&workbook), TLineJoin::Miter);
  // Counted from one like the fill references: index 5 gives 6, while a shape without a line gives
  // 0.
  EXPECT_EQ(beyondList->GetLineRefIndex(), 6);

  // The explicit line sets only a width, so dashing, arrows and fill are each looked up separately
  // in the theme style. One explicit property does not switch off the others.
  const IShapeLine themed = CreateShapeLineRef(true, CreateLineStyleWithWidth(nullptr, 100), kAccent1, 1);
  EXPECT_EQ(themed->GetWidth(&workbook), 100) << "the explicit width wins";
  EXPECT_EQ(themed->GetDashing(&workbook), TLineDashing::Solid);
  EXPECT_EQ(themed->GetHeadArrow(&workbook), TLineArrow::Default());
  const IFillStyle fill = themed->GetLineFill(&workbook);
  ASSERT_NE(fill, nullptr);
  // The explicit line has no fill, so the theme style's fill is used with the accent colour in
  // place of its placeholder.
  EXPECT_EQ(fill->As<TSolidFill>()->GetColor().Theme(), 4);

  EXPECT_EQ(CreateShapeLine(true, nullptr)->GetLineFill(&workbook), nullptr) << "no theme colour";
  // A missing workbook is accepted: the join falls back to the built-in value.
  EXPECT_EQ(CreateShapeLine(true, nullptr)->GetJoin(nullptr), TLineJoin::Miter);
  EXPECT_EQ(CreateShapeLine(false, nullptr)->GetLineRefIndex(), 0);

  const IShapeLine copy = themed->Clone();
  // The clone has its own line style object, so editing it leaves the source alone, while Equals
  // still holds because it compares content.
  EXPECT_NE(copy->GetLineStyle(), themed->GetLineStyle());
  EXPECT_TRUE(copy->Equals(*themed));
  EXPECT_TRUE(CreateShapeEffects(2, kAccent1)->Equals(*CreateShapeEffects(2, kAccent1)->Clone()));
}

TEST(ImageProperties, NewPictureOptionsHaveTheirStartValues) {
  const IHeaderOrFooterImageProperties p = CreateHeaderOrFooterImageProperties();
  EXPECT_EQ(p->GetContrast(), 65536);
  EXPECT_EQ(p->GetTransparentColor(), -1);
  EXPECT_TRUE(p->GetLocked() && p->GetPrint() && p->GetPreferRelativeResize() && p->GetLockAspectRatio());
  EXPECT_TRUE(p->IsPicture());
  EXPECT_EQ(p->GetCropArea(), ClearCropAreaZero());
  // The anchor of a new picture is empty until an extent is set.
  EXPECT_TRUE(ObjectExtentIsEmpty(p->GetAnchor()));
}

TEST(ImageProperties, UnsetCropAreasAreStoredAsZeros) {
  TBaseImageProperties p;
  p.SetCropArea(ClearCropAreaUnset());
  EXPECT_EQ(p.GetCropArea(), ClearCropAreaZero());
  // An area with a single -1 is kept exactly as given, and only the unset area is turned into
  // zeros. A check for -1 in one field is therefore not enough to tell that an area is unset.
  p.SetCropArea(InitCropArea(-1, 0, 0, 0));
  EXPECT_EQ(p.GetCropArea(), InitCropArea(-1, 0, 0, 0));
}

TEST(ImageProperties, EqualityLeavesOutTheObjectFlagsThatDoNotShow) {
  struct Case {
    const char* name;
    // Applied to the second of two new, equal objects, so the result depends on this one change.
    std::function<void(TBaseImageProperties&)> change;
    bool equal;
  } cases[] = {
      {"auto fill", [](auto& p) { p.SetAutoFill(true); }, true},
      {"disabled", [](auto& p) { p.SetDisabled(true); }, true},
      {"macro", [](auto& p) { p.SetMacro(u"Macro1"); }, false},
      {"gamma", [](auto& p) { p.SetGamma(3); }, false},
      {"grayscale", [](auto& p) { p.SetGrayscale(true); }, false},
  };
  for (const Case& c : cases) {
    const IHeaderOrFooterImageProperties a = CreateHeaderOrFooterImageProperties();
    const IHeaderOrFooterImageProperties b = CreateHeaderOrFooterImageProperties();
    c.change(*b);
    EXPECT_EQ(a->IsEqual(b.get()), c.equal) << c.name;
  }
  const IHeaderOrFooterImageProperties sized = CreateHeaderOrFooterImageProperties();
  sized->SetAnchor(InitObjectExtent(0, 10));
  EXPECT_FALSE(CreateHeaderOrFooterImageProperties()->IsEqual(sized.get()));
  // A width of 0 with a height of 10 already differs from an empty anchor, which is why the object
  // holding it is unequal too.
  EXPECT_FALSE(CompareObjectExtent(THeaderOrFooterAnchor{}, InitObjectExtent(0, 10)));
  // Objects of different classes are never equal here, even though the base part could be
  // compared.
  EXPECT_FALSE(TBaseImageProperties().IsEqual(sized.get())) << "another class";
  EXPECT_FALSE(sized->IsEqual(nullptr));
}

TEST(ImageProperties, InterfaceCopyOwnsItsPictureFill) {
  const IHeaderOrFooterImageProperties p = CreateHeaderOrFooterImageProperties();
  p->SetAnchor(InitObjectExtent(100, 200));
  p->SetPictureFill(CreateBlipFill(0, true, CreateBlip(TBlipCompression::None, {1}, u"a.png", u"image/png", {}),
                                   TBlipFillStretch::Create({}), {}));
  const IBaseImageProperties shallow = p->Clone();
  const IBaseImageProperties deep = p->CloneIntf();
  // Clone shares the picture fill with its source. CloneIntf makes a copy that compares equal but
  // can be changed on its own.
  EXPECT_EQ(shallow->GetPictureFill(), p->GetPictureFill());
  EXPECT_NE(deep->GetPictureFill(), p->GetPictureFill());
  EXPECT_TRUE(deep->GetPictureFill()->Equals(*p->GetPictureFill()));
  EXPECT_TRUE(deep->IsEqual(p.get()));
  // The copy is returned through the base interface, so the cast confirms that it kept its
  // concrete class and with it the anchor, which the base class does not offer.
  const auto* copy = dynamic_cast<THeaderOrFooterImageProperties*>(deep.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetAnchor().Height, 200);
}

TEST(ObjectRecords, GroupTrackingClosesAGroupOneLevelDeeperOnly) {
  // Tracks groups, starting at level 1. Ids added at the current level collect in one open group.
  // Going to level 2 closes that group with 10 and 11 in it and opens a new one holding 12.
  TExcelObjectList list(true, 1);
  list.AddToGroup(1, 10);
  list.AddToGroup(1, 11);
  EXPECT_TRUE(list.ClosedGroups().empty());
  list.AddToGroup(2, 12);
  ASSERT_EQ(list.ClosedGroups().size(), 1u);
  EXPECT_EQ(list.ClosedGroups()[0], (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(list.CurrentGroup(), (std::vector<int64_t>{12}));
  EXPECT_EQ(CoreErrorOf([&] { list.AddToGroup(4, 13); }), 0);

  // Without tracking, AddToGroup accepts any level and records nothing, so callers need not check
  // the mode first.
  TExcelObjectList untracked;
  untracked.AddToGroup(5, 1);
  EXPECT_FALSE(untracked.HasGroups());
  EXPECT_TRUE(untracked.CurrentGroup().empty());
  untracked.Add(1, 100);
  untracked.Add(2, 200);
  untracked.Reverse();
  EXPECT_EQ(untracked[0].ShapeId, 200);
}

TEST(ObjectRecords, SmallRecordsKeepTheirRules) {
  TCellAddressRange range;
  EXPECT_TRUE(range.IsEmpty());
  // Both corners are required. When one is missing the call fails before storing anything, so
  // BottomRight is still unset after the two refused calls.
  EXPECT_EQ(CoreErrorOf([&] { range.SetBoth(TCellAddress(), TCellAddress::Create(2, 2)); }), 155);
  EXPECT_EQ(CoreErrorOf([&] { range.SetBoth(TCellAddress::Create(1, 1), TCellAddress()); }), 155);
  EXPECT_FALSE(range.BottomRight.HasValue());
  range.SetBoth(TCellAddress::Create(1, 1), TCellAddress::Create(2, 2));
  EXPECT_TRUE(range.HasValue());

  // The initial record already has a width of 16 and so does not count as empty. Only the cleared
  // record does.
  EXPECT_EQ(InitSpinProperties().Width, 16);
  EXPECT_TRUE(SpinPropertiesIsEmpty(ClearSpinProperties()));
  EXPECT_FALSE(SpinPropertiesIsEmpty(InitSpinProperties()));

  const auto text = TObjectTextProperties::CreateDefault(true);
  EXPECT_EQ(text->HorizontalAlignment, 1);
  // The static form accepts null on either side: two nulls are equal, and null never equals an
  // object.
  EXPECT_TRUE(TObjectTextProperties::Equals(nullptr, nullptr));
  EXPECT_FALSE(TObjectTextProperties::Equals(text.get(), nullptr));
  EXPECT_TRUE(TObjectTextProperties::Equals(text.get(), CloneObjectTextProperties(text.get()).get()));

  TPrinterDriverSettings printer;
  EXPECT_TRUE(printer.IsEmpty());
  printer.SetData({1, 2});
  EXPECT_TRUE(printer.HasData());
  printer.Clear();
  EXPECT_TRUE(printer.IsEmpty());

  TNullableDrawingPoint point;
  // Reading an unset point throws instead of returning zeros, which would look like a real
  // position.
  EXPECT_THROW(point.GetValue(), EPlatformError);
  point = TDrawingPoint::Create(TDrawingCoordinate::Create(5), TDrawingCoordinate::Create(6));
  EXPECT_EQ(point.GetValue().Y.Emu, 6);
}

TEST(ObjectRecords, CopyAndClearHelpersGiveTheRecordsTheirValues) {
  // Clearing a crop area gives zeros, which is a set area (unlike ClearCropAreaUnset).
  EXPECT_EQ(ClearObjectExtent(), InitCropArea(0, 0, 0, 0));
  EXPECT_FALSE(CropAreaIsUnset(ClearObjectExtent()));

  THeaderOrFooterAnchor extent = InitObjectExtent(0, 10);
  EXPECT_FALSE(CompareObjectExtent(extent, THeaderOrFooterAnchor()));  // width 0 alone is no empty anchor
  const THeaderOrFooterAnchor copy = CopyObjectExtent(extent);
  EXPECT_TRUE(CompareObjectExtent(copy, extent));
  // This one clears its argument in place, whereas ClearObjectExtent above takes no argument and
  // returns a zero crop area.
  ClearObjectExtent16(extent);
  EXPECT_TRUE(ObjectExtentIsEmpty(extent));
  EXPECT_TRUE(ObjectExtentHasValue(copy));  // the copy is its own

  TSpinProperties spin = CreateSpinProperties(1, 10, 2, 5, 16);
  const TSpinProperties spinCopy = CopySpinProperties(spin);
  ClearSpinPropertiesRecord(spin);
  EXPECT_TRUE(SpinPropertiesIsEmpty(spin));  // the width is cleared too
  EXPECT_EQ(spinCopy, CreateSpinProperties(1, 10, 2, 5, 16));

  TDrawingPoint point = TDrawingPoint::Create(TDrawingCoordinate::Create(5), TDrawingCoordinate::Create(6));
  // Init puts an existing point back to the default value, dropping both coordinates.
  point.Init();
  EXPECT_EQ(point, TDrawingPoint());
}

TEST(ObjectSettings, BodyPropertiesCompareByTheirXml) {
  // The first two share their XML and differ in every other argument, yet they are equal and have
  // the same hash. A changed inset or flag goes unnoticed by Equals unless the XML is changed with
  // it.
  const TBodyPr a(91440, u"<a:bodyPr/>", false, false, 0, 45720, 91440, 45720);
  const TBodyPr b(0, u"<a:bodyPr/>", true, true, 2, 0, 0, 0);
  const TBodyPr c(91440, u"<a:bodyPr anchor=\"b\"/>", false, false, 2, 45720, 91440, 45720);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(c));
  EXPECT_EQ(b.GetVerticalAlignment(), 5) << "bottom and centred";
  EXPECT_EQ(TBodyPr(0, u"", false, false, 3, 0, 0, 0).GetVerticalAlignment(), 0) << "justified reads as top";
  EXPECT_TRUE(BodyPrEquals(nullptr, nullptr));
  EXPECT_FALSE(BodyPrEquals(&a, nullptr));
}

TEST(ObjectSettings, ComboBoxAndValidationDefaults) {
  EXPECT_EQ(TComboBoxProperties::Create()->DropLines, 8);
  const auto full = TComboBoxProperties::CreateFull(12, 1, 3, u"A1:A5");
  // Compared through the pointers' targets, because the clone is a separate object and the
  // pointers themselves would differ.
  EXPECT_EQ(*full->Clone(), *full);

  TDataValidationInfo info = TDataValidationInfo::Create(3, 1, u"=A1", 2, u"in", u"In", true, u"err", u"Err", true,
                                                         true, true, true, u"=B1");
  // The second formula is the last argument of Create, far from the first. ImeMode is not passed
  // in and starts at 0.
  EXPECT_EQ(info.SecondFormula, u"=B1");
  EXPECT_EQ(info.ImeMode, 0);
  info.Clear();
  // Clear must reset each field that takes part in the comparison, or the record would differ from
  // a newly made one.
  EXPECT_EQ(info, TDataValidationInfo());
  EXPECT_TRUE(info.FirstFormula.empty() && info.ErrorBoxText.empty() && info.ValidationType == 0 && !info.ShowErrorBox);
  EXPECT_EQ(MakeSplitPosition(3, 4).Vertical, 4);
}

}  // namespace
}  // namespace Vexilo
