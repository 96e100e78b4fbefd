#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

// Reads the text of the first element <t> of a document.
std::u16string TextOf(std::string_view xml, size_t bufferSize = TXmlReader::kDefaultBufferSize) {
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream, bufferSize);
  EXPECT_TRUE(reader.NextTag());
  std::u16string text;
  EXPECT_TRUE(reader.ReadText(text));
  return text;
}

// A trace of every tag, attribute and text of a document: the same whatever the buffer size.
std::u16string Trace(std::string_view xml, size_t bufferSize) {
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream, bufferSize);
  std::u16string trace;
  while (reader.NextTag()) {
    trace += reader.IsEndTag() ? u"</" : u"<";
    trace += reader.QualifiedName() + u"{" + reader.GetNamespaceUri() + u"}";
    for (const TXmlAtt& att : reader.GetAttributes()) trace += u" " + att.Name + u"=" + att.Value;
    if (reader.IsEmptyElement()) trace += u"/";
    trace += u">";
    if (!reader.IsEndTag() && !reader.IsEmptyElement() && reader.LocalName() == u"t") {
      std::u16string text;
      if (reader.ReadText(text)) trace += text + u"</t>";
    }
  }
  return trace;
}

// The tags of a document with the text of every <v>, read by ReadText alone, or first through
// TryReadAsciiText (marked "ascii:" when it took the text) with ReadText when it declines.
std::u16string ValueTrace(std::string_view xml, size_t bufferSize, bool tryAscii, size_t limit) {
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream, bufferSize);
  std::u16string trace;
  while (reader.NextTag()) {
    trace += (reader.IsEndTag() ? u"</" : u"<") + reader.QualifiedName() + u">";
    if (reader.IsEndTag() || reader.IsEmptyElement() || reader.LocalName() != u"v") continue;
    std::string ascii;
    if (tryAscii && reader.TryReadAsciiText(ascii, limit)) {
      trace += u"ascii:" + FromUtf8(ascii) + (reader.TextWasCut() ? u"(cut)" : u"");
      continue;
    }
    std::u16string text;
    const bool ended = reader.ReadText(text, limit);
    trace += (ended ? u"" : u"(child)") + text + (reader.TextWasCut() ? u"(cut)" : u"");
  }
  return trace;
}

// The tags of a document with the text of every <v> as ReadText reads it; with form 1 (ASCII) or 2
// (UTF-16) a <v> right inside a <c> is first offered to TryReadPlainChild (marked "plain:" when it
// took the child, after which the reader already stands on the next tag); with form 3 to
// PeekPlainLastChildUtf8 and SkipPlainLastChild, which go past the </c> too.
std::u16string PlainChildTrace(std::string_view xml, size_t bufferSize, int form, size_t limit) {
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream, bufferSize);
  std::u16string trace;
  bool more = reader.NextTag();
  while (more) {
    trace += (reader.IsEndTag() ? u"</" : u"<") + reader.QualifiedName() + u">";
    const bool open = !reader.IsEndTag() && !reader.IsEmptyElement();
    if (open && form == 3 && reader.LocalName() == u"c") {
      std::string_view text;
      if (reader.PeekPlainLastChildUtf8("v", "c", limit, text)) {
        trace += u"<v>plain:" + FromUtf8(text) + u"</c>";
        more = reader.SkipPlainLastChild("v", "c", text);
        continue;
      }
    }
    if (open && (form == 1 || form == 2) && reader.LocalName() == u"c") {
      std::string ascii;
      std::u16string text;
      const bool taken = form == 1 ? reader.TryReadPlainChild("v", ascii, limit, more)
                                   : reader.TryReadPlainChild("v", text, limit, more);
      if (taken) {
        trace += u"<v>plain:" + (form == 1 ? FromUtf8(ascii) : text);
        continue;
      }
    }
    if (open && reader.LocalName() == u"v") {
      std::u16string text;
      const bool ended = reader.ReadText(text, limit);
      trace += (ended ? u"" : u"(child)") + text + (reader.TextWasCut() ? u"(cut)" : u"");
    }
    more = reader.NextTag();
  }
  return trace;
}

