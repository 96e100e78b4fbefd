// What another spreadsheet program makes of our saves of workbooks with drawings: gnumeric converts
// the input and our save to .xlsx, and openpyxl finds the same pictures at the same cells and the
// same comments in both; comments we add are among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {
using testing::AsGnumericSeesIt;

using testing::RunPython;
using testing::TTempFolder;

// Pictures (by the cell of their top-left corner) and comments of each sheet of a package.
const char* const kPicturesAndComments = R"(import openpyxl, warnings
warnings.simplefilter('ignore')
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    for image in sheet._images:
        start = image.anchor._from
        print(sheet.title, 'picture', start.row, start.col)
    for row in sheet.iter_rows():
        for cell in row:
            if cell.comment:
                print(sheet.title, cell.coordinate, repr(cell.comment.text), repr(cell.comment.author))
)";

TEST(OtherReaders, GnumericFindsThePicturesAndCommentsOfTheInputInOurSave) {
  for (const std::string& path : testing::WorkbooksWithDrawings()) {
    SCOPED_TRACE(path);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    const std::string saved = folder.File("saved.xls");
    book.Save(FromUtf8(saved));
    const std::string original = AsGnumericSeesIt(path, folder.File("original.xlsx"), kPicturesAndComments);
    EXPECT_NE(original, "ERROR");
    EXPECT_EQ(AsGnumericSeesIt(saved, folder.File("ours.xlsx"), kPicturesAndComments), original);
  }
}

TEST(OtherReaders, GnumericFindsTheCommentsWeAdd) {
  TTempFolder folder;
  const std::string source = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  TSheet& sheet = *book.Workbook().Sheets[0];
  sheet.Notes.AddWithBox(6, 3, TRichString(u"lisatud märkus"), u"Mari", sheet.CommentShapes,
                         &book.Workbook().Globals().DrawingGroup);
  const std::string saved = folder.File("added.xls");
  book.Save(FromUtf8(saved));
  const std::string original = AsGnumericSeesIt(source, folder.File("original.xlsx"), kPicturesAndComments);
  const std::string ours = AsGnumericSeesIt(saved, folder.File("ours.xlsx"), kPicturesAndComments);
  const std::string added = ToUtf8(book.Workbook().Globals().GetSheetName(0)) + " D7 'lisatud märkus' 'Mari'\n";
  EXPECT_NE(ours.find(added), std::string::npos) << ours;
  EXPECT_EQ(ours.substr(0, ours.find(added)) + ours.substr(ours.find(added) + added.size()), original)
      << "the file's own pictures and comments stay";
}

}  // namespace
}  // namespace Vexilo
