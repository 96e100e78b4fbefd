// Parts the engine does not interpret, kept when a package is read and written back by a save, on
// small packages made here for what the real ones (XlsxSaveTest's real-package round trip) do not
// show: the relationship numbers of the workbook's kept parts, parts shared and related in a cycle,
// names the writer needs for its own parts, sheets of kinds the engine does not read, printer
// settings and the sheet elements' relationship numbers, and the document properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;

// Serves as the default namespace of the roots that Root makes, so the test bodies can write
// SpreadsheetML elements without a prefix.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Bound to the prefix r, for the r:id attributes in the test XML. It has no slash at its end
// because a namespace must match exactly; kOffice is the same text with the slash, ready for a
// type name to be added.
constexpr const char* kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::u16string kOffice = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::u16string kSheetType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// One part of a test package. Names start with a slash here ("/xl/workbook.xml"), while the map
// that LoadAndSave returns is looked up without it ("xl/workbook.xml"). Text is a std::string even
// for binary parts, so it can hold zero bytes as long as its length is given when it is built.
struct TTestPart {
  std::u16string Name;
  std::u16string ContentType;
  std::string Text;
};

// One relationship of a test package. The tests fill it by position, so the order of the fields
// matters; External comes last with a default, and just the entries with a target outside the
// package give it.
struct TTestRelationship {
  // The name of the part that owns the relationship, or empty for a relationship of the package
  // itself, as the document properties have.
  std::u16string Source;
  std::u16string Id;
  std::u16string Type;  // a name after the officeDocument relationships prefix, or a whole type
  // Written as the relationship file will say it, which for a part is relative to the folder of
  // Source: from "/xl/worksheets/sheet1.xml" the target "../tables/table1.xml" means
  // "/xl/tables/table1.xml".
  std::u16string Target;
  bool External = false;
};

// The body goes in as it is, without escaping, so it has to be well-formed XML already. Both
// namespaces are declared on the root, which lets a body use r:id anywhere; any other prefix must
// be declared inside the body.
std::string Root(const std::string& name, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><" + name + " xmlns=\"" + kMain +
         "\" xmlns:r=\"" + kRels + "\">" + body + "</" + name + ">";
}

// A package of the parts and relationships given, plus the package's relationship to the
// workbook part.
TBytes BuildPackage(const std::vector<TTestPart>& parts, const std::vector<TTestRelationship>& relationships) {
  // Declared before the writer that works on it, so it is also destroyed after it.
  TMemoryStream stream;
  TPackageWriter writer(stream);
  for (const TTestPart& part : parts) {
    // The part's writer lives for one turn of the loop, so it is gone before the next part is
    // created.
    auto partWriter = writer.CreatePart(part.Name, part.ContentType);
    // Written by size rather than up to a terminator, so that a part with a zero byte inside, such
    // as the VBA project used below, goes in whole.
    partWriter->Stream().Write(part.Text.data(), int64_t(part.Text.size()));
  }
  // This takes rId1 among the package's own relationships, so a test that adds more with an empty
  // Source must start at rId2. Ids belong to their source, so rId1 of the workbook part does not
  // clash with it.
  writer.AddRelationship(u"", u"xl/workbook.xml", u"rId1", kOffice + u"officeDocument", false);
  // A type that starts with "http" is used whole and any other gets the prefix: "worksheet"
  // becomes ".../officeDocument/2006/relationships/worksheet", while the Microsoft types pass
  // unchanged. The call takes the target before the id, the other way round from the struct.
  for (const TTestRelationship& r : relationships)
    writer.AddRelationship(r.Source, r.Target, r.Id, r.Type.starts_with(u"http") ? r.Type : kOffice + r.Type, r.External);
  // Has to come before the bytes are taken: a zip archive ends with its central directory, which
  // can only be written when the entries are known.
  writer.Close();
  return stream.Bytes();
}

// The package read into a workbook and saved again: its parts by name.
std::map<std::string, std::string> LoadAndSave(const TBytes& package, bool macroEnabled, const std::string& name,
                                               TWorkbook& workbook) {
  // The workbook belongs to the caller, which can then look at what was loaded or save it a second
  // time. A test that loads twice passes a new workbook for the second load.
  TMemoryStream file(package);
  LoadXlsxWorkbook(file, workbook, nullptr);
  const auto saved = WriteBytesFile(name, SaveXlsxBytes(workbook, macroEnabled));
  // An expectation and not an assertion, so a package with problems is still returned and the
  // caller's own checks add their detail to the report.
  EXPECT_EQ(PackageProblems(saved), "");
  return PackageParts(saved);
}

// The attributes as the writer puts them, for a plain text search: their order and spacing must
// match the saved file. The quotes make ids and targets match whole, so vxId1 is not found in
// vxId11. The element's start and end are left out, so a caller can add what follows, such as the
// TargetMode of an external target.
std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
  return "Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"";
}