// The text as UTF-16LE bytes after their byte-order mark.
std::string Utf16LE(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Every tag of a document as the bytes its offsets span in utf8 (the document's UTF-8 form), and of
// each <t> its text as written between the offsets after its start tag and at its end tag, with
// the comments and processing instructions ReadText passed over in it.
std::string OffsetTrace(const std::string& input, size_t bufferSize, std::string_view utf8) {
  auto stream = StreamOf(input);
  TXmlReader reader(*stream, bufferSize);
  const auto tagBytes = [&] {
    const auto at = size_t(reader.TagOffset());
    return std::string(utf8.substr(at, size_t(reader.Offset()) - at));
  };
  std::string trace;
  while (reader.NextTag()) {
    trace += tagBytes();
    if (reader.IsEndTag() || reader.IsEmptyElement() || reader.LocalName() != u"t") continue;
    const auto start = size_t(reader.Offset());
    std::u16string text;
    std::string markup;
    if (!reader.ReadText(text, std::u16string::npos, &markup)) {
      trace += "(child)";
      continue;
    }
    trace += "[" + std::string(utf8.substr(start, size_t(reader.TagOffset()) - start)) + "|" + markup + "]" + tagBytes();
  }
  return trace;
}

}  // namespace

TEST(XmlReader, DetectsEncodingFromTheFirstBytes) {
  struct Case {
    std::string bytes;
    std::u16string firstTag;
  };
  const Case cases[] = {
      {"<a>x</a>", u"a"},
      {"\xEF\xBB\xBF<b/>", u"b"},
      {std::string("<\0c\0/\0>\0", 8), u"c"},
      {std::string("\0<\0d\0/\0>", 8), u"d"},
      {std::string("\xFF\xFE<\0e\0/\0>\0", 10), u"e"},
      {std::string("\xFE\xFF\0<\0f\0/\0>", 10), u"f"},
      {" <g/>", u"g"},
      {std::string("\xFF\xFE<\0\xF5\0/\0>\0", 10), u"\u00F5"},
      {std::string("\xFF\xFE<\0=\xD8\0\xDE/\0>\0", 12), u"\U0001F600"},  // a surrogate pair
  };
  for (const Case& c : cases) {
    auto stream = StreamOf(c.bytes);
    TXmlReader reader(*stream);
    ASSERT_TRUE(reader.NextTag()) << c.bytes;
    EXPECT_EQ(reader.QualifiedName(), c.firstTag);
  }
  EXPECT_EQ(MessageOf([] {
              auto stream = StreamOf("<a");
              TXmlReader reader(*stream);
            }),
            u"Invalid XML file. (it is too short to be XML)");
}

TEST(XmlReader, ReadsTheSameWhereverTheBufferFillsFall) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\r\n<w:root xmlns:w=\"urn:w\" xmlns=\"urn:d\" a=\"&lt;\xC3\xB5&#x41;\">"
      "<t>line\r\nnext\rlast \xE2\x82\xAC \xF0\x9F\x98\x80 &amp;&#65;&#x1F600; _x000D_ _x005F_x0041_ _x12G4_ "
      "<!-- c --> <![CDATA[ <raw>&amp; ]]> tail</t><w:e b=\"1\"/><!-- x -->"
      "<t>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n_x0041__x0042_</t></w:root>";
  const std::u16string expected = Trace(xml, TXmlReader::kDefaultBufferSize);
  EXPECT_NE(expected.find(u"line\nnext\nlast \u20AC \U0001F600 &A\U0001F600 \r _x0041_ _x12G4_   <raw>&amp;  tail"),
            std::u16string::npos)
      << ToUtf8(expected);
  EXPECT_NE(expected.find(u"\u65E5\u672C\u8A9E\nAB"), std::u16string::npos);
  for (size_t size = 16; size < 48; ++size) EXPECT_EQ(Trace(xml, size), expected) << size;

  // UTF-16 input split at every place reads the same as its UTF-8 form.
  const std::string utf16 = Utf16LE(FromUtf8(xml.substr(21)));
  for (size_t size = 16; size < 40; ++size) EXPECT_EQ(Trace(utf16, size), expected) << size;
}

