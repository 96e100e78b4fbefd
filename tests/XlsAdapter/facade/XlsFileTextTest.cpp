// Delimited and fixed-width text read into and written from the workbook object.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/TextReader.h"
#include "Core/streams/TextWriter.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::ReadText;
using testing::TTempFolder;

using TTypes = std::vector<ColumnImportType>;
constexpr ColumnImportType kConvert = ColumnImportType::Convert;
constexpr ColumnImportType kText = ColumnImportType::Text;
constexpr ColumnImportType kSkip = ColumnImportType::Skip;

TBytes BytesOf(std::string_view text) { return TBytes(text.begin(), text.end()); }

using testing::Shown;

// The sheet's texts as "A1=text" items in row order, for the rows and columns given.
std::u16string Texts(const TXlsFile& workbook, int32_t rows, int32_t cols) {
  std::u16string all;
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= cols; ++c) {
      int32_t xf = -1;
      if (workbook.GetCellValue(r, c, xf).Kind == TCellValueKind::Empty) continue;
      all += char16_t(u'A' + c - 1) + FromUtf8(std::to_string(r)) + u"=" + Shown(workbook, r, c) + u";";
    }
  return all;
}

// A one-sheet workbook with "x" in every cell of A1:E4, so that untouched cells show.
std::unique_ptr<TXlsFile> Prefilled() {
  auto workbook = std::make_unique<TXlsFile>();
  workbook->NewFile(1, 0);
  for (int32_t r = 1; r <= 4; ++r)
    for (int32_t c = 1; c <= 5; ++c) workbook->SetCellValueKeepFormat(r, c, TCellValue::CreateString(u"x"));
  return workbook;
}

std::string Exported(const std::function<void(TTextWriter&)>& exportText) {
  TMemoryStream stream;
  {
    TTextWriter writer(stream, "windows-1252");  // no byte-order mark to strip
    exportText(writer);
    writer.Flush();
  }
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

}  // namespace

TEST(XlsFileText, DelimitedFieldsQuotesAndLineEnds) {
  TScopedSystemFormatSettings english("en-US");
  const struct {
    const char* text;
    TTypes types;
    const char16_t* cells;  // of A1:E4, after a prefill with "x"
  } cases[] = {
      // Quoted fields keep delimiters; two quotes give one.
      {"a,\"b,c\",\"d\"\"e\"", {}, u"A1=a;B1=b,c;C1=d\"e;D1=x;E1=x;"},
      // An empty field leaves its cell alone; a quoted empty one empties it.
      {"a,,c,\"\"", {}, u"A1=a;B1=x;C1=c;E1=x;"},
      // Line feed, carriage return, and both together each end one line; the last line has no end.
      {"1\n2\r3\r\n4", {}, u"A1=1;A2=2;A3=3;A4=4;"},
      // A line break inside quotes stays in the field.
      {"\"l1\nl2\",z", {}, u"A1=l1\nl2;B1=z;C1=x;D1=x;E1=x;"},
      // Column types: text, skip, convert.
      {"001,x2,001", {kText, kSkip, kConvert}, u"A1=001;B1=x;C1=1;D1=x;E1=x;"},
      // Text after a closing quote belongs to the quoted field, as csv readers take it: nothing lost.
      {"\"ab\"cd,e", {}, u"A1=abcd;B1=e;C1=x;D1=x;E1=x;"},
      {"\"a,b\"c\"d\",e", {}, u"A1=a,bc\"d\";B1=e;C1=x;D1=x;E1=x;"},
      // Spaces and quotes inside an unquoted field are kept.
      {" a\"b ,c", {}, u"A1= a\"b ;B1=c;C1=x;D1=x;E1=x;"},
      // The end of the text ends an open quote.
      {"\"open", {}, u"A1=open;B1=x;C1=x;D1=x;E1=x;"},
  };
  for (const auto& c : cases) {
    auto workbook = Prefilled();
    TMemoryStream stream(BytesOf(c.text));
    TTextReader reader(stream, "", false);
    workbook->ImportTextDelimited(reader, 1, 1, u',', u'"', c.types, {});
    std::u16string row1 = Texts(*workbook, 1, 5);
    const std::u16string expected = c.cells;
    // Rows other than the first are compared only where the case names them.
    if (expected.find(u"A2=") != std::u16string::npos) row1 = Texts(*workbook, 4, 1);
    EXPECT_EQ(ToUtf8(row1), ToUtf8(expected)) << c.text;
  }
}

