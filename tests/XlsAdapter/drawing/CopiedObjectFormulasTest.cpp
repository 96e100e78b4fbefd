// A control's linked cell on its own sheet, written as a 3-D reference, points at the copy's cell
// in a copied sheet, as the copy's cell formulas do.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::Join;
using testing::ObjCmo;
using testing::ObjSub;
using testing::RunPython;
using testing::TTempFolder;
using testing::Word;

// A drawing of one check box whose linked cell is B3 of the EXTERNSHEET entry.
Bytes CheckBoxDrawing(uint16_t externSheet) {
  Bytes patriarch(8, 0);
  PutUInt32At(patriarch, 0, 1024);
  PutUInt32At(patriarch, 4, 5);
  Bytes sp(8, 0);
  PutUInt32At(sp, 0, 1025);
  PutUInt32At(sp, 4, 0xA00);
  Bytes anchor(18, 0);
  PutUInt16At(anchor, 2, 1), PutUInt16At(anchor, 6, 1), PutUInt16At(anchor, 10, 3), PutUInt16At(anchor, 14, 3);
  const Bytes tree = EscherContainer(
      0xF002, 0,
      {EscherAtom(0xF008, 1, Bytes(8, 0)),
       EscherContainer(0xF003, 0,
                       {EscherContainer(0xF004, 0, {EscherAtom(0xF009, 0, Bytes(16, 0)), EscherAtom(0xF00A, 0, patriarch)}),
                        EscherContainer(0xF004, 0, {EscherAtom(0xF00A, 201, sp), EscherAtom(0xF010, 0, anchor),
                                                    EscherAtom(0xF011, 0, {})})})});
  // ftCblsFmla: cce 7, four unused bytes, a ptgRef3d to B3 (row 2, column 1, both relative) and the pad byte.
  const Bytes link = Join({Word(0x14), Word(14), Word(7), Bytes(4, 0), Bytes{0x3A}, Word(externSheet), Word(2),
                           Word(0xC001), Bytes{0}});
  const Bytes obj = Join({ObjCmo(11, 1, 0x11), ObjSub(0x0A, Bytes(12, 0)), link,
                          ObjSub(0x12, Join({Word(1), Bytes(4, 0), Word(3)})), Bytes(4, 0)});
  Bytes stream;
  testing::AppendRecord(stream, 0x00EC, tree);
  testing::AppendRecord(stream, 0x005D, obj);
  testing::AppendRecord(stream, 0x000A, {});
  return stream;
}

// Per sheet, the sheet of the EXTERNSHEET entry each check box's linked cell names.
const std::string kLinkedSheets = testing::kXlsRecordsImport + R"(entries, links = [], []
for r in xls.records(sys.argv[1]):
    if r.id == 0x17:
        count = struct.unpack_from('<H', r.body, 0)[0]
        entries = [struct.unpack_from('<HHH', r.body, 2 + 6 * i) for i in range(count)]
    if r.id == xls.OBJ:
        for ft, cb, at in xls.obj_parts(r.body):
            if ft == 0x14:
                ixti = struct.unpack_from('<H', r.body, at + 11)[0]
                links.append((r.sheet, entries[ixti][1]))
for sheet, target in links: print('sheet', sheet, 'links to sheet', target + 1)
)";

TEST(CopiedObjectFormulas, ACopiedControlsLinkedCellOnItsOwnSheetPointsAtTheCopy) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(2, 0);
  TWorkbookGlobals& globals = book.Workbook().Globals();
  const int32_t ownSheet = globals.References.GetLocalRef(globals.SheetCount(), 0);
  TSheet& sheet = *book.Workbook().Sheets[0];
  testing::LoadDrawingStream(sheet.Drawing, CheckBoxDrawing(uint16_t(ownSheet)), &globals.DrawingGroup, &sheet);
  ASSERT_EQ(sheet.Drawing.ObjectCount(), 1);
  book.InsertAndCopySheets(1, 2, 1);
  const std::string saved = folder.File("copied.xls");
  book.Save(FromUtf8(saved));
  // The original links to its own sheet 1, the copy (sheet 2) to itself.
  EXPECT_EQ(RunPython(saved, kLinkedSheets), "sheet 1 links to sheet 1\nsheet 2 links to sheet 2\n");
}

}  // namespace
}  // namespace Vexilo
