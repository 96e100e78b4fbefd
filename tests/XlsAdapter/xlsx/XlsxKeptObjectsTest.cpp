// Embedded objects and controls of a sheet travel through a package save: the "oleObjects" and
// "controls" entries with the parts they name (ActiveX control parts and their binaries, embedded
// files, form control properties, preview pictures), and the VML shapes that show them, which the
// entries name by number. The package is written here as Excel writes one, part by part.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;

const std::string kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kX14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::string kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kOfficeRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kActiveXBinary = std::string("\xD0\xCF\x11\xE0 ActiveX control state", 27);
const std::string kEmbedded = std::string("\xD0\xCF\x11\xE0 embedded package", 22);
const std::string kPicture1 = std::string("\x01\x00\x00\x00 EMF of the button", 22);
const std::string kPicture2 = std::string("\x01\x00\x00\x00 EMF of the object", 22);
// A picture of one green pixel.
const std::string kPng = std::string(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x00\x03\x01\x01\x00"
    "\xC9\xFE\x92\xEF\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    69);

std::string KeptRelationships(const std::vector<std::array<std::string, 3>>& list) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"" + kPackageRels + "\">";
  for (const auto& [id, type, target] : list)
    xml += "<Relationship Id=\"" + id + "\" Type=\"" + (type.starts_with("http") ? type : kOfficeRels + type) +
           "\" Target=\"" + target + "\"/>";
  return xml + "</Relationships>";
}

// An entry's anchor from column 1 to 3, rows from..to, with the offsets (EMU) into the first
// corner's column and row and the second's.
std::string Anchor(int from, int to, const std::array<int, 4>& offsets = {}) {
  const auto text = [](int number) { return std::to_string(number); };
  return "<anchor moveWithCells=\"1\"><from><xdr:col>1</xdr:col><xdr:colOff>" + text(offsets[0]) +
         "</xdr:colOff><xdr:row>" + text(from) + "</xdr:row><xdr:rowOff>" + text(offsets[1]) +
         "</xdr:rowOff></from><to><xdr:col>3</xdr:col><xdr:colOff>" + text(offsets[2]) + "</xdr:colOff><xdr:row>" +
         text(to) + "</xdr:row><xdr:rowOff>" + text(offsets[3]) + "</xdr:rowOff></to></anchor>";
}

// How the sheet lays out its entries and its VML drawing its shapes.
struct TObjectsLayout {
  // "oleObjects" and "controls" each inside an AlternateContent, as Excel 2010 and later write
  // them: the Choice holds every entry, the Fallback (when there is one) the bare entries of the
  // button and the object, not the form control's.
  bool Wrapped = false;
  bool Fallback = true;
  bool PlainObjects = false;  // "oleObjects" not wrapped, right before the wrapped "controls"
  // The button's and the check box's VML shapes inside one v:group.
  bool Grouped = false;
  // The grouped shapes with an "x:Anchor" each; Excel writes none inside a group, but places the
  // group by its style alone.
  bool AnchorsInGroup = true;
  // The offsets of the button's and the check box's entry anchors (EMU, whole pixels as Excel
  // writes them): into the first corner's column and row, the second's.
  std::array<int, 4> EntryOffsets = {};
  // The embedded object's style placing it a little right of where its anchor's cell starts by the
  // engine's measure (Excel's own measure of the columns gives other pixels than the engine's).
  std::string ObjectLeft = "48pt";
  std::string ExtraShape = "";  // a VML shape of another kind after the others
  std::string CheckBoxAnchor = "1, 0, 3, 0, 3, 0, 4, 0";  // the check box's "x:Anchor"
  // A drawing part as Excel 2010 and later write beside the VML drawing: for each of its three
  // objects a hidden shape naming the VML shape (a14:compatExt), in a Choice whose Fallback is empty.
  bool CompatDrawing = false;
  bool CompatPicture = false;  // a picture in that drawing part too, before the hidden shapes
  bool CompoundStorage = false;  // the embedded object's storage a compound file, not bytes alone
  bool EntryAnchors = true;      // the controls' entries with an anchor each
  int TallRow = 0;               // a row (1-based) 30pt high, 0 for none
};