// The same text as kOffice in narrow characters, since the saved parts are searched as
// std::string.
const std::string kOffice8 = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A workbook of two sheets with a VBA project, a custom XML item with its properties, a pivot cache
// over a connection (kept without a table), connections and cell metadata. With no SUPBOOK (S = 0),
// N = 2, C = 1, D = 0, P = 1 the numbers from the workbook part are: VBA N+S+5 = 7, custom XML
// N+S+6 = 8, pivot cache N+S+C+D+6 = 9, connections N+S+C+D+P+7 = 11, and the other kept parts
// after them (12).
TBytes WorkbookWithKeptParts() {
  // Both sheets can share one text because nothing in this package depends on their contents.
  const std::string sheet = Root("worksheet", "<sheetData/>");
  // The workbook's ids here run from rId3 to rId7 for the kept parts, none of them the number
  // expected after a save (3 becomes 7, 4 becomes 8, 5 becomes 9, 6 becomes 11, 7 becomes 12), so
  // ids copied from the source would fail the test. The custom XML properties are related from the
  // item and not from the workbook, so they are reached only through it.
  return BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.ms-excel.sheet.macroEnabled.main+xml",
        Root("workbook", "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" "
                         "r:id=\"rId2\"/></sheets><pivotCaches><pivotCache cacheId=\"3\" r:id=\"rId5\"/></pivotCaches>")},
       {u"/xl/worksheets/sheet1.xml", kSheetType, sheet},
       {u"/xl/worksheets/sheet2.xml", kSheetType, sheet},
       {u"/xl/vbaProject.bin", u"application/vnd.ms-office.vbaProject", std::string("\xD0\xCF\x11\xE0\x00\x01", 6)},
       {u"/customXml/item1.xml", u"application/xml", "<?xml version=\"1.0\"?><data>kept</data>"},
       {u"/customXml/itemProps1.xml", u"application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
        "<?xml version=\"1.0\"?><ds:datastoreItem xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "customXml\" ds:itemID=\"{1}\"/>"},
       {u"/xl/pivotCache/pivotCacheDefinition1.xml",
        u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
        Root("pivotCacheDefinition", "<cacheSource type=\"external\" connectionId=\"1\"/>")},
       {u"/xl/connections.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml",
        Root("connections", "<connection id=\"1\" name=\"q\" type=\"5\"/>")},
       {u"/xl/metadata.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml",
        Root("metadata", "")}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"worksheet", u"worksheets/sheet2.xml"},
       {u"/xl/workbook.xml", u"rId3", u"http://schemas.microsoft.com/office/2006/relationships/vbaProject",
        u"vbaProject.bin"},
       {u"/xl/workbook.xml", u"rId4", u"customXml", u"../customXml/item1.xml"},
       {u"/customXml/item1.xml", u"rId1", u"customXmlProps", u"itemProps1.xml"},
       {u"/xl/workbook.xml", u"rId5", u"pivotCacheDefinition", u"pivotCache/pivotCacheDefinition1.xml"},
       {u"/xl/workbook.xml", u"rId6", u"connections", u"connections.xml"},
       {u"/xl/workbook.xml", u"rId7", u"sheetMetadata", u"metadata.xml"}});
}

// Saves one package twice, first with macros allowed and then without, each time from a fresh
// load. The first save shows the number of each kept part, the second that leaving out the VBA
// project does not disturb the rest.
TEST(XlsxKeptParts, WorkbookPartsTakeTheirRelationshipNumbers) {
  const TBytes package = WorkbookWithKeptParts();
  TWorkbook workbook;
  auto parts = LoadAndSave(package, true, "kept_workbook.xlsm", workbook);
  // Every number expected below has S in its sum, so one SUPBOOK would move them all up by one.
  // The test stops here if that premise fails, rather than report five wrong ids.
  ASSERT_EQ(workbook.Globals().References.SupBooks.Count(), 0);
  // A reference into the map, good until parts is assigned again for the plain save; the checks
  // after that look the part up anew. Looking up a name that is not there adds an empty text, so a
  // missing part shows as a failed search and not as an exception.
  const std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  const std::string expected[] = {
      Rel("vxId7", "http://schemas.microsoft.com/office/2006/relationships/vbaProject", "vbaProject.bin"),
      Rel("vxId8", kOffice8 + "customXml", "../customXml/item1.xml"),
      Rel("vxId9", kOffice8 + "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"),
      Rel("vxId11", kOffice8 + "connections", "connections.xml"),
      Rel("vxId12", kOffice8 + "sheetMetadata", "metadata.xml"),
  };
  for (const std::string& rel : expected) EXPECT_NE(rels.find(rel), std::string::npos) << rel << "\n" << rels;
  // The id in the workbook's XML has to change together with the relationship: it came in as rId5
  // and must now say vxId9, or the cache entry would point at nothing. The cacheId is not a
  // relationship and stays 3.
  EXPECT_NE(parts["xl/workbook.xml"].find("<pivotCache cacheId=\"3\" r:id=\"vxId9\""), std::string::npos)
      << parts["xl/workbook.xml"];
  // Each kept part as it was read, with its own relationships.
  EXPECT_EQ(parts["customXml/item1.xml"], "<?xml version=\"1.0\"?><data>kept</data>");
  // A kept part's own relationships keep their ids, unlike the workbook's: the part's text is
  // written back unchanged, so an id named in it must still mean the same target.
  EXPECT_NE(parts["customXml/_rels/item1.xml.rels"].find(Rel("rId1", kOffice8 + "customXmlProps", "itemProps1.xml")),
            std::string::npos);
  // The length is given because the fifth byte is zero; built from the literal alone, the expected
  // string would end after four bytes.
  EXPECT_EQ(parts["xl/vbaProject.bin"], std::string("\xD0\xCF\x11\xE0\x00\x01", 6));
  // The part also needs its content type in the package's list, since a relationship alone does
  // not say what the part holds.
  EXPECT_NE(parts["[Content_Types].xml"].find("application/vnd.ms-office.vbaProject"), std::string::npos);

  // A plain package never carries the macros; the other kept parts keep their numbers.
  TWorkbook plain;
  parts = LoadAndSave(package, false, "kept_workbook.xlsx", plain);
  // Asked with count, because the index operator would add the missing name to the map.
  EXPECT_EQ(parts.count("xl/vbaProject.bin"), 0u);
  EXPECT_EQ(parts["xl/_rels/workbook.xml.rels"].find("vbaProject"), std::string::npos);
  // The custom XML item's number, N+S+6 = 8, does not depend on whether the macros are written, so
  // 8 is expected here too although nothing uses 7.
  EXPECT_NE(parts["xl/_rels/workbook.xml.rels"].find("Id=\"vxId8\""), std::string::npos);
}

