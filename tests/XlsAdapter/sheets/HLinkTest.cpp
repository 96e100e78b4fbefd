// Hyperlinks: the HLINK object both ways (what the writer builds, xlrd reads), the objects other
// writers make, damaged lengths, tooltips, and how links follow the cells of their sheet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/HLinkList.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"

namespace Vexilo {
namespace {

using testing::A1;
using testing::Block;
using testing::Bytes;
using testing::TRangeSheet;

// Tests hyperlink records and the list that holds them, from building through saving and loading
// to edits of the sheet's cells. Link properties become a record through CreateForRange, a sheet
// saves it, and a second sheet or xlrd reads the bytes back for comparison. Bodies put together
// byte by byte cover objects with foreign, damaged or unknown parts. The later tests change a
// THLinkList directly and compare its ranges as one text in list order, so a lost, shifted or
// reordered link shows as a text difference.
THyperLink Link(THyperLinkType type, std::u16string text, std::u16string mark = u"", std::u16string description = u"",
                std::u16string frame = u"", std::u16string hint = u"") {
  THyperLink link;
  link.LinkType = type;
  link.Text = std::move(text);
  link.TextMark = std::move(mark);
  link.Description = std::move(description);
  link.TargetFrame = std::move(frame);
  link.Hint = std::move(hint);
  return link;
}

// The link's records as a sheet writes them, read back by a sheet.
THyperLink WrittenAndRead(const THyperLink& link, const TXlsCellRange& range = Block("B2:C3")) {
  TRangeSheet sheet;
  sheet.Sheet.Hyperlinks.Add(THLinkRecord::CreateForRange(range, link));
  std::vector<std::pair<int32_t, Bytes>> records;
  // Both kinds of record are kept in saved order, because a tooltip loads only behind the HLINK it
  // belongs to.
  for (auto& record : sheet.Saved())
    if (record.first == kHLinkRecordId || record.first == kScreenTipRecordId) records.push_back(record);
  TRangeSheet back;
  back.Load(records);
  THyperLink read;
  // ASSERT_EQ cannot be used in a function that returns a value, so the count is tested again
  // before indexing. With a wrong count the test has already failed and the caller gets a
  // default-made link.
  EXPECT_EQ(back.Sheet.Hyperlinks.Count(), 1);
  if (back.Sheet.Hyperlinks.Count() == 1) {
    back.Sheet.Hyperlinks[0].GetProperties(read);
    EXPECT_EQ(back.Sheet.Hyperlinks[0].GetCellRange(), range);
  }
  return read;
}

struct LinkCase {
  const char* Name;
  THyperLink Link;
  const char* Xlrd;  // type|url_or_path|desc|textmark|target|quicktip as xlrd reads them (8-bit paths as bytes)
};

// Two tests share these cases, so a new one needs both its properties and the text xlrd gives for
// them.
std::vector<LinkCase> LinkCases() {
  using T = THyperLinkType;
  return {
      {"url", Link(T::hl_URL, u"https://example.com/a?b=c", u"part", u"Example", u"_blank", u"Go there"),
       "url|https://example.com/a?b=c|Example|part|_blank|Go there"},
      {"url alone", Link(T::hl_URL, u"mailto:x@example.com"), "url|mailto:x@example.com|None|None|None|None"},
      {"relative file two up", Link(T::hl_LocalFile, u"..\\..\\data\\book.xls", u"Sheet1!A1"),
       "local file|..\\..\\data\\book.xls|None|Sheet1!A1|None|None"},
      {"rooted file", Link(T::hl_LocalFile, u"C:\\reports\\q1.xls"), "local file|C:\\reports\\q1.xls|None|None|None|None"},
      {"file path beyond 8 bits", Link(T::hl_LocalFile, u"..\\..\\Данные\\книга €.xls"),
       // xlrd gives the UTF-16 path alone, which holds no parent prefixes.
       "local file|Данные\\книга €.xls|None|None|None|None"},
      {"unc", Link(T::hl_UNC, u"\\\\server\\share\\f.xls", u"", u"Shared"), "unc|\\\\server\\share\\f.xls|Shared|None|None|None"},
      {"this workbook", Link(T::hl_CurrentWorkbook, u"", u"'My Sheet'!B7", u"", u"", u"Tip"),
       "workbook|None|None|'My Sheet'!B7|None|Tip"},
  };
}

TEST(HLink, EveryKindOfLinkIsWrittenAndReadBack) {
  for (const LinkCase& c : LinkCases()) {
    // The trace also names the case when a check inside WrittenAndRead fails.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(WrittenAndRead(c.Link), c.Link);
  }
}

TEST(HLink, XlrdReadsTheLinksAsWritten) {
  TWorkbook workbook;
  workbook.NewFile(1, 0);
  const std::vector<LinkCase> cases = LinkCases();
  // Case i covers row i, columns 1 to 2, which ties each line xlrd prints to its case and keeps
  // the ranges apart.
  for (size_t i = 0; i < cases.size(); ++i)
    workbook.Sheets[0]->Hyperlinks.Add(
        THLinkRecord::CreateForRange(TXlsCellRange::Create(int32_t(i), 1, int32_t(i), 2), cases[i].Link));
  // An 8-bit path arrives as bytes and must be decoded before the join; Latin-1 accepts every byte
  // value. Fields that are not set print as None.
  const std::string read = testing::XlrdOf(
      workbook,
      "for h in book.sheet_by_index(0).hyperlink_list:\n"
      "    print(h.frowx, h.lrowx, h.fcolx, h.lcolx, '|'.join(\n"
      "          v.decode('latin-1') if isinstance(v, bytes) else str(v) for v in\n"
      "          (h.type, h.url_or_path, h.desc, h.textmark, h.target, h.quicktip)))\n");
  std::string expected;
  for (size_t i = 0; i < cases.size(); ++i)
    expected += std::to_string(i) + " " + std::to_string(i) + " 1 2 " + cases[i].Xlrd + "\n";
  EXPECT_EQ(read, expected);
}

TEST(HLink, AFileLinkStoresTheParentCountAndBothPathsWhenNeeded) {
  struct Case {
    std::u16string Text;
    // Only the leading "..\" steps are counted and removed. "..\x\..\y.xls" counts 1, and the
    // later ".." stays in the path.
    uint16_t Ups;
    std::string Narrow;  // the 8-bit path
    bool Wide;           // the path again in UTF-16
  } cases[] = {
      {u"..\\..\\data\\book.xls", 2, "data\\book.xls", false},
      {u"..\\..\\Данные.xls", 2, "??????.xls", true},
      {u"book.xls", 0, "book.xls", false},
      {u"..\\x\\..\\y.xls", 1, "x\\..\\y.xls", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Narrow));
    const auto link = THLinkRecord::CreateForRange(Block("A1"), Link(THyperLinkType::hl_LocalFile, c.Text));
    // GetLinkData starts at the class id; the 8 bytes of the cell range that precede it in the
    // record are not part of it.
    const Bytes object = link->GetLinkData();
    // Class id, version, flags, then the file moniker's class id and body.
    const size_t moniker = 16 + 4 + 4 + 16;
    // Stops the test before the reads below could run past a short object. The count takes 2 bytes
    // and the path length 4, hence the 6.
    ASSERT_GT(object.size(), moniker + 6);
    EXPECT_EQ(GetUInt16At(object, moniker), c.Ups);
    const uint32_t narrowLength = GetUInt32At(object, moniker + 2);
    // The stored length counts the closing zero, so "book.xls" is stored with length 9.
    EXPECT_EQ(std::string(object.begin() + moniker + 6, object.begin() + int64_t(moniker + 6 + narrowLength)),
              c.Narrow + std::string(1, '\0'));
    // 24 bytes lie between the 8-bit path and the size field of the wide part. For "book.xls" the
    // field is at 40 + 6 + 9 + 24 = 79.
    const size_t wideSize = moniker + 6 + narrowLength + 24;
    EXPECT_EQ(GetUInt32At(object, wideSize) != 0, c.Wide);
    // A size field of 0 ends the object, so "book.xls" takes 79 + 4 = 83 bytes. The wide part adds
    // 6 bytes and 2 per character, without a terminator. The narrow length serves as the character
    // count because each Cyrillic letter became one "?": "Данные.xls" adds 6 + 20 = 26.
    EXPECT_EQ(int64_t(object.size()), int64_t(wideSize + 4 + (c.Wide ? 6 + 2 * (c.Narrow.size()) : 0)));
    // The record adds a 4-byte header and the 8-byte range to the object.
    EXPECT_EQ(link->TotalSize(), 4 + 8 + int64_t(object.size()));
  }
}

// A hyperlink object as other writers make it, over A1.
Bytes ObjectBody(uint32_t flags, const Bytes& parts) {
  // Eight zero bytes are the range: first and last row 0, first and last column 0. The class id,
  // the version 2 and the flags follow, the numbers with their low byte first.
  Bytes body(8, 0);
  const uint8_t stdLink[] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
  body.insert(body.end(), std::begin(stdLink), std::end(stdLink));
  for (uint32_t v : {2u, flags})
    for (int k = 0; k < 4; ++k) body.push_back(uint8_t(v >> (8 * k)));
  body.insert(body.end(), parts.begin(), parts.end());
  return body;
}

Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Utf16(std::u16string_view text, bool zero = true) {
  Bytes bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8)});
  if (zero) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}