// A compound file of one stream, as an embedded object's storage.
std::string CompoundStorage() {
  TMemoryStream file;
  WriteNewOle2File(file, {{u"CONTENTS", false, {'e', 'm', 'b', 'e', 'd', 'd', 'e', 'd'}, {}}});
  const TBytes bytes = file.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The drawing part of the layout's CompatDrawing; each shape is named as Excel names it, after its
// control or object.
std::string CompatDrawingPart(bool withPicture) {
  std::string xml = "<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
  if (withPicture)
    xml += "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1"
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>"
           "5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Picture 1\"/>"
           "<xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill><a:blip xmlns:r=\"" +
           kOfficeRels.substr(0, kOfficeRels.size() - 1) + "\" r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch>"
           "</xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"3048000\" y=\"190500\"/><a:ext cx=\"1219200\" cy=\"762000\"/>"
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>"
           "</xdr:twoCellAnchor>";
  const std::map<int, std::string> names = {{1025, "CommandButton1"}, {1026, "Check Box 2"}, {1027, "Object 3"}};
  for (const auto& [number, name] : names)
    xml += "<mc:AlternateContent xmlns:mc=\"" + kMc + "\"><mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/"
           "drawing/2010/main\" Requires=\"a14\"><xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>1</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3"
           "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp macro=\"\" "
           "textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(number) + "\" name=\"" + name +
           "\" hidden=\"1\"><a:extLst><a:ext uri=\"{63B3BB69-23CF-44E3-9099-C40C66FF867C}\">"
           "<a14:compatExt spid=\"_x0000_s" + std::to_string(number) + "\"/></a:ext></a:extLst></xdr:cNvPr><xdr:cNvSpPr/>"
           "</xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor></mc:Choice>"
           "<mc:Fallback/></mc:AlternateContent>";
  return xml + "</xdr:wsDr>";
}

// The element with its entries (choice: each in its alternate content, with the anchor; fallback:
// the bare entries), as the layout says.
std::string ObjectsElement(const std::string& name, const std::string& choice, const std::string& fallback,
                           const TObjectsLayout& layout) {
  const std::string element = "<" + name + ">" + choice + "</" + name + ">";
  if (!layout.Wrapped) return element;
  return "<mc:AlternateContent xmlns:mc=\"" + kMc + "\"><mc:Choice Requires=\"x14\">" + element + "</mc:Choice>" +
         (layout.Fallback ? "<mc:Fallback><" + name + ">" + fallback + "</" + name + "></mc:Fallback>" : "") +
         "</mc:AlternateContent>";
}

// One sheet with an ActiveX command button (shape 1025) linked to D6, a check box form control
// (1026) linked to C6 and an embedded file shown as an icon (1027), each in its alternate content as Excel 2010 and
// later write them (the form control has no Fallback), and a VML drawing with their shapes.
TBytes WorkbookWithObjects(const TObjectsLayout& layout = {}) {
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
      "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
      "spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
      "spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/activeX/activeX1.xml\" ContentType=\"application/vnd.ms-office.activeX+xml\"/>"
      "<Override PartName=\"/xl/activeX/activeX1.bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
      "<Override PartName=\"/xl/ctrlProps/ctrlProp1.xml\" ContentType=\"application/vnd.ms-excel.controlproperties+xml\"/>"
      "<Override PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
      "drawing+xml\"/></Types>";
  parts["_rels/.rels"] = KeptRelationships({{"rId1", "officeDocument", "xl/workbook.xml"}});
  parts["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) +
                             "\"><sheets><sheet name=\"Objects\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] = KeptRelationships({{"rId1", "worksheet", "worksheets/sheet1.xml"}});
  const std::string button = "<control shapeId=\"1025\" r:id=\"rId3\" name=\"CommandButton1\"";
  const std::string object = "<oleObject progId=\"Package\" dvAspect=\"DVASPECT_ICON\" shapeId=\"1027\" r:id=\"rId5\"";
  parts["xl/worksheets/sheet1.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet xmlns=\"" + kMainNs +
      "\" xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) + "\" xmlns:mc=\"" + kMc + "\" xmlns:x14=\"" + kX14 +
      "\" xmlns:xdr=\"" + kXdr + "\"><sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
      (layout.TallRow > 0 ? "<row r=\"" + std::to_string(layout.TallRow) + "\" ht=\"30\" customHeight=\"1\"/>" : std::string()) +
      "</sheetData>"
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>" +
      std::string(layout.CompatDrawing ? "<drawing r:id=\"rId8\"/>" : "") + "<legacyDrawing r:id=\"rId1\"/>" +
      ObjectsElement("oleObjects",
                     "<mc:AlternateContent><mc:Choice Requires=\"x14\">" + object +
                         "><objectPr defaultSize=\"0\" autoPict=\"0\" r:id=\"rId6\">" + Anchor(6, 9) +
                         "</objectPr></oleObject></mc:Choice><mc:Fallback>" + object +
                         "/></mc:Fallback></mc:AlternateContent>",
                     object + "/>", {.Wrapped = layout.Wrapped && !layout.PlainObjects, .Fallback = layout.Fallback}) +
      ObjectsElement("controls",
                     "<mc:AlternateContent><mc:Choice Requires=\"x14\">" + button +
                         "><controlPr defaultSize=\"0\" autoLine=\"0\" linkedCell=\"$D$6\" r:id=\"rId4\">" +
                         (layout.EntryAnchors ? Anchor(1, 2, layout.EntryOffsets) : std::string()) +
                         "</controlPr></control></mc:Choice><mc:Fallback>" + button +
                         "/></mc:Fallback></mc:AlternateContent><mc:AlternateContent><mc:Choice Requires=\"x14\">"
                         "<control shapeId=\"1026\" r:id=\"rId7\" name=\"Check Box 2\"><controlPr defaultSize=\"0\" "
                         "autoFill=\"0\" autoLine=\"0\" autoPict=\"0\">" +
                         (layout.EntryAnchors ? Anchor(3, 4, layout.EntryOffsets) : std::string()) +
                         "</controlPr></control></mc:Choice></mc:AlternateContent>",
                     button + "/>", layout) +
      "<extLst><ext uri=\"{7E03D99C-DC04-49d9-9315-930204A7B6E9}\"><x14:kept/></ext></extLst></worksheet>";
  std::vector<std::array<std::string, 3>> sheetRelationships = {
       {"rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
       {"rId3", "control", "../activeX/activeX1.xml"},
       {"rId4", "image", "../media/image1.emf"},
       {"rId5", layout.CompoundStorage ? "oleObject" : "package", "../embeddings/oleObject1.bin"},
       {"rId6", "image", "../media/image2.emf"},
       {"rId7", "ctrlProp", "../ctrlProps/ctrlProp1.xml"}};
  if (layout.CompatDrawing) {
    sheetRelationships.push_back({"rId8", "drawing", "../drawings/drawing1.xml"});
    parts["xl/drawings/drawing1.xml"] = CompatDrawingPart(layout.CompatPicture);
    if (layout.CompatPicture) {
      parts["xl/drawings/_rels/drawing1.xml.rels"] = KeptRelationships({{"rId1", "image", "../media/image3.png"}});
      parts["xl/media/image3.png"] = kPng;
    }
  }
  parts["xl/worksheets/_rels/sheet1.xml.rels"] = KeptRelationships(sheetRelationships);
  parts["xl/activeX/activeX1.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><ax:ocx xmlns:ax=\"http://schemas.microsoft.com/"
      "office/2006/activeX\" xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) +
      "\" ax:classid=\"{D7053240-CE69-11CD-A777-00DD01143C57}\" ax:persistence=\"persistStreamInit\" r:id=\"rId1\"/>";
  parts["xl/activeX/_rels/activeX1.xml.rels"] = KeptRelationships(
      {{"rId1", "http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary", "activeX1.bin"}});
  parts["xl/activeX/activeX1.bin"] = kActiveXBinary;
  parts["xl/embeddings/oleObject1.bin"] = layout.CompoundStorage ? CompoundStorage() : kEmbedded;
  parts["xl/ctrlProps/ctrlProp1.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><formControlPr xmlns=\"" + kX14 +
      "\" objectType=\"CheckBox\" fmlaLink=\"$C$6\" lockText=\"1\"/>";
  parts["xl/media/image1.emf"] = kPicture1;
  parts["xl/media/image2.emf"] = kPicture2;
  // The client data of a picture shape of rows from..to, with the cell it links to.
  const auto pict = [&](int from, int to, const std::string& link, bool anchored) {
    return "<x:ClientData ObjectType=\"Pict\"><x:SizeWithCells/>" +
           (anchored ? "<x:Anchor>1, 0, " + std::to_string(from) + ", 0, 3, 0, " + std::to_string(to) + ", 0</x:Anchor>"
                     : std::string()) +
           (link.empty() ? "" : "<x:FmlaLink>" + link + "</x:FmlaLink>") + "<x:CF>Pict</x:CF><x:AutoPict/></x:ClientData>";
  };
  const bool anchoredInGroup = !layout.Grouped || layout.AnchorsInGroup;
  parts["xl/drawings/vmlDrawing1.vml"] =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
      "data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" "
      "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path shadowok=\"f\" o:extrusionok=\"f\" "
      "strokeok=\"f\" fillok=\"f\" o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" shapetype=\"t\"/></v:shapetype>" +
      std::string(layout.Grouped ? "<v:group id=\"Group 5\" o:spid=\"_x0000_s1030\" style=\"position:absolute;"
                     "margin-left:48pt;margin-top:15pt;width:96pt;height:45pt;z-index:1\" coordorigin=\"64,20\" "
                     "coordsize=\"128,60\">" : "") +
      "<v:shape id=\"CommandButton1\" o:spid=\"_x0000_s1025\" type=\"#_x0000_t201\" style=\"position:absolute;" +
      // A group places its shapes in its own coordinates.
      (layout.Grouped ? "left:64;top:20;width:128;height:20" : "margin-left:48pt;margin-top:15pt;width:96pt;height:15pt") +
      ";z-index:1\" stroked=\"f\"><v:imagedata o:relid=\"rId1\" o:title=\"\"/>" + pict(1, 2, "$D$6", anchoredInGroup) +
      "</v:shape><v:shape id=\"Check_x0020_Box_x0020_2\" o:spid=\"_x0000_s1026\" type=\"#_x0000_t201\" "
      "style=\"position:absolute;" +
      (layout.Grouped ? "left:64;top:60;width:128;height:20" : "margin-left:48pt;margin-top:45pt;width:96pt;height:15pt") +
      ";z-index:2\" filled=\"f\" stroked=\"f\"><v:textbox>"
      "<div style=\"text-align:left\">Check</div></v:textbox><x:ClientData ObjectType=\"Checkbox\">" +
      (anchoredInGroup ? "<x:Anchor>" + layout.CheckBoxAnchor + "</x:Anchor>" : std::string()) + "<x:AutoFill>False</x:AutoFill><x:AutoLine>False</x:AutoLine><x:FmlaLink>$C$6</x:FmlaLink>"
      "<x:TextVAlign>Center</x:TextVAlign><x:NoThreeD/></x:ClientData></v:shape>" +
      std::string(layout.Grouped ? "</v:group>" : "") +
      "<v:shape id=\"_x0000_s1027\" type=\"#_x0000_t201\" style=\"position:absolute;margin-left:" + layout.ObjectLeft +
      ";margin-top:90pt;width:96pt;height:45pt;z-index:3\" filled=\"t\" fillcolor=\"window [65]\" stroked=\"t\" "
      "strokecolor=\"windowText [64]\" o:insetmode=\"auto\"><v:imagedata o:relid=\"rId2\" o:title=\"\"/>" +
      pict(6, 9, "", true) + "</v:shape>" + layout.ExtraShape + "</xml>";
  parts["xl/drawings/_rels/vmlDrawing1.vml.rels"] =
      KeptRelationships({{"rId1", "image", "../media/image1.emf"}, {"rId2", "image", "../media/image2.emf"}});
  return ZipOf(parts);
}

std::string LinkProblems(const std::filesystem::path& path) {
  return testing::RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/check_package_links.py '" + path.string() +
                             "' 2>&1");
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The part a relationship of the sheet of the given type names, by the sheet's relationships part.
std::string RelatedPart(const std::map<std::string, std::string>& parts, const std::string& type) {
  const std::string& rels = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
  const size_t at = rels.find("relationships/" + type + "\"");
  if (at == std::string::npos) return "";
  const size_t target = rels.find("Target=\"../", at) + 11;
  return "xl/" + rels.substr(target, rels.find('"', target) - target);
}

// Every layout Excel writes keeps every entry with its parts: the entries in the Choice of an
// AlternateContent around the element (the form control's is only there), and the shapes of a VML
// group, which the entries name as they name shapes of their own.
TEST(XlsxKeptObjects, ControlsAndEmbeddedObjectsKeepTheirPartsAndShapes) {
  const struct {
    const char* Name;
    TObjectsLayout Layout;
    int32_t EngineControls;  // the form controls read as objects of the sheet's drawing
  } kCases[] = {
      {"plain", {}, 1},
      {"wrapped", {.Wrapped = true}, 1},
      {"wrapped without fallback", {.Wrapped = true, .Fallback = false}, 1},
      // Read whole as XML, the objects leave the controls' AlternateContent to the sheet's walk.
      {"controls wrapped after plain objects", {.Wrapped = true, .Fallback = false, .PlainObjects = true}, 1},
      // A control inside a group stays markup of the VML drawing.
      {"grouped", {.Grouped = true}, 0},
      {"wrapped and grouped", {.Wrapped = true, .Fallback = false, .Grouped = true}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    TWorkbook workbook;
    TMemoryStream file(WorkbookWithObjects(c.Layout));
    LoadXlsxWorkbook(file, workbook, nullptr);
    ASSERT_EQ(workbook.Sheets[0]->Drawing.ObjectCount(), c.EngineControls);
    auto saved = WriteBytesFile("kept_objects.xlsx", SaveXlsxBytes(workbook));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "saved" : "saved again");
      EXPECT_EQ(PackageProblems(saved), "");
      EXPECT_EQ(LinkProblems(saved), "");
      auto parts = PackageParts(saved);
      const std::string& sheet = parts["xl/worksheets/sheet1.xml"];
      // In the order of the schema, the form control's entry without a Fallback too.
      const size_t legacy = sheet.find("<legacyDrawing "), objects = sheet.find("<oleObjects>"),
                   controls = sheet.find("<controls>"), ext = sheet.find("<extLst>");
      EXPECT_TRUE(legacy < objects && objects < controls && controls < ext) << sheet;
      EXPECT_EQ(Count(sheet, "<oleObject "), 2u) << sheet;  // Choice and Fallback
      EXPECT_EQ(Count(sheet, "<control "), 3u) << sheet;
      EXPECT_EQ(Count(sheet, "<controlPr "), 2u) << sheet;
      EXPECT_NE(sheet.find("<objectPr defaultSize=\"0\" autoPict=\"0\" r:id="), std::string::npos) << sheet;
      EXPECT_NE(sheet.find("name=\"Check Box 2\""), std::string::npos) << sheet;
      // The parts, as they were.
      const std::string activeX = RelatedPart(parts, "control");
      ASSERT_FALSE(activeX.empty()) << parts["xl/worksheets/_rels/sheet1.xml.rels"];
      EXPECT_NE(parts[activeX].find("ax:persistence=\"persistStreamInit\""), std::string::npos);
      EXPECT_EQ(parts["xl/activeX/activeX1.bin"], kActiveXBinary);
      EXPECT_EQ(parts[RelatedPart(parts, "package")], kEmbedded);
      const std::string properties = RelatedPart(parts, "ctrlProp");
      ASSERT_FALSE(properties.empty()) << parts["xl/worksheets/_rels/sheet1.xml.rels"];
      EXPECT_NE(parts[properties].find("objectType=\"CheckBox\""), std::string::npos);
      EXPECT_EQ(parts["xl/media/image1.emf"], kPicture1);
      EXPECT_EQ(parts["xl/media/image2.emf"], kPicture2);
      EXPECT_NE(parts["[Content_Types].xml"].find("application/vnd.ms-office.activeX\""), std::string::npos);
      // The VML drawing shows all three, the pictures related from it; a group keeps its shapes.
      const std::string vml = parts[RelatedPart(parts, "vmlDrawing")];
      EXPECT_EQ(Count(vml, "<v:imagedata "), 2u) << vml;
      EXPECT_EQ(Count(vml, "ObjectType=\"Checkbox\""), 1u) << vml;
      if (c.Layout.Grouped) {
        const size_t group = vml.find("<v:group "), groupEnd = vml.find("</v:group>");
        EXPECT_TRUE(group < vml.find("o:spid=\"_x0000_s1025\"") && vml.find("o:spid=\"_x0000_s1026\"") < groupEnd)
            << vml;
      }
      TWorkbook again;
      TMemoryStream bytes(ReadBytesFile(saved));
      LoadXlsxWorkbook(bytes, again, nullptr);
      saved = WriteBytesFile("kept_objects_again.xlsx", SaveXlsxBytes(again));
    }
  }
}

// Where the binary save's objects stand, by the records (olefile): each object's OBJ kind and the
// first and last row of its anchor (0-based), in drawing order.
const std::string kXlsObjects = testing::kXlsRecordsImport + R"(
recs = list(xls.records(sys.argv[1]))
kinds = [struct.unpack_from('<H', r.body, 4)[0] for r in recs if r.sheet == 1 and r.id == xls.OBJ]
rows = []
for _, children in xls.shapes(xls.drawing(recs, 1)):
    anchors = [body for _, rid, body in children if rid == 0xF010 and len(body) >= 18]
    if anchors and any(rid == 0xF011 for _, rid, _ in children):
        rows.append(struct.unpack_from('<8H', anchors[0], 2)[2::4])
for kind, (top, bottom) in zip(kinds, rows):
    print(kind, top, bottom)
)";

// A binary save has no form for what the package kept as its own: the ActiveX control, the embedded
// object and a VML shape of another kind are left out and reported, each with its kind and count;
// the form control is the sheet's own and is written. The hidden shapes a drawing part holds for the
// VML drawing's objects are those objects, not shapes of their own: reported with them or not at all.
TEST(XlsxKeptObjects, ABinarySaveReportsWhatItLeavesOut) {
  const std::string oval =
      "<v:oval id=\"Ring\" o:spid=\"_x0000_s1030\" style=\"position:absolute;margin-left:48pt;margin-top:150pt;"
      "width:48pt;height:48pt;z-index:4\" fillcolor=\"red\"/>";
  const struct {
    const char* Name;
    TObjectsLayout Layout;
    std::vector<std::string> Expected;
  } kCases[] = {
      {"controls and objects", {}, {"274 Objects 1", "276 Objects 1"}},
      {"with a VML shape of another kind", {.ExtraShape = oval}, {"273 Objects 1", "274 Objects 1", "276 Objects 1"}},
      {"with their shapes in a drawing part", {.CompatDrawing = true}, {"274 Objects 1", "276 Objects 1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    auto book = OpenedXlsFile(WorkbookWithObjects(c.Layout));
    TBytes saved;
    auto reports = ReportsDuring([&] { saved = SavedXlsFile(*book, TFileFormats::Xls); }, [](const TVexiloErrorInfo& info) {
      const auto* left = dynamic_cast<const TObjectsLeftOut*>(&info);
      return left ? std::to_string(int(left->ErrorKind())) + " " + ToUtf8(left->SheetName) + " " + std::to_string(left->Count)
                  : std::string("other");
    });
    std::sort(reports.begin(), reports.end());  // one report per object, in the order the save meets them
    EXPECT_EQ(reports, c.Expected);
    // What was not reported is in the file: the check box.
    const auto xls = WriteBytesFile("kept_objects_reported.xls", saved);
    EXPECT_EQ(RunOpenpyxl({xls}, kXlsObjects), "11 3 4\n");
  }
}



// The thumbnail picture Excel writes into a package (readxl's deaths.xlsx, related from the package's
// own relationships): a package save keeps it byte for byte under the same relationship type; a
// binary save, which has no place for it, reports it as left out (and only it: the two tables, Table1
// on arts and Table13 on other, go into the .xls whole).
TEST(XlsxKeptObjects, AThumbnailIsKeptOrReported) {
  const TBytes read = ReadBytesFile(std::string(VEXILO_FIXTURES_DIR) + "/real/readxl/deaths.xlsx");
  auto book = OpenedXlsFile(read);
  const auto reportsOf = [](const TVexiloErrorInfo& info) {
    const auto* left = dynamic_cast<const TObjectsLeftOut*>(&info);
    if (const auto* table = dynamic_cast<const TTableLeftOut*>(&info))
      return "table " + ToUtf8(table->SheetName) + " " + ToUtf8(table->Table);
    return left ? std::to_string(int(left->ErrorKind())) + " " + ToUtf8(left->SheetName) + " " + std::to_string(left->Count)
                : std::string("other");
  };
  TBytes package;
  EXPECT_EQ(ReportsDuring([&] { package = SavedXlsFile(*book, TFileFormats::Xlsx); }, reportsOf), std::vector<std::string>{});
  const auto saved = WriteBytesFile("thumbnail_kept.xlsx", package);
  const auto original = WriteBytesFile("thumbnail_read.xlsx", read);
  const testing::TCommandOutput thumbnails = testing::RunCommandOutput(
      "/usr/bin/python3 -c \"import sys, zipfile, re\n"
      "for p in sys.argv[1:]:\n"
      "  z = zipfile.ZipFile(p)\n"
      "  t = re.findall(r'Type=\\\"[^\\\"]*/metadata/thumbnail\\\" Target=\\\"/?([^\\\"]+)', z.read('_rels/.rels').decode())\n"
      "  print(t, len(z.read(t[0])) if t else 0, hash(z.read(t[0])) if t else 0, '[Content_Types].xml' in z.namelist())\n"
      "\" '" + original.string() + "' '" + saved.string() + "' 2>&1");
  ASSERT_EQ(thumbnails.Status, 0) << thumbnails.Text;
  const auto lines = thumbnails.Text.find('\n');
  ASSERT_NE(lines, std::string::npos);
  EXPECT_EQ(thumbnails.Text.substr(0, lines + 1), thumbnails.Text.substr(lines + 1)) << thumbnails.Text;
  EXPECT_TRUE(thumbnails.Text.starts_with("['docProps/thumbnail.jpeg'] 11456 ")) << thumbnails.Text;

  TBytes binary;
  EXPECT_EQ(ReportsDuring([&] { binary = SavedXlsFile(*book, TFileFormats::Xls); }, reportsOf),
            (std::vector<std::string>{"280  1"}));
  const auto xls = WriteBytesFile("thumbnail_left_out.xls", binary);
  const testing::TCommandOutput sheets = testing::RunCommandOutput(
      "/usr/bin/python3 -c \"import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_names())\" '" + xls.string() +
      "' 2>&1");
  EXPECT_EQ(sheets.Text, "['arts', 'other']\n");
}

// A control the sheet no longer has takes its entry with it; the other entries stay, still naming
// shapes the VML drawing has.
TEST(XlsxKeptObjects, AnEntryGoesWithItsControl) {
  TWorkbook workbook;
  TMemoryStream file(WorkbookWithObjects());
  LoadXlsxWorkbook(file, workbook, nullptr);
  workbook.Sheets[0]->Drawing.DeleteObject(0, u"");
  const auto saved = WriteBytesFile("kept_objects_control_deleted.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(LinkProblems(saved), "");
  auto parts = PackageParts(saved);
  const std::string& sheet = parts["xl/worksheets/sheet1.xml"];
  EXPECT_EQ(sheet.find("Check Box 2"), std::string::npos) << sheet;
  EXPECT_EQ(Count(sheet, "<control "), 2u) << sheet;
  EXPECT_EQ(Count(sheet, "<oleObject "), 2u) << sheet;
  EXPECT_EQ(parts.count("xl/ctrlProps/ctrlProp1.xml"), 0u);
}

// A form control read and written where it stood keeps the numbers of its VML anchor and its
// entry's anchor as the file wrote them, whatever the sheet's cells measure (an offset past its
// cell's size, as Excel writes after widths change, is no offset the engine's anchor can hold); one
// that moved with the cells is measured anew. Saved twice, and opened again in between.
TEST(XlsxKeptObjects, AControlWrittenWhereItStoodKeepsItsAnchorAsRead) {
  const struct {
    const char* Read;
    const char* Moved;  // after two rows inserted on top
  } kCases[] = {
      {"1, 0, 3, 0, 3, 0, 4, 0", "1, 0, 5, 0, 3, 0, 6, 0"},
      {"1, 5, 3, 7, 3, 13, 4, 3", "1, 5, 5, 7, 3, 13, 6, 3"},
      {"1, 70, 3, 25, 3, 10, 4, 30", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Read);
    const TObjectsLayout layout{.CheckBoxAnchor = c.Read};
    const TBytes source = WorkbookWithObjects(layout);
    const std::string entry = PackageParts(WriteBytesFile("kept_objects_source.xlsx", source))["xl/worksheets/sheet1.xml"];
    const size_t entryAt = entry.find("<control shapeId=\"1026\"");
    const std::string entryAnchor = entry.substr(entry.find("<anchor", entryAt), entry.find("</anchor>", entryAt) - entry.find("<anchor", entryAt));
    auto book = OpenedXlsFile(source);
    auto saved = WriteBytesFile("kept_objects_as_read.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(PackageProblems(saved), "");
      auto parts = PackageParts(saved);
      const std::string vml = parts[RelatedPart(parts, "vmlDrawing")];
      EXPECT_NE(vml.find("<x:Anchor>" + std::string(c.Read) + "</x:Anchor>"), std::string::npos) << vml;
      EXPECT_NE(parts["xl/worksheets/sheet1.xml"].find(entryAnchor), std::string::npos) << parts["xl/worksheets/sheet1.xml"];
      auto again = OpenedXlsFile(ReadBytesFile(saved));
      saved = WriteBytesFile("kept_objects_as_read_again.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx));
    }
    if (!c.Moved) continue;
    InsertTwoRowsOnTop(*book);
    const auto moved = WriteBytesFile("kept_objects_as_read_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    auto parts = PackageParts(moved);
    const std::string vml = parts[RelatedPart(parts, "vmlDrawing")];
    EXPECT_NE(vml.find("<x:Anchor>" + std::string(c.Moved) + "</x:Anchor>"), std::string::npos) << vml;
  }
}

// A binary save places the package's embedded object where it stands now: moved with rows inserted
// above it, as the form control beside it is (olefile reads the anchors' rows).
TEST(XlsxKeptObjects, ABinarySavePlacesTheEmbeddedObjectWhereItStandsNow) {
  for (const bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "controls grouped" : "plain");
    auto book = OpenedXlsFile(WorkbookWithObjects({.Grouped = grouped, .CompoundStorage = true}));
    InsertTwoRowsOnTop(*book);
    const auto xls = WriteBytesFile("kept_objects_moved.xls", SavedXlsFile(*book, TFileFormats::Xls));
    EXPECT_EQ(RunOpenpyxl({xls}, kXlsObjects), grouped ? "8 8 11\n" : "11 5 6\n8 8 11\n");
    auto reopened = OpenedXlsFile(ReadBytesFile(xls));
    EXPECT_EQ(reopened->GetObjectCount(), grouped ? 1 : 2);
  }
}

// Where the objects of the package's first sheet stand and what they link to, as object_places.py
// reads both layouts of the saved file: the entries' anchors and links and the VML drawing's.
std::set<std::string> ObjectPlaces(const std::filesystem::path& path) {
  const std::string output = testing::RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/object_places.py '" +
                                                 path.string() + "' 2>&1");
  std::set<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Where the objects stand after a change: the rows (0-based) of the button (linked to D6), the
// check box (linked to C6) and the embedded object, their first column and the links.
struct TPlaces {
  int ButtonRow = 0, CheckRow = 0, ObjectRow = 0;
  std::string CheckLink, ButtonLink;
  int Col = 1;
};

// The lines object_places.py prints for them, by the objects' names, in both layouts alike; the
// VML shapes standing on their own are placed by their style too (rows of 15pt), but the engine's
// control, whose style holds no position, and the shapes of a group, which it places.
std::set<std::string> PlaceLines(const TPlaces& p, bool grouped) {
  std::set<std::string> lines;
  const auto place = [&](const std::string& name, int from, int to, bool styled) {
    const std::string corners = std::to_string(p.Col) + "," + std::to_string(from) + " " + std::to_string(p.Col + 2) +
                                "," + std::to_string(to);
    lines.insert(name + " entry anchor " + corners);
    lines.insert(name + " vml anchor " + corners);
    if (styled) lines.insert(name + " vml top " + std::to_string(from * 15) + "pt");
  };
  place("CommandButton1", p.ButtonRow, p.ButtonRow + 1, !grouped);
  // A group stands by its style, from the button's row: it moves with the shapes in it.
  if (grouped) lines.insert("Group 5 group top " + std::to_string(p.ButtonRow * 15) + "pt");
  place("Check Box 2", p.CheckRow, p.CheckRow + 1, false);
  place("Package", p.ObjectRow, p.ObjectRow + 3, true);
  lines.insert("Check Box 2 entry fmlaLink " + p.CheckLink);
  lines.insert("Check Box 2 vml FmlaLink " + p.CheckLink);
  lines.insert("CommandButton1 entry linkedCell " + p.ButtonLink);
  lines.insert("CommandButton1 vml FmlaLink " + p.ButtonLink);
  return lines;
}

// Rows and columns inserted or deleted move every object in both layouts alike: the anchor of its
// entry, which Excel 2010 and later read, as its VML shape, and the links in the entry or its
// properties part as in its VML shape, in the form controls the engine reads and in the ActiveX
// control, the embedded object and the shapes of a group kept as read.
TEST(XlsxKeptObjects, EntriesFollowInsertedAndDeletedRowsAndColumns) {
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Change;
    TPlaces Expected;
  } kCases[] = {
      {"as read", [](TXlsFile&) {}, {1, 3, 6, "$C$6", "$D$6"}},
      {"two rows inserted on top", [](TXlsFile& book) { InsertTwoRowsOnTop(book); }, {3, 5, 8, "$C$8", "$D$8"}},
      {"the first row deleted",
       [](TXlsFile& book) { book.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown); },
       {0, 2, 5, "$C$5", "$D$5"}},
      {"two columns inserted at A",
       [](TXlsFile& book) {
         book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 1, 1, 1, TVxlInsertMode::WholeColsRight,
                                 TRangeCopyMode::CopyNone);
       },
       {1, 3, 6, "$E$6", "$F$6", 3}},
      // The linked cells go: the links read as any other reference to a deleted cell does.
      {"the linked cells' row deleted",
       [](TXlsFile& book) { book.DeleteRange(TXlsCellRange::Create(6, 1, 6, 1), TVxlInsertMode::WholeRowsDown); },
       {1, 3, 5, "#REF!", "#REF!"}},
  };
  const struct {
    const char* Name;
    TObjectsLayout Layout;
  } kLayouts[] = {
      {"plain", {}},
      {"wrapped", {.Wrapped = true, .Fallback = false}},
      {"grouped", {.Grouped = true}},
  };
  for (const auto& layout : kLayouts)
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + layout.Name);
      auto book = OpenedXlsFile(WorkbookWithObjects(layout.Layout));
      c.Change(*book);
      const auto saved = WriteBytesFile("kept_objects_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
      EXPECT_EQ(LinkProblems(saved), "");
      EXPECT_EQ(ObjectPlaces(saved), PlaceLines(c.Expected, layout.Layout.Grouped));
    }
}

// Excel 2010 and later write a hidden shape into the drawing part for each control and object of
// the VML drawing and tie the entry to it by the shape's id, which is the VML shape's number. A save
// numbers the VML shapes and the entries anew (the check box by the shape id the engine gave it, the
// button whose number that is by a free one): the drawing part's shapes follow, each still the
// shape of its own control, and the shape of a control deleted goes with it. Saved, opened again
// and saved again.
TEST(XlsxKeptObjects, TheDrawingPartsShapesStayTiedToTheirControls) {
  const struct {
    const char* Name;
    bool DeleteCheckBox;
    std::set<std::string> Ties;  // object_places.py: the drawing shape each entry names
  } kCases[] = {
      {"as read", false,
       {"CommandButton1 drawing CommandButton1", "Check Box 2 drawing Check Box 2", "Package drawing Object 3"}},
      {"the check box deleted", true, {"CommandButton1 drawing CommandButton1", "Package drawing Object 3"}},
  };
  // The drawing part may hold pictures of the sheet beside the hidden shapes: they stay with them.
  for (const bool picture : {false, true})
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Name) + (picture ? ", beside a picture" : ""));
    TWorkbook workbook;
    TMemoryStream file(
        WorkbookWithObjects({.Wrapped = true, .Fallback = false, .CompatDrawing = true, .CompatPicture = picture}));
    LoadXlsxWorkbook(file, workbook, nullptr);
    // The picture, when there is one, and the check box.
    TDrawing& objects = workbook.Sheets[0]->Drawing;
    ASSERT_EQ(objects.ObjectCount(), picture ? 2 : 1);
    const int32_t checkBox = picture && objects.GetObjectName(0) == u"Picture 1" ? 1 : 0;
    ASSERT_NE(objects.GetObjectName(checkBox), u"Picture 1");
    // The engine numbers the check box by its own drawing's ids, not by the number it was read with
    // (beside the picture, which takes the first, they happen to agree).
    if (!picture) {
      ASSERT_NE(objects.GetObjectShapeId(checkBox), 1026);
    }
    if (c.DeleteCheckBox) objects.DeleteObject(checkBox, u"");
    auto saved = WriteBytesFile("kept_objects_tied.xlsx", SaveXlsxBytes(workbook));
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "saved" : "saved again");
      EXPECT_EQ(PackageProblems(saved), "");
      EXPECT_EQ(LinkProblems(saved), "");
      std::set<std::string> ties;
      for (const std::string& line : ObjectPlaces(saved))
        if (line.find(" drawing ") != std::string::npos) ties.insert(line);
      EXPECT_EQ(ties, c.Ties);
      auto parts = PackageParts(saved);
      const std::string& drawing = parts[RelatedPart(parts, "drawing")];
      EXPECT_EQ(Count(drawing, "<a14:compatExt "), c.Ties.size());
      if (picture) {
        EXPECT_EQ(Count(drawing, "<xdr:pic>"), 1u) << drawing;
        EXPECT_NE(std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.second == kPng; }), parts.end());
      }
      TWorkbook again;
      TMemoryStream bytes(ReadBytesFile(saved));
      LoadXlsxWorkbook(bytes, again, nullptr);
      EXPECT_EQ(again.Sheets[0]->Drawing.ObjectCount(), (c.DeleteCheckBox ? 0 : 1) + (picture ? 1 : 0));
      saved = WriteBytesFile("kept_objects_tied_again.xlsx", SaveXlsxBytes(again));
    }
  }
}

