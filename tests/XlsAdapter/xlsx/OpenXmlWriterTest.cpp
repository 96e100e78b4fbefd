// The Open XML writer: deferred elements, typed attributes, numbers, part names, relationship ids
// and the order of parts in the package.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <functional>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/FloatText.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

using Testing::WriteFragment;

// Output is compared as exact text: fragments through WriteFragment, whole packages by reading the
// finished stream back. The writer holds a start tag back until something is written inside it, so
// an element closed while still empty disappears, together with parents that got nothing else,
// unless it was started with false as its second argument. Number texts are measured against the
// standard library's own conversions. Part names and queued parts depend on what the same writer
// did before, so the order of calls in those tests matters.
TEST(OpenXmlWriter, DeferredElementsAppearOnlyWithContent) {
  struct Case {
    const char* Name;
    std::function<void(TOpenXmlWriter&)> Body;
    std::string Expected;
  };
  const Case cases[] = {
      {"an optional element that receives nothing leaves no trace",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement("a");
         w.WriteStartElement("b");
         w.WriteEndElement();
         w.WriteEndElement();
       },
       ""},
      {"an attribute in the inner element writes both start tags, outer first",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement("a");
         w.WriteStartElement("b");
         w.WriteIntAttribute("x", 1);
         w.WriteEndElement();
         w.WriteEndElement();
       },
       "<a><b x=\"1\" /></a>"},
      {"an element that must appear is written empty",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement("a", false);
         w.WriteEndElement();
       },
       "<a />"},
      {"an empty string attribute is no content",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement("a");
         w.WriteStringAttribute("s", u"");
         // The Def forms take the value and then the default, and write nothing when the two are
         // equal. With the empty string above, "a" has received no content and vanishes.
         w.WriteBoolAttributeDef("b", true, true);
         w.WriteIntAttributeDef("i", 7, 7);
         w.WriteEndElement();
       },
       ""},
      {"text is escaped and keeps its blanks",
       [](TOpenXmlWriter& w) { w.WriteElementText("t", u" a<b>&\"c\" "); },
       "<t xml:space=\"preserve\"> a&lt;b&gt;&amp;&quot;c&quot; </t>"},
      {"bool value elements", [](TOpenXmlWriter& w) {
         // In the Def form the value comes first: b equals its default and is left out, c and d
         // differ from theirs and are written with their val.
         w.WriteBoolValElementDef("b", true, true);
         w.WriteBoolValElementDef("c", false, true);
         w.WriteBoolValElementDef("d", true, false);
         // Here the value comes second, unlike in the Def form. True writes the bare element (g);
         // false writes val="0" when the first flag is set (f) and nothing when it is not (e).
         w.WriteBoolValElement("e", false, false);
         w.WriteBoolValElement("f", true, false);
         w.WriteBoolValElement("g", false, true);
       },
       "<c val=\"0\" /><d val=\"1\" /><f val=\"0\" /><g />"},
      {"element numbers", [](TOpenXmlWriter& w) {
         // A whole number is written without decimals, and 3e9, which no longer fits 32 signed
         // bits, still comes out as plain digits.
         w.WriteElementNumber("n", 3.0);
         w.WriteElementNumber("n", 2.5);
         w.WriteElementNumber("n", 3e9);
       },
       "<n>3</n><n>2.5</n><n>3000000000</n>"},
      {"kept XML is written as it was read, nothing for none", [](TOpenXmlWriter& w) {
         const std::vector<std::u16string> kept = {u"<x a=\"1\"/>", u"<y/>"};
         w.WriteStartElement("k");
         // Nothing is written for a null list, so this first "k" stays empty and is dropped; the
         // expected text holds only the second one.
         w.WriteFutureStorage(nullptr);
         w.WriteEndElement();
         w.WriteStartElement("k");
         // Kept XML counts as content and brings out the start tag of "k". It is copied, not
         // formatted again: <y/> stays without the blank the writer puts into its own empty
         // elements.
         w.WriteFutureStorage(&kept);
         w.WriteEndElement();
       },
       "<k><x a=\"1\"/><y/></k>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(WriteFragment(c.Body), c.Expected);
  }
}

