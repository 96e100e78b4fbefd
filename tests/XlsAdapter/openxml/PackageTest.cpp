#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

constexpr std::u16string_view kOfficeDocument =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::u16string_view kWorksheet =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr std::u16string_view kHyperlink =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::u16string_view kWorkbookType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::u16string_view kSheetType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// A zip of the given entries, written as they are.
std::string ZipOf(const std::vector<std::pair<std::u16string, std::string>>& entries) {
  TMemoryStream stream;
  TZippyWriter zip;
  zip.Open(stream);
  for (const auto& [name, data] : entries) {
    TStream& entry = zip.AddEntryUndated(name, TZippyWriter::kMethodByName);
    WriteStreamBuffer(entry, data.data(), int64_t(data.size()));
  }
  zip.Close();
  return BytesOf(stream);
}

const std::string kTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"></Default>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"wb\"/></Types>";

std::string Rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
         "</Relationships>";
}

std::string ReadAll(TStream& stream) {
  std::string out;
  char buffer[4096];
  for (int64_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  return out;
}

}  // namespace

TEST(PackageNames, MapPartNamesToZipNames) {
  struct Case {
    std::u16string part, zip, rels, extension;
  };
  const Case cases[] = {
      {u"/xl/workbook.xml", u"xl/workbook.xml", u"xl/_rels/workbook.xml.rels", u"xml"},
      {u"/xl/worksheets/sheet1.xml", u"xl/worksheets/sheet1.xml", u"xl/worksheets/_rels/sheet1.xml.rels", u"xml"},
      {u"", u"", u"_rels/.rels", u""},
      {u"/a.PNG", u"a.PNG", u"_rels/a.PNG.rels", u"PNG"},
      {u"/noext", u"noext", u"_rels/noext.rels", u"/noext"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartNameToZipName(c.part), c.zip);
    EXPECT_EQ(RelsPartName(c.part), c.rels);
    EXPECT_EQ(PartExtension(c.part), c.extension);
  }
  EXPECT_EQ(EnsureLeadingSlash(u"xl/a.xml"), u"/xl/a.xml");
  EXPECT_EQ(EnsureLeadingSlash(u"/xl/a.xml"), u"/xl/a.xml");
}

TEST(PackageReader, OpensPartsWithTheirTypesAndRelationships) {
  for (const char* rootTarget : {"xl/workbook.xml", "/xl/workbook.xml"}) {
    const std::string bytes = ZipOf({
        {u"[Content_Types].xml", kTypes},
        {u"_rels/.rels", Rels("<Relationship Id=\"rId1\" Type=\"" + ToUtf8(kOfficeDocument) + "\" Target=\"" +
                              rootTarget + "\"/>")},
        {u"xl/workbook.xml", "<workbook/>"},
        {u"xl/_rels/workbook.xml.rels",
         Rels("<Relationship Id=\"rId1\" Type=\"" + ToUtf8(kWorksheet) +
              "\" Target=\"worksheets/sheet1.xml\"></Relationship>"
              "<Relationship Id=\"rId2\" Type=\"" + ToUtf8(kHyperlink) +
              "\" Target=\"http://x.ee/\" TargetMode=\"External\"/>"
              "<Relationship Id=\"rId3\" Type=\"" + ToUtf8(kHyperlink) +
              "\" Target=\"http://y.ee/\" TargetMode=\"external\"/>")},
        {u"xl/styles.xml", "<styleSheet/>"},
        {u"xl/media/image1.png", "\x89PNG"},
        {u"xl/theme/theme1.bin", "?"},
    });
    auto stream = StreamOf(bytes);
    TPackageReader package(*stream);
    EXPECT_EQ(package.GetRootRelationshipTarget(kOfficeDocument), u"/xl/workbook.xml");
    EXPECT_EQ(package.GetRootRelationshipTarget(u"none"), u"");

    auto workbook = package.OpenPart(u"/xl/workbook.xml");
    EXPECT_EQ(workbook->ContentType(), u"wb");
    EXPECT_EQ(ReadAll(workbook->Stream()), "<workbook/>");
    EXPECT_EQ(workbook->GetRelationshipById(u"rId1").Target, u"worksheets/sheet1.xml");
    const auto links = workbook->GetRelationshipsByType(kHyperlink);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_TRUE(links[0].IsExternal);
    EXPECT_FALSE(links[1].IsExternal);
    EXPECT_EQ(MessageOf([&] { workbook->GetRelationshipById(u"rId9"); }), u"Key not found in uDictionary");

    auto styles = package.OpenPart(u"/xl/styles.xml");
    EXPECT_EQ(styles->ContentType(), u"application/xml");
    EXPECT_EQ(package.GetContentType(u"/xl/media/image1.png"), u"image/png");
    // Extensions, as part names, compare without regard to case.
    EXPECT_EQ(package.GetContentType(u"/xl/media/image1.PNG"), u"image/png");
    // Listed but without a content type: it fails only when opened.
    EXPECT_TRUE(package.PartExists(u"/xl/theme/theme1.bin"));
    EXPECT_EQ(MessageOf([&] { package.OpenPart(u"/xl/theme/theme1.bin"); }),
              u"File doesn't have a valid content-type (the content types give none for the part /xl/theme/theme1.bin)");
    EXPECT_EQ(MessageOf([&] { package.OpenPart(u"/xl/missing.xml"); }), u"Key not found in uDictionary");

    // A part without relationships has an empty set, read from the zip only once.
    const int32_t before = package.RelationshipPartsRead();
    EXPECT_EQ(package.GetRelationships(u"/xl/styles.xml").Count(), 0);
    EXPECT_EQ(package.GetRelationships(u"/xl/styles.xml").Count(), 0);
    EXPECT_EQ(package.GetRelationships(u"/xl/workbook.xml").Count(), 3);
    EXPECT_EQ(package.RelationshipPartsRead(), before);
  }
}

