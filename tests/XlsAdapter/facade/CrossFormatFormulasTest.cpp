// Formulas across the two file formats: every formula of the real binary workbooks prints as the
// text an independent reader (python3-openpyxl) finds in the package written from it, and the trip
// .xls -> .xlsx -> .xls keeps every formula's text.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/CellPointerToken.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/RealWorkbookFiles.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

using namespace Testing;

// "Sheet|A1" -> the formula's text as a package stores it, for every formula cell that has one
// (cells of an array formula other than its master show only their value; formulas that reach
// other workbooks have no text in a package without external links).
std::map<std::string, std::string> FormulaTexts(TWorkbook& workbook, int32_t& unreadable) {
  std::map<std::string, std::string> texts;
  TXlsxFormulaGlobals globals(workbook.Globals());
  TFormulaTextOptions options;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.Globals = &globals;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TCellList& cells = workbook.Sheets[s]->Cells;
    options.Cells = &cells.TextCells();
    for (int32_t row = 0; row < cells.RowCount(); ++row)
      for (int32_t i = 0; i < cells.CellCount(row); ++i) {
        const TCell& cell = cells.CellAt(row, i);
        const auto* formula =
            cell.Kind == TCellKind::Record ? dynamic_cast<const TFormulaRecord*>(cell.Payload.Record) : nullptr;
        if (formula == nullptr || formula->FormulaTokens() == nullptr) continue;
        const TParsedTokenList& tokens = *formula->FormulaTokens();
        if (formula->ArrayRecord() == nullptr && tokens.Count() == 1 &&
            dynamic_cast<const TCellPointerToken*>(&tokens.GetToken(0)) != nullptr)
          continue;
        std::string ref = ToUtf8(workbook.Globals().GetSheetName(s)) + "|";
        AppendCellRef(ref, row, cell.Col);
        try {
          texts[ref] = ToUtf8(TokensToFormulaText(tokens, row, cell.Col, options));
        } catch (const EVexiloException&) {
          ++unreadable;  // a reference into another workbook
        }
      }
  }
  return texts;
}

TEST(CrossFormatFormulas, BinaryFormulasKeepTheirTextsThroughPackagesAndBack) {
  InitializeEngine();
  int32_t files = 0, unreadable = 0;
  size_t formulas = 0;
  for (const auto& path : testing::RealWorkbookFiles()) {
    SCOPED_TRACE(path.filename().string());
    std::unique_ptr<TXlsFile> binary;
    try {
      binary = OpenedXlsFile(ReadBytesFile(path));
    } catch (const EVexiloException&) {
      continue;  // older formats and damaged files
    }
    if (binary->Workbook().SheetCount() == 0) continue;  // nothing the workbook object can save
    const std::map<std::string, std::string> before = FormulaTexts(binary->Workbook(), unreadable);

    // The package written from it: openpyxl reads the same texts.
    const TBytes package = SavedXlsFile(*binary, TFileFormats::Xlsx);
    const auto saved = WriteBytesFile(path.stem().string() + "_formulas.xlsx", package);
    const std::set<std::string> facts = OpenpyxlFacts(saved);
    for (const auto& [where, text] : before)
      EXPECT_TRUE(facts.count("formula|" + where + "|" + text)) << where << ": " << text;

    // Opened from the package, then written as .xls and opened again: the same texts.
    std::unique_ptr<TXlsFile> fromPackage = OpenedXlsFile(package);
    int32_t ignored = 0;
    EXPECT_EQ(FormulaTexts(fromPackage->Workbook(), ignored), before);
    std::unique_ptr<TXlsFile> again = OpenedXlsFile(SavedXlsFile(*fromPackage, TFileFormats::Xls));
    EXPECT_EQ(FormulaTexts(again->Workbook(), ignored), before);
    formulas += before.size();
    ++files;
  }
  std::printf("cross-format formulas: %zu formulas in %d workbooks (%d without a package text)\n", formulas, files,
              unreadable);
  EXPECT_GT(formulas, 350u);
}

}  // namespace
}  // namespace Vexilo
