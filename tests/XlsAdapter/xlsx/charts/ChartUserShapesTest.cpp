// The shapes a chart draws over itself (the user shapes of its chart part): read into the drawing
// that shows the chart and written back as a chart drawing part of their own, in the "cdr" prefix,
// with their anchors, texts, groups and pictures; a copied sheet's chart gets its own. User shapes
// holding what the drawing layer cannot place stay their part as it was read. Checked through
// python3-openpyxl (the chart still reads the same) and python's zipfile (the chart drawing part,
// its relationships and the picture's bytes), every part through xmllint.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;

const std::string kCdr = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(VEXILO_FIXTURES_DIR) / "real" / "xlsxwriter" / name;
}

std::string Shape(const std::string& name, int id, const std::string& inner = "") {
  return "<cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr><a:xfrm><a:off x=\"" + std::to_string(id * 1000) +
         "\" y=\"0\"/><a:ext cx=\"900\" cy=\"500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
         "</cdr:spPr>" + inner + "</cdr:sp>";
}

std::string RelativeAnchor(const std::string& content, const std::string& from = "0.1", const std::string& to = "0.4") {
  return "<cdr:relSizeAnchor xmlns:cdr=\"" + kCdr + "\"><cdr:from><cdr:x>" + from + "</cdr:x><cdr:y>0.05</cdr:y>"
         "</cdr:from><cdr:to><cdr:x>" + to + "</cdr:x><cdr:y>0.25</cdr:y></cdr:to>" + content + "</cdr:relSizeAnchor>";
}

// Every anchor kind with every shape element: a text box, a picture placed by size, a group of two
// shapes and a connector.
const std::string kShapes =
    RelativeAnchor(Shape("Märkus", 2, "<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>Tähtis</a:t></a:r></a:p></cdr:txBody>")) +
    "<cdr:absSizeAnchor xmlns:cdr=\"" + kCdr + "\"><cdr:from><cdr:x>0.5</cdr:x><cdr:y>0.125</cdr:y></cdr:from>"
    "<cdr:ext cx=\"914400\" cy=\"457200\"/><cdr:pic><cdr:nvPicPr><cdr:cNvPr id=\"3\" name=\"Logo\"/><cdr:cNvPicPr/>"
    "</cdr:nvPicPr><cdr:blipFill><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " r:embed=\"rIdImage\"/><a:stretch><a:fillRect/></a:stretch></cdr:blipFill><cdr:spPr><a:xfrm><a:off x=\"0\" "
    "y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
    "</cdr:spPr></cdr:pic></cdr:absSizeAnchor>" +
    RelativeAnchor("<cdr:grpSp><cdr:nvGrpSpPr><cdr:cNvPr id=\"4\" name=\"Rühm\"/><cdr:cNvGrpSpPr/></cdr:nvGrpSpPr>"
                   "<cdr:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9000\" cy=\"500\"/><a:chOff x=\"0\" "
                   "y=\"0\"/><a:chExt cx=\"9000\" cy=\"500\"/></a:xfrm></cdr:grpSpPr>" +
                       Shape("Üks", 5) + Shape("Kaks", 6) + "</cdr:grpSp>",
                   "0.6", "0.9") +
    RelativeAnchor("<cdr:cxnSp macro=\"\"><cdr:nvCxnSpPr><cdr:cNvPr id=\"7\" name=\"Joon\"/><cdr:cNvCxnSpPr/>"
                   "</cdr:nvCxnSpPr><cdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"700\" cy=\"0\"/></a:xfrm>"
                   "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></cdr:spPr></cdr:cxnSp>",
                   "0.2", "0.3");

