// Shared strings, rich-text runs, run properties and colours, the items read straight from a part's
// bytes beside the element reader, and the real workbooks' shared strings compared with what
// openpyxl reads.
#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

#include "Core/cells/FontList.h"
#include "Core/cells/RichString.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStringItems.h"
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

// The items of a shared-strings part read straight from the bytes where they have the shapes
// writers give them: every part read gives the table, the errors and their messages that the
// element reader gives, item by item (ReadItemsByElements below reads a part only through it, as
// every part was read before).

// A part read: the text and run bytes of each index, the table's size, the fonts of the runs, and
// the error that ended the read (its class and message), if any.
struct TItemPartRead {
  std::vector<std::u16string> Texts;
  std::vector<TBytes> Runs;
  int32_t Count = 0;
  size_t Fonts = 0;
  std::string Error;
  bool operator==(const TItemPartRead&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TItemPartRead& read) {
  out << read.Texts.size() << " items, " << read.Count << " entries, " << read.Fonts << " fonts";
  for (size_t i = 0; i < read.Texts.size() && i < 8; ++i) out << "\n  " << ToUtf8(read.Texts[i]) << " [" << read.Runs[i].size() << "]";
  return out << "\n  error: " << read.Error;
}

template <class TRead>
TItemPartRead ReadSharedStringsWith(const std::string& xml, const TRead& read) {
  TMemoryStream stream(TBytes(xml.begin(), xml.end()));
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream, FromUtf8(kMainNs));
  TSST table;
  TTestFonts fonts;
  TItemPartRead result;
  try {
    reader->NextTag();
    read(*reader, table, fonts);
  } catch (const std::exception& e) {
    result.Error = std::string(typeid(e).name()) + ": " + e.what();
  }
  for (int64_t i = 0;; ++i) {
    TSSTEntry* entry = nullptr;
    try {
      entry = table.GetEntry(i);
    } catch (const EVexiloException&) {
      break;
    }
    result.Texts.push_back(entry->Text());
    result.Runs.emplace_back(entry->RichRuns().begin(), entry->RichRuns().end());
  }
  result.Count = table.Count();
  result.Fonts = fonts.Fonts.size();
  return result;
}

// Every child of "sst" through the element reader, each item of the table as that reader gives it.
void ReadItemsByElements(TOpenXmlReader& reader, TSST& table, IFontList& fonts) {
  while (reader.OnStartTag()) {
    if (reader.ElementNameUtf8() != "sst") {
      reader.ReadElementXml();
      continue;
    }
    TXlsxElementWalk walk(reader);
    while (walk.Next()) {
      if (reader.ElementNameUtf8() != "si") {
        reader.ReadElementXml();
        continue;
      }
      const TxSSTRecord item = ReadSharedStringItem(reader);
      table.LoadFromXlsx(item.Text, item.Runs.empty() ? TBytes() : RunsToBiffRuns(&fonts, item.Runs));
    }
  }
}

TItemPartRead ReadItemsOldWay(const std::string& xml) { return ReadSharedStringsWith(xml, ReadItemsByElements); }
TItemPartRead ReadItemsNewWay(const std::string& xml) { return ReadSharedStringsWith(xml, ReadSharedStringsPart); }

const std::string kItemsSstStart = "<sst xmlns=\"" + kMainNs + "\" count=\"9\" uniqueCount=\"9\">";

// Each item shape as the only item, between plain ones, and twice in a row (the second one after the
// first was read straight or left to the element reader), with the index of the item last placed.
std::vector<std::pair<std::string, size_t>> ItemPartsAround(const std::string& item) {
  const std::string plain = "<si><t>plain</t></si>";
  return {{kItemsSstStart + item + "</sst>", 0},
          {kItemsSstStart + plain + item + plain + "</sst>", 1},
          {kItemsSstStart + item + item + plain + item + "</sst>", 3}};
}