// Part names compare without regard to ASCII case: a relationship or a content type override may
// name a part in other letters than its zip entry (a producer that wrote "Chart1.xml" for the entry
// "chart1.xml"). A name written as the entry is found first.
TEST(PackageReader, FindsPartsWithoutRegardToCase) {
  const std::string bytes = ZipOf({
      {u"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/XL/Charts/Chart1.XML\" ContentType=\"chart\"/>"
       "<Override PartName=\"/xl/charts/chart2.xml\" ContentType=\"lower\"/>"
       "<Override PartName=\"/xl/charts/CHART2.xml\" ContentType=\"upper\"/></Types>"},
      {u"xl/charts/chart1.xml", "<one/>"},
      {u"xl/charts/_rels/chart1.xml.rels",
       Rels("<Relationship Id=\"rId1\" Type=\"t\" Target=\"../drawings/Drawing1.xml\"/>")},
      {u"xl/charts/chart2.xml", "<two/>"},
      {u"xl/charts/CHART2.xml", "<TWO/>"},
  });
  auto stream = StreamOf(bytes);
  TPackageReader package(*stream);
  struct Case {
    std::u16string Name;
    std::string Data, ContentType;
  };
  const Case cases[] = {
      {u"/xl/charts/chart1.xml", "<one/>", "chart"},
      {u"/XL/CHARTS/CHART1.XML", "<one/>", "chart"},
      {u"/xl/Charts/Chart1.xml", "<one/>", "chart"},
      {u"/xl/charts/chart2.xml", "<two/>", "lower"},  // each as written, where both are there
      {u"/xl/charts/CHART2.xml", "<TWO/>", "upper"},
      {u"/xl/charts/Chart2.xml", "<two/>", "lower"},  // else the first listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    ASSERT_TRUE(package.PartExists(c.Name));
    auto part = package.OpenPart(c.Name);
    EXPECT_EQ(ReadAll(part->Stream()), c.Data);
    EXPECT_EQ(ToUtf8(part->ContentType()), c.ContentType);
  }
  // The relationships part is found the same way.
  EXPECT_EQ(package.GetRelationships(u"/XL/charts/Chart1.xml").Count(), 1);
  EXPECT_FALSE(package.PartExists(u"/xl/charts/chart3.xml"));
  EXPECT_EQ(MessageOf([&] { package.OpenPart(u"/xl/charts/chart3.xml"); }), u"Key not found in uDictionary");
}

