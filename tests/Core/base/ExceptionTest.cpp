#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

TEST(VexiloException, CoreExceptionCarriesCodeAndIsCaughtAsBase) {
  try {
    throw EVexiloCoreException::CreateWithCode(u"There is no open file.", 2);
  } catch (const EVexiloException& e) {
    auto* core = dynamic_cast<const EVexiloCoreException*>(&e);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->ErrorCode(), 2);
    EXPECT_EQ(e.Message(), u"There is no open file.");
    EXPECT_STREQ(e.what(), "There is no open file.");
  }
  EXPECT_EQ(EVexiloCoreException(u"x").ErrorCode(), 0);
}

// The text, the reason and the places are the error's own fields; the message users see is made of
// them: the places (outermost first) and the reason in one pair of brackets after the text. A text
// that has brackets of its own (a value quoted from the file) is never taken for them.
TEST(VexiloException, TheMessageIsMadeOfTextPlacesAndReason) {
  const struct {
    const char16_t* text;
    const char16_t* reason;
    std::vector<std::u16string> placesAdded;  // innermost first, as the readers add them
    const char16_t* message;
  } cases[] = {
      {u"Invalid file.", u"", {}, u"Invalid file."},
      {u"Invalid file.", u"its root is <a>", {}, u"Invalid file. (its root is <a>)"},
      {u"Invalid file.", u"", {u"/xl/a.xml"}, u"Invalid file. (/xl/a.xml)"},
      {u"Invalid file.", u"its root is <a>", {u"/xl/a.xml"}, u"Invalid file. (/xl/a.xml: its root is <a>)"},
      {u"Error reading record", u"short", {u"/xl/a.xml", u"record 0x00EC of sheet 1"},
       u"Error reading record (record 0x00EC of sheet 1: /xl/a.xml: short)"},
      {u"Invalid cell value: \"yes (/no)\"", u"", {u"/xl/worksheets/sheet1.xml"},
       u"Invalid cell value: \"yes (/no)\" (/xl/worksheets/sheet1.xml)"},
      {u"Invalid Row (1048578)", u"", {u"/xl/worksheets/sheet1.xml"},
       u"Invalid Row (1048578) (/xl/worksheets/sheet1.xml)"},
  };
  for (const auto& c : cases) {
    EVexiloException e(c.text, c.reason);
    for (const std::u16string& place : c.placesAdded) e.AddPlace(place);
    EXPECT_EQ(ToUtf8(e.Message()), ToUtf8(c.message));
    EXPECT_EQ(e.what(), ToUtf8(c.message));
    EXPECT_EQ(e.Text(), c.text);
    EXPECT_EQ(e.Reason(), c.reason);
    EXPECT_EQ(std::vector<std::u16string>(e.Places().rbegin(), e.Places().rend()), c.placesAdded);
    EXPECT_FALSE(e.NamesPart());
  }
  auto e = EVexiloCoreException::CreateWithCode(u"Invalid zip file.", 169, u"the data runs past the file");
  e.AddPart(u"/xl/styles.xml");
  EXPECT_TRUE(e.NamesPart());
  EXPECT_EQ(e.ErrorCode(), 169);
  EXPECT_EQ(e.Message(), u"Invalid zip file. (/xl/styles.xml: the data runs past the file)");
  EXPECT_EQ(e.Detail(), u"/xl/styles.xml: the data runs past the file");
}

TEST(Utf, RoundTripsAndReplacesIllFormedInput) {
  const std::u16string text = u"Sõnastik \U0001F600 Tõlked";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  struct Case { std::string bytes; std::u16string expected; };
  const Case cases[] = {
      {"\xC3", u"\uFFFD"},                 // cut short
      {"\xC0\x80", u"\uFFFD"},             // overlong
      {"\xED\xA0\x80", u"\uFFFD"},         // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},     // above U+10FFFF
      {"a\xFF" "b", u"a\uFFFDb"},          // stray byte
      {"\xE2\x82" "A", u"\uFFFDA"},        // broken, then a valid byte
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.expected) << c.bytes.size();
}
