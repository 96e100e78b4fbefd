// Shapes in a sheet drawing: the caches they keep, object paths, the rules that tie shapes together,
// shape types of the engine's own written as the file's, and a new drawing group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::XlsErrorOf;

// Concatenates the words in the byte order UInt32ToBytes gives, so an escher body can be spelled
// as the numbers in it: two words make 8 bytes.
Bytes Words32(const std::vector<uint32_t>& words) {
  Bytes bytes;
  for (uint32_t w : words) {
    const Bytes b = UInt32ToBytes(w);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

// The shape type travels in the instance bits of the atom's header, not in its body, which is just
// the id and the flags.
Bytes Sp(int32_t type, uint32_t id, uint32_t flags) { return EscherAtom(0xF00A, type, Words32({id, flags})) ; }

// A property table with a shape name (UTF-16 with its terminating zero).
Bytes NamedOpt(const std::u16string& name) {
  // Low byte first, and the terminating zero counts in the length: "Kast" becomes 10 bytes.
  Bytes text;
  for (char16_t c : name + u'\0') text.insert(text.end(), {uint8_t(c), uint8_t(c >> 8)});
  // Property id 0xC380, low byte first. Its top bit marks a value that is a byte length, with the
  // data itself following the table; the 1 passed as instance below is the number of properties.
  Bytes body = {0x80, 0xC3};
  const Bytes length = UInt32ToBytes(uint32_t(text.size()));
  body.insert(body.end(), length.begin(), length.end());
  body.insert(body.end(), text.begin(), text.end());
  return EscherAtom(0xF00B, 1, body);
}

// Only the top row, at offset 6 of the 18 bytes, is set; columns, offsets and the bottom row stay
// 0.
Bytes AnchorAtRow(uint16_t row) {
  Bytes body(18, 0);
  PutUInt16At(body, 6, row);
  return EscherAtom(0xF010, 0, body);
}

Bytes NamedShape(uint32_t id, const std::u16string& name, uint16_t row) {
  return EscherContainer(0xF004, 0, {Sp(1, id, kShapeHaveAnchor), NamedOpt(name), AnchorAtRow(row)});
}

// A drawing: a rectangle (1025), a group (1026) of an oval (1027), a line (1028) and a connector (1029)
// that joins the oval and the line, another rectangle (1030); a solver with the connector's rule
// (rule id 2) and an align rule.
Bytes ShapeTree() {
  // The first container of a group is the group's own shape, and its members follow. Only that
  // first one has a sheet anchor, so the members add nothing to the anchor cache.
  const Bytes group = EscherContainer(
      0xF003, 0,
      {EscherContainer(0xF004, 0, {EscherAtom(0xF009, 0, Words32({0, 0, 100, 100})), Sp(0, 1026, kShapeGroup | kShapeHaveAnchor), AnchorAtRow(5)}),
       EscherContainer(0xF004, 0, {Sp(3, 1027, kShapeChild), NamedOpt(u"Ovaal"), EscherAtom(0xF00F, 0, Words32({0, 0, 50, 50}))}),
       EscherContainer(0xF004, 0, {Sp(20, 1028, kShapeChild), NamedOpt(u"Joon")}),
       EscherContainer(0xF004, 0, {Sp(32, 1029, kShapeChild | 0x100), NamedOpt(u"Ühendus")})});
  // Shape 1024 heads the top level in the same way, which makes 1025, the group and 1030 its
  // objects 1, 2 and 3.
  const Bytes patriarch = EscherContainer(
      0xF003, 0,
      {EscherContainer(0xF004, 0, {EscherAtom(0xF009, 0, Words32({0, 0, 0, 0})), Sp(0, 1024, kShapeGroup | kShapePatriarch)}),
       NamedShape(1025, u"Kast", 3), group, NamedShape(1030, u"kast", 9)});
  // The connector's rule reads: rule id, start shape, end shape, connector, then the connection
  // site on each of the two shapes.
  const Bytes solver = EscherContainer(0xF005, 2, {EscherAtom(0xF012, 0, Words32({2, 1027, 1028, 1029, 1, 3})),
                                                   EscherAtom(0xF013, 0, Words32({4, 0}))});
  // The drawing atom must agree with the tree: 7 shapes, 1024 to 1030, the last id used being
  // 1030.
  return EscherContainer(0xF002, 0, {EscherAtom(0xF008, 1, Words32({7, 1030})), patriarch, solver});
}

// Members are destroyed in reverse order, so the caches are declared before the records that point
// to them and outlive them.
struct TLoadedShapeTree {
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherDggRecord> Dgg;
  std::unique_ptr<TEscherContainerRecord> Root;

  TLoadedShapeTree() {
    Dgg = TEscherDggRecord::CreateNew(&GroupCache, nullptr, nullptr);
    int32_t first = 0;
    // Drawing 1 needs its cluster of 7 ids counted in the group before shapes are copied: ids for
    // copies continue from there, at 1031.
    Dgg->AddClusterForDrawing(1, first, 7);
    const Bytes tree = ShapeTree();
    TxBaseRecord record(0x00EC, tree);
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::Read(tree), nullptr, &DwgCache, &GroupCache);
    // Reading starts at byte 8 because the root's own header, 8 bytes long, was already taken by
    // the line above.
    TEscherLoadState state{&record, 8, nullptr, false, false};
    Root->Load(state);
    // gtest's ASSERT macros return from the function and cannot be used in a constructor, so a
    // failed load throws instead.
    if (!Root->Loaded()) throw std::runtime_error("not loaded");
    // Rules name their shapes by id, so they are resolved once the whole tree, and with it each
    // shape named, is there.
    DwgCache.Solver->ResolveAllRules();
  }
  ~TLoadedShapeTree() {
    // Raised before the records go: taking a shape out of a live drawing also edits the rules and
    // the name cache, which is not wanted while everything is torn down.
    DwgCache.Destroying = true;
    Root.reset();
  }
  TEscherContainerRecord& Patriarch() const { return *DwgCache.Patriarch; }
  TEscherSpRecord* ShapeOf(TEscherContainerRecord* container) const {
    return static_cast<TEscherSpContainerRecord*>(container)->SP;
  }
  // The search goes through the property tables, so it suits only shapes that have one; 1024 and
  // 1026 do not, and the group is reached as the parent of a member.
  TEscherContainerRecord* Container(int64_t shapeId) const {
    TEscherOPTRecord* opt = DwgCache.OptByNameCache->FindById(shapeId);
    return opt ? opt->Parent : nullptr;
  }
  Bytes Rule() const {
    return static_cast<TEscherDataRecord*>(DwgCache.Solver->Children.GetItem(0))->Data;
  }
};

TEST(ShapeRecords, ObjectPathsLeadToContainersOrFailWithThePath) {
  TLoadedShapeTree drawing;
  EXPECT_EQ(drawing.DwgCache.AnchorCache->Count(), 3) << "two rectangles and the group";
  struct Case {
    int32_t index;
    std::u16string path;
    int64_t shapeId;  // of the container found; 0: XlsErr 56
  };
  // An empty path takes the 0-based index among the anchored objects; otherwise the index is
  // ignored, as 5 with "\1" shows. "\2\1" is the second object's first member, 1027, and "\2\0"
  // the group's own shape. "@" looks up a name regardless of case, "|" a shape id. Step 0 at the
  // top, or below a shape that is no group, fails.
  const std::vector<Case> cases = {
      {0, u"", 1025},       {2, u"", 1030},         {5, u"\\1", 1025},  {0, u"\\2\\1", 1027}, {0, u"\\2\\3", 1029},
      {0, u"\\2\\0", 1026}, {0, u"@ovaal", 1027},   {0, u"|1028", 1028}, {0, u"\\0", 0},       {0, u"\\x", 0},
      {3, u"", 0},          {0, u"\\2\\9", 0},      {0, u"\\1\\0", 0},  {0, u"@kast", 0},      {0, u"|77", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()) + " " + std::to_string(c.index));
    if (c.shapeId == 0) {
      EXPECT_EQ(XlsErrorOf([&] { FindObjectContainer(drawing.DwgCache, c.index, c.path); }), 56);
      continue;
    }
    TEscherContainerRecord* container = FindObjectContainer(drawing.DwgCache, c.index, c.path);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(drawing.ShapeOf(container)->GetShapeId(), c.shapeId);
  }
  EXPECT_EQ(drawing.DwgCache.OptByNameCache->FindPathByName(u"KAST"), u"") << "two shapes share the name";
  // The path repeats the spelling asked for, not the shape's own "Joon".
  EXPECT_EQ(drawing.DwgCache.OptByNameCache->FindPathByName(u"JOON"), u"@JOON");
  drawing.Patriarch().Children.Remove(drawing.Container(1030));
  EXPECT_EQ(drawing.DwgCache.OptByNameCache->FindPathByName(u"kast"), u"@kast") << "the name is one shape's again";
  int32_t index = -1;
  // A miss still sets the index, here to 0 in an empty cache; it starts at -1 to make that
  // visible.
  EXPECT_FALSE(TEscherShapeCache().Find(index, 1024));
  EXPECT_EQ(index, 0);
}

