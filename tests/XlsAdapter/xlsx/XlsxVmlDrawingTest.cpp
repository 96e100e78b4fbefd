// The form controls and the header and footer pictures of a package's legacy VML drawings: read
// into the sheet's drawing and header drawing, and written back from them. Our saves are read by
// python3 (openpyxl opens them, xml.etree and zipfile read the VML and its pictures), xmllint and
// unzip check every part, olefile the records of our .xls saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/UniformSheet.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxVmlTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;


TEST(XlsxVmlLengths, LengthsAndFixedValues) {
  struct TLength {
    const char16_t* text;
    int64_t pixels;
  };
  for (const TLength& c : {TLength{u"1in", 96}, TLength{u"72pt", 96}, TLength{u"2.54cm", 96}, TLength{u"25.4mm", 96},
                           TLength{u" 1pc ", 16}, TLength{u"10.9px", 10}, TLength{u"-3.5px", -3}, TLength{u"100", 0},
                           TLength{u"3em", 0}, TLength{u"xpt", 0}, TLength{u"pt", 0}})
    EXPECT_EQ(VmlLengthToPixels(c.text), c.pixels) << ToUtf8(c.text);
  // A shape's style: a number without a unit is in pixels (VML's unit); a percentage is of the
  // shape's container, no length on the sheet. Property names are CSS's, of either letter case.
  struct TStyleLength {
    const char16_t* style;
    bool read;
    double pixels;
  };
  for (const TStyleLength& c : {TStyleLength{u"margin-top:100", true, 100}, TStyleLength{u"MARGIN-TOP:72pt", true, 96},
                                TStyleLength{u"width:2;Margin-Top: -3.5 ", true, -3.5},
                                TStyleLength{u"margin-top:50%", false, 0}, TStyleLength{u"margin-top:auto", false, 0},
                                TStyleLength{u"margin-topx:5px", false, 0}}) {
    double pixels = 0;
    EXPECT_EQ(VmlStyleLengthInPixels(VmlStyleValue(c.style, u"margin-top"), pixels), c.read) << ToUtf8(c.style);
    if (c.read) {
      EXPECT_EQ(pixels, c.pixels) << ToUtf8(c.style);
    }
  }
  struct TFixed {
    const char16_t* text;
    int32_t value;  // with the default 7
  };
  for (const TFixed& c : {TFixed{u"0.5", 32768}, TFixed{u"1000f", 1000}, TFixed{u"-1", -65536}, TFixed{u"", 7},
                          TFixed{u"  ", 7}, TFixed{u"abc", 7}, TFixed{u"1.5xf", 7}, TFixed{u"99999", 2147483647}})
    EXPECT_EQ(VmlFixedValue(c.text, 7), c.value) << ToUtf8(c.text);
}

std::string ControlShape(const std::string& type, const std::string& data, const std::string& attributes = "",
                         const std::string& text = "") {
  return "<v:shape id=\"c_" + type + "\" " + attributes + "><v:textbox style=\"mso-direction-alt:auto\">" + text +
         "</v:textbox><x:ClientData ObjectType=\"" + type + "\">" + data + "</x:ClientData></v:shape>";
}

