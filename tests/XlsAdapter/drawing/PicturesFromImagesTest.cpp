// Pictures entering a drawing from image bytes: the picture-store entry built for each kind of image,
// pictures shared between property tables, replaced pictures; the other properties a picture or a
// copied shape takes (image options, hyperlinks, palette colours); the size anchor of header
// pictures and the tertiary property table kept as bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/colors/ColorContext.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/HyperLink.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/BlipFromImage.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherHeaderAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::Filled;
using testing::RunPython;
using testing::TTempFolder;
using testing::XlsErrorOf;

// A drawing group with a picture store, as the workbook makes one.
struct TPictureGroup {
  TDrawingGroup Group{0x00EB};
  // The store has to exist before Store() dereferences it or a picture is added. Tests declare the
  // group before the tables they make from it, so the tables are destroyed first and can still
  // release their entries.
  TPictureGroup() { Group.EnsureDwgGroup(); }
  TEscherBStoreRecord& Store() { return *Group.GetBlipStore(); }
  std::unique_ptr<TEscherOPTRecord> Picture(const Bytes& image, TXlsImgType kind, const TBaseImageProperties* props = nullptr,
                                            std::u16string_view name = u"") {
    return TEscherOPTRecord::CreateImageOPT(Group.GroupCache(), &DwgCache, nullptr, image, kind, props, name);
  }
  TEscherDwgCache DwgCache;
};

// A WMF with a placeable header (key, handle, bounds -5, 10, 300, 200) and a body.
Bytes PlaceableWmf() {
  // The left bound is negative on purpose: -5 is stored as the 16-bit 0xFFFB and must be
  // sign-extended when it moves into the 32-bit bounds of the stored metafile header. The handle,
  // inch and checksum words stay 0, so the import cannot rely on them.
  Bytes wmf(22, 0);
  PutUInt32At(wmf, 0, 0x9AC6CDD7);
  PutUInt16At(wmf, 6, uint16_t(-5));
  PutUInt16At(wmf, 8, 10);
  PutUInt16At(wmf, 10, 300);
  PutUInt16At(wmf, 12, 200);
  const Bytes body = Filled(500, 3);
  wmf.insert(wmf.end(), body.begin(), body.end());
  return wmf;
}

// An EMF header: bounds at 8, frame (hundredths of a millimetre) at 24.
Bytes Emf() {
  // The bounds become 80, 120, 160 and 200, all different, so a field read from the wrong offset
  // shows. The frame runs from 100 to 2100 and from 50 to 1050, which makes it 2000 by 1000
  // hundredths of a millimetre.
  Bytes emf = Filled(200, 9);
  for (size_t at : {8, 12, 16, 20}) PutUInt32At(emf, at, uint32_t(at * 10));
  PutUInt32At(emf, 24, 100);
  PutUInt32At(emf, 28, 50);
  PutUInt32At(emf, 32, 2100);
  PutUInt32At(emf, 36, 1050);
  return emf;
}

