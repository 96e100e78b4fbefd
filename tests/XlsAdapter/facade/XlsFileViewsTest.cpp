// Views of a workbook object: a second object over the same workbook whose active sheet is its own,
// whose changes are the workbook's, and whose end leaves its source as it was.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

TEST(XlsFileViews, AViewChoosesItsOwnSheetAndChangesTheSharedWorkbook) {
  TXlsFile workbook(true);
  workbook.NewFile(3, 0);
  workbook.SetCellFromText(1, 1, u"=Sheet2!A1*2");
  workbook.SetActiveSheet(2);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(1));
  workbook.SetActiveSheet(1);
  workbook.Recalc(true);

  std::unique_ptr<TXlsFile> view = workbook.CreateSharedCopy();
  EXPECT_TRUE(view->IsView());
  EXPECT_FALSE(workbook.IsView());
  EXPECT_EQ(view->GetActiveSheet(), 1);
  view->SetActiveSheet(2);
  EXPECT_EQ(view->GetCellValueOnly(1, 1).AsNumber(), 1);
  view->SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(21));
  view->SetActiveSheetName(u"Inputs");
  // The source still works on its own sheet and sees the view's changes.
  EXPECT_EQ(workbook.GetActiveSheet(), 1);
  EXPECT_EQ(workbook.GetSheetName(2), u"Inputs");
  int32_t xf = -1;
  EXPECT_EQ(workbook.GetCellValueOnSheet(2, 1, 1, xf).AsNumber(), 21);
  EXPECT_TRUE(workbook.GetInvalidateFormulas()) << "a change through the view asks the source to recalculate";
  // The view uses its source's settings objects.
  EXPECT_EQ(&view->GetProtection(), &workbook.GetProtection());
  EXPECT_EQ(&view->GetDocumentProperties(), &workbook.GetDocumentProperties());
  std::unique_ptr<TXlsFile> viewOfView = view->CreateSharedCopy();
  EXPECT_EQ(viewOfView->GetActiveSheet(), 2);
  EXPECT_EQ(&viewOfView->GetProtection(), &workbook.GetProtection());
  viewOfView.reset();
  view.reset();

  // Freed views leave the source whole: it saves the new value, the recalculated formula and its
  // own tab as the selected one.
  TTempFolder folder;
  const std::string xlsx = folder.File("view.xlsx"), xls = folder.File("view.xls");
  workbook.SaveFile(FromUtf8(xlsx), TFileFormats::Automatic);
  workbook.SaveFile(FromUtf8(xls), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(xlsx, "import openpyxl\n"
                            "book = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                            "print(book.active.title, book['Inputs']['A1'].value, book.active['A1'].value)"),
            "Sheet1 21 42\n");
  EXPECT_EQ(RunPython(xls, "book = xlrd.open_workbook(sys.argv[1])\n"
                           "print([s.sheet_selected for s in book.sheets()], book.sheet_by_index(0).cell_value(0, 0))"),
            "[1, 0, 0] 42.0\n");
}

TEST(XlsFileViews, AViewOfAClosedWorkbookHasNoFileOpen) {
  TXlsFile workbook;
  std::unique_ptr<TXlsFile> view = workbook.CreateSharedCopy();
  EXPECT_EQ(EngineErrorOf([&] { view->GetCellValueOnly(1, 1); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { view->SetActiveSheet(1); }), "Vxl 2");
  // A view that opens a workbook of its own leaves its source closed.
  view->NewFile(2, 0);
  EXPECT_EQ(view->GetSheetCount(), 2);
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetCellValueOnly(1, 1); }), "Vxl 2");
}

}  // namespace
}  // namespace Vexilo