TEST(XmlReader, DecodesEntitiesReferencesAndEscapes) {
  struct Case {
    std::string text;
    std::u16string expected;  // empty: the error below
    std::u16string error;
  };
  const Case cases[] = {
      {"&#x41;&#65;", u"AA", u""},
      {"&#x1F600;", u"\U0001F600", u""},
      {"&amp;&quot;&lt;&gt;&apos;", u"&\"<>'", u""},
      {"_x000D_", u"\r", u""},
      {"_x00e9_", u"\u00E9", u""},
      {"_xD800_", std::u16string(1, char16_t(0xD800)), u""},  // the escape keeps any code unit
      {"_x00G1_", u"_x00G1_", u""},
      {"_x0041", u"_x0041", u""},
      {"_x0041x", u"_x0041x", u""},
      {"&nbsp;", u"", u"Invalid XML file. (an entity reference names no entity of XML)"},
      {"&amp", u"", u"Invalid XML file. (an entity reference has no ';')"},
      {"&#0;", u"", u"Invalid XML file. (a character reference names no character)"},
      {"&#xD800;", u"", u"Invalid XML file. (a character reference names no character)"},
      {"&#x110000;", u"", u"Invalid XML file. (a character reference names no character)"},
      {"&#12a;", u"", u"'12a' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const std::string xml = "<t>" + c.text + "</t>";
    if (c.error.empty()) {
      EXPECT_EQ(TextOf(xml), c.expected) << c.text;
      // The same inside an attribute of escaped-string type; other attributes keep the Office
      // escape as written.
      auto stream = StreamOf("<t a=\"" + c.text + "\"/>");
      TXmlReader reader(*stream);
      ASSERT_TRUE(reader.NextTag());
      EXPECT_EQ(reader.GetXstringAttribute(u"a"), c.expected) << c.text;
      const bool escape = c.text[0] == '_';
      EXPECT_EQ(reader.GetAttribute(u"a"), escape ? FromUtf8(c.text) : c.expected) << c.text;
    } else {
      EXPECT_EQ(MessageOf([&] { TextOf(xml); }), c.error) << c.text;
      EXPECT_EQ(MessageOf([&] {
                  auto stream = StreamOf("<t a=\"" + c.text + "\"/>");
                  TXmlReader reader(*stream);
                  reader.NextTag();
                }),
                c.error)
          << c.text;
    }
  }
}

TEST(XmlReader, AttributeValuesReadAsXmlDefinesThem) {
  struct Case {
    std::string raw;
    std::u16string value;  // GetAttribute, GetAttributes and GetAttributeUtf8
    std::u16string xstring;  // GetXstringAttribute
  };
  const Case cases[] = {
      {"a\tb\nc", u"a b c", u"a b c"},
      {"a\r\nb\rc", u"a b c", u"a b c"},  // a CR LF line end is one space
      {"a&#9;b&#10;c&#13;d", u"a\tb\nc\rd", u"a\tb\nc\rd"},  // references stay what they are
      {"position:absolute;\r\n  margin-left:0", u"position:absolute;   margin-left:0",
       u"position:absolute;   margin-left:0"},  // a VML style over two lines
      {"_x0000_t202", u"_x0000_t202", std::u16string(1, u'\0') + u"t202"},  // a VML shape-type id
      {"A_x000a_B &amp; _x005F_x0041_", u"A_x000a_B & _x005F_x0041_", u"A\nB & _x0041_"},  // a table column name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    auto stream = StreamOf("<r><t a=\"" + c.raw + "\" b=\"x\"/></r>");
    TXmlReader reader(*stream, 16);
    reader.NextTag();
    reader.NextTag();
    EXPECT_EQ(reader.GetAttribute(u"a"), c.value);
    EXPECT_EQ(FromUtf8(reader.GetAttributeUtf8("a")), c.value);
    EXPECT_EQ(reader.GetAttributes().at(0).Value, c.value);
    EXPECT_EQ(reader.GetXstringAttribute(u"a"), c.xstring);
    // The rebuilt tag reads back to the same values.
    auto again = StreamOf(ToUtf8(reader.ReadOuterXml()));
    TXmlReader copy(*again);
    copy.NextTag();
    EXPECT_EQ(copy.GetAttribute(u"a"), c.value);
    EXPECT_EQ(copy.GetXstringAttribute(u"a"), c.xstring);
  }
}

TEST(XmlReader, ThePrefixXmlIsTheXmlNamespace) {
  auto stream = StreamOf("<r><t xml:space=\"preserve\"> a </t></r>");
  TXmlReader reader(*stream);
  reader.NextTag();
  reader.NextTag();
  EXPECT_EQ(reader.NamespaceOfPrefix(u"xml"), u"http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(reader.GetAttributeNs(u"space", u"http://www.w3.org/XML/1998/namespace"), u"preserve");
  EXPECT_EQ(reader.GetAttributeNs(u"space", u"xml"), u"");
}

TEST(XmlReader, AMalformedNumberIsQuotedShortInTheMessage) {
  const std::string digits(200, '7');
  auto stream = StreamOf("<r><n>" + digits + "x</n></r>");
  TXmlReader reader(*stream);
  reader.NextTag();
  reader.NextTag();
  EXPECT_EQ(MessageOf([&] { reader.ReadElementInt(); }),
            u"'" + std::u16string(60, u'7') + u"..." + std::u16string(16, u'7') + u"x' is not a valid integer value");
}

TEST(XmlReader, RejectsMalformedMarkup) {
  struct TCase {
    const char* Xml;
    const char16_t* Reason;  // in brackets after "Invalid XML file."
  };
  const TCase cases[] = {
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", u"it holds a document type declaration"},
      {"<a><!DOCTYPE a></a>", u"it holds a document type declaration"},
      {"<a><!- c --></a>", u"'<!-' opens no comment"},
      {"<a><!-- c -- x --></a>", u"a comment holds '--'"},
      {"<a><![CDAT[x]]></a>", u"'<![' opens no CDATA section"},
      {"<a x=\"1\" / >", u"a '/' in a tag is not followed by '>'"},
      {"<a x 1>", u"an attribute's name is not followed by '='"},
      {"<a x=1>", u"an attribute's value is not in quotes"},
      {"<a x=\"1", u"it ends inside an attribute's value"},
      {"<a x=\"1\"", u"it ends inside a tag"},
      {"<abc", u"it ends inside a tag"},
      {"<a></a x=\"1\">", u"an end tag holds more than its name"},
      {"<a></a/>", u"an end tag holds more than its name"},
  };
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a xmlns:p" + std::to_string(i % 7) + "=\"urn:x\">";
  EXPECT_EQ(MessageOf([&] {
              auto stream = StreamOf(deep);
              TXmlReader reader(*stream);
              while (reader.NextTag()) reader.GetNamespaceUri();
            }),
            u"Invalid XML file. (it declares more namespaces at once than a reader holds)")
      << "thousands of declarations in scope";
  for (const TCase& c : cases) {
    EXPECT_EQ(MessageOf([&] {
                auto stream = StreamOf(c.Xml);
                TXmlReader reader(*stream);
                while (reader.NextTag()) {
                }
              }),
              u"Invalid XML file. (" + std::u16string(c.Reason) + u")")
        << c.Xml;
  }
}

// Skipping a plain last child ends its parent's namespace scope, as the parent's end tag does.
TEST(XmlReader, SkippedLastChildEndsItsParentsNamespaceScope) {
  auto stream = StreamOf("<r xmlns:p=\"urn:outer\"><p:c xmlns:p=\"urn:inner\"><v>1</v></p:c><p:f/></r>");
  TXmlReader reader(*stream);
  ASSERT_TRUE(reader.NextTag());
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.GetNamespaceUri(), u"urn:inner");
  std::string_view text;
  ASSERT_TRUE(reader.PeekPlainLastChildUtf8("v", "p:c", 9, text));
  EXPECT_EQ(text, "1");
  ASSERT_TRUE(reader.SkipPlainLastChild("v", "p:c", text));
  EXPECT_EQ(reader.QualifiedName(), u"p:f");
  EXPECT_EQ(reader.GetNamespaceUri(), u"urn:outer");
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.QualifiedName(), u"r");
  EXPECT_FALSE(reader.NextTag());
}