// Kept XML that names relationships (extension lists of the workbook and a sheet, an unknown
// element) keeps them: the parts with what they relate to, external targets as they were, under ids
// numbered where the writer's order puts them, and the XML says the new ids. With N = 1 and no
// other kept lists, the workbook's other kept parts start at N+S+C+D+P+8 = 9: the slicer cache,
// which the workbook relates to by type too, keeps that one number; the external target takes 10.
// The sheet's slicer takes 1. XML naming an id the part lacks, or a part the loader reads itself,
// is dropped as before.
TEST(XlsxKeptParts, KeptXmlKeepsTheRelationshipsItNames) {
  // Goes into each ext element, as Root declares only the default namespace and r. With the
  // declaration inside it, each kept fragment still makes sense when it is written into a new
  // root.
  const std::string x14 = "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
  const std::u16string slicerCacheType = u"http://schemas.microsoft.com/office/2007/relationships/slicerCache";
  const std::u16string slicerType = u"http://schemas.microsoft.com/office/2007/relationships/slicer";
  // Four cases in the workbook's XML: rId2 names a part to keep, rId3 an external target, rId9 no
  // relationship at all, and rId1 the worksheet, which the loader reads itself. The source element
  // has an attribute in single quotes with an escaped character, to show whether the rest of the
  // XML is left alone when the id is replaced.
  const TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets><extLst><ext uri=\"{S}\" " +
                             x14 + "><x14:slicerCaches><x14:slicerCache r:id=\"rId2\"/></x14:slicerCaches></ext>"
                             "<ext uri=\"{L}\" " + x14 + "><x14:source r:id=\"rId3\" name='a &gt; b'/></ext></extLst>"
                             "<lost r:id=\"rId9\"/><self r:id=\"rId1\"/>")},
       {u"/xl/worksheets/sheet1.xml", kSheetType,
        Root("worksheet", "<sheetData/><extLst><ext uri=\"{T}\" " + x14 +
                              "><x14:slicerList><x14:slicer r:id=\"rId1\"/></x14:slicerList></ext></extLst>")},
       {u"/xl/slicerCaches/slicerCache1.xml", u"application/vnd.ms-excel.slicerCache+xml", "<slicerCacheDefinition/>"},
       {u"/xl/slicers/slicer1.xml", u"application/vnd.ms-excel.slicer+xml", "<slicers/>"}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", slicerCacheType, u"slicerCaches/slicerCache1.xml"},
       {u"/xl/workbook.xml", u"rId3", u"hyperlink", u"http://example.com/data", true},
       {u"/xl/worksheets/sheet1.xml", u"rId1", slicerType, u"../slicers/slicer1.xml"}});
  TWorkbook workbook;
  auto parts = LoadAndSave(package, false, "kept_xml_relationships.xlsx", workbook);
  const std::string& book = parts["xl/workbook.xml"];
  // With N = 1 and the other counts zero the sum is 1 + 8 = 9, so rId2 must come back as vxId9.
  EXPECT_NE(book.find("<x14:slicerCaches><x14:slicerCache r:id=\"vxId9\"/></x14:slicerCaches>"), std::string::npos)
      << book;
  // Only the id may differ from the source: the single quotes and the escape would change if the
  // element were parsed and written out anew in a usual form.
  EXPECT_NE(book.find("<x14:source r:id=\"vxId10\" name='a &gt; b'/>"), std::string::npos) << book;
  // Its rId9 has no relationship behind it, so writing the element back would leave an id that
  // leads nowhere.
  EXPECT_EQ(book.find("lost"), std::string::npos) << book;
  // It names the worksheet by rId1. The sheet is written by the writer itself, so the element must
  // not bring it in a second time as a kept part.
  EXPECT_EQ(book.find("<self"), std::string::npos) << book;
  const std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  EXPECT_NE(rels.find(Rel("vxId9", ToUtf8(slicerCacheType), "slicerCaches/slicerCache1.xml")), std::string::npos) << rels;
  // The search text goes on past Rel to the TargetMode: without it the address would be read as
  // the name of a part in the package.
  EXPECT_NE(rels.find(Rel("vxId10", kOffice8 + "hyperlink", "http://example.com/data") + " TargetMode=\"External\""),
            std::string::npos)
      << rels;
  EXPECT_EQ(rels.find("vxId11"), std::string::npos) << rels;  // the slicer cache is related once
  EXPECT_EQ(parts["xl/slicerCaches/slicerCache1.xml"], "<slicerCacheDefinition/>");
  // The sheet has a relationship file of its own, so its numbers start again at 1 and do not clash
  // with the workbook's.
  EXPECT_NE(parts["xl/worksheets/sheet1.xml"].find("<x14:slicer r:id=\"vxId1\"/>"), std::string::npos)
      << parts["xl/worksheets/sheet1.xml"];
  // The target is relative to the sheet's folder, so it climbs out of worksheets first, while the
  // workbook's target for the slicer cache starts directly in xl.
  EXPECT_NE(parts["xl/worksheets/_rels/sheet1.xml.rels"].find(Rel("vxId1", ToUtf8(slicerType), "../slicers/slicer1.xml")),
            std::string::npos)
      << parts["xl/worksheets/_rels/sheet1.xml.rels"];
  EXPECT_EQ(parts["xl/slicers/slicer1.xml"], "<slicers/>");

  // Read again and saved with standard ids: the same XML, the ids renumbered again.
  TWorkbook again;
  // The workbook already saved once is saved again, this time in memory, so the second load gets
  // XML that names vxId numbers and not the ids of the handmade package.
  TMemoryStream saved(SaveXlsxBytes(workbook));
  LoadXlsxWorkbook(saved, again, nullptr);
  // The last argument asks for the standard ids: the prefix becomes rId, as the checks below
  // expect, and the numbers stay as they were.
  const auto path = WriteBytesFile("kept_xml_relationships_again.xlsx", SaveXlsxBytes(again, false, true));
  EXPECT_EQ(PackageProblems(path), "");
  // Replaces the map that book and rels refer into, so neither may be used from here on.
  parts = PackageParts(path);
  // The number is 9 again, because it comes from the same counts and not from the id that was
  // read.
  EXPECT_NE(parts["xl/workbook.xml"].find("<x14:slicerCache r:id=\"rId9\"/>"), std::string::npos);
  EXPECT_NE(parts["xl/_rels/workbook.xml.rels"].find(Rel("rId10", kOffice8 + "hyperlink", "http://example.com/data")),
            std::string::npos);
  EXPECT_NE(parts["xl/worksheets/sheet1.xml"].find("<x14:slicer r:id=\"rId1\"/>"), std::string::npos);
}

