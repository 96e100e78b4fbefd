// Kept parts copied into another workbook's store: each part once, with the parts it relates to,
// under a name free in the destination.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/KeptParts.h"

namespace Vexilo {
namespace {

TKeptPart& AddPart(TKeptPartStore& store, const std::u16string& name, const std::string& data) {
  auto part = std::make_unique<TKeptPart>();
  part->Name = name;
  part->ContentType = u"application/xml";
  part->Data.assign(data.begin(), data.end());
  return store.Add(std::move(part));
}

TKeptRelationship RelationTo(TKeptPart* part, const std::u16string& id) {
  return TKeptRelationship{id, u"type", part ? part->Name : u"https://example.com", part == nullptr, part};
}

class TNoModel final : public TKeptPartModel {
 public:
  void ArrangeInsertRange(int32_t, const TXlsCellRange&, int32_t, int32_t, const IChangedSheetTest*) override {}
  void ArrangeMoveRange(int32_t, const TXlsCellRange&, int32_t, int32_t, const IChangedSheetTest*) override {}
  void ArrangePermuteLines(int32_t, const TLinePermutation&, const IChangedSheetTest*) override {}
  void ArrangeDeletedNames(TDeletedRanges&, const IExternSheetBook*) override {}
};

// A user-shapes part relating to a picture and back (a cycle), a picture two relationships name, a
// part with a model, an external target; the destination already has a part of the first name.
TEST(KeptPartStore, RelatedPartsAreCopiedOnceUnderFreeNames) {
  TKeptPartStore source;
  TKeptPart& shapes = AddPart(source, u"/xl/drawings/drawing9.xml", "shapes");
  TKeptPart& picture = AddPart(source, u"/xl/media/image1.png", "png");
  TKeptPart& modelled = AddPart(source, u"/xl/charts/chart1.xml", "chart");
  modelled.Model = std::make_unique<TNoModel>();
  shapes.Relationships.push_back(RelationTo(&picture, u"rId1"));
  picture.Relationships.push_back(RelationTo(&shapes, u"rIdBack"));

  TKeptPartStore dest;
  AddPart(dest, u"/XL/drawings/drawing9.xml", "taken");
  std::vector<TKeptRelationship> relationships = {RelationTo(&shapes, u"rIdShapes"), RelationTo(&picture, u"rIdPic"),
                                                  RelationTo(&modelled, u"rIdChart"), RelationTo(nullptr, u"rIdWeb")};
  dest.CopyRelatedParts(relationships);

  ASSERT_EQ(dest.Count(), 3);
  TKeptPart* shapesCopy = relationships[0].Part;
  ASSERT_NE(shapesCopy, nullptr);
  EXPECT_EQ(ToUtf8(shapesCopy->Name), "/xl/drawings/drawing9_1.xml");
  EXPECT_EQ(std::string(shapesCopy->Data.begin(), shapesCopy->Data.end()), "shapes");
  // The picture is copied once, and the copies relate to each other as the originals did.
  ASSERT_EQ(shapesCopy->Relationships.size(), 1u);
  EXPECT_EQ(shapesCopy->Relationships[0].Part, relationships[1].Part);
  ASSERT_NE(relationships[1].Part, nullptr);
  EXPECT_EQ(ToUtf8(relationships[1].Part->Name), "/xl/media/image1.png");
  EXPECT_EQ(relationships[1].Part->Relationships[0].Part, shapesCopy);
  EXPECT_EQ(dest.Find(u"/xl/media/image1.png"), relationships[1].Part);
  // A part with a model is not copied as bytes; an external target stays as it was.
  EXPECT_EQ(relationships[2].Part, nullptr);
  EXPECT_TRUE(relationships[3].External);
  EXPECT_EQ(ToUtf8(relationships[3].Target), "https://example.com");
  // The source keeps its own parts.
  EXPECT_EQ(source.Count(), 3);
  EXPECT_EQ(picture.Relationships[0].Part, &shapes);
}

TEST(KeptPartStore, NumberedPartNames) {
  struct TCase {
    const char16_t* name;
    const char* numbered;
  };
  for (const TCase& c : {TCase{u"/xl/media/image1.png", "/xl/media/image1_2.png"},
                         TCase{u"/xl/kept/part", "/xl/kept/part_2"},
                         TCase{u"/xl/a.b/part", "/xl/a.b/part_2"}})
    EXPECT_EQ(ToUtf8(NumberedPartName(c.name, 2)), c.numbered);
}

}  // namespace
}  // namespace Vexilo