TEST(XmlReader, EmptyElementEndsItsNamespaceScope) {
  auto stream = StreamOf("<r xmlns:p=\"urn:outer\"><p:e xmlns:p=\"urn:inner\"/><p:f/></r>");
  TXmlReader reader(*stream);
  ASSERT_TRUE(reader.NextTag());
  ASSERT_TRUE(reader.NextTag());
  EXPECT_TRUE(reader.IsEmptyElement());
  EXPECT_FALSE(reader.IsEndTag());
  EXPECT_EQ(reader.GetNamespaceUri(), u"urn:inner");
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.LocalName(), u"f");
  EXPECT_EQ(reader.Prefix(), u"p");
  EXPECT_EQ(reader.GetNamespaceUri(), u"urn:outer");
  ASSERT_TRUE(reader.NextTag());
  EXPECT_TRUE(reader.IsEndTag());
  EXPECT_EQ(reader.QualifiedName(), u"r");
  EXPECT_FALSE(reader.NextTag());
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(MessageOf([&] { reader.NamespaceOfPrefix(u"q"); }), u"Namespace not found. (the prefix q is not declared)");
  EXPECT_EQ(reader.NamespaceOfPrefix(u""), u"");
}

TEST(XmlReader, FindsEveryAttributeOfALongTagByNamespaceAndName) {
  std::string xml = "<e xmlns:r=\"urn:r\" xmlns:s=\"urn:s\"";
  for (int i = 1; i <= 14; ++i) xml += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  // Past the eleventh: the same local name in two namespaces and without one.
  xml += " r:id=\"R\" s:id=\"S\" id=\"N\"/>";
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream);
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.AttributeCount(), 17);
  for (int i = 1; i <= 14; ++i) {
    const std::u16string name = FromUtf8("a" + std::to_string(i));
    EXPECT_EQ(reader.GetAttribute(name), FromUtf8(std::to_string(i)));
  }
  EXPECT_EQ(reader.GetAttributeNs(u"id", u"urn:r"), u"R");
  EXPECT_EQ(reader.GetAttributeNs(u"id", u"urn:s"), u"S");
  EXPECT_EQ(reader.GetAttribute(u"id"), u"N");
  EXPECT_EQ(reader.GetAttribute(u"none"), u"");
  EXPECT_EQ(reader.GetAttributeUtf8("a12"), "12");
  const auto atts = reader.GetAttributes();
  ASSERT_EQ(atts.size(), 17u);
  EXPECT_EQ(atts[15], (TXmlAtt{u"id", u"S", u"s"}));

  // A true duplicate past the eleventh is refused; an undeclared prefix there is an error.
  std::string many = "<e";
  for (int i = 1; i <= 11; ++i) many += " a" + std::to_string(i) + "=\"1\"";
  EXPECT_EQ(MessageOf([&] {
              auto s = StreamOf(many + " x=\"1\" x=\"2\"/>");
              TXmlReader r(*s);
              r.NextTag();
            }),
            u"Duplicated key in uDictionary");
  EXPECT_EQ(MessageOf([&] {
              auto s = StreamOf(many + " q:x=\"1\"/>");
              TXmlReader r(*s);
              r.NextTag();
            }),
            u"Namespace not found. (the prefix q is not declared)");
  // Among the first eleven, a duplicate is kept and the first one is found.
  auto s = StreamOf("<e x=\"1\" x=\"2\"/>");
  TXmlReader r(*s);
  ASSERT_TRUE(r.NextTag());
  EXPECT_EQ(r.GetAttribute(u"x"), u"1");
}