TEST(XlsxVmlControls, ControlsReadWithTheirSettings) {
  const std::string anchor = "<x:Anchor>1, 0, 1, 0, 3, 0, 2, 0</x:Anchor>";
  const TVmlDrawing vml = ReadVmlFragment(
      ControlShape("Checkbox", anchor + "<x:Checked>1</x:Checked><x:FmlaLink>$A$1</x:FmlaLink><x:NoThreeD/>",
                   "fillcolor=\"window [65]\"", "<div>Märgi</div>") +
      ControlShape("Radio", anchor + "<x:FirstButton/><x:AutoFill>False</x:AutoFill>") +
      ControlShape("List", anchor + "<x:FmlaRange>$B$1:$B$4</x:FmlaRange><x:Sel>2</x:Sel><x:SelType>Multi</x:SelType>"
                                    "<x:DropLines>5</x:DropLines>") +
      ControlShape("Spin", anchor + "<x:Val>4</x:Val><x:Max>40</x:Max><x:Inc>2</x:Inc>") +
      ControlShape("Button", "<x:FmlaMacro>[0]!Go</x:FmlaMacro>") +  // no anchor: nowhere to go
      ControlShape("Dialog", anchor));                                  // no such object: kept as it is
  ASSERT_EQ(vml.Controls.size(), 4u);
  const TObjectProperties& check = *vml.Controls[0].Properties;
  EXPECT_EQ(vml.Controls[0].ObjectType, 11);
  EXPECT_EQ(check.CheckState, 1);
  EXPECT_EQ(ToUtf8(check.LinkedCell), "$A$1");
  EXPECT_FALSE(check.Shading3D);
  EXPECT_EQ(ToUtf8(check.Text.GetText()), "Märgi");
  EXPECT_EQ(vml.Controls[0].FillColor, 0x08000041);
  EXPECT_EQ(ToUtf8(check.GetShapeName()), "c_Checkbox");
  EXPECT_EQ((std::vector<int32_t>{check.GetAnchor().Col1, check.GetAnchor().Row1, check.GetAnchor().Col2,
                                  check.GetAnchor().Row2}),
            (std::vector<int32_t>{2, 2, 4, 3}));

  EXPECT_TRUE(vml.Controls[1].FirstButton);
  EXPECT_FALSE(vml.Controls[1].Properties->GetAutoFill());
  EXPECT_TRUE(vml.Controls[1].Properties->Shading3D);
  const TObjectProperties& list = *vml.Controls[2].Properties;
  ASSERT_TRUE(list.ComboBox);
  EXPECT_EQ(ToUtf8(list.ComboBox->InputRange), "$B$1:$B$4");
  EXPECT_EQ((std::vector<int32_t>{list.ComboBox->SelectedIndex, list.ComboBox->SelectionType, list.ComboBox->DropLines}),
            (std::vector<int32_t>{2, 1, 5}));
  // The scroll settings start from zeros and the default width.
  const TSpinProperties& spin = vml.Controls[3].Properties->Spin;
  EXPECT_EQ((std::vector<int32_t>{vml.Controls[3].SpinValue, spin.Min, spin.Max, spin.Incr, spin.Page, spin.Width}),
            (std::vector<int32_t>{4, 0, 40, 2, 0, 16}));
  ASSERT_EQ(vml.KeptXml.size(), 1u);
  EXPECT_NE(ToUtf8(vml.KeptXml[0]).find("Dialog"), std::string::npos);
}

TEST(XlsxVmlHeaderImages, PlacesSizesCropsAndColours) {
  const std::string text =
      kVmlRoot +
      "<v:shape id=\"LH\" style=\"position:absolute;width:1in;height:72pt\"><v:imagedata o:relid=\"rId1\" "
      "o:title=\"punane\" cropleft=\"0.5\" croptop=\"1000f\" gain=\"2\" chromakey=\"#00ff00\"/></v:shape>"
      "<v:shape id=\"CFFIRST\" style=\"width:2.54cm;height:100\" o:preferrelative=\"f\"><o:lock v:ext=\"edit\" "
      "aspectratio=\"f\"/><v:imagedata o:relid=\"rId2\" grayscale=\"t\" bilevel=\"True\"/></v:shape>"
      "<v:shape id=\"RHEVEN\" style=\"width:-10pt;height:-2in\"><v:imagedata o:relid=\"rId3\"/></v:shape>"
      "<v:shape id=\"RFODD\"><v:imagedata o:relid=\"rId4\"/></v:shape>"
      "<v:shape id=\"X\"><v:imagedata o:relid=\"rId5\"/></v:shape></xml>";
  TMemoryStream stream(TBytes(text.begin(), text.end()));
  const std::vector<TVmlHeaderImage> images = ReadVmlHeaderImages(stream, nullptr);
  ASSERT_EQ(images.size(), 3u);
  struct TExpected {
    int32_t section, pageKind;
    const char* id;
    int64_t width, height;
  };
  // A height without a unit is in pixels; a negative width or height is no size (CSS refuses one).
  const TExpected expected[] = {{0, 0, "rId1", 96, 96}, {4, 1, "rId2", 96, 100}, {2, 2, "rId3", 0, 0}};
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(std::make_tuple(images[i].Section, images[i].PageKind, ToUtf8(images[i].RelationshipId)),
              std::make_tuple(expected[i].section, expected[i].pageKind, std::string(expected[i].id)));
    EXPECT_EQ(std::make_pair(images[i].Properties->GetAnchor().Width, images[i].Properties->GetAnchor().Height),
              std::make_pair(expected[i].width, expected[i].height));
  }
  const THeaderOrFooterImageProperties& left = *images[0].Properties;
  EXPECT_EQ(ToUtf8(left.GetFileName()), "punane");
  EXPECT_EQ(left.GetCropArea(), InitCropArea(1000, 0, 32768, 0));
  EXPECT_EQ(left.GetContrast(), 131072);
  EXPECT_EQ(left.GetTransparentColor(), 0x00FF00);
  EXPECT_TRUE(left.GetPreferRelativeResize() && left.GetLockAspectRatio());
  const THeaderOrFooterImageProperties& footer = *images[1].Properties;
  EXPECT_FALSE(footer.GetPreferRelativeResize() || footer.GetLockAspectRatio());
  EXPECT_TRUE(footer.GetGrayscale() && footer.GetBiLevel());
  EXPECT_EQ(footer.GetContrast(), 65536);
}

class XlsxVmlFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

// Every VML shape of the packages as python3 reads it: for a shape with client data its kind, the
// children in order, the text of its text box and the system colour index of its fill (the model
// keeps the index); for a picture its place, size and the size and MD5 of the picture it relates
// to. openpyxl must open each package.
const char* const kVmlDump = R"(
import zipfile, hashlib, posixpath, xml.etree.ElementTree as ET
V = '{urn:schemas-microsoft-com:vml}'; O = '{urn:schemas-microsoft-com:office:office}'
X = '{urn:schemas-microsoft-com:office:excel}'
R = '{http://schemas.openxmlformats.org/package/2006/relationships}'
for path in sys.argv[1:]:
    openpyxl.load_workbook(path)
    z = zipfile.ZipFile(path)
    for name in sorted(n for n in z.namelist() if n.endswith('.vml')):
        root = ET.fromstring(z.read(name))
        for shape in root.iter(V + 'shape'):
            data = shape.find(X + 'ClientData')
            if data is not None:
                fields = ['%s=%s' % (c.tag[len(X):], (c.text or '').strip()) for c in data]
                box = shape.find(V + 'textbox')
                text = ''.join(box.itertext()).strip() if box is not None else ''
                fill = re.sub(r'^[^[]*', '', shape.get('fillcolor') or '')
                print(data.get('ObjectType'), ' '.join(fields), repr(text), fill or '-')
                continue
            image = shape.find(V + 'imagedata')
            rels = ET.fromstring(z.read(posixpath.join(posixpath.dirname(name), '_rels', posixpath.basename(name) + '.rels')))
            target = [r.get('Target') for r in rels.iter(R + 'Relationship') if r.get('Id') == image.get(O + 'relid')][0]
            picture = z.read(posixpath.normpath(posixpath.join(posixpath.dirname(name), target)))
            style = dict(p.split(':') for p in shape.get('style').split(';'))
            print('picture', shape.get('id'), style['width'], style['height'], image.get(O + 'title'),
                  image.get('cropleft'), len(picture), hashlib.md5(picture).hexdigest())
)";

std::string VmlDump(const std::filesystem::path& path) { return RunOpenpyxl({path}, kVmlDump); }

// The same shapes from the original package, for the real files.
std::string Md5OfPart(const std::filesystem::path& path, const std::string& part) {
  return RunOpenpyxl({path}, "import zipfile, hashlib\nprint(hashlib.md5(zipfile.ZipFile(sys.argv[1]).read('" + part +
                                 "')).hexdigest())\n");
}

// The OBJ kinds and the HFPicture shape names of the first sheet of our .xls, as olefile reads them.
const char* const kVmlXlsObjects = R"(
import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
p, bofs, kinds, pictures = 0, 0, [], 0
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    body = data[p + 4:p + 4 + size]
    if rid == 0x809: bofs += 1
    if bofs == 2 and rid == 0x5D: kinds.append(struct.unpack_from('<H', body, 4)[0])
    if bofs == 2 and rid == 0x866: pictures += 1
    p += 4 + size
