// Kept XML: markup-compatibility wrappers resolved to their Fallback, the rest kept as written.
#include <gtest/gtest.h>

#include "XlsAdapter/xlsx/FutureStorage.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace testing;

const std::u16string kMc = u"xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

TEST(FutureStorage, NormalizeXmlKeepsTheFallbackOfEachAlternateContent) {
  const std::u16string choice = u"<mc:Choice Requires=\"x14\"><x14:new xmlns:x14=\"urn:x14\"/></mc:Choice>";
  struct Case {
    std::u16string text, expected;
  } cases[] = {
      {u"", u""},
      // Without AlternateContent, character for character (spaces, comments, entities included).
      {u"<ext uri=\"a\" >  <b x='1'>t &amp; u<!-- c --></b></ext>", u"<ext uri=\"a\" >  <b x='1'>t &amp; u<!-- c --></b></ext>"},
      {u"<ext " + kMc + u"><mc:AlternateContent>" + choice + u"<mc:Fallback><b/></mc:Fallback></mc:AlternateContent></ext>",
       u"<ext " + kMc + u"><b/></ext>"},
      // Only a Choice: nothing in its place.
      {u"<ext " + kMc + u"><mc:AlternateContent>" + choice + u"</mc:AlternateContent><c/></ext>", u"<ext " + kMc + u"><c/></ext>"},
      // Two in a row, and one empty.
      {u"<e " + kMc + u"><mc:AlternateContent><mc:Fallback>1</mc:Fallback></mc:AlternateContent>"
       u"<mc:AlternateContent/><mc:AlternateContent><mc:Fallback>2</mc:Fallback></mc:AlternateContent></e>",
       u"<e " + kMc + u">12</e>"},
      {u"<e " + kMc + u"><mc:AlternateContent/><f a=\"1\"/>tail</e>", u"<e " + kMc + u"><f a = \"1\" />tail</e>"},
      // Without a prefix it is not recognised.
      {u"<e><AlternateContent><Choice/></AlternateContent></e>", u"<e><AlternateContent><Choice/></AlternateContent></e>"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeXml(c.text), c.expected) << ToUtf8(c.text);
}

TEST(FutureStorage, KeptElementsAreNormalizedAndEmptyOnesIgnored) {
  TFutureStorage storage;
  AddFutureStorage(storage, u"");
  EXPECT_TRUE(storage.empty());
  TXmlUnderTest t("<r " + ToUtf8(kMc) + "><ext><mc:AlternateContent><mc:Fallback><k/></mc:Fallback></mc:AlternateContent></ext><n/></r>");
  ASSERT_TRUE(t.Reader->NextTag());
  KeepElement(*t.Reader, storage);
  ASSERT_EQ(storage.size(), 1u);
  EXPECT_EQ(storage[0].find(u"AlternateContent"), std::u16string::npos) << ToUtf8(storage[0]);
  EXPECT_NE(storage[0].find(u"<k/>"), std::u16string::npos) << ToUtf8(storage[0]);
  EXPECT_EQ(t.Reader->ElementNameUtf8(), "n");
}

}  // namespace
}  // namespace Vexilo