TEST(XmlReader, ReadTextStopsAtAChildAndJoinsAroundComments) {
  auto stream = StreamOf("<a>one<!-- c -->two<?pi x?><![CDATA[&amp;]]><b>x</b></a>");
  TXmlReader reader(*stream);
  ASSERT_TRUE(reader.NextTag());
  std::u16string text;
  EXPECT_FALSE(reader.ReadText(text));
  EXPECT_EQ(text, u"");
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.LocalName(), u"b");
  EXPECT_EQ(reader.ReadElementText(), u"x");
  EXPECT_TRUE(reader.IsEndTag());
  EXPECT_EQ(reader.LocalName(), u"a");

  EXPECT_EQ(TextOf("<t>one<!-- c -->two<![CDATA[&amp;]]></t>"), u"onetwo&amp;");
  EXPECT_EQ(MessageOf([] {
              auto s = StreamOf("<a>text<b/></a>");
              TXmlReader r(*s);
              r.NextTag();
              r.ReadElementText();
            }),
            u"Invalid XML file. (an element read as text holds other elements)");
  auto empty = StreamOf("<r><a/><b>7</b><c> -12 </c><d>x</d></r>");
  TXmlReader r(*empty);
  r.NextTag();
  r.NextTag();
  EXPECT_EQ(r.ReadElementText(), u"");
  EXPECT_EQ(r.LocalName(), u"b");
  EXPECT_EQ(r.ReadElementInt(), 7);
  EXPECT_EQ(r.ReadElementInt(), -12);
  EXPECT_THROW(r.ReadElementInt(), EConvertError);
  EXPECT_EQ(MessageOf([] { TextOf("<t>never ends"); }), u"Reached the end of the xml file. (it ends inside an element)");
}

