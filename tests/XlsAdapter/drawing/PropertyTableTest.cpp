// Shape property tables: read from their bodies, changed through typed properties, written back in
// ascending id order with their size and instance in step, damaged bodies refused, and handed on as
// shape option lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

// Builds property table bodies byte by byte, loads them into a record, and checks what the record
// writes back, reports or refuses. Body lays out the entries and their complex data, and
// TLoadedPropertyTable turns those bytes into a live record with the caches and picture store
// around it. The tests then work on its Opt, where the written bytes, TotalSize and the header's
// instance have to agree after a load or a change. Default tables are created directly and
// compared with the same Body encoding.
struct TPropertyEntry {
  uint16_t Word;  // id with the blip and complex bits
  uint32_t Value;
};

// The id goes low byte first, so 0x4104 starts 04 41. Complex data follows the last entry without
// separators; a complex entry's value gives its length.
Bytes Body(const std::vector<TPropertyEntry>& entries, const Bytes& complex = {}) {
  Bytes body;
  for (const TPropertyEntry& e : entries) {
    body.insert(body.end(), {uint8_t(e.Word), uint8_t(e.Word >> 8)});
    const Bytes value = UInt32ToBytes(e.Value);
    body.insert(body.end(), value.begin(), value.end());
  }
  body.insert(body.end(), complex.begin(), complex.end());
  return body;
}

// A table read from a body of count entries (the header's instance).
struct TLoadedPropertyTable {
  // Opt holds pointers to both caches, so they are declared before it and destroyed after it. This
  // order also covers a constructor that throws, when the destructor body does not run.
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherBStoreRecord> Store;
  std::unique_ptr<TEscherOPTRecord> Opt;

  // The count is passed apart from the body so that a header can claim more entries than the bytes
  // hold.
  TLoadedPropertyTable(const Bytes& body, int32_t count, int32_t pictures = 0) {
    if (pictures > 0) {
      Store = std::make_unique<TEscherBStoreRecord>(TEscherRecordHeader::Init(0x2F, 0xF001, 0), nullptr, nullptr, &GroupCache);
      for (int32_t i = 0; i < pictures; ++i) {
        auto bse = std::make_unique<TEscherBSERecord>(TEscherRecordHeader::Init(0x62, 0xF007, 44), Store.get(), nullptr,
                                                      &GroupCache);
        bse->SetData(Bytes(44, uint8_t(i)));
        Store->Children.Add(std::move(bse));
      }
      Store->RenumberBlips();
    }
    // The low four bits are the version, 3, and the bits above them the instance: 3 entries give
    // 0x33.
    Opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader::Init(count << 4 | 3, 0xF00B, int64_t(body.size())),
                                             nullptr, &DwgCache, &GroupCache);
    Opt->SetData(body);
    Opt->AfterCreate();
  }
  ~TLoadedPropertyTable() { Opt.reset(); }
};