// chart_bar01 with user shapes related from its chart part (and a picture they show).
TBytes PackageWithUserShapes(const std::string& anchors) {
  std::map<std::string, std::string> parts = PackageParts(Fixture("chart_bar01.xlsx"));
  std::string& chart = parts["xl/charts/chart1.xml"];
  chart.insert(chart.rfind("</c:chartSpace>"), "<c:userShapes xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) +
                                                   "\" r:id=\"rIdShapes\"/>");
  parts["xl/charts/_rels/chart1.xml.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rIdShapes\" "
                                             "Type=\"" + kRelTypes + "chartUserShapes\" Target=\"../drawings/"
                                             "drawing5.xml\"/></Relationships>";
  parts["xl/drawings/drawing5.xml"] = "<c:userShapes xmlns:c=\"" + kC + "\" xmlns:a=\"" + kA + "\">" + anchors +
                                      "</c:userShapes>";
  parts["xl/drawings/_rels/drawing5.xml.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship "
                                                 "Id=\"rIdImage\" Type=\"" + kRelTypes + "image\" Target=\"../media/"
                                                 "logo.png\"/></Relationships>";
  parts["xl/media/logo.png"] = PackageParts(Fixture("image01.xlsx"))["xl/media/image1.png"];
  std::string& types = parts["[Content_Types].xml"];
  types.insert(types.rfind("</Types>"), "<Default Extension=\"png\" ContentType=\"image/png\"/><Override "
                                        "PartName=\"/xl/drawings/drawing5.xml\" ContentType=\"application/vnd."
                                        "openxmlformats-officedocument.drawingml.chartshapes+xml\"/>");
  return ZipOf(parts);
}

// Per chart part: where its userShapes reference leads (relationship type, part with its numbers as
// N, content type, root, the namespaces of its elements), then one line per
// anchor: its kind, its numbers, and each shape element with its name, text and whether the picture
// it shows is the first picture of the second file. The charts must still read for openpyxl.
const char* const kUserShapes = R"py(
import posixpath, zipfile
from xml.etree import ElementTree as ET
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
reference = zipfile.ZipFile(sys.argv[2]).read("xl/media/image1.png")
names = package.namelist()
C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
CDR = "{http://schemas.openxmlformats.org/drawingml/2006/chartDrawing}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
types = ET.fromstring(package.read("[Content_Types].xml"))
overrides = {o.get("PartName"): o.get("ContentType") for o in types}
def related(part):
    rels = posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels")
    if rels not in names: return {}
    return {r.get("Id"): (r.get("Type").rsplit("/", 1)[1], posixpath.normpath(posixpath.join(posixpath.dirname(part), r.get("Target"))))
            for r in ET.fromstring(package.read(rels))}
def describe(element, links):
    tag = element.tag.replace(CDR, "")
    name = element.find(".//" + CDR + "cNvPr")
    line = "%s %s" % (tag, name.get("name") if name is not None else "?")
    text = "".join(t.text or "" for t in element.iter(A + "t"))
    if text: line += " '%s'" % text
    for blip in element.iter(A + "blip"):
        kind, target = links.get(blip.get(R + "embed"), ("DANGLING", ""))
        data = package.read(target) if target in names else b"MISSING"
        line += " %s %s" % (kind, "same picture" if data == reference else "other picture")
    if tag == "grpSp":
        line += " [" + ", ".join(describe(child, links) for child in element if child.tag in (CDR + "sp", CDR + "grpSp")) + "]"
    return line
for chart in sorted(n for n in names if re.match(r"xl/charts/chart\d+\.xml$", n)):
    root = ET.fromstring(package.read(chart))
    shapes = root.find(C + "userShapes")
    if shapes is None:
        print(chart, "no user shapes")
        continue
    kind, target = related(chart).get(shapes.get(R + "id"), ("DANGLING", ""))
    xml = package.read(target).decode("utf-8")
    drawing = ET.fromstring(xml)
    spaces = {C: "c", CDR: "cdr", A: "a"}
    used = sorted(set(spaces.get(e.tag.split("}")[0] + "}", "other") for e in drawing.iter()))
    print(chart, kind, re.sub(r"\d+", "N", target), overrides.get("/" + target, "").rsplit(".", 1)[1],
          drawing.tag.replace(C, "c:"), " ".join(used))
    links = related(target)
    for anchor in drawing:
        numbers = [e.text for e in anchor.iter() if e.tag in (CDR + "x", CDR + "y")]
        ext = anchor.find(CDR + "ext")
        if ext is not None: numbers += [ext.get("cx"), ext.get("cy")]
        shape = [child for child in anchor if child.tag not in (CDR + "from", CDR + "to", CDR + "ext")]
        print(" ", anchor.tag.replace(CDR, ""), " ".join(numbers), "|", "; ".join(describe(s, links) for s in shape))
)py";

// The lines kUserShapes prints for the shapes of kShapes written from the drawing: the connector is
// a shape of the drawing layer like the others, and goes out as one.
const std::string kShapeLines =
    "  relSizeAnchor 0.1 0.05 0.4 0.25 | sp Märkus 'Tähtis'\n"
    "  absSizeAnchor 0.5 0.125 914400 457200 | pic Logo image same picture\n"
    "  relSizeAnchor 0.6 0.05 0.9 0.25 | grpSp Rühm [sp Üks, sp Kaks]\n"
    "  relSizeAnchor 0.2 0.05 0.3 0.25 | sp Joon\n";

TEST(XlsxChartUserShapes, ReadIntoTheDrawingAndWrittenAsAChartDrawingPart) {
  InitializeEngine();
  const std::string written = "chartUserShapes xl/drawings/chartdrawingN.xml chartshapes+xml c:userShapes a c cdr\n";
  // An anchor holding what the drawing layer has no place for (a content part): the part stays
  // as it was read, under the chart part.
  const std::string contentPart = RelativeAnchor("<cdr:contentPart xmlns:r=\"" +
                                                 kRelTypes.substr(0, kRelTypes.size() - 1) + "\" r:id=\"rIdInk\"/>");
  const struct {
    const char* name;
    std::string anchors;
    bool copySheet;
    std::string expected;
  } cases[] = {
      {"read and written", kShapes, false, "xl/charts/chart1.xml " + written + kShapeLines},
      // The copied sheet's chart has shapes of its own, in a part of its own.
      {"copied sheet", kShapes, true,
       "xl/charts/chart1.xml " + written + kShapeLines + "xl/charts/chart2.xml " + written + kShapeLines},
      // As read: the connector stays one.
      {"kept", kShapes + contentPart, false,
       "xl/charts/chart1.xml chartUserShapes xl/drawings/drawingN.xml chartshapes+xml c:userShapes a c cdr\n" +
           std::regex_replace(kShapeLines, std::regex("sp Joon"), "cxnSp Joon") +
           "  relSizeAnchor 0.1 0.05 0.4 0.25 | contentPart ?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(PackageWithUserShapes(c.anchors));
    if (c.copySheet) book->InsertAndCopySheets(1, 2, 1);
    const auto saved = WriteBytesFile("chart_user_shapes.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved, Fixture("image01.xlsx")}, kUserShapes), c.expected);
    // A binary file has no place for the chart: it goes, with its shapes, and the file reads.
    const auto xls = WriteBytesFile("chart_user_shapes.xls", SavedXlsFile(*book, TFileFormats::Xls));
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)"
                         ".cell_value(0, 0))\" '" + xls.string() + "' 2>&1"),
              "1.0\n");
  }
}

}  // namespace
}  // namespace Vexilo