// The content types part is found as any other part is: "[Content_Types].Xml" is the same part.
TEST(PackageReader, FindsTheContentTypesPartWithoutRegardToCase) {
  for (const std::u16string name : {u"[Content_Types].Xml", u"[CONTENT_TYPES].XML", u"[content_types].xml"}) {
    SCOPED_TRACE(ToUtf8(name));
    const std::string bytes = ZipOf({{name, kTypes},
                                     {u"_rels/.RELS", Rels("<Relationship Id=\"rId1\" Type=\"" + ToUtf8(kOfficeDocument) +
                                                          "\" Target=\"xl/workbook.xml\"/>")},
                                     {u"xl/workbook.xml", "<workbook/>"},
                                     {u"xl/media/image1.png", "png"}});
    auto stream = StreamOf(bytes);
    TPackageReader package(*stream);
    EXPECT_EQ(ToUtf8(package.GetRootRelationshipTarget(kOfficeDocument)), "/xl/workbook.xml");
    EXPECT_EQ(ToUtf8(package.OpenPart(u"/xl/workbook.xml")->ContentType()), "wb");
    EXPECT_EQ(ToUtf8(package.GetContentType(u"/XL/MEDIA/IMAGE1.PNG")), "image/png");
  }
}

TEST(PackageReader, RejectsMalformedPackageParts) {
  struct Case {
    const char* what;
    std::string types;
    std::string rels;
    std::u16string message;
  };
  // Each names the part it was reading and what was wrong; a key given twice becomes the file error.
  const Case cases[] = {
      {"a content-types root that is not Types", "<Typez/>", Rels(""),
       u"Invalid file. (/[Content_Types].xml: its root is <Typez>, not <Types>)"},
      {"an unknown element in the content types", "<Types><Default Extension=\"xml\" ContentType=\"x\"/><Foo/></Types>",
       Rels(""), u"Invalid file. (/[Content_Types].xml: <Foo> stands among its content types)"},
      {"a second Default for an extension",
       "<Types><Default Extension=\"xml\" ContentType=\"x\"/><Default Extension=\"xml\" ContentType=\"y\"/></Types>",
       Rels(""), u"Error reading Excel records. File invalid (/[Content_Types].xml: Duplicated key in uDictionary)"},
      {"a relationships root that is not Relationships", kTypes, "<Relations/>",
       u"Invalid file. (/xl/_rels/workbook.xml.rels: its root is <Relations>, not <Relationships>)"},
      {"an unknown element among relationships", kTypes, Rels("<Other/>"),
       u"Invalid file. (/xl/_rels/workbook.xml.rels: <Other> stands among its relationships)"},
      {"a repeated relationship id", kTypes,
       Rels("<Relationship Id=\"a\" Target=\"x\"/><Relationship Id=\"a\" Target=\"y\"/>"),
       u"Error reading Excel records. File invalid (/xl/_rels/workbook.xml.rels: Duplicated key in uDictionary)"},
      {"malformed XML", kTypes, "<Relationships><Relationship Id=\"a\" Target=\"x\"",
       u"Invalid XML file. (/xl/_rels/workbook.xml.rels: it ends inside a tag)"},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        ZipOf({{u"[Content_Types].xml", c.types}, {u"xl/_rels/workbook.xml.rels", c.rels}, {u"xl/workbook.xml", "<w/>"}});
    EXPECT_EQ(MessageOf([&] {
                auto stream = StreamOf(bytes);
                TPackageReader package(*stream);
                package.OpenPart(u"/xl/workbook.xml");
              }),
              c.message)
        << c.what;
  }
  // An empty-element Relationships root is an empty set.
  auto stream = StreamOf(ZipOf({{u"[Content_Types].xml", kTypes}, {u"_rels/.rels", "<Relationships/>"}}));
  TPackageReader package(*stream);
  EXPECT_EQ(package.GetRelationships(u"").Count(), 0);
  // No content types at all, and no zip at all.
  EXPECT_EQ(MessageOf([] {
              auto s = StreamOf(ZipOf({{u"xl/workbook.xml", "<w/>"}}));
              TPackageReader p(*s);
              p.OpenPart(u"/xl/workbook.xml");
            }),
            u"Error reading Excel records. File invalid (the package has no part [Content_Types].xml)");
  EXPECT_EQ(MessageOf([] {
              auto s = StreamOf("not a package, only some plain text of a few dozen bytes");
              TPackageReader p(*s);
            }),
            u"Invalid zip file. (no end record of a zip directory ends the file)");
}

