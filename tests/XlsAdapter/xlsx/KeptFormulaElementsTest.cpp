// The formula texts of the XML the engine keeps raw (a sheet's conditional formats, its extension
// list with the x14 conditional formats, data validations and sparklines Excel writes there) are
// rewritten where they stand: a table column's new name, a copy's own sheet, a renamed sheet. Every
// other byte stays as it was kept (prefixes and their declarations, attributes, entity references,
// CDATA sections and comments outside the rewritten texts); a rewritten text is escaped as the XML
// writer escapes text; a fragment with no changed text, or one that does not read as XML, is
// returned as nothing.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {
namespace {

const std::string kX14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::string kXm = "http://schemas.microsoft.com/office/excel/2006/main";

// The sheet element as the package loader keeps it: its outer XML read from a worksheet that
// declares what Excel declares on its root, so that prefixes declared outside it are declared on
// its start tag.
std::u16string Kept(const std::string& element) {
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac xr\" "
      "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
      "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
      "xmlns:xm=\"" + kXm + "\">" + element + "</worksheet>";
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(sheet.data()), int64_t(sheet.size()));
  TXmlReader reader(stream);
  reader.NextTag();
  reader.NextTag();
  return reader.ReadOuterXml();
}

// Excel's x14 extension of a sheet: its conditional formats, data validations and sparklines.
std::string Extension(const std::string& uri, const std::string& content) {
  return "<extLst><ext uri=\"" + uri + "\" xmlns:x14=\"" + kX14 + "\">" + content + "</ext></extLst>";
}
const std::string kCondFmtsUri = "{78C0D931-6437-407d-A8EE-F0AAD7539E65}";
const std::string kValidationsUri = "{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}";
const std::string kSparklinesUri = "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}";

std::string X14CondFmt(const std::string& formula, const std::string& sqref = "E1") {
  return "<x14:conditionalFormattings><x14:conditionalFormatting xmlns:xm=\"" + kXm + "\">"
         "<x14:cfRule type=\"expression\" priority=\"4\" id=\"{00000000-000E-0000-0000-000002000000}\">"
         "<xm:f>" + formula + "</xm:f><x14:dxf><font><i/></font></x14:dxf></x14:cfRule>"
         "<xm:sqref>" + sqref + "</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings>";
}

// Every "Sales[Amount]" of a text names the column "A&B <\"x\">_x0041_" (which needs every escape
// of XML text and the Office escape's own); the texts the rewrite was handed are recorded.
struct TRenameAmount {
  std::vector<std::u16string>* Seen;
  std::optional<std::u16string> operator()(std::u16string_view text) const {
    Seen->emplace_back(text);
    std::u16string result(text);
    bool changed = false;
    for (size_t at = result.find(u"Sales[Amount]"); at != std::u16string::npos; at = result.find(u"Sales[Amount]", at)) {
      result.replace(at, 13, u"Sales[A&B <\"x\">_x0041_]");
      at += 22;
      changed = true;
    }
    if (!changed) return std::nullopt;
    return result;
  }
};
const std::string kRenamed = "Sales[A&amp;B &lt;&quot;x&quot;&gt;_x005F_x0041_]";

struct TEdit {
  std::string From, To;  // raw bytes of the kept fragment, and what they become
};