TEST(SharedStringItems, EachShapeReadsAsTheElementReaderReadsIt) {
  struct Case {
    std::string item;
    std::u16string text;  // of the item, as Excel shows it
  } cases[] = {
      {"<si><t>T\xC3\xB5lge 7</t></si>", u"T\u00F5lge 7"},
      {"<si><t xml:space=\"preserve\">  two  spaces </t></si>", u"  two  spaces "},
      {"<si><t>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; &#65;&#x42;&#x1f600;&#0066;</t></si>",
       u"<a> & \"b\" 'c' AB\U0001F600B"},
      // Excel writes a carriage return as the escape; "_x005F_" escapes the underscore of one.
      {"<si><t>line_x000D_\nbreak _x005F_x0041_ _x41_ _xZZZZ_ _x004a_</t></si>", u"line\r\nbreak _x0041_ _x41_ _xZZZZ_ J"},
      {"<si><t>a\r\nb\rc</t></si>", u"a\nb\nc"},
      {"<si><t/></si>", u""},
      {"<si><t xml:space=\"preserve\"/></si>", u""},
      {"<si></si>", u""},
      {"<si/>", u""},
      // Runs, as Excel writes a rich string: read by the element reader.
      {"<si><r><t>a</t></r><r><rPr><b/><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"Calibri\"/><family val=\"2\"/>"
       "<scheme val=\"minor\"/></rPr><t>bc</t></r><r><rPr><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"Calibri\"/>"
       "<family val=\"2\"/><scheme val=\"minor\"/></rPr><t xml:space=\"preserve\"> defg</t></r></si>",
       u"abc defg"},
      // Phonetic runs and properties as Excel writes them for Japanese text: not kept.
      {"<si><t>\xE6\xBC\xA2\xE5\xAD\x97</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x82\xAB\xE3\x83\xB3\xE3\x82\xB8</t></rPh>"
       "<phoneticPr fontId=\"1\" type=\"noConversion\"/></si>",
       u"\u6F22\u5B57"},
      {"<si><t>k</t><phoneticPr fontId=\"1\"/></si>", u"k"},
      {"<si><t>k</t><rPh sb=\"0\" eb=\"1\"><t xml:space=\"preserve\">K &amp;</t></rPh></si>", u"k"},
      {"<si><t>k</t><rPh eb=\"1\" sb=\"0\" alignment=\"left\"><t>K</t></rPh></si>", u"k"},
      {"<si><t><![CDATA[a<b]]></t></si>", u"a<b"},
      {"<si><t>a<!-- note -->b<?pi x?>c</t></si>", u"abc"},
      {"<si><t>a</t><t>b</t></si>", u"ab"},
      {"<si>\n  <t>x</t>\n  stray text\n</si>", u"x"},
      {"<si><t>a</t><extra><t>no</t></extra></si>", u"a"},
      {"<si><t>four-byte \xF0\x9F\x98\x80 and bad \xC3 byte</t></si>", u"four-byte \U0001F600 and bad \uFFFD byte"},
      // Text elements of another namespace are not the item's.
      {"<si xmlns:o=\"urn:other\"><o:t>no</o:t><t>yes</t></si>", u"yes"},
      {"<si><t xmlns=\"urn:other\">no</t><t>yes</t></si>", u"yes"},
      {"<si><t xml:space='preserve'> q</t></si>", u" q"},
      {"<si ><t >a</t ></si >", u"a"},
  };
  for (const Case& c : cases) {
    for (const auto& [part, index] : ItemPartsAround(c.item)) {
      const TItemPartRead read = ReadItemsNewWay(part);
      EXPECT_EQ(read, ReadItemsOldWay(part)) << part;
      EXPECT_EQ(read.Error, "") << part;
      ASSERT_GT(read.Texts.size(), index) << part;
      EXPECT_EQ(read.Texts[index], c.text) << part;
    }
  }
}

