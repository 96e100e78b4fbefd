// Delimited text through the older reading component: export of the cells as they show, import of
// fields into a new workbook, both checked against python3's csv module where it reads text the
// same way.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"

using namespace Vexilo;
using Vexilo::testing::RunCommand;
using Vexilo::testing::TTempFolder;

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

// The rows as python3's csv module reads the file: a line per row, fields as hex of their UTF-8,
// separated by blanks.
std::string PythonCsvRows(const std::string& file, char delimiter) {
  const std::string script = file + ".py";
  std::ofstream(script) << "import csv, sys\n"
                        << "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                        << "  for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                        << "    print(' '.join(field.encode('utf-8').hex() for field in row))\n";
  return RunCommand("/usr/bin/python3 " + script + " " + file + " '" + std::string(1, delimiter) + "' 2>&1");
}

// Expected rows in the csv helper's form.
std::string CellRowsOf(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? " " : "") + Hex(row[i]);
    text += line + "\n";
  }
  return text;
}

std::string Bytes(const TMemoryStream& stream) { return std::string(stream.Bytes().begin(), stream.Bytes().end()); }

class TextDelimTest : public Vexilo::testing::TOlderComponentTest {
 protected:
  // The texts of columns 1..MaxCol of each row, as the csv helper prints them.
  std::string CellRows() {
    std::string rows;
    for (int32_t row = 1; row <= import_.MaxRow(); ++row) {
      std::string line;
      for (int32_t col = 1; col <= import_.MaxCol(); ++col) {
        if (col > 1) line += " ";
        line += Hex(ToUtf8(import_.CellValue(row, col).ToText()));
      }
      rows += line + "\n";
    }
    return rows;
  }

  std::string SaveFile(const std::string& name, const std::string& bytes) {
    const std::string path = temp_.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  TScopedSystemFormatSettings english_{"en-US"};
};

}  // namespace

TEST_F(TextDelimTest, QuoteTextDoublesQuotesInsideQuotes) {
  const struct {
    const char16_t* text;
    const char16_t* quoted;
  } cases[] = {{u"", u"\"\""}, {u"a\"b", u"\"a\"\"b\""}, {u"\"\"", u"\"\"\"\"\"\""}, {u"a;b", u"\"a;b\""}};
  for (const auto& c : cases) EXPECT_EQ(UTextDelim::QuoteText(c.text), c.quoted);
}

TEST_F(TextDelimTest, ExportShowsCellsByTheirFormatsAndQuotesWhereNeeded) {
  import_.NewFile(1);
  TXlsFile& book = Engine();
  book.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"a\"b"));
  TVxlFormat twoDecimals = book.GetFormat(0);
  twoDecimals.Format = u"0.00";
  book.SetCellValue(1, 2, TCellValue::CreateNumber(1.5), book.AddFormat(twoDecimals));
  book.SetCellValueKeepFormat(2, 1, TCellValue::CreateString(u"x;y\nz"));
  // B2 stays empty: the row still has its delimiter. Text beyond ASCII is written as UTF-8.
  book.SetCellValueKeepFormat(3, 2, TCellValue::CreateString(u"Tõlge €"));

  TMemoryStream text;
  import_.SaveToStreamAsText(text, u';');
  EXPECT_EQ(Bytes(text), "\"a\"\"b\";1.50\r\n\"x;y\nz\";\r\n;Tõlge €\r\n");
  const std::string file = SaveFile("export.csv", Bytes(text));
  EXPECT_EQ(PythonCsvRows(file, ';'), CellRowsOf({{"a\"b", "1.50"}, {"x;y\nz", ""}, {"", "Tõlge €"}}));
}

TEST_F(TextDelimTest, ExportWithAByteOrderMarkOnlyWhenAsked) {
  import_.NewFile(1);
  Engine().SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"ä"));
  const struct {
    const char* encoding;
    bool bom;
    std::string bytes;
  } cases[] = {
      {"", false, "ä\r\n"},
      {"", true, "\xEF\xBB\xBF" "ä\r\n"},
      {"UTF-16LE", true, std::string("\xFF\xFE\xE4\0\r\0\n\0", 8)},
      {"windows-1252", false, "\xE4\r\n"},
  };
  for (const auto& c : cases) {
    TMemoryStream text;
    import_.SaveToStreamAsText(text, u',', c.encoding, c.bom);
    EXPECT_EQ(Hex(Bytes(text)), Hex(c.bytes)) << c.encoding << c.bom;
  }
  // Saved as a file, the name becomes the component's.
  const std::u16string name = FromUtf8(temp_.File("named.txt"));
  import_.SaveAsText(name, u'\t');
  EXPECT_EQ(import_.ActiveFileName(), name);
  EXPECT_EQ(PythonCsvRows(temp_.File("named.txt"), '\t'), CellRowsOf({{"ä"}}));
}