// The offsets a caller edits the input by: each tag's and each text's bytes as written, wherever
// the buffer's fills fall, after a byte-order mark and in UTF-16 input (counted in its UTF-8 form).
TEST(XmlReader, OffsetsSpanTagsAndTextsAsWritten) {
  const std::string xml =
      "<r xmlns:x=\"urn:x\"><t>a &amp; b<!-- c -->\xC3\xA9<?pi x?><![CDATA[<x:f>]]></t>"
      "<x:e k=\"v\"/><t/><t a=\">\">\xE2\x82\xAC\r\n\xF0\x9F\x98\x80</t ><t> <x:f>1</x:f></t></r>";
  const std::string expected =
      "<r xmlns:x=\"urn:x\"><t>[a &amp; b<!-- c -->\xC3\xA9<?pi x?><![CDATA[<x:f>]]>|<!-- c --><?pi x?>]</t>"
      "<x:e k=\"v\"/><t/><t a=\">\">[\xE2\x82\xAC\r\n\xF0\x9F\x98\x80|]</t ><t>(child)<x:f></x:f></t></r>";
  const std::string utf16 = Utf16LE(FromUtf8(xml));
  for (size_t size = 16; size < 64; ++size) {
    EXPECT_EQ(OffsetTrace(xml, size, xml), expected) << size;
    EXPECT_EQ(OffsetTrace("\xEF\xBB\xBF" + xml, size, xml), expected) << size;
    EXPECT_EQ(OffsetTrace(utf16, size, xml), expected) << size;
  }
}

TEST(XmlReader, InnerXmlCountsOnlyRealElementsOfTheSameName) {
  struct Case {
    std::string inner;
  };
  const Case cases[] = {
      {"<a><a>x</a></a>"},
      {"<a x=\"1\"/><b/>"},
      {"<!-- <a> --><![CDATA[<a>]]><?pi <a>?>"},
      {"<b v=\"<a>\" w='>'>text</b>"},
      {"&amp; stays &lt;"},
      {"</ab><a></a >"},
  };
  for (const Case& c : cases) {
    for (size_t size : {size_t(16), size_t(23), TXmlReader::kDefaultBufferSize}) {
      auto stream = StreamOf("<r><a k=\"v\">" + c.inner + "</a><next/></r>");
      TXmlReader reader(*stream, size);
      reader.NextTag();
      reader.NextTag();
      EXPECT_EQ(reader.ReadInnerXml(), FromUtf8(c.inner)) << c.inner;
      EXPECT_TRUE(reader.IsEndTag());
      EXPECT_EQ(reader.AttributeCount(), 0);
      ASSERT_TRUE(reader.NextTag());
      EXPECT_EQ(reader.LocalName(), u"next") << c.inner;
    }
  }
}

TEST(XmlReader, OuterXmlRebuildsTheStartTag) {
  auto stream = StreamOf(
      "<r xmlns=\"urn:d\"><x:e xmlns:x=\"urn:x\" x:a='1 &amp; \"2\"' b=\"_x000D_\"><c/></x:e><f g=\"h\"/><z/></r>");
  TXmlReader reader(*stream);
  reader.NextTag();
  reader.NextTag();
  EXPECT_EQ(reader.ReadOuterXml(),
            u"<x:e xmlns:x = \"urn:x\" x:a = \"1 &amp; &quot;2&quot;\" b = \"_x000D_\"><c/></x:e>");
  EXPECT_EQ(reader.LocalName(), u"f");
  EXPECT_EQ(reader.ReadOuterXml(), u"<f g = \"h\" />");
  EXPECT_EQ(reader.LocalName(), u"z");
  SCOPED_TRACE("skip");
  reader.SkipElement();
  EXPECT_TRUE(reader.IsEndTag());
  reader.ReadExpectedEnd(u"r");
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(MessageOf([&] { reader.ReadExpectedEnd(u"q"); }), u"Invalid XML file. (an end tag closes another element than the one read)");
}