TEST(SharedStringItems, ScanTellsShapesItTakesFromOnesItLeaves) {
  // What the scan makes of an item's content (after "<si>"): the bytes it takes, or what it leaves.
  constexpr size_t other = TSharedStringItemScan::kOtherShape, more = TSharedStringItemScan::kIncomplete;
  struct Case {
    std::string content;
    size_t taken;
  } cases[] = {
      {"<t>abc</t></si>", 15},
      {"<t>abc</t></si><si>", 15},
      {"<t>abc</t></s", more},
      {"<t>ab", more},
      {"<t xml:spa", more},
      {"<t>a&am", more},
      {"<t>a_x00", more},
      {"<t>a\r", more},
      {"<t>a</t><rPh sb=\"0\" eb=\"1\"><t>A</t></r", more},
      {"<r><t>a</t></r></si>", other},
      {"<t>a</t></sj>", other},
      {"<t>a</x></si>", other},
      {"<t>a&nbsp;</t></si>", other},
      {"<t>a&#xD800;</t></si>", other},
      {"<t>a&#0;</t></si>", other},
      {"<t>a&#x;</t></si>", other},
      {"<t>a&#X41;</t></si>", other},
      {"<t>a&#123456789012;</t></si>", other},
      {"<t>a&ampamp</t></si>", other},
      {"<t><![CDATA[a]]></t></si>", other},
      {"<t xml:space=\"default\">a</t></si>", other},
      {"<t>a</t><rPh sb=\"&#48;\" eb=\"1\"><t>A</t></rPh></si>", other},
      {"<t>a</t><rPh xmlns=\"urn:x\" sb=\"0\"><t>A</t></rPh></si>", other},
      {"<t>a</t><phoneticPr fontId=\"1\"></phoneticPr></si>", other},
  };
  for (const Case& c : cases) {
    std::u16string text;
    EXPECT_EQ(TSharedStringItemScan::ScanItemContent(c.content, text), c.taken) << c.content;
  }
}

// A damaged part fails the open of its workbook: what the table holds then is never seen, so only the
// errors are compared.
TEST(SharedStringItems, DamagedItemsFailAsTheElementReaderFails) {
  const std::string cases[] = {
      "<si><t>a &bogus; b</t></si>",
      "<si><t>a &#0; b</t></si>",
      "<si><t>a &#xD800; b</t></si>",
      "<si><t>a &amp b</t></si>",
      "<si><t>abc</si>",
      "<si><t>abc</t>",
      "<si><t>abc</t></si",
      "<si><t>abc",
      "<si><t>a</t><rPh sb=\"&x;\"><t>A</t></rPh></si>",
      "<si><t>a</t><rPh sb=0><t>A</t></rPh></si>",
      "<si><t>a</t><phoneticPr fontId=\"1\"></si>",
      "<si><t>a</t></si><!DOCTYPE x>",
  };
  for (const std::string& item : cases) {
    // As the only content, after a plain item (read straight), and cut off after it.
    for (const std::string& part : {kItemsSstStart + item + "</sst>", kItemsSstStart + "<si><t>p</t></si>" + item + "</sst>",
                                    kItemsSstStart + "<si><t>p</t></si>" + item}) {
      const std::string error = ReadItemsNewWay(part).Error;
      EXPECT_EQ(error, ReadItemsOldWay(part).Error) << part;
      EXPECT_NE(error, "") << part;
    }
  }
  // A part cut off after whole items is damaged; one that ends right after its start tag is empty.
  for (const std::string& part : {kItemsSstStart + "<si><t>p</t></si>", kItemsSstStart + "<si><t>p</t></si>  ", kItemsSstStart}) {
    const std::string error = ReadItemsNewWay(part).Error;
    EXPECT_EQ(error, ReadItemsOldWay(part).Error) << part;
    EXPECT_EQ(error.empty(), part == kItemsSstStart) << part;
  }
}