TEST(OpenXmlWriter, TypedAttributes) {
  struct Case {
    std::function<void(TOpenXmlWriter&)> Write;
    std::string Expected;
  };
  // Percentages are scaled by 100000 and halves go to the even neighbour, so 13.5 becomes 14 just
  // as 12.5 becomes 12. Angles are scaled by 60000. The hex width is a minimum: AB is padded to
  // four digits, while eight digits are not cut to six. The flag after a range says whether it is
  // one-based, and a one-cell range is written as a single reference.
  const Case cases[] = {
      {[](TOpenXmlWriter& w) { w.WritePercentAttribute("p", 0.5); }, "p=\"50000\""},
      // 0.000125 x 100000 = 12.5 lies halfway: the even neighbour.
      {[](TOpenXmlWriter& w) { w.WritePercentAttribute("p", 0.000125); }, "p=\"12\""},
      {[](TOpenXmlWriter& w) { w.WritePercentAttribute("p", 0.000135); }, "p=\"14\""},
      {[](TOpenXmlWriter& w) { w.WriteAngleAttribute("a", 90); }, "a=\"5400000\""},
      {[](TOpenXmlWriter& w) { w.WriteHexAttribute("h", 4, 0xAB); }, "h=\"00AB\""},
      {[](TOpenXmlWriter& w) { w.WriteHexAttribute("h", 6, 0xFF102030); }, "h=\"FF102030\""},
      {[](TOpenXmlWriter& w) { w.WriteRangeAttribute("r", TXlsCellRange::Create(2, 2, 2, 2), true); }, "r=\"B2\""},
      {[](TOpenXmlWriter& w) { w.WriteRangeAttribute("r", TXlsCellRange::Create(2, 2, 3, 3), true); }, "r=\"B2:C3\""},
      {[](TOpenXmlWriter& w) { w.WriteRangeAttribute("r", TXlsCellRange::Create(0, 26, 0, 27), false); },
       "r=\"AA1:AB1\""},
      {[](TOpenXmlWriter& w) {
         // The null range in the middle is left out without a second blank. The others are
         // zero-based: rows 1 to 4 and columns 1 to 2 give B2:C5.
         w.WriteRangeListAttribute("r", {TXlsCellRange::Create(0, 0, 0, 0), TXlsCellRange::CreateNull(),
                                         TXlsCellRange::Create(1, 1, 4, 2)}, false);
       },
       "r=\"A1 B2:C5\""},
      {[](TOpenXmlWriter& w) { w.WriteCellRefAttribute("c", 11, 27); }, "c=\"AB12\""},
      {[](TOpenXmlWriter& w) { w.WriteCellRefAttribute("c", 1048575, 16383); }, "c=\"XFD1048576\""},
      {[](TOpenXmlWriter& w) { w.WriteBoolAttributeDefEx("b", false, true, false); }, "b=\"0\""},
  };
  for (const Case& c : cases) {
    const std::string text = WriteFragment([&](TOpenXmlWriter& w) {
      // Attributes need an open start tag, so each case is written into an element of its own.
      w.WriteStartElement("e");
      c.Write(w);
      w.WriteEndElement();
    });
    EXPECT_EQ(text, "<e " + c.Expected + " />");
  }
}

