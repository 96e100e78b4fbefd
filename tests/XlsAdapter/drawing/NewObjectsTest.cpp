// New objects from object properties: shapes with their fill and line, pictures with their bytes,
// groups with their members, auto filter arrows and form controls, written as the records other
// programs read; and the fill and line of a shape between its property table and DrawingML.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "Core/drawing/ComboBoxProperties.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/drawing/ShapeProperties.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/OpenDocumentControls.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::RunCommand;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TTempFolder;
using testing::XlsErrorOf;

// The shapes of each sheet drawing, walked from the MSODRAWING records: depth in the tree, shape
// type, flags, the fill colour, line colour and line width options, the shape name; and the OBJ
// types in file order.
const std::string kShapes = testing::kXlsRecordsImport + R"(every = xls.records(sys.argv[1])
for level, children in xls.shapes(xls.drawing(every)):
    sp, opt = None, {}
    for cpre, cid, body in children:
        if cid == 0xF00A: sp = (cpre >> 4, struct.unpack_from('<II', body, 0))
        if cid == 0xF00B: opt = xls.options(body, cpre >> 4)
    name = xls.text(opt.get(0x380, b''))
    print(level, 'shape', sp[0], hex(sp[1][1]), 'fill', hex(opt.get(0x181, -1)) if 0x181 in opt else '-',
          'line', hex(opt[0x1C0]) if 0x1C0 in opt else '-', 'width', opt.get(0x1CB, '-'), 'picture', 0x104 in opt,
          repr(name))
print('objs', [struct.unpack_from('<H', r.body, 4)[0] for r in every if r.id == xls.OBJ])
)";

// Pictures of a package with the row and column of their top-left corner and their bytes.
const char* const kPackagePictures = R"(import openpyxl, warnings, hashlib
warnings.simplefilter('ignore')
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    for image in sorted(sheet._images, key=lambda i: (i.anchor._from.row, i.anchor._from.col)):
        print('picture', image.anchor._from.row + 1, image.anchor._from.col + 1, hashlib.md5(image._data()).hexdigest())
)";

// The picture is made by Pillow, 6 by 4 pixels of one colour. The colour's name goes into a shell
// command and into the file's name, so it must be a plain word Pillow knows.
Bytes PngOf(const TTempFolder& folder, const char* color) {
  const std::string file = folder.File(std::string(color) + ".png");
  RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (6, 4), '" + std::string(color) +
             "').save('" + file + "')\"");
  return testing::ReadFileBytes(file);
}

std::string Md5Of(const TTempFolder& folder, const Bytes& bytes) {
  const std::string file = folder.File("md5.bin");
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before md5sum reads it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::string md5 = RunCommand("md5sum '" + file + "'");
  // md5sum prints the 32 hex digits first and the file's name after them.
  return md5.substr(0, 32);
}

// The cells are 1-based and come as row, column, row, column. The offsets inside them stay as
// InitDefault leaves them.
TClientAnchor Cells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row1, anchor.Col1 = col1, anchor.Row2 = row2, anchor.Col2 = col2;
  return anchor;
}

// A shape of the type (object type 1) at the anchor; object type 0 makes a group.
IObjectProperties Shape(int32_t shapeType, int32_t objectType, const TClientAnchor& anchor, std::u16string name) {
  // The shape type says what is drawn and the object type which kind of OBJ record is asked for.
  // The two are set separately and must fit together: the tests below use 75 with 8 for a picture
  // and 0 with 0 for a group.
  IObjectProperties properties = CreateObjectPropertiesAt(anchor, std::move(name));
  IShapeProperties shape = CreateShapeProperties();
  shape->SetShapeType(shapeType);
  shape->SetObjectType(objectType);
  properties->SetShapeProperties(shape);
  return properties;
}

struct TBook {
  // The braces construct the book with true, and the constructor then makes its one new file, so a
  // test can add objects at once.
  TXlsFile File{true};
  TBook() { File.NewFile(1, 0); }
  TDrawing& Drawing() { return File.Workbook().Sheets[0]->Drawing; }
  // The context holds pointers into File, which serves as the formulas and the fonts as well, so
  // it must not be used after the book is gone. The sheet's name is left unset; a test that checks
  // reports fills it in.
  TDrawing::TNewObjectContext Context() {
    TDrawing::TNewObjectContext context;
    context.Group = &File.Workbook().Globals().DrawingGroup;
    context.Workbook = &File.DrawingWorkbook();
    context.Formulas = &File;
    context.Fonts = &File;
    return context;
  }
};

