// The workbook's theme through the workbook object: the built-in theme of a new workbook, the
// theme of an opened .xlsx or .xls, colours and theme fonts resolved through it, changes, and the
// theme written back by saves in either format.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/ExcelColor.h"
#include "Core/drawing/Theme.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

uint32_t ThemeRgb(TXlsFile& workbook, const TExcelColor& color) { return color.ToUIColor(&workbook).Argb & 0xFFFFFF; }

uint32_t Accent1(const TTheme& theme) { return theme.ColorScheme().GetColor(4).RGB().Argb & 0xFFFFFF; }

std::unique_ptr<TXlsFile> Opened(const std::string& fixture) {
  auto workbook = std::make_unique<TXlsFile>(true);
  workbook->OpenFile(FromUtf8(RealFixture(fixture)), TFileFormats::Automatic);
  return workbook;
}

// Saved to a stream and opened again.
std::unique_ptr<TXlsFile> SavedAndOpened(TXlsFile& workbook, TFileFormats format) {
  TMemoryStream stream;
  workbook.SaveStream(stream, format);
  stream.SetPosition(0);
  auto again = std::make_unique<TXlsFile>(true);
  again->OpenStream(stream, TFileFormats::Automatic);
  return again;
}

// Saved as a file (its format by the extension) and read by an independent reader.
std::string SavedAndReadByPython(TXlsFile& workbook, const std::string& name, const std::string& script) {
  TTempFolder folder;
  const std::string file = folder.File(name);
  workbook.SaveFile(FromUtf8(file), TFileFormats::Automatic);
  return RunPython(file, script);
}

TEST(XlsFileTheme, NewWorkbookResolvesThemeColoursAndFontsThroughTheBuiltInTheme) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const ITheme theme = workbook.GetTheme();
  EXPECT_TRUE(theme->IsDefault());
  EXPECT_EQ(theme->GetThemeVersion(), kDefaultThemeVersion);
  EXPECT_TRUE(theme->ColorScheme().IsDefault());
  EXPECT_TRUE(theme->FontScheme().IsDefault());
  EXPECT_TRUE(theme->FormatScheme().IsDefault());
  struct Case {
    int32_t theme;
    double tint;
    uint32_t rgb;
  } cases[] = {
      {0, 0, 0xFFFFFF},                   // background 1
      {0, -0.0499893185216834, 0xF2F2F2},  // background 1, darker 5%
      {1, 0, 0x000000},                   // text 1
      {4, 0, 0x4F81BD},                   // accent 1
      {4, 0.3999755851924192, 0x95B3D7},  // accent 1, lighter 40%
      {3, 0.7999816888943144, 0xC6D9F1},  // text 2, lighter 80%
      {10, 0, 0x0000FF},                  // hyperlink
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThemeRgb(workbook, TExcelColor::FromThemeTint(c.theme, c.tint)), c.rgb) << c.theme << " " << c.tint;
  }
  IDrawingWorkbook& drawing = workbook.DrawingWorkbook();
  EXPECT_EQ(ResolveThemeTypeface(u"+mn-lt", drawing.GetTheme()), u"Calibri");
  EXPECT_EQ(ResolveThemeTypeface(u"+mj-lt", drawing.GetTheme()), u"Cambria");
  EXPECT_EQ(drawing.GetColorContext(), &workbook);
  EXPECT_EQ(workbook.GetThemeFont(1)->Latin.Typeface, u"Calibri");  // the minor (body) font
  EXPECT_EQ(workbook.GetThemeFont(2)->Latin.Typeface, u"Cambria");
  EXPECT_EQ(workbook.GetThemeFont(3), nullptr);
}

