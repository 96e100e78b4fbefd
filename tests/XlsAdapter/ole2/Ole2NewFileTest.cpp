// New compound files made from storages and streams, read back by olefile (every stream's size and
// bytes, the storages, and the red-black sibling trees checked against the directory's sort order)
// and by the engine's own reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"
#include "XlsAdapter/ole2/TestBytes.h"

namespace Vexilo {
namespace {

using namespace Testing;

TBytes NewFile(const std::vector<TOle2NewEntry>& entries) {
  TMemoryStream target;
  WriteNewOle2File(target, entries);
  return target.Bytes();
}


// olefile's storages ("storage <path hex>"), then for every storage whether its siblings form a
// red-black tree in the directory's order: a black root, no red node under a red one, the same
// number of black nodes on every path, names in order (length, then upper case).
const char* kStoragesAndTrees =
    "for e in f.listdir(streams=False, storages=True):\n"
    "    print('storage', '/'.join(e).encode('utf-8').hex())\n"
    "def key(d): return (len(d.name), d.name.upper())\n"
    "def walk(sid, parent_red, order):\n"
    "    if sid == 0xFFFFFFFF: return 1\n"
    "    d = f.direntries[sid]\n"
    "    red = d.color == 0\n"
    "    if red and parent_red: raise Exception('red under red ' + d.name)\n"
    "    left = walk(d.sid_left, red, order)\n"
    "    order.append(key(d))\n"
    "    right = walk(d.sid_right, red, order)\n"
    "    if left != right: raise Exception('black heights differ at ' + d.name)\n"
    "    return left + (0 if red else 1)\n"
    "for d in f.direntries:\n"
    "    if d is None or d.entry_type not in (1, 5) or d.sid_child == 0xFFFFFFFF: continue\n"
    "    if f.direntries[d.sid_child].color == 0: raise Exception('red root below ' + d.name)\n"
    "    order = []\n"
    "    walk(d.sid_child, False, order)\n"
    "    print('tree', d.name, len(order), order == sorted(order))\n";

struct TStreamCase {
  std::string Path;  // components joined by '/'
  size_t Size;
};

std::u16string EnginePath(const std::string& path) {
  std::u16string result = FromUtf8(path);
  for (char16_t& c : result)
    if (c == u'/') c = u'\0';
  return result;
}

TEST(Ole2NewFile, StreamsOfEverySizeAndNestedStoragesReadBackByOlefile) {
  // Sizes on both sides of the mini stream's cut-off and of sector ends; names that sort by length
  // before letters, and by upper case.
  const std::vector<TStreamCase> streams = {
      {"Empty", 0},           {"One", 1},           {"Mini64", 64},          {"BelowCutoff", 4095},
      {"AtCutoff", 4096},     {"Big", 5000},        {"Large", 70000},        {"a", 10},
      {"B", 20},              {"Zz", 30},           {"Outer/Inner/Deep", 700},
      {"Outer/Inner/deeper", 9000}, {"Outer/Side", 3}, {"\x05Summary", 4096},
  };
  std::vector<TOle2NewEntry> entries;
  for (size_t i = 0; i < streams.size(); ++i)
    entries.push_back({EnginePath(streams[i].Path), false, Pattern(streams[i].Size, int(i))});
  entries.push_back({u"Lonely", true, {}});  // a storage with nothing in it
  const TBytes file = NewFile(entries);
  EXPECT_EQ(file.size() % 512, 0u);

  std::vector<std::string> expected;
  for (size_t i = 0; i < streams.size(); ++i)
    expected.push_back(ToHex(Ascii(streams[i].Path)) + " " + std::to_string(streams[i].Size) + " " +
                       Sha1Hex(Pattern(streams[i].Size, int(i))));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedLines(RunOlefile(file, kOlefileListing)), expected);
  EXPECT_EQ(SortedLines(RunOlefile(file, kStoragesAndTrees)),
            SortedLines("storage " + ToHex(Ascii("Lonely")) + "\nstorage " + ToHex(Ascii("Outer")) + "\nstorage " +
                        ToHex(Ascii("Outer/Inner")) + "\ntree Root Entry 13 True\ntree Outer 2 True\n"
                        "tree Inner 2 True\n"));

  TMemoryStream stream(file);
  TOle2File back(stream);
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(streams[i].Path);
    ASSERT_TRUE(back.SelectStreamEx(u'\0' + FromUtf8("Root Entry") + u'\0' + EnginePath(streams[i].Path), true));
    EXPECT_EQ(ReadWhole(back), Pattern(streams[i].Size, int(i)));
  }
}

TEST(Ole2NewFile, SiblingTreesOfAnyCountStayBalanced) {
  for (size_t count : {1u, 2u, 3u, 6u, 7u, 8u, 15u, 40u}) {
    SCOPED_TRACE(count);
    std::vector<TOle2NewEntry> entries;
    for (size_t i = 0; i < count; ++i)
      entries.push_back({u"S" + FromUtf8(std::to_string((i * 7919) % 1000)), false, Pattern(i, 1)});
    const std::string trees = RunOlefile(NewFile(entries), kStoragesAndTrees);
    EXPECT_EQ(trees, "tree Root Entry " + std::to_string(count) + " True\n");
  }
}

TEST(Ole2NewFile, PathsThatCannotBeMadeAreRefused) {
  struct Case {
    const char* Name;
    std::vector<TOle2NewEntry> Entries;
  } cases[] = {
      {"the same stream twice", {{u"A", false, {1}}, {u"a", false, {2}}}},
      {"a path through a stream", {{u"A", false, {1}}, {std::u16string(u"A\0B", 3), false, {2}}}},
      {"a stream and a storage of one name", {{u"A", true, {}}, {u"A", false, {}}}},
      {"a name over 31 characters", {{std::u16string(32, u'x'), false, {}}}},
      {"an empty name", {{std::u16string(u"S\0", 2), false, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(XlsErrorOf([&] { NewFile(c.Entries); }), int32_t(XlsErr::ErrorReadingRecords));
  }
  // A storage listed after a path that made it is that storage.
  const TBytes file = NewFile({{std::u16string(u"S\0A", 3), false, {1}}, {u"S", true, {}}});
  EXPECT_EQ(RunOlefile(file, kOlefileListing), ToHex(Ascii("S/A")) + " 1 " + Sha1Hex({1}) + "\n");
}

}  // namespace
}  // namespace Vexilo