// Sheet 1 has a hyperlink, printer settings, a drawing (whose picture sheet 2's drawing shows too,
// and which is in a cycle with a chart that relates back to it), a comment with its VML (written
// from the sheet's comments) and a table; the drawing is named where the writer puts its sheets. Relationship numbers of the sheet:
// hyperlink 1, printer settings 2, drawing 3, legacyDrawing 4, table 5, comments 6.
TEST(XlsxKeptParts, SheetPartsWithSharedPartsCyclesAndTakenNames) {
  // Both drawing parts have this text, so they differ only in name and relationships. It names no
  // relationship id, so their pictures and chart can be kept only by following the relationship
  // files and not by reading the XML.
  const std::string drawing = "<?xml version=\"1.0\"?><xdr:wsDr xmlns:xdr=\"d\"/>";
  // The ids in sheet 1 end in letters, so none of the numbers expected later can have come from
  // the source. The comments part is related by type alone, with no element in the sheet naming
  // rIdC. The VML shape's row 0 and column 0 are the comment's cell A1.
  const TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" "
                         "r:id=\"rId2\"/></sheets>")},
       {u"/xl/worksheets/sheet1.xml", kSheetType,
        Root("worksheet", "<sheetData/><hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdL\"/></hyperlinks>"
                          "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                          "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\" r:id=\"rIdP\"/>"
                          "<drawing r:id=\"rIdD\"/><legacyDrawing r:id=\"rIdV\"/>"
                          "<tableParts count=\"1\"><tablePart r:id=\"rIdT\"/></tableParts>")},
       {u"/xl/worksheets/sheet2.xml", kSheetType, Root("worksheet", "<sheetData/><drawing r:id=\"rId1\"/>")},
       {u"/xl/printerSettings/printerSettings1.bin",
        u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings", "DEVMODE bytes"},
       {u"/xl/worksheets/drawing9.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", drawing},
       {u"/xl/drawings/drawing2.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", drawing},
       {u"/xl/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
        "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"c\"/>"},
       {u"/xl/media/image1.png", u"image/png", std::string("\x89PNG\r\n\x1a\n", 8)},
       {u"/xl/drawings/vmlDrawing1.vml", u"application/vnd.openxmlformats-officedocument.vmlDrawing",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
        "<v:shape><x:ClientData ObjectType=\"Note\"><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData>"
        "</v:shape></xml>"},
       {u"/xl/comments1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
        Root("comments", "<authors><author>a</author></authors><commentList><comment ref=\"A1\" authorId=\"0\">"
                         "<text><t>note</t></text></comment></commentList>")},
       {u"/xl/tables/table1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml",
        Root("table", "")}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"worksheet", u"worksheets/sheet2.xml"},
       {u"/xl/worksheets/sheet1.xml", u"rIdL", u"hyperlink", u"http://example.com/", true},
       {u"/xl/worksheets/sheet1.xml", u"rIdP", u"printerSettings", u"../printerSettings/printerSettings1.bin"},
       {u"/xl/worksheets/sheet1.xml", u"rIdD", u"drawing", u"drawing9.xml"},
       {u"/xl/worksheets/sheet1.xml", u"rIdV", u"vmlDrawing", u"../drawings/vmlDrawing1.vml"},
       {u"/xl/worksheets/sheet1.xml", u"rIdT", u"table", u"../tables/table1.xml"},
       {u"/xl/worksheets/sheet1.xml", u"rIdC", u"comments", u"../comments1.xml"},
       {u"/xl/worksheets/drawing9.xml", u"rId1", u"image", u"../media/image1.png"},
       {u"/xl/worksheets/drawing9.xml", u"rId2", u"chart", u"../charts/chart1.xml"},
       {u"/xl/charts/chart1.xml", u"rId1", u"chartUserShapes", u"../worksheets/drawing9.xml"},
       {u"/xl/worksheets/sheet2.xml", u"rId1", u"drawing", u"../drawings/drawing2.xml"},
       {u"/xl/drawings/drawing2.xml", u"rId1", u"image", u"../media/image1.png"}});
  TWorkbook workbook;
  // Following the relationships from drawing9.xml leads to the chart and from there to
  // drawing9.xml again, so a walk that did not remember the parts it had met would not end.
  auto parts = LoadAndSave(package, false, "kept_sheets.xlsx", workbook);

  const std::string& sheet1 = parts["xl/worksheets/sheet1.xml"];
  // Gives a position, so the same helper serves to find a text and to compare places. A text that
  // is missing gives npos, the largest size_t, which can never be the smaller side of a
  // comparison.
  const auto at = [&](const std::string& text) { return sheet1.find(text); };
  // The hyperlink took number 1, so the printer settings get 2.
  EXPECT_NE(at("r:id=\"vxId2\""), std::string::npos) << sheet1;  // pageSetup
  // An assertion, since the comparisons of order start from this position.
  ASSERT_NE(at("<drawing r:id=\"vxId3\""), std::string::npos) << sheet1;
  // The schema fixes the order of the sheet's elements: drawing, then legacyDrawing, then
  // tableParts. The ids follow the same order, so a wrong place and a wrong number both show here.
  EXPECT_LT(at("<drawing r:id=\"vxId3\""), at("<legacyDrawing r:id=\"vxId4\""));
  EXPECT_LT(at("<legacyDrawing r:id=\"vxId4\""), at("<tableParts count=\"1\"><tablePart r:id=\"vxId5\""));
  const std::string& rels1 = parts["xl/worksheets/_rels/sheet1.xml.rels"];
  // The drawing is the one target that differs from the source: "drawing9.xml" beside the sheet
  // has become "../kept/part1.xml". The comments take the last number, 6, and appear only in the
  // relationships.
  for (const std::string& rel :
       {Rel("vxId2", kOffice8 + "printerSettings", "../printerSettings/printerSettings1.bin"),
        Rel("vxId3", kOffice8 + "drawing", "../kept/part1.xml"),
        Rel("vxId4", kOffice8 + "vmlDrawing", "../drawings/vmlDrawing1.vml"),
        Rel("vxId5", kOffice8 + "table", "../tables/table1.xml"), Rel("vxId6", kOffice8 + "comments", "../comments1.xml")})
    EXPECT_NE(rels1.find(rel), std::string::npos) << rel << "\n" << rels1;
  // Not XML at all, so it can be kept only as plain bytes.
  EXPECT_EQ(parts["xl/printerSettings/printerSettings1.bin"], "DEVMODE bytes");

  // The drawing named like a sheet part is renamed; its relationships and the chart's relationship
  // back to it follow the new name; the picture both drawings show is written once.
  EXPECT_EQ(parts["xl/kept/part1.xml"], drawing);
  // The old name must be gone as well; both names together would mean the drawing was written
  // twice.
  EXPECT_EQ(parts.count("xl/worksheets/drawing9.xml"), 0u);
  // A relationship file is named after its owner, so it moves along to xl/kept/_rels. Its targets
  // read the same as before because xl/worksheets and xl/kept are both one level below xl.
  const std::string& drawingRels = parts["xl/kept/_rels/part1.xml.rels"];
  EXPECT_NE(drawingRels.find(Rel("rId1", kOffice8 + "image", "../media/image1.png")), std::string::npos) << drawingRels;
  EXPECT_NE(drawingRels.find(Rel("rId2", kOffice8 + "chart", "../charts/chart1.xml")), std::string::npos) << drawingRels;
  // The chart keeps its name and its rId1, but its target has to change from
  // "../worksheets/drawing9.xml" to the new name, or the cycle would end at a part that no longer
  // exists.
  EXPECT_NE(parts["xl/charts/_rels/chart1.xml.rels"].find(Rel("rId1", kOffice8 + "chartUserShapes", "../kept/part1.xml")),
            std::string::npos);
  // Sheet 2's drawing has a name the writer does not need, so it stays where it was and points to
  // the same picture.
  EXPECT_NE(parts["xl/drawings/_rels/drawing2.xml.rels"].find(Rel("rId1", kOffice8 + "image", "../media/image1.png")),
            std::string::npos);
  // Counts by folder and not by file name, so a second copy under another name, such as
  // image2.png, would give 2.
  int32_t pictures = 0;
  for (const auto& [name, text] : parts) pictures += name.starts_with("xl/media/");
  EXPECT_EQ(pictures, 1);
  // The bytes hold both a CR LF pair and a lone LF, so a change of line ends on the way would
  // show.
  EXPECT_EQ(parts["xl/media/image1.png"], std::string("\x89PNG\r\n\x1a\n", 8));
}

