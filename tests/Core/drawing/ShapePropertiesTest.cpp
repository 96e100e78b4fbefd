// The shape option list (Office Drawing properties with defaults) and the shape properties of one
// drawing object with its group children; the shape properties a picture keeps from Open XML.
#include <gtest/gtest.h>

#include <functional>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/errors/CoreErrors.h"

namespace Vexilo {
namespace {

// Each call allocates a new array, so two calls with the same contents give equal bytes behind
// different pointers. The equality test below depends on this to tell shared arrays from merely
// equal ones.
std::shared_ptr<const TBytes> Bytes(std::initializer_list<uint8_t> bytes) { return std::make_shared<const TBytes>(bytes); }

// UTF-16LE, as most text options hold their text.
std::shared_ptr<const TBytes> Utf16(std::u16string_view text) {
  TBytes bytes;
  // The low byte goes first, so 'L' (0x4C) becomes 4C 00. The comma keeps both pushes inside the
  // loop without braces. No terminator is added.
  for (char16_t c : text) bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
  return std::make_shared<const TBytes>(bytes);
}

// Bit n of the low half holds a flag and bit n + 16 says whether that flag counts. For bit 0 the
// use mask is 0x10000: 0x10001 reads true, 0x10000 reads false, and 0x1 has no use bit, so the
// caller's default is returned. Each default is picked so that mixing up the value and the default
// would show in at least one case.
TEST(ShapeOptionList, BooleanGroupsAnswerOnlyWhereTheUseBitIsSet) {
  struct Case {
    const char* name;
    int64_t stored;  // -1: absent
    bool defaultValue, expected;
  } cases[] = {
      {"absent", -1, true, true},
      {"use and value set", 0x10001, false, true},
      {"use set, value clear", 0x10000, true, false},
      {"use clear", 0x1, false, false},
      {"use clear, default true", 0x0, true, true},
  };
  for (const Case& c : cases) {
    TShapeOptionList list;
    // The absent case must leave the list empty. Storing -1 would set the value bits and the use
    // bits alike.
    if (c.stored >= 0) list.SetOptionValue(0x7F, TShapeOptionValue::CreateNumber(c.stored));
    EXPECT_EQ(list.GetBool(0x7F, c.defaultValue, 0), c.expected) << c.name;
  }
  TShapeOptionList bytes;
  bytes.SetOptionValue(0x7F, TShapeOptionValue::CreateBytes(Bytes({1, 0, 1, 0})));
  EXPECT_TRUE(bytes.GetBool(0x7F, true, 0)) << "bytes are no flags";
}

// Fixed values are stored as value * 65536: 1.5 gives 98304 = 0x18000, and -1.25 gives -81920. The
// stored number is signed, so -0.5 is -32768 and not a large positive number.
TEST(ShapeOptionList, FixedPointKeepsTheSignInTheIntegerPart) {
  struct Case {
    double value;
    int64_t stored;
  } cases[] = {{1.5, 0x18000}, {-1.25, -81920}, {2, 0x20000}, {-0.5, -32768}};
  for (const Case& c : cases) {
    TShapeOptionList list;
    list.SetFixed(4, c.value, 0);
    EXPECT_EQ(list.GetOptionValue(4).GetNumber(), c.stored) << c.value;
    // The default 9 matches none of the cases, so a lookup that missed the option would fail here.
    EXPECT_EQ(list.GetFixed(4, 9), c.value);
  }
  TShapeOptionList list;
  list.SetFixed(4, 1.5, 0);
  // Setting a value equal to the given default erases the entry stored one line above. A later
  // read then returns whatever default its own caller passes, 7.25 below, and not the 0 used when
  // setting.
  list.SetFixed(4, 0, 0);
  EXPECT_TRUE(list.GetOptionValue(4).IsEmpty()) << "the default removes the option";
  EXPECT_EQ(list.GetFixed(4, 7.25), 7.25);
  list.SetInt64(5, 3, 0);
  EXPECT_EQ(list.GetInt64(5, 0), 3);
  list.SetInt64(5, 0, 0);
  EXPECT_EQ(list.Count(), 0);
}

// The list keeps the raw value, and the getter decides the width. For texts the encoding depends
// on the option id: the same bytes under another id would be decoded differently.
TEST(ShapeOptionList, NumbersAndTextsReadWithTheirWidthsAndEncodings) {
  TShapeOptionList list;
  // 33 one bits: the 64-bit read returns them all, while the 32-bit read keeps 0xFFFFFFFF, which
  // is -1 as a signed number.
  list.SetOptionValue(1, TShapeOptionValue::CreateNumber(0x1FFFFFFFFLL));
  EXPECT_EQ(list.GetInt64(1, 0), 0x1FFFFFFFFLL);
  EXPECT_EQ(list.GetInt32(1, 0), -1) << "the low 32 bits, sign-extended";
  EXPECT_EQ(list.GetInteger(2, -1), -1);
  // Option 2 was never set, so both reads return their defaults. The unsigned one must come back
  // as 4294967295 and not turn into -1 on the way.
  EXPECT_EQ(list.GetCardinal(2, 0xFFFFFFFFu), 0xFFFFFFFFLL);

  // C3 B5 is one character in UTF-8, so this option has to be read as UTF-8 to give the
  // two-character text below. Both trailing zeros are dropped.
  list.SetOptionValue(0x30C, TShapeOptionValue::CreateBytes(Bytes({0xC3, 0xB5, 'k', 0, 0})));
  // Stored with one byte per character, unlike the UTF-16 options after it. Its five bytes, an odd
  // number, could not be whole UTF-16 units.
  list.SetOptionValue(0xC1, TShapeOptionValue::CreateBytes(Bytes({'R', 'e', 'c', 't', 0})));
  list.SetOptionValue(0x381, TShapeOptionValue::CreateBytes(Utf16(u"Logo\0")));
  list.SetOptionValue(0x382, TShapeOptionValue::CreateNumber(5));
  EXPECT_EQ(list.GetString(0x30C, u"x"), u"õk");
  EXPECT_EQ(list.GetString(0xC1, u"x"), u"Rect");
  EXPECT_EQ(list.GetString(0x381, u"x"), u"Logo");
  EXPECT_EQ(list.GetString(0x382, u"number"), u"number");
  EXPECT_EQ(list.GetString(0x383, u"absent"), u"absent");
  // The raw access keeps the terminator: four letters and the zero make 5 bytes, though the text
  // read above had 4 characters. For a number it returns an empty array and does not throw.
  EXPECT_EQ(list.GetComplexData(0xC1).size(), 5u);
  EXPECT_TRUE(list.GetComplexData(0x382).empty());

  try {
    // Reading a value as the wrong type throws, unlike the list getters, which fall back to their
    // default. The try block is used in place of EXPECT_THROW because the code and the message are
    // checked too.
    list.GetOptionValue(0xC1).GetNumber();
    FAIL() << "bytes read as a number";
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(VxlErr::IncompatibleTypes));
    EXPECT_EQ(e.Message(), u"Incompatible Types: Value is of type ByteArray and should be of type Number.");
  }
  const THyperLink none = list.GetHyperLink(0x382, THyperLink());
  EXPECT_TRUE(none.IsEmpty()) << "a number holds no hyperlink: the default";
}

// Byte values compare by array identity, not by content. Code that rebuilds an array with the same
// bytes therefore makes the lists unequal, and a clone equals its source only while both point to
// the same array.
TEST(ShapeOptionList, EqualityNeedsTheSameOptionsBothWaysAndSharedBytes) {
  const auto shared = Bytes({1, 2});
  TShapeOptionList a, b;
  for (TShapeOptionList* list : {&a, &b}) {
    list->SetOptionValue(1, TShapeOptionValue::CreateNumber(7));
    list->SetOptionValue(2, TShapeOptionValue::CreateBytes(shared));
  }
  EXPECT_TRUE(a.Equals(b));
  // The added value is 0, yet the option still counts as present. Both directions are checked
  // because a comparison that walks only the options of a would miss the extra entry in b.
  b.SetOptionValue(3, TShapeOptionValue::CreateNumber(0));
  EXPECT_FALSE(a.Equals(b));
  EXPECT_FALSE(b.Equals(a));
  TShapeOptionList c;
  c.SetOptionValue(1, TShapeOptionValue::CreateNumber(7));
  c.SetOptionValue(2, TShapeOptionValue::CreateBytes(Bytes({1, 2})));
  EXPECT_FALSE(a.Equals(c)) << "equal bytes in another array";

  const IShapeOptionList copy = a.Clone();
  EXPECT_TRUE(copy->Equals(a));
  // 8 differs from the default 0, so option 1 is replaced and not removed; the copy still lists
  // options 1 and 2 afterwards.
  copy->SetInt64(1, 8, 0);
  EXPECT_EQ(a.GetInt64(1, 0), 7) << "the copy is a list of its own";
  EXPECT_EQ(copy->GetOptions(), (std::vector<int32_t>{1, 2}));
}

// Builds a shape that always has an option list, with or without an anchor. The last argument is
// stored under option 0x7F to give lists different contents; left at 0 it equals the default, so
// the list stays empty.
IShapeProperties Shape(int32_t type, bool anchored, int64_t alternativeTextOption = 0) {
  IShapeProperties shape = CreateShapeProperties();
  shape->SetShapeType(type);
  if (anchored) shape->SetAnchor(TClientAnchor::FromCells(0, 1, 0, 1, 0, 3, 0, 2, 0));
  IShapeOptionList options = CreateShapeOptionList();
  options->SetInt64(0x7F, alternativeTextOption, 0);
  shape->SetShapeOptions(options);
  return shape;
}

TEST(ShapeProperties, NewShapeHasItsStartValues) {
  const IShapeProperties shape = CreateShapeProperties();
  EXPECT_TRUE(shape->GetPrint());
  EXPECT_TRUE(shape->GetVisible());
  EXPECT_EQ(shape->GetObjectType(), -1);
  EXPECT_EQ(shape->ChildCount(), 0);
  EXPECT_TRUE(shape->GetAnchor().IsNull());
  EXPECT_EQ(shape->GetShapeOptions(), nullptr);
  EXPECT_EQ(shape->GetDescription(), u"") << "no options";
  EXPECT_TRUE(shape->GetRichText(nullptr).GetText().empty());
  // Children are numbered from 1, so index 1 is already out of range for a shape without children.
  EXPECT_THROW(shape->GetChild(1), ERangeError);
  shape->SetShapeId(42).SetTag(9);
  EXPECT_EQ(shape->GetShapeIdPath(), u"|42");
}

// The order of preference is option 0x381, option 0xC0, option 0xC1, then the shape name. Each
// shape here is named "Shape 7", so that name may appear only when all three options are absent.
TEST(ShapeProperties, DescriptionTakesTheFirstTextThatIsThere) {
  struct Case {
    const char* name;
    std::u16string alternative, wordArt;
    bool hasNameOption;
    std::u16string expected;
  } cases[] = {
      {"alternative text before WordArt", u"Logo", u"Big", false, u"Logo"},
      {"WordArt text", u"", u"Big", true, u"Big"},
      {"the name option", u"", u"", true, u"Picture 1"},
      {"the shape name without options", u"", u"", false, u"Shape 7"},
  };
  for (const Case& c : cases) {
    const IShapeProperties shape = CreateShapeProperties();
    shape->SetShapeName(u"Shape 7");
    IShapeOptionList options = CreateShapeOptionList();
    if (!c.alternative.empty()) options->SetOptionValue(0x381, TShapeOptionValue::CreateBytes(Utf16(c.alternative)));
    // The second case sets both this option and 0xC1, which proves that this one wins over the
    // name option.
    if (!c.wordArt.empty()) options->SetOptionValue(0xC0, TShapeOptionValue::CreateBytes(Utf16(c.wordArt)));
    if (c.hasNameOption) options->SetOptionValue(0xC1, TShapeOptionValue::CreateBytes(Bytes({'P', 'i', 'c', 't', 'u', 'r', 'e', ' ', '1'})));
    shape->SetShapeOptions(options);
    EXPECT_EQ(shape->GetDescription(), c.expected) << c.name;
  }
}

TEST(ShapeProperties, PathBelowTheTopObject) {
  struct Case {
    std::u16string path, expected;
  } cases[] = {{u"\\3\\2\\", u"2\\"}, {u"\\1\\", u""}, {u"1\\2\\", u""}, {u"", u""}, {u"\\1", u""}};
  for (const Case& c : cases) {
    const IShapeProperties shape = CreateShapeProperties();
    shape->SetObjectPath(c.path);
    EXPECT_EQ(shape->GetPathBelowTopObject(), c.expected);
  }
}

// The two lookups have different conditions. Options pass to the first child as soon as there is
// one, while the anchor needs at least two children. Both stay with the shape itself if it has its
// own anchor.
TEST(ShapeProperties, GroupsWithoutAnchorAnswerForTheirFirstChild) {
  const IShapeProperties group = Shape(0, false, 1);
  const IShapeProperties first = Shape(0, true, 2);
  group->AddChild(first);
  EXPECT_EQ(group->GetEffectiveShapeOptions(), first->GetShapeOptions());
  EXPECT_TRUE(group->GetEffectiveAnchor().IsNull()) << "one child: the group's own anchor";
  group->AddChild(Shape(1, true, 3));
  EXPECT_TRUE(group->GetEffectiveAnchor().Equals(first->GetAnchor()));
  // Index 2 is the child added last and 3 is past the end, since numbering starts at 1.
  EXPECT_EQ(group->GetChild(2)->GetShapeType(), 1);
  EXPECT_THROW(group->GetChild(3), ERangeError);

  const IShapeProperties notAGroup = Shape(0, false, 4);
  EXPECT_EQ(notAGroup->GetEffectiveShapeOptions(), notAGroup->GetShapeOptions());
  const IShapeProperties anchoredGroup = Shape(0, true, 5);
  anchoredGroup->AddChild(Shape(0, true, 6));
  EXPECT_EQ(anchoredGroup->GetEffectiveShapeOptions(), anchoredGroup->GetShapeOptions());
  // Two children and no anchor of its own would be enough for the rule, but the first child has
  // type 3 and not 0, so the group's own null anchor is returned.
  const IShapeProperties typedFirst = Shape(0, false, 7);
  typedFirst->AddChild(Shape(3, true, 8));
  typedFirst->AddChild(Shape(0, true, 9));
  EXPECT_TRUE(typedFirst->GetEffectiveAnchor().IsNull()) << "the first child is a shape of a type";
}

// For children, options and font the test checks both halves of a deep copy: the pointers differ
// and the contents agree. A clone that shared one of them would let a change to the copy reach the
// original.
TEST(ShapeProperties, CloneOwnsChildrenOptionsAndShapeFont) {
  const IShapeProperties shape = Shape(202, true, 1);
  shape->SetShapeFont(CreateShapeFont(TFontScheme::Minor, TDrawingColor::FromTheme(1)));
  shape->SetText(TDrawingRichString::FromString(u"ab"));
  shape->SetShapeName(u"Text Box 1");
  shape->SetFlipV(true);
  shape->SetTag(5);
  shape->AddChild(Shape(1, true, 2));
  const IShapeProperties copy = shape->Clone();
  EXPECT_EQ(copy->GetShapeType(), 202);
  EXPECT_EQ(copy->GetShapeName(), u"Text Box 1");
  EXPECT_TRUE(copy->GetFlipV());
  EXPECT_EQ(copy->GetTag(), 5);
  EXPECT_TRUE(copy->GetText().Equals(shape->GetText()));
  EXPECT_TRUE(copy->GetAnchor().Equals(shape->GetAnchor()));
  ASSERT_EQ(copy->ChildCount(), 1);
  EXPECT_NE(copy->GetChild(1), shape->GetChild(1));
  EXPECT_NE(copy->GetChild(1)->GetShapeOptions(), shape->GetChild(1)->GetShapeOptions());
  EXPECT_NE(copy->GetShapeOptions(), shape->GetShapeOptions());
  EXPECT_TRUE(copy->GetShapeOptions()->Equals(*shape->GetShapeOptions()));
  EXPECT_NE(copy->GetShapeFont(), shape->GetShapeFont());
  EXPECT_TRUE(copy->GetShapeFont()->Equals(*shape->GetShapeFont()));
  copy->AddChild(Shape(1, true));
  EXPECT_EQ(shape->ChildCount(), 1);
  EXPECT_EQ(copy->GetRichText(nullptr).ToString(), u"ab");
}

// Clone keeps pointing to the same shape properties, so a change through one picture shows in the
// other. CloneIntf makes a separate object. The caller has to choose by whether the two pictures
// may later differ.
TEST(ImageProperties, KeptShapePropertiesAreSharedByCloneAndCopiedByTheInterfaceCopy) {
  const IImageProperties picture = CreateImagePropertiesFull(TClientAnchor::FromCells(0, 1, 0, 1, 0, 2, 0, 2, 0),
                                                             u"Picture 1", u"Logo",
                                                             {.CropArea = ClearCropAreaUnset(), .FileName = u"logo.png"});
  EXPECT_TRUE(picture->IsPicture());
  EXPECT_EQ(picture->GetAltText(), u"Logo");
  // The picture was created with an unset crop area but reports the zero one, so callers need not
  // handle the unset value.
  EXPECT_EQ(picture->GetCropArea(), ClearCropAreaZero());
  picture->SetShapeProperties(Shape(75, true, 1));
  const auto shallow = std::static_pointer_cast<TImageProperties>(picture->Clone());
  const auto deep = std::static_pointer_cast<TImageProperties>(picture->CloneIntf());
  EXPECT_EQ(shallow->GetShapeProperties(), picture->GetShapeProperties());
  ASSERT_NE(deep->GetShapeProperties(), nullptr);
  EXPECT_NE(deep->GetShapeProperties(), picture->GetShapeProperties());
  EXPECT_EQ(deep->GetShapeProperties()->GetShapeType(), 75);
  // The two pictures hold different shape property objects here, and equality still holds.
  EXPECT_TRUE(deep->IsEqual(picture.get()));
  EXPECT_EQ(picture->ToZeroBased()->GetShapeProperties()->GetShapeType(), 75);
}

}  // namespace
}  // namespace Vexilo
