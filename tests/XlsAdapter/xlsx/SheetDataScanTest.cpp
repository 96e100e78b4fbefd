// Sheet data read with the XML scanned on a second thread gives the cells, row records and errors
// of the reading on the caller's thread: for chunks of every size (ending anywhere in a row, a cell
// or a shared formula's question), on small fixtures and on the sheets of the real packages.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/streams/FileBytes.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/SSTEntry.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataScanner.h"

namespace Vexilo {
namespace {

using TScanThread = TXlsxSheetDataContext::TScanThread;

struct TScanWay {
  TScanThread Thread;
  size_t ChunkBytes;
};

// Every way compared with the caller's thread in default chunks.
const TScanWay kScanWays[] = {
    {TScanThread::Caller, 1},     {TScanThread::Caller, 23},    {TScanThread::Second, 1},
    {TScanThread::Second, 2},     {TScanThread::Second, 7},     {TScanThread::Second, 23},
    {TScanThread::Second, 61},    {TScanThread::Second, 4096},  {TScanThread::Second, 128 * 1024},
};

std::string WayName(const TScanWay& way) {
  return std::string(way.Thread == TScanThread::Second ? "second thread" : "caller's thread") + ", chunks of " +
         std::to_string(way.ChunkBytes);
}

// Everything the reader leaves in a cell list, as text: row records (with their kept elements)
// and every cell's kind, format, value and formula.
std::string DumpScannedCells(const TCellList& cells, TFakeWorkbook& book) {
  std::ostringstream out;
  out.precision(17);
  for (int32_t r = 0; r < cells.RowCount(); ++r) {
    const TCellRow* row = cells.GetRow(r);
    if (row == nullptr) continue;
    if (row->Row) {
      const TRowRecord& rec = *row->Row;
      out << "row " << r << " options " << int(rec.Options) << " xf " << int(rec.XF) << " extra " << int(rec.ExtraFlags)
          << " height " << int(rec.Height);
      for (const std::u16string& kept : rec.FutureStorage()) out << " kept " << ToUtf8(kept);
      out << '\n';
    }
    for (const TCell& c : row->Cells) {
      out << r << ',' << c.Col << " kind " << int(c.Kind) << " xf " << c.XF << " small " << int(c.Small)
          << " value " << ToUtf8(TCellList::ValueOf(c).ToString().ToString());
      if (c.Kind == TCellKind::Number) out << " number " << c.Payload.Number;
      const auto* formula = c.Kind == TCellKind::Record ? dynamic_cast<const TFormulaRecord*>(c.Payload.Record) : nullptr;
      if (formula != nullptr) {
        out << " options " << formula->Options() << " array " << (formula->ArrayRecord() != nullptr) << " table "
            << (formula->TableRecord() != nullptr);
        if (const TParsedTokenList* tokens = formula->FormulaTokens()) {
          TFormulaTextOptions options;
          options.Globals = &book;
          options.FileMode = true;
          out << " formula " << ToUtf8(TokensToFormulaText(*tokens, r, int32_t(c.Col), options));
        }
      }
      out << '\n';
    }
  }
  return out.str();
}

// One reading of a sheet part's bytes: the cells as text and the error raised, if any, with its
// type and message.
struct TScanResult {
  std::string Cells;
  std::string Error;
  bool operator==(const TScanResult&) const = default;
};

TScanResult ScanSheet(const std::string& part, const std::vector<std::u16string>& sharedStrings, const TScanWay& way) {
  TFakeWorkbook book{{u"Sheet1", u"Other"}};
  TSST sst;
  for (const std::u16string& text : sharedStrings) sst.LoadFromXlsx(text, {});
  TCellList cells{sst};
  TScanResult result;
  try {
    TMemoryStream stream(TBytes(part.begin(), part.end()));
    TXmlReader xml(stream);
    while (xml.NextTag() && !(!xml.IsEndTag() && xml.LocalNameUtf8() == "sheetData")) {
    }
    if (xml.LocalNameUtf8() != "sheetData") return {"no sheetData", ""};
    TXlsxSheetDataContext context;
    context.File = &book;
    context.SST = &sst;
    context.ScanThread = way.Thread;
    context.ChunkBytes = way.ChunkBytes;
    TXlsxSheetDataLoader(xml, cells, context).Read();
    // Where the reader was left: the tag after sheetData.
    result.Cells = "after " + std::string(xml.IsEndTag() ? "/" : "") + std::string(xml.LocalNameUtf8()) + '\n';
  } catch (const EVexiloException& e) {
    result.Error = std::string(typeid(e).name()) + ": " + ToUtf8(e.Message());
  } catch (const std::exception& e) {
    result.Error = std::string(typeid(e).name()) + ": " + e.what();
  }
  result.Cells += DumpScannedCells(cells, book);
  return result;
}

std::string SheetPart(const std::string& body) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + body +
         "</sheetData><after/></worksheet>";
}

void ExpectSameInEveryWay(const std::string& part, const std::vector<std::u16string>& sharedStrings,
                          const std::string& what) {
  const TScanResult reference = ScanSheet(part, sharedStrings, {TScanThread::Caller, 128 * 1024});
  for (const TScanWay& way : kScanWays) {
    const TScanResult result = ScanSheet(part, sharedStrings, way);
    EXPECT_EQ(result.Error, reference.Error) << what << ", " << WayName(way);
    EXPECT_EQ(result.Cells, reference.Cells) << what << ", " << WayName(way);
  }
}

TEST(XlsxSheetDataScanTest, EveryChunkingBuildsTheSameCells) {
  struct TCase {
    const char* What;
    std::string Body;
    std::string MustHold;  // a line the reference reading must give, so that the fixture is read at all
  };
  // More bytes than a cell text holds characters, but fewer characters: read whole.
  std::string longText;
  for (int i = 0; i < 17000; ++i) longText += "\xC3\xBC";
  const std::vector<TCase> cases = {
      {"values of every type, rows with attributes and kept elements",
       "<row r=\"1\" s=\"2\" customFormat=\"1\" ht=\"20.25\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"2\">"
       "<c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"b\"><v>1</v></c><c r=\"C1\" t=\"e\"><v>#DIV/0!</v></c>"
       "<c r=\"D1\" t=\"str\"><v>pl&amp;ain</v></c><c r=\"E1\" t=\"d\"><v>2024-03-01T12:00:00</v></c>"
       "<c r=\"F1\" s=\"1\"/><x:keep xmlns:x=\"urn:k\" a=\"1\"><x:in/></x:keep><c><v> 7 </v></c></row>"
       "<row><c t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> line</t></r>"
       "<rPh><t>ph</t></rPh></is></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>"
       "<row r=\"5\"/><row r=\"7\" thickBot=\"1\"><c r=\"C7\"><v>3</v></c><c r=\"A7\"><v>4</v></c></row>",
       "1,0 kind 5 xf 0 small 0 value in line"},
      {"an inline string of one plain run",
       "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>pl\xC3\xBCin \xF0\x9F\x98\x80</t></is></c></row>",
       "0,1 kind 5 xf 0 small 0 value pl\xC3\xBCin \xF0\x9F\x98\x80"},
      {"an inline string of one plain run longer in bytes than the cell text limit",
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>",
       "0,0 kind 5 xf 0 small 0 value " + longText + "\n"},
      {"an inline string whose plain first run has others after it",
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh>"
       "<r><t> run</t></r></is></c></row>",
       "0,0 kind 5 xf 0 small 0 value first run"},
      {"shared formulas: followers empty, with text, and of a master that is kept as text",
       "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A4\" si=\"0\">B1*2</f><v>2</v></c>"
       "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"1\">Table1[x]</f><v>5</v></c></row>"
       "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>4</v></c>"
       "<c r=\"B2\"><f t=\"shared\" si=\"1\">C2+1</f><v>6</v></c></row>"
       "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\">ignored+</f><v>6</v></c>"
       "<c r=\"B3\"><f t=\"shared\" si=\"1\"><x/></f><v>7</v></c></row>"
       "<row r=\"4\"><c r=\"A4\"><f t=\"shared\" si=\"0\">B4</f></c><c r=\"B4\"><f t=\"shared\" si=\"7\">1+</f></c>"
       "<c r=\"C4\"><f t=\"shared\" si=\"7\">2+2</f><v>4</v></c></row>",
       "2,0 kind 6 xf 0 small 0 value 6 options 0 array 0 table 0 formula B3*2"},
      // The question whether a group has its master ends a chunk inside the cell, after its value:
      // the value read before it must still be the cell's when the cell ends in the next chunk.
      {"values written before the f element of a shared formula's follower",
       "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1*2</f><v>2</v></c></row>"
       "<row r=\"2\"><c r=\"A2\"><v>4.25</v><f t=\"shared\" si=\"0\">B2*2</f></c>"
       "<c r=\"B2\" t=\"e\"><v>#N/A</v><f t=\"shared\" si=\"0\">B2*2</f></c></row>"
       "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v><f t=\"shared\" si=\"0\">B3*2</f></c></row>",
       "1,0 kind 6 xf 0 small 0 value 4.25 options 0 array 0 table 0 formula B2*2"},
      {"array formulas, data tables and the values of the cells they cover",
       "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:B2\" aca=\"1\">C1:D2*2</f><v>1</v></c>"
       "<c r=\"B1\" s=\"3\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c></row>"
       "<row r=\"4\"><c r=\"B4\"><f t=\"dataTable\" ref=\"B4:C5\" dt2D=\"1\" dtr=\"1\" r1=\"A1\" r2=\"A2\"/><v>9</v></c>"
       "<c r=\"C4\" t=\"str\"><v>x</v></c></row><row r=\"6\"><c r=\"A6\"><f>SUM(A1:A5)</f><v>10</v></c>"
       "<c r=\"B6\"><f ca=\"1\">A6+1</f><v>11</v></c></row><row r=\"7\"><c r=\"A7\"><f>SUM(A2:A6)</f></c>"
       "<c r=\"B7\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"C7\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>",
       "3,1 kind 6 xf 0 small 0 value 9 options 0 array 0 table 1"},
  };
  const std::vector<std::u16string> sharedStrings = {u"first", u"second"};
  for (const TCase& c : cases) {
    const TScanResult reference = ScanSheet(SheetPart(c.Body), sharedStrings, {TScanThread::Caller, 128 * 1024});
    EXPECT_EQ(reference.Error, "") << c.What;
    EXPECT_NE(reference.Cells.find(c.MustHold), std::string::npos) << c.What << '\n' << reference.Cells;
    ExpectSameInEveryWay(SheetPart(c.Body), sharedStrings, c.What);
  }
}

// The error of a damaged part comes out of the second thread as the same exception, raised after
// the same cells were built; the thread is done with when the building fails while the scanner
// waits (for a free chunk or a shared formula's question).
TEST(XlsxSheetDataScanTest, ErrorsAreTheSameAndRaisedAfterTheSameCells) {
  std::string manyRows;
  for (int r = 1; r <= 300; ++r) manyRows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  const std::string master = "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1</f></c></row>";
  struct TCase {
    const char* What;
    std::string Part;
    const char* Error;  // a piece of the message
  };
  const std::vector<TCase> cases = {
      {"markup broken after many rows", SheetPart(manyRows + "<row r=\"301\"><c r=\"A301\" <v>1</v></c></row>"),
       "Invalid XML"},
      {"the part ends inside sheetData",
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + manyRows +
           "<row r=\"301\"><c><v>1",
       ""},
      {"a column beyond the sheet", SheetPart(manyRows + "<row r=\"301\"><c r=\"XFE301\"><v>1</v></c></row>"),
       "XFE301"},
      {"an undefined entity in an attribute", SheetPart(manyRows + "<row r=\"301\"><c s=\"&bogus;\"/></row>"),
       "Invalid XML"},
      {"a value that cannot be decoded", SheetPart(manyRows + "<row r=\"301\"><c t=\"str\"><v>&#0;</v></c></row>"),
       "Invalid XML"},
      {"a row beyond the sheet", SheetPart(manyRows + "<row r=\"1048577\"/>"), ""},
      {"the building fails while the scanner asks about a shared formula",
       SheetPart(master + manyRows.substr(manyRows.find("<row r=\"2\">")) +
                 "<row r=\"301\"><c r=\"A301\" t=\"b\"><v>7</v></c><c r=\"B301\"><f t=\"shared\" si=\"0\">B2</f></c></row>" +
                 manyRows),
       "7"},
  };
  for (const TCase& c : cases) {
    const TScanResult reference = ScanSheet(c.Part, {}, {TScanThread::Caller, 128 * 1024});
    EXPECT_NE(reference.Error, "") << c.What;
    EXPECT_NE(reference.Error.find(c.Error), std::string::npos) << c.What << ": " << reference.Error;
    // The rows before the damage were built.
    EXPECT_NE(reference.Cells.find("299,0 kind 2"), std::string::npos) << c.What;
    ExpectSameInEveryWay(c.Part, {}, c.What);
  }
}

// The scanner's events for a sheet part read with a buffer of bufferSize bytes: every chunk's bytes
// one after another, each failure they carry by its type and message. The shared formulas'
// questions end a chunk; they are answered "no master".
std::string ScanEvents(const std::string& part, size_t bufferSize) {
  class TRecorder : public TXlsxSheetDataScanner::ISharedGroups {
   public:
    std::string Events;
    bool HasMaster(int32_t, TSheetDataChunk*& chunk) override {
      Take(*chunk);
      return false;
    }
    void Take(TSheetDataChunk& chunk) {
      Events.append(chunk.Bytes.data(), chunk.Bytes.size());
      for (const std::exception_ptr& failure : chunk.Failures) {
        try {
          std::rethrow_exception(failure);
        } catch (const EVexiloException& e) {
          Events += std::string("\nfailure ") + typeid(e).name() + ": " + ToUtf8(e.Message()) + '\n';
        } catch (const std::exception& e) {
          Events += std::string("\nfailure ") + typeid(e).name() + ": " + e.what() + '\n';
        }
      }
      chunk.Clear();
    }
  };
  TMemoryStream stream(TBytes(part.begin(), part.end()));
  TXmlReader xml(stream, bufferSize);
  while (xml.NextTag() && !(!xml.IsEndTag() && xml.LocalNameUtf8() == "sheetData")) {
  }
  TRecorder recorder;
  TXlsxSheetDataScanner scanner(xml, recorder);
  TSheetDataChunk chunk;
  for (bool done = false; !done;) {
    TSheetDataChunk* filling = &chunk;
    done = scanner.Scan(filling, 128 * 1024);
    recorder.Take(*filling);
  }
  // Where the reader was left, unless it failed.
  if (recorder.Events.find("\nfailure ") == std::string::npos)
    recorder.Events += "\nafter " + std::string(xml.IsEndTag() ? "/" : "") + std::string(xml.LocalNameUtf8());
  return recorder.Events;
}

// Markup with "#" standing for the row number r.
std::string Numbered(std::string markup, int r) {
  for (size_t at = markup.find('#'); at != std::string::npos; at = markup.find('#', at))
    markup.replace(at, 1, std::to_string(r));
  return markup;
}

// The same part with blanks around each attribute's "=" (legal, and never taken from the buffer):
// the reader's walk reads all of it.
std::string Spaced(std::string part) {
  for (size_t at = part.find("=\""); at != std::string::npos; at = part.find("=\"", at + 3)) part.replace(at, 1, " = ");
  for (size_t at = part.find("='"); at != std::string::npos; at = part.find("='", at + 3)) part.replace(at, 1, " = ");
  return part;
}

// The scanner's events for part, read with buffers of each size, are those of the reader's walk
// over the part spaced (with the default buffer), which ends in an error when damaged says so.
void ExpectTheReadersEvents(const std::string& part, bool damaged, const std::string& what,
                            std::initializer_list<size_t> bufferSizes) {
  const std::string reference = ScanEvents(Spaced(part), TXmlReader::kDefaultBufferSize);
  EXPECT_EQ(reference.find("failure") != std::string::npos, damaged) << what << '\n' << reference;
  for (const size_t bufferSize : bufferSizes)
    EXPECT_EQ(ScanEvents(part, bufferSize), reference) << what << ", a buffer of " << bufferSize;
}

// Cells written plainly, as most writers write them, are read from the reader's buffer without
// its tag reading; the events must be those of the reader's walk, which reads the same cells with
// blanks around each "=" (legal, and never taken from the buffer) and with buffers too small to
// hold a cell. Every case holds many rows, so that cells also stand across the buffer's end.
TEST(XlsxSheetDataScanTest, PlainCellsGiveTheEventsOfTheReadersWalk) {
  struct TCase {
    const char* What;
    std::string Row;  // one row's cells; "#" stands for the row number
  };
  const std::string longFormula = "1" + [] {
    std::string sum;
    for (int i = 0; i < 4200; ++i) sum += "+1";
    return sum;
  }();
  const std::vector<TCase> cases = {
      {"values of every type with styles and attributes in any order, quoted either way",
       "<c r=\"A#\"><v>1.5</v></c><c r=\"B#\" s=\"3\" t=\"s\"><v>0</v></c><c t=\"b\" r=\"C#\"><v>1</v></c>"
       "<c r='D#' t='e'><v>#DIV/0!</v></c><c r=\"E#\" t=\"d\"><v>2024-03-01T12:00:00</v></c>"
       "<c r=\"F#\" vm=\"1\" s=\"2\" x=\"y\" s=\"9\"><v>-2E+300</v></c><c><v></v></c><c\tr=\"H#\"\n ><v> 7 </v></c>"},
      {"texts of formula results, ASCII, UTF-8 and cut off from the buffer's reading",
       "<c r=\"A#\" t=\"str\"><v>plain</v></c><c r=\"B#\" t=\"str\"><v>T\xC3\xB5lge \xF0\x9F\x98\x80</v></c>"
       "<c r=\"C#\" t=\"str\"><v>a&amp;b</v></c><c r=\"D#\" t=\"str\"><v>_x0041_</v></c>"
       "<c r=\"E#\" t=\"str\"><v>two\r\nlines</v></c><c r=\"F#\"><v>\xC3\xBC" "1</v></c><c r=\"G#\" t=\"str\"><v/></c>"},
      {"formulas: plain, with attributes, shared masters and followers, arrays, data tables, long",
       "<c r=\"A#\"><f>SUM(B#:C#)*2</f><v>3</v></c><c r=\"B#\"><f ca=\"1\">NOW()</f><v>45000.5</v></c>"
       "<c r=\"C#\"><f t=\"shared\" ref=\"C#:C900\" si=\"0\">A#+1</f><v>4</v></c>"
       "<c r=\"D#\"><f t=\"shared\" si=\"0\"/><v>5</v></c><c r=\"E#\"><f t=\"shared\" si=\"1\">B#</f></c>"
       "<c r=\"F#\" t=\"str\"><f>\"\xC3\xA4\"&amp;A#</f><v>\xC3\xA4" "1</v></c><c r=\"G#\" t=\"str\"><f>UPPER(\"\xC3\xA4\")</f><v>\xC3\x84</v></c>"
       "<c r=\"H#\"><f t=\"array\" ref=\"H#\">SUM(A#:B#*2)</f><v>9</v></c><c r=\"I#\"><f></f><v>0</v></c><c r=\"J#\"><f/></c>"
       "<c r=\"K#\"><f t=\"dataTable\" ref=\"K#:K#\" dt2D=\"0\" dtr=\"0\" r1=\"A1\"/><v>1</v></c>"
       "<c r=\"L#\"><f>_xlfn.CONCAT(A#)</f><v>1</v></c><c r=\"M#\"><f>" + longFormula + "</f><v>4201</v></c>"},
      {"inline strings: one plain run, runs, empty, and beside a value",
       "<c r=\"A#\" t=\"inlineStr\"><is><t>M\xC3\xA4rkus #</t></is></c><c r=\"B#\" t=\"inlineStr\"><is><t></t></is></c>"
       "<c r=\"C#\" t=\"inlineStr\"><is><r><t>a</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> b</t></r></is></c>"
       "<c r=\"D#\" t=\"inlineStr\"><is/></c><c r=\"E#\" t=\"inlineStr\"><is><t>x</t></is><v>1</v></c>"
       "<c r=\"F#\"><is><t>in a number cell</t></is></c>"},
      {"empty cells, cells of no content, and what the buffer's reading leaves to the reader",
       "<c r=\"A#\" s=\"1\"/><c r=\"B#\"><v>1</v></c><c r=\"C#\"></c><c r=\"D#\"> <v>2</v> </c>"
       "<c r=\"E#\"><v>3</v><!-- note --></c><c r=\"F#\" s=\"&amp;\"><v>4</v></c><c r=\"G#\" s=\"1\t\"><v>5</v></c>"
       "<c x:r=\"H#\" xmlns:x=\"urn:x\"><v>6</v></c><c r=\"I#\" xmlns=\"urn:y\"><v>7</v></c>"
       "<c r=\"J#\" a=\"1\" b=\"1\" d=\"1\" e=\"1\" g=\"1\" h=\"1\" i=\"1\" j=\"1\" k=\"1\" l=\"1\" s=\"4\"><v>8</v></c>"
       "<c r=\"K#\"><v>9</v></c ><x:c r=\"L#\" xmlns:x=\"urn:z\"><v>10</v></x:c><cell r=\"M#\"><v>11</v></cell>"
       "<c r=\"N#\"><v>12</v><v>13</v></c><c r=\"O#\"><v>14</v><f>1</f></c><c r=\"P#\"><extLst/><v>15</v></c>"},
  };
  const auto rows = [](const std::string& row) {
    std::string body;
    for (int r = 1; r <= 40; ++r) body += "<row r=\"" + std::to_string(r) + "\">" + Numbered(row, r) + "</row>";
    return SheetPart(body);
  };
  for (const TCase& c : cases)
    ExpectTheReadersEvents(rows(c.Row), false, c.What,
                           {size_t(16), size_t(61), size_t(300), size_t(1000), TXmlReader::kDefaultBufferSize});
  // Damaged cells: the error, and the events before it, are the reader's.
  const std::vector<std::string> damaged = {
      "<c r=\"A#\"><v>1</v></c><c r=\"B#\"><v>2</v></x></row>",
      "<c r=\"A#\"><v>1</v></c><c r=\"B#\" <v>2</v></c></row>",
      "<c r=\"A#\"><v>1</v></c><c r=\"B#\"><v>2</v></c><c r=\"C#\" s=\"&bogus;\"><v>3</v></c></row>",
      "<c r=\"A#\"><v>1</v></c><c r=\"B#\"><v>2</v></c><c r=\"C#\"><v>3</v></c><",
      "<c r=\"A#\"><v>1</v></c><c r=\"B#\"><v>2</v></c>",
  };
  const std::string manyRows = rows("<c r=\"A#\"><v>1</v></c>");
  for (const std::string& cells : damaged) {
    const std::string part = manyRows.substr(0, manyRows.find("</sheetData>")) + "<row r=\"41\">" + Numbered(cells, 41);
    ExpectTheReadersEvents(part, true, cells, {size_t(16), size_t(61), size_t(300), TXmlReader::kDefaultBufferSize});
  }
}

// Rows written plainly are read from the buffer whole, start tag, cells and end tag, one after
// another; the events must be those of the reader's walk, for rows of every shape, with buffers
// that end anywhere in a row.
TEST(XlsxSheetDataScanTest, PlainRowsGiveTheEventsOfTheReadersWalk) {
  struct TCase {
    const char* What;
    std::string Row;  // one row whole; "#" stands for the row number
  };
  const std::vector<TCase> cases = {
      {"the attributes Excel writes, a prefixed one among them",
       "<row r=\"#\" spans=\"1:3\" s=\"2\" customFormat=\"1\" ht=\"20.25\" customHeight=\"1\" x14ac:dyDescent=\"0.25\">"
       "<c r=\"A#\" s=\"2\"><v>1</v></c><c r=\"B#\" t=\"s\"><v>0</v></c><c r=\"C#\"><f>A#*2</f><v>2</v></c>"
       "<c r=\"D#\" s=\"2\"/><c r=\"E#\"><v>3</v></c><c r=\"F#\" s=\"3\"/></row>"},
      {"rows of empty cells alone, longer than a small buffer", "<row r=\"#\">" + [] {
         std::string cells;
         for (int col = 0; col < 60; ++col) cells += "<c r=\"" + std::string(1, char('A' + col % 26)) + "#\" s=\"1\"/>";
         return cells;
       }() + "</row><row r=\"#1\"><c r=\"A#1\"/></row>"},
      {"every row attribute, quoted either way, and a prefixed name taken by its local name",
       "<row r='#' hidden=\"1\" outlineLevel=\"3\" collapsed=\"true\" thickTop=\"1\" thickBot='0' ph=\"1\" ht=\"9\">"
       "<c r=\"A#\"><v>#</v></c></row><row p:s=\"5\" s=\"6\" customFormat=\"1\"><c><v>1</v></c></row>"},
      {"empty rows, rows of no cells, rows without numbers",
       "<row r=\"#\"/><row></row><row spans=\"1:1\"><c r=\"B#\"><v>1</v></c></row><row r=\"#0000\" ht=\"3\"/>"},
      {"rows with elements that are no cells, and strangers between rows",
       // (kept as written: of no attributes, so that both readings keep the same text)
       "<row r=\"#\"><c r=\"A#\"><v>1</v></c><keep><in/></keep><c r=\"B#\"><v>2</v></c>"
       "<extLst><ext/></extLst></row><stranger/><row r=\"#1\"><c r=\"C#1\"><v>3</v></c></row>"},
      {"blanks and line ends between rows, cells and their elements",
       "\n  <row r=\"#\" spans=\"1:2\">\n    <c r=\"A#\" t=\"s\">\n      <v>1</v>\n    </c>\n    <c r=\"B#\">"
       "<f>A#+1</f>\r\n <v>2</v></c>\n    <c r=\"C#\" t=\"inlineStr\"> <is><t>x</t></is> </c>\n  </row>\n"},
      {"row starts the buffer's reading leaves to the reader",
       "<row r=\"#\" ht=\"1&lt;\"><c r=\"A#\"><v>1</v></c></row><row r=\"#1\" xmlns:y=\"urn:y\" y:s=\"1\"><c><v>2</v></c></row>"
       "<row r=\"#2\" a=\"1\" b=\"1\" d=\"1\" e=\"1\" g=\"1\" i=\"1\" j=\"1\" k=\"1\" l=\"1\" m=\"1\" n=\"1\" s=\"3\"><c/></row>"
       "<y:row r=\"#3\" xmlns:y=\"urn:y\"><c><v>4</v></c></y:row><row r=\"#4\" spans=\"1:2\n\"><c><v>5</v></c></row>"},
  };
  const auto rows = [](const std::string& row) {
    std::string body;
    for (int r = 1; r <= 40; ++r) body += Numbered(row, r);
    return SheetPart(body);
  };
  for (const TCase& c : cases)
    ExpectTheReadersEvents(rows(c.Row), false, c.What,
                           {size_t(16), size_t(61), size_t(300), size_t(1000), TXmlReader::kDefaultBufferSize});
  // Damaged rows: the error, and the events before it, are the reader's.
  const std::vector<std::string> damaged = {
      "<row r=\"41\" s=\"&bogus;\"><c r=\"A41\"><v>1</v></c></row>",
      "<row r=\"41\"><c r=\"A41\"><v>1</v></c></rw>",
      // A row inside a row, kept as written: no attributes, so that both readings keep the same text.
      "<row r=\"41\"><c r=\"A41\"><v>1</v></c><row><c><v>1</v></c></row>",
      "<row r=\"41\"><c r=\"A41\"><v>1</v></c></row><row r=\"42\" s=",
      "<row r=\"41\"><c r=\"A41\"><v>1</v></c></row><row r=\"42\"><c r=\"A42\"><v>2</v></c></row></sheetDat>",
      "<row r=\"41\"><c r=\"A41\"><v>1</v></c></row></row>",
  };
  const std::string manyRows = rows("<row r=\"#\" spans=\"1:1\"><c r=\"A#\"><v>1</v></c></row>");
  for (const std::string& tail : damaged) {
    const std::string part = manyRows.substr(0, manyRows.find("</sheetData>")) + tail;
    ExpectTheReadersEvents(part, true, tail, {size_t(16), size_t(61), size_t(300), TXmlReader::kDefaultBufferSize});
  }
}

// The scanner reads a plainly written cell's column, format, number and shared-string index itself;
// the cell must be the one the builder makes of the texts: every number as XlsxNumber reads its text
// (the exact decimals and the texts left to from_chars alike), an index and a format index written
// with a leading zero or blanks as XlsxInteger reads them, a reference it leaves to the builder as
// the builder reads it. The same cells are written plainly and with blanks around each "=" (the
// reader's walk), and each line of the cell list is compared.
TEST(XlsxSheetDataScanTest, ValuesTheScannerReadsAreThoseOfTheirTexts) {
  struct TCase {
    std::string Cell;  // in row 1
    std::string Line;  // its line in the cell list
  };
  const auto number = [](const std::string& text) {
    std::ostringstream out;
    out.precision(17);
    out << XlsxNumber(text);
    return out.str();
  };
  std::vector<TCase> cases = {
      {"<c r=\"A1\" t=\"s\"><v>1</v></c>", "0,0 kind 5 xf 0 small 0 value second"},
      {"<c r=\"B1\" t=\"s\"><v>01</v></c>", "0,1 kind 5 xf 0 small 0 value second"},
      {"<c r=\"C1\" t=\"s\"><v> 0 </v></c>", "0,2 kind 5 xf 0 small 0 value first"},
      {"<c r=\"D1\" s=\"02\"><v>1</v></c>", "0,3 kind 2 xf 2 small 0 value 1 number 1"},
      {"<c r=\"E1\" s=\"70000\"><v>1</v></c>", "0,4 kind 2 xf 0 small 0 value 1 number 1"},
      {"<c r=\"XFD1\" s=\"7\"/>", "0,16383 kind 1 xf 7 small 0 value "},
      {"<c r=\"f1\"><v>2</v></c>", "0,5 kind 2 xf 0 small 0 value 2 number 2"},
      {"<c><v>3</v></c>", "0,6 kind 2 xf 0 small 0 value 3 number 3"},
      {"<c r=\"H1\" t=\"n\"><v>-0</v></c>", "0,7 kind 2 xf 0 small 0 value 0 number -0"},
  };
  // Numbers of every shape, one to a column from I on: each must be what XlsxNumber reads.
  const std::vector<std::string> numbers = {
      "1.5",  "-12.375", "1.5E-3", "2e22",   "9007199254740993", "0.1", "+7", " 8 ", "1e-300", "123456789012345678901",
      "4.35", "1E+308",  ".5",     "5.",     "0x10"};
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int32_t col = 8 + int32_t(i);
    const std::string ref = std::string(1, char('A' + col)) + "1";
    std::string line = "0," + std::to_string(col) + " kind 2 xf 0 small 0 value ";
    try {
      line += "* number " + number(numbers[i]);
    } catch (const std::exception&) {
      line = "";  // no number: the part is refused below
      continue;
    }
    cases.push_back({"<c r=\"" + ref + "\"><v>" + numbers[i] + "</v></c>", line});
  }
  std::string row;
  for (const TCase& c : cases) row += c.Cell;
  const std::string part = SheetPart("<row r=\"1\">" + row + "</row>");
  const std::vector<std::u16string> sharedStrings = {u"first", u"second"};
  const TScanResult plain = ScanSheet(part, sharedStrings, {TScanThread::Caller, 128 * 1024});
  const TScanResult walked = ScanSheet(Spaced(part), sharedStrings, {TScanThread::Caller, 128 * 1024});
  EXPECT_EQ(plain, walked);
  ASSERT_EQ(plain.Error, "");
  for (const TCase& c : cases) {
    const size_t star = c.Line.find('*');
    if (star == std::string::npos) {
      EXPECT_NE(plain.Cells.find('\n' + c.Line + '\n'), std::string::npos) << c.Cell << '\n' << plain.Cells;
      continue;
    }
    // The value's display is the list's own; the number must be XlsxNumber's.
    const size_t at = plain.Cells.find('\n' + c.Line.substr(0, star));
    ASSERT_NE(at, std::string::npos) << c.Cell << '\n' << plain.Cells;
    const std::string line = plain.Cells.substr(at + 1, plain.Cells.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.substr(line.find(" number ")), c.Line.substr(star + 1)) << c.Cell;
  }
  // Texts that are no number or index are refused as before, with the same error either way.
  // A cell's last v element is its value, also after one the scanner read.
  for (const std::string& bad : {std::string("<c r=\"A1\"><v>1.2.3</v></c>"), std::string("<c r=\"A1\" t=\"s\"><v>x</v></c>"),
                                 std::string("<c r=\"A1\" t=\"s\"><v>5</v></c>"), std::string("<c r=\"XFE1\"><v>1</v></c>"),
                                 std::string("<c r=\"A1\"><v>1</v><v>x</v></c>"), std::string("<c r=\"A1\" t=\"s\"><v>1</v><v>y</v></c>")}) {
    const std::string damaged = SheetPart("<row r=\"1\">" + bad + "</row>");
    const TScanResult refused = ScanSheet(damaged, sharedStrings, {TScanThread::Caller, 128 * 1024});
    EXPECT_NE(refused.Error, "") << bad;
    EXPECT_EQ(ScanSheet(Spaced(damaged), sharedStrings, {TScanThread::Caller, 128 * 1024}).Error, refused.Error) << bad;
  }
  // An index read by the scanner is named as written where its text is needed again: a formula's
  // result stored as a shared string, and a value in a cell an array covers.
  for (const std::string& index : {"100000", "1000000", "120000000"}) {
    for (const std::string& cells : {"<c r=\"A1\" t=\"s\"><f>B1</f><v>" + index + "</v></c>",
                                      "<c r=\"A1\"><f t=\"array\" ref=\"A1:B1\">C1:D1</f><v>1</v></c><c r=\"B1\" t=\"s\"><v>" +
                                          index + "</v></c>"}) {
      const TScanResult past = ScanSheet(SheetPart("<row r=\"1\">" + cells + "</row>"), sharedStrings,
                                         {TScanThread::Caller, 128 * 1024});
      EXPECT_NE(past.Error.find("shared string " + index + " is past"), std::string::npos) << cells << '\n' << past.Error;
    }
  }
}