TEST(NewObjects, ShapesPicturesAndGroupsFromPropertiesAreWrittenAsOtherProgramsReadThem) {
  TTempFolder folder;
  TBook book;
  // Two colours give two different byte strings, so a picture shown with the other's bytes would
  // be noticed.
  const Bytes red = PngOf(folder, "red"), blue = PngOf(folder, "blue");

  IObjectProperties box = Shape(1, 1, Cells(2, 2, 4, 3), u"Kast");
  box->Fill = CreateShapeFill(true, CreateSolidFill(TDrawingColor::FromRgb(0xFF, 0, 0)));
  // Option values hold red in the low byte, so this blue is expected as 0xff0000 and the red fill
  // above as 0xff. The width is written unchanged, as 25400.
  box->Line = CreateShapeLine(true, CreateLineStyleWithWidth(CreateSolidFill(TDrawingColor::FromRgb(0, 0, 0xFF)), 25400));
  IObjectProperties picture = Shape(75, 8, Cells(6, 2, 10, 4), u"Pilt");
  picture->SetPictureFill(CreateBlipFill(0, true, CreateBlip(TBlipCompression::None, red, u"red.png", u"image/png", {}),
                                         TBlipFillStretch::Create({}), {}));
  // A group of a shape and a picture, placed in the group's own coordinates.
  IObjectProperties group = Shape(0, 0, Cells(12, 2, 16, 5), u"Grupp");
  group->Children = std::make_shared<std::vector<IObjectProperties>>();
  IObjectProperties member = Shape(3, 1, TClientAnchor(), u"Ring");
  // A member has no cells of its own. Its position and size are in the units of the group's child
  // extent, set below to 1000 by 400, so the shape takes the left half and the picture the right
  // half.
  member->Position = TDrawingPoint::Create(TDrawingCoordinate::Create(0), TDrawingCoordinate::Create(0));
  member->Size = TUISize::Create(500, 400);
  IObjectProperties memberPicture = Shape(75, 8, TClientAnchor(), u"Sinine");
  memberPicture->SetPictureFill(CreateBlipFill(0, true, CreateBlip(TBlipCompression::None, blue, u"", u"image/png", {}),
                                               TBlipFillStretch::Create({}), {}));
  memberPicture->Position = TDrawingPoint::Create(TDrawingCoordinate::Create(500), TDrawingCoordinate::Create(0));
  memberPicture->Size = TUISize::Create(500, 400);
  group->Children->push_back(member);
  group->Children->push_back(memberPicture);
  group->ChildExtent = TUISize::Create(1000, 400);

  EXPECT_EQ(book.Drawing().AddObject(book.Context(), *box), 0);
  EXPECT_EQ(book.Drawing().AddObject(book.Context(), *picture), 1);
  // The return value is the new object's index in the drawing. The group takes one index with its
  // members inside it, so three objects are counted although five OBJ records are written.
  EXPECT_EQ(book.Drawing().AddObject(book.Context(), *group), 2);
  EXPECT_EQ(book.Drawing().ObjectCount(), 3);
  const std::string saved = folder.File("objects.xls");
  // In the listing below, members differ from top-level shapes by the child flag: 0xa00 becomes
  // 0xa02. The shape Ring was given no fill or line and shows the defaults written for it. The
  // group's OBJ (0) stands before those of its members.
  book.File.Save(FromUtf8(saved));

  // The patriarch's group shape, then each object: the group's own shape (group and anchor
  // flags) holds its members as child shapes (0x2).
  EXPECT_EQ(RunPython(saved, kShapes),
            "2 shape 0 0x5 fill - line - width - picture False ''\n"
            "2 shape 1 0xa00 fill 0xff line 0xff0000 width 25400 picture False 'Kast'\n"
            "2 shape 75 0xa00 fill - line - width - picture True 'Pilt'\n"
            "3 shape 0 0x201 fill - line - width - picture False 'Grupp'\n"
            "3 shape 3 0xa02 fill 0x8000050 line 0x0 width - picture False 'Ring'\n"
            "3 shape 75 0xa02 fill - line - width - picture True 'Sinine'\n"
            "objs [30, 8, 0, 30, 8]\n");
  // Gnumeric finds the top-level picture at its anchor with our bytes.
  const std::string converted = folder.File("objects.xlsx");
  // The conversion's exit status is checked first; without a converted file the search below would
  // fail with a less clear message.
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  // The script adds 1 to its 0-based cells, so "picture 6 2" is the corner given as Cells(6, 2,
  // 10, 4). Equal digests mean that the PNG's bytes went through unchanged.
  EXPECT_NE(RunPython(converted, kPackagePictures).find("picture 6 2 " + Md5Of(folder, red)), std::string::npos)
      << RunPython(converted, kPackagePictures);
}

// The texts of the workbook's text boxes, as a reader of the records finds them.
const std::string kTextBoxTexts = testing::kXlsRecordsImport + R"(for text in xls.text_box_texts(sys.argv[1]): print(text)
)";

TEST(NewObjects, AShapesTextGeometryAndFontComeBackInItsProperties) {
  InitializeEngine();  // registers the preset geometries
  TTempFolder folder;
  TBook book;
  // The DrawingML a shape was described with: a geometry with an adjust value of its own, the
  // scheme font of its text, and its text.
  const auto described = [](int32_t shapeType, std::u16string text) {
    // The name is empty because these shapes are found by index.
    IObjectProperties properties = Shape(shapeType, 1, Cells(2, 2, 4, 5), u"");
    IShapeGeom geometry = CreateShapeGeom(u"kept");
    // The name adj1 matters: the test looks for the value 30000 under it in the preset that
    // replaces this geometry.
    geometry->GetAdjustValues().Add(std::make_shared<TShapeGuide>(u"adj1", std::make_unique<TShapeVal>(30000)));
    properties->GetShapeProperties()->SetShapeGeom(geometry);
    properties->GetShapeProperties()->SetShapeFont(CreateShapeFont(TFontScheme::Minor, TDrawingColor::FromRgb(0, 0, 0xFF)));
    properties->Text = TDrawingRichString::FromString(std::move(text));
    return properties;
  };
  // Both shapes carry the same kept geometry and differ in type and text, so a different result
  // must come from the type having a preset or not.
  book.Drawing().AddObject(book.Context(), *described(13, u"paremale"));
  book.Drawing().AddObject(book.Context(), *described(8, u"ilma eelmääratud kujuta"));
  const TDrawing::TTextWorkbook workbook{&book.File.DrawingWorkbook(), &book.File};
  // The first argument is the index returned by AddObject, counted from 0, and the second asks for
  // the shape options, among them the geometry.
  const IShapeProperties arrow = book.Drawing().GetObjectProperties(0, true, workbook);
  // Shape type 13 has a preset: its geometry with the shape's adjust value.
  ASSERT_NE(arrow->GetShapeGeom(), nullptr);
  // The stored geometry was named "kept", so this name shows that the preset of type 13 has taken
  // its place.
  EXPECT_EQ(arrow->GetShapeGeom()->GetName(), u"rightArrow");
  EXPECT_GT(arrow->GetShapeGeom()->GetGuides().GetCount(), 0) << "the preset's guides";
  const IShapeGuide adjust = arrow->GetShapeGeom()->GetAdjustValues().Find(u"adj1");
  ASSERT_NE(adjust, nullptr);
  // The cast relies on the formula being a plain value, which is how the guide was made above.
  // 30000 is that shape's own value, carried into the preset.
  EXPECT_EQ(static_cast<const TShapeVal*>(adjust->GetFormula())->GetValue(), 30000);
  ASSERT_NE(arrow->GetShapeFont(), nullptr);
  EXPECT_EQ(arrow->GetShapeFont()->GetFontScheme(), TFontScheme::Minor);
  EXPECT_EQ(arrow->GetText().GetText(), u"paremale");
  // Type 8 has none: the kept geometry itself. Without options no geometry is handed out.
  EXPECT_EQ(book.Drawing().GetObjectProperties(1, true, workbook)->GetShapeGeom()->GetName(), u"kept");
  EXPECT_EQ(book.Drawing().GetObjectProperties(1, false, workbook)->GetShapeGeom(), nullptr);

  // The texts went to the shapes' text boxes too, where other programs read them.
  const std::string saved = folder.File("texts.xls");
  book.File.Save(FromUtf8(saved));
  // The saved records are read without the engine, so this checks the text box itself and not the
  // DrawingML kept beside it.
  EXPECT_EQ(RunPython(saved, kTextBoxTexts), "paremale\nilma eelmääratud kujuta\n");
}

