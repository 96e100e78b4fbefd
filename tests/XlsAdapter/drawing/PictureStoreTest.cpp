// The drawing group's records: shape-id clusters of the drawing-group record, the picture store's
// entries (equal pictures, reference counts) and the pictures handed out as image files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/Compressor.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::RunPython;
using testing::TTempFolder;

// A drawing-group record with clusters given as (drawing id, ids used).
std::unique_ptr<TEscherDggRecord> Dgg(TEscherDwgGroupCache& cache, const std::vector<std::pair<int32_t, int32_t>>& clusters) {
  // The body is a 16-byte fixed part followed by 8 bytes for a cluster. The word at 4 holds the
  // number of clusters plus one, so two clusters give 3; the words at 8 and 12 stay 0. Cluster k
  // starts at 16 + 8 * k with its drawing id, where 0 marks a free slot, and its count of used ids
  // follows at 20 + 8 * k.
  Bytes body(16 + 8 * clusters.size(), 0);
  PutUInt32At(body, 0, 2);
  PutUInt32At(body, 4, uint32_t(clusters.size() + 1));
  for (size_t k = 0; k < clusters.size(); ++k) {
    PutUInt32At(body, 16 + 8 * k, uint32_t(clusters[k].first));
    PutUInt32At(body, 20 + 8 * k, uint32_t(clusters[k].second));
  }
  // The header declares the length of the body that SetData then supplies, so both come from the
  // same vector. The cache belongs to the caller, which declares it before the record so that it
  // is destroyed after it.
  auto dgg = std::make_unique<TEscherDggRecord>(TEscherRecordHeader::Init(0, 0xF006, int64_t(body.size())), nullptr,
                                                nullptr, &cache);
  dgg->SetData(body);
  return dgg;
}

// The slot of a cluster fixes its ids: slot k starts at (k + 1) * 1024. Of the 1026 ids asked for,
// 1024 fill slot 0 up to 2047 and the last two open slot 1 as 2048 and 2049, so the group's
// maximum, one past the last id, is 2050. The drawing is given the group cache and not the group
// record, yet the record's counts follow each new id.
TEST(PictureStore, ShapeIdsComeInClustersOf1024PerDrawing) {
  TEscherDwgGroupCache groupCache;
  auto dgg = TEscherDggRecord::CreateNew(&groupCache, nullptr, nullptr);
  int32_t drawingId = 0, firstShapeId = 0;
  dgg->NewDrawing(drawingId, firstShapeId);
  EXPECT_EQ(drawingId, 1);
  EXPECT_EQ(firstShapeId, 1024);
  TEscherDwgCache dwgCache;
  auto dg = TEscherDgRecord::CreateNew(drawingId, nullptr, &dwgCache, &groupCache, firstShapeId, 0);
  std::vector<int32_t> ids;
  for (int i = 0; i < 1026; ++i) ids.push_back(dg->NewShapeId());
  EXPECT_EQ(ids[0], 1024);
  EXPECT_EQ(ids[1023], 2047);
  EXPECT_EQ(ids[1024], 2048) << "the 1025th shape starts a new cluster";
  EXPECT_EQ(ids[1025], 2049);
  EXPECT_EQ(dg->ShapeCount(), 1026);
  EXPECT_EQ(dgg->ShapeCount(), 1026);
  EXPECT_EQ(dgg->MaxShapeId(), 2050u);
  EXPECT_EQ(dgg->ClusterCount(), 2);
  EXPECT_EQ(dgg->GetDrawingCount(), 1);
  // The slots stay in the table with drawing id 0, the state in which a later drawing can take
  // them.
  dg.reset();  // a drawing that goes frees its clusters
  EXPECT_EQ(dgg->ClusterDrawing(0), 0);
  EXPECT_EQ(dgg->ClusterDrawing(1), 0);
  EXPECT_EQ(dgg->GetDrawingCount(), 0);
}