// Conditional formats are kept as their XML and written where the schema places them (after the
// merged cells, before the validations); the differential formats they name keep their positions,
// so openpyxl finds each rule with its format, in the first save and in a save of that save.
TEST(XlsxKeptParts, ConditionalFormatsAreWrittenBackInTheirPlace) {
  // Two differential formats that can be told apart by colour: position 0 is FF9C0006 and position
  // 1 is FF006100. The rules below name them crosswise, the first rule position 1 and the second
  // position 0, so formats renumbered in order of use would come out swapped.
  const std::string styles = Root(
      "styleSheet",
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
      "</fill></fills><borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/></cellXfs><dxfs count=\"2\"><dxf><font><color rgb=\"FF9C0006\"/></font></dxf>"
      "<dxf><font><b/><color rgb=\"FF006100\"/></font></dxf></dxfs>");
  // Not const, because the loop replaces it with the saved file. The first block has priority 2
  // and the second priority 1, so file order and priority order differ and the test can tell which
  // one the writer follows. The colour scale names no differential format.
  TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets>")},
       {u"/xl/styles.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml", styles},
       {u"/xl/worksheets/sheet1.xml", kSheetType,
        Root("worksheet",
             "<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\"><v>50</v></c></row></sheetData>"
             "<mergeCells count=\"1\"><mergeCell ref=\"D1:E1\"/></mergeCells>"
             "<conditionalFormatting sqref=\"A1:A10\"><cfRule type=\"cellIs\" dxfId=\"1\" priority=\"2\" "
             "operator=\"greaterThan\"><formula>3</formula></cfRule></conditionalFormatting>"
             "<conditionalFormatting sqref=\"B1:B10 C5\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"1\">"
             "<formula>$B1&gt;$A1*5</formula></cfRule><cfRule type=\"colorScale\" priority=\"3\"><colorScale>"
             "<cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale>"
             "</cfRule></conditionalFormatting>"
             "<dataValidations count=\"1\"><dataValidation type=\"whole\" sqref=\"A1\"><formula1>1</formula1>"
             "<formula2>9</formula2></dataValidation></dataValidations>"
             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>")}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"styles", u"styles.xml"}});
  // Prints one line per rule, in the order openpyxl meets them, with None as the colour where a
  // rule has no format. It uses openpyxl and sys without importing them, so RunOpenpyxl has to
  // provide both.
  const std::string script = R"(
ws = openpyxl.load_workbook(sys.argv[1])['A']
for cf in ws.conditional_formatting:
    for rule in cf.rules:
        color = rule.dxf.font.color.rgb if rule.dxf is not None else None
        print(cf.sqref, rule.type, rule.operator, rule.formula, rule.priority, color)
)";
  // The first round reads the handmade package and the second what the first one saved, so the
  // formats' positions must also hold in the writer's own style part.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    TWorkbook workbook;
    const std::string name = "kept_conditional_formats_" + std::to_string(round) + ".xlsx";
    auto parts = LoadAndSave(package, false, name, workbook);
    const std::string& sheet = parts["xl/worksheets/sheet1.xml"];
    // The first block; what has to come after it or before it is measured from here.
    const size_t conditional = sheet.find("<conditionalFormatting");
    ASSERT_NE(conditional, std::string::npos) << sheet;
    EXPECT_LT(sheet.find("</mergeCells>"), conditional);
    // The ranges are searched with their quotes, so "A1:A10" is matched as a whole attribute
    // value. The blocks stay in file order although the second one has the higher priority.
    EXPECT_LT(sheet.find("\"A1:A10\""), sheet.find("\"B1:B10 C5\""));
    // Searches from the end for the closing tag, so the last block, and with it both of them, lies
    // before the validations.
    EXPECT_LT(sheet.rfind("</conditionalFormatting>"), sheet.find("<dataValidations"));
    // LoadAndSave returns the parts and not the path, so the path is put together again from the
    // test folder and the same name.
    const auto saved = XlsxTempFolder() / name;
    // Rule by rule: A1:A10 must show FF006100, the format at position 1, and the expression
    // FF9C0006, at position 0. The formula comes back with a plain > where the XML has the escape,
    // and the colour scale has no operator, formula or colour.
    EXPECT_EQ(testing::RunOpenpyxl({saved}, script),
              "A1:A10 cellIs greaterThan ['3'] 2 FF006100\n"
              "B1:B10 C5 expression None ['$B1>$A1*5'] 1 FF9C0006\n"
              "B1:B10 C5 colorScale None [] 3 None\n");
    package = ReadBytesFile(saved);
  }
}