// The DrawingML of a shape a newer program keeps in the shape's tertiary property table (a zip
// package in its metro blob, made here by python's zipfile) says whether the shape's text turns
// with it: not upright in its body properties. The table is written back as read, where python
// finds the package again, and a second open reads the same.
TEST(NewObjects, TheDrawingMLAShapeKeepsSaysWhetherItsTextTurnsWithIt) {
  TTempFolder folder;
  // The empty name makes the folder's own path the script's argument, and the packages are written
  // into it for the loop below to read.
  RunPython(folder.File(""), R"(import zipfile, os
def package(name, body, rels=True, target='drs/shapexml.xml'):
    xml = ('<xdr:anchor xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
           'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:twoCellAnchor>'
           '<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>'
           '<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>'
           '<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="Kujund 1"/><xdr:cNvSpPr/></xdr:nvSpPr>'
           '<xdr:spPr><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr>' + body +
           '</xdr:sp><xdr:clientData/></xdr:twoCellAnchor></xdr:anchor>')
    with zipfile.ZipFile(os.path.join(sys.argv[1], name), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        if rels:
            z.writestr('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                       '<Relationship Id="rId1" Type="http://schemas.microsoft.com/office/2006/relationships/shapeXml" '
                       'Target="' + target + '"/></Relationships>')
        z.writestr('drs/shapexml.xml', xml)
text = '<a:p><a:r><a:t>tekst</a:t></a:r></a:p></xdr:txBody>'
package('upright.zip', '<xdr:txBody><a:bodyPr upright="1"/>' + text)
package('turning.zip', '<xdr:txBody><a:bodyPr upright="0" vert="vert"/>' + text)
package('default.zip', '<xdr:txBody><a:bodyPr anchor="ctr"/>' + text)
package('no-text.zip', '')
package('no-relationship.zip', '<xdr:txBody><a:bodyPr/>' + text, rels=False)
package('missing-part.zip', '<xdr:txBody><a:bodyPr/>' + text, target='drs/other.xml')
open(os.path.join(sys.argv[1], 'no-zip.zip'), 'wb').write(b'PK\x03\x04 not a zip at all')
)");
  struct Case {
    const char* package;
    bool turns;
    bool invalid;  // the zip reader refuses it
  };
  // Text turns unless the body properties say upright="1", so a missing attribute counts as
  // turning. Without a text body, a relationship or the part it points to, the answer is false and
  // no error. Bytes that are not a zip are the one case that throws.
  const Case cases[] = {
      {"upright.zip", false, false},         {"turning.zip", true, false},
      {"default.zip", true, false},          {"no-text.zip", false, false},
      {"no-relationship.zip", false, false}, {"missing-part.zip", false, false},
      {"no-zip.zip", false, true},
  };
  // The table: a number property, a complex one of 3 bytes, then the metro blob.
  const auto tertiaryTable = [](const Bytes& blob) {
    Bytes body;
    // An entry is 6 bytes: a 16-bit id and a 32-bit value, low byte first. Where the id has the
    // bit 0x8000, the value is the length of data that follows the entries. Here three entries
    // take 18 bytes, then come 3 bytes for 0x8381, then the blob for 0x83A9.
    const std::pair<uint16_t, uint32_t> entries[] = {{0x0100, 7}, {0x8381, 3}, {0x83A9, uint32_t(blob.size())}};
    for (const auto& [id, value] : entries) {
      body.insert(body.end(), {uint8_t(id), uint8_t(id >> 8)});
      for (int shift = 0; shift < 32; shift += 8) body.push_back(uint8_t(value >> shift));
    }
    // Complex data stands in the order of its entries, so a reader must skip these 3 bytes to
    // reach the blob. They are here to check that it does.
    body.insert(body.end(), {1, 2, 3});
    body.insert(body.end(), blob.begin(), blob.end());
    return body;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    TBook book;
    book.Drawing().AddObject(book.Context(), *Shape(1, 1, Cells(2, 2, 5, 4), u"Kujund"));
    // FindObjectContainer counts objects from 0, while File.GetObjectProperties below counts from
    // 1; both mean the shape just added.
    TEscherContainerRecord* shape = book.Drawing().FindObjectContainer(0, u"");
    ASSERT_NE(shape, nullptr);
    const Bytes blob = testing::ReadFileBytes(folder.File(c.package));
    // This catches a package the script did not write. The shortest one, no-zip.zip, has 21 bytes.
    ASSERT_GT(blob.size(), 20u);
    // The number of entries goes in the header's upper 12 bits, so 3 is shifted left by 4. The
    // python below gets it back with pre >> 4 and needs it to know where the entries end. The size
    // starts at 0 and must follow the data set next.
    auto table = std::make_unique<TEscherXlsxShapeRecord>(TEscherRecordHeader::Init(3 << 4, 0xF122, 0), shape,
                                                         shape->DwgCache, shape->DwgGroupCache);
    table->SetData(tertiaryTable(blob));
    // The container takes ownership of the table, so the pointer must not be used after this line.
    shape->Children.Add(std::move(table));
    if (c.invalid) {
      // "Invalid zip file."
      EXPECT_EQ(testing::EngineErrorOf([&] { book.File.GetObjectProperties(1, false); }), "Vxl 169");
      continue;
    }
    EXPECT_EQ(book.File.GetObjectProperties(1, false)->GetRotateTextWithShape(), c.turns);
    // The second call asks with the shape options on and must give the same answer as the one
    // without.
    EXPECT_EQ(book.File.GetObjectProperties(1, true)->GetRotateTextWithShape(), c.turns) << "read once, kept";

    const std::string saved = folder.File(std::string(c.package) + ".xls");
    book.File.Save(FromUtf8(saved));
    // python finds the table in the shape's container and the package in it, whole.
    const std::string found = RunPython(saved, kXlsRecordsImport + R"(import zipfile, io
drawing = xls.drawing(xls.records(sys.argv[1]))
at = drawing.find(b'\x22\xf1')
pre, rid, size = struct.unpack_from('<HHI', drawing, at - 2)
body = drawing[at + 6:at + 6 + size]
count = pre >> 4
blob = body[count * 6 + 3:]
names = zipfile.ZipFile(io.BytesIO(blob)).namelist()
print(count, len(blob), 'drs/shapexml.xml' in names)
)");
    // The blob's length must equal that of the package put in, and opening it as a zip shows that
    // its end was not cut off, since a zip's directory stands there.
    EXPECT_EQ(found, "3 " + std::to_string(blob.size()) + " True\n");
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    EXPECT_EQ(reopened.GetObjectProperties(1, false)->GetRotateTextWithShape(), c.turns) << "after a second open";
  }
}

TEST(NewObjects, EdgeCasesOfAddingObjects) {
  // A group without members adds nothing.
  {
    TBook book;
    IObjectProperties empty = Shape(0, 0, Cells(1, 1, 2, 2), u"");
    empty->Children = std::make_shared<std::vector<IObjectProperties>>();
    // An index of -1 means that nothing was added. The count is checked as well, as a half-built
    // group could have stayed in the drawing.
    EXPECT_EQ(book.Drawing().AddObject(book.Context(), *empty), -1);
    EXPECT_EQ(book.Drawing().ObjectCount(), 0);
  }
  // Groups nested deeper than the record tree holds are refused before anything is added.
  {
    TBook book;
    IObjectProperties top = Shape(0, 0, Cells(1, 1, 2, 2), u"");
    // The variable moves inwards with each round while top keeps the outermost group, which owns
    // the rest of the chain through the child lists.
    IObjectProperties inner = top;
    for (int32_t level = 0; level < 80; ++level) {
      IObjectProperties next = Shape(0, 0, TClientAnchor(), u"");
      inner->Children = std::make_shared<std::vector<IObjectProperties>>(1, next);
      inner = next;
    }
    // The innermost group gets a real shape. Otherwise the chain would contain no object at all,
    // and the rule for groups without members could answer before the depth does.
    inner->Children = std::make_shared<std::vector<IObjectProperties>>(1, Shape(1, 1, TClientAnchor(), u""));
    EXPECT_EQ(XlsErrorOf([&] { book.Drawing().AddObject(book.Context(), *top); }), int32_t(XlsErr::EscherLoadError));
    // The refusal must leave the drawing as it was, without the outer groups of the chain.
    EXPECT_EQ(book.Drawing().ObjectCount(), 0);
  }
  // A picture without bytes shows a white 1x1 bitmap.
  {
    TBook book;
    IImageProperties properties = CreateImageProperties(Cells(1, 1, 3, 3), u"");
    // PNG is asked for with no bytes. The object is still added at index 0, and the type checked
    // below is that of the bitmap put in its place.
    EXPECT_EQ(book.Drawing().AddImage(book.Context(), {}, TXlsImgType::Png, properties.get(), u"Tühi"), 0);
    const TEscherOPTRecord* table = book.Drawing().Cache().OPTCache->GetItem(0);
    EXPECT_EQ(table->GetBlipType(), TXlsImgType::Bmp);
    EXPECT_EQ(table->GetShapeName(), u"Tühi");
  }
}

TEST(NewObjects, ChartsDescribedOnlyAsDrawingMLAreLeftOutAndReported) {
  TTempFolder folder;
  TBook book;
  // A chart object (type 5) that holds only the chart space of a chart part.
  const auto chart = [](const TClientAnchor& anchor) {
    // The chart space is the object's only content; no chart records come with it, so there is
    // nothing to write for it in a binary file.
    IObjectProperties properties = Shape(201, 5, anchor, u"Graafik");
    properties->ChartSpace = std::make_shared<TXlsxChartSpace>();
    return properties;
  };
  // The members are taken by value and moved into the group's list, so each call builds a group of
  // its own.
  const auto groupOf = [](std::vector<IObjectProperties> members) {
    IObjectProperties group = Shape(0, 0, Cells(10, 1, 20, 6), u"Rühm");
    group->Children = std::make_shared<std::vector<IObjectProperties>>(std::move(members));
    return group;
  };
  TDrawing::TNewObjectContext context = book.Context();
  // The name goes into the report, so a user can tell which sheet lost its charts. It is compared
  // below.
  context.SheetName = u"Graafikud";
  std::vector<int32_t> indexes;
  const std::vector<std::string> reports = testing::ReportsDuring(
      [&] {
        // The indexes are collected through the capture, because the lambda runs inside
        // ReportsDuring, whose result is the list of reports.
        indexes.push_back(book.Drawing().AddObject(context, *chart(Cells(1, 1, 8, 5))));
        indexes.push_back(book.Drawing().AddObject(context, *groupOf({chart(TClientAnchor())})));
        indexes.push_back(book.Drawing().AddObject(
            context, *groupOf({chart(TClientAnchor()), Shape(1, 1, TClientAnchor(), u"Kast")})));
      },
      [](const TVexiloErrorInfo& info) {
        // A report of another type becomes "other", so an unexpected one shows in the comparison
        // and is not dropped.
        const auto* left = dynamic_cast<const TChartsLeftOut*>(&info);
        return left ? ToUtf8(left->SheetName) + " " + std::to_string(left->Count) : "other";
      });
  // Each AddObject call reports its own count of 1, also where the chart sits inside a group.
  EXPECT_EQ(reports, (std::vector<std::string>{"Graafikud 1", "Graafikud 1", "Graafikud 1"}));
  // Nothing for the chart and the group of a chart alone; the group keeps its other member.
  EXPECT_EQ(indexes, (std::vector<int32_t>{-1, -1, 0}));
  EXPECT_EQ(book.Drawing().ObjectCount(), 1);
  const std::string saved = folder.File("charts-left-out.xls");
  book.File.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, kShapes),
            "2 shape 0 0x5 fill - line - width - picture False ''\n"
            "3 shape 0 0x201 fill - line - width - picture False 'Rühm'\n"
            "3 shape 1 0xa02 fill 0x8000050 line 0x0 width - picture False 'Kast'\n"
            "objs [0, 30]\n");
}