TEST(PropertyTable, TablesWriteBackWhatTheyReadInAscendingIdOrder) {
  const Bytes array = {2, 0, 2, 0, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0};  // 2 elements of 4 bytes after the header
  const Bytes name = {'A', 0, 0, 0};
  struct Case {
    const char* what;
    Bytes body;
    int32_t count;
    Bytes written;  // empty: the body itself
    int32_t pictures = 0;
  };
  // In the ids, 0x4000 marks a picture and 0x8000 complex data: 0x4104 is picture property 0x104,
  // 0x8380 is complex property 0x380, and 0xC145 carries both bits.
  const std::vector<Case> cases = {
      {"numbers, a name and an empty picture", Body({{0x7F, 0x800080}, {0x4104, 0}, {0x8380, 4}}, name), 3, {}},
      {"ids out of order are sorted", Body({{0x3BF, 2}, {0x7F, 1}}), 2, Body({{0x7F, 1}, {0x3BF, 2}})},
      {"an array property with a wrong length is written with its header's", Body({{0xC145, 99}}, array), 1,
       Body({{0xC145, uint32_t(array.size())}}, array)},
      {"a picture outside the store keeps its number", Body({{0x4104, 7}}), 1, {}, 2},
      {"a picture in the store is written by its position", Body({{0x4104, 2}}), 1, {}, 2},
      {"a repeated number replaces the earlier one", Body({{0x80, 1}, {0x80, 5}}), 2, Body({{0x80, 5}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadedPropertyTable table(c.body, c.count, c.pictures);
    const Bytes expected = c.written.empty() ? c.body : c.written;
    EXPECT_EQ(table.Opt->BuildPropertyData(), expected);
    EXPECT_EQ(table.Opt->TotalSize, int32_t(expected.size()));
    // The instance counts the values kept, not the entries read: the repeated number comes in with
    // a count of 2 and leaves 1.
    EXPECT_EQ(table.Opt->GetInstance(), int32_t(table.Opt->Values().size()));
    EXPECT_TRUE(table.Opt->Loaded());
  }
}

TEST(PropertyTable, DamagedBodiesAreRefused) {
  struct Case {
    const char* what;
    Bytes body;
    int32_t count;
    int32_t error;  // XlsErr
  };
  // The oversized array declares 0x7FFF elements of 4 bytes, 131068 bytes, with none present. A
  // repeated complex id is an error, unlike a repeated plain number, which replaces the earlier
  // one.
  const std::vector<Case> cases = {
      {"more entries than the body holds", Body({{0x80, 1}}), 2, 20},
      {"complex data past the body", Body({{0x8380, 10}}, {1, 2, 3}), 1, 20},
      {"an array header past the body", Body({{0xC145, 6}}, {1, 2}), 1, 20},
      {"an array larger than the body", Body({{0xC145, 6}}, {0xFF, 0x7F, 0, 0, 4, 0}), 1, 20},
      {"two complex entries of one id", Body({{0x8380, 2}, {0x8380, 2}}, {1, 0, 2, 0}), 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XlsErrorOf([&] { TLoadedPropertyTable table(c.body, c.count); }), c.error);
  }
}

TEST(PropertyTable, TypedPropertiesKeepSizeAndInstanceInStep) {
  TLoadedPropertyTable table(Body({{0x7F, 0x800080}}), 1);
  TEscherOPTRecord& opt = *table.Opt;
  EXPECT_TRUE(opt.GetLockAspectRatio());
  opt.SetContrast(0x10000);  // the default: nothing stored
  EXPECT_EQ(opt.TotalSize, 6);
  opt.SetContrast(0x8000);
  EXPECT_EQ(opt.TotalSize, 12);
  EXPECT_EQ(opt.GetInstance(), 2);
  EXPECT_EQ(opt.GetContrast(), 0x8000);
  // Going back to the default removes the stored entry, so its six bytes and its count disappear
  // again.
  opt.SetContrast(0x10000);
  EXPECT_EQ(opt.TotalSize, 6);
  EXPECT_EQ(opt.GetInstance(), 1);

  opt.SetShapeName(u"Pilt 1");
  EXPECT_EQ(opt.GetShapeName(), u"Pilt 1");
  // The first 6 is the entry from the body, the second the name's entry, and 14 is six UTF-16
  // characters plus a terminator.
  EXPECT_EQ(opt.TotalSize, 6 + 6 + 14);
  // The result includes the six-byte entry as well as the text.
  EXPECT_EQ(opt.GetComplexDataSize(0x380), 6 + 14);
  opt.SetVisible(false);
  EXPECT_FALSE(opt.GetVisible());
  opt.SetVisible(true);
  EXPECT_TRUE(opt.GetVisible());
  opt.SetFixedProperty(4, 0.0, 90.5);
  EXPECT_DOUBLE_EQ(opt.GetRotation(), 90.5);
  opt.SetLockAspectRatio(false);
  EXPECT_FALSE(opt.GetLockAspectRatio());
  opt.DeletePropertyRange(0, 0x3FF);
  EXPECT_EQ(opt.TotalSize, 0);
  EXPECT_EQ(opt.GetInstance(), 0);
  EXPECT_EQ(opt.GetIntProperty(0x108, 42), 42);
  // The same kind of text was stored without error above, so the error expected here comes from
  // reading it as a number.
  EXPECT_EQ(testing::CoreErrorOf([&] {
              opt.SetStringProperty(0x380, u"x");
              opt.GetIntProperty(0x380, 0);
            }),
            178)
      << "a text read as a number";
}

TEST(PropertyTable, DefaultTablesHoldTheirKindsProperties) {
  struct Case {
    TDefaultOPTKind kind;
    std::vector<TPropertyEntry> entries;
  };
  const std::vector<Case> cases = {
      {TDefaultOPTKind::DrawingGroupDefault, {{0xBF, 0x80008}, {0x181, 0x8000009}, {0x1C0, 0x8000040}}},
      {TDefaultOPTKind::Group, {{0x4, 0}, {0x7F, 0x40004}, {0x3BF, 0}}},
      {TDefaultOPTKind::Spinner, {{0x7F, 0x1040104}, {0xBF, 0x80008}, {0x1C0, 0x8000040}}},
  };
  for (const Case& c : cases) {
    TEscherDwgGroupCache group;
    auto opt = TEscherOPTRecord::CreateDefault(c.kind, &group, nullptr, nullptr);
    EXPECT_EQ(opt->BuildPropertyData(), Body(c.entries));
    // The instance must match the number of entries, as in loaded tables.
    EXPECT_EQ(opt->Pre, int32_t(c.entries.size()) << 4 | 3);
  }
}

TEST(PropertyTable, OptionListsShowPicturesByTheirNumberAndCopyTheBytes) {
  const Bytes name = {'B', 0, 0, 0};
  TLoadedPropertyTable table(Body({{0x4104, 1}, {0x107, 0xFFFFFFFE}, {0x8380, 4}, {0x4186, 0}}, name), 4, 1);
  table.DwgCache.OPTCache->Renumber();
  const IShapeOptionList list = table.Opt->ToShapeOptionList();
  EXPECT_EQ(list->GetInt64(0x104, -5), 1) << "the table's picture number";
  // A sign-extended read would give -2 instead of 4294967294.
  EXPECT_EQ(list->GetInt64(0x107, -5), 0xFFFFFFFE) << "the transparent colour, unsigned";
  EXPECT_EQ(list->GetInt64(0x186, -5), 0);
  EXPECT_EQ(list->GetString(0x380, u""), u"B");
  // Only property 0x104 refers to the picture: the zero in 0x186 adds no reference, and neither
  // does building the list.
  EXPECT_EQ(table.Store->Blip(1)->TableRefs(), 1);
  EXPECT_EQ(table.Opt->GetBlipId(), 1);
}

}  // namespace
}  // namespace Vexilo
