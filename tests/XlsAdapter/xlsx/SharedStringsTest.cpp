// Shared strings, rich-text runs, run properties and colours, and the real workbooks' shared
// strings compared with what openpyxl reads.
#include <gtest/gtest.h>

#include <sstream>

#include "Core/cells/FontList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace testing;

// Fonts numbered the way the workbook numbers them (no index 4 here either: only positions matter).
class TTestFonts : public IFontList {
 public:
  TVxlFont GetFont(int32_t index) override { return Fonts.at(size_t(index)); }
  int32_t AddFont(const TVxlFont& font) override {
    for (size_t i = 0; i < Fonts.size(); ++i)
      if (Fonts[i] == font) return int32_t(i);
    Fonts.push_back(font);
    return int32_t(Fonts.size() - 1);
  }
  std::vector<TVxlFont> Fonts;
};

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

// A run as the comparisons print it.
std::string RunText(int32_t first, const TVxlFont& f) {
  std::ostringstream out;
  out << first << '|' << HasStyle(f.Style, TVxlFontStyles::Bold) << HasStyle(f.Style, TVxlFontStyles::Italic)
      << HasStyle(f.Style, TVxlFontStyles::StrikeOut) << '|' << f.Size20 << '|' << ToUtf8(f.Name) << '|'
      << int32_t(f.Underline) << '|' << ColorText(f.Color);
  return out.str();
}

TxSSTRecord ReadItem(const std::string& xml) {
  TXmlUnderTest t("<sst>" + xml + "<end/></sst>");
  t.Reader->NextTag();
  TxSSTRecord record = ReadSharedStringItem(*t.Reader);
  EXPECT_EQ(t.Reader->LocalName(), u"end") << xml;
  return record;
}

TEST(SharedStrings, ItemsKeepTextAndRunsWithProperties) {
  struct Case {
    std::string xml;
    std::u16string text;
    std::vector<std::string> runs;
  } cases[] = {
      {"<si><t>abc</t></si>", u"abc", {}},
      {"<si/>", u"", {}},
      {"<si></si>", u"", {}},
      // A run without properties adds its text but no run.
      {"<si><r><t>ab</t></r><r><rPr><b/></rPr><t>cd</t></r></si>", u"abcd", {"2|100|200|Arial|0|auto"}},
      // Phonetic runs and properties are dropped.
      {"<si><t>k</t><rPh sb=\"0\" eb=\"1\"><t>KA</t></rPh><phoneticPr fontId=\"1\"/></si>", u"k", {}},
      {"<si><t xml:space=\"preserve\"> a _x0041_ &amp; </t></si>", u" a A & ", {}},
      {"<si><r><rPr><sz val=\"10.5\"/><rFont val=\"Calibri\"/><u/><color rgb=\"FFFF0000\"/></rPr><t>x</t></r>"
       "<r><rPr><i/><strike val=\"1\"/><sz/><u val=\"none\"/><color theme=\"12\" rgb=\"FF00FF00\"/></rPr><t>y</t></r></si>",
       u"xy",
       {"0|000|210|Calibri|1|rgb:FFFF0000", "1|011|200|Arial|0|rgb:FF00FF00"}},
  };
  for (const Case& c : cases) {
    const TxSSTRecord record = ReadItem(c.xml);
    EXPECT_EQ(record.Text, c.text) << c.xml;
    std::vector<std::string> runs;
    for (const TRTFRun& run : record.Runs) runs.push_back(RunText(run.FirstChar, run.Font));
    EXPECT_EQ(runs, c.runs) << c.xml;
  }
}