// An element kept apart from its ancestors declares on its own start tag the prefixes they declared
// and it uses: in names of elements and attributes at any depth and in the markup-compatibility
// lists; not those it or a descendant declares itself, nor unused or unknown ones.
TEST(XmlReader, OuterXmlDeclaresThePrefixesItsAncestorsDeclared) {
  const std::string root =
      "<r xmlns=\"urn:main\" xmlns:a=\"urn:a\" xmlns:b=\"urn:b&amp;\" xmlns:c=\"urn:c\" xmlns:mc=\"urn:mc\">";
  struct Case {
    const char* name;
    std::string xml;
    std::u16string expected;
  };
  const Case cases[] = {
      {"element prefix", "<a:e/>", u"<a:e xmlns:a = \"urn:a\" />"},
      {"attribute prefixes, value escaped", "<e a:x=\"1\" b:y=\"2\"/>",
       u"<e xmlns:a = \"urn:a\" xmlns:b = \"urn:b&amp;\" a:x = \"1\" b:y = \"2\" />"},
      {"descendants, each once", "<e><a:f><a:g b:h='1'/></a:f><!-- <c:no/> --></e>",
       u"<e xmlns:a = \"urn:a\" xmlns:b = \"urn:b&amp;\"><a:f><a:g b:h='1'/></a:f><!-- <c:no/> --></e>"},
      {"declared inside", "<e><f xmlns:a=\"urn:other\"><a:g/></f></e>",
       u"<e><f xmlns:a=\"urn:other\"><a:g/></f></e>"},
      {"declared inside a sibling only", "<e><f xmlns:a=\"urn:other\"/><a:g/></e>",
       u"<e xmlns:a = \"urn:a\"><f xmlns:a=\"urn:other\"/><a:g/></e>"},
      {"compatibility lists", "<e mc:Ignorable=\"b c\"/>",
       u"<e xmlns:mc = \"urn:mc\" xmlns:b = \"urn:b&amp;\" xmlns:c = \"urn:c\" mc:Ignorable = \"b c\" />"},
      // A Choice names the prefixes it requires in an attribute of its own, unqualified.
      {"a Choice's requirements", "<mc:AlternateContent><mc:Choice Requires=\"a\"/></mc:AlternateContent>",
       u"<mc:AlternateContent xmlns:mc = \"urn:mc\" xmlns:a = \"urn:a\"><mc:Choice Requires=\"a\"/></mc:AlternateContent>"},
      {"undeclared anywhere", "<z:e/>", u"<z:e />"},
      {"no prefix", "<e><f/></e>", u"<e><f/></e>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = StreamOf(root + c.xml + "<next/></r>");
    TXmlReader reader(*stream, 16);
    reader.NextTag();
    reader.NextTag();
    EXPECT_EQ(reader.ReadOuterXml(), c.expected);
    EXPECT_EQ(reader.LocalName(), u"next");
  }
}

TEST(XmlReader, RawCopyStopsAtAPrefixedStartTag) {
  const std::string xml =
      "<ext a=\"1\"><!-- <mc:AlternateContent> --><mc:AlternateContentX/></mc:AlternateContent>"
      "<mc:AlternateContent xmlns:mc=\"urn:mc\"><mc:Fallback><b/></mc:Fallback></mc:AlternateContent></ext>";
  auto stream = StreamOf(xml);
  TXmlReader reader(*stream, 16);
  EXPECT_EQ(reader.ReadRawUntilStartTag(u"AlternateContent", u"urn:mc"),
            u"<ext a=\"1\"><!-- <mc:AlternateContent> --><mc:AlternateContentX/></mc:AlternateContent>");
  EXPECT_TRUE(reader.IsEndTag());
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.LocalName(), u"Fallback");
  EXPECT_EQ(reader.ReadInnerXml(), u"<b/>");
  ASSERT_TRUE(reader.NextTag());
  EXPECT_EQ(reader.QualifiedName(), u"mc:AlternateContent");
  EXPECT_EQ(reader.ReadRawUntilStartTag(u"AlternateContent", u"urn:mc"), u"</ext>");
  EXPECT_TRUE(reader.Eof());
}