// A slot is free when its drawing id is 0, whatever its count of used ids says. Since ids follow
// from the slot number, a drawing that grows may take a free slot only behind its last cluster, or
// its new ids would be lower than those it already has. With {2, 0, 2} drawing 2 leaves slot 1
// alone and appends slot 3, whose first id is 4096.
TEST(PictureStore, NewClustersReuseFreeSlotsOnlyWhereIdsKeepGrowing) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> clusters;
    int32_t growingDrawing;  // 0: a new drawing
    int32_t slot;            // the cluster taken
  };
  const std::vector<Case> cases = {
      {"a new drawing takes the first free slot", {{1, 5}, {0, 3}, {2, 9}, {0, 1}}, 0, 1},
      {"a new drawing with no free slot appends one", {{1, 5}, {2, 9}}, 0, 2},
      {"a growing drawing takes a free slot after its last cluster", {{1, 5}, {2, 9}, {0, 1}}, 2, 2},
      {"a free slot before its last cluster is not taken", {{0, 5}, {2, 9}}, 2, 2},
      {"nor one between its clusters", {{2, 5}, {0, 4}, {2, 9}}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEscherDwgGroupCache groupCache;
    auto dgg = Dgg(groupCache, c.clusters);
    int32_t drawingId = c.growingDrawing, firstShapeId = 0;
    if (drawingId == 0) dgg->NewDrawing(drawingId, firstShapeId);
    else dgg->AddClusterForDrawing(drawingId, firstShapeId, 1);
    EXPECT_EQ(firstShapeId, (c.slot + 1) * 1024);
    EXPECT_EQ(dgg->ClusterDrawing(c.slot), drawingId);
    EXPECT_EQ(int32_t(GetUInt32At(dgg->Data, 4)), dgg->ClusterCount() + 1) << "cidcl counts the clusters";
  }
}

// A picture-store entry of a bitmap kind whose blip holds the digest and picture.
std::unique_ptr<TEscherBSERecord> Entry(int32_t blipType, const Bytes& digest, const Bytes& picture,
                                        int32_t blipInstance = 0x6E0) {
  // The entry header is 36 bytes: the kind twice, the digest from 2 to 17, the size of the blip
  // record at 20 and the reference count at 24, here 1 as if a file had counted one use. The size
  // adds 25 to the picture: 8 bytes of blip header, 16 of digest and 1 of tag. A picture of 3
  // bytes gives 28.
  Bytes header(36, 0);
  header[0] = header[1] = uint8_t(blipType);
  std::copy(digest.begin(), digest.end(), header.begin() + 2);
  PutUInt32At(header, 20, uint32_t(picture.size() + 25));
  PutUInt32At(header, 24, 1);
  Bytes blipHeader = testing::EscherHeader(blipInstance << 4, 0xF01E, picture.size() + 17);
  Bytes blip = digest;
  blip.push_back(0xFF);  // tag
  blip.insert(blip.end(), picture.begin(), picture.end());
  // The record's instance repeats the kind and its version is 2, so kind 6 gives 0x62. The 44
  // added to the length are the entry header (36) and the blip header (8); a picture of 3 bytes
  // makes a blip body of 20 and a record of 64.
  auto entry = std::make_unique<TEscherBSERecord>(TEscherRecordHeader::Init(blipType << 4 | 2, 0xF007, int64_t(blip.size()) + 44),
                                                  nullptr, nullptr, nullptr);
  entry->SetBlipData(header, blipHeader, blip);
  return entry;
}