TEST(SharedStringItems, PartsWrittenOtherwiseReadAsBefore) {
  const std::string parts[] = {
      // Prefixed elements, blanks between items, other children, items of another namespace.
      "<x:sst xmlns:x=\"" + kMainNs + "\"><x:si><x:t>a</x:t></x:si><x:si><x:t>b</x:t></x:si></x:sst>",
      kItemsSstStart + "\n  <si><t>a</t></si>\n  <si><t>b</t></si>\n</sst>",
      kItemsSstStart + "<si><t>a</t></si><extLst><ext uri=\"u\"><si><t>no</t></si></ext></extLst><si><t>b</t></si></sst>",
      kItemsSstStart + "<si><t>a</t></si><si xmlns=\"urn:other\"><t>no</t></si><si><t>b</t></si></sst>",
      kItemsSstStart + "<si><t>a</t></si><!-- between --><?pi?><si><t>b</t></si></sst>",
      "<sst xmlns=\"urn:other\"><si><t>no</t></si></sst>",
      kItemsSstStart + "</sst>",
      "<sst xmlns=\"" + kMainNs + "\"/>",
      // Equal items share an entry, a plain item and a rich one of the same text do not.
      kItemsSstStart + "<si><t>a</t></si><si><t>a</t></si><si><r><rPr><b/></rPr><t>a</t></r></si><si><t>a</t></si></sst>",
  };
  for (const std::string& part : parts) {
    const TItemPartRead read = ReadItemsNewWay(part);
    EXPECT_EQ(read, ReadItemsOldWay(part)) << part;
    EXPECT_EQ(read.Error, "") << part;
  }
  EXPECT_EQ(ReadItemsNewWay(parts[0]).Texts, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(ReadItemsNewWay(parts[3]).Texts, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(ReadItemsNewWay(parts[8]).Count, 2);
}

// Items across the reader's buffer of 64 KiB at every offset a few bytes apart, texts longer than
// that buffer, and texts above the cell limit (cut by the element reader, which reports the cut).
TEST(SharedStringItems, LongPartsAndLongTextsReadAsBefore) {
  std::string part = kItemsSstStart;
  std::vector<std::u16string> expected;
  for (int i = 0; i < 9000; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 5) {
      case 0: part += "<si><t>M\xC3\xA4rkus " + n + "</t></si>"; break;
      case 1: part += "<si><t xml:space=\"preserve\"> &amp;_x000D_" + n + " </t></si>"; break;
      case 2: part += "<si><t>" + n + "</t><phoneticPr fontId=\"1\"/></si>"; break;
      case 3: part += "<si><t>\xE6\xBC\xA2" + n + "</t><rPh sb=\"0\" eb=\"1\"><t>K</t></rPh></si>"; break;
      default: part += "<si><t>" + std::string(size_t(i % 97), 'x') + "</t></si>"; break;
    }
  }
  const std::string wide(30000, 'w');  // 30,000 three-byte characters: more than the buffer holds
  std::string wideUtf8;
  for (size_t k = 0; k < wide.size(); ++k) wideUtf8 += "\xE2\x82\xAC";
  part += "<si><t>" + wideUtf8 + "</t></si><si><t>" + std::string(40000, 'y') + "</t></si><si><t>end</t></si></sst>";
  const TItemPartRead read = ReadItemsNewWay(part);
  EXPECT_EQ(read, ReadItemsOldWay(part));
  ASSERT_EQ(read.Texts.size(), 9003u);
  EXPECT_EQ(read.Texts[5], u"M\u00E4rkus 5");
  EXPECT_EQ(read.Texts[6], u" &\r6 ");
  EXPECT_EQ(read.Texts[9000], std::u16string(30000, u'\u20AC'));
  EXPECT_EQ(read.Texts[9001], std::u16string(32767, u'y'));
  EXPECT_EQ(read.Texts[9002], u"end");
}

}  // namespace
}  // namespace Vexilo