TEST(NewObjects, AutoFilterArrowsAndFormControlsGetTheirKindsAndIndexes) {
  TTempFolder folder;
  TBook book;
  // The pairs are the first and last columns of the spans, 0-based, in row 0. They make three
  // objects before the controls, so the first control gets index 3.
  book.Drawing().AddAutoFilterArrows(book.Context().Group, 0, {{0, 0}, {1, 2}, {3, 3}});
  struct Case {
    TObjTemplate kind;
    int32_t objType;
    int32_t state;
  };
  // The second number is the object type expected in the OBJ record. A combo box shares type 20
  // with the filter arrows, which is why 20 stands four times in the list below.
  const Case cases[] = {{TObjTemplate::CheckBox, 11, 1},  {TObjTemplate::RadioButton, 12, 0},
                        {TObjTemplate::GroupBox, 19, 0},  {TObjTemplate::Label, 14, 0},
                        {TObjTemplate::ComboBox, 20, 0},  {TObjTemplate::ListBox, 18, 2},
                        {TObjTemplate::Spinner, 16, 0},   {TObjTemplate::ScrollBar, 17, 0},
                        {TObjTemplate::Button, 7, 0}};
  // The same settings are passed for all the kinds. Spin settings matter to the spinner and the
  // scroll bar, while the 3-D shading is checked on each control.
  IObjectProperties settings = CreateObjectProperties();
  settings->Spin = CreateSpinProperties(1, 50, 2, 10, 16);
  settings->Shading3D = true;
  // The rows go up by 2, so the controls stand at 3 to 4, 5 to 6 and so on to 19 to 20, and no two
  // overlap.
  int32_t row = 3;
  for (const Case& c : cases) {
    const int32_t index = book.Drawing().AddFormControl(book.Context(), c.kind, Cells(row, 2, row + 1, 4), u"Juhtelement",
                                                        settings.get(), c.state);
    // A control is appended, so its index is one less than the new count.
    EXPECT_EQ(index, book.Drawing().ObjectCount() - 1);
    TMsObj* obj = book.Drawing().FindControl(index, u"", c.objType);
    ASSERT_NE(obj, nullptr) << c.objType;
    EXPECT_TRUE(obj->Record()->GetShading3D());
    // The state means something different per kind, so it is checked here for the check box alone.
    // The list box's 2 is checked in the saved records.
    if (c.objType == 11) { EXPECT_EQ(obj->Record()->GetCheckState(), 1); }
    row += 2;
  }
  const std::string saved = folder.File("controls.xls");
  book.File.Save(FromUtf8(saved));
  const std::string shapes = RunPython(saved, kShapes);
  // The types appear in the order of adding: three arrows, then the nine controls. This shows that
  // each kind got its own OBJ type.
  EXPECT_NE(shapes.find("objs [20, 20, 20, 11, 12, 19, 14, 20, 18, 16, 17, 7]"), std::string::npos) << shapes;
  // Scroll settings and list selection type as the records hold them, read by another program.
  const std::string scroll = RunPython(saved, testing::kXlsRecordsImport + R"(for r in xls.records(sys.argv[1]):
    if r.id == xls.OBJ:
        kind = struct.unpack_from('<H', r.body, 4)[0]
        for ft, cb, q in xls.obj_parts(r.body):
            if ft == 0x0C: print(kind, 'scroll', struct.unpack_from('<7H', r.body, q + 8))
            if ft == 0x13 and kind == 18: print(kind, 'list flags', hex(struct.unpack_from('<H', r.body, q + 10)[0]))
)");
  // The settings 1, 50, 2, 10 and 16 come back as the second to fifth and the seventh number, so a
  // swapped field would show.
  EXPECT_NE(scroll.find("16 scroll (1, 1, 50, 2, 10, 0, 16)"), std::string::npos) << scroll;
  // The selection type stands in the flags from bit 4 on, so the state 2 is read as 2 << 4 = 0x20.
  EXPECT_NE(scroll.find("18 list flags 0x20"), std::string::npos) << scroll;
}

