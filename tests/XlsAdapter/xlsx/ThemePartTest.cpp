// The theme part: real themes read into the model and written back as parts that read to the same
// theme; the built-in theme written and compared with the theme other programs write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Core/drawing/Theme.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/styles/XlsxThemeData.h"

namespace Vexilo {
namespace {

using Testing::RunCommand;
using Testing::WriteTempFile;

// Pairs the theme model with the XML the model has no place for. The writer takes both, so a theme
// saved without its Kept part loses those elements. Theme starts as the built-in theme, so
// whatever a load leaves alone keeps its built-in value.
struct LoadedTheme {
  ITheme Theme = CreateTheme();
  TThemeKeptXml Kept;
};

// Reads the file in binary mode, so no byte is translated. A path that cannot be opened gives
// empty bytes, not an exception.
TBytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The returned theme starts out built-in, so a package without a theme part can look like a real
// result. A caller that has to tell the two apart passes found.
LoadedTheme LoadFromPackage(const TBytes& bytes, bool* found = nullptr) {
  TMemoryStream stream(bytes);
  TPackageReader package(stream);
  LoadedTheme loaded;
  const bool hasTheme = LoadThemePart(package, *loaded.Theme, loaded.Kept);
  if (found) *found = hasTheme;
  return loaded;
}

// A package with a workbook part and the theme part related to it.
TBytes SaveToPackage(const LoadedTheme& theme, int32_t sheetCount = 1) {
  // Declared outside the block below, so the stream outlives the package writer and its bytes are
  // taken after the writer has closed and gone.
  TMemoryStream stream;
  {
    TPackageWriter package(stream);
    package.AddRelationship(u"", u"xl/workbook.xml", u"rId1",
                            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                            false);
    // The theme part hangs on a relationship of the workbook part, so a minimal workbook part is
    // written first.
    auto workbook = package.CreatePart(u"/xl/workbook.xml", u"application/xml");
    const std::string xml = "<workbook/>";
    workbook->Stream().Write(xml.data(), int64_t(xml.size()));
    // Lets go of the workbook part before the theme part is started.
    workbook.reset();
    // sheetCount sets the theme's relationship id, which comes after those of the sheets: 2 sheets
    // give rId5, none gives rId3. The last argument false relates the theme to the workbook, true
    // to the theme manager part.
    WriteThemePart(package, *theme.Theme, theme.Kept, sheetCount, false);
    package.Close();
  }
  return stream.Bytes();
}

// The theme element as this writer writes it: two themes that write the same text hold the same
// colours with their transforms, fonts, styles and kept XML.
std::string ThemeText(const LoadedTheme& theme) {
  TMemoryStream stream;
  TXmlWriter xml(stream, TXmlEncoding::Utf8, false);
  TXlsxDrawingWriter(xml).WriteTheme(*theme.Theme, theme.Kept);
  // The writer is closed before the bytes are taken from the stream, so the text compared is the
  // finished element.
  xml.Close();
  std::string text(stream.Bytes().begin(), stream.Bytes().end());
  // The built-in effect style list is written with line breaks and indents that a reader does not
  // keep; no other text of a theme holds them.
  std::erase_if(text, [](char c) { return c == '\t' || c == '\r' || c == '\n'; });
  return text;
}

// Takes a bare theme element, without a package around it. Exceptions of the reader and the loader
// pass through to the caller, which the test of damaged themes relies on.
LoadedTheme LoadFromText(const std::string& text) {
  TMemoryStream stream(TBytes(text.begin(), text.end()));
  TXmlReader reader(stream);
  LoadedTheme loaded;
  // Moves the reader onto the root element, where LoadTheme expects it to stand.
  reader.NextTag();
  TXlsxDrawingLoader(reader).LoadTheme(*loaded.Theme, loaded.Kept);
  return loaded;
}

// The distinct theme parts of the real workbooks, each with one file that holds it.
std::map<std::string, std::filesystem::path> RealThemes() {
  // Keyed by the written text of the theme, so workbooks that share a theme fall together into one
  // entry.
  std::map<std::string, std::filesystem::path> themes;
  for (const auto& file : std::filesystem::recursive_directory_iterator(VEXILO_FIXTURES_DIR "/real")) {
    const std::string ext = file.path().extension().string();
    // The comparison is case-sensitive: a file ending in ".XLSX" is passed over.
    if (ext != ".xlsx" && ext != ".xlsm") continue;
    if (file.path().filename().string().find("password") != std::string::npos) continue;  // encrypted
    const std::string text = ThemeText(LoadFromPackage(FileBytes(file.path())));
    // emplace keeps the entry already there, so the first file met stands for its theme. Directory
    // order is unspecified, so that file can differ between machines.
    themes.emplace(text, file.path());
  }
  return themes;
}

// The order of the arguments matters: a is the theme as first read and b the one read back from
// what was written. The check for empty style lists below looks at a alone.
void ExpectSameModel(const TTheme& a, const TTheme& b, const std::string& name) {
  EXPECT_EQ(a.GetName(), b.GetName()) << name;
  EXPECT_EQ(a.ColorScheme().GetName(), b.ColorScheme().GetName()) << name;
  for (int32_t i = 0; i < kThemeColorCount; ++i) {
    EXPECT_EQ(a.ColorScheme().GetColor(i), b.ColorScheme().GetColor(i)) << name << " colour " << i;
    // Colour equality leaves transforms out, so two colours that differ in a tint alone would pass
    // the line above.
    EXPECT_EQ(a.ColorScheme().GetColor(i).GetTransforms(), b.ColorScheme().GetColor(i).GetTransforms()) << name;
  }
  EXPECT_TRUE(a.FontScheme().GetMajorFont().Equals(b.FontScheme().GetMajorFont())) << name;
  EXPECT_TRUE(a.FontScheme().GetMinorFont().Equals(b.FontScheme().GetMinorFont())) << name;
  EXPECT_EQ(a.FontScheme().GetMinorFont().GetScripts(), b.FontScheme().GetMinorFont().GetScripts()) << name;
  const TThemeFormatScheme& fa = a.FormatScheme();
  const TThemeFormatScheme& fb = b.FormatScheme();
  // With no fills in a, b holds the built-in ones the writer put in, so the counts would differ
  // though nothing was lost. The return skips the line and background lists too.
  if (fa.GetFillStyleList().Count() == 0) return;  // the writer wrote the built-in styles
  // Equal counts are asserted first, so the loop cannot ask the second list for an item it lacks.
  // A failed ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(fa.GetFillStyleList().Count(), fb.GetFillStyleList().Count()) << name;
  for (int32_t i = 0; i < fa.GetFillStyleList().Count(); ++i) {
    EXPECT_TRUE(FillsEqual(fa.GetFillStyleList().GetItem(i), fb.GetFillStyleList().GetItem(i))) << name << " fill " << i;
  }
  ASSERT_EQ(fa.GetLineStyleList().Count(), fb.GetLineStyleList().Count()) << name;
  for (int32_t i = 0; i < fa.GetLineStyleList().Count(); ++i) {
    EXPECT_TRUE(LineStylesEqual(fa.GetLineStyleList().GetItem(i), fb.GetLineStyleList().GetItem(i))) << name;
  }
  // Background fills are compared by number here; their content is covered by the ThemeText
  // comparison the caller makes.
  ASSERT_EQ(fa.GetBgFillStyleList().Count(), fb.GetBgFillStyleList().Count()) << name;
}

// Reads a real theme, saves it to a new package and reads that again. The model is compared field
// by field, which names what differs, then as written text, which also covers transforms, effect
// styles and kept XML.
TEST(ThemePart, RealThemesWriteBackAsPartsThatReadToTheSameTheme) {
  const auto themes = RealThemes();
  // Without this a missing or empty set of workbooks would let the loop pass without checking a
  // theme.
  ASSERT_GE(themes.size(), 3u) << "the real workbooks hold several different themes";
  for (const auto& [text, path] : themes) {
    const std::string name = path.filename().string();
    const LoadedTheme original = LoadFromPackage(FileBytes(path));
    bool found = false;
    const LoadedTheme again = LoadFromPackage(SaveToPackage(original), &found);
    // Had the part not been found, the second theme would still be a usable built-in one, and the
    // comparisons would report misleading differences.
    ASSERT_TRUE(found) << name;
    ExpectSameModel(*original.Theme, *again.Theme, name);
    EXPECT_EQ(original.Kept.Theme.size(), again.Kept.Theme.size()) << name;
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps two whole theme texts out of the failure
    // message.
    EXPECT_TRUE(ThemeText(original) == ThemeText(again)) << name;
  }
}

TEST(ThemePart, OfficeThemesOfNewerProgramsKeepWhatTheModelDoesNotHold) {
  const LoadedTheme theme = LoadFromPackage(FileBytes(VEXILO_FIXTURES_DIR "/real/msoffcrypto/decrypted-example.xlsx"));
  EXPECT_EQ(theme.Theme->FontScheme().GetMajorFont().Latin.Panose, u"020F0302020204030204");
  // Index 4 is the first accent colour. The file gives six hex digits; the top byte FF is the
  // opaque alpha added on reading.
  EXPECT_EQ(theme.Theme->ColorScheme().GetColor(4).RGB().Argb, 0xFF4472C4u);
  EXPECT_FALSE(theme.Theme->IsDefault());
  // Extensions after the theme elements stay with the theme element.
  ASSERT_FALSE(theme.Kept.Theme.empty());
  EXPECT_NE(theme.Kept.Theme.back().find(u"extLst"), std::u16string::npos);
  // The effect styles are held as raw XML, not as parsed objects, so the check searches their
  // text.
  EXPECT_NE(theme.Theme->FormatScheme().GetEffectStyleList().Xml.find(u"effectStyleLst"), std::u16string::npos);
}

// Every scheme colour (with its transforms), both fonts and every style of the format scheme equal
// the built-in theme's.
void ExpectBuiltInTheme(const LoadedTheme& written, size_t majorScripts) {
  const ITheme builtIn = CreateTheme();
  const TTheme& other = *written.Theme;
  EXPECT_EQ(other.GetName(), builtIn->GetName());
  EXPECT_TRUE(other.ColorScheme().IsDefault());
  for (int32_t i = 0; i < kThemeColorCount; ++i) {
    // IsDefault on the colour scheme does not answer for transforms, so they are compared one
    // colour at a time.
    EXPECT_EQ(other.ColorScheme().GetColor(i).GetTransforms(), builtIn->ColorScheme().GetColor(i).GetTransforms());
  }
  EXPECT_TRUE(other.FontScheme().IsDefault());
  // The font scheme counts as default though its script list is shorter than the built-in one, so
  // the number of scripts is checked apart.
  EXPECT_EQ(other.FontScheme().GetMajorFont().GetScripts().size(), majorScripts);
  // The argument picks the built-in list to compare with: false for the shape fills, true for the
  // background fills.
  EXPECT_TRUE(other.FormatScheme().GetFillStyleList().IsDefault(false));
  EXPECT_TRUE(other.FormatScheme().GetBgFillStyleList().IsDefault(true));
  EXPECT_TRUE(other.FormatScheme().GetLineStyleList().IsDefault());
  // Colour equality leaves transforms out: compare the styles as written, with their transforms.
  LoadedTheme stylesOnly{CreateTheme(), {}};
  const TThemeFormatScheme& scheme = other.FormatScheme();
  // The loop below reads items 0 to 2 of the three lists, so their sizes must be certain first.
  ASSERT_EQ(scheme.GetFillStyleList().Count(), 3);
  ASSERT_EQ(scheme.GetBgFillStyleList().Count(), 3);
  ASSERT_EQ(scheme.GetLineStyleList().Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    // Just the three style lists are copied over. Names, colours, fonts and kept XML stay built-in
    // on both sides, so a difference in the text can come from these styles alone.
    stylesOnly.Theme->FormatScheme().GetFillStyleList().Add(scheme.GetFillStyleList().GetItem(i));
    stylesOnly.Theme->FormatScheme().GetBgFillStyleList().Add(scheme.GetBgFillStyleList().GetItem(i));
    stylesOnly.Theme->FormatScheme().GetLineStyleList().Add(scheme.GetLineStyleList().GetItem(i));
  }
  // This theme has empty style lists, for which the writer puts in the built-in styles. The
  // comparison thus sets the styles read from the file against the writer's own.
  const LoadedTheme defaults{CreateTheme(), {}};
  EXPECT_TRUE(ThemeText(stylesOnly) == ThemeText(defaults));
}

TEST(ThemePart, BuiltInThemeEqualsTheThemeOtherProgramsWrite) {
  // Saved by Excel 2007, and a new file of python3-xlsxwriter: both leave out the Georgian script
  // ("Sylfaen") of the built-in fonts; every script they list has the built-in typeface.
  ExpectBuiltInTheme(LoadFromPackage(FileBytes(VEXILO_FIXTURES_DIR "/real/xlsxwriter/simple01.xlsx")), 29);
  // The empty file serves to get a path in the temporary folder; the script then overwrites it
  // with a workbook.
  const auto path = WriteTempFile("xlsxwriter_new.xlsx", "");
  const std::string script =
      "import xlsxwriter; book = xlsxwriter.Workbook('" + path.string() + "'); book.add_worksheet(); book.close()";
  // The script uses single quotes because the shell command wraps it in double quotes. A missing
  // python3 or xlsxwriter module gives a nonzero exit code and fails the test here.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"" + script + "\""), 0);
  ExpectBuiltInTheme(LoadFromPackage(FileBytes(path)), 29);
}

TEST(ThemePart, BuiltInThemeWritesAPartOtherToolsAccept) {
  const LoadedTheme defaults{CreateTheme(), {}};
  const TBytes bytes = SaveToPackage(defaults, 2);
  const auto path = WriteTempFile("theme.xlsx", std::string(bytes.begin(), bytes.end()));
  const auto folder = path.parent_path() / "theme";
  // Clears what an earlier run unpacked, so a stale theme1.xml cannot satisfy the checks below.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(RunCommand("unzip -q -o " + path.string() + " -d " + folder.string()), 0);
  // xmllint without a schema checks that the part is well-formed XML, not that it is a valid
  // theme.
  EXPECT_EQ(RunCommand("xmllint --noout " + (folder / "xl/theme/theme1.xml").string()), 0);
  const std::string rels = [&] {
    std::ifstream in(folder / "xl/_rels/workbook.xml.rels");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  EXPECT_NE(rels.find("Id=\"rId5\""), std::string::npos) << "two sheets: the theme is relationship 5";

  const LoadedTheme again = LoadFromPackage(bytes);
  EXPECT_TRUE(again.Theme->ColorScheme().IsDefault());
  EXPECT_TRUE(again.Theme->FontScheme().IsDefault());
  // 30 scripts, one more than in the files of other programs, which leave out the Georgian one.
  EXPECT_EQ(again.Theme->FontScheme().GetMinorFont().GetScripts().size(), 30u);
  EXPECT_EQ(ThemeText(again).find("effectStyleLst") != std::string::npos, true);
}

// Puts a foreign or extension element at the theme, colour scheme and font levels, and checks that
// each is kept in the list of its own level. The two fonts carry different uris, u1 and u2, so a
// mix-up between them would show.
TEST(ThemePart, KeptElementsStayAtTheirLevel) {
  const std::string text =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
      "<a:themeElements><a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"112233\"/></a:dk1><x:keep xmlns:x=\"urn:x\"/>"
      "</a:clrScheme><a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Arial\"/><a:extLst><a:ext uri=\"u1\"/>"
      "</a:extLst></a:majorFont><a:minorFont><a:latin typeface=\"Verdana\" pitchFamily=\"34\" charset=\"0\"/>"
      "<a:extLst><a:ext uri=\"u2\"/></a:extLst></a:minorFont></a:fontScheme>"
      "<a:fmtScheme name=\"M\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
      "<a:unknown/></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  const LoadedTheme theme = LoadFromText(text);
  EXPECT_EQ(theme.Theme->GetName(), u"T");
  // dk1 is the first element of the scheme but has index 1: the model's order of colours is not
  // the order of the elements in the XML.
  EXPECT_EQ(theme.Theme->ColorScheme().GetColor(1).RGB().Argb, 0xFF112233u);
  EXPECT_EQ(theme.Theme->ColorScheme().GetColor(10).RGB().Argb, 0xFF0000FFu) << "a missing slot keeps its colour";
  // Elements after themeElements are kept in document order, so index 0 is objectDefaults and
  // index 1 extraClrSchemeLst.
  ASSERT_EQ(theme.Kept.Theme.size(), 2u);
  EXPECT_NE(theme.Kept.Theme[0].find(u"objectDefaults"), std::u16string::npos);
  EXPECT_NE(theme.Kept.Theme[1].find(u"extraClrSchemeLst"), std::u16string::npos);
  ASSERT_EQ(theme.Kept.ColorScheme.size(), 1u);
  ASSERT_EQ(theme.Kept.MajorFont.size(), 1u);
  EXPECT_NE(theme.Kept.MajorFont[0].find(u"u1"), std::u16string::npos);
  ASSERT_EQ(theme.Kept.MinorFont.size(), 1u);
  EXPECT_NE(theme.Kept.MinorFont[0].find(u"u2"), std::u16string::npos);
  // The last two numbers come from the attributes pitchFamily="34" and charset="0".
  EXPECT_EQ(theme.Theme->FontScheme().GetMinorFont().Latin, TThemeTextFont::Create(u"Verdana", u"", 34, 0));
  // Unlike a missing colour slot, a font that lists no scripts ends with none: the built-in
  // scripts it started with do not stay.
  EXPECT_TRUE(theme.Theme->FontScheme().GetMajorFont().GetScripts().empty());

  // Written and read again: the kept elements come back, the unknown format element does not.
  const std::string written = ThemeText(theme);
  EXPECT_EQ(written.find("unknown"), std::string::npos);
  const LoadedTheme again = LoadFromText(written);
  EXPECT_EQ(again.Kept.Theme.size(), 2u);
  EXPECT_EQ(again.Kept.MinorFont.size(), 1u);
  // The first write fills up the fill list with built-in styles, so the stable state is reached
  // after one round: writing what was read back must give the same text.
  EXPECT_TRUE(ThemeText(again) == written);
  // One fill of its own, then the built-in fills 1 and 2.
  EXPECT_EQ(again.Theme->FormatScheme().GetFillStyleList().Count(), 3);
  EXPECT_TRUE(again.Theme->FormatScheme().GetFillStyleList().GetItem(2)->Equals(*DefaultFillStyle(2)));
}

TEST(ThemePart, ColourElementsReadTheirKindAndTransforms) {
  // Wraps one colour element in a solidFill. The reader is left on the solidFill, and ReadColor
  // takes the colour from inside it.
  const auto read = [](const std::string& inner) {
    const std::string text = "<a:solidFill xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + inner +
                             "</a:solidFill>";
    TMemoryStream stream(TBytes(text.begin(), text.end()));
    TXmlReader reader(stream);
    reader.NextTag();
    return TXlsxDrawingLoader(reader).ReadColor();
  };
  // phClr stands for the colour of whatever uses the style, so it has no slot in the scheme and
  // reads as -1.
  EXPECT_EQ(read("<a:schemeClr val=\"phClr\"/>").Theme(), -1);
  EXPECT_EQ(read("<a:schemeClr val=\"bg2\"/>").Theme(), 2);
  // Both spellings, the short "dk" with "Grey" and the long "dark" with "Gray", must give the same
  // preset.
  EXPECT_EQ(read("<a:prstClr val=\"dkSlateGrey\"/>").Preset(), read("<a:prstClr val=\"darkSlateGray\"/>").Preset());
  EXPECT_EQ(read("<a:sysClr val=\"windowText\" lastClr=\"000000\"/>").System(), 30);
  // Covers the ways a value is given: "50%" becomes 0.5, 60000 becomes 1 because angles are in
  // 60000ths of a degree, and inv, which has no value, gets 0. The order of the transforms is
  // kept, as they apply one after another.
  const TDrawingColor tinted = read("<a:srgbClr val=\"4F81BD\"><a:tint val=\"50%\"/><a:hueOff val=\"60000\"/><a:inv/></a:srgbClr>");
  const TColorTransforms expected = {{TColorTransformType::Tint, 0.5}, {TColorTransformType::HueOff, 1},
                                     {TColorTransformType::Inv, 0}};
  EXPECT_EQ(tinted.GetTransforms(), expected);
  // Plain numbers are in 100000ths, so 50000 is 0.5, which a double holds exactly; the equality
  // check needs no tolerance.
  EXPECT_EQ(read("<a:scrgbClr r=\"100000\" g=\"0\" b=\"50000\"/>").ScRGB().Blue, 0.5);
}

TEST(ThemePart, DamagedThemesFailCleanly) {
  const std::string head = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>";
  const std::string cases[] = {
      // Cut off after a gradient (whose self-closing stop list holds no stops).
      head + "<a:fmtScheme><a:fillStyleLst><a:gradFill><a:gsLst/></a:gradFill>",
      head + "<a:fmtScheme><a:fillStyleLst><a:gradFill><a:gsLst><a:gs pos=\"150000\"><a:srgbClr val=\"000000\"/>",
      head + "<a:clrScheme><a:dk1><a:srgbClr val=\"zz\"/></a:dk1>",
      head + "<a:clrScheme><a:dk1><a:srgbClr val=\"000000\">",
      head + "<a:fmtScheme><a:lnStyleLst><a:ln w=\"x\"/>",
      head + "<a:clrScheme><a:dk1>",
      // Percentages and angles beyond what a 32-bit attribute holds could not be written back.
      head + "<a:clrScheme><a:dk1><a:scrgbClr r=\"1e300\" g=\"0\" b=\"0\"/></a:dk1></a:clrScheme>",
      head + "<a:clrScheme><a:dk1><a:srgbClr val=\"000000\"><a:hue val=\"9999999999\"/></a:srgbClr></a:dk1>",
      head + "<a:clrScheme><a:dk1><a:srgbClr val=\"000000\"><a:tint val=\"nan%\"/></a:srgbClr></a:dk1>",
  };
  // A damaged theme must end in one of the two exception types caught here. An exception of
  // another type leaves the loop and fails the test, and a load that returns normally leaves threw
  // false.
  for (const std::string& text : cases) {
    bool threw = false;
    try {
      LoadFromText(text);
    } catch (const EVexiloException&) {
      threw = true;
    } catch (const EPlatformError&) {
      threw = true;
    }
    EXPECT_TRUE(threw) << text;
  }
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(ThemePart, GradientsWithoutStopsWriteNoStopList) {
  // An empty stop list reads as no stops, self-closing or not; it is written as a pair of tags,
  // which older readers take too.
  const LoadedTheme theme = LoadFromText(
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements><a:fmtScheme>"
      "<a:fillStyleLst><a:gradFill><a:gsLst></a:gsLst><a:lin ang=\"0\"/></a:gradFill><a:gradFill/>"
      "<a:gradFill><a:gsLst/></a:gradFill></a:fillStyleLst></a:fmtScheme></a:themeElements></a:theme>");
  // The three fills are, in order, a stop list with separate end tag, no stop list, and a
  // self-closing one.
  ASSERT_EQ(theme.Theme->FormatScheme().GetFillStyleList().Count(), 3);
  EXPECT_TRUE(theme.Theme->FormatScheme().GetFillStyleList().GetItem(2)->As<TGradientFill>()->GetStops().empty());
  const std::string written = ThemeText(theme);
  // Searches for both forms of a self-closing tag, with and without a space before the slash.
  EXPECT_EQ(written.find("gsLst/"), std::string::npos);
  EXPECT_EQ(written.find("gsLst /"), std::string::npos);
  const LoadedTheme again = LoadFromText(written);
  EXPECT_TRUE(again.Theme->FormatScheme().GetFillStyleList().GetItem(0)->As<TGradientFill>()->GetStops().empty());
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(ThemePart, BinaryThemeDataRelatesTheThemeToItsManager) {
  TMemoryStream stream;
  {
    TPackageWriter package(stream);
    // The manager part is written before the theme part, whose relationship starts from it.
    WriteThemeManagerPart(package);
    WriteThemePart(package, *CreateTheme(), TThemeKeptXml(), 0, true);
    package.Close();
  }
  TPackageReader package(stream);
  const std::u16string manager = package.GetRootRelationshipTarget(
      u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
  EXPECT_EQ(manager, kThemeManagerPartName);
  EXPECT_EQ(package.GetContentType(kThemeManagerPartName), kThemeManagerContentType);
  const auto themes =
      package.GetRelationshipsByType(manager, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme");
  ASSERT_EQ(themes.size(), 1u);
  // With a sheet count of 0 the id is rId3, by the same count that gives rId5 for two sheets.
  EXPECT_EQ(themes[0].Id, u"rId3");
  // The target is given as stored, relative to the folder of the manager part, not resolved to a
  // part name.
  EXPECT_EQ(themes[0].Target, u"../theme1.xml");
  EXPECT_EQ(package.GetContentType(kThemePartName), kThemeContentType);
}


// The THEME record of a binary workbook: built from the theme before a save, read back after a load.
TEST(ThemeRecord, ABigThemeSplitsIntoContinuationsThatReadBack) {
  TWorkbookGlobals globals;
  // One changed colour is enough to make the theme differ from the built-in one, for which no
  // record is made.
  globals.GetTheme()->ColorScheme().SetColor(4, TDrawingColor::FromRgb(0x12, 0x34, 0x56));
  // Text that does not compress: the package holds more than one record can.
  std::u16string noise;
  uint32_t seed = 1;
  // A fixed seed makes the same text on each run, and the unsigned product wraps in a defined way.
  // The first step gives 1103527590, whose remainder by 26 is 22, the letter 'w'. Random letters
  // out of 26 take about 4.7 bits each, so 40000 of them stay near 23,500 bytes after compression.
  for (int i = 0; i < 40000; ++i) noise += char16_t(u'a' + (seed = seed * 1103515245 + 12345) % 26);
  globals.ThemeKeptXml.Theme.push_back(u"<a:extLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                                       u"<a:ext uri=\"" + noise + u"\"/></a:extLst>");
  EnsureThemeRecord(globals, true);
  const auto* record = dynamic_cast<const TxBaseRecord*>(globals.Theme.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetId(), 0x0896);
  // The first record is filled to its limit before a continuation starts.
  ASSERT_EQ(record->Data.size(), 8223u);
  // The data opens with a header that repeats the record id, low byte first.
  EXPECT_EQ(record->Data[0], 0x96);
  // The theme version is the four bytes after the 12-byte header; the package follows from offset
  // 16.
  EXPECT_EQ(GetUInt32At(record->Data, 12), 0u) << "version 0: not the built-in theme";
  int32_t continues = 0;
  size_t total = record->Data.size();
  for (const TxBaseRecord* piece = record->Continue.get(); piece; piece = piece->Continue.get(), ++continues) {
    EXPECT_EQ(piece->GetId(), 0x087F);
    EXPECT_LE(piece->Data.size(), 8211u + 12u);
    // A piece with another after it must be full; the last one holds what is left.
    if (piece->Continue) {
      EXPECT_EQ(piece->Data.size(), 8211u + 12u);
    }
    EXPECT_EQ(GetUInt16At(piece->Data, 0), 0x087F);
    // Leaves out the 12-byte header of the piece, so total counts the first record's data and the
    // shares of the continuations.
    total += piece->Data.size() - 12;
  }
  EXPECT_GE(continues, 2);
  // The first record adds its 4-byte record header. Each continuation adds 16: its record header
  // of 4 and the 12 bytes that total left out. Two continuations thus make 36 bytes over total.
  EXPECT_EQ(record->TotalSize(), int64_t(total) + 4 + 16 * continues);

  TWorkbookGlobals loaded;
  loaded.Theme = globals.Theme->Clone();
  // The reader that turns the record's bytes into a theme is set before ParseThemeData is called.
  loaded.ThemeDataReader = &XlsxThemeDataReader();
  loaded.ParseThemeData();
  EXPECT_EQ(loaded.GetTheme()->ColorScheme().GetColor(4), TDrawingColor::FromRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(loaded.GetTheme()->GetThemeVersion(), 0);
  ASSERT_EQ(loaded.ThemeKeptXml.Theme.size(), 1u);
  // Finding the whole noise text shows that the pieces were joined in order and without their
  // headers, and that Clone took the continuations along.
  EXPECT_NE(loaded.ThemeKeptXml.Theme[0].find(u"uri=\"" + noise + u"\""), std::u16string::npos);

  // A built-in theme, or a record kept from the file, is written as it is.
  TWorkbookGlobals builtIn;
  EnsureThemeRecord(builtIn, true);
  EXPECT_EQ(builtIn.Theme, nullptr);
  auto kept = std::make_unique<TxBaseRecord>(0x0896, TBytes(16, 0));
  // The address is noted before ownership moves, so the last check can tell the same record from a
  // new one with equal content.
  const TBaseRecord* keptRecord = kept.get();
  loaded.Theme = std::move(kept);
  // The theme in loaded is not built-in, so it would need a record; the one already there keeps it
  // from being built again.
  EnsureThemeRecord(loaded, true);
  EXPECT_EQ(loaded.Theme.get(), keptRecord);
}

TEST(ThemeRecord, ShortBodiesAndDamagedContinuations) {
  TWorkbookGlobals globals;
  globals.ThemeDataReader = &XlsxThemeDataReader();
  // 16 bytes are the header and the version with no package after them. Such a body leaves the
  // theme built-in and gives just its version.
  TBytes header(16, 0);
  PutUInt32At(header, 12, 124226);
  globals.Theme = std::make_unique<TxBaseRecord>(0x0896, header);
  globals.ParseThemeData();
  EXPECT_TRUE(globals.GetTheme()->IsDefault());
  EXPECT_EQ(globals.GetTheme()->GetThemeVersion(), 124226);

  // Each continuation carries its own 12-byte header before its share of the data.
  auto record = std::make_unique<TxBaseRecord>(0x0896, TBytes(8, 0));
  TBytes rest(12 + 8, 0);
  // The record holds 8 bytes and the continuation 8 more after its header. The version at offset
  // 12 of the joined data is therefore at 12 - 8 = 4 in that share, or 12 + 4 in the piece.
  PutUInt32At(rest, 12 + 4, 7);
  record->Continue = std::make_unique<TContinueRecord>(0x087F, rest);
  globals.Theme = std::move(record);
  globals.ParseThemeData();
  EXPECT_EQ(globals.GetTheme()->GetThemeVersion(), 7);

  auto damaged = std::make_unique<TxBaseRecord>(0x0896, TBytes(16, 0));
  // 11 bytes are one short of the header a continuation must carry, so there is no data to take
  // from it.
  damaged->Continue = std::make_unique<TContinueRecord>(0x087F, TBytes(11, 0));
  globals.Theme = std::move(damaged);
  try {
    globals.ParseThemeData();
    FAIL() << "a continuation without its header";
  } catch (const EVexiloXlsAdapterException& e) {
    // The error code is checked as well as the type, so another failure of the adapter does not
    // pass for this one.
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecords));
  }
}

}  // namespace
}  // namespace Vexilo
