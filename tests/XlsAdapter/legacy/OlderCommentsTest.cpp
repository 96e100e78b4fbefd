// Comments through the older reading component and its workbook interface: by cell and by position
// in their row, with a box given or the default one (also on the first row), deleted by an empty
// text; saved as .xls and read back by python3-xlrd.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/drawing/ObjectProperties.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

using namespace Vexilo;
using Vexilo::testing::RunPython;

namespace {

using OlderCommentsTest = Vexilo::testing::TOlderComponentTest;

// The first and last cells of a comment's box, 1-based, with their offsets.
std::string BoxOf(TXlsFile& file, int32_t row, int32_t col) {
  const ICommentProperties properties = file.GetCellCommentProperties(row, col);
  if (!properties) return "none";
  const TClientAnchor& a = properties->GetAnchor();
  return std::to_string(a.Row1) + "/" + std::to_string(a.Dy1) + "," + std::to_string(a.Col1) + "/" +
         std::to_string(a.Dx1) + " " + std::to_string(a.Row2) + "/" + std::to_string(a.Dy2) + "," +
         std::to_string(a.Col2) + "/" + std::to_string(a.Dx2);
}

}  // namespace

TEST_F(OlderCommentsTest, CommentsAreSetWithTheirBoxesAndReadByCellAndByRow) {
  import_.NewFile(1);
  UVxlMessages::TImageProperties box;
  box.Row1 = 5;
  box.dy1 = 10;
  box.Col1 = 6;
  box.dx1 = 100;
  box.Row2 = 9;
  box.dy2 = 200;
  box.Col2 = 8;
  box.dx2 = 512;
  import_.SetCellComment(2, 3, u"boxed", box);
  import_.SetCellComment(1, 1, u"first row");  // the default box starts in row 1 as well
  import_.SetCellComment(4, 7, u"at G4");
  import_.SetCellComment(4, 2, u"at B4");
  EXPECT_EQ(import_.GetCellComment(2, 3), u"boxed");
  EXPECT_EQ(import_.GetCellComment(2, 4), u"");
  EXPECT_EQ(BoxOf(Engine(), 2, 3), "5/10,6/100 9/200,8/512");
  const UVxlMessages::TImageProperties placed = import_.DefaultCommentBox(1, 1);
  EXPECT_EQ(placed.Row1, 1);
  EXPECT_EQ(placed.Col1, 2);
  EXPECT_EQ(BoxOf(Engine(), 1, 1), std::to_string(placed.Row1) + "/" + std::to_string(placed.dy1) + "," +
                                       std::to_string(placed.Col1) + "/" + std::to_string(placed.dx1) + " " +
                                       std::to_string(placed.Row2) + "/" + std::to_string(placed.dy2) + "," +
                                       std::to_string(placed.Col2) + "/" + std::to_string(placed.dx2));

  // By row: positions from 0 in column order, whatever the order the comments were set in.
  UExcelAdapter::TExcelFile& book = *import_.GetWorkbook();
  EXPECT_EQ(book.GetCommentsCount(4), 2);
  EXPECT_EQ(book.GetCommentsCount(3), 0);
  EXPECT_EQ(book.GetCommentColumn(4, 0), 2);
  EXPECT_EQ(book.GetCommentColumn(4, 1), 7);
  EXPECT_EQ(book.GetComments(4, 1), u"at G4");
  book.AssignComment(4, 1, u"G4 changed");
  EXPECT_EQ(import_.GetCellComment(4, 7), u"G4 changed");
  import_.SetCellComment(4, 2, u"", box);  // an empty text deletes
  EXPECT_EQ(book.GetCommentsCount(4), 1);

  adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLS));
  const std::string xls = temp_.File("comments.xls");
  import_.Save(FromUtf8(xls));
  EXPECT_EQ(RunPython(xls, R"(for (row, col), note in sorted(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_note_map.items()):
    print(row, col, note.text))"),
            "0 0 first row\n1 2 boxed\n3 6 G4 changed\n");
}
