// Kept XML: markup-compatibility wrappers resolved to their Fallback, the rest kept as written.
#include <gtest/gtest.h>

#include "XlsAdapter/xlsx/kept/FutureStorage.h"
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

// Relationship ids are the values of attributes in the relationships namespace, by the prefix in
// scope or one the text declares; the same letters in text, comments or other attributes are none.
TEST(FutureStorage, RelationshipIdsAreFoundAndReplacedOnlyInAttributes) {
  const std::u16string rels = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  struct Case {
    std::u16string Text, Scope;
    std::vector<std::u16string> Ids;
    std::u16string Replaced;
  } cases[] = {
      {u"<a r:id=\"rId1\"><b r:embed='rId2' r:id=\"rId1\"/></a>",
       u"r",
       {u"rId1", u"rId2"},
       u"<a r:id=\"[rId1]\"><b r:embed='[rId2]' r:id=\"[rId1]\"/></a>"},
      {u"<a r:id=\"rId1\"/>", u"", {}, u"<a r:id=\"rId1\"/>"},
      {u"<a xmlns:q=\"" + rels +
           u"\" q:id = \"x\"><!-- <c r:id=\"no\"/> -->r:id=\"text\"<![CDATA[<d q:id=\"no\"/>]]></a>",
       u"",
       {u"x"},
       u"<a xmlns:q=\"" + rels +
           u"\" q:id = \"[x]\"><!-- <c r:id=\"no\"/> -->r:id=\"text\"<![CDATA[<d q:id=\"no\"/>]]></a>"},
      {u"<a rr:id=\"1\" id=\"2\" x:r=\"3\"></a>", u"r", {}, u"<a rr:id=\"1\" id=\"2\" x:r=\"3\"></a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    EXPECT_EQ(RelationshipIds(c.Text, c.Scope), c.Ids);
    EXPECT_EQ(NamesRelationship(c.Text, c.Scope), !c.Ids.empty());
    EXPECT_EQ(ReplaceRelationshipIds(c.Text, c.Scope,
                                     [](std::u16string_view id) { return u"[" + std::u16string(id) + u"]"; }),
              c.Replaced);
  }
}

}  // namespace
}  // namespace Vexilo