TEST_F(TextDelimTest, ImportReadsFieldsAsCsvReadersDo) {
  const struct {
    const char* text;
    char delimiter;
    std::vector<std::vector<std::string>> cells;
  } cases[] = {
      {"one,,three", ',', {{"one", "", "three"}}},                        // an empty field: an empty cell
      {"\"a\nb\",c\r\nd,e\n", ',', {{"a\nb", "c"}, {"d", "e"}}},          // a quoted line feed stays in the cell
      {"\"ab\"cd,e", ',', {{"abcd", "e"}}},                               // text after the closing quote joins
      {"x;\"p;q\";\"say \"\"hi\"\"\"", ';', {{"x", "p;q", "say \"hi\""}}},
      {"\xEF\xBB\xBFTõlge;€", ';', {{"Tõlge", "€"}}},                   // UTF-8 with its mark
      {"Tõlge\t€", '\t', {{"Tõlge", "€"}}},                              // and without
  };
  for (const auto& c : cases) {
    TMemoryStream text(TBytes(c.text, c.text + std::char_traits<char>::length(c.text)));
    import_.LoadFromTextStream(text, char16_t(c.delimiter));
    EXPECT_EQ(import_.SheetCount(), 3);
    EXPECT_EQ(CellRows(), CellRowsOf(c.cells)) << c.text;
    const std::string file = SaveFile("import.csv", c.text);
    EXPECT_EQ(PythonCsvRows(file, c.delimiter), CellRowsOf(c.cells)) << c.text;
  }
}

TEST_F(TextDelimTest, ImportConvertsByColumnKindAndIgnoresLoneCarriageReturns) {
  using UTextDelim::ckSkip;
  using UTextDelim::ckText;
  TMemoryStream kinds(TBytes{'0', '0', '7', ',', '0', '0', '7', ',', 'x', ',', '2', '.', '5', '\n',
                             'T', 'R', 'U', 'E', ',', '1', '2', '%'});
  import_.LoadFromTextStream(kinds, u',', {ckText, 0, ckSkip});
  EXPECT_EQ(import_.CellValue(1, 1).VarType(), uint16_t(TVarType::UString));
  EXPECT_EQ(import_.CellValue(1, 1).ToText(), u"007");      // kind 1 keeps the text
  EXPECT_EQ(import_.CellValue(1, 2).ToDouble(), 7);        // kind 0 converts it
  EXPECT_TRUE(import_.CellValue(1, 3).IsEmpty());          // kind 2 stores nothing
  EXPECT_EQ(import_.CellValue(1, 4).ToDouble(), 2.5);      // beyond the kinds: converted
  EXPECT_EQ(import_.CellValue(2, 1).ToText(), u"TRUE");    // kind 1 in every row
  EXPECT_EQ(import_.CellValue(2, 2).ToDouble(), 0.12);

  // Carriage returns alone start no row: each field lands in the same cell as the one before.
  TMemoryStream returns(TBytes{'a', '\r', 'b', '\r', 'c', ',', 'd'});
  import_.LoadFromTextStream(returns, u',');
  EXPECT_EQ(import_.MaxRow(), 1);
  EXPECT_EQ(import_.CellValue(1, 1).ToText(), u"c");
  EXPECT_EQ(import_.CellValue(1, 2).ToText(), u"d");
}

TEST_F(TextDelimTest, OpenTextFindsTheFileAndRefusesWithoutAdapterOrFile) {
  const std::string file = SaveFile("words.txt", "\xEF\xBB\xBFsõna;1\n");
  adapter_.SetBasePathToOpen(FromUtf8(temp_.File("")));
  import_.OpenText(u"words.txt", u';');
  EXPECT_EQ(import_.ActiveFileName(), u"words.txt");
  EXPECT_EQ(import_.CellValue(1, 1).ToText(), u"sõna");
  EXPECT_EQ(import_.CellValue(1, 2).ToDouble(), 1);

  // A file the search does not find leaves the workbook open before as it was.
  try {
    import_.OpenText(u"missing.txt", u';');
    ADD_FAILURE() << "opened a missing file";
  } catch (const EPlatformError& e) {
    EXPECT_EQ(e.Message(), u"Can't find the file \"" + FromUtf8(temp_.File("missing.txt")) + u"\"");
  }
  EXPECT_EQ(import_.CellValue(1, 1).ToText(), u"sõna");

  TVexiloImport lone;
  try {
    lone.OpenText(FromUtf8(file), u';');
    ADD_FAILURE() << "opened without an adapter";
  } catch (const EPlatformError& e) {
    EXPECT_EQ(e.Message(), u"There is no Adapter linked to the report");
  }
  TMemoryStream out;
  EXPECT_THROW(lone.SaveToStreamAsText(out, u','), EPlatformError);
}

TEST_F(TextDelimTest, TheAdaptersTextFormatsWriteTheirOwnDelimiters) {
  import_.NewFile(1);
  Engine().SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"a"));
  Engine().SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u"b"));
  const struct {
    TExcelXSaveFormat format;
    char delimiter;
  } cases[] = {{TExcelXSaveFormat::snxCSVComma, ','},
               {TExcelXSaveFormat::snxCSVSemiColon, ';'},
               {TExcelXSaveFormat::snxTabDelimited, '\t'}};
  for (const auto& c : cases) {
    adapter_.SetSaveFormat(uint8_t(1u << uint8_t(c.format)));
    TMemoryStream saved;
    import_.SaveToStream(saved);
    const std::string file = SaveFile("saved.txt", Bytes(saved));
    EXPECT_EQ(PythonCsvRows(file, c.delimiter), CellRowsOf({{"a", "b"}})) << c.delimiter;
  }
}
