// The drawing part of a sheet read into object properties: the anchors placed on the sheet's
// rows and columns, the shape tree (shapes, groups, pictures, connectors, graphic frames) with
// the names, texts and links of its shapes, and the faults that refuse a part.
#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/drawing/UniformSheet.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

namespace Vexilo {
namespace {

// Only the opening tag: ReadDrawing appends the anchors and the closing tag. A fragment may use
// the prefixes xdr, a, r and c because they are declared here; any other prefix needs its
// declaration added.
const std::string kDrawingRoot =
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";

// Charts by relationship id: each id asked for is listed, and answered with a chart space.
class TListedCharts final : public IDrawingChartSource {
 public:
  // The answer is never null, so a frame whose chart was asked for can be told from other frames
  // by its ChartSpace, with no chart part behind it.
  std::shared_ptr<TXlsxChartSpace> LoadChart(const std::u16string& id) override {
    Asked.push_back(ToUtf8(id));
    return std::make_shared<TXlsxChartSpace>();
  }
  // Ids in the order the loader asked for them, repeats included, so a test can check both which
  // frames asked and how often.
  std::vector<std::string> Asked;
};

// Runs the loader over a whole part built in memory from the given anchors. No picture source is
// passed, and charts stays null unless a test is about chart frames. The stream, the reader and
// the loader are gone when the objects are returned, so what a test inspects has to live in the
// objects themselves. An error thrown by the reading passes through to the caller, which the
// refusal test relies on.
std::vector<TXlsxDrawingObject> ReadDrawing(const std::string& anchors, IDrawingChartSource* charts = nullptr) {
  const std::string text = kDrawingRoot + anchors + "</xdr:wsDr>";
  TMemoryStream stream(TBytes(text.begin(), text.end()));
  TXmlReader reader(stream);
  TXlsxDrawingLoader loader(reader);
  testing::UniformSheet sizes;  // columns of 56 pixels, rows of 20
  std::vector<TXlsxDrawingObject> objects;
  loader.ReadSheetDrawing(&sizes, false, charts, objects);
  return objects;
}

// The tail of an anchor: the smallest shape with an id, followed by the anchor's client data. It
// goes last, after the corners or the size.
const std::string kShape =
    "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Box\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>"
    "<xdr:clientData/>";

// One corner of an anchor, with its offsets in EMU. The column comes first here, as in the XML,
// while the expected lists below put the row first: Marker("from", 1, 0, 2, 0) is read as Row1 2,
// Col1 1.
std::string Marker(const std::string& name, int col, int colOff, int row, int rowOff) {
  return "<xdr:" + name + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" + std::to_string(colOff) +
         "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" + std::to_string(rowOff) +
         "</xdr:rowOff></xdr:" + name + ">";
}

TEST(XlsxDrawingPart, AnchorsArePlacedOnTheSheet) {
  struct TCase {
    const char* what;
    std::string anchor;
    std::vector<int32_t> expected;  // Row1, Col1, Row2, Col2, anchor type, anchor kind; empty: no anchor
  };
  // At 9525 EMU to a pixel, 914400 is 96 pixels: four rows of 20 and 16 pixels of row 4, one
  // column of 56 and 40 pixels of column 1, hence the corner 4, 1. The size 533400 by 190500 is 56
  // by 20 pixels, exactly one cell, and its end is expected in that same cell rather than at
  // offset 0 of the next.
  const TCase cases[] = {
      {"an absolute anchor at the origin spans 96 x 96 pixels from A1 (5 rows of 20, 1 column of 56 and 40 more)",
       "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"914400\" cy=\"914400\"/>" + kShape +
           "</xdr:absoluteAnchor>",
       {0, 0, 4, 1, 3, 0}},
      {"a one-cell anchor moves without sizing, whatever editAs says; one cell wide and high, it ends in its cell",
       "<xdr:oneCellAnchor editAs=\"twoCell\">" + Marker("from", 1, 0, 2, 0) +
           "<xdr:ext cx=\"533400\" cy=\"190500\"/>" + kShape + "</xdr:oneCellAnchor>",
       {2, 1, 2, 1, 2, 1}},
      {"a one-cell anchor of no size still has its place: it starts and ends in its cell",
       "<xdr:oneCellAnchor>" + Marker("from", 1, 0, 2, 0) + "<xdr:ext cx=\"0\" cy=\"0\"/>" + kShape +
           "</xdr:oneCellAnchor>",
       {2, 1, 2, 1, 2, 1}},
      {"a one-cell anchor of a negative size has none",
       "<xdr:oneCellAnchor>" + Marker("from", 1, 0, 2, 0) + "<xdr:ext cx=\"533400\" cy=\"-1\"/>" + kShape +
           "</xdr:oneCellAnchor>",
       {}},
      {"a two-cell anchor keeps its corners, from row 0", "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 0, 0) +
                                                              Marker("to", 3, 0, 7, 0) + kShape + "</xdr:twoCellAnchor>",
       {0, 0, 7, 3, 0, 2}},
      {"editAs oneCell keeps the size", "<xdr:twoCellAnchor editAs=\"oneCell\">" + Marker("from", 0, 0, 0, 0) +
                                            Marker("to", 3, 0, 7, 0) + kShape + "</xdr:twoCellAnchor>",
       {0, 0, 7, 3, 2, 2}},
      {"editAs absolute keeps the place", "<xdr:twoCellAnchor editAs=\"absolute\">" + Marker("from", 0, 0, 0, 0) +
                                              Marker("to", 3, 0, 7, 0) + kShape + "</xdr:twoCellAnchor>",
       {0, 0, 7, 3, 3, 2}},
      {"a corner the kind does not use is passed over",
       "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 0, 0) + Marker("to", 3, 0, 7, 0) +
           "<xdr:ext cx=\"1\" cy=\"1\"/><xdr:pos x=\"1\" y=\"1\"/>" + kShape + "</xdr:twoCellAnchor>",
       {0, 0, 7, 3, 0, 2}},
  };
  for (const TCase& c : cases) {
    const std::vector<TXlsxDrawingObject> objects = ReadDrawing(c.anchor);
    // An anchor without a usable place must still yield its object, so the count is one for every
    // case, and objects[0] below depends on it.
    ASSERT_EQ(objects.size(), 1u) << c.what;
    const TClientAnchor& a = objects[0].Properties->GetAnchor();
    // An anchor without a value becomes an empty list, which equals the empty expectation of the
    // negative size; its fields are not looked at.
    const std::vector<int32_t> got =
        a.HasValue() ? std::vector<int32_t>{a.Row1, a.Col1, a.Row2, a.Col2, a.AnchorType, a.DrawingAnchorKind}
                     : std::vector<int32_t>{};
    EXPECT_EQ(got, c.expected) << c.what;
  }
  // 96 pixels: five rows of 20 less 4, one column of 56 and 40 of the next.
  const TClientAnchor origin = ReadDrawing(cases[0].anchor)[0].Properties->GetAnchor().ShiftDown();
  // The same uniform sizes that ReadDrawing placed the anchor with. With other row heights or
  // column widths the corners would measure to something other than 96 pixels.
  testing::UniformSheet sizes;
  double height = 0, width = 0;
  origin.CalcObjectSize(sizes, height, width);
  // Rounded because the sizes come back as doubles. The L suffix gives both pairs the type long,
  // which std::lround returns.
  EXPECT_EQ(std::make_pair(std::lround(height), std::lround(width)), std::make_pair(96L, 96L));
}

// One part holds all the kinds, so the order of the objects and the skipping of what is unknown
// are checked together with the properties of each shape.
TEST(XlsxDrawingPart, ShapesGroupsPicturesAndFrames) {
  TListedCharts charts;
  const std::vector<TXlsxDrawingObject> objects = ReadDrawing(
      "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 0, 0) + Marker("to", 2, 0, 2, 0) +
          "<xdr:sp macro=\"[0]!Go\" fPublished=\"1\"><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"Kast\" descr=\"alt\" "
          "hidden=\"1\"><a:hlinkClick r:id=\"rId4\"/></xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:p><a:r><a:t>Tere"
          "</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData fPrintsWithSheet=\"0\"/></xdr:twoCellAnchor>"
          "<xdr:unknown/>"
          "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 0, 0) + Marker("to", 2, 0, 2, 0) +
          "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"4\" name=\"Rühm\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
          "<xdr:grpSpPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/><a:chOff x=\"5\" y=\"6\"/>"
          "<a:chExt cx=\"7\" cy=\"8\"/></a:xfrm></xdr:grpSpPr>"
          "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"5\" name=\"Pilt\"/><xdr:cNvPicPr preferRelativeResize=\"0\">"
          "<a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:spPr/></xdr:pic>"
          "<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id=\"6\" name=\"Joon\"/></xdr:nvCxnSpPr></xdr:cxnSp>"
          "<xdr:somethingElse/></xdr:grpSp><xdr:clientData/></xdr:twoCellAnchor>"
          "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 0, 0) + Marker("to", 2, 0, 2, 0) +
          "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"7\" name=\"Diagramm\"/><xdr:cNvGraphicFramePr>"
          "<a:graphicFrameLocks noChangeAspect=\"1\"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>"
          "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
          "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId9\"/></a:graphicData>"
          "</a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>"
          "<xdr:oneCellAnchor>" + Marker("from", 0, 0, 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/>"
          "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"8\" name=\"Tabel\"/></xdr:nvGraphicFramePr>"
          "<xdr:xfrm/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
          "<a:tbl/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:oneCellAnchor>",
      &charts);
  // Four anchors, four objects: the unknown element between the first two anchors adds none,
  // unlike the unknown child inside the group, which does count.
  ASSERT_EQ(objects.size(), 4u);

  const TObjectProperties& shape = *objects[0].Properties;
  EXPECT_EQ(ToUtf8(shape.GetShapeName()), "Kast");
  EXPECT_EQ(ToUtf8(shape.GetAltText()), "alt");
  EXPECT_TRUE(shape.Hidden);
  EXPECT_EQ(ToUtf8(shape.GetMacro()), "[0]!Go");
  EXPECT_TRUE(shape.GetPublished());
  // Printing is switched off by the client data, which stands beside the shape in the anchor and
  // not inside it. The same element says nothing of locking, so the next check expects the
  // default, locked.
  EXPECT_FALSE(shape.GetPrint());
  EXPECT_TRUE(shape.GetLocked());
  // The link is kept as XML with its relationship id unresolved; the loader was given nothing here
  // that could turn rId4 into an address.
  EXPECT_NE(ToUtf8(shape.ClickHyperlink.Xml).find("rId4"), std::string::npos);
  EXPECT_EQ(ToUtf8(shape.Text.GetText()), "Tere");

  // Every child of the group that is no part of it counts, the unknown one as an empty object.
  const TObjectProperties& group = *objects[1].Properties;
  EXPECT_EQ(group.GetShapeProperties()->GetObjectType(), 0);
  ASSERT_TRUE(group.Children);
  // The picture, the connector and the unknown element. The group's own nvGrpSpPr and grpSpPr are
  // not children, and a wrong count would make the indexes below invalid.
  ASSERT_EQ(group.Children->size(), 3u);
  EXPECT_EQ(ToUtf8((*group.Children)[0]->GetShapeName()), "Pilt");
  EXPECT_FALSE((*group.Children)[0]->GetPreferRelativeResize());
  EXPECT_TRUE((*group.Children)[0]->GetLockAspectRatio());
  EXPECT_EQ(ToUtf8((*group.Children)[1]->GetShapeName()), "Joon");
  EXPECT_EQ(ToUtf8((*group.Children)[2]->GetShapeName()), "");
  // A member has no cells of its own, since the sheet's anchor belongs to the outermost group.
  EXPECT_FALSE((*group.Children)[0]->GetAnchor().HasValue());
  ASSERT_TRUE(group.ChildOffset.HasValue());
  // The eight numbers of the group's xfrm all differ, so a 5 can come only from the x of chOff;
  // reading off instead would give 1.
  EXPECT_EQ(group.ChildOffset.Value.X.Emu, 5);

  // A chart frame loads its chart; a frame of anything else keeps its graphic whole.
  EXPECT_TRUE(objects[2].Properties->ChartSpace);
  EXPECT_TRUE(objects[2].Properties->GetLockAspectRatio());
  EXPECT_TRUE(objects[2].Properties->KeptGraphicXml.empty());
  // Exactly one request: the table's frame must not ask for a chart.
  EXPECT_EQ(charts.Asked, std::vector<std::string>{"rId9"});
  EXPECT_FALSE(objects[3].Properties->ChartSpace);
  // The search text stops after the element's name, so it matches whether the kept XML closes the
  // tag at once or adds attributes to it.
  EXPECT_NE(ToUtf8(objects[3].Properties->KeptGraphicXml).find("<a:tbl"), std::string::npos);
}

TEST(XlsxDrawingPart, PartsThatCannotBeReadAreRefused) {
  // Adds the client data itself, so the shapes passed in must not bring their own as kShape does.
  const auto anchored = [](const std::string& shape) {
    return "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 0, 0) + Marker("to", 2, 0, 2, 0) + shape +
           "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  // Bare nested groups, all opened and then all closed. They have neither names nor ids, and the
  // 60 deep case shows that this alone does not refuse a part, so the error of the deeper ones
  // comes from their depth.
  const auto groups = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<xdr:grpSp>";
    for (int i = 0; i < depth; ++i) xml += "</xdr:grpSp>";
    return xml;
  };
  struct TCase {
    const char* what;
    std::string shape;
    int32_t error;  // -1: read
  };
  // The limit is tested on both sides, 60 read and 61 refused. The case of 64 checks that going
  // further past the limit still gives the same error 4 and not another failure.
  for (const TCase& c : {
           TCase{"a shape without id", "<xdr:sp><xdr:nvSpPr><xdr:cNvPr name=\"x\"/></xdr:nvSpPr></xdr:sp>", 4},
           TCase{"a shape of id -1", "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"-1\"/></xdr:nvSpPr></xdr:sp>", 4},
           // As deep as the drawing layer's records hold groups, and one deeper.
           TCase{"groups 60 deep", groups(60), -1},
           TCase{"groups 61 deep", groups(61), 4},
           TCase{"groups 64 deep", groups(64), 4},
       })
    EXPECT_EQ(testing::ErrorOf([&] { ReadDrawing(anchored(c.shape)); }), c.error) << c.what;
}

// Every picture a blip names reads as a few bytes.
class TAnyPicture final : public IBlipPictureSource {
 public:
  // Succeeds whatever the name, so every blip ends up with a picture fill. The test below asks
  // only whether there is one, so the bytes need not form a whole image.
  bool ReadPicture(const std::u16string&, std::vector<uint8_t>& data, std::u16string& name,
                   std::u16string& contentType) override {
    data = {0x89, 'P', 'N', 'G'};
    name = u"/xl/media/image1.png";
    contentType = u"image/png";
    return true;
  }
};

// The pictures and charts of the real drawings start at the cells where openpyxl finds them.
TEST(XlsxDrawingPart, RealDrawingsPlacePicturesAndChartsWhereOpenpyxlDoes) {
  std::string ours;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(VEXILO_TEST_DATA_DIR "/real/xlsxwriter")) {
    const std::string name = entry.path().filename().string();
    if (!(name.starts_with("image") || name.starts_with("chart_") || name.starts_with("textbox"))) continue;
    files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps the text, and so a failure message,
  // the same from run to run. Both our lines and openpyxl's follow this list.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    TMemoryStream stream(testing::FileBytes(path));
    TPackageReader package(stream);
    std::vector<std::string> cells;
    // Drawing parts are taken by number from 1 up to the first one missing, without going through
    // the sheets. A gap in the numbering would end the loop early and show up as cells that only
    // openpyxl has.
    for (int n = 1; package.PartExists(u"/xl/drawings/drawing" + FromUtf8(std::to_string(n)) + u".xml"); ++n) {
      auto part = package.OpenPart(u"/xl/drawings/drawing" + FromUtf8(std::to_string(n)) + u".xml");
      TXmlReader reader(part->Stream());
      // The picture and chart sources are handed over by address, so they are declared in the same
      // scope as the loader that uses them.
      TAnyPicture pictures;
      TListedCharts charts;
      TXlsxDrawingLoader loader(reader, &pictures);
      testing::UniformSheet sizes;
      std::vector<TXlsxDrawingObject> objects;
      loader.ReadSheetDrawing(&sizes, false, &charts, objects);
      for (const TXlsxDrawingObject& object : objects) {
        const TObjectProperties& p = *object.Properties;
        // Text boxes and other plain shapes are dropped, because the script lists just a sheet's
        // images and charts.
        if (!p.GetPictureFill() && !p.ChartSpace) continue;
        cells.push_back(std::to_string(p.GetAnchor().Row1) + "," + std::to_string(p.GetAnchor().Col1));
      }
    }
    // Parts come in number order here and sheet by sheet in the script, so both sides sort. They
    // sort as text, which puts "10,4" before "8,4" in C++ and Python alike.
    std::sort(cells.begin(), cells.end());
    ours += path.filename().string() + ":";
    // The space goes before each cell, matching the script's join, so a file without pictures or
    // charts gives its name and a colon on both sides.
    for (const std::string& cell : cells) ours += " " + cell;
    ours += "\n";
  }
  const std::string theirs = testing::RunOpenpyxl(files, R"(
import os
for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    cells = []
    for sheet in book.worksheets:
        for item in sheet._images + sheet._charts:
            start = item.anchor._from
            cells.append("%d,%d" % (start.row, start.col))
    print(os.path.basename(path) + ":" + "".join(" " + c for c in sorted(cells)))
)");
  EXPECT_EQ(ours, theirs);
  // Two empty texts would be equal too. A known picture, starting in row 8 and column 4 counted
  // from 0 (cell E9), proves that files were found and read.
  EXPECT_NE(ours.find("image01.xlsx: 8,4"), std::string::npos) << ours;
}

}  // namespace
}  // namespace Vexilo