// The count is in characters, not bytes, and includes the terminator: "A1" gives count 3 and 6
// bytes of text, 10 bytes in all.
Bytes LinkString(std::u16string_view text) {
  Bytes bytes = U32(uint32_t(text.size() + 1));
  const Bytes chars = Utf16(text);
  bytes.insert(bytes.end(), chars.begin(), chars.end());
  return bytes;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
const Bytes kUrlClass = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const Bytes kItemClass = {0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

TEST(HLink, ObjectsOfOtherWritersAreRead) {
  // A URL moniker with its optional trailing fields (serial version and flags after the text).
  const Bytes urlText = Cat({Utf16(u"http://a.b/"), Bytes(24, 0x5A)});
  const THLinkRecord url(kHLinkRecordId,
                         ObjectBody(0x0B, Cat({kUrlClass, U32(uint32_t(urlText.size())), urlText, LinkString(u"here")})));
  EXPECT_EQ(url.LinkType, THyperLinkType::hl_URL);
  EXPECT_EQ(url.Text, u"http://a.b/");
  EXPECT_EQ(url.TextMark, u"here");
  // A hyperlink string of count 0 (not even the terminator) is empty and takes its 4 bytes.
  const THLinkRecord empty(kHLinkRecordId, ObjectBody(0x18 | 0x08, Cat({U32(0), LinkString(u"A1")})));
  EXPECT_EQ(empty.Description, u"");
  EXPECT_EQ(empty.TextMark, u"A1");
  EXPECT_EQ(empty.LinkType, THyperLinkType::hl_CurrentWorkbook);
  // Texts end at their first zero character.
  const THLinkRecord cut(kHLinkRecordId, ObjectBody(0x08, Cat({U32(5), Utf16(u"ab"), Utf16(u"c")})));
  EXPECT_EQ(cut.TextMark, u"ab");
}

TEST(HLink, DamagedLengthsAreFileErrorsNotReadsPastTheBody) {
  // Doubled in 32 bits, the count 0x80000000 becomes 0 and 0xFFFFFFFF becomes 0xFFFFFFFE, so a
  // length check has to be made in a wider type or before doubling. The first body has 12 bytes
  // after its range, fewer than a class id needs.
  const std::vector<Bytes> bodies = {
      Bytes(20, 0),                                                                 // no object
      ObjectBody(0x10, U32(0x80000000)),                                            // a display name past the end
      ObjectBody(0x10, U32(0xFFFFFFFF)),                                            // 2 * count overflows 32 bits
      ObjectBody(0x03, Cat({kUrlClass, U32(0xFFFFFFF0)})),                          // a URL past the end
      ObjectBody(0x03, Cat({kUrlClass})),                                           // a URL without its length
      ObjectBody(0x101, U32(40)),                                                   // a UNC path past the end
      ObjectBody(0x03, Cat({{0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, {1, 0}, U32(1000)})),
  };
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(THLinkRecord(kHLinkRecordId, bodies[i]), EVexiloException);
  }
}

TEST(HLink, AnUnknownMonikerKeepsTheObjectUntilTheLinkChanges) {
  // An item moniker, then a location the reader cannot find behind it.
  const Bytes body = ObjectBody(0x0B, Cat({kItemClass, U32(6), Bytes{1, 2, 3, 4, 5, 6}, LinkString(u"Sheet1!A1")}));
  TRangeSheet sheet;
  sheet.Load({{kHLinkRecordId, body}});
  // The reference taken next needs a link in the list, so a wrong count ends the test here.
  ASSERT_EQ(sheet.Sheet.Hyperlinks.Count(), 1);
  THLinkRecord& link = sheet.Sheet.Hyperlinks[0];
  EXPECT_TRUE(link.KeepsReadObject());
  EXPECT_EQ(link.LinkType, THyperLinkType::hl_CurrentWorkbook);
  link.SetCellRange(Block("C4:D5"));  // the range is the sheet's: still written from the record
  // C4:D5 is rows 3 to 4 and columns 2 to 3, stored as first row, last row, first column, last
  // column in 2 bytes each. Just these 8 bytes may differ from the body read; the unknown moniker
  // has to come back byte for byte.
  Bytes moved = body;
  for (int32_t i : {0, 2}) PutUInt16At(moved, size_t(i), uint16_t(i == 0 ? 3 : 4));
  PutUInt16At(moved, 4, 2), PutUInt16At(moved, 6, 3);
  EXPECT_EQ(sheet.SavedBodies(kHLinkRecordId), std::vector<Bytes>{moved});
  // Edited, it is written from its properties.
  link.SetProperties(Link(THyperLinkType::hl_URL, u"http://x/"));
  EXPECT_FALSE(link.KeepsReadObject());
  EXPECT_EQ(WrittenAndRead(Link(THyperLinkType::hl_URL, u"http://x/")).Text, u"http://x/");
  // This saves the edited link itself, whereas the line above sends a new link through two other
  // sheets.
  const std::vector<Bytes> rewritten = sheet.SavedBodies(kHLinkRecordId);
  ASSERT_EQ(rewritten.size(), 1u);
  EXPECT_EQ(THLinkRecord(kHLinkRecordId, rewritten[0]).Text, u"http://x/");
}

// Without an address the link type is not stored anywhere, so a URL or UNC link with just a
// location comes back as a link within the workbook.
TEST(HLink, AnAddressLessUrlOrUncLinkWritesNoMoniker) {
  for (THyperLinkType type : {THyperLinkType::hl_URL, THyperLinkType::hl_UNC}) {
    const auto link = THLinkRecord::CreateForRange(Block("A1"), Link(type, u"", u"B2"));
    const Bytes object = link->GetLinkData();
    // The flags follow the 16-byte class id and the 4-byte version, at offset 20.
    EXPECT_EQ(GetUInt32At(object, 20), 0x08u);  // only the location
    // The first 24 bytes are taken from the object itself, so this checks that the location
    // follows the flags directly and nothing comes after it.
    EXPECT_EQ(object, Cat({Bytes(object.begin(), object.begin() + 24), LinkString(u"B2")}));
    const THyperLink read = WrittenAndRead(Link(type, u"", u"B2"));
    EXPECT_EQ(read.LinkType, THyperLinkType::hl_CurrentWorkbook);
    EXPECT_EQ(read.TextMark, u"B2");
  }
  // An unknown link type is accepted when the record is made; the error comes once its size is
  // asked for.
  const auto bad = THLinkRecord::CreateForRange(Block("A1"), Link(THyperLinkType(7), u"x"));
  EXPECT_EQ(testing::XlsErrorOf([&] { bad->TotalSize(); }), 77);
}

TEST(HLink, TooltipsFollowTheirLinkAndAreCutTo255Characters) {
  const std::u16string longTip(300, u'w');
  const THyperLink read = WrittenAndRead(Link(THyperLinkType::hl_URL, u"http://x/", u"", u"", u"", longTip));
  EXPECT_EQ(read.Hint, longTip.substr(0, 255));
  // The tooltip's range is the link's.
  TRangeSheet sheet;
  auto link = THLinkRecord::CreateForRange(Block("B2:C3"), Link(THyperLinkType::hl_URL, u"http://x/", u"", u"", u"", u"t"));
  // The tooltip's own row is set apart from the link's. The saved record must still hold rows 1 to
  // 2, so the range is taken from the link on writing.
  link->Tooltip->FirstRow = 40;
  sheet.Sheet.Hyperlinks.Add(std::move(link));
  const std::vector<Bytes> tips = sheet.SavedBodies(kScreenTipRecordId);
  ASSERT_EQ(tips.size(), 1u);
  // After the first two bytes come rows 1 to 2 and columns 1 to 2, then the text with its closing
  // zero and no count in front.
  EXPECT_EQ(tips[0], Cat({{0x00, 0x08, 1, 0, 2, 0, 1, 0, 2, 0}, Utf16(u"t")}));
  // An empty hint removes the tooltip; a tooltip with no HLINK before it is a damaged file.
  sheet.Sheet.Hyperlinks[0].SetProperties(Link(THyperLinkType::hl_URL, u"http://x/"));
  EXPECT_TRUE(sheet.SavedBodies(kScreenTipRecordId).empty());
  TRangeSheet stray;
  // The same body that was saved behind its link fails with error 4 when it comes first.
  EXPECT_EQ(testing::XlsErrorOf([&] { stray.Load({{kScreenTipRecordId, tips[0]}}); }), 4);
}

// The links' ranges in list order.
std::string Ranges(const THLinkList& links) {
  std::string text;
  for (int32_t i = 0; i < links.Count(); ++i) text += (text.empty() ? "" : " ") + A1(links[i].GetCellRange());
  return text;
}

TEST(HLink, LinksFollowInsertedDeletedMovedAndClearedCells) {
  const TSheetInfo info = testing::SameSheetInfo();
  // Ranges made with Create are zero-based, so row 10 is index 9, and column 16383 is XFD, which
  // makes them whole rows.
  const TXlsCellRange row10 = TXlsCellRange::Create(9, 0, 9, 16383), row8 = TXlsCellRange::Create(7, 0, 7, 16383);
  const TXlsCellRange row1 = TXlsCellRange::Create(0, 0, 0, 16383), rows8To12 = TXlsCellRange::Create(7, 0, 11, 16383);
  // Expected texts keep the list order, also for a link that moved. Deleting rows 8-12 cuts D6:E9
  // to D6:E7, removes B10:B12 and lifts C20:C24 by 5 to C15:C19. Moving D6:E9 onto A1 drops the
  // link that was there, and the moved one, now A1:B4, stays ahead of C20:C24.
  struct Case {
    const char* Name;
    std::function<void(THLinkList&)> Change;
    const char* Expected;
  } cases[] = {
      {"3 rows inserted above", [&](THLinkList& l) { l.InsertAndCopyRange(row8, 2, &info, 2, 3, 0, 7, 0); },
       "B13:B15 D6:E12 A1 C23:C27"},
      {"a row inserted inside", [&](THLinkList& l) { l.InsertAndCopyRange(TXlsCellRange::Create(10, 0, 10, 16383), 2, &info, 2, 1, 0, 10, 0); },
       "B10:B13 D6:E9 A1 C21:C25"},
      {"row 10 deleted", [&](THLinkList& l) { l.DeleteRange(row10, 1, &info, 0); }, "B10:B11 D6:E9 A1 C19:C23"},
      // A deletion starting inside a link keeps the link's part before and after it.
      {"rows 8-12 deleted", [&](THLinkList& l) { l.DeleteRange(rows8To12, 1, &info, 0); }, "D6:E7 A1 C15:C19"},
      {"rows 5-12 deleted", [&](THLinkList& l) { l.DeleteRange(TXlsCellRange::Create(4, 0, 11, 16383), 1, &info, 0); },
       "A1 C12:C16"},
      {"row 1 deleted", [&](THLinkList& l) { l.DeleteRange(row1, 1, &info, 0); }, "B9:B11 D5:E8 C19:C23"},
      {"column B deleted in rows 1-30", [&](THLinkList& l) { l.DeleteRange(Block("B1:B30"), 0, &info, 1); },
       "C6:D9 A1 B20:B24"},
      {"B10:B12 moved to F1", [&](THLinkList& l) { l.MoveRange(Block("B10:B12"), 0, &info, 5); }, "F1:F3 D6:E9 A1 C20:C24"},
      {"D6:E9 moved onto A1", [&](THLinkList& l) { l.MoveRange(Block("D6:E9"), 0, &info, 0); }, "B10:B12 A1:B4 C20:C24"},
      {"A1:E12 cleared", [&](THLinkList& l) { l.ClearRange(Block("A1:E12")); }, "C20:C24"},
      {"another sheet's change", [&](THLinkList& l) {
         TSheetInfo other = info;
         other.DestIndex = 1;
         l.DeleteRange(row1, 1, &other, 0);
       }, "B10:B12 D6:E9 A1 C20:C24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a new list, so the changes do not add up.
    THLinkList links;
    for (const char* range : {"B10:B12", "D6:E9", "A1", "C20:C24"})
      links.Add(THLinkRecord::CreateForRange(Block(range), Link(THyperLinkType::hl_URL, u"http://x/")));
    c.Change(links);
    EXPECT_EQ(Ranges(links), c.Expected);
  }
}

TEST(HLink, CopiesAndSavedRangesTakeTheLinksInsideOrTouched) {
  const TSheetInfo info = testing::SameSheetInfo();
  THLinkList links;
  for (const char* range : {"B2:C3", "A1", "E5"})
    links.Add(THLinkRecord::CreateForRange(Block(range), Link(THyperLinkType::hl_URL, u"http://x/")));
  // Two copies of rows 1-3 inserted at row 4: the links inside come along.
  links.InsertAndCopyRange(Block("A1:XFD3"), 2, &info, 0, 2, 0, 3, 0);
  // Two copies of 3 rows push E5 down by 6 to E11. The copies are appended link by link: both of
  // B2:C3, then both of A1.
  EXPECT_EQ(Ranges(links), "B2:C3 A1 E11 B5:C6 B8:C9 A4 A7");
  // Saving C3:E5 writes the links it touches, in sorted order; copying it takes those inside.
  THLinkList sorted;
  // Sorting is done on a copy, so the list saved below is still unsorted and its order in the
  // stream comes from SaveToStream. Rows count before columns: B2:C3 stands ahead of A4.
  sorted.CopyFrom(links, &info);
  sorted.Sort();
  EXPECT_EQ(Ranges(sorted), "A1 B2:C3 A4 B5:C6 A7 B8:C9 E11");
  const TXlsCellRange part = Block("C3:E11");
  const Bytes written = TRangeSheet::WrittenBy([&](IDataStream& s) { links.SaveToStream(s, nullptr, &part); });
  // TotalSize must apply the same choice of links as the writing does, or the announced size would
  // not match the stream.
  EXPECT_EQ(int64_t(written.size()), links.TotalSize(&part));
  std::string saved;
  // These links have no hint, so no tooltip records lie between them and each body can be read as
  // an HLINK.
  for (const auto& [id, body] : testing::SplitRecords(written))
    saved += (saved.empty() ? "" : " ") + A1(THLinkRecord(id, body).GetCellRange());
  EXPECT_EQ(saved, "B2:C3 B5:C6 B8:C9 E11");
  THLinkList copied;
  // B2:C3, B5:C6 and B8:C9 reach into the range but start left of it, so they are not copied. E11
  // lies inside and lands 10 rows down and 1 column right, at F21.
  copied.CopyRangeFrom(&links, part, &info, 1, 10);
  EXPECT_EQ(Ranges(copied), "F21");
  // 0 is an error code here, not success: copying a list onto itself is refused.
  EXPECT_EQ(testing::XlsErrorOf([&] { links.CopyFrom(links, &info); }), 0);
}

TEST(HLink, ACopiedLinkOwnsItsTooltip) {
  THLinkList links;
  links.Add(THLinkRecord::CreateForRange(Block("A1"), Link(THyperLinkType::hl_URL, u"http://x/", u"", u"", u"", u"tip")));
  THLinkList copy;
  copy.CopyFrom(links, nullptr);
  // The original is changed after the copy was made; a shared tooltip would show "changed" in the
  // copy as well.
  links[0].Tooltip->Text = u"changed";
  THyperLink read;
  copy[0].GetProperties(read);
  EXPECT_EQ(read.Hint, u"tip");
}

}  // namespace
}  // namespace Vexilo