// A reference to one cell (0-based) or to the block of a column, as a control's formula.
TParsedTokenList CellTokens(int32_t row, int32_t col, int32_t lastRow = -1) {
  std::vector<TTokenPtr> tokens;
  // A negative last row asks for a single cell, so the default argument makes a one-cell
  // reference. Otherwise the area covers one column from row to lastRow.
  if (lastRow < 0) tokens.emplace_back(new TRefToken(0x24, row, col, false, false));
  else
    tokens.emplace_back(new TAreaToken(0x25, AllAbsolute(row, col, lastRow, col)));
  // The token pointers are moved into the list, which owns them from here on.
  return TParsedTokenList(std::move(tokens));
}

TEST(NewObjects, FormControlsKeepTheirKindStateAndLinkedCellForLibreOffice) {
  TTempFolder folder;
  TBook book;
  // These calls are 1-based and fill A1 to A4, while CellTokens is 0-based: rows 0 to 3 of column
  // 0 are the same cells.
  for (int32_t row = 1; row <= 4; ++row) book.File.SetCellValue(row, 1, TCellValue::CreateString(u"Valik"), -1);
  TDrawing& drawing = book.Drawing();
  // Each control over rows row1 to row2, columns D to F; its OBJ data.
  const auto add = [&](TObjTemplate kind, int32_t objType, int32_t row1, int32_t row2, const char16_t* name,
                       int32_t state) {
    const int32_t index =
        drawing.AddFormControl(book.Context(), kind, Cells(row1, 4, row2, 6), name, nullptr, state);
    // The index is asked together with the expected object type, and the OBJ it returns stays in
    // the drawing's ownership.
    return drawing.FindControl(index, u"", objType);
  };
  // The control's linked cell: column C of the row (0-based).
  const auto link = [&](TMsObj* control, int32_t row) {
    // Which part of the record holds the link depends on the kind of control, so the control is
    // asked for it. The column is 2, so link(control, 4) points to C5.
    control->Record()->SetFormula(control->GetLinkFt(), CellTokens(row, 2));
  };
  // A linked control shows its cell, which the workbook object writes beside its state.
  link(add(TObjTemplate::CheckBox, 11, 1, 2, u"Nõus", 1), 0);
  // Row 1, column 3 is C1, the check box's linked cell. It is given the value that matches the
  // control's state of 1.
  book.File.SetCellValue(1, 3, TCellValue::CreateBoolean(true), -1);
  // The group box holds both buttons; the group's cell is the first button's.
  add(TObjTemplate::GroupBox, 19, 3, 9, u"Suurus", 0);
  // The link goes to the first button alone, at C3. The second button is added without one.
  link(add(TObjTemplate::RadioButton, 12, 4, 5, u"Väike", 0), 2);
  add(TObjTemplate::RadioButton, 12, 6, 7, u"Suur", 0);
  int32_t position = 0;
  // Index 3 is the second button, after the check box, the group box and the first button. The
  // position that comes back is its place within the group, counted from 1, so it is 2.
  drawing.SetRadioButtonState(3, u"", true, position);
  EXPECT_EQ(position, 2);
  TMsObj* combo = add(TObjTemplate::ComboBox, 20, 11, 12, u"Valikud", 0);
  link(combo, 4);
  // The listed cells go into the list data part, apart from the link: A1 to A4 are the choices and
  // C5 the linked cell.
  combo->Record()->SetFormula(kFtLbsData, CellTokens(0, 0, 3));
  TComboBoxProperties selection;
  selection.SelectedIndex = 3;
  combo->SetComboBoxProperties(selection);
  TMsObj* spinner = add(TObjTemplate::Spinner, 16, 13, 14, u"Loendur", 0);
  link(spinner, 6);
  // The range of 1 to 20 is set before the value, so that the 9 below lies inside a range that is
  // already there.
  spinner->SetSpinProperties(CreateSpinProperties(1, 20, 2, 5, 16));
  spinner->SetSpinValue(9);
  add(TObjTemplate::ScrollBar, 17, 15, 16, u"Liugur", 0);
  add(TObjTemplate::ListBox, 18, 17, 19, u"Loend", 0);
  add(TObjTemplate::Label, 14, 20, 21, u"Silt", 0);
  add(TObjTemplate::Button, 7, 22, 23, u"Nupp", 0);
  const std::string saved = folder.File("lo-controls.xls");
  book.File.Save(FromUtf8(saved));
  // Kind, name, caption, state or value, linked cell, listed cells: the buttons' empty cell selects none.
  EXPECT_EQ(OpenDocumentControlsOf(folder, saved, "lo-controls.ods"),
            "checkbox Nõus - checked Sheet1.C1 -\n"
            "frame Suurus - - - -\n"
            "radio Väike - - Sheet1.C3 -\n"
            "radio Suur - - - -\n"
            "listbox Valikud - - Sheet1.C5 Sheet1.A1:Sheet1.A4\n"
            "value-range Loendur - 9 Sheet1.C7 -\n"
            "value-range Liugur - 0 - -\n"
            "listbox Loend - - - -\n"
            "fixed-text Silt - - - -\n"
            "button Nupp - - - -\n");
}

