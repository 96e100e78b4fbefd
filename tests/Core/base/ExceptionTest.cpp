#include <gtest/gtest.h>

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
