// The engine's side of scripts/bench-peers.sh, run whole as a user runs a program:
//   peer_workbook write FILE SHEETS  builds the peer workbook (PeerWorkbookCells.h, its 100,000 rows
//                                    split over SHEETS sheets) through the workbook object and saves
//                                    it, in the format of FILE's extension;
//   peer_workbook open FILE          opens FILE and asks for the display text of every stored cell of
//                                    every sheet, printing how many cells and characters it got.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "PeerWorkbookCells.h"

using namespace Vexilo;

namespace {

// The make function gets the buffer's size with the buffer and must leave zero-terminated UTF-8 in
// it, at most 63 bytes and the terminator.
std::u16string Text(void (*make)(int, char*, size_t), int value) {
  char buffer[64];
  make(value, buffer, sizeof buffer);
  return FromUtf8(buffer);
}

// Starts from format 0, so the new format differs from it in the number format alone. The index
// returned is what Write passes with a cell.
int32_t AddNumberFormat(TXlsFile& book, const char* format) {
  TVxlFormat xf = book.GetFormat(0);
  xf.Format = FromUtf8(format);
  return book.AddFormat(xf);
}

// The result is stored beside the formula's text, so the cell has a value without being calculated
// here.
TCellValue Formula(std::u16string text, double result) {
  return TCellValue::CreateFormula(TFormula::CreateWithResult(std::move(text), TSingleFormulaValue::CreateNumber(result)));
}

void Write(const std::string& file, int32_t sheets) {
  // Compares the last four characters as they stand: "a.xls" matches, while "a.xlsx" ends in
  // "xlsx" and does not.
  const bool xls = file.size() > 4 && file.compare(file.size() - 4, 4, ".xls") == 0;
  TXlsFile book(true);
  book.NewFile(sheets, xls ? 0 : 3);
  const int32_t dateXF = AddNumberFormat(book, kPeerDateFormat);
  const int32_t percentXF = AddNumberFormat(book, kPeerPercentFormat);
  const int32_t decimalXF = AddNumberFormat(book, kPeerDecimalFormat);
  // Rounded up, so the sheet number never passes the count: 100,000 rows over 3 sheets give 33,334
  // a sheet, and the last holds 33,332.
  const int32_t rowsPerSheet = (kPeerRows + sheets - 1) / sheets;
  for (int32_t row = 0; row < kPeerRows; ++row) {
    const int32_t sheet = row / rowsPerSheet + 1;
    // The row within its sheet, from 1: with 3 sheets, row 33,334 becomes row 1 of sheet 2.
    // Formula texts are made from r, as they refer to cells of their own sheet, but values come
    // from the overall row and stay the same however the rows are split.
    const int32_t r = row % rowsPerSheet + 1;
    const auto set = [&](int32_t col, const TCellValue& value, int32_t xf) { book.SetCellValueOnSheet(sheet, r, col, value, xf); };
    set(1, TCellValue::CreateNumber(PeerNumber(row)), -1);
    set(2, TCellValue::CreateString(Text(PeerRepeatedText, row)), -1);
    set(3, TCellValue::CreateString(Text(PeerUniqueText, row)), -1);
    set(4, TCellValue::CreateNumber(PeerDate(row)), dateXF);
    set(5, TCellValue::CreateBoolean(PeerBoolean(row) != 0), -1);
    set(6, TCellValue::CreateNumber(PeerWhole(row)), -1);
    set(7, Formula(Text(PeerFormulaGText, r), PeerFormulaG(row)), -1);
    set(8, Formula(Text(PeerFormulaHText, r), PeerFormulaH(row)), -1);
    set(9, TCellValue::CreateNumber(PeerPercent(row)), percentXF);
    set(10, TCellValue::CreateNumber(PeerDecimal(row)), decimalXF);
  }
  book.Save(FromUtf8(file));
}

void Open(const std::string& file) {
  TXlsFile book;
  book.Open(FromUtf8(file));
  long long cells = 0;
  long long characters = 0;
  TUIColor color = TUIColor::Empty();
  for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet) {
    // The calls below take no sheet number and work on the active sheet, so it has to be set
    // first.
    book.SetActiveSheet(sheet);
    const int32_t rows = book.GetRowCount();
    for (int32_t row = 1; row <= rows; ++row) {
      // The index counts stored cells, not columns, and GetColFromIndex turns it into a column. A
      // row with cells only in A and J takes two steps, for columns 1 and 10.
      const int32_t stored = book.GetColCountInRow(row);
      for (int32_t index = 1; index <= stored; ++index) {
        characters += int64_t(book.GetCellString(row, book.GetColFromIndex(row, index), color).Value.size());
        ++cells;
      }
    }
  }
  std::printf("cells %lld characters %lld\n", cells, characters);
}

// Returns 2 for wrong arguments, which a script can tell from the 1 of a failed run.
int Usage(const char* self) {
  std::fprintf(stderr, "usage: %s write FILE SHEETS | open FILE\n", self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Runs before any workbook is made, and inside the try, so a failure here is also printed and
    // ends with 1.
    InitializeEngine();
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
      const int sheets = std::atoi(argv[3]);
      // Text that is not a number comes out of atoi as 0 and is turned away here too, which also
      // keeps Write from dividing by zero.
      if (sheets < 1 || sheets > 16) return Usage(argv[0]);
      Write(argv[2], sheets);
    } else if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
      Open(argv[2]);
    } else {
      return Usage(argv[0]);
    }
  } catch (const EVexiloException& e) {
    std::fprintf(stderr, "%s\n", ToUtf8(e.Message()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
