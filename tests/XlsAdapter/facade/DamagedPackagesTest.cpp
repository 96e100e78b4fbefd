// Damaged packages opened through the workbook object: each refusal names the part that was being
// read (the content types, a relationships part, the theme, the styles, a sheet, its drawing or
// comments, the document properties, a zip entry, a stream of an encrypted package) and what was
// wrong with it, with the error's kind and code as before. The packages are made here, one part
// damaged at a time; each damaged input is a regression input of the package fuzz targets.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/biff/EncryptedPackageSupport.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

const std::string kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kDrawingMLNs = "http://schemas.openxmlformats.org/drawingml/2006/main";

// A one-sheet package with a theme, styles, a drawing with one shape, a comment and core document
// properties: every part a damage below touches.
std::map<std::string, std::string> WholePackage() {
  std::map<std::string, std::string> parts = testing::DrawingPackage(
      "<xdr:wsDr xmlns:xdr=\"" + kDrawingNs + "\" xmlns:a=\"" + kDrawingMLNs + "\"><xdr:twoCellAnchor>"
      "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
      "<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Box\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>"
      "</xdr:wsDr>",
      "");
  const std::string r = testing::kRelTypes;
  std::string& sheet = parts["xl/worksheets/sheet1.xml"];
  sheet.replace(sheet.find("<sheetData/>"), 12,
                "<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1200\" topLeftCell=\"B1\" state=\"split\"/>"
                "</sheetView></sheetViews><sheetFormatPr defaultColWidth=\"10\" defaultRowHeight=\"15\"/>"
                "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>");
  std::string& sheetRels = parts["xl/worksheets/_rels/sheet1.xml.rels"];
  sheetRels.insert(sheetRels.find("</Relationships>"),
                   "<Relationship Id=\"rIdC\" Type=\"" + r + "comments\" Target=\"../comments1.xml\"/>");
  parts["xl/comments1.xml"] = "<comments xmlns=\"" + testing::kMainNs + "\"><authors><author>a</author></authors>"
                              "<commentList><comment ref=\"A1\" authorId=\"0\"><text><t>note</t></text></comment>"
                              "</commentList></comments>";
  std::string& workbookRels = parts["xl/_rels/workbook.xml.rels"];
  workbookRels.insert(workbookRels.find("</Relationships>"),
                      "<Relationship Id=\"rIdS\" Type=\"" + r + "styles\" Target=\"styles.xml\"/>"
                      "<Relationship Id=\"rIdT\" Type=\"" + r + "theme\" Target=\"theme/theme1.xml\"/>");
  parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + testing::kMainNs + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
      "</font></fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  parts["xl/theme/theme1.xml"] =
      "<a:theme xmlns:a=\"" + kDrawingMLNs + "\" name=\"Damaged\"><a:themeElements><a:clrScheme name=\"C\">"
      "<a:dk1><a:srgbClr val=\"101010\"/></a:dk1><a:lt1><a:srgbClr val=\"FEFEFE\"/></a:lt1></a:clrScheme>"
      "</a:themeElements></a:theme>";
  std::string& rootRels = parts["_rels/.rels"];
  rootRels.insert(rootRels.find("</Relationships>"),
                  "<Relationship Id=\"rIdP\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                  "metadata/core-properties\" Target=\"docProps/core.xml\"/>");
  parts["docProps/core.xml"] =
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Someone</dc:creator><dc:title>Parts</dc:title>"
      "</cp:coreProperties>";
  return parts;
}

// The workbook object's refusal of the file: "Xls 4: message", "Vxl 169: message", or "Engine:
// message" for the XML and package layers' plain errors; "opened" when it opens.
std::string RefusalOf(const TBytes& file, const std::u16string& password = u"") {
  try {
    TMemoryStream stream(file);
    TXlsFile workbook(true);
    if (!password.empty()) workbook.GetProtection().OpenPassword = password;
    workbook.OpenStream(stream, TFileFormats::Automatic);
  } catch (const EVexiloXlsAdapterException& e) {
    return "Xls " + std::to_string(e.ErrorCode()) + ": " + ToUtf8(e.Message());
  } catch (const EVexiloCoreException& e) {
    return "Vxl " + std::to_string(e.ErrorCode()) + ": " + ToUtf8(e.Message());
  } catch (const EVexiloException& e) {
    return "Engine: " + ToUtf8(e.Message());
  }
  return "opened";
}