// The header and footer pictures' drawing: each shape's name and picture kind, from the HFPicture
// records of the first sheet (the records after the sheet's BOF).
const std::string kHeaderPictures = testing::kXlsRecordsImport + R"(for _, pre, rid, body in xls.escher(xls.header_drawing(xls.records(sys.argv[1]), 1)):
    if rid == 0xF00B:
        name = xls.options(body, pre >> 4).get(0x380)
        if name is not None: print('picture', xls.text(name))
    if rid == 0xF010: print('size', struct.unpack_from('<II', body, 0))
)";

TEST(NewObjects, HeaderAndFooterPicturesBySectionAndPageKind) {
  TTempFolder folder;
  TBook book;
  // Header pictures have a drawing and a group of their own, apart from the sheet's objects, so
  // this group must be passed and not the DrawingGroup.
  TDrawing& header = book.File.Workbook().Sheets[0]->HeaderDrawing;
  TDrawingGroup* group = &book.File.Workbook().Globals().HeaderImageGroup;
  const Bytes red = PngOf(folder, "red"), blue = PngOf(folder, "blue");
  const auto sized = [](int64_t width, int64_t height) {
    IHeaderOrFooterImageProperties properties = CreateHeaderOrFooterImageProperties();
    properties->SetAnchor(InitObjectExtent(width, height));
    return properties;
  };
  // The first number is the kind of page (0 all, 1 first, 2 even) and the second the section (0
  // "LH", 2 "RH", 3 "LF", 4 "CF"). The shape's name joins the section with the kind, so 1 and 4
  // give "CFFIRST".
  header.SetHeaderFooterImage(group, 0, 0, sized(100, 50).get(), TXlsImgType::Png, red);   // "LH"
  header.SetHeaderFooterImage(group, 1, 4, sized(200, 80).get(), TXlsImgType::Png, blue);  // "CF" + "FIRST"
  header.SetHeaderFooterImage(group, 2, 2, sized(10, 10).get(), TXlsImgType::Png, red);    // "RH" + "EVEN"
  // Replaced: the picture and the size change, the shape stays.
  header.SetHeaderFooterImage(group, 0, 0, sized(120, 60).get(), TXlsImgType::Png, blue);
  // Both numbers must match: this removes "RHEVEN" and leaves the other two, as the count below
  // shows.
  header.DeleteHeaderFooterImage(2, 2);
  EXPECT_EQ(header.ObjectCount(), 2);
  TMemoryStream picture;
  EXPECT_EQ(header.GetHeaderFooterImage(0, 0, picture), TXlsImgType::Png);
  // The bytes must be those of the second picture set for this place, so the replacement reached
  // the store and not only the size.
  EXPECT_EQ(picture.Bytes(), blue);
  // A place without a picture answers with the type Unknown and throws no error.
  EXPECT_EQ(header.GetHeaderFooterImage(2, 2, picture), TXlsImgType::Unknown);
  ASSERT_NE(header.GetHeaderFooterImageProperties(1, 4), nullptr);
  EXPECT_EQ(header.GetHeaderFooterImageProperties(1, 4)->GetAnchor().Width, 200);
  EXPECT_EQ(header.GetHeaderFooterImageProperties(0, 3), nullptr);  // "LF": none
  // A page kind of no meaning stands for all pages: "LH".
  ASSERT_NE(header.GetHeaderFooterImageProperties(5, 0), nullptr);
  // The height 60 belongs to the replaced size (120 by 60), which shows that kind 5 found the same
  // shape as kind 0.
  EXPECT_EQ(header.GetHeaderFooterImageProperties(5, 0)->GetAnchor().Height, 60);
  // Equal pictures share one store entry: red is gone with the deleted one, blue is shown twice.
  EXPECT_EQ(group->GetBlipStore()->Children.GetCount(), 1);
  const std::string saved = folder.File("header.xls");
  book.File.Save(FromUtf8(saved));
  // Replacing kept the shape, so "LH" is still first in the file, now with its new size.
  EXPECT_EQ(RunPython(saved, kHeaderPictures), "picture LH\nsize (120, 60)\npicture CFFIRST\nsize (200, 80)\n");
}

// The filter's arrows: for each host-control shape the columns and rows of its anchor (0-based),
// and the list type of each drop-down OBJ.
const std::string kFilterArrows = testing::kXlsRecordsImport + R"(every, arrows, lists = xls.records(sys.argv[1]), [], []
for r in every:
    if r.id == xls.OBJ and struct.unpack_from('<H', r.body, 4)[0] == 20:
        for ft, cb, q in xls.obj_parts(r.body):
            if ft == 0x13:
                cbfmla = struct.unpack_from('<H', r.body, q + 4)[0]
                lists.append(r.body[q + 6 + cbfmla + 5])
for _, children in xls.shapes(xls.drawing(every)):
    kind, anchor = 0, None
    for cpre, cid, body in children:
        if cid == 0xF00A: kind = cpre >> 4
        if cid == 0xF010: anchor = struct.unpack_from('<9H', body, 0)
    if kind == 201: arrows.append('cols %d-%d rows %d-%d flags %d' % (anchor[1], anchor[5], anchor[3], anchor[7], anchor[0]))
for a in arrows: print(a)
print('list types', lists)
)";

