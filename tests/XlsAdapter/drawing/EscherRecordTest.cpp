// The record tree: loading across BIFF records and CONTINUE records, the split of a tree over records
// of 8224 bytes, damaged trees refused with the loader's errors, and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/records/ContinueRecord.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::Filled;
using testing::XlsErrorOf;

// A drawing-group tree (0xF000) of one container and atoms of these body sizes.
Bytes GroupTree(const std::vector<size_t>& atoms) {
  // The seed grows by 7 before each use, so the atoms are filled from 8, 15, 22 and so on. Bytes
  // that end up in the wrong atom can then show in a comparison. The tree's size is 8 for the
  // container plus 8 and the body size for each atom: {100, 10} makes 8 + 108 + 18 = 134 bytes.
  std::vector<Bytes> children;
  uint8_t seed = 1;
  for (size_t size : atoms) children.push_back(EscherAtom(0xF0A0, 1, Filled(size, seed += 7)));
  return EscherContainer(0xF000, 0, children);
}

// The bytes cut into records: the first of id, the rest of continueId, each after its prefix.
Bytes AsRecords(const Bytes& tree, const std::vector<size_t>& cuts, uint16_t id, uint16_t continueId,
                const Bytes& prefix = {}) {
  // The cuts are end offsets into the tree, ascending and no larger than its size. The tree's own
  // end is added as the last one, so n cuts make n + 1 records: {118, 121} on a tree of 134 bytes
  // gives bodies of 118, 3 and 13 bytes.
  Bytes stream;
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(tree.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    Bytes body = prefix;
    body.insert(body.end(), tree.begin() + int64_t(from), tree.begin() + int64_t(ends[i]));
    AppendRecord(stream, i == 0 ? id : continueId, body);
    from = ends[i];
  }
  return stream;
}

// The record stream read into a drawing group of the id, which is saved again.
Bytes LoadAndSave(TDrawingGroup& group, const Bytes& stream) {
  // A damaged stream throws out of LoadFromStream, so the checks and the save below it are reached
  // only by trees that load.
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(true);
  group.LoadFromStream(&loader, static_cast<TxBaseRecord&>(*first));
  // A record left unread would not show in the saved bytes of a complete tree, so the end of the
  // stream is checked on its own.
  EXPECT_TRUE(loader.Eof()) << "the group read every record of the stream";
  MemOle2 out;
  group.SaveToStream(out, nullptr);
  // The total counts the BIFF record headers too, since the written bytes are whole records.
  EXPECT_EQ(int64_t(out.GetBytes().size()), group.TotalSize());
  return out.GetBytes();
}

std::vector<std::pair<int32_t, size_t>> RecordSizes(const Bytes& written) {
  std::vector<std::pair<int32_t, size_t>> sizes;
  for (const auto& [id, body] : testing::SplitRecords(written)) sizes.emplace_back(id, body.size());
  return sizes;
}