TEST(PackageWriter, WritesRelationshipsAndContentTypesLast) {
  TMemoryStream stream;
  {
    TPackageWriter package(stream);
    package.AddRelationship(u"", u"xl/workbook.xml", u"rId1", kOfficeDocument, false);
    auto write = [&](std::u16string_view name, std::u16string_view type, const std::string& data) {
      auto part = package.CreatePart(name, type);
      WriteStreamBuffer(part->Stream(), data.data(), int64_t(data.size()));
    };
    write(u"/xl/workbook.xml", kWorkbookType, "<workbook/>");
    package.AddRelationship(u"/xl/workbook.xml", u"worksheets/sheet1.xml", u"rId1", kWorksheet, false);
    package.AddRelationship(u"/xl/worksheets/sheet1.xml", u"http://x.ee/?a=1&b=2", u"rId1", kHyperlink, true);
    write(u"/xl/worksheets/sheet1.xml", kSheetType, "<worksheet/>");
    write(u"/xl/media/image1.png", u"image/png", "\x89PNG");
    write(u"/xl/media/image2.png", u"image/png", "\x89PNG");
    write(u"/xl/media/image3.png", u"image/x-png", "\x89PNG");
    write(u"/xl/media/image4.PNG", u"image/png", "\x89PNG");
    write(u"/docProps/app.xml", u"application/xml", "<Properties/>");
    package.Close();
  }
  const std::string bytes = BytesOf(stream);
  const auto path = WriteTempFile("package.xlsx", bytes);
  EXPECT_EQ(RunCommand("unzip -tq " + path.string() + " > /dev/null"), 0);
  const auto folder = path.parent_path() / "package";
  std::filesystem::remove_all(folder);
  ASSERT_EQ(RunCommand("unzip -q -o " + path.string() + " -d " + folder.string()), 0);
  EXPECT_EQ(RunCommand("xmllint --noout '" + (folder / "[Content_Types].xml").string() + "' " +
                       (folder / "_rels/.rels").string() + " " + (folder / "xl/_rels/workbook.xml.rels").string()),
            0);

  auto in = StreamOf(bytes);
  TZippyReader zip;
  zip.Open(*in);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < zip.Entries().Count(); ++i) names.push_back(zip.Entries().GetItem(i).Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"xl/workbook.xml", u"xl/worksheets/sheet1.xml", u"xl/media/image1.png",
                                                u"xl/media/image2.png", u"xl/media/image3.png", u"xl/media/image4.PNG",
                                                u"docProps/app.xml", u"_rels/.rels", u"xl/_rels/workbook.xml.rels",
                                                u"xl/worksheets/_rels/sheet1.xml.rels", u"[Content_Types].xml"}));
  auto types = zip.OpenEntry(u"[Content_Types].xml");
  EXPECT_EQ(ReadAll(*types),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\" />"
            "<Default Extension=\"xml\" ContentType=\"application/xml\" />"
            "<Default Extension=\"png\" ContentType=\"image/png\" />"
            "<Default Extension=\"PNG\" ContentType=\"image/png\" />"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ToUtf8(kWorkbookType) + "\" />"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ToUtf8(kSheetType) + "\" />"
            "<Override PartName=\"/xl/media/image3.png\" ContentType=\"image/x-png\" /></Types>");

  // The package reads back through the package reader.
  auto again = StreamOf(bytes);
  TPackageReader package(*again);
  EXPECT_EQ(package.GetRootRelationshipTarget(kOfficeDocument), u"/xl/workbook.xml");
  auto sheet = package.OpenPart(u"/xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet->ContentType(), kSheetType);
  const TRelationship link = sheet->GetRelationshipById(u"rId1");
  EXPECT_EQ(link, (TRelationship{u"rId1", u"http://x.ee/?a=1&b=2", std::u16string(kHyperlink), true}));
  EXPECT_FALSE(package.GetRelationshipById(u"/xl/workbook.xml", u"rId1").IsExternal);
}