TEST(NewObjects, AutoFilterArrowsStandOverEachColumnSpanOfTheHeaderRow) {
  struct Case {
    const char* what;
    // The change runs after the filter is set and before the save, so a case tests how existing
    // arrows follow an edit.
    std::function<void(TXlsFile&)> change;
    const char* arrows;
  };
  const std::vector<Case> cases = {
      {"a merged block of the header row gets one arrow", [](TXlsFile&) {},
       "cols 0-1 rows 0-1 flags 1\ncols 1-3 rows 0-1 flags 1\ncols 3-4 rows 0-1 flags 1\nlist types [3, 3, 3]\n"},
      {"columns inserted into the header row: the arrows are built again",
       [](TXlsFile& book) {
         // The two columns copied as a pattern go in before column 2, which moves the merged block
         // from columns 2 to 3 to columns 4 to 5. The four filter columns become six, and the two
         // new ones are not merged, so they get an arrow each: 1 + 2 + 1 (the block) + 1 = 5.
         book.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 3), 1, 2, 1, TVxlInsertMode::WholeColsRight,
                                 TRangeCopyMode::CopyNone);
       },
       "cols 0-1 rows 0-1 flags 1\ncols 1-2 rows 0-1 flags 1\ncols 2-3 rows 0-1 flags 1\ncols 3-5 rows 0-1 flags 1\n"
       "cols 5-6 rows 0-1 flags 1\nlist types [3, 3, 3, 3, 3]\n"},
      {"the filter removed takes its arrows", [](TXlsFile& book) { book.RemoveAutoFilter(); }, "list types []\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TBook book;
    book.File.MergeCells(1, 2, 1, 3);
    // The filter covers columns 1 to 4 of row 1. Columns 2 and 3 were merged first, so three
    // arrows are made. An anchor ends at the start of the next column: the block, 0-based columns
    // 1 and 2, is written as 1-3.
    book.File.SetAutoFilter(1, 1, 4);
    c.change(book.File);
    const std::string saved = folder.File("filter.xls");
    book.File.Save(FromUtf8(saved));
    // The whole output is compared, so an arrow too many fails the test as well as a missing one.
    // With the filter removed, the list types must be empty too.
    EXPECT_EQ(RunPython(saved, kFilterArrows), c.arrows);
  }
}

// ---- fill and line ----------------------------------------------------------------------------------

struct TTable {
  // The caches stand before the table because the table gets a pointer to the group cache and
  // members are destroyed in reverse order.
  TEscherDwgCache Cache;
  TEscherDwgGroupCache GroupCache;
  std::unique_ptr<TEscherOPTRecord> Opt;
  TTable() {
    Cache.OptByNameCache = std::make_unique<TEscherOptByNameCache>();
    // The table has no parent shape and no drawing cache, so what is read from it must come from
    // its own properties and what is kept beside them.
    Opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader::Init(3, 0xF00B, 0), nullptr, nullptr, &GroupCache);
  }
};

// Colours are written 0xRRGGBB here, with red in the high byte. Raw property values in the tests
// below are the other way round, with red in the low byte.
TDrawingGradientStops Stops(std::initializer_list<std::pair<uint32_t, double>> stops) {
  TDrawingGradientStops result;
  for (const auto& [rgb, position] : stops)
    result.push_back(TDrawingGradientStop::Create(TDrawingColor::FromRgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)), position));
  return result;
}

std::string ShowStops(IDrawingWorkbook* workbook, const IFillStyle& fill) {
  const auto* gradient = fill ? fill->As<TGradientFill>() : nullptr;
  // A missing fill or one of another kind gives this text, so a wrong result fails a comparison
  // and does not crash the test.
  if (!gradient) return "not a gradient";
  std::string out;
  for (const TDrawingGradientStop& stop : gradient->GetStops()) {
    const TUIColor c = stop.Color.ToUIColor(workbook->GetColorContext());
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x/%d@%g ", c.R(), c.G(), c.B(), c.A(), stop.Position());
    out += text;
  }
  return out;
}