TEST(XlsFileTheme, OpenedWorkbooksHaveTheirFilesTheme) {
  struct Case {
    const char* fixture;
    uint32_t accent1;
    int32_t version;
    const char16_t* name;
  } cases[] = {
      // The theme part of a package, its version from workbookPr.
      {"msoffcrypto/decrypted-example.xlsx", 0x4472C4, 166925, u"Office Theme"},
      // The THEME record of a binary file: the version in its header, the package after it.
      {"msoffcrypto/plain.xls", 0x4472C4, 166925, u"Office Theme"},
      {"xlrd/xf_class.xls", 0x4F81BD, 0, u"Larissa-Design"},
      // A record of 16 bytes: the built-in theme with the record's version.
      {"xlrd/formula_test_sjmachin.xls", 0x4F81BD, kDefaultThemeVersion, u"Office Theme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto workbook = Opened(c.fixture);
    const ITheme theme = workbook->GetTheme();
    EXPECT_EQ(theme->GetName(), c.name);
    EXPECT_EQ(theme->GetThemeVersion(), c.version);
    EXPECT_EQ(Accent1(*theme), c.accent1);
    EXPECT_EQ(ThemeRgb(*workbook, TExcelColor::FromTheme(4)), c.accent1);
  }
}

TEST(XlsFileTheme, ThemeOfAnOpenedPackageIsWrittenBackByBothFormats) {
  const auto original = Opened("msoffcrypto/decrypted-example.xlsx");
  const ITheme theme = original->GetTheme();
  ASSERT_FALSE(original->Workbook().Globals().ThemeKeptXml.Theme.empty()) << "the theme's extension list is kept";
  for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls}) {
    SCOPED_TRACE(int32_t(format));
    const auto again = SavedAndOpened(*original, format);
    const ITheme read = again->GetTheme();
    EXPECT_EQ(read->GetName(), theme->GetName());
    for (int32_t i = 0; i < kThemeColorCount; ++i)
      EXPECT_EQ(read->ColorScheme().GetColor(i), theme->ColorScheme().GetColor(i)) << "colour " << i;
    EXPECT_TRUE(read->FontScheme().GetMajorFont().Equals(theme->FontScheme().GetMajorFont()));
    EXPECT_TRUE(read->FontScheme().GetMinorFont().Equals(theme->FontScheme().GetMinorFont()));
    EXPECT_EQ(read->FormatScheme().GetEffectStyleList().Xml, theme->FormatScheme().GetEffectStyleList().Xml);
    EXPECT_EQ(again->Workbook().Globals().ThemeKeptXml, original->Workbook().Globals().ThemeKeptXml);
  }
  // The package states its theme version again; the binary file keeps the THEME record as read.
  EXPECT_EQ(SavedAndOpened(*original, TFileFormats::Xlsx)->GetTheme()->GetThemeVersion(), 166925);
  EXPECT_EQ(SavedAndOpened(*Opened("msoffcrypto/plain.xls"), TFileFormats::Xls)->GetTheme()->GetThemeVersion(),
            166925);
}

// The workbook's theme as the theme writer writes it, with what its reader kept: two themes that
// write the same text hold the same values. The built-in effect list is written with line breaks
// and indents that a reader does not keep; no other text of a theme holds them.
std::string ThemeText(TXlsFile& workbook) {
  TMemoryStream stream;
  TXmlWriter xml(stream, TXmlEncoding::Utf8, false);
  TXlsxDrawingWriter(xml).WriteTheme(*workbook.GetTheme(), workbook.Workbook().Globals().ThemeKeptXml);
  xml.Close();
  std::string text(stream.Bytes().begin(), stream.Bytes().end());
  std::erase_if(text, [](char c) { return c == '\t' || c == '\r' || c == '\n'; });
  return text;
}

TEST(XlsFileTheme, EveryDistinctThemeOfTheRealPackagesIsSavedAndReadBackEqual) {
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RealFixture(""))) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".xlsx" && extension != ".xlsm") continue;
    TXlsFile workbook(true);
    try {
      workbook.OpenFile(FromUtf8(entry.path().string()), TFileFormats::Automatic);
    } catch (const EVexiloException&) {
      continue;  // the encrypted packages
    }
    const std::string text = ThemeText(workbook);
    if (!seen.insert(text).second) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const auto again = SavedAndOpened(workbook, TFileFormats::Xlsx);
    EXPECT_TRUE(ThemeText(*again) == text);
    EXPECT_EQ(again->GetTheme()->GetThemeVersion(), workbook.GetTheme()->GetThemeVersion());
  }
  EXPECT_GE(seen.size(), 3u) << "the real packages hold several different themes";
}