// A chart sheet is not read: it keeps its whole part (with the parts it relates to) and is written
// back in its place, listed in the workbook part with its relationship number, before and after
// the sheets the engine reads.
TEST(XlsxKeptParts, SheetsOfUnreadKindsAreWrittenBackWhole) {
  // Names its drawing as rId1. The text is expected back unchanged, so that id must stay valid in
  // the sheet's own relationships.
  const std::string chartSheet = Root("chartsheet", "<drawing r:id=\"rId1\"/>");
  // The chart sheets stand on both sides of the worksheet and share one drawing. One of them has
  // the same file name as the worksheet, sheet1.xml, in another folder, so names have to be
  // compared with their folders.
  const TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"Chart\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Data\" sheetId=\"2\" "
                         "r:id=\"rId2\"/><sheet name=\"Chart2\" sheetId=\"3\" r:id=\"rId3\"/></sheets>")},
       {u"/xl/chartsheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml",
        chartSheet},
       {u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", "<wsDr/>"},
       {u"/xl/worksheets/sheet1.xml", kSheetType, Root("worksheet", "<sheetData/>")},
       {u"/xl/chartsheets/sheet2.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml",
        chartSheet}},
      {{u"/xl/workbook.xml", u"rId1", u"chartsheet", u"chartsheets/sheet1.xml"},
       {u"/xl/chartsheets/sheet1.xml", u"rId1", u"drawing", u"../drawings/drawing1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId3", u"chartsheet", u"chartsheets/sheet2.xml"},
       {u"/xl/chartsheets/sheet2.xml", u"rId1", u"drawing", u"../drawings/drawing1.xml"}});
  TWorkbook workbook;
  auto parts = LoadAndSave(package, false, "kept_kinds.xlsx", workbook);
  // An assertion, because the sheets are asked for by index next, up to index 2.
  ASSERT_EQ(workbook.SheetCount(), 3);
  EXPECT_EQ(workbook.GetSheetType(0), TSheetType::Unsupported);
  EXPECT_EQ(workbook.GetSheetType(2), TSheetType::Unsupported);

  // The whole text is compared: unlike a sheet the engine reads, whose ids become vxId numbers, a
  // kept chart sheet goes out as it came in.
  EXPECT_EQ(parts["xl/chartsheets/sheet1.xml"], chartSheet);
  EXPECT_EQ(parts["xl/chartsheets/sheet2.xml"], chartSheet);
  // Still rId1 and not a vxId number, to agree with the id inside the unchanged text.
  EXPECT_NE(parts["xl/chartsheets/_rels/sheet1.xml.rels"].find(Rel("rId1", kOffice8 + "drawing", "../drawings/drawing1.xml")),
            std::string::npos);
  const std::string& book = parts["xl/workbook.xml"];
  // The numbers follow the place of the sheet among the tabs, whatever its kind: the chart sheets
  // take 1 and 3 and leave 2 to the worksheet between them.
  for (const char* sheet : {"<sheet name=\"Chart\" sheetId=\"1\" r:id=\"vxId1\"",
                                   "<sheet name=\"Data\" sheetId=\"2\" r:id=\"vxId2\"",
                                   "<sheet name=\"Chart2\" sheetId=\"3\" r:id=\"vxId3\""})
    EXPECT_NE(book.find(sheet), std::string::npos) << sheet << "\n" << book;
  const std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  // The type must stay chartsheet; with the worksheet type a reader would expect another root
  // element in the part.
  EXPECT_NE(rels.find(Rel("vxId1", kOffice8 + "chartsheet", "chartsheets/sheet1.xml")), std::string::npos) << rels;
  EXPECT_NE(rels.find(Rel("vxId3", kOffice8 + "chartsheet", "chartsheets/sheet2.xml")), std::string::npos) << rels;
}