// The digest decides when it is set, so the first row counts as equal although the last byte
// differs. An all-zero digest identifies nothing, and the picture bytes are compared instead.
// Entries of different size differ even under the same digest.
TEST(PictureStore, EqualDigestsShareOneEntryAndAllZeroDigestsCompareByContent) {
  struct Case {
    const char* what;
    Bytes digestA, pictureA, digestB, pictureB;
    bool equal;
  };
  const Bytes digest = testing::Filled(16, 3), other = testing::Filled(16, 4), zero(16, 0);
  const std::vector<Case> cases = {
      {"equal digests, other bytes", digest, {1, 2, 3}, digest, {1, 2, 4}, true},
      {"other digests, same bytes", digest, {1, 2, 3}, other, {1, 2, 3}, false},
      {"zero digests, same bytes", zero, {1, 2, 3}, zero, {1, 2, 3}, true},
      {"zero digests, other bytes", zero, {1, 2, 3}, zero, {1, 2, 4}, false},
      {"other sizes", digest, {1, 2, 3}, digest, {1, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CompareRec and the store's Find have to agree, as a picture being added is shared or stored
    // anew by this comparison.
    EXPECT_EQ(Entry(6, c.digestA, c.pictureA)->CompareRec(*Entry(6, c.digestB, c.pictureB)) == 0, c.equal);
    TEscherRecordList store;
    store.Add(Entry(6, c.digestA, c.pictureA));
    int32_t index = -1;
    EXPECT_EQ(store.Find(*Entry(6, c.digestB, c.pictureB), index), c.equal);
  }
}

TEST(PictureStore, AnEntryLivesWhileTablesReferToIt) {
  TEscherDwgGroupCache groupCache;
  TEscherBStoreRecord store(TEscherRecordHeader::Init(0x2F, 0xF001, 0), nullptr, nullptr, &groupCache);
  store.Children.Add(Entry(6, testing::Filled(16), {1, 2, 3}));
  auto* entry = static_cast<TEscherBSERecord*>(store.Children.GetItem(0));
  // Entry() builds the record without caches, so the group cache is set by hand before the counts
  // change.
  entry->DwgGroupCache = &groupCache;
  // Two things are tracked: the reference count the file states and the tables attached to the
  // entry. Attaching a loaded table leaves the count at 1. The first Release brings it to 0 with
  // one table left, AddRef makes it 1 with two tables, and the two last calls take both away. The
  // entry then leaves the store, so the pointer must not be used after that.
  entry->AttachLoadedTable();  // two tables read from the file, which counts only one
  entry->AttachLoadedTable();
  entry->Release();
  EXPECT_EQ(store.GetBlipCount(), 1) << "the file's count of 1 reached 0, but a table still shows the picture";
  EXPECT_EQ(entry->GetRefCount(), 0);
  entry->AddRef();
  EXPECT_EQ(entry->GetRefCount(), 1);
  entry->Release();
  entry->Release();
  EXPECT_EQ(store.GetBlipCount(), 0);
}

// A DIB: header of the size, bit count and colours used, then pixel bytes.
Bytes Dib(uint32_t headerSize, uint16_t bits, uint32_t used, uint32_t compression = 0) {
  Bytes dib(headerSize + 64, 0x11);
  PutUInt32At(dib, 0, headerSize);
  // The 12-byte core header has its bit count at 10 and ends before the fields set below, which
  // would land in the bytes after it.
  if (headerSize == 12) {
    PutUInt16At(dib, 10, bits);
    return dib;
  }
  PutUInt16At(dib, 12, 1);
  PutUInt16At(dib, 14, bits);
  PutUInt32At(dib, 16, compression);
  PutUInt32At(dib, 32, used);
  return dib;
}

TEST(PictureStore, BitmapsComeOutWithAFileHeaderPointingAtTheirPixels) {
  struct Case {
    const char* what;
    Bytes dib;
    uint32_t pixelOffset;
  };
  // The pixel offset is 14 bytes of file header, the DIB header and the colour table, worked out
  // from the header fields alone: 8 bits without a colour count mean 256 entries of 4 bytes, 5
  // used colours mean 20 bytes, bit fields add three masks of 4 bytes, and a core header has
  // entries of 3 bytes, so 1 bit takes 6. The 8-bit offset, 1078, even lies past the 118 bytes of
  // its small test file.
  const std::vector<Case> cases = {
      {"8 bits", Dib(40, 8, 0), 14 + 40 + 1024},
      {"24 bits", Dib(40, 24, 0), 14 + 40},
      {"4 bits using 5 colours", Dib(40, 4, 5), 14 + 40 + 20},
      {"16 bits, no palette", Dib(40, 16, 0), 14 + 40},
      {"16 bits with bit fields", Dib(40, 16, 0, 3), 14 + 40 + 12},
      {"a core header of 1 bit", Dib(12, 1, 0), 14 + 12 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream out;
    EXPECT_EQ(Entry(7, testing::Filled(16), c.dib, 0x7A8)->SaveGraphicToStream(out), TXlsImgType::Bmp);
    const Bytes file = out.Bytes();
    ASSERT_EQ(file.size(), c.dib.size() + 14);
    EXPECT_EQ(GetUInt16At(file, 0), 0x4D42);
    EXPECT_EQ(GetUInt32At(file, 2), file.size());
    EXPECT_EQ(GetUInt32At(file, 10), c.pixelOffset);
    EXPECT_EQ(Bytes(file.begin() + 14, file.end()), c.dib);
  }
  TMemoryStream empty;
  auto shortEntry = std::make_unique<TEscherBSERecord>(TEscherRecordHeader::Init(0x72, 0xF007, 20), nullptr, nullptr, nullptr);
  shortEntry->SetData(Bytes(20, 7));
  shortEntry->Data[0] = 7;
  EXPECT_EQ(shortEntry->SaveGraphicToStream(empty), TXlsImgType::Bmp);
  EXPECT_EQ(empty.Bytes().size(), 0u) << "an entry shorter than its header gives an empty picture";
}

TEST(PictureStore, CompressedMetafilesInflateBehindAPlaceableHeader) {
  Bytes wmf(3000);
  for (size_t i = 0; i < wmf.size(); ++i) wmf[i] = uint8_t(i * 7 % 13);
  TMemoryStream compressed;
  TCompressor::Compress(wmf, 0, compressed);
  Bytes zlib = compressed.Bytes();
  uLongf size = uLongf(wmf.size());
  Bytes check(wmf.size());
  ASSERT_EQ(uncompress(check.data(), &size, zlib.data(), uLong(zlib.size())), Z_OK) << "a zlib stream zlib reads";
  EXPECT_EQ(check, wmf);

  struct Case {
    const char* what;
    Bytes data;
    uint32_t declaredSize;
    size_t expected;  // bytes after the placeable header; 0: fewer than the whole
  };
  // The first 30 bytes stay intact, so inflating starts normally and fails on the way. How much
  // comes out by then depends on zlib, which is why such rows only ask for less than the whole.
  Bytes damaged = zlib;
  for (size_t i = 30; i < damaged.size(); ++i) damaged[i] = 0xFF;
  const std::vector<Case> cases = {
      {"whole", zlib, uint32_t(wmf.size()), wmf.size()},
      {"cut at the size the metafile declares", zlib, 1000, 1000},
      {"damaged data stops where zlib fails", damaged, uint32_t(wmf.size()), 0},
      {"shorter than its zlib header", Bytes{0x78}, uint32_t(wmf.size()), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The metafile header is 34 bytes: the inflated size at 0, then the four bounds as 32-bit
    // values. The deflated data starts right behind it. The declared size limits the output: 1000
    // yields the first 1000 of the 3000 bytes.
    Bytes metafile(34, 0);
    PutUInt32At(metafile, 0, c.declaredSize);
    PutUInt32At(metafile, 4, 10);     // left
    PutUInt32At(metafile, 8, 20);     // top
    PutUInt32At(metafile, 12, 1010);  // right
    PutUInt32At(metafile, 16, 720);   // bottom
    metafile.insert(metafile.end(), c.data.begin(), c.data.end());
    TMemoryStream out;
    TCompressor::WriteMetafile(metafile, 0, out, false);
    const Bytes file = out.Bytes();
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(GetUInt32At(file, 0), kPlaceableMetafileKey);
    EXPECT_EQ(GetUInt16At(file, 6), 10);
    EXPECT_EQ(GetUInt16At(file, 12), 720);
    EXPECT_EQ(GetUInt16At(file, 14), 96);
    // A placeable header is 22 bytes, and the word at 20 is the exclusive or of the ten words
    // before it. The bounds shrink to 16 bits there, left at 6 and bottom at 12.
    uint16_t checksum = 0;
    for (size_t i = 0; i < 10; ++i) checksum ^= GetUInt16At(file, 2 * i);
    EXPECT_EQ(GetUInt16At(file, 20), checksum);
    const size_t inflated = file.size() - 22;
    if (c.expected == 0) {
      EXPECT_LT(inflated, wmf.size());
      continue;
    }
    EXPECT_EQ(inflated, c.expected);
    EXPECT_EQ(Bytes(file.begin() + 22, file.end()), Bytes(wmf.begin(), wmf.begin() + int64_t(inflated)))
        << "what comes out is the start of the picture";
  }
}

// Each picture of the store handed out as a file; ssconvert's media parts and PIL read them.
TEST(PictureStore, StoredPicturesComeOutAsTheImagesOtherProgramsFind) {
  TTempFolder folder;
  const std::string source = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/pictures.xls";
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const TEscherBStoreRecord* store = book.Workbook().Globals().DrawingGroup.GetBlipStore();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->GetBlipCount(), 4);
  // Blip numbers start at 1, as in the references that property tables write.
  for (int32_t i = 1; i <= store->GetBlipCount(); ++i) {
    TMemoryStream out;
    const TXlsImgType kind = store->Blip(i)->SaveGraphicToStream(out);
    const char* extension = kind == TXlsImgType::Png ? ".png" : kind == TXlsImgType::Jpeg ? ".jpeg" : ".bmp";
    const std::string name = "picture" + std::to_string(i) + extension;
    const Bytes bytes = out.Bytes();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Python opens it.
    std::ofstream(folder.File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), int64_t(bytes.size()));
  }
  const std::string converted = folder.File("converted.xlsx");
  ASSERT_EQ(std::system(("ssconvert '" + source + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  // The script looks for the pictures in the folder of the converted package, so both must be in
  // the same temporary folder. Comparing whole files with the media parts shows that the bytes are
  // handed out unchanged, while loading them in PIL shows that they decode. Sorting the names
  // makes the printed order fixed.
  const std::string script = R"(import zipfile, os
from PIL import Image
folder = os.path.dirname(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
media = [package.read(n) for n in package.namelist() if '/media/' in n]
for name in sorted(n for n in os.listdir(folder) if n.startswith('picture')):
    data = open(os.path.join(folder, name), 'rb').read()
    image = Image.open(os.path.join(folder, name))
    image.load()
    print(name, image.format, image.size, 'in media' if data in media else 'not in media')
)";
  const std::string printed = RunPython(converted, script);
  EXPECT_EQ(printed,
            "picture1.png PNG (30, 20) in media\n"
            "picture2.jpeg JPEG (40, 30) in media\n"
            "picture3.png PNG (16, 12) in media\n"
            "picture4.png PNG (100, 100) in media\n");
}

}  // namespace
}  // namespace Vexilo