TEST(ShapeFillAndLine, GradientsAreWrittenAsFillPropertiesAndReadBack) {
  TBook book;
  IDrawingWorkbook* workbook = &book.File.DrawingWorkbook();
  struct Case {
    const char* what;
    double angle;
    TDrawingGradientStops stops;
    // The property is a 16.16 number, so 45 degrees is 45 << 16. It is compared as a 64-bit value,
    // with -1 as the answer for an absent property.
    int64_t angleProperty;  // -1: none written
    const char* readBack;
  };
  // The written angle is 90 less the gradient's: 0 becomes 90, 45 stays 45, and 90 becomes 0,
  // which is the default and is left out.
  const std::vector<Case> cases = {
      {"90 degrees writes no angle", 90, Stops({{0xFF0000, 0}, {0x0000FF, 1}}), -1, "ff0000/255@0 0000ff/255@1 "},
      {"0 degrees writes 90", 0, Stops({{0xFF0000, 0}, {0x0000FF, 1}}), 90 << 16, "ff0000/255@0 0000ff/255@1 "},
      {"three stops write the shade colours", 45, Stops({{0xFF0000, 0}, {0x00FF00, 0.5}, {0x0000FF, 1}}), 45 << 16,
       "ff0000/255@0 00ff00/255@0.5 0000ff/255@1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTable table;
    table.Opt->SetFill(workbook,
                       CreateShapeFill(true, CreateGradientFill({}, true, TFlipMode::None, c.stops,
                                                                TDrawingLinearGradient::Create(c.angle, false))),
                       0);
    EXPECT_EQ(table.Opt->GetIntProperty(0x180, 0), 7);
    EXPECT_EQ(int64_t(table.Opt->GetIntProperty(0x18B, -1)), c.angleProperty);
    // Setting a fill also keeps the fill itself beside the properties. Without this line the check
    // below would get that one back and say nothing about the properties.
    table.Opt->Kept = {};  // read from the properties alone
    EXPECT_EQ(ShowStops(workbook, table.Opt->GetFill(workbook)->GetFill()), c.readBack);
  }
}

TEST(ShapeFillAndLine, PropertiesAloneReadAsFillsAndColours) {
  TBook book;
  IDrawingWorkbook* workbook = &book.File.DrawingWorkbook();
  // Shade colours: count, count, 8, then colour and 16.16 position per element.
  const auto shades = [](std::initializer_list<std::pair<uint32_t, uint32_t>> elements, size_t cut = 0) {
    // A shade array has a 6-byte head: the count twice, then the element size of 8. A position of
    // 0x8000 is 0.5.
    Bytes bytes(6, 0);
    PutUInt16At(bytes, 0, uint16_t(elements.size()));
    PutUInt16At(bytes, 2, uint16_t(elements.size()));
    PutUInt16At(bytes, 4, 8);
    for (const auto& [color, position] : elements) {
      // The array grows by one element, and both halves are then written at its new end: the
      // colour 8 bytes and the position 4 bytes before it.
      bytes.resize(bytes.size() + 8);
      PutUInt32At(bytes, bytes.size() - 8, color);
      PutUInt32At(bytes, bytes.size() - 4, position);
    }
    // The cut comes off the end after the counts are written, so the head promises more than is
    // there: with a cut of 3, one element is promised and 5 of its 8 bytes remain.
    bytes.resize(bytes.size() - cut);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int64_t>> numbers;
    Bytes shadeColors;
    const char* expected;
  };
  // Two results come from arithmetic. The back colour 0x0000C8 is a red of 200, and half of it is
  // 100, hex 64, so the fill shows 640000. The opacity 0x8000 is 32768 / 65536 = 0.5, which gives
  // an alpha of 128 of 255; the shade colour takes it over, while the back colour stays at 255.
  const std::vector<Case> cases = {
      {"no fill property: white, shown by the filled bit", {{0x1BF, 0x100010}}, {}, "solid ffffff/255 shown"},
      {"a pattern fill from properties alone shows nothing", {{0x180, 1}, {0x1BF, 0x100010}}, {}, "none hidden"},
      {"a fill colour referring to itself ends transparent black", {{0x181, 0x100000F0}, {0x1BF, 0x100010}}, {},
       "solid 000000/0 shown"},
      {"a derived colour darkens the fill back colour by half",
       {{0x181, 0x108001F5}, {0x183, 0x0000C8}, {0x1BF, 0x100010}}, {}, "solid 640000/255 shown"},
      // Colour values hold red in their low byte: 0x0000FF is red, 0xFF0000 blue. At the default
      // focus (0) the fill colour comes first.
      {"one shade colour takes the first colour's opacity",
       {{0x180, 7}, {0x181, 0x0000FF}, {0x182, 0x8000}, {0x183, 0xFF0000}}, shades({{0x00FF00, 0x8000}}),
       "ff0000/128@0 00ff00/128@0.5 0000ff/255@1 "},
      {"a shade array cut short has no elements", {{0x180, 7}, {0x181, 0x0000FF}, {0x183, 0xFF0000}},
       shades({{0x00FF00, 0x8000}}, 3), "ff0000/255@0 0000ff/255@1 "},
      {"focus -50 reverses the colours and mirrors the stops around 0.5",
       {{0x180, 7}, {0x181, 0x0000FF}, {0x183, 0xFF0000}, {0x18C, -50}}, {},
       "ff0000/255@0 0000ff/255@0.5 ff0000/255@1 "},
      {"focus 100 keeps the back colour first", {{0x180, 7}, {0x181, 0x0000FF}, {0x183, 0xFF0000}, {0x18C, 100}}, {},
       "0000ff/255@0 ff0000/255@1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTable table;
    for (const auto& [id, value] : c.numbers) table.Opt->SetIntProperty(id, int32_t(value));
    // The shade colours are set only where a case has some, so the other gradients are built from
    // the fill and back colours alone.
    if (!c.shadeColors.empty()) table.Opt->SetComplexData(0x197, c.shadeColors);
    const IShapeFill fill = table.Opt->GetFill(workbook);
    // The reference may point into the fill, so the fill is held in a local of its own until the
    // texts are made.
    const IFillStyle& style = fill->GetFill();
    std::string shown;
    if (const auto* solid = style->As<TSolidFill>()) {
      const TUIColor color = solid->GetColor().ToUIColor(workbook->GetColorContext());
      char text[40];
      std::snprintf(text, sizeof text, "solid %02x%02x%02x/%d %s", color.R(), color.G(), color.B(), color.A(),
                    fill->GetHasFill() ? "shown" : "hidden");
      shown = text;
    } else if (style->GetFillKind() == TFillStyleType::NoFill) {
      shown = std::string("none ") + (fill->GetHasFill() ? "shown" : "hidden");
    } else {
      // What is neither solid nor empty goes to ShowStops, which names a fill that is not a
      // gradient, so an unexpected kind still gives a readable failure.
      shown = ShowStops(workbook, style);
    }
    EXPECT_EQ(shown, c.expected);
  }
}

TEST(ShapeFillAndLine, LinesAreWrittenWithTheirWidthDashingAndArrowsAndReadBack) {
  TBook book;
  IDrawingWorkbook* workbook = &book.File.DrawingWorkbook();
  TTable table;
  table.Opt->SetLine(workbook,
                     CreateShapeLine(true, CreateLineStyleFull(CreateSolidFill(TDrawingColor::FromRgb(0x12, 0x34, 0x56)),
                                                               38100, {}, {}, {}, TLineDashing::DashGEL, {},
                                                               TLineArrow::Create(TArrowStyle::Triangle, TArrowLen::Large,
                                                                                  TArrowWidth::Small),
                                                               {})),
                     0);
  // The colour 123456 is stored with its red byte lowest, as 0x563412. The one arrow has style 1
  // at 0x1D0, its small width as 0 at 0x1D2 and its large length as 2 at 0x1D3. The other end was
  // given no arrow, so 0x1D1 must be absent, which the default of -1 shows.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {0x1C0, 0x563412}, {0x1CB, 38100}, {0x1CE, 6}, {0x1D0, 1}, {0x1D2, 0}, {0x1D3, 2}, {0x1D1, -1}, {0x1FF, 0x80008}};
  for (const auto& [id, value] : expected) EXPECT_EQ(table.Opt->GetIntProperty(id, -1), value) << std::hex << id;
  // As with the fills, the kept line is dropped so that width and dashing are read from the
  // properties.
  table.Opt->Kept = {};
  const IShapeLine line = table.Opt->GetLine(workbook);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetWidth(workbook), 38100);
  EXPECT_EQ(line->GetDashing(workbook), TLineDashing::DashGEL);
  // A line of no fill clears the line bit: no line reads back.
  table.Opt->SetLine(workbook, CreateShapeLine(true, CreateLineStyle(CreateNoFill())), 0);
  table.Opt->Kept = {};
  // The same table is used again, so the width and dashing of the first line do not make a line by
  // themselves once the line bit is off.
  EXPECT_EQ(table.Opt->GetLine(workbook), nullptr);
  // Of the earlier 0x80008, the bit 0x8 is the line's value and 0x80000 says that the value is
  // set. The value is cleared and the mark stays, so the table states "no line" and does not leave
  // it to a default.
  EXPECT_EQ(table.Opt->GetIntProperty(0x1FF, 0), 0x80000);
}

}  // namespace
}  // namespace Vexilo