// One rPr read into an Arial font, as the run test prints it, with an active mask's marks.
TEST(SharedStrings, RunPropertiesSetTheFontAndMarkTheMask) {
  struct Case {
    std::string props;
    std::string font;  // RunText of the font
    TVxlFontStyles style;
    TVxlApplyFont marks;
  } cases[] = {
      {"<b val=\"0\"/><i val=\"true\"/>", "0|010|200|Arial|0|auto", TVxlFontStyles::Italic,
       {true, false, false, false, uint16_t(TVxlFontStyles::Bold | TVxlFontStyles::Italic)}},
      {"<vertAlign val=\"superscript\"/><vertAlign val=\"subscript\"/>", "0|000|200|Arial|0|auto",
       TVxlFontStyles::Superscript | TVxlFontStyles::Subscript,
       {true, false, false, false, uint16_t(TVxlFontStyles::Superscript | TVxlFontStyles::Subscript)}},
      {"<vertAlign val=\"subscript\"/><vertAlign val=\"baseline\"/>", "0|000|200|Arial|0|auto", TVxlFontStyles::None,
       {true, false, false, false, uint16_t(TVxlFontStyles::Superscript | TVxlFontStyles::Subscript)}},
      {"<name val=\"Cambria\"/><family val=\"1\"/><charset val=\"238\"/><scheme val=\"major\"/><u val=\"doubleAccounting\"/>",
       "0|000|200|Cambria|4|auto", TVxlFontStyles::None,
       {true, true, false, false, uint16_t(TVxlFontStyles::None), true, true, true, true}},
      {"<color indexed=\"10\"/><sz val=\"11\"/><unknown val=\"3\"/>", "0|000|220|Arial|0|idx:10", TVxlFontStyles::None,
       {true, false, true, true}},
      {"<color indexed=\"64\"/>", "0|000|200|Arial|0|idx:64", TVxlFontStyles::None, {true, false, false, true}},
      {"<color theme=\"3\" tint=\"-0.25\"/>", "0|000|200|Arial|0|theme:3~-0.25", TVxlFontStyles::None,
       {true, false, false, true}},
      {"<color auto=\"1\" rgb=\"FF00FF00\"/>", "0|000|200|Arial|0|auto", TVxlFontStyles::None, {true, false, false, true}},
  };
  for (const Case& c : cases) {
    TXmlUnderTest t("<rPr>" + c.props + "</rPr>");
    TVxlFont font = TVxlFont::InitArial();
    TVxlApplyFont mask;
    mask.Active = true;
    ReadXlsxRunProperties(*t.Reader, font, mask);
    EXPECT_EQ(RunText(0, font), c.font) << c.props;
    EXPECT_EQ(font.Style, c.style) << c.props;
    EXPECT_EQ(mask, c.marks) << c.props;
    EXPECT_FALSE(t.Reader->NextTag()) << c.props;  // past the element
  }
  // An inactive mask stays inactive and unmarked.
  TXmlUnderTest t("<rPr><b/><sz val=\"9\"/></rPr>");
  TVxlFont font = TVxlFont::InitArial();
  TVxlApplyFont inactive;
  ReadXlsxRunProperties(*t.Reader, font, inactive);
  EXPECT_EQ(inactive, TVxlApplyFont());
  EXPECT_EQ(font.Size20, 180);
}

TEST(SharedStrings, DamagedPropertiesFail) {
  struct Case {
    std::string props;
    int32_t error;
  } cases[] = {
      {"<rPr><b val=\"yes\"/></rPr>", 1000 + int32_t(VxlErr::InvalidCellValue)},
      {"<rPr><sz val=\"1e300\"/></rPr>", -2},
      {"<rPr><color rgb=\"GG\"/></rPr>", -2},
      {"<rPr><b/>", int32_t(XlsErr::ErrorReadingRecords)},  // cut off
  };
  for (const Case& c : cases) {
    int32_t error = -1;
    try {
      TXmlUnderTest t(c.props);
      TVxlFont font = TVxlFont::InitArial();
      TVxlApplyFont mask;
      error = ErrorOf([&] { ReadXlsxRunProperties(*t.Reader, font, mask); });
    } catch (const EPlatformError&) {
      error = -2;
    } catch (const EVexiloException&) {
      error = -3;
    }
    EXPECT_EQ(error, c.error) << c.props;
  }
}

TEST(SharedStrings, PartLoadsIntoTheTableInOrderSharingEqualItems) {
  const std::string sst = "<sst xmlns=\"" + kMainNs + "\" count=\"4\"><si><t>a</t></si><si><r><rPr><b/></rPr><t>b</t></r></si>"
                          "<si><t>a</t></si><extLst><ext uri=\"u\"/></extLst><si><r><rPr><b/></rPr><t>b</t></r></si></sst>";
  TPackageUnderTest p(WorkbookPackage({{"xl/sharedStrings.xml", "sharedStrings", sst}}));
  TSST table;
  TTestFonts fonts;
  LoadSharedStringsPart(p.Reader, table, fonts);
  EXPECT_EQ(table.Count(), 2);  // equal items share one entry
  std::vector<std::u16string> texts;
  for (int i = 0; i < 4; ++i) texts.push_back(table.GetEntry(i)->Text());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"b", u"a", u"b"}));
  EXPECT_EQ(table.GetEntry(1), table.GetEntry(3));
  EXPECT_EQ(TBytes(table.GetEntry(1)->RichRuns().begin(), table.GetEntry(1)->RichRuns().end()), (TBytes{0, 0, 0, 0}));
  EXPECT_EQ(ErrorOf([&] { table.GetEntry(4); }), int32_t(XlsErr::ErrorReadingRecords));
  ASSERT_EQ(fonts.Fonts.size(), 1u);
  EXPECT_TRUE(HasStyle(fonts.Fonts[0].Style, TVxlFontStyles::Bold));

  // No shared-strings part: nothing, and no error.
  TPackageUnderTest none(WorkbookPackage({}));
  TSST empty;
  LoadSharedStringsPart(none.Reader, empty, fonts);
  EXPECT_EQ(empty.Count(), 0);

  // Cut off inside an item.
  TPackageUnderTest cut(WorkbookPackage({{"xl/sharedStrings.xml", "sharedStrings", "<sst><si><t>a</t>"}}));
  EXPECT_THROW(LoadSharedStringsPart(cut.Reader, empty, fonts), EVexiloException);
}