TEST(PackageWriter, APartWithoutRelationshipsMakesTwoEntries) {
  TMemoryStream stream;
  {
    TPackageWriter package(stream);
    package.CreatePart(u"/a.xml", u"application/xml");
  }
  auto in = StreamOf(BytesOf(stream));
  TZippyReader zip;
  zip.Open(*in);
  ASSERT_EQ(zip.Entries().Count(), 2);
  EXPECT_EQ(zip.Entries().GetItem(1).Name, u"[Content_Types].xml");
}

// Every real workbook: each listed part opens and reads to its end (so its CRC is checked), each XML
// part reads tag by tag, and each part's relationships load.
TEST(PackageReader, ReadsEveryPartOfRealWorkbooks) {
  int packages = 0, parts = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(VEXILO_FIXTURES_DIR "/real")) {
    if (file.path().extension() != ".xlsx") continue;
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto stream = StreamOf(bytes);
    SCOPED_TRACE(file.path().string());
    if (bytes.rfind("PK", 0) != 0) {
      // An encrypted workbook is a compound file, not a zip.
      EXPECT_EQ(MessageOf([&] { TPackageReader package(*stream); }),
                u"Invalid zip file. (no end record of a zip directory ends the file)");
      continue;
    }
    TPackageReader package(*stream);
    ++packages;
    EXPECT_FALSE(package.GetRootRelationshipTarget(kOfficeDocument).empty());
    TZippyReader zip;
    zip.Open(*stream);
    for (int32_t i = 0; i < zip.Entries().Count(); ++i) {
      const std::u16string part = u"/" + zip.Entries().GetItem(i).Name;
      if (part.back() == u'/' || part == u"/[Content_Types].xml") continue;
      ASSERT_NO_THROW({
        auto reader = package.OpenPart(part);
        package.GetRelationships(part);
        const std::u16string extension = PartExtension(part);
        if (extension == u"xml" || extension == u"rels" || extension == u"vml") {
          TXmlReader xml(reader->Stream());
          while (xml.NextTag()) {
            xml.GetAttributes();
          }
        } else {
          ReadAll(reader->Stream());
        }
      }) << ToUtf8(part);
      ++parts;
    }
  }
  EXPECT_GT(packages, 100);
  EXPECT_GT(parts, 1000);
}

// Every part opened from a package counts towards what the package may inflate to in all (2 GiB),
// by the size its entry declares: a part of 200 MiB opens ten times, and the eleventh opening is
// refused with the engine's file error before a byte of it is inflated.
TEST(PackageReader, WhatAPackageInflatesToInAllIsBounded) {
  TMemoryStream archive;
  {
    TZippyWriter zip;
    zip.Open(archive);
    const std::string types = "<Types><Default Extension=\"bin\" ContentType=\"application/octet-stream\"/></Types>";
    WriteStreamBuffer(zip.AddEntryUndated(u"[Content_Types].xml", 8), types.data(), int64_t(types.size()));
    TStream& big = zip.AddEntryUndated(u"big.bin", 8);
    const std::string megabyte(1 << 20, '\0');
    for (int i = 0; i < 200; ++i) WriteStreamBuffer(big, megabyte.data(), int64_t(megabyte.size()));
    zip.Close();
  }
  EXPECT_LT(archive.GetSize(), 1 << 20);
  TPackageReader package(archive);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(package.OpenPart(u"/big.bin")->Stream().GetSize(), 200 << 20) << i;
  try {
    package.OpenPart(u"/big.bin");
    ADD_FAILURE() << "an eleventh opening of 200 MiB was allowed";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecords));
  }
}

namespace {

// Sets what the central directory of a zip says each entry inflates to (the entries' data stay as
// they are), entry by entry in directory order.
std::string WithDeclaredSizes(std::string zip, const std::vector<uint32_t>& sizes) {
  size_t entry = 0;
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos && entry < sizes.size();
       at = zip.find("PK\x01\x02", at + 4), ++entry) {
    for (int b = 0; b < 4; ++b) zip[at + 24 + size_t(b)] = char((sizes[entry] >> (8 * b)) & 0xFF);
  }
  return zip;
}

}  // namespace

