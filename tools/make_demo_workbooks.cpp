// Writes the viewer's demo workbooks with the engine itself: "Näidis.xlsx", a small price list to
// translate, and the dictionary "Sõnastik.xlsx" with its "Kategooriad" and "Kategoriseerimata" sheets.
// Usage: make_demo_workbooks <folder of the workbook> <folder of the dictionary>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"

using namespace Vexilo;

namespace {

using TRows = std::vector<std::vector<std::u16string>>;

// Fills a sheet from A1 down: the zero-based r and c become one-based rows and columns, so
// rows[0][0] lands in row 1, column 1. An empty string writes no cell but keeps its column. The
// sheet stays active afterwards, and the callers' later cell writes rely on that.
void WriteTexts(TXlsFile& book, int32_t sheet, std::u16string_view name, const TRows& rows) {
  book.SetActiveSheet(sheet);
  book.SetActiveSheetName(name);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty())
        book.SetCellValueKeepFormat(int32_t(r + 1), int32_t(c + 1), TCellValue::CreateString(rows[r][c]));
}

// A cell format like the default one that shows numbers with the code.
int32_t NumberFormat(TXlsFile& book, std::u16string code) {
  // Starting from format 0 keeps everything but the number code as in the default. The index
  // returned is what SetCellValue takes as its last argument.
  TVxlFormat format = book.GetFormat(0);
  format.Format = std::move(code);
  return book.AddFormat(format);
}

struct TProduct {
  const char16_t* name;
  const char16_t* category;
  double price;
  double discount;  // 0: none
  // A whole number of days, for example 45306 for 15 January 2024; it reads as a date only through
  // the date format given to its cell.
  double validFrom; // date serial
};

void WriteWorkbook(const std::string& folder) {
  TXlsFile book(true);
  book.NewFile(2, 0);
  WriteTexts(book, 1, u"Hinnakiri", {{u"Toode", u"Kategooria", u"Hind", u"Allahindlus", u"Kehtib alates"}});
  // Each format is added once and its index shared by all product rows. With this code 1234.5
  // shows as 1,234.50 €.
  const int32_t price = NumberFormat(book, u"#,##0.00 \"€\"");
  const int32_t percent = NumberFormat(book, u"0%");
  const int32_t date = NumberFormat(book, u"dd.mm.yyyy");
  const TProduct products[] = {
      {u"Leib", u"Toit", 2.49, 0.10, 45306}, {u"Piim", u"Toit", 1.19, 0.05, 45323},
      {u"Õun", u"Toit", 0.89, 0, 45361},     {u"Kohv", u"Jook", 7.5, 0.15, 45306},
      {u"Tee", u"Jook", 3.2, 0, 45402},      {u"Juust", u"Toit", 4.75, 0.20, 45417},
      {u"Kringel", u"Toit", 1234.5, 0, 45473},
  };
  // Row 1 holds the headings, so the seven products take rows 2 to 8 and the loop leaves row at 9
  // for the note below.
  int32_t row = 2;
  for (const TProduct& p : products) {
    book.SetCellValueKeepFormat(row, 1, TCellValue::CreateString(p.name));
    book.SetCellValueKeepFormat(row, 2, TCellValue::CreateString(p.category));
    book.SetCellValue(row, 3, TCellValue::CreateNumber(p.price), price);
    // A product without a discount gets no cell here, rather than one showing 0%.
    if (p.discount > 0) book.SetCellValue(row, 4, TCellValue::CreateNumber(p.discount), percent);
    book.SetCellValue(row, 5, TCellValue::CreateNumber(p.validFrom), date);
    ++row;
  }
  book.SetCellValueKeepFormat(row, 1, TCellValue::CreateString(u"Sisemine märkus"));
  book.SetRowHidden(row, true);  // an internal note the sheet hides
  book.SetColWidth(1, 18 * 256);
  book.SetColWidth(5, 14 * 256);
  WriteTexts(book, 2, u"Kokkuvõte", {{u"Tooteid"}, {u"Kategooriaid"}});
  // Typed constants, not formulas: seven products in two categories, Toit and Jook. They must be
  // changed by hand along with the products array.
  book.SetCellValueKeepFormat(1, 2, TCellValue::CreateNumber(7));
  book.SetCellValueKeepFormat(2, 2, TCellValue::CreateNumber(2));
  // WriteTexts left sheet 2 active; this makes the price list the active sheet in the saved file.
  book.SetActiveSheet(1);
  book.Save(FromUtf8(folder + "/Näidis.xlsx"));
}

void WriteDictionary(const std::string& folder) {
  TXlsFile book(true);
  book.NewFile(2, 0);
  WriteTexts(book, 1, u"Kategooriad",
            {{u"Kategooria", u"Eesti", u"Inglise", u"Soome"},
             {u"Toit", u"Leib", u"Bread", u"Leipä"},
             {u"Toit", u"Piim", u"Milk", u"Maito"},
             {u"Toit", u"Õun", u"Apple", u"Omena"},
             {u"Toit", u"Juust", u"Cheese", u"Juusto"},
             {u"Jook", u"Kohv", u"Coffee", u"Kahvi"},
             {u"Jook", u"Tee", u"Tea", u"Tee"}});
  // These rows have no category column, so the Estonian word is in column 1 here but in column 2
  // on the first sheet. Some words, such as Leib, are on both sheets.
  WriteTexts(book, 2, u"Kategoriseerimata",
            {{u"Eesti", u"Inglise", u"Soome"},
             {u"Toode", u"Product", u"Tuote"},
             {u"Kategooria", u"Category", u"Kategoria"},
             {u"Leib", u"Bread", u"Leipä"},
             {u"Piim", u"Milk", u"Maito"},
             {u"Õun", u"Apple", u"Omena"},
             {u"Kohv", u"Coffee", u"Kahvi"}});
  book.SetActiveSheet(1);
  book.Save(FromUtf8(folder + "/Sõnastik.xlsx"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_demo_workbooks <workbook folder> <dictionary folder>\n", stderr);
    return 2;
  }
  InitializeEngine();
  // An exception from the first workbook skips the dictionary; one from the dictionary comes after
  // the first workbook's save. Either way the exit code is 1.
  try {
    WriteWorkbook(argv[1]);
    WriteDictionary(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_workbooks: %s\n", e.what());
    return 1;
  }
  return 0;
}