TEST(SharedStrings, TheUniqueCountOnlyHintsWhateverItClaims) {
  // Excel writes the number of distinct items; a part's claim that is short, far too large, negative
  // or not a number changes nothing of what is read (more items than the table reserved for, or
  // fewer, all load).
  const std::string attributes[] = {"", " uniqueCount=\"40\"", " uniqueCount=\"1\"",
                                    " uniqueCount=\"99999999999999\"", " uniqueCount=\"-5\"",
                                    " uniqueCount=\"many\"", " uniqueCount=\"\""};
  std::string items;
  std::vector<std::u16string> expected;
  for (int i = 0; i < 40; ++i) {
    items += "<si><t>item " + std::to_string(i % 30) + "</t></si>";
    expected.push_back(u"item " + FromUtf8(std::to_string(i % 30)));
  }
  for (const std::string& attribute : attributes) {
    SCOPED_TRACE(attribute);
    const std::string sst = "<sst xmlns=\"" + kMainNs + "\"" + attribute + ">" + items + "</sst>";
    TPackageUnderTest p(WorkbookPackage({{"xl/sharedStrings.xml", "sharedStrings", sst}}));
    TSST table;
    TTestFonts fonts;
    LoadSharedStringsPart(p.Reader, table, fonts);
    EXPECT_EQ(table.Count(), 30);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(table.GetEntry(i)->Text());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(table.GetEntry(5), table.GetEntry(35));
    // A text added after the load is found again, not added twice.
    EXPECT_EQ(table.AddText(u"item 7"), table.GetEntry(7));
  }
}

// openpyxl's text of an item decodes no "_xHHHH_" escapes; the script decodes them as a
// spreadsheet shows them (one pass, so "_x005F_" gives a plain underscore).
const std::string kSharedStringsScript = kPyColorText + R"PY(
import zipfile, posixpath
from openpyxl.xml.functions import iterparse
from openpyxl.cell.text import Text
def dump(z):
    rels = z.read('xl/_rels/workbook.xml.rels').decode('utf-8')
    m = re.search(r'<Relationship [^>]*Type="[^"]*/sharedStrings"[^>]*>', rels)
    if not m: return
    target = re.search(r'Target="([^"]*)"', m.group(0)).group(1)
    name = target[1:] if target.startswith('/') else posixpath.normpath('xl/' + target)
    for _, node in iterparse(z.open(name)):
        if node.tag != '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}si': continue
        item = Text.from_tree(node)
        text = re.sub('_x([0-9A-Fa-f]{4})_', lambda g: chr(int(g.group(1), 16)), item.content)
        line = text.encode('utf-8', 'surrogatepass').hex()
        first = len((item.t or '').encode('utf-16-le')) // 2
        for r in item.r:
            if r.rPr is not None:
                f = r.rPr
                line += ' %d|%d%d%d|%d|%s|%d|%s' % (first, bool(f.b), bool(f.i), bool(f.strike),
                    round((f.sz if f.sz is not None else 10) * 20), f.rFont or 'Arial',
                    {'single': 1, 'double': 2, 'singleAccounting': 3, 'doubleAccounting': 4}.get(f.u, 0 if f.u is None else 1),
                    color_text(f.color))
            first += len((r.t or '').encode('utf-16-le')) // 2
        print(line)
        node.clear()
for path in sys.argv[1:]:
    print('==', path)
    dump(zipfile.ZipFile(path))
)PY";

TEST(SharedStrings, RealWorkbooksReadAsOpenpyxlReadsThem) {
  std::vector<std::filesystem::path> packages;
  int withStrings = 0;
  const std::string ours = ReadRealPackages(packages, [&](TOpenXmlReader& reader) {
    TSST table;
    TTestFonts fonts;
    LoadSharedStringsPart(reader, table, fonts);
    withStrings += table.Count() > 0;
    std::string lines;
    for (int32_t i = 0;; ++i) {
      TSSTEntry* entry;
      try {
        entry = table.GetEntry(i);
      } catch (const EVexiloXlsAdapterException&) {
        break;
      }
      lines += Hex(ToUtf8(entry->Text()));
      const TBytes runs(entry->RichRuns().begin(), entry->RichRuns().end());
      for (size_t k = 0; k + 4 <= runs.size(); k += 4)
        lines += ' ' + RunText(runs[k] | runs[k + 1] << 8, fonts.Fonts.at(size_t(runs[k + 2] | runs[k + 3] << 8)));
      lines += '\n';
    }
    return lines;
  });
  EXPECT_GT(withStrings, 10);
  EXPECT_EQ(ours, RunOpenpyxl(packages, kSharedStringsScript));
}

}  // namespace
}  // namespace Vexilo
