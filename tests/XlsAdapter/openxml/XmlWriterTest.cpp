/*
 * Drives TXmlWriter into a memory stream and compares the exact bytes it leaves there, then mostly
 * parses those bytes with TXmlReader to see that the content survives the round trip. Expected
 * strings therefore pin details such as the blank in "<t />" and the order of declarations and
 * attributes. The helpers write without a byte-order mark; tests that need the mark or UTF-16
 * build their own writer. In each case the stream is declared before the writer or reader that
 * uses it, and the bytes are taken only after the writer is closed or destroyed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

// The bytes a writer produces, without byte-order mark.
std::string Written(const std::function<void(TXmlWriter&)>& body) {
  TMemoryStream stream;
  {
    // The inner block ends the writer's life before the stream is copied, so nothing it still
    // holds can be missing from the result.
    TXmlWriter writer(stream, TXmlEncoding::Utf8, false);
    body(writer);
    writer.Close();
  }
  return BytesOf(stream);
}

std::string ElementWithText(std::u16string_view text, bool preserve = true) {
  TMemoryStream stream;
  TXmlWriter writer(stream, TXmlEncoding::Utf8, false);
  writer.WriteStartElement(u"t");
  // The start tag must still be open here: with preserve set, the text decides whether
  // xml:space="preserve" is added to it.
  writer.WriteString(text, preserve);
  writer.WriteEndElement();
  writer.Close();
  return BytesOf(stream);
}

std::u16string ReadBack(const std::string& xml) {
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream);
  // Moves from the start of the input to the root's start tag, which ReadElementText needs as its
  // position.
  reader.NextTag();
  return reader.ReadElementText();
}

}  // namespace

TEST(XmlWriter, EscapesTextAndKeepsItsBlanks) {
  struct Case {
    std::u16string text;
    std::string xml;
  };
  // A carriage return is escaped because XML parsers turn a literal "\r\n" into "\n". Text that
  // already looks like an escape gets its underscore escaped, so "_x0041_" does not come back as
  // "A"; "_x00G1_" is not hexadecimal and stays. A surrogate pair becomes one four-byte UTF-8
  // sequence, but a lone half has no UTF-8 form and is escaped.
  const Case cases[] = {
      {u"", "<t />"},
      {u"a b", "<t>a b</t>"},
      {u" a", "<t xml:space=\"preserve\"> a</t>"},
      {u"a ", "<t xml:space=\"preserve\">a </t>"},
      {u"a  b", "<t xml:space=\"preserve\">a  b</t>"},
      {u"a\tb\nc", "<t>a\tb\nc</t>"},
      {u"a\r\nb", "<t>a_x000D_\nb</t>"},
      {u"\u0001", "<t>_x0001_</t>"},
      {u"\uFFFF", "<t>_xFFFF_</t>"},
      {u"&<>\"'", "<t>&amp;&lt;&gt;&quot;'</t>"},
      {u"_x0041_", "<t>_x005F_x0041_</t>"},
      {u"_x00G1_ _x", "<t>_x00G1_ _x</t>"},
      {u"\u00F5\u20AC\U0001F600", "<t>\xC3\xB5\xE2\x82\xAC\xF0\x9F\x98\x80</t>"},
      {std::u16string(1, char16_t(0xD83D)) + u"x", "<t>_xD83D_x</t>"},  // a lone surrogate
  };
  for (const Case& c : cases) {
    const std::string xml = ElementWithText(c.text);
    EXPECT_EQ(xml, c.xml) << c.xml;
    EXPECT_EQ(ReadBack(xml), c.text) << c.xml;
  }
  // Without preserve the blank is still written; just the attribute is left out.
  EXPECT_EQ(ElementWithText(u" a", false), "<t> a</t>");
}

TEST(XmlWriter, WritesAttributesAndNamespacesOnce) {
  const std::string xml = Written([](TXmlWriter& w) {
    w.WriteStartDocument(u"utf-8", true);
    w.WriteStartElementNs(u"worksheet", u"urn:main");
    w.WriteAttributePrefixed(u"xmlns", u"r", u"", u"urn:rel");
    // Same URI as the enclosing worksheet, so no second declaration appears.
    w.WriteStartElementNs(u"sheetData", u"urn:main");
    // The URI is resolved to the prefix r declared on the outer element.
    w.WriteAttributeNs(u"id", u"urn:rel", u"rId1");
    w.WriteAttributeNs(u"other", u"urn:new", u"v");
    w.WriteAttribute(u"q", u"say \"hi\" & 'bye'");
    w.WriteEndElement();
    w.WriteElementString(u"x", u"e", u"urn:x", u"  kept as is");
    w.WriteRaw(u"<raw/>");
    w.WriteEndElement();
    w.WriteEndDocument();
  });
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
            "<worksheet xmlns=\"urn:main\" xmlns:r=\"urn:rel\"><sheetData r:id=\"rId1\" xmlns=\"urn:new\" "
            "other=\"v\" q=\"say &quot;hi&quot; &amp; 'bye'\" />"
            "<x:e xmlns:x=\"urn:x\">  kept as is</x:e><raw/></worksheet>");
  // The output is well-formed for an independent parser.
  const auto path = WriteTempFile("writer.xml", xml);
  // Needs xmllint on the path; if the shell can't find it, the exit code is not zero and the test
  // fails.
  EXPECT_EQ(RunCommand("xmllint --noout " + path.string()), 0);
}

TEST(XmlWriter, AttributeValuesReadBackUnchanged) {
  struct Case {
    std::u16string value;
    std::string xml;
  };
  const Case cases[] = {
      {u"a\tb\nc\rd", "<t a=\"a&#9;b&#10;c&#13;d\" />"},  // literal ones would read as spaces
      {u"_x0000_t202", "<t a=\"_x0000_t202\" />"},           // no Office escape is read in attributes
      {u"&<>\"'", "<t a=\"&amp;&lt;&gt;&quot;'\" />"},
      {u"\u00F5\U0001F600", "<t a=\"\xC3\xB5\xF0\x9F\x98\x80\" />"},
  };
  for (const Case& c : cases) {
    const std::string xml = Written([&](TXmlWriter& w) {
      w.WriteStartElement(u"t");
      w.WriteAttribute(u"a", c.value);
      w.WriteEndElement();
    });
    EXPECT_EQ(xml, c.xml);
    auto stream = StreamOf(xml);
    TXmlReader reader(*stream);
    reader.NextTag();
    EXPECT_EQ(reader.GetAttribute(u"a"), c.value) << c.xml;
  }
  // The XML namespace is written with its own prefix and never declared.
  EXPECT_EQ(Written([](TXmlWriter& w) {
              w.WriteStartElement(u"t");
              // The prefix xml is bound by the XML standard itself, so no xmlns:xml is expected.
              w.WriteAttributeNs(u"space", u"http://www.w3.org/XML/1998/namespace", u"preserve");
              w.WriteEndElement();
            }),
            "<t xml:space=\"preserve\" />");
}

TEST(XmlWriter, FailsOnOpenElementsAndWritesTheByteOrderMark) {
  TMemoryStream stream;
  TXmlWriter writer(stream);
  writer.WriteStartElement(u"a");
  // MessageOf returns "" when nothing is raised, so a missing exception fails here too. The
  // element stays open after the failure, and the next call closes it.
  EXPECT_EQ(MessageOf([&] { writer.WriteEndDocument(); }), u"Internal error in xml writer.");
  writer.WriteEndElement();
  EXPECT_THROW(writer.WriteEndElement(), ERangeError);
  writer.Close();
  // Neither failed call has left bytes behind. The mark comes from the constructor's default
  // arguments.
  EXPECT_EQ(BytesOf(stream), "\xEF\xBB\xBF<a />");

  TMemoryStream utf16;
  {
    // No Close call here: the destructor at the end of the block has to complete the output.
    TXmlWriter w(utf16, TXmlEncoding::Utf16LE, true);
    w.WriteStartElement(u"t");
    w.WriteString(u"\u00F5\U0001F600");
    w.WriteEndElement();
  }
  // The length is given because the literal holds zero bytes and would otherwise end after "<". It
  // adds up as 2 for the mark, 6 for the start tag, 2 and 4 for the two characters, and 8 for the
  // end tag.
  EXPECT_EQ(BytesOf(utf16), std::string("\xFF\xFE<\0t\0>\0\xF5\0=\xD8\0\xDE<\0/\0t\0>\0", 22));
  EXPECT_EQ(ReadBack(BytesOf(utf16)), u"\u00F5\U0001F600");
}

TEST(XmlWriter, LargeDocumentsReadBackThroughBufferFlushes) {
  TMemoryStream stream;
  TXmlWriter writer(stream);
  writer.WriteStartElement(u"r");
  // Each element takes up to 34 bytes, so the document grows to well over 600 KB.
  for (int i = 0; i < 20000; ++i) {
    writer.WriteStartElement(u"c");
    writer.WriteAttribute(u"r", FromUtf8(std::string("A").append(std::to_string(i))));
    writer.WriteString(u"v\u00F5_x0041_");
    writer.WriteEndElement();
  }
  writer.WriteEndElement();
  writer.Close();
  auto in = StreamOf(BytesOf(stream));
  TXmlReader reader(*in);
  reader.NextTag();
  // The first call reaches r, the second the first c.
  reader.NextTag();
  int count = 0;
  // No NextTag is needed in the loop: ReadElementText moves past the end tag to the next c, or to
  // the end tag of r, which stops the loop.
  while (!reader.IsEndTag()) {
    EXPECT_EQ(reader.GetAttributeUtf8("r"), std::string("A").append(std::to_string(count)));
    ASSERT_EQ(reader.ReadElementText(), u"v\u00F5_x0041_");
    ++count;
  }
  EXPECT_EQ(count, 20000);
}

// Raw markup written inside elements: a declaration on one of its top-level start tags that the
// open elements make alike is left out; one they make with another URI, one of an element closed
// before, one deeper inside the markup and one holding a reference stay.
TEST(XmlWriter, RawMarkupLeavesOutDeclarationsInScope) {
  // The blanks around "=" in the first declaration must not hide it from the comparison.
  const char16_t* raw =
      u"<a:e xmlns:a = \"urn:a\" xmlns:b=\"urn:b\" xmlns:c='urn:c' x=\"1\"><a:f xmlns:a=\"urn:a\"/></a:e>"
      u"<!-- <g xmlns:a=\"urn:a\"/> --><a:g xmlns:a=\"urn:a\" xmlns:d=\"urn:&amp;\"/>";
  const std::string written = Written([&](TXmlWriter& w) {
    w.WriteStartElementPrefixed(u"a", u"r", u"urn:a");
    w.WriteAttributePrefixed(u"xmlns", u"b", {}, u"urn:other");
    w.WriteAttributePrefixed(u"xmlns", u"d", {}, u"urn:&");
    w.WriteStartElementPrefixed(u"c", u"closed", u"urn:c");
    // Ends the scope of prefix c, so the raw markup has to keep its own declaration of it.
    w.WriteEndElement();
    w.WriteRaw(raw);
    w.WriteEndElement();
  });
  EXPECT_EQ(written,
            "<a:r xmlns:a=\"urn:a\" xmlns:b=\"urn:other\" xmlns:d=\"urn:&amp;\"><c:closed xmlns:c=\"urn:c\" />"
            "<a:e xmlns:b=\"urn:b\" xmlns:c='urn:c' x=\"1\"><a:f xmlns:a=\"urn:a\"/></a:e>"
            "<!-- <g xmlns:a=\"urn:a\"/> --><a:g xmlns:d=\"urn:&amp;\"/></a:r>");
}