// A package whose directory declares more than 2 GiB in all (a few megabytes of deflated pictures
// can) is refused when it is opened, before any part is inflated: nine pictures declared as 240 MiB
// each, their data a few bytes. Eight of them (1,920 MiB) pass; reading one then finds the lie
// about its data. A package that declares less than its data inflates to is refused when the data
// passes what was declared (the zip reader's tests), and every opening still counts (above).
TEST(PackageReader, APackageDeclaringMoreThanTheLimitIsRefusedBeforeInflating) {
  const std::string types = "<Types><Default Extension=\"png\" ContentType=\"image/png\"/></Types>";
  for (const int pictures : {8, 9}) {
    SCOPED_TRACE(pictures);
    std::vector<std::pair<std::u16string, std::string>> entries = {{u"[Content_Types].xml", types}};
    std::vector<uint32_t> sizes = {uint32_t(types.size())};
    for (int i = 1; i <= pictures; ++i) {
      entries.push_back({u"xl/media/image" + FromUtf8(std::to_string(i)) + u".png", "png"});
      sizes.push_back(240u << 20);
    }
    const std::string bytes = WithDeclaredSizes(ZipOf(entries), sizes);
    auto stream = StreamOf(bytes);
    if (pictures == 9) {
      try {
        TPackageReader package(*stream);
        ADD_FAILURE() << "a package declaring 2,160 MiB was opened";
      } catch (const EVexiloXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecords));
        EXPECT_EQ(e.Message(), u"Error reading Excel records. File invalid (the zip directory declares 2264924225 bytes "
                               u"in all, more than a package may hold (2147483648))");
      }
      continue;
    }
    TPackageReader package(*stream);
    EXPECT_EQ(MessageOf([&] { ReadAll(package.OpenPart(u"/xl/media/image1.png")->Stream()); }),
              u"Invalid zip file. (the stored entry xl/media/image1.png declares two sizes)");
  }
}

// The reader of a part names it as a place of the error it raises: only the innermost part that was
// being read, around what was wrong and keeping the error's class and code; a value the part holds
// that cannot be read becomes the file-invalid error; the engine's own faults pass as they are.
TEST(PackageReader, ARefusalNamesTheInnermostPartBeingReadAndKeepsItsClass) {
  try {
    ReadingPart(u"/xl/worksheets/sheet1.xml", [] {
      ReadingPart(u"/xl/drawings/drawing1.xml",
                  [] { throw ETokenException(u"Error reading record", int32_t(XlsErr::ErrorReadingRecord), u"x"); });
    });
    FAIL() << "nothing raised";
  } catch (const ETokenException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecord));
    EXPECT_EQ(e.Places(), std::vector<std::u16string>{u"/xl/drawings/drawing1.xml"});
    EXPECT_EQ(e.Message(), u"Error reading record (/xl/drawings/drawing1.xml: x)");
  }
  try {
    ReadingPart(u"/xl/styles.xml", [] { throw EConvertError(u"'1 (/2)' is not a valid integer value"); });
    FAIL() << "nothing raised";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecords));
    EXPECT_EQ(e.Reason(), u"'1 (/2)' is not a valid integer value");
    EXPECT_EQ(e.Message(),
              u"Error reading Excel records. File invalid (/xl/styles.xml: '1 (/2)' is not a valid integer value)");
  }
  // An error whose own text has brackets (a number it names, a value it quotes) keeps them: the part
  // follows them.
  try {
    ReadingPart(u"/xl/worksheets/sheet1.xml", [] { RaiseXlsError(XlsErr::InvalidRow, {1048578}); });
    FAIL() << "nothing raised";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::InvalidRow));
    EXPECT_EQ(e.Message(), u"Invalid Row (1048578) (/xl/worksheets/sheet1.xml)");
  }
  try {
    ReadingPart(u"/xl/styles.xml", [] { throw EVexiloException(u"Invalid value \"a (/b)\""); });
    FAIL() << "nothing raised";
  } catch (const EVexiloException& e) {
    EXPECT_EQ(e.Message(), u"Invalid value \"a (/b)\" (/xl/styles.xml)");
  }
  EXPECT_THROW(ReadingPart(u"/xl/styles.xml", [] { throw EAssertionFailed(u"broken"); }), EAssertionFailed);
}