// The sheets of the real packages (with their shared strings).
TEST(XlsxSheetDataScanTest, RealPackagesReadTheSameOnTwoThreads) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(VEXILO_FIXTURES_DIR) + "/real")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  int32_t sheetsRead = 0, cellsSeen = 0;
  for (const std::string& file : files) {
    TBytes bytes;
    ReadFileBytes(file, bytes);
    TMemoryStream stream(std::move(bytes));
    std::unique_ptr<TPackageReader> package;
    try {
      package = std::make_unique<TPackageReader>(stream);
    } catch (const EVexiloException&) {
      continue;  // an encrypted package
    }
    std::vector<std::u16string> sharedStrings;
    if (package->PartExists(u"/xl/sharedStrings.xml")) {
      auto part = package->OpenPart(u"/xl/sharedStrings.xml");
      TXmlReader xml(part->Stream());
      for (bool atTag = xml.NextTag(); atTag;) {
        if (!xml.IsEndTag() && xml.LocalNameUtf8() == "si") {
          sharedStrings.push_back(ReadXlsxItemText(xml, "si"));  // leaves the reader on the next tag
        } else {
          atTag = xml.NextTag();
        }
      }
    }
    for (int n = 1; package->PartExists(u"/xl/worksheets/sheet" + FromUtf8(std::to_string(n)) + u".xml"); ++n) {
      auto part = package->OpenPart(u"/xl/worksheets/sheet" + FromUtf8(std::to_string(n)) + u".xml");
      std::string xml(size_t(part->Stream().GetSize()), '\0');
      part->Stream().Read(xml.data(), int64_t(xml.size()));
      const std::string what = file + " sheet" + std::to_string(n);
      const TScanResult reference = ScanSheet(xml, sharedStrings, {TScanThread::Caller, 128 * 1024});
      for (const TScanWay& way : {TScanWay{TScanThread::Second, 1}, TScanWay{TScanThread::Second, 61},
                                  TScanWay{TScanThread::Second, 128 * 1024}}) {
        const TScanResult result = ScanSheet(xml, sharedStrings, way);
        EXPECT_EQ(result.Error, reference.Error) << what << ", " << WayName(way);
        EXPECT_EQ(result.Cells, reference.Cells) << what << ", " << WayName(way);
      }
      ++sheetsRead;
      cellsSeen += int32_t(std::count(reference.Cells.begin(), reference.Cells.end(), '\n'));
    }
  }
  EXPECT_GT(sheetsRead, 50);
  EXPECT_GT(cellsSeen, 1000);
}

}  // namespace
}  // namespace Vexilo
