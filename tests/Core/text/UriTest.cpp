/*
 * Checks the helpers for package part names and files: building a relative path between two parts,
 * undoing percent escapes, holding a URI as text, and deleting a file by its UTF-16 name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Core/text/Uri.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

TEST(Uri, MakeRelativeUri) {
  struct Case { std::u16string_view base, target, expected; };
  // The base names a file, so the path starts from its folder: from /xl/worksheets one step up
  // reaches /xl, then drawings/drawing1.xml follows. A base without a folder, or an empty one,
  // counts as the root.
  const Case cases[] = {
      {u"/xl/worksheets/sheet1.xml", u"/xl/drawings/drawing1.xml", u"../drawings/drawing1.xml"},
      {u"/xl/workbook.xml", u"/xl/styles.xml", u"styles.xml"},
      {u"/xl/workbook.xml", u"/xl/workbook.xml", u"workbook.xml"},
      {u"/xl/workbook.xml", u"/docProps/app.xml", u"../docProps/app.xml"},
      {u"a.xml", u"/b.xml", u"b.xml"},
      {u"", u"/b.xml", u"b.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeRelativeUri(c.base, c.target), c.expected) << ToUtf8(c.target);
}

TEST(Uri, UriUnescape) {
  struct Case { std::u16string_view text, expected; };
  // Malformed escapes stay in the text as they are and raise no error.
  const Case cases[] = {
      {u"/xl/media/image1.png", u"/xl/media/image1.png"},
      {u"/xl/a%20b.xml", u"/xl/a b.xml"},
      {u"%41%2f", u"A/"},
      {u"/xl/T%C3%B5lked.xml", u"/xl/Tõlked.xml"},  // UTF-8 escapes are one character
      {u"%E2%82%AC", u"€"},
      {u"%FC", u"ü"},                               // not UTF-8: the character of the code
      {u"%C3", u"\u00C3"},                          // cut short
      {u"100%", u"100%"},
      {u"%4", u"%4"},
      {u"%zz%", u"%zz%"},
  };
  for (const Case& c : cases) EXPECT_EQ(UriUnescape(c.text), c.expected) << ToUtf8(c.text);
  TUri uri = TUri::Create(u"/xl/workbook.xml");
  EXPECT_EQ(uri.ToString(), u"/xl/workbook.xml");
  EXPECT_EQ(uri.Kind, 0);
  uri.Clear();
  EXPECT_EQ(uri.ToString(), u"");
}

TEST(Uri, DeleteFileNamed) {
  // The process id keeps test runs going on at the same time from deleting each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("tabrovik-delete-test-" + std::to_string(getpid()) + ".txt");
  std::ofstream(path) << "x";
  EXPECT_TRUE(DeleteFileNamed(FromUtf8(path.string())));
  EXPECT_FALSE(std::filesystem::exists(path));
  // Deleting a file that is already gone reports false and does not throw.
  EXPECT_FALSE(DeleteFileNamed(FromUtf8(path.string())));
}