// A picture added through the engine to a sheet whose drawing part holds the hidden shapes of its
// controls, as Excel 2010 and later write it, is written in that part beside them as on a plain
// sheet: nothing is reported, and each entry is still tied to its own hidden shape.
TEST(XlsxKeptObjects, APictureAddedBesideTheControlsHiddenShapesIsKept) {
  auto book = OpenedXlsFile(WorkbookWithObjects({.Wrapped = true, .Fallback = false, .CompatDrawing = true}));
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = 8, anchor.Col1 = 6, anchor.Row2 = 10, anchor.Col2 = 8;
  book->AddImage(std::vector<uint8_t>(kPng.begin(), kPng.end()), TXlsImgType::Png, CreateImageProperties(anchor, u""));
  std::filesystem::path path;
  const std::vector<std::string> reports = ReportsDuring(
      [&] { path = WriteBytesFile("kept_objects_added_picture.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx)); },
      [](const TVexiloErrorInfo& info) {
        const auto* left = dynamic_cast<const TObjectsLeftOut*>(&info);
        return ToUtf8(info.ErrorMessage()) + (left ? " " + ToUtf8(left->Object) : std::string());
      });
  EXPECT_EQ(reports, std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(path), "");
  EXPECT_EQ(LinkProblems(path), "");
  std::set<std::string> ties;
  for (const std::string& line : ObjectPlaces(path))
    if (line.find(" drawing ") != std::string::npos) ties.insert(line);
  EXPECT_EQ(ties, (std::set<std::string>{"CommandButton1 drawing CommandButton1", "Check Box 2 drawing Check Box 2",
                                         "Package drawing Object 3"}));
  auto parts = PackageParts(path);
  const std::string& drawing = parts[RelatedPart(parts, "drawing")];
  EXPECT_EQ(Count(drawing, "<xdr:pic>"), 1u) << drawing;
  EXPECT_NE(std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.second == kPng; }), parts.end());
}