TEST(XlsFileText, DelimitedFieldsAreTypedTextWhereTheFirstCellIsGiven) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TMemoryStream stream(BytesOf("12%;TRUE;=1+2;hello\n2024-01-15"));
  TTextReader reader(stream, "", false);
  workbook.ImportTextDelimited(reader, 3, 2, u';', u'"', {}, {});
  int32_t xf = -1;
  EXPECT_EQ(workbook.GetCellValue(3, 2, xf).Number, 0.12);
  EXPECT_EQ(Shown(workbook, 3, 2), u"12%");
  EXPECT_EQ(workbook.GetCellValue(3, 3, xf).Kind, TCellValueKind::Boolean);
  EXPECT_EQ(workbook.GetCellValue(3, 4, xf).Kind, TCellValueKind::Formula);
  EXPECT_EQ(Shown(workbook, 3, 5), u"hello");
  EXPECT_EQ(workbook.GetCellValue(4, 2, xf).Number, 45306);  // a date: its serial, shown as a date
  EXPECT_EQ(workbook.GetCellValue(1, 1, xf).Kind, TCellValueKind::Empty);
}

TEST(XlsFileText, FixedWidthFieldsAndSkippedPositions) {
  const struct {
    const char* text;
    std::vector<int32_t> widths;
    TTypes types;
    const char16_t* cells;
  } cases[] = {
      {"abcdefg", {3, 2}, {kText, kText}, u"A1=abc;B1=de;"},
      // A skipped field gives its column to the next one.
      {"abcdefg", {3, 2}, {kSkip, kText}, u"A1=de;B1=x;"},
      // The line ends before the widths do.
      {"ab", {3, 2}, {kText, kText}, u"A1=ab;B1=x;"},
      // An empty line ends the text.
      {"abc\n\nxyz", {3}, {kText}, u"A1=abc;A2=x;"},
      // No widths: lines are counted, nothing is stored.
      {"abc", {}, {}, u"A1=x;B1=x;"},
  };
  for (const auto& c : cases) {
    auto workbook = Prefilled();
    TMemoryStream stream(BytesOf(c.text));
    TTextReader reader(stream, "", false);
    workbook->ImportTextFixedWidth(reader, 1, 1, c.widths, c.types, {});
    const std::u16string expected = c.cells;
    const std::u16string got = expected.find(u"A2=") != std::u16string::npos
                                   ? Texts(*workbook, 2, 1)
                                   : Texts(*workbook, 1, 2);
    EXPECT_EQ(ToUtf8(got), ToUtf8(expected)) << c.text;
  }
}

TEST(XlsFileText, DelimitedExportQuotesWhereNeededAndSkipsHiddenCells) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"a,b"));
  workbook.SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u"\nlead"));
  workbook.SetCellValueKeepFormat(1, 3, TCellValue::CreateString(u"say \"hi\""));
  workbook.SetCellFromText(2, 1, u"12%");
  workbook.SetCellValueKeepFormat(2, 3, TCellValue::CreateNumber(1.5));
  workbook.SetCellValueKeepFormat(3, 1, TCellValue::CreateString(u"hidden row"));
  workbook.SetRowHidden(3, true);
  EXPECT_EQ(Exported([&](TTextWriter& w) { workbook.ExportTextDelimited(w, {}, u',', true); }),
            "\"a,b\",\"\nlead\",\"say \"\"hi\"\"\"\r\n12%,,1.5\r\nhidden row,,\r\n");
  // Without hidden cells: the hidden row is left out, and a hidden last column still leaves the
  // delimiter before the line end.
  workbook.SetColHidden(3, true);
  EXPECT_EQ(Exported([&](TTextWriter& w) { workbook.ExportTextDelimited(w, {}, u',', false); }),
            "\"a,b\",\"\nlead\",\r\n12%,,\r\n");
  // A range of its own; a range that ends before it starts writes nothing.
  EXPECT_EQ(Exported([&](TTextWriter& w) {
              workbook.ExportTextDelimited(w, TXlsCellRange::Create(2, 1, 2, 2), u';', true);
            }),
            "12%;\r\n");
  EXPECT_EQ(Exported([&](TTextWriter& w) {
              workbook.ExportTextDelimited(w, TXlsCellRange::Create(2, 2, 1, 2), u';', true);
            }),
            "");
}