TEST(XlsFileTheme, ChangesMarkTheThemeAndAreSavedFromTheModel) {
  const auto workbook = Opened("msoffcrypto/plain.xls");
  ASSERT_NE(workbook->Workbook().Globals().Theme, nullptr);
  const TExcelColor accent1 = TExcelColor::FromTheme(4);
  workbook->SetThemeColor(4, TDrawingColor::FromRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(ThemeRgb(*workbook, accent1), 0x123456u);
  EXPECT_EQ(workbook->GetTheme()->GetThemeVersion(), 0);
  EXPECT_EQ(workbook->Workbook().Globals().Theme, nullptr) << "the THEME record read no longer holds the theme";
  EXPECT_FALSE(workbook->GetTheme()->IsDefault());
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    const auto again = SavedAndOpened(*workbook, format);
    EXPECT_EQ(Accent1(*again->GetTheme()), 0x123456u) << int32_t(format);
  }

  // A font of another scheme changes nothing but still marks the theme.
  TXlsFile fresh;
  fresh.NewFile(1, 0);
  fresh.SetThemeFont(3, CreateDefaultThemeFont(true));
  EXPECT_EQ(fresh.GetTheme()->GetThemeVersion(), 0);
  EXPECT_TRUE(fresh.GetTheme()->IsDefault()) << "named Office Theme with the built-in elements";
  auto arial = std::make_unique<TThemeFont>();
  arial->Latin = TThemeTextFont::Create(u"Arial", u"", 0, 1);
  fresh.SetThemeFont(1, std::move(arial));
  EXPECT_EQ(ResolveThemeTypeface(u"+mn-lt", fresh.DrawingWorkbook().GetTheme()), u"Arial");
  EXPECT_EQ(ResolveThemeTypeface(u"+mn-lt", SavedAndOpened(fresh, TFileFormats::Xls)->GetTheme().get()), u"Arial");

  // The copy is independent; setting it makes it the workbook's.
  const ITheme copy = fresh.GetThemeCopy();
  copy->ColorScheme().SetColor(5, TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_EQ(ThemeRgb(fresh, TExcelColor::FromTheme(5)), 0xC0504Du);
  fresh.SetTheme(copy);
  EXPECT_EQ(ThemeRgb(fresh, TExcelColor::FromTheme(5)), 0x010203u);

  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.SetThemeColor(4, TDrawingColor::FromRgb(1, 2, 3)); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { closed.SetColorPalette(9, TUIColor::FromRgb(1, 2, 3)); }), "Vxl 2");
}

TEST(XlsFileTheme, ABuiltInThemeWritesNoThemeRecord) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TMemoryStream stream;
  workbook.SaveStream(stream, TFileFormats::Xls);
  EXPECT_EQ(workbook.Workbook().Globals().Theme, nullptr);
}

TEST(XlsFileTheme, ThemeColoursOfFontsAreSavedAsTheNearestPaletteEntry) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat format = workbook.GetFormat(0);
  format.Font.Color = TExcelColor::FromTheme(4);  // accent 1, 4F81BD
  workbook.SetCellValue(1, 1, TCellValue::CreateString(u"accent"), workbook.AddFormat(format));
  const int32_t expected = workbook.GetNearestColorIndex(TUIColor::FromRgb(0x4F, 0x81, 0xBD)) + 7;
  const std::string colour = SavedAndReadByPython(workbook, "accent.xls",
                                                  "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                                  "xf = book.xf_list[book.sheet_by_index(0).cell_xf_index(0, 0)]\n"
                                                  "print(book.font_list[xf.font_index].colour_index)");
  EXPECT_EQ(colour, std::to_string(expected) + "\n");
}

TEST(XlsFileTheme, SavedBuiltInThemeIsReadByOpenpyxl) {
  TXlsFile workbook;
  workbook.NewFile(2, 0);
  const std::string out = SavedAndReadByPython(workbook, "new.xlsx",
                                               "import openpyxl, re\n"
                                               "book = openpyxl.load_workbook(sys.argv[1])\n"
                                               "theme = book.loaded_theme.decode('utf-8')\n"
                                               "print(re.search(r'<a:accent1><a:srgbClr val=\"(\\w+)\"', theme).group(1))\n"
                                               "print(re.search(r'<a:minorFont><a:latin typeface=\"(\\w+)\"', theme).group(1))");
  EXPECT_EQ(out, "4F81BD\nCalibri\n");
}

}  // namespace
}  // namespace Vexilo