// Excel writes no anchor for the shapes inside a VML group: the group stands by its style, and the
// controls in it by their entries' anchors, which follow the rows and columns inserted or deleted
// before them; rows move an entry's corners by whole rows, its columns and offsets as written. A
// shape standing on its own says in its style where its anchor now is, edge by edge: rows move it
// down alone, its left staying as the file wrote it (50.25pt, though the engine measures the
// columns before its anchor's cell as 48pt); columns inserted before it put its left where its
// anchor's corner now stands by that measure (two more columns of 48pt: 144pt).
TEST(XlsxKeptObjects, AGroupAndTheShapesBesideItFollowTheCells) {
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Change;
    // Each group's and top-level shape's id, margin-left and margin-top; then each control's entry
    // anchor: from and to as column, column offset, row, row offset.
    const char* Expected;
  } kCases[] = {
      {"as read", [](TXlsFile&) {},
       "Group 5 48pt 15pt\n_x0000_s1027 50.25pt 90pt\n"
       "CommandButton1 1,19050,1,28575 3,9525,2,47625\nCheck Box 2 1,19050,3,28575 3,9525,4,47625\n"},
      {"two rows inserted on top", [](TXlsFile& book) { InsertTwoRowsOnTop(book); },
       "Group 5 48pt 45pt\n_x0000_s1027 50.25pt 120pt\n"
       "CommandButton1 1,19050,3,28575 3,9525,4,47625\nCheck Box 2 1,19050,5,28575 3,9525,6,47625\n"},
      {"the first row deleted",
       [](TXlsFile& book) { book.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown); },
       "Group 5 48pt 0pt\n_x0000_s1027 50.25pt 75pt\n"
       "CommandButton1 1,19050,0,28575 3,9525,1,47625\nCheck Box 2 1,19050,2,28575 3,9525,3,47625\n"},
      {"two columns inserted at A",
       [](TXlsFile& book) {
         book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 1, 1, 1, TVxlInsertMode::WholeColsRight,
                                 TRangeCopyMode::CopyNone);
       },
       "Group 5 144pt 15pt\n_x0000_s1027 144pt 90pt\n"
       "CommandButton1 3,19050,1,28575 5,9525,2,47625\nCheck Box 2 3,19050,3,28575 5,9525,4,47625\n"},
  };
  const std::string script = R"(