TEST(XlsFileText, FixedWidthExportAlignsByTheCellFormats) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"ab"));
  workbook.SetCellValueKeepFormat(1, 2, TCellValue::CreateNumber(7));
  workbook.SetCellValueKeepFormat(1, 3, TCellValue::CreateBoolean(true));
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateString(u"overflowing"));
  workbook.SetCellValueKeepFormat(3, 3, TCellValue::CreateNumber(123456));
  const std::vector<int32_t> widths = {4, 4, 5};
  // Without the cell formats every text is written from the left, cut to its width; empty cells
  // at the end of a row write nothing.
  EXPECT_EQ(Exported([&](TTextWriter& w) { workbook.ExportTextFixedWidth(w, {}, 0, widths, true, false); }),
            "ab  7   TRUE \r\nover\r\n        12345\r\n");
  // With them: general alignment puts numbers right and booleans in the middle; a text too long
  // for its width flows on into the empty cells after it; a number too long shows as "#", after
  // the empty cells before it.
  EXPECT_EQ(Exported([&](TTextWriter& w) { workbook.ExportTextFixedWidth(w, {}, 0, widths, true, true); }),
            "ab     7TRUE \r\noverflowing  \r\n        #####\r\n");
  // A right-aligned text that does not fit shows its end.
  TVxlFormat right = workbook.GetFormat(0);
  right.HAlignment = THVxlAlignment::Right;
  workbook.SetCellValue(3, 1, TCellValue::CreateString(u"abcdef"), workbook.AddFormat(right));
  EXPECT_EQ(Exported([&](TTextWriter& w) {
              workbook.ExportTextFixedWidth(w, TXlsCellRange::Create(3, 1, 3, 1), 0, {3}, true, true);
            }),
            "def\r\n");
  // A centred text of a merged block is centred over the whole block.
  TVxlFormat centred = workbook.GetFormat(0);
  centred.HAlignment = THVxlAlignment::Center;
  workbook.SetCellValue(4, 1, TCellValue::CreateString(u"mid"), workbook.AddFormat(centred));
  workbook.MergeCells(4, 1, 4, 2);
  EXPECT_EQ(Exported([&](TTextWriter& w) {
              workbook.ExportTextFixedWidth(w, TXlsCellRange::Create(4, 1, 4, 3), 0, {4, 4, 2}, true, true);
            }),
            "  mid   \r\n");
  // Widths from the sheet: the first column is that many characters, the others in proportion.
  workbook.SetColWidth(1, 10 * 256);
  workbook.SetColWidth(2, 20 * 256);
  EXPECT_EQ(Exported([&](TTextWriter& w) {
              workbook.ExportTextFixedWidth(w, TXlsCellRange::Create(1, 1, 1, 2), 3, {}, true, false);
            }),
            "ab 7     \r\n");
  // Without widths each text takes its own length.
  EXPECT_EQ(Exported([&](TTextWriter& w) {
              workbook.ExportTextFixedWidth(w, TXlsCellRange::Create(1, 1, 1, 3), 0, {}, true, false);
            }),
            "ab7TRUE\r\n");
}

TEST(XlsFileText, TextFilesOpenAsAOneSheetWorkbookAndSaveAsDelimitedText) {
  TScopedSystemFormatSettings english("en-US");
  TTempFolder folder;
  const std::string csv = folder.File("hinnad.csv");
  {
    std::ofstream file(csv, std::ios::binary);
    file << "\xEF\xBB\xBFToode\tHind\r\n\xC3\x95un\t0.89\r\n";
  }
  TXlsFile workbook;
  workbook.OpenFile(FromUtf8(csv), TFileFormats::Text);
  EXPECT_EQ(workbook.GetSheetCount(), 1);
  EXPECT_EQ(workbook.GetFileFormat(), TFileFormats::Xls);
  EXPECT_EQ(workbook.GetActiveFileName(), FromUtf8(csv));
  EXPECT_EQ(Shown(workbook, 1, 1), u"Toode");
  EXPECT_EQ(Shown(workbook, 2, 1), u"Õun");
  int32_t xf = -1;
  EXPECT_EQ(workbook.GetCellValue(2, 2, xf).Number, 0.89);

  // Saved by its extension: tab-delimited UTF-8 with its mark, and it opens again the same.
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateString(u"Apple, red"));
  workbook.Save(FromUtf8(folder.File("copy.csv")));
  EXPECT_EQ(ReadText(folder.File("copy.csv")), "\xEF\xBB\xBFToode\tHind\r\nApple, red\t0.89\r\n");
  workbook.SaveFile(FromUtf8(folder.File("semi.txt")), TFileFormats::Text, u';', "windows-1252");
  EXPECT_EQ(ReadText(folder.File("semi.txt")), "Toode;Hind\r\nApple, red;0.89\r\n");
  TXlsFile again;
  again.OpenFileAs(FromUtf8(folder.File("semi.txt")), TFileFormats::Text, u';', 1, 1, {});
  EXPECT_EQ(Shown(again, 2, 1), u"Apple, red");
  // An encoding that is not known is refused, and the open workbook stays.
  EXPECT_THROW(again.OpenFileWithEncoding(FromUtf8(csv), TFileFormats::Text, u'\t', 1, 1, {}, "no-such", false),
               EEncodingError);
  EXPECT_EQ(Shown(again, 2, 1), u"Apple, red");
}

TEST(XlsFileText, AFailedImportLeavesTheOpenWorkbook) {
  TXlsFile workbook;
  workbook.NewFile(2, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"kept"));
  // Fields past the last column fail the open: nothing of the text replaces the workbook.
  std::string wide = "a";
  wide.append(16384, ',');
  wide += "b";
  TMemoryStream stream(BytesOf(wide));
  EXPECT_EQ(EngineErrorOf([&] { workbook.OpenStreamAs(stream, TFileFormats::Text, u',', 1, 1, {}); }), "Vxl 4");
  EXPECT_EQ(workbook.GetSheetCount(), 2);
  EXPECT_EQ(Shown(workbook, 1, 1), u"kept");
}

}  // namespace Vexilo