TEST(ShapeRecords, RulesLoseTheShapesThatGoAndGoWithTheirConnector) {
  {
    TLoadedShapeTree drawing;  // the align rule is kept: the drawing loads
    EXPECT_EQ(drawing.DwgCache.Solver->MaxRuleId, 4);
    TEscherContainerRecord* group = drawing.Container(1027)->Parent;
    group->Children.Remove(drawing.Container(1027));  // the start shape
    EXPECT_EQ(drawing.DwgCache.Solver->Children.GetCount(), 2);
    // Losing an end shape only zeroes its id in the rule; the rule lasts as long as the connector
    // does.
    EXPECT_EQ(drawing.Rule(), Words32({2, 0, 1028, 1029, 1, 3}));
    group->Children.Remove(drawing.Container(1029));  // the connector
    EXPECT_EQ(drawing.DwgCache.Solver->Children.GetCount(), 1);
    EXPECT_EQ(drawing.DwgCache.Solver->Children.GetItem(0)->Id, 0xF013);
  }
  TLoadedShapeTree drawing;
  TSheetInfo info;
  info.NextObjectStamp();
  // A copy of the group with its three members: the rule follows with the new ids.
  TEscherRecord* copied = drawing.Container(1027)->CopyDwg(0, 0, info);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(drawing.ShapeOf(static_cast<TEscherContainerRecord*>(copied))->GetShapeId(), 1032);
  // Runs after the shapes are copied and with the same info, since the new rule has to name the
  // copies. Its id is 6, as rule ids go up by 2 from the highest, 4; the connection sites stay 1
  // and 3.
  drawing.DwgCache.Solver->CopyRules({0, 0, &info, &drawing.GroupCache, &drawing.DwgCache});
  ASSERT_EQ(drawing.DwgCache.Solver->Children.GetCount(), 3);
  EXPECT_EQ(static_cast<TEscherDataRecord*>(drawing.DwgCache.Solver->Children.GetItem(2))->Data,
            Words32({6, 1032, 1033, 1034, 1, 3}));
  // 7 shapes before, plus the group and its three members.
  EXPECT_EQ(drawing.DwgCache.Dg->ShapeCount(), 11);
}