TEST(OpenXmlWriter, DoublesAreTheShortestTextThatReadsBackTheSame) {
  struct Case {
    double Value;
    const char* Expected;
  };
  // The layout changes with the number of digits: 15 whole digits are written plainly, 16 go to
  // the exponent form, as does 1E20. Negative zero loses its sign.
  const Case cases[] = {
      {0.1 + 0.2, "0.30000000000000004"}, {0.1, "0.1"},     {409.6, "409.6"},       {0.001, "0.001"},
      {-2.5, "-2.5"},                     {1e20, "1E20"},    {1.5e-10, "1.5E-10"},   {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.234567890123456E15"},          {0.0001, "0.0001"},     {1.0 / 3, "0.3333333333333333"},
      {-0.0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlDoubleText(c.Value), c.Expected) << c.Expected;
  // Every text reads back to its double, and wherever 15 digits hold the value exactly the text is
  // the general format's.
  uint64_t bits = 0x3FB999999999999AULL;
  for (int i = 0; i < 2000; ++i) {
    // A fixed pseudo-random sequence of bit patterns, so a failure can be repeated. The unsigned
    // product wraps modulo 2^64, which is well defined.
    bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // Some patterns are infinities or NaN, which have no number text to read back.
    if (!std::isfinite(value)) continue;
    const std::string text = XmlDoubleText(value);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(back, value) << text;
    const std::string general = ToUtf8(FloatToTextGeneral(value, u'.'));
    double generalBack = 0;
    std::from_chars(general.data(), general.data() + general.size(), generalBack);
    // The general format may round the value away; only where its text reads back to the same
    // double do the two have to agree.
    if (generalBack == value) {
      EXPECT_EQ(text, general);
    }
  }
}

// Numbers of a few decimals (what most sheets hold) take a short way to their text: it must give the
// shortest text that reads back, as the general conversion would, also where doubles are too coarse
// for the short way (large magnitudes, many decimals) and at the edges of the plain layout.
TEST(OpenXmlWriter, DoublesOfFewDecimalsAreTheShortestPlainText) {
  // Chosen where rounding is delicate. At 2^47 neighbouring doubles lie 1/32 apart and at 2^49
  // 1/8, so few decimals are left to tell them apart.
  std::vector<double> values = {0.001,  0.0015, 0.1 + 0.2, 1.0 / 3,  2.675,  1.005,    4.35,
                                -7.05,  0.3,    123.456,   1e-3 + 1e-18, 0x1p47 + 0.25, 0x1p47 + 0.5,
                                0x1p49 + 0.5, 999999999999999.9, 99999999999999.98, 0.009999999999999998};
  // For k = 1 this adds 0.25, -0.01, 1000000.001, 1.1 and 1/7. As k grows by 7 from 1, k / 7 is
  // never whole and gives long fractions throughout.
  for (int64_t k = 1; k < 200000; k += 7) {
    values.push_back(double(k) / 4);
    values.push_back(double(-k) / 100);
    values.push_back(double(k) / 1000 + 1000000);
    values.push_back(double(k) * 1.1);
    values.push_back(double(k) / 7);
  }
  for (const double value : values) {
    // Whole numbers are not the subject here; k = 8, for one, gives 8 / 4 = 2.
    if (value == std::trunc(value)) continue;
    char buffer[400];
    // Without a precision, to_chars gives the shortest digits that read back, here forced into
    // plain layout. It adds no terminating zero, so the string is built from both ends.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    ASSERT_EQ(XmlDoubleText(value), std::string(buffer, end)) << value;
  }
}

TEST(OpenXmlWriter, RelationshipIdsAndPartNames) {
  TMemoryStream stream;
  TOpenXmlWriter vx(stream, false);
  EXPECT_EQ(vx.MakeRelationshipId(3), u"vxId3");
  TMemoryStream other;
  TOpenXmlWriter standard(other, true);
  EXPECT_EQ(standard.MakeRelationshipId(12), u"rId12");
  // Numbers are counted per base name: the chart sheet below starts at 1 again, and the worksheet
  // after it goes on with 2.
  EXPECT_EQ(vx.NextPartName(u"/xl/worksheets/sheet"), u"/xl/worksheets/sheet1.xml");
  EXPECT_EQ(vx.NextPartName(u"/xl/chartsheets/sheet"), u"/xl/chartsheets/sheet1.xml");
  EXPECT_EQ(vx.NextPartName(u"/xl/worksheets/sheet"), u"/xl/worksheets/sheet2.xml");
  EXPECT_EQ(vx.GetSheetPartInfo(3, true).PartName, u"/xl/macrosheets/intlsheet1.xml");
  // Asking for the part info also takes a number. It shares the counter with NextPartName, which
  // has handed out sheet1 and sheet2, so this is sheet3.
  EXPECT_EQ(vx.GetSheetPartInfo(0, false).PartName, u"/xl/worksheets/sheet3.xml");
  EXPECT_THROW(vx.GetSheetPartInfo(4, false), EVexiloException);

  struct PathCase {
    std::u16string_view Base, Target, Expected;
  };
  // The folders both paths share are dropped, and each folder left in the base becomes "..". From
  // /xl/worksheets to /docProps nothing is shared, hence two steps up. An empty base stands for
  // the package root.
  const PathCase paths[] = {
      {u"", u"/xl/workbook.xml", u"xl/workbook.xml"},
      {u"/xl/workbook.xml", u"/xl/worksheets/sheet1.xml", u"worksheets/sheet1.xml"},
      {u"/xl/worksheets/sheet1.xml", u"/xl/drawings/drawing1.xml", u"../drawings/drawing1.xml"},
      {u"/xl/worksheets/sheet1.xml", u"/docProps/app.xml", u"../../docProps/app.xml"},
  };
  for (const PathCase& c : paths)
    EXPECT_EQ(TOpenXmlWriter::MakeRelativePartPath(c.Base, c.Target), c.Expected) << ToUtf8(c.Target);
}

TEST(OpenXmlWriter, QueuedBinaryPartsFollowThePartThatQueuedThem) {
  TMemoryStream stream;
  {
    TOpenXmlWriter writer(stream, false);
    writer.CreatePart(u"/xl/a.xml", u"application/xml");
    writer.WriteStartDocument("a", false);
    // Queued while a.xml is still being written, and one zip entry cannot start inside another, so
    // the image waits until that part is finished.
    writer.AddPendingPart(u"/xl/media/image1.png", u"image/png", TBytes{1, 2, 3});
    writer.WriteRelIdAttribute("id", 1);
    writer.WriteEndDocument();
    writer.CreatePart(u"/xl/b.xml", u"application/xml");
    writer.WriteStartDocument("b", false);
    writer.WriteEndDocument();
    // No part is created after this one, so Close has to write what is still queued.
    writer.AddPendingPart(u"/xl/media/image2.png", u"image/png", TBytes{4});
    writer.Close();
  }
  TZippyReader zip;
  zip.Open(stream);
  std::vector<std::string> names;
  for (int32_t i = 0; i < zip.Entries().Count(); ++i) names.push_back(ToUtf8(zip.Entries().GetItem(i).Name));
  // Only the first four entries are compared; the order of whatever the package holds after them
  // is left open.
  const std::vector<std::string> parts(names.begin(), names.begin() + 4);
  EXPECT_EQ(parts, (std::vector<std::string>{"xl/a.xml", "xl/media/image1.png", "xl/b.xml", "xl/media/image2.png"}));
  TPackageReader reader(stream);
  auto part = reader.OpenPart(u"/xl/a.xml");
  std::string text(size_t(part->Stream().GetSize()), '\0');
  part->Stream().Read(text.data(), int64_t(text.size()));
  // The relationships namespace was not declared on the root: "r" is declared where it is used.
  EXPECT_NE(text.find("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"vxId1\""),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace Vexilo