package = __import__('zipfile').ZipFile(sys.argv[1])
ET = __import__('xml.etree.ElementTree', fromlist=['x'])
V = '{urn:schemas-microsoft-com:vml}'
for shape in ET.fromstring(package.read('xl/drawings/vmlDrawing1.vml')):
    if shape.tag in (V + 'group', V + 'shape'):
        style = dict(e.split(':', 1) for e in shape.get('style').split(';') if ':' in e)
        print(shape.get('id'), style.get('margin-left'), style.get('margin-top'))
MAIN = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
XDR = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
for control in ET.fromstring(package.read('xl/worksheets/sheet1.xml')).iter(MAIN + 'control'):
    anchor = control.find(MAIN + 'controlPr/' + MAIN + 'anchor')
    if anchor is not None:
        print(control.get('name'), ' '.join(','.join(anchor.find(MAIN + corner).find(XDR + n).text
              for n in ('col', 'colOff', 'row', 'rowOff')) for corner in ('from', 'to')))
)";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    auto book = OpenedXlsFile(WorkbookWithObjects({.Grouped = true,
                                                   .AnchorsInGroup = false,
                                                   .EntryOffsets = {19050, 28575, 9525, 47625},
                                                   .ObjectLeft = "50.25pt"}));
    c.Change(*book);
    auto saved = WriteBytesFile("kept_objects_group.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(LinkProblems(saved), "");
    ASSERT_EQ(PackageParts(saved).count("xl/drawings/vmlDrawing1.vml"), 1u);
    EXPECT_EQ(RunOpenpyxl({saved}, script), c.Expected);
    // Opened again and saved where it stands, the shapes and entries stay there.
    auto again = OpenedXlsFile(ReadBytesFile(saved));
    saved = WriteBytesFile("kept_objects_group_again.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx));
    EXPECT_EQ(RunOpenpyxl({saved}, script), c.Expected);
  }
}