TEST(ShapeRecords, EngineShapeTypesAreWrittenAsTheFilesAndKeptInMemory) {
  struct Case {
    int32_t type;
    uint32_t flags;
    int32_t writtenType;
    uint32_t writtenFlags;
  };
  // Type 1 passes through, 1021 becomes 13, and 1100 is written as 0. For 1047 the type becomes 8
  // and bit 0x80 is toggled, not set: 0x200 gives 0x280, and 0x280 gives 0x200.
  const std::vector<Case> cases = {
      {1, 0x200, 1, 0x200}, {1021, 0x200, 13, 0x200}, {1047, 0x200, 8, 0x280}, {1047, 0x280, 8, 0x200}, {1100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TEscherDwgCache cache;
    TEscherSpRecord sp(TEscherRecordHeader::Init(c.type << 4 | 2, 0xF00A, 8), nullptr, &cache, nullptr);
    sp.SetData(Words32({1025, c.flags}));
    MemOle2 out;
    TBreakList breaks({}, 0);
    // One record of id 0xEC starts at 0, and the entry at 16 ends the list: 8 bytes of escher
    // header and 8 of data. With the record's own 4-byte header the output is 20 bytes, the type
    // at offset 4 and the flags at 16.
    breaks.Add(0xEC, 0);
    breaks.Add(0, 16);
    sp.SaveToStream(out, nullptr, breaks);
    const Bytes written = out.GetBytes();
    ASSERT_EQ(written.size(), 20u);
    EXPECT_EQ(GetUInt16At(written, 4) >> 4, c.writtenType);
    EXPECT_EQ(GetUInt32At(written, 16), c.writtenFlags);
    // Saving translates on the way out only, so the shape in memory keeps the engine's type and
    // flags.
    EXPECT_EQ(sp.GetShapeType(), c.type);
    EXPECT_EQ(sp.GetFlags(), c.flags);
    cache.Destroying = true;
  }
}

TEST(ShapeRecords, ANewDrawingGroupHasItsRecordsAndReadsBackAsWritten) {
  TDrawingGroup group(kDrawingGroupRecordId);
  group.EnsureDwgGroup();
  ASSERT_NE(group.GetDggRecord(), nullptr);
  ASSERT_NE(group.GetBlipStore(), nullptr);
  EXPECT_EQ(group.GetBlipStore()->Pre, 0x2F);
  MemOle2 out;
  group.SaveToStream(out, nullptr);
  const Bytes written = out.GetBytes();
  // Three properties of 6 bytes each, a 2-byte id and a 4-byte value, give the length 18.
  Bytes opt = testing::EscherHeader(3 << 4 | 3, 0xF00B, 18);
  for (const auto& [id, value] : std::vector<std::pair<uint16_t, uint32_t>>{{0xBF, 0x80008}, {0x181, 0x8000009}, {0x1C0, 0x8000040}}) {
    opt.insert(opt.end(), {uint8_t(id), uint8_t(id >> 8)});
    const Bytes v = UInt32ToBytes(value);
    opt.insert(opt.end(), v.begin(), v.end());
  }
  const Bytes tree = EscherContainer(
      0xF000, 0,
      {EscherAtom(0xF006, 0, Words32({2, 1, 0, 0})), EscherContainer(0xF001, 2, {}), opt,
       EscherAtom(0xF11E, 4, Words32({0x0800000D, 0x0800000C, 0x08000017, 0x100000F7}))});
  Bytes expected;
  testing::AppendRecord(expected, 0xEB, tree);
  EXPECT_EQ(written, expected);
  const auto records = testing::SplitRecords(written);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].first, 0xEB);
  TDrawingGroup again(kDrawingGroupRecordId);
  TRecordStreamLoader loader(written, true);
  // The loader works one header ahead: the header must be read before LoadRecord can take the body
  // that belongs to it.
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(true);
  again.LoadFromStream(&loader, static_cast<TxBaseRecord&>(*first));
  ASSERT_NE(again.GetDggRecord(), nullptr);
  // The first word of the 0xF006 atom above, read back.
  EXPECT_EQ(again.GetDggRecord()->MaxShapeId(), 2u);
  EXPECT_EQ(again.Container()->Children.GetCount(), 4);
  MemOle2 second;
  again.SaveToStream(second, nullptr);
  EXPECT_EQ(second.GetBytes(), written);
}

}  // namespace
}  // namespace Vexilo