// An Excel 4 macro sheet (root in the Office namespace, the SpreadsheetML one as default) is read
// as a sheet with cells and written back as a macro sheet part in its place: the workbook part
// never lists a sheet whose part is missing.
TEST(XlsxKeptParts, MacroSheetsAreReadAndWrittenAsMacroSheets) {
  const std::string kExcel2006 = "http://schemas.microsoft.com/office/excel/2006/main";
  // Only the root has the prefix xm; sheetData and the cells are in the default SpreadsheetML
  // namespace, as in a worksheet. A1 has a formula with an empty text result, and B1 a number to
  // look for after the load.
  const std::string macro = std::string("<?xml version=\"1.0\"?><xm:macrosheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRels +
                            "\" xmlns:xm=\"" + kExcel2006 + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><f>RETURN()</f>"
                            "<v></v></c><c r=\"B1\"><v>7</v></c></row></sheetData></xm:macrosheet>";
  // The macro sheet's relationship type is a whole address outside the officeDocument prefix, so
  // BuildPackage passes it on as it is.
  const TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Macro1\" "
                         "sheetId=\"2\" r:id=\"rId2\"/></sheets>")},
       {u"/xl/worksheets/sheet1.xml", kSheetType, Root("worksheet", "<sheetData/>")},
       {u"/xl/macrosheets/sheet1.xml", u"application/vnd.ms-excel.macrosheet+xml", macro}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet",
        u"macrosheets/sheet1.xml"}});
  TWorkbook workbook;
  auto parts = LoadAndSave(package, true, "macro_sheet.xlsm", workbook);
  // An assertion, since Sheets[1] is used below.
  ASSERT_EQ(workbook.SheetCount(), 2);
  EXPECT_EQ(workbook.GetSheetType(1), TSheetType::MacroSheet);
  // Row and column count from zero, so 0, 1 is B1.
  EXPECT_EQ(workbook.Sheets[1]->Cells.GetValue(0, 1).AsNumber(), 7.0);
  const std::string& written = parts["xl/macrosheets/sheet1.xml"];
  // In the source the default namespace comes first on the root and xmlns:xm last. Finding
  // xmlns:xm directly after the name shows that the part is written from the model and not copied.
  EXPECT_NE(written.find("<xm:macrosheet xmlns:xm=\"" + kExcel2006 + "\""), std::string::npos) << written;
  EXPECT_NE(written.find("<c r=\"B1\"><v>7</v></c>"), std::string::npos) << written;
  EXPECT_NE(parts["xl/workbook.xml"].find("<sheet name=\"Macro1\" sheetId=\"2\" r:id=\"vxId2\""), std::string::npos)
      << parts["xl/workbook.xml"];
  // Both the type and the folder are those of a macro sheet; the number 2 is the sheet's place in
  // the workbook, as for a worksheet.
  EXPECT_NE(parts["xl/_rels/workbook.xml.rels"].find(
                Rel("vxId2", "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet", "macrosheets/sheet1.xml")),
            std::string::npos)
      << parts["xl/_rels/workbook.xml.rels"];
}

// The properties are checked by fragments and not as whole parts, because a save puts values of
// its own among the loaded ones: the modification date, who modified the file last, and the list
// of sheets.
TEST(XlsxKeptParts, DocumentPropertiesTravel) {
  // The title has a letter outside ASCII and an escaped ampersand, to test encoding and escaping
  // in one value. The custom properties have three value types: text, integer and decimal. The
  // last three relationships belong to the package, hence the empty source and ids from rId2 on.
  const TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"Shown\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Hidden\" "
                         "sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/></sheets>")},
       {u"/xl/worksheets/sheet1.xml", kSheetType, Root("worksheet", "<sheetData/>")},
       {u"/xl/worksheets/sheet2.xml", kSheetType, Root("worksheet", "<sheetData/>")},
       {u"/docProps/core.xml", u"application/vnd.openxmlformats-package.core-properties+xml",
        "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
        "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/"
        "dc/terms/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Sõnastik &amp; Co</dc:title>"
        "<dc:creator>Mari</dc:creator><dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-02-03T04:05:06Z"
        "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">2021-01-01T00:00:00Z</dcterms:modified>"
        "</cp:coreProperties>"},
       {u"/docProps/app.xml", u"application/vnd.openxmlformats-officedocument.extended-properties+xml",
        "<?xml version=\"1.0\"?><Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "extended-properties\"><Company>Firma</Company></Properties>"},
       {u"/docProps/custom.xml", u"application/vnd.openxmlformats-officedocument.custom-properties+xml",
        "<?xml version=\"1.0\"?><Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "custom-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Text\"><vt:lpwstr>x</vt:lpwstr>"
        "</property><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Count\"><vt:i4>42"
        "</vt:i4></property><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Price\">"
        "<vt:decimal>1.5</vt:decimal></property></Properties>"}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"worksheet", u"worksheets/sheet2.xml"},
       {u"", u"rId2", u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
        u"docProps/core.xml"},
       {u"", u"rId3", u"extended-properties", u"docProps/app.xml"},
       {u"", u"rId4", u"custom-properties", u"docProps/custom.xml"}});
  TWorkbook workbook;
  auto parts = LoadAndSave(package, false, "kept_properties.xlsx", workbook);
  const std::string& core = parts["docProps/core.xml"];
  // The source has no lastModifiedBy, so its value must come from elsewhere; the creator's name is
  // expected. The created date is the loaded one, written with its type attribute.
  for (const std::string& text : {std::string("<dc:title>Sõnastik &amp; Co</dc:title>"), std::string("<dc:creator>Mari</dc:creator>"),
                                  std::string("<cp:lastModifiedBy>Mari</cp:lastModifiedBy>"),
                                  std::string("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-02-03T04:05:06Z")})
    EXPECT_NE(core.find(text), std::string::npos) << text << "\n" << core;
  // The modification date is the save's own.
  EXPECT_EQ(core.find("2021-01-01"), std::string::npos);
  // The clock decides the rest of the date, so only the start of the year is compared.
  EXPECT_NE(core.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">20"), std::string::npos);
  const std::string& app = parts["docProps/app.xml"];
  // The workbook has two sheets but the count and the vector's size are both 1: the hidden sheet
  // is left out of the titles. The company is carried over from the source.
  for (const char* text : {"<Company>Firma</Company>", "<vt:i4>1</vt:i4>",
                                  "<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>Shown</vt:lpstr></vt:vector>"})
    EXPECT_NE(app.find(text), std::string::npos) << text << "\n" << app;
  const std::string& custom = parts["docProps/custom.xml"];
  // Each value keeps its own type element, so 42 stays an integer and 1.5 a decimal and neither
  // turns into text.
  for (const char* text : {"name=\"Text\"><vt:lpwstr>x</vt:lpwstr>", "pid=\"3\" name=\"Count\"><vt:i4>42</vt:i4>",
                                  "name=\"Price\"><vt:decimal>1.5</vt:decimal>"})
    EXPECT_NE(custom.find(text), std::string::npos) << text << "\n" << custom;
  const std::string& rels = parts["_rels/.rels"];
  // Only the ends of the types are searched, because the core properties' type has another prefix
  // than the other two.
  for (const char* type : {"metadata/core-properties", "extended-properties", "custom-properties"})
    EXPECT_NE(rels.find(type), std::string::npos) << type;

  // openpyxl reads them as they were.
  const auto saved = WriteBytesFile("kept_properties_again.xlsx", SaveXlsxBytes(workbook));
  // Error output is joined to the normal output, so if Python fails its message lands in facts and
  // is shown by the comparison below.
  const std::string facts = testing::RunCommand("/usr/bin/python3 -c \"import openpyxl; p = openpyxl.load_workbook('" + saved.string() +
                                    "').properties; print(p.title, p.creator, p.created.isoformat())\" 2>&1");
  // The ampersand is plain again after parsing, and the date has no Z because openpyxl returns it
  // without a time zone.
  EXPECT_EQ(facts, "Sõnastik & Co Mari 2020-02-03T04:05:06\n");
}