print('objs', kinds, 'header pictures', pictures > 0)
)";

// The real files survive our .xlsx save (the sheet names its VML drawing), and .xlsx -> .xls ->
// .xlsx keeps the button and the header picture.
TEST_F(XlsxVmlFiles, RealFilesTravelThroughBothFormats) {
  const std::filesystem::path folder = VEXILO_TEST_DATA_DIR "/real/xlsxwriter";
  struct TCase {
    const char* file;
    const char* sheetElement;
    std::string dump;
    const char* xlsObjects;
  };
  const TCase cases[] = {
      {"button01", "<legacyDrawing r:id=",
       "Button Anchor=2, 0, 1, 0, 3, 0, 2, 0 PrintObject=False AutoFill=False FmlaMacro=Button1_Click "
       "TextHAlign=Center TextVAlign=Center 'Button 1' [67]\n",
       "objs [7] header pictures False\n"},
      // 24 x 24 points are 32 x 32 pixels; the picture keeps its bytes (the MD5 ends the line).
      {"header_image01", "<legacyDrawingHF r:id=",
       "picture LH 24pt 24pt red None 701 " + Md5OfPart(folder / "header_image01.xlsx", "xl/media/image1.jpeg"),
       "objs [] header pictures True\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.file;
    auto book = OpenedXlsFile(FileBytes(folder / (name + ".xlsx")));
    const auto xlsx = WriteBytesFile(name + "_saved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(VmlDump(xlsx), c.dump);
    EXPECT_NE(PackageParts(xlsx).at("xl/worksheets/sheet1.xml").find(c.sheetElement), std::string::npos);

    const auto xls = WriteBytesFile(name + "_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
    EXPECT_EQ(RunOpenpyxl({xls}, kVmlXlsObjects), c.xlsObjects);
    auto fromXls = OpenedXlsFile(ReadBytesFile(xls));
    const auto again = WriteBytesFile(name + "_again.xlsx", SavedXlsFile(*fromXls, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(again), "");
    EXPECT_EQ(VmlDump(again), c.dump);
  }
}

// A sheet part with a VML drawing of controls (and header pictures when asked for), as a package.
TBytes ControlPackage(const std::string& vml, const std::string& headerVml = "",
                      const std::map<std::string, std::string>& media = {}) {
  const std::string relNs = kRelTypes.substr(0, kRelTypes.size() - 1);
  std::string sheet = "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + relNs +
                      "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row></sheetData>"
                      "<headerFooter><oddHeader>&amp;C&amp;G</oddHeader><firstFooter>&amp;C&amp;G</firstFooter>"
                      "</headerFooter><legacyDrawing r:id=\"rIdV\"/>";
  std::string rels = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rIdV\" Type=\"" + kRelTypes +
                     "vmlDrawing\" Target=\"../drawings/vmlDrawing3.vml\"/>";
  std::map<std::string, std::string> entries = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"vml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
       "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"bin\" ContentType=\"image/x-unknown\"/>"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + relNs +
                              "\"><sheets><sheet name=\"Juhtelemendid\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                         kRelTypes + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/drawings/vmlDrawing3.vml", kVmlRoot + vml + "</xml>"}};
  if (!headerVml.empty()) {
    sheet += "<legacyDrawingHF r:id=\"rIdH\"/>";
    rels += "<Relationship Id=\"rIdH\" Type=\"" + kRelTypes + "vmlDrawing\" Target=\"../drawings/vmlDrawing4.vml\"/>";
    entries["xl/drawings/vmlDrawing4.vml"] = kVmlRoot + headerVml + "</xml>";
    std::string pictureRels = "<Relationships xmlns=\"" + kRelsNs + "\">";
    for (const auto& [name, bytes] : media) {
      entries["xl/media/" + name] = bytes;
      pictureRels += "<Relationship Id=\"" + name.substr(0, name.find('.')) + "\" Type=\"" + kRelTypes +
                     "image\" Target=\"../media/" + name + "\"/>";
    }
    entries["xl/drawings/_rels/vmlDrawing4.vml.rels"] = pictureRels + "</Relationships>";
  }
  entries["xl/worksheets/sheet1.xml"] = sheet + "</worksheet>";
  entries["xl/worksheets/_rels/sheet1.xml.rels"] = rels + "</Relationships>";
  return ZipOf(entries);
}

// Controls of every kind with their settings go into the drawing and come back; a formula that does
// not read keeps its text; the first option button of a group is marked as its flag says.
TEST_F(XlsxVmlFiles, ControlsLiveInTheDrawingAndComeBack) {
  const std::string at = "<x:Anchor>1, 0, 1, 0, 3, 0, 2, 0</x:Anchor>";
  const std::string vml =
      ControlShape("Checkbox", at + "<x:Checked>1</x:Checked><x:FmlaLink>$A$1</x:FmlaLink><x:NoThreeD/>", "",
                   "<div>Märgi</div>") +
      ControlShape("Radio", "<x:Anchor>1, 0, 3, 0, 3, 0, 4, 0</x:Anchor><x:FirstButton/>", "", "<div>Esimene</div>") +
      ControlShape("Radio", "<x:Anchor>1, 0, 5, 0, 3, 0, 6, 0</x:Anchor>", "", "<div>Teine</div>") +
      ControlShape("Drop", at + "<x:FmlaLink>$C$1</x:FmlaLink><x:FmlaRange>$B$1:$B$4</x:FmlaRange><x:Sel>2</x:Sel>"
                                "<x:DropLines>5</x:DropLines>") +
      ControlShape("List", at + "<x:FmlaRange>Tabel1[Veerg]</x:FmlaRange><x:SelType>Extend</x:SelType>") +
      ControlShape("Spin", at + "<x:FmlaLink>$D$1</x:FmlaLink><x:Val>4</x:Val><x:Max>40</x:Max><x:Inc>2</x:Inc>") +
      ControlShape("Button", at + "<x:FmlaMacro>Käivita((</x:FmlaMacro><x:TextHAlign>Center</x:TextHAlign>"
                                  "<x:TextVAlign>Bottom</x:TextVAlign><x:LockText>False</x:LockText>",
                   "fillcolor=\"buttonFace [67]\" strokecolor=\"red\"", "<div>Vajuta</div>");
  auto book = OpenedXlsFile(ControlPackage(vml));
  TDrawing& drawing = book->Workbook().Sheets[0]->Drawing;
  ASSERT_EQ(drawing.ObjectCount(), 7);
  const TMsObj* check = drawing.FindControl(0, u"", 11);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Record()->GetCheckState(), 1);
  EXPECT_TRUE(drawing.FindControl(1, u"", 12)->GetFirstInGroup());
  EXPECT_FALSE(drawing.FindControl(2, u"", 12)->GetFirstInGroup());

  const auto xlsx = WriteBytesFile("controls_saved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(xlsx), "");
  const std::string dump = VmlDump(xlsx);
  // Check boxes and option buttons keep the window colour of a new control's look; drop-downs and
  // lists the scroll settings of their kind.
  EXPECT_EQ(dump,
            "Checkbox Anchor=1, 0, 1, 0, 3, 0, 2, 0 Checked=1 FmlaLink=$A$1 NoThreeD= 'Märgi' [65]\n"
            "Radio Anchor=1, 0, 3, 0, 3, 0, 4, 0 Checked=0 FirstButton= 'Esimene' [65]\n"
            "Radio Anchor=1, 0, 5, 0, 3, 0, 6, 0 Checked=0 'Teine' [65]\n"
            "Drop Anchor=1, 0, 1, 0, 3, 0, 2, 0 FmlaLink=$C$1 Val=0 Min=0 Max=0 Inc=1 Page=1 Dx=16 "
            "FmlaRange=$B$1:$B$4 Sel=2 DropLines=5 '' -\n"
            // A formula the parser refuses (a table reference, an unclosed call) is written back as it came.
            "List Anchor=1, 0, 1, 0, 3, 0, 2, 0 Val=0 Min=0 Max=0 Inc=1 Page=1 Dx=16 FmlaRange=Tabel1[Veerg] Sel=0 "
            "DropLines=8 SelType=Extend '' -\n"
            "Spin Anchor=1, 0, 1, 0, 3, 0, 2, 0 FmlaLink=$D$1 Val=4 Min=0 Max=40 Inc=2 Page=0 Dx=16 '' -\n"
            "Button Anchor=1, 0, 1, 0, 3, 0, 2, 0 FmlaMacro=Käivita(( TextHAlign=Center TextVAlign=Bottom "
            "LockText=False 'Vajuta' [67]\n");
  EXPECT_NE(PackageParts(xlsx).at("xl/drawings/vmlDrawing1.vml").find("strokecolor=\"red\""), std::string::npos);

  // The binary format keeps every control with its state; the kept texts cannot go there.
  const auto xls = WriteBytesFile("controls_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
  EXPECT_EQ(RunOpenpyxl({xls}, kVmlXlsObjects), "objs [11, 12, 12, 20, 18, 16, 7] header pictures False\n");
  auto fromXls = OpenedXlsFile(ReadBytesFile(xls));
  const std::string again = VmlDump(WriteBytesFile("controls_again.xlsx", SavedXlsFile(*fromXls, TFileFormats::Xlsx)));
  for (const std::string line : {"Checkbox Anchor=1, 0, 1, 0, 3, 0, 2, 0 Checked=1 FmlaLink=$A$1 NoThreeD= 'Märgi'",
                                 "FirstButton= 'Esimene'", "FmlaRange=$B$1:$B$4 Sel=2 DropLines=5", "SelType=Extend",
                                 "FmlaLink=$D$1 Val=4 Min=0 Max=40 Inc=2"})
    EXPECT_NE(again.find(line), std::string::npos) << line << "\n" << again;
}

// Header and footer pictures by the place their shape names; a picture of an unknown kind and a
// shape of no place are passed over.
TEST_F(XlsxVmlFiles, HeaderPicturesByPlace) {
  // A 1 x 1 PNG (one red pixel), every byte written as an escape of its own.
  const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
      "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
      "\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\xf0"
      "\x1f\x00\x05\x00\x01\xff\x56\xc7\x2f\x0d\x00\x00\x00\x00\x49\x45"
      "\x4e\x44\xae\x42\x60\x82",
      70);
  const std::string header =
      "<v:shape id=\"CH\" style=\"width:30pt;height:15pt\"><v:imagedata o:relid=\"pilt1\" o:title=\"üks\" "
      "cropleft=\"0.5\" gain=\"32768f\"/></v:shape>"
      "<v:shape id=\"CFFIRST\" style=\"width:1in;height:1in\"><v:imagedata o:relid=\"pilt1\"/></v:shape>"
      "<v:shape id=\"RFODD\" style=\"width:1in;height:1in\"><v:imagedata o:relid=\"pilt1\"/></v:shape>"
      "<v:shape id=\"LH\" style=\"width:1in;height:1in\"><v:imagedata o:relid=\"pilt2\"/></v:shape>";
  const auto original =
      WriteBytesFile("header_pictures_in.xlsx", ControlPackage("", header, {{"pilt1.png", png}, {"pilt2.bin", "no picture"}}));
  auto book = OpenedXlsFile(ReadBytesFile(original));
  EXPECT_TRUE(book->Workbook().Sheets[0]->HeaderDrawing.GetHeaderFooterImageProperties(1, 4));
  EXPECT_FALSE(book->Workbook().Sheets[0]->HeaderDrawing.GetHeaderFooterImageProperties(0, 0));
  const auto xlsx = WriteBytesFile("header_pictures.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(xlsx), "");
  const std::string md5 = Md5OfPart(original, "xl/media/pilt1.png");
  EXPECT_EQ(VmlDump(xlsx), "picture CH 30pt 15pt üks 32768f 70 " + md5 + "picture CFFIRST 72pt 72pt None None 70 " + md5);
  const std::string vml = PackageParts(xlsx).at("xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(vml.find("gain=\"32768f\""), std::string::npos) << vml;
  // One picture shown twice is one media part.
  const auto parts = PackageParts(xlsx);
  EXPECT_EQ(std::count_if(parts.begin(), parts.end(), [](const auto& part) { return part.first.starts_with("xl/media/"); }), 1);
}

}  // namespace
}  // namespace Vexilo