Bytes BmpFile(const Bytes& dib) {
  // Only the two letters of the file header are filled in. Its size and pixel offset stay 0, so
  // the offset of 54 expected later has to be worked out from the DIB.
  Bytes file(14, 0);
  file[0] = 'B', file[1] = 'M';
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

Bytes Dib24() {
  // A 40-byte header for 2 by 2 pixels of 24 bits, which has no colour table; the pixels therefore
  // start at 14 + 40 = 54 in a bitmap file.
  Bytes dib(40 + 12, 0);
  PutUInt32At(dib, 0, 40);
  PutUInt32At(dib, 4, 2);
  PutUInt32At(dib, 8, 2);
  PutUInt16At(dib, 12, 1);
  PutUInt16At(dib, 14, 24);
  return dib;
}

// The entry is a 36-byte header, an 8-byte blip header at 36 and the blip body at 44, which opens
// with the 16-byte digest. At 60 a bitmap has its tag byte and then the image, a metafile its
// 34-byte header and then deflated data. The PNG and JPEG are plain filler bytes, so the kind
// passed in decides the entry, not the content.
TEST(PicturesFromImages, EachKindOfImageBecomesAStoreEntryThatGivesTheImageBack) {
  TPictureGroup group;
  const Bytes png = Filled(300, 5), jpeg = Filled(250, 77), dib = Dib24(), wmf = PlaceableWmf(), emf = Emf();
  struct Case {
    const char* what;
    Bytes image;
    TXlsImgType kind;
    uint8_t winType;
    uint16_t blipInstance, blipType;
    size_t storedBody;  // blip body bytes after the digest
    Bytes handedOut;    // what the entry gives back as an image file
  };
  // A stored length of 0 means that the length is not compared, since it depends on the deflating.
  // An empty last column means that the image handed out differs from the one given, or is
  // examined further down: bitmaps always come back with a file header and the WMF with a rebuilt
  // one.
  const std::vector<Case> cases = {
      {"PNG as it is", png, TXlsImgType::Png, 6, 0x6E0, 0xF01E, 1 + png.size(), png},
      {"JPEG as it is", jpeg, TXlsImgType::Jpeg, 5, 0x46A, 0xF01D, 1 + jpeg.size(), jpeg},
      {"a bitmap file without its file header", BmpFile(dib), TXlsImgType::Bmp, 7, 0x7A8, 0xF01F, 1 + dib.size(), {}},
      {"a headerless DIB whole", dib, TXlsImgType::Bmp, 7, 0x7A8, 0xF01F, 1 + dib.size(), {}},
      {"a WMF deflated without its placeable header", wmf, TXlsImgType::Wmf, 3, 0x216, 0xF01B, 0, {}},
      {"an EMF deflated whole", emf, TXlsImgType::Emf, 2, 0x3D4, 0xF01A, 0, emf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TEscherBSERecord> entry = CreateBSEFromImage(c.image, c.kind, group.Store(), nullptr);
    const Bytes& data = entry->Data;
    ASSERT_GE(data.size(), 44u + 16);
    // For the 300-byte PNG the data is 36 + 8 + 16 + 1 + 300 = 361 bytes. The size at 20 leaves
    // out the entry header (325), and the one at 40 the blip header as well (317).
    EXPECT_EQ(entry->TotalSize, int32_t(data.size()));
    EXPECT_EQ(entry->GetInstance(), c.winType);
    EXPECT_EQ(data[0], c.winType);
    EXPECT_EQ(data[1], 4);
    // The digest is taken from the image as passed in, before a bitmap's file header or a
    // placeable header is dropped. The same digest stands in the entry header and at the start of
    // the blip body.
    EXPECT_EQ(Bytes(data.begin() + 2, data.begin() + 18), ImageMD5(c.image, 16, 0)) << "the digest identifies the entry";
    EXPECT_EQ(GetUInt16At(data, 18), 0xFF);
    EXPECT_EQ(GetUInt32At(data, 20), data.size() - 36) << "the blip record with its header";
    // A new entry counts no uses; the count rises when a property table refers to it.
    EXPECT_EQ(GetUInt32At(data, 24), 0u);
    EXPECT_EQ(GetUInt16At(data, 36), c.blipInstance << 4);
    EXPECT_EQ(GetUInt16At(data, 38), c.blipType);
    EXPECT_EQ(GetUInt32At(data, 40), data.size() - 44);
    EXPECT_EQ(Bytes(data.begin() + 44, data.begin() + 60), ImageMD5(c.image, 16, 0));
    if (c.storedBody) { EXPECT_EQ(data.size() - 60, c.storedBody); }
    TMemoryStream out;
    EXPECT_EQ(entry->SaveGraphicToStream(out), c.kind);
    if (!c.handedOut.empty()) { EXPECT_EQ(out.Bytes(), c.handedOut); }
    if (c.kind == TXlsImgType::Bmp) {
      ASSERT_EQ(out.Bytes().size(), dib.size() + 14) << "a bitmap comes back as a file";
      EXPECT_EQ(GetUInt32At(out.Bytes(), 10), 54u);
      EXPECT_EQ(Bytes(out.Bytes().begin() + 14, out.Bytes().end()), dib);
    }
    if (c.kind == TXlsImgType::Wmf) {
      // The size field counts the data given; the placeable header is made again from the bounds.
      EXPECT_EQ(GetUInt32At(data, 60), wmf.size());
      EXPECT_EQ(GetInt32At(data, 64), -5);
      EXPECT_EQ(GetInt32At(data, 76), 200);
      EXPECT_EQ(GetUInt32At(data, 80), 0x00FFF018u);
      // The deflated data starts at 94, which is the 60 bytes up to the end of the digest plus the
      // 34 of the metafile header.
      EXPECT_EQ(GetUInt32At(data, 88), data.size() - 94) << "the compressed size counts what follows the metafile header";
      EXPECT_EQ(data[93], 0xFE);
      EXPECT_EQ(Bytes(out.Bytes().begin() + 22, out.Bytes().end()), Bytes(wmf.begin() + 22, wmf.end()));
      EXPECT_EQ(int16_t(GetUInt16At(out.Bytes(), 6)), -5);
      EXPECT_EQ(GetUInt16At(out.Bytes(), 12), 200);
    }
    if (c.kind == TXlsImgType::Emf) {
      EXPECT_EQ(GetUInt32At(data, 64), 80u) << "bounds from the EMF header";
      // One hundredth of a millimetre is 360 EMUs, so a width of 2100 - 100 = 2000 gives 720000.
      EXPECT_EQ(GetUInt32At(data, 80), 2000u * 360) << "frame width in EMUs";
      EXPECT_EQ(GetUInt32At(data, 84), 1000u * 360);
    }
  }
  EXPECT_THROW(CreateBSEFromImage(Bytes{}, TXlsImgType::Png, group.Store(), nullptr), ERangeError);
}

// Tables own their use of an entry: creating one counts it, replacing the picture moves the count
// to another entry, and destroying the table gives it back. An entry leaves the store when its
// last use goes. The store sizes run through red (1), blue (2), JPEG (3), then 2 and 1 as the
// tables die.
TEST(PicturesFromImages, EqualImagesShareOneEntryThatLivesWhileATableShowsIt) {
  TPictureGroup group;
  const Bytes red = Filled(400, 1), blue = Filled(400, 2);
  auto first = group.Picture(red, TXlsImgType::Png);
  auto second = group.Picture(red, TXlsImgType::Png);
  ASSERT_EQ(group.Store().GetBlipCount(), 1);
  TEscherBSERecord* shared = group.Store().Blip(1);
  EXPECT_EQ(first->GetBlipProperty(0x104), shared);
  EXPECT_EQ(second->GetBlipProperty(0x104), shared);
  EXPECT_EQ(shared->GetRefCount(), 2);
  // AddBlip counts a use that no table holds, since the first table goes on showing the red
  // picture. That is why the blue entry outlives both tables at the end.
  EXPECT_EQ(first->AddBlip(blue, TXlsImgType::Png), first->AddBlip(blue, TXlsImgType::Png))
      << "the same image added twice is one entry";
  ASSERT_EQ(group.Store().GetBlipCount(), 2);

  // Replacing the picture of one table moves it to another entry; the shared one stays.
  second->ReplaceImage(Filled(90, 40), TXlsImgType::Jpeg);
  EXPECT_EQ(shared->GetRefCount(), 1);
  EXPECT_EQ(second->GetBlipType(), TXlsImgType::Jpeg);
  ASSERT_EQ(group.Store().GetBlipCount(), 3);
  // Replacing it with the image it already shows changes nothing.
  second->ReplaceImage(Filled(90, 40), TXlsImgType::Jpeg);
  EXPECT_EQ(group.Store().GetBlipCount(), 3);
  EXPECT_EQ(second->GetBlipProperty(0x104)->GetRefCount(), 1);
  second.reset();
  EXPECT_EQ(group.Store().GetBlipCount(), 2) << "the JPEG went with the last table that showed it";
  first.reset();
  EXPECT_EQ(group.Store().GetBlipCount(), 1) << "only the entry AddBlip counted for is left";

  // A default shape has no picture to replace. The red entry went with the first table, so adding
  // it before the refusal would show as a second entry in the store.
  auto plain = TEscherOPTRecord::CreateDefault(TDefaultOPTKind::Shape, group.Group.GroupCache(), &group.DwgCache, nullptr);
  EXPECT_EQ(XlsErrorOf([&] { plain->ReplaceImage(red, TXlsImgType::Png); }), int32_t(XlsErr::EscherProcessError));
  EXPECT_EQ(group.Store().GetBlipCount(), 1) << "a refused replacement leaves nothing in the store";
  // A group cache to which no picture store is attached cannot take a picture, and creating the
  // table fails instead of making one without a picture.
  TEscherDwgGroupCache noStore;
  EXPECT_THROW(TEscherOPTRecord::CreateImageOPT(&noStore, nullptr, nullptr, red, TXlsImgType::Png, nullptr, u""),
               EAssertionFailed);
}

TEST(PicturesFromImages, APictureTableTakesTheImageOptions) {
  TPictureGroup group;
  struct Case {
    const char* what;
    std::function<void(TImageProperties&)> set;
    std::vector<std::pair<int32_t, int32_t>> expected;  // properties besides the picture, fill and visibility
  };
  // Boolean options share one number for a group: the low 16 bits hold the values and the same
  // bits 16 places higher say which are set. Unlocking the aspect gives 0x800000, bit 7 marked as
  // set with its value clear, while bi-level and grayscale give 0x60006, two bits marked and both
  // on. Options left at their defaults write no property.
  const std::vector<Case> cases = {
      {"defaults add nothing", [](TImageProperties&) {}, {}},
      {"file name and colours",
       [](TImageProperties& p) { p.SetFileName(u"a.png").SetTransparentColor(0xFF00).SetBrightness(3).SetContrast(5).SetGamma(7); },
       {{0x107, 0xFF00}, {0x108, 5}, {0x109, 3}, {0x10A, 7}}},
      {"unlocked aspect and no relative resize",
       [](TImageProperties& p) { p.SetLockAspectRatio(false).SetPreferRelativeResize(false); },
       {{0x7F, 0x800000}, {0x33F, 0x100000}}},
      {"bi-level and grayscale", [](TImageProperties& p) { p.SetBiLevel(true).SetGrayscale(true); }, {{0x13F, 0x60006}}},
      {"crop", [](TImageProperties& p) { p.SetCropArea(InitCropArea(1, 2, 3, 4)); },
       {{0x100, 1}, {0x101, 2}, {0x102, 3}, {0x103, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TImageProperties props;
    c.set(props);
    auto opt = group.Picture(Filled(64, 9), TXlsImgType::Png, &props, u"Picture 1");
    // Names and the picture reference are not of the number kind and drop out here; they are
    // checked separately. The two properties skipped by id are the ones a picture table has in all
    // rows. The comparison includes the order, so the rows list their ids ascending.
    std::vector<std::pair<int32_t, int32_t>> numbers;
    for (const auto& [id, value] : opt->Values())
      if (value.Kind == TEscherSubRecordValueType::Number && id != 0x1BF && id != 0x3BF) numbers.emplace_back(id, value.Number);
    EXPECT_EQ(numbers, c.expected);
    EXPECT_EQ(opt->GetIntProperty(0x1BF, 0), 0x10000);
    EXPECT_EQ(opt->GetIntProperty(0x3BF, 0), 0x80000);
    EXPECT_EQ(opt->GetShapeName(), u"Picture 1");
    EXPECT_EQ(opt->GetImageFileName(), props.GetFileName());
    EXPECT_TRUE(opt->GetLockAspectRatio() == props.GetLockAspectRatio());
    EXPECT_EQ(opt->GetCropArea(), props.GetCropArea());
    // The reference is written as the entry's position in the store, so the entries are numbered
    // before the table is built. The table of the previous row is gone by now and took its entry
    // with it, which makes the number 1 in each row.
    group.Group.RenumberBlips();
    const TBytes body = opt->BuildPropertyData();
    bool picture = false;
    // The instance is the number of properties, and each takes 6 bytes: an id and a value. The
    // scan stops there because the bytes of names follow. 0x4104 is the picture property 0x104
    // with the bit 0x4000, which marks the value as a picture reference.
    for (size_t at = 0; at + 6 <= size_t(opt->GetInstance()) * 6; at += 6)
      picture |= GetUInt16At(body, at) == 0x4104 && GetUInt32At(body, at + 2) == 1;
    EXPECT_TRUE(picture) << "the picture is written as a reference to the store's first entry";
  }
}

// The expected bytes come from a cell hyperlink record, whose range plays no part in the link
// data, so any range will do. Storing the link adds 6 bytes for the property entry and then the
// link data itself; deleting it has to take both off the total size again, or the record would be
// written with a wrong length.
TEST(PicturesFromImages, AShapeHyperlinkIsStoredAsTheLinkObjectOfAHyperlinkRecord) {
  TPictureGroup group;
  auto opt = TEscherOPTRecord::CreateDefault(TDefaultOPTKind::Shape, group.Group.GroupCache(), &group.DwgCache, nullptr);
  const int32_t before = opt->TotalSize;
  THyperLink link;
  link.Text = u"https://example.com/a";
  link.Description = u"Example";
  opt->SetHyperlinkProperty(0x382, link);
  const TBytes data = opt->GetComplexData(0x382);
  EXPECT_EQ(data, THLinkRecord::CreateForRange(TXlsCellRange::Create(0, 0, 0, 0), link)->GetLinkData());
  EXPECT_EQ(opt->TotalSize, before + 6 + int32_t(data.size()));
  THyperLink read;
  GetHLinkFactory().CreateHyperLink(data, read);
  EXPECT_EQ(read.Text, link.Text);
  EXPECT_EQ(read.Description, link.Description);
  opt->SetHyperlinkProperty(0x382, THyperLink());
  EXPECT_TRUE(opt->GetComplexData(0x382).empty()) << "an empty link deletes the property";
  EXPECT_EQ(opt->TotalSize, before);
}

class TPalette final : public IColorContext {
 public:
  explicit TPalette(uint32_t tenth) : tenth_(tenth) {}
  // Only entry 10 differs between the palettes of the test. The other entries are made from their
  // index, so that two palettes agree on them.
  TUIColor GetColorPalette(int32_t index) override {
    return TUIColor::Create(index == 10 ? tenth_ : 0xFF000000u | uint32_t(index));
  }
  int32_t GetNearestColorIndex(TUIColor) override { return 1; }
  TDrawingColor GetThemeColor(TThemeColor) override { return {}; }
  int32_t GetPaletteVersion() override { return 1; }

 private:
  uint32_t tenth_;
};

TEST(PicturesFromImages, ACopyToAnotherWorkbookKeepsPaletteColoursItShows) {
  TPictureGroup group;
  TPalette source(0xFF123456), same(0xFF123456), other(0xFF000000);
  struct Case {
    const char* what;
    uint32_t value;
    IColorContext* dest;
    bool otherWorkbook;
    uint32_t expected;
  };
  // Palette entry 10 (1-based) is index 9, written as 8 + 9.
  const std::vector<Case> cases = {
      {"a palette colour the palettes disagree on becomes the colour", 0x08000000 | 17, &other, true, 0x563412},
      {"palettes that agree keep the index", 0x08000000 | 17, &same, true, 0x08000000 | 17},
      {"the same workbook keeps the index", 0x08000000 | 17, &other, false, 0x08000000 | 17},
      {"an entry past the palette (a system colour) stays", 0x08000000 | 0x40, &other, true, 0x08000000 | 0x40},
      {"an RGB colour stays", 0x00123456, &other, true, 0x00123456},
      {"values from 0xF0000000 up stay", 0xF8000011, &other, true, 0xF8000011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto opt = TEscherOPTRecord::CreateDefault(TDefaultOPTKind::Shape, group.Group.GroupCache(), &group.DwgCache, nullptr);
    opt->SetIntProperty(0x181, int32_t(c.value));
    // The same number under an id that holds no colour shows that the property id, not the look of
    // the value, decides what is converted.
    opt->SetIntProperty(0x80, int32_t(c.value));  // not a colour: never changed
    TSheetInfo info;
    info.SourceColors = &source;
    // Within one workbook source and destination are the same colour object, and the destination
    // named in the row is not used. The row with agreeing palettes has two separate objects, so
    // there the colours themselves are compared.
    info.DestColors = c.otherWorkbook ? c.dest : &source;
    const TEscherCopyTarget target{0, 0, &info, group.Group.GroupCache(), &group.DwgCache};
    std::unique_ptr<TEscherRecord> copied = opt->DoCopyTo(target);
    const auto& copy = static_cast<const TEscherOPTRecord&>(*copied);
    EXPECT_EQ(uint32_t(copy.GetIntProperty(0x181, 0)), c.expected);
    EXPECT_EQ(uint32_t(copy.GetIntProperty(0x80, 0)), c.value);
  }
}

// The record type 0xF010 is the same for both kinds of drawing, and 8 bytes are read either as a
// width and a height or as the start of a cell anchor. The drawing has to be told which it is
// before loading, because the record's class is chosen then.
TEST(PicturesFromImages, HeaderPictureAnchorsHoldTheirSize) {
  const Bytes anchorBody = [] {
    Bytes b(8);
    PutUInt32At(b, 0, 1000000);
    PutUInt32At(b, 4, 70000);
    return b;
  }();
  const Bytes tree = EscherContainer(0xF002, 0, {EscherContainer(0xF003, 0, {EscherContainer(0xF004, 0, {
      EscherAtom(0xF00A, 75, Filled(8)), EscherAtom(0xF010, 0, anchorBody)})})});
  Bytes stream;
  testing::AppendRecord(stream, 0x00EC, tree);
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "header picture drawing" : "sheet drawing");
    TRecordStreamLoader loader(stream, true);
    loader.ReadHeader();
    testing::TSheetDrawing drawing;
    drawing.HeaderImage = header;
    drawing.Load(loader, loader.LoadRecord(false));
    ASSERT_EQ(drawing.DwgCache.AnchorCache->Count(), 1);
    auto* anchor = dynamic_cast<TEscherHeaderAnchorRecord*>(drawing.DwgCache.AnchorCache->GetItem(0));
    EXPECT_EQ(anchor != nullptr, header);
    if (anchor) {
      EXPECT_EQ(anchor->GetWidth(), 1000000);
      EXPECT_EQ(anchor->GetHeight(), 70000);
    }
    // A sheet drawing reads the bytes as a cell anchor, whose Dx1 (the height's low word, 4464) lies
    // past its column's 1024 units: it is written at the column's end, the next column's start (the
    // width's high word, 15, becomes 16); the rest is written back as read.
    Bytes expected = tree;
    // The anchor is the last record of the tree, so its fields can be found from the end: the
    // column 6 bytes before it and the offset in the column 4 bytes before it.
    if (!header) PutUInt16At(expected, tree.size() - 6, 16), PutUInt16At(expected, tree.size() - 4, 0);
    EXPECT_EQ(testing::SplitRecords(drawing.Write())[0].second, expected);
  }
  // The new anchor enters itself in the cache's list, so the cache is declared first and destroyed
  // last.
  TEscherDwgCache cache;
  auto made = TEscherHeaderAnchorRecord::CreateFromExtent(InitObjectExtent(640, 480), nullptr, &cache, nullptr);
  EXPECT_EQ(made->TotalSize, 8);
  EXPECT_EQ(made->GetExtent().Width, 640);
  EXPECT_EQ(made->GetExtent().Height, 480);
  EXPECT_EQ(cache.AnchorCache->Count(), 1);
}

TEST(PicturesFromImages, TheTertiaryPropertyTableIsKeptAndFindsItsMetroBlob) {
  // Entries: a number, a complex property of 3 bytes, the metro blob of 5 bytes.
  const auto table = [](uint32_t blobLength, size_t blobBytes, bool withBlob) {
    Bytes body;
    const auto entry = [&](uint16_t id, uint32_t value) {
      Bytes e(6);
      PutUInt16At(e, 0, id);
      PutUInt32At(e, 2, value);
      body.insert(body.end(), e.begin(), e.end());
    };
    entry(0x0100, 7);
    entry(0x8381, 3);
    if (withBlob) entry(0x83A9, blobLength);
    body.insert(body.end(), {1, 2, 3});
    for (size_t i = 0; i < blobBytes; ++i) body.push_back(uint8_t(0x50 + i));
    return EscherAtom(0xF122, withBlob ? 3 : 2, body);
  };
  struct Case {
    const char* what;
    Bytes record;
    Bytes blob;
    int32_t error;  // -1: none
  };
  // Two rows declare more than there is, with different results. A blob of 4 bytes that would
  // start exactly at the end of the data counts as absent and gives an empty result. One that
  // declares 6 bytes and has 5 is an error.
  const std::vector<Case> cases = {
      {"no metro blob", table(0, 0, false), {}, -1},
      {"a blob after another complex property", table(5, 5, true), {0x50, 0x51, 0x52, 0x53, 0x54}, -1},
      {"a blob that starts at the end of the data", table(4, 0, true), {}, -1},
      {"a blob running past the data", table(6, 5, true), {}, int32_t(XlsErr::EscherLoadError)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream;
    testing::AppendRecord(stream, 0x00EC, EscherContainer(0xF002, 0, {EscherContainer(0xF003, 0, {EscherContainer(0xF004, 0, {
        EscherAtom(0xF00A, 1, Filled(8)), c.record})})}));
    TRecordStreamLoader loader(stream, true);
    loader.ReadHeader();
    testing::TSheetDrawing drawing;
    drawing.Load(loader, loader.LoadRecord(false));
    // The root holds a group container, that holds the shape, and the shape's second child is the
    // property table under test.
    auto* shape = static_cast<TEscherContainerRecord*>(
        static_cast<TEscherContainerRecord*>(drawing.Root->Children.GetItem(0))->Children.GetItem(0));
    auto* tertiary = dynamic_cast<TEscherXlsxShapeRecord*>(shape->Children.GetItem(1));
    ASSERT_NE(tertiary, nullptr);
    if (c.error >= 0) {
      // The length is checked when the blob is asked for, not on loading, so even the record with
      // the overlong blob loads and is written back unchanged.
      EXPECT_EQ(XlsErrorOf([&] { tertiary->MetroBlob(); }), c.error);
    } else {
      const std::span<const uint8_t> blob = tertiary->MetroBlob();
      EXPECT_EQ(Bytes(blob.begin(), blob.end()), c.blob);
    }
    EXPECT_EQ(drawing.Write(), stream) << "written back as read";
  }
}

// A picture entered into a workbook's store is saved in its drawing group; olefile and PIL read it.
TEST(PicturesFromImages, APictureAddedToAWorkbookIsSavedInItsPictureStore) {
  TTempFolder folder;
  const std::string png = folder.File("added.png");
  // The path is passed to the script as its first argument, and the script writes the picture
  // there. The size check below stops the test early if no picture was made.
  RunPython(png, "from PIL import Image\nImage.new('RGB', (33, 17), (200, 10, 10)).save(sys.argv[1])");
  const Bytes image = testing::ReadFileBytes(png);
  ASSERT_GT(image.size(), 50u);
  TXlsFile book(true);
  book.Open(FromUtf8(std::string(VEXILO_TEST_DATA_DIR) + "/drawing/pictures.xls"));
  TDrawingGroup& group = book.Workbook().Globals().DrawingGroup;
  // The table belongs to no sheet and serves to hold the one use of the new entry. It must live
  // until the workbook is saved, since the entry would leave the store with it.
  auto table = TEscherOPTRecord::CreateImageOPT(group.GroupCache(), nullptr, nullptr, image, TXlsImgType::Png, nullptr, u"");
  ASSERT_EQ(group.GetBlipStore()->GetBlipCount(), 5);
  const std::string saved = folder.File("saved.xls");
  book.Save(FromUtf8(saved));
  // The script joins the drawing-group records with the continuation records that directly follow
  // them, because a large store is split over several. It then descends into containers, which
  // have version 0xF. In an entry the blip starts after 36 bytes, and its image after another 8 of
  // header, 16 of digest and 1 of tag. The last number printed is the reference count at 24.
  const std::string script = R"(import olefile, struct, io
from PIL import Image
stream = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
data, at, last = b'', 0, None
while at + 4 <= len(stream):
    rid, size = struct.unpack_from('<HH', stream, at)
    if rid == 0xEB or (rid == 0x3C and last == 0xEB):
        data += stream[at + 4:at + 4 + size]
        last = 0xEB
    else:
        last = rid
    at += 4 + size
def walk(data, at, end):
    while at + 8 <= end:
        pre, rid, size = struct.unpack_from('<HHI', data, at)
        if pre & 0xF == 0xF:
            walk(data, at + 8, at + 8 + size)
        elif rid == 0xF007:
            blip = at + 8 + 36
            bpre, bid, bsize = struct.unpack_from('<HHI', data, blip)
            if bid == 0xF01E:
                image = Image.open(io.BytesIO(data[blip + 8 + 17:blip + 8 + bsize]))
                print(image.format, image.size, struct.unpack_from('<I', data, at + 8 + 24)[0])
        at += 8 + size
walk(data, 0, len(data))
)";
  const std::string printed = RunPython(saved, script);
  // The workbook's own PNG pictures are printed too, so the new one is searched for by its size,
  // with a count of 1 for the table that holds it.
  EXPECT_NE(printed.find("PNG (33, 17) 1\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace Vexilo