TEST(KeptFormulaElements, RewritesTheFormulaTextsAndKeepsEveryOtherByte) {
  struct TCase {
    const char* What;
    std::string Element;
    std::vector<std::string> Names;
    std::vector<std::string> Seen;  // the texts handed to the rewrite, UTF-8
    std::vector<TEdit> Edits;       // none: nothing is returned
  };
  const TCase cases[] = {
      {"a rule of the sheet's conditional formats, an entity in its text; the second rule's is kept",
       "<conditionalFormatting sqref=\"B2:B4\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"1\">"
       "<formula>B2&gt;AVERAGE(Sales[Amount])</formula></cfRule><cfRule type=\"cellIs\" dxfId=\"1\" priority=\"2\" "
       "operator=\"between\"><formula>1</formula><formula>Sales[Amount]</formula></cfRule></conditionalFormatting>",
       {"formula", "f"}, {"B2>AVERAGE(Sales[Amount])", "1", "Sales[Amount]"},
       {{"<formula>B2&gt;AVERAGE(Sales[Amount])<", "<formula>B2&gt;AVERAGE(" + kRenamed + ")<"},
        {"<formula>Sales[Amount]<", "<formula>" + kRenamed + "<"}}},
      {"an x14 rule: the xm prefix and its declaration stay, the rule's format and range too",
       Extension(kCondFmtsUri, X14CondFmt("Data!$E$1&gt;AVERAGE(Sales[Amount])")), {"f"},
       {"Data!$E$1>AVERAGE(Sales[Amount])"},
       {{"<xm:f>Data!$E$1&gt;AVERAGE(Sales[Amount])</xm:f>", "<xm:f>Data!$E$1&gt;AVERAGE(" + kRenamed + ")</xm:f>"}}},
      {"an x14 list validation: its formula1 holds the formula element, which is rewritten",
       Extension(kValidationsUri,
                 "<x14:dataValidations count=\"1\" xmlns:xm=\"" + kXm + "\"><x14:dataValidation type=\"list\" "
                 "allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\"><x14:formula1><xm:f>Sales[Amount]</xm:f>"
                 "</x14:formula1><xm:sqref>A1:A5</xm:sqref></x14:dataValidation></x14:dataValidations>"),
       {"f"}, {"Sales[Amount]"}, {{"<xm:f>Sales[Amount]</xm:f>", "<xm:f>" + kRenamed + "</xm:f>"}}},
      {"a sparkline over a sheet named with an apostrophe (an entity reference)",
       Extension(kSparklinesUri,
                 "<x14:sparklineGroups xmlns:xm=\"" + kXm + "\"><x14:sparklineGroup displayEmptyCellsAs=\"gap\">"
                 "<x14:colorSeries theme=\"4\" tint=\"-0.499984740745262\"/><x14:sparklines><x14:sparkline>"
                 "<xm:f>'Bob&apos;s'!A1:E1</xm:f><xm:sqref>F1</xm:sqref></x14:sparkline></x14:sparklines>"
                 "</x14:sparklineGroup></x14:sparklineGroups>"),
       {"f"}, {"'Bob's'!A1:E1"}, {}},
      {"a formula written as a CDATA section is read whole and written escaped",
       Extension(kCondFmtsUri, X14CondFmt("<![CDATA[Data!$E$1>AVERAGE(Sales[Amount])]]>")), {"f"},
       {"Data!$E$1>AVERAGE(Sales[Amount])"},
       {{"<![CDATA[Data!$E$1>AVERAGE(Sales[Amount])]]>", "Data!$E$1&gt;AVERAGE(" + kRenamed + ")"}}},
      {"a text split by a CDATA section",
       "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\" priority=\"1\"><formula>B2&lt;"
       "<![CDATA[Sales[Amount]]]></formula></cfRule></conditionalFormatting>",
       {"formula"}, {"B2<Sales[Amount]"},
       {{"B2&lt;<![CDATA[Sales[Amount]]]>", "B2&lt;" + kRenamed}}},
      {"markup in CDATA sections and comments outside the texts is no element",
       "<conditionalFormatting sqref=\"B2\"><!-- <formula>Sales[Amount]</formula> --><cfRule type=\"expression\" "
       "priority=\"1\"><formula>Sales[Amount]</formula></cfRule><extLst><ext uri=\"{X}\"><x:note xmlns:x=\"urn:x\">"
       "<![CDATA[<f>Sales[Amount]</f>]]></x:note></ext></extLst></conditionalFormatting>",
       {"formula", "f"}, {"Sales[Amount]"},
       {{"\"1\"><formula>Sales[Amount]</formula>", "\"1\"><formula>" + kRenamed + "</formula>"}}},
      {"comments and processing instructions inside a rewritten text stay, after it",
       "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\" priority=\"1\"><formula>B2&gt;<!-- was 10 -->"
       "SUM(Sales[Amount])<?keep this?></formula></cfRule></conditionalFormatting>",
       {"formula"}, {"B2>SUM(Sales[Amount])"},
       {{"B2&gt;<!-- was 10 -->SUM(Sales[Amount])<?keep this?>", "B2&gt;SUM(" + kRenamed + ")<!-- was 10 --><?keep this?>"}}},
      {"character references and Office escapes read as the characters they stand for",
       Extension(kCondFmtsUri, X14CondFmt("LEN(&quot;\xC3\xA9&#233;_x00E9_&quot;)&#62;Sales&#x5B;Amount]")), {"f"},
       {"LEN(\"\xC3\xA9\xC3\xA9\xC3\xA9\")>Sales[Amount]"},
       {{"<xm:f>LEN(&quot;\xC3\xA9&#233;_x00E9_&quot;)&#62;Sales&#x5B;Amount]</xm:f>",
         "<xm:f>LEN(&quot;\xC3\xA9\xC3\xA9\xC3\xA9&quot;)&gt;" + kRenamed + "</xm:f>"}}},
      {"a line end in a text reads as XML reads it",
       "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\" priority=\"1\"><formula>B2&gt;\r\n"
       "SUM(Sales[Amount])</formula></cfRule></conditionalFormatting>",
       {"formula"}, {"B2>\nSUM(Sales[Amount])"},
       {{"B2&gt;\r\nSUM(Sales[Amount])", "B2&gt;\nSUM(" + kRenamed + ")"}}},
      {"only the elements of the local names asked for",
       Extension(kCondFmtsUri, X14CondFmt("Sales[Amount]")), {"formula"}, {}, {}},
      {"an empty formula element and one holding elements are no text",
       "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\" priority=\"1\"><formula/><formula> "
       "<b>Sales[Amount]</b></formula></cfRule></conditionalFormatting>",
       {"formula"}, {}, {}},
      {"prefixes the fragment never declares are kept as written",
       "<x14:cfRule type=\"expression\"><xm:f>Sales[Amount]</xm:f></x14:cfRule>", {"f"}, {"Sales[Amount]"},
       {{"<xm:f>Sales[Amount]</xm:f>", "<xm:f>" + kRenamed + "</xm:f>"}}},
      {"a fragment the reader refuses (an entity XML lacks) is kept as it is",
       "<conditionalFormatting sqref=\"B2\"><cfRule type=\"expression\" priority=\"1\"><formula>Sales[Amount]"
       "</formula><formula>&nbsp;</formula></cfRule></conditionalFormatting>",
       {"formula"}, {"Sales[Amount]"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The prefixed fragments stand as the loader keeps them, the others as written.
    const std::u16string kept = c.Element.starts_with("<x14:") ? FromUtf8(c.Element) : Kept(c.Element);
    std::vector<std::u16string> seen;
    const std::optional<std::u16string> result = RewriteElementTexts(kept, c.Names, TRenameAmount{&seen});
    std::vector<std::string> seenText;
    for (const std::u16string& text : seen) seenText.push_back(ToUtf8(text));
    EXPECT_EQ(seenText, c.Seen);
    if (c.Edits.empty()) {
      EXPECT_FALSE(result.has_value()) << ToUtf8(*result);
      continue;
    }
    std::string expected = ToUtf8(kept);
    for (const TEdit& edit : c.Edits) {
      const size_t at = expected.find(edit.From);
      ASSERT_NE(at, std::string::npos) << edit.From << " in " << expected;
      expected.replace(at, edit.From.size(), edit.To);
    }
    EXPECT_EQ(result ? ToUtf8(*result) : "(nothing)", expected);
  }
}

// A rewrite that hands back the text it was given changes nothing; a fragment whose first character
// reads like a byte-order mark's first byte (U+FEFF itself, U+F000) is read as the text it is.
TEST(KeptFormulaElements, UnchangedTextsAndLeadingCharactersKeepTheFragment) {
  const auto same = [](std::u16string_view text) { return std::optional<std::u16string>(text); };
  EXPECT_FALSE(RewriteElementTexts(u"<formula>Sales[Amount]</formula>", {"formula"}, same).has_value());
  std::vector<std::u16string> seen;
  for (const std::u16string lead : {u"\uFEFF", u"\uF000", u" "}) {
    const std::u16string fragment = lead + u"<formula>Sales[Amount]</formula>";
    const std::optional<std::u16string> result = RewriteElementTexts(fragment, {"formula"}, TRenameAmount{&seen});
    EXPECT_EQ(result ? ToUtf8(*result) : "(nothing)", ToUtf8(lead) + "<formula>" + kRenamed + "</formula>");
  }
}

}  // namespace
}  // namespace Vexilo