// The zip with the CRC-32 of one entry changed, in its local header and in the directory alike.
TBytes WithWrongCrc(TBytes zip, const std::string& entry) {
  const auto isAt = [&](size_t at, const char* signature) { return std::memcmp(zip.data() + at, signature, 4) == 0; };
  for (size_t at = 0; at + entry.size() <= zip.size(); ++at) {
    if (std::memcmp(zip.data() + at, entry.data(), entry.size()) != 0) continue;
    if (at >= 30 && isAt(at - 30, "PK\x03\x04")) zip[at - 30 + 14] ^= 0xFF;  // local header
    if (at >= 46 && isAt(at - 46, "PK\x01\x02")) zip[at - 46 + 16] ^= 0xFF;  // directory entry
  }
  return zip;
}

const char* const kInvalid = "Xls 4: Error reading Excel records. File invalid (";

TEST(DamagedPackages, ARefusalNamesThePartBeingReadAndWhatWasWrong) {
  const std::map<std::string, std::string> good = WholePackage();
  ASSERT_EQ(RefusalOf(testing::ZipOf(good)), "opened");
  struct TCase {
    const char* Part;
    const char* From;
    const char* To;
    std::string Refusal;
  } cases[] = {
      // The content types and the relationships, read by the package itself.
      {"[Content_Types].xml", "<Default Extension=\"xml\"", "<Foo/><Default Extension=\"xml\"",
       "Engine: Invalid file. (/[Content_Types].xml: <Foo> stands among its content types)"},
      {"[Content_Types].xml", "<Default Extension=\"rels\"", "<Default Extension=\"xml\"",
       std::string(kInvalid) + "/[Content_Types].xml: Duplicated key in uDictionary)"},
      {"xl/_rels/workbook.xml.rels", "<Relationships ", "<Relations ",
       "Engine: Invalid file. (/xl/_rels/workbook.xml.rels: its root is <Relations>, not <Relationships>)"},
      // The theme, read with the drawing layer's reader.
      {"xl/theme/theme1.xml", "</a:clrScheme></a:themeElements></a:theme>", "",
       "Engine: Invalid XML file. (/xl/theme/theme1.xml: it ends before the elements it opened are closed)"},
      {"xl/theme/theme1.xml", "<a:dk1>", "<a:dk1 x>",
       "Engine: Invalid XML file. (/xl/theme/theme1.xml: an attribute's name is not followed by '=')"},
      // The styles: a number no field holds.
      {"xl/styles.xml", "fontId=\"0\"", "fontId=\"4294967296\"",
       std::string(kInvalid) + "/xl/styles.xml: '4294967296' is not a valid integer value)"},
      // The sheet: sizes past what a sheet holds, cells that do not nest.
      {"xl/worksheets/sheet1.xml", "defaultColWidth=\"10\"", "defaultColWidth=\"300\"",
       std::string(kInvalid) + "/xl/worksheets/sheet1.xml: the default column width 300 is outside 0 to 255.99609375)"},
      {"xl/worksheets/sheet1.xml", "xSplit=\"1200\"", "xSplit=\"2000000\"",
       std::string(kInvalid) + "/xl/worksheets/sheet1.xml: the pane's xSplit 2000000 is outside 0 to 1310700)"},
      {"xl/worksheets/sheet1.xml", "<v>1</v></c>", "<v>1</v></row>",
       std::string(kInvalid) + "/xl/worksheets/sheet1.xml: the end tag </row> stands where <c> is open)"},
      // The drawing and the comments the sheet relates to.
      {"xl/drawings/drawing1.xml", "id=\"2\"", "id=\"-2\"",
       std::string(kInvalid) + "/xl/drawings/drawing1.xml: the shape \"Box\" has no id of 0 or more)"},
      {"xl/comments1.xml", "</text></comment></commentList></comments>", "",
       std::string(kInvalid) + "/xl/comments1.xml: it ends inside the element <text>)"},
      // The document properties.
      {"docProps/core.xml", "</dc:title></cp:coreProperties>", "</dc:title",
       "Engine: Invalid XML file. (/docProps/core.xml: it ends inside a tag)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Part) + ": " + c.To);
    std::map<std::string, std::string> parts = good;
    std::string& part = parts[c.Part];
    const size_t at = part.find(c.From);
    ASSERT_NE(at, std::string::npos) << part;
    part.replace(at, std::strlen(c.From), c.To);
    EXPECT_EQ(RefusalOf(testing::ZipOf(parts)), c.Refusal);
  }
}

// The zip layer's refusals: the entry whose data does not match its CRC names its part, the archive
// that holds nothing says so.
TEST(DamagedPackages, TheZipReadersRefusalsSayWhatWasWrong) {
  const TBytes good = testing::ZipOf(WholePackage());
  EXPECT_EQ(RefusalOf(WithWrongCrc(good, "xl/theme/theme1.xml")),
            "Vxl 169: Invalid zip file. (/xl/theme/theme1.xml: the inflated data does not match its CRC-32)");
  EXPECT_EQ(RefusalOf(WithWrongCrc(good, "xl/worksheets/sheet1.xml")),
            "Vxl 169: Invalid zip file. (/xl/worksheets/sheet1.xml: the inflated data does not match its CRC-32)");
  // Opened as a package whatever its first bytes: the automatic detection leaves it to no reader.
  std::string message;
  try {
    TMemoryStream empty(testing::ZipOf({}));
    TXlsFile workbook(true);
    workbook.OpenStream(empty, TFileFormats::Xlsx);
  } catch (const EVexiloException& e) {
    message = ToUtf8(e.Message());
  }
  EXPECT_EQ(message, "Invalid zip file. (the archive holds no entries)");
}

// The streams of a compound file the engine saved, by name.
TBytes StreamOf(const TBytes& file, const std::u16string& name) {
  TMemoryStream stream(file);
  TOle2File ole(stream);
  ole.SelectStream(name);
  TBytes bytes(size_t(ole.StreamSize()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// A password-protected package whose descriptor ("EncryptionInfo") is cut short (agile, as the
// engine saves it) or states a size it does not hold (standard) is refused naming the stream and
// what is wrong; a wrong password stays the password error.
TEST(DamagedPackages, AnEncryptedPackageWithADamagedDescriptorNamesTheStream) {
  const TBytes plain = testing::ZipOf(WholePackage());
  testing::TStandardForm agile;
  {
    TMemoryStream opened(plain), saved;
    TXlsFile workbook(true);
    workbook.OpenStream(opened, TFileFormats::Xlsx);
    workbook.GetProtection().OpenPassword = u"pw";
    workbook.SaveStream(saved, TFileFormats::Xlsx, "", u',');
    agile = {StreamOf(saved.Bytes(), u"EncryptionInfo"), StreamOf(saved.Bytes(), u"EncryptedPackage")};
  }
  const testing::TStandardForm standard = testing::EncryptStandard(plain, 4, 0, u"pw");
  ASSERT_EQ(RefusalOf(testing::CompoundFile(agile.Info, agile.Package), u"pw"), "opened");
  ASSERT_EQ(RefusalOf(testing::CompoundFile(standard.Info, standard.Package), u"pw"), "opened");
  const TBytes cut(agile.Info.begin(), agile.Info.begin() + 300);
  EXPECT_EQ(RefusalOf(testing::CompoundFile(cut, agile.Package), u"pw"),
            "Engine: Invalid XML file. (EncryptionInfo: it ends inside a tag)");
  // The standard descriptor's verifier states a salt of 17 bytes, where it holds 16.
  TBytes salt = standard.Info;
  salt[12 + GetUInt32At(salt, 8)] = 17;
  EXPECT_EQ(RefusalOf(testing::CompoundFile(salt, standard.Package), u"pw"),
            std::string(kInvalid) + "EncryptionInfo: its salt size is 17, not 16)");
  EXPECT_EQ(RefusalOf(testing::CompoundFile(agile.Info, agile.Package), u"other"),
            "Xls 52: Invalid password to open or create a file.");
}

}  // namespace
}  // namespace Vexilo