// An XML map's single-cell bindings, as Excel writes them: a part with the root "singleXmlCells" in
// the sheet's namespace, related from the sheet by type alone, beside the workbook's map part. A
// package save keeps it and its relationship, reports nothing, and the kept part reads back (zipfile
// and ElementTree) as it was; saved again, still.
TEST(XlsxKeptParts, AnXmlMapsSingleCellBindingsAreKept) {
  // The binding ties cell B2 to the map by mapId 1, which is the ID of the Map element in the
  // workbook's map part, so the two parts are of use only together.
  const std::string cells =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<singleXmlCells xmlns=\"" + std::string(kMain) +
      "\"><singleXmlCell id=\"1\" r=\"B2\" connectionId=\"0\"><xmlCellPr id=\"1\" uniqueName=\"Name\"><xmlPr "
      "mapId=\"1\" xpath=\"/Root/Name\" xmlDataType=\"string\"/></xmlCellPr></singleXmlCell></singleXmlCells>";
  // The sheet's XML has no element that names the bindings' rId1, so a loader that followed only
  // the ids in the XML would lose the part.
  const TBytes package = BuildPackage(
      {{u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        Root("workbook", "<sheets><sheet name=\"Map\" sheetId=\"1\" r:id=\"rId1\"/></sheets>")},
       {u"/xl/worksheets/sheet1.xml", kSheetType,
        Root("worksheet", "<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>Mari</t></is></c></row></sheetData>")},
       {u"/xl/tables/tableSingleCells1.xml",
        u"application/vnd.openxmlformats-officedocument.spreadsheetml.tableSingleCells+xml", cells},
       {u"/xl/xmlMaps.xml", u"application/xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<MapInfo xmlns=\"" + std::string(kMain) +
            "\" SelectionNamespaces=\"\"><Schema ID=\"Schema1\"><xsd:schema xmlns:xsd=\"http://www.w3.org/2001/"
            "XMLSchema\"><xsd:element name=\"Root\"/></xsd:schema></Schema><Map ID=\"1\" Name=\"Root_Map\" "
            "RootElement=\"Root\" SchemaID=\"Schema1\" ShowImportExportValidationErrors=\"false\" AutoFit=\"true\" "
            "Append=\"false\" PreserveSortAFLayout=\"true\" PreserveFormat=\"true\"/></MapInfo>"}},
      {{u"/xl/workbook.xml", u"rId1", u"worksheet", u"worksheets/sheet1.xml"},
       {u"/xl/workbook.xml", u"rId2", u"xmlMaps", u"xmlMaps.xml"},
       {u"/xl/worksheets/sheet1.xml", u"rId1", u"tableSingleCells", u"../tables/tableSingleCells1.xml"}});
  // Where the sheet's relationship of the type leads, with the part's content type and its bindings.
  const std::string script = R"(
import zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
R = '{http://schemas.openxmlformats.org/package/2006/relationships}'
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
types = {t.get('PartName'): t.get('ContentType') for t in ET.fromstring(z.read('[Content_Types].xml'))}
for r in ET.fromstring(z.read('xl/worksheets/_rels/sheet1.xml.rels')).iter(R + 'Relationship'):
    if r.get('Type').endswith('/tableSingleCells'):
        name = posixpath.normpath(posixpath.join('xl/worksheets', r.get('Target')))
        root = ET.fromstring(z.read(name))
        print(root.tag == M + 'singleXmlCells', types.get('/' + name).rsplit('.', 1)[-1],
              [(c.get('r'), c.find(M + 'xmlCellPr/' + M + 'xmlPr').get('xpath')) for c in root])
print(any(r.get('Type').endswith('/xmlMaps') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))))
)";
  // Goes through XlsFile instead of LoadAndSave, because the test also asks the file for the
  // losses its last save reported.
  auto book = OpenedXlsFile(package);
  // The first round saves the handmade package and the second a file the engine wrote itself.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "saved" : "saved again");
    // Both rounds use one file name; the second save may overwrite the first because the file was
    // read back into memory at the end of its round.
    const auto saved = WriteBytesFile("single_cells.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    // Collected as texts and compared with an empty list, so a failure prints the messages and not
    // just their number. This has to happen before book is replaced, as the losses belong to the
    // file that was saved.
    std::vector<std::string> losses;
    for (const auto& loss : book->LastSaveLosses()) losses.push_back(ToUtf8(loss->ErrorMessage()));
    EXPECT_EQ(losses, std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(saved), "");
    // In order: the root is singleXmlCells in the main namespace, the content type after its last
    // dot, the one cell with its path, and on the second line whether the workbook is still
    // related to its map part. The script finds the part through the relationship, so it does not
    // depend on the name the part was saved under.
    EXPECT_EQ(testing::RunOpenpyxl({saved}, script), "True tableSingleCells+xml [('B2', '/Root/Name')]\nTrue\n");
    // The next round starts from the saved bytes and not from the model in memory, so whatever the
    // file lost would be missing there.
    book = OpenedXlsFile(ReadBytesFile(saved));
  }
}

}  // namespace
}  // namespace Vexilo