// A group of controls as Excel writes it beside the 2010 layout's entries that hold no anchor:
// the group placed by its style (margin-top 15pt, height 45pt over rows 2 to 4, the fourth 30pt
// high), its shapes in its own coordinates, each with an anchor of its own. Rows inserted or
// deleted above it move it by their height and keep its size, as Excel moves an object that moves
// with its cells; a row inserted below it leaves it where it is.
TEST(XlsxKeptObjects, AGroupMovesByTheRowsAboveItAndKeepsItsSize) {
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Change;
    const char* Expected;  // the group's margin-top and height
  } kCases[] = {
      {"as read", [](TXlsFile&) {}, "15pt 45pt\n"},
      {"two rows inserted on top", [](TXlsFile& book) { InsertTwoRowsOnTop(book); }, "45pt 45pt\n"},
      {"the first row deleted",
       [](TXlsFile& book) { book.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown); },
       "0pt 45pt\n"},
      {"a row inserted below it",
       [](TXlsFile& book) {
         book.InsertAndCopyRange(TXlsCellRange::Create(20, 1, 20, 1), 20, 1, 1, TVxlInsertMode::WholeRowsDown,
                                 TRangeCopyMode::CopyNone);
       },
       "15pt 45pt\n"},
  };
  const std::string script = R"(
package = __import__('zipfile').ZipFile(sys.argv[1])
ET = __import__('xml.etree.ElementTree', fromlist=['x'])
for group in ET.fromstring(package.read('xl/drawings/vmlDrawing1.vml')).iter('{urn:schemas-microsoft-com:vml}group'):
    style = dict(e.split(':', 1) for e in group.get('style').split(';') if ':' in e)
    print(style.get('margin-top'), style.get('height'))
)";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    auto book = OpenedXlsFile(WorkbookWithObjects({.Grouped = true, .EntryAnchors = false, .TallRow = 4}));
    c.Change(*book);
    const auto saved = WriteBytesFile("kept_objects_group_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved}, script), c.Expected);
  }
}

}  // namespace
}  // namespace Vexilo