TEST(EscherRecord, DrawingGroupsSplitIntoRecordsOf8224BytesWhereverTheInputWasCut) {
  struct Case {
    const char* what;
    std::vector<size_t> atoms;
    std::vector<size_t> inputCuts;  // where the input's records end
    // Both ways of continuing must load alike. On saving, the group chooses its own ids: 0xEB
    // first, then 0x3C.
    bool sameIdRecords;             // the input continues in MSODRAWINGGROUP records, not CONTINUE
    std::vector<std::pair<int32_t, size_t>> written;
  };
  // An atom of 8208 bytes fills one record exactly: 8 + 8 + 8208 = 8224. In the last split header,
  // 8 + 8 + 8206 = 8222 leaves 2 bytes of room, so the CONTINUE holds the other 6 and the body of
  // 10, which makes 16. In the input case {118, 121} the second atom's header starts at byte 116
  // and so lies in three records, as 2, 3 and 3 bytes.
  const std::vector<Case> cases = {
      {"exactly 8224 bytes: one record", {8208}, {}, false, {{0xEB, 8224}}},
      {"8225 bytes: a CONTINUE of 1 byte", {8209}, {5000}, false, {{0xEB, 8224}, {0x3C, 1}}},
      // container 8 + atom 8 + 8204 = 8220: the next header has 4 bytes of room.
      {"a header split 4+4", {8204, 10}, {8220}, false, {{0xEB, 8224}, {0x3C, 14}}},
      {"a header split 2+6", {8206, 10}, {8222}, false, {{0xEB, 8224}, {0x3C, 16}}},
      {"an input header split over two MSODRAWINGGROUP records", {100, 10}, {118, 121}, true, {{0xEB, 134}}},
      {"three full records and a piece", {3 * 8224}, {8224, 16448, 24672}, false,
       {{0xEB, 8224}, {0x3C, 8224}, {0x3C, 8224}, {0x3C, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes tree = GroupTree(c.atoms);
    TDrawingGroup group(kDrawingGroupRecordId);
    const Bytes written = LoadAndSave(group, AsRecords(tree, c.inputCuts, 0xEB, c.sameIdRecords ? 0xEB : 0x3C));
    EXPECT_EQ(RecordSizes(written), c.written);
    // Right sizes alone would not show lost or reordered bytes, so the bodies are joined and
    // compared with the tree.
    Bytes data;  // the bodies together give the tree back
    for (const auto& [id, body] : testing::SplitRecords(written)) data.insert(data.end(), body.begin(), body.end());
    EXPECT_EQ(data, tree);
  }
}

TEST(EscherRecord, HeaderPictureGroupsRepeatTheirPrefixWithTheContinuedFlag) {
  Bytes prefix(14, 0);
  PutUInt16At(prefix, 0, 0x0866);
  // Byte 12 of the 14-byte prefix holds the flags. The input repeats the value 2 in both records,
  // so the 6 expected below (2 with bit 4 added) must come from the saving code.
  prefix[12] = 2;
  const Bytes tree = GroupTree({9000});
  TDrawingGroup group(kHeaderImageRecordId);
  const Bytes written = LoadAndSave(group, AsRecords(tree, {4000}, 0x0866, 0x0866, prefix));
  const auto records = testing::SplitRecords(written);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, 0x0866);
  EXPECT_EQ(records[0].second.size(), 8224u);
  EXPECT_EQ(Bytes(records[0].second.begin(), records[0].second.begin() + 14), prefix);
  EXPECT_EQ(records[1].first, 0x0866);
  EXPECT_EQ(records[1].second[12], 6) << "every later record says it continues the group";
  // The prefix counts towards the 8224 bytes, which leaves 8210 for the tree in each record. The
  // tree has 9016 bytes, so the second record holds 14 + 806 = 820.
  EXPECT_EQ(records[1].second.size(), 14 + tree.size() - (8224 - 14));
}

TEST(EscherRecord, AnAtomLoadsAcrossContinueRecordsInOneCallAndAcrossRecordsInTwo) {
  const Bytes tree = EscherContainer(0xF002, 0, {EscherAtom(0xF0A0, 0, Filled(20))});
  for (const bool continued : {true, false}) {
    SCOPED_TRACE(continued ? "MSODRAWING and CONTINUE" : "two MSODRAWING records");
    // The cut falls inside the atom's body: 8 bytes of container header, 8 of atom header and 10
    // of the 20 body bytes are in the first record.
    TxBaseRecord first(0x00EC, Bytes(tree.begin(), tree.begin() + 26));
    TxBaseRecord second(0x00EC, Bytes(tree.begin() + 26, tree.end()));
    if (continued) first.AddContinue(std::make_unique<TContinueRecord>(0x003C, second.Data));
    // The caches are declared before the root because it gets pointers to them, and locals are
    // destroyed in reverse order.
    TEscherDwgCache cache;
    TEscherDwgGroupCache groupCache;
    TEscherContainerRecord root(TEscherRecordHeader::Read(tree), nullptr, &cache, &groupCache);
    // Loading starts at position 8, since the root's own header was already read from the tree to
    // construct it.
    TEscherLoadState state{&first, 8, nullptr, false, false};
    root.Load(state);
    EXPECT_EQ(root.Loaded(), continued);
    if (!continued) {
      EXPECT_EQ(root.Children.GetItem(0)->LoadedSize, 10) << "the atom holds what the first record had";
      state.Record = &second;
      // The second record begins in the middle of the atom's body, with no header before it, so
      // reading resumes at 0 and the same state and root carry on.
      state.Position = 0;
      root.Load(state);
      EXPECT_TRUE(root.Loaded());
    }
    EXPECT_EQ(static_cast<TEscherDataRecord*>(root.Children.GetItem(0))->Data, Filled(20));
  }
}

TEST(EscherRecord, DamagedTreesAreRefusedWithTheLoadersErrors) {
  Bytes nested = EscherAtom(0xF0A0, 0, {1, 2});
  // The whole nest is 10 + 70 * 8 = 570 bytes, so it fits in one record and its depth is the one
  // thing wrong with it.
  for (int i = 0; i < 70; ++i) nested = EscherContainer(0xF002, 0, {nested});
  Bytes unsizedAtom = EscherContainer(0xF000, 0, {EscherAtom(0xF0A0, 0, {})});
  // Offset 12 is the atom's size field: 8 bytes of container header, then 4 for the atom's version
  // and id. The value is -16 when signed.
  PutUInt32At(unsizedAtom, 12, 0xFFFFFFF0u);  // a negative size as a signed 32-bit number
  Bytes childPastParent = EscherContainer(0xF000, 0, {EscherAtom(0xF0A0, 0, Filled(10))});
  // The container's size of 18 leaves 10 bytes for the atom's body, and the atom now claims 11.
  PutUInt32At(childPastParent, 12, 11);
  Bytes truncated = GroupTree({40});
  // The tree needs 56 bytes. After 30 the atom has 14 of its 40 body bytes and no further record
  // follows, which gives error 4 instead of the 20 for a bad structure.
  truncated.resize(30);
  struct Case {
    const char* what;
    Bytes stream;
    int32_t error;
  };
  Bytes longNesting;
  AppendRecord(longNesting, 0xEB, nested);
  const std::vector<Case> cases = {
      {"nesting beyond 64 levels", longNesting, 20},
      {"an atom of negative size", AsRecords(unsizedAtom, {}, 0xEB, 0x3C), 20},
      {"a child larger than its parent", AsRecords(childPastParent, {}, 0xEB, 0x3C), 20},
      {"a tree the records do not complete", AsRecords(truncated, {}, 0xEB, 0x3C), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawingGroup group(kDrawingGroupRecordId);
    EXPECT_EQ(XlsErrorOf([&] { LoadAndSave(group, c.stream); }), c.error);
  }
}

TEST(EscherRecord, AContainerNotFullyLoadedIsNotWritten) {
  const Bytes tree = GroupTree({40});
  TxBaseRecord record(0x00EB, Bytes(tree.begin(), tree.begin() + 30));
  TEscherDwgCache cache;
  TEscherDwgGroupCache groupCache;
  TEscherContainerRecord root(TEscherRecordHeader::Read(tree), nullptr, &cache, &groupCache);
  TEscherLoadState state{&record, 8, nullptr, false, false};
  // Loading a container directly does not throw when the record runs out. It stays unfinished, and
  // the refusal comes when it is saved.
  root.Load(state);
  ASSERT_FALSE(root.Loaded());
  MemOle2 out;
  TBreakList breaks({}, 0);
  breaks.Add(0xEB, 0);
  // The breaks reach to 56, the size of the complete tree (8 + 8 + 40), although 30 bytes were
  // loaded.
  breaks.Add(0, 56);
  EXPECT_EQ(XlsErrorOf([&] { root.SaveToStream(out, nullptr, breaks); }), 19);
}

TEST(EscherRecord, CopiesPairWithTheirParentsByTheOperationsStamp) {
  const Bytes tree = EscherContainer(0xF002, 0, {EscherContainer(0xF003, 0, {EscherAtom(0xF0A0, 0, Filled(4))}),
                                                 EscherAtom(0xF0A1, 0, Filled(3))});
  TxBaseRecord record(0x00EC, tree);
  TEscherDwgCache cache;
  TEscherDwgGroupCache groupCache;
  TEscherContainerRecord root(TEscherRecordHeader::Read(tree), nullptr, &cache, &groupCache);
  TEscherLoadState state{&record, 8, nullptr, false, false};
  root.Load(state);
  ASSERT_TRUE(root.Loaded());
  auto* group = static_cast<TEscherContainerRecord*>(root.Children.GetItem(0));

  TSheetInfo info;
  // A stamp marks one copy operation. A record remembers its copy together with the stamp, and
  // this is how a child finds the copy of its parent.
  info.NextObjectStamp();
  // A whole tree: every copy hangs under the copy of its parent.
  std::unique_ptr<TEscherRecord> copy = root.DoCopyTo({0, 0, &info, &groupCache, &cache});
  auto& copiedRoot = static_cast<TEscherContainerRecord&>(*copy);
  auto* copiedGroup = static_cast<TEscherContainerRecord*>(copiedRoot.Children.GetItem(0));
  EXPECT_EQ(copiedGroup->Parent, &copiedRoot);
  EXPECT_EQ(copiedGroup->Children.GetItem(0)->Parent, copiedGroup);
  EXPECT_EQ(root.GetCopiedTo(info.GetObjectStamp()), copy.get());
  EXPECT_EQ(copiedRoot.TotalSizeNoSplit(), root.TotalSizeNoSplit());

  // Alone, in a later operation: the copy joins its source's parent, and the old copy is forgotten.
  info.NextObjectStamp();
  std::unique_ptr<TEscherRecord> alone = group->DoCopyTo({0, 0, &info, &groupCache, &cache});
  // The root has no copy under the new stamp, so the copied group falls back to the root itself as
  // its parent.
  EXPECT_EQ(alone->Parent, &root);
  // The first copy is still held by a local here, so the null comes from the changed stamp and not
  // from the copy being destroyed.
  EXPECT_EQ(root.GetCopiedTo(info.GetObjectStamp()), nullptr);
}

}  // namespace
}  // namespace Vexilo