// The plain-ASCII reading of values takes exactly what ReadText takes where it applies, and where it
// does not (entities, escapes, CR line ends, characters beyond ASCII, a child element, a text past
// the limit) it reads nothing, so ReadText reads it as ever; wherever the buffer fills fall, the
// document reads the same.
TEST(XmlReader, AsciiValuesReadAsReadTextReadsThem) {
  struct Case {
    std::string value;
    bool taken;  // with the whole document in the buffer
  };
  const Case cases[] = {
      {"123.5", true},     {"-1.25E-3", true},  {"  9 ", true},      {"4\t5\n", true},     {"#DIV/0!", true},
      {"", true},          {"abcdefghijkl", false},  // past the limit of 9
      {"1&amp;2", false},  {"_x0031_", false},  {"12\r\n3", false}, {"t\xC3\xB5", false}, {"7<b/>8", false},
  };
  constexpr size_t kLimit = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string xml = "<r><v>" + c.value + "</v><e a=\"1\"/><v>2</v></r>";
    const std::u16string expected = ValueTrace(xml, TXmlReader::kDefaultBufferSize, false, kLimit);
    const std::u16string whole = ValueTrace(xml, TXmlReader::kDefaultBufferSize, true, kLimit);
    EXPECT_EQ(whole.rfind(u"<r><v>ascii:", 0) == 0, c.taken) << ToUtf8(whole);
    EXPECT_NE(whole.find(u"<v>ascii:2</r>"), std::u16string::npos) << ToUtf8(whole);
    for (size_t size = 16; size < 48; ++size) {
      std::u16string trace = ValueTrace(xml, size, true, kLimit);
      for (size_t at; (at = trace.find(u"ascii:")) != std::u16string::npos;) trace.erase(at, 6);
      EXPECT_EQ(trace, expected) << size;
    }
  }
}

// A child read whole by TryReadPlainChild (or, as the last child of its parent, by
// PeekPlainLastChildUtf8) reads as the tag walk reads it, and one it declines (markup around or
// inside the text, entities, escapes, CR line ends, a text past the limit, a child not in the
// buffer, another child or blanks after it for the last-child form) is left whole to the walk;
// wherever the buffer fills fall, the document reads the same.
TEST(XmlReader, PlainChildrenReadAsTheTagWalkReadsThem) {
  struct Case {
    std::string child;
    bool ascii, text, last;  // taken in each form with the whole document in the buffer
  };
  const Case cases[] = {
      {"<v>123.5</v>", true, true, true},         {"<v></v>", true, true, true},
      {"<v>t\xC3\xB5</v>", false, true, true},    {"<v>1&amp;2</v>", false, false, false},
      {"<v>_x0031_</v>", false, false, false},    {"<v>12\r\n3</v>", false, false, false},
      {"<v>abcdefghijkl</v>", false, false, false},  // past the limit of 9
      {"<v>7<b/>8</v>", false, false, false},     {" <v>1</v>", false, false, false},
      {"<v a=\"1\">1</v>", false, false, false},  {"<x:v xmlns:x=\"u\">1</x:v>", false, false, false},
      {"<v>1</w>", false, false, false},          {"<v/>", false, false, false},
      {"<vv>1</vv>", false, false, false},        {"<!-- n --><v>1</v>", false, false, false},
      {"<v>1</v><w/>", true, true, false},        {"<v>1</v> ", true, true, false},
  };
  constexpr size_t kLimit = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    const std::string xml = "<r><c>" + c.child + "</c><c><v>2</v></c></r>";
    const std::u16string expected = PlainChildTrace(xml, TXmlReader::kDefaultBufferSize, 0, kLimit);
    for (int form = 1; form <= 3; ++form) {
      const std::u16string whole = PlainChildTrace(xml, TXmlReader::kDefaultBufferSize, form, kLimit);
      EXPECT_EQ(whole.rfind(u"<r><c><v>plain:", 0) == 0, form == 1 ? c.ascii : form == 2 ? c.text : c.last)
          << ToUtf8(whole);
      EXPECT_NE(whole.find(u"<c><v>plain:2</c></r>"), std::u16string::npos) << ToUtf8(whole);
      for (size_t size = 16; size < 48; ++size) {
        std::u16string trace = PlainChildTrace(xml, size, form, kLimit);
        for (size_t at; (at = trace.find(u"plain:")) != std::u16string::npos;) trace.erase(at, 6);
        EXPECT_EQ(trace, expected) << form << " " << size;
      }
    }
  }
}
