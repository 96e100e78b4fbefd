// The order of a sheet's objects (back to front): objects move to the back, to the front or one
// step, in the drawing's index and in the order its records are written, which a reread keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

// The shape ids of the objects, by object index.
std::vector<int64_t> ShapeIds(const TDrawing& drawing) {
  std::vector<int64_t> ids;
  for (int32_t i = 0; i < drawing.ObjectCount(); ++i) {
    const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(drawing.Cache().AnchorCache->GetItem(i)->Parent);
    ids.push_back(shape && shape->SP ? shape->SP->GetShapeId() : -1);
  }
  return ids;
}

// The shape ids of the first sheet's drawing in the order a reader of the saved file meets them
// (the patriarch's own group shape left out).
const char* const kShapeOrder = R"(import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
p, depth, tree, last = 0, 0, b'', 0
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    if rid == 0x809: depth += 1
    if rid == 0x0A: depth -= 1
    if depth == 1 and (rid == 0xEC or (rid == 0x3C and last == 0xEC)): tree += data[p + 4:p + 4 + size]
    if rid != 0x3C: last = rid
    p += 4 + size
def walk(at, end, found):
    while at + 8 <= end:
        pre, rid, size = struct.unpack_from('<HHI', tree, at)
        if pre & 0xF == 0xF: walk(at + 8, at + 8 + size, found)
        elif rid == 0xF00A and not struct.unpack_from('<I', tree, at + 12)[0] & 4:
            found.append(str(struct.unpack_from('<I', tree, at + 8)[0]))
        at += 8 + size
found = []
walk(0, len(tree), found)
print(' '.join(found))
)";

TEST(ZOrder, ObjectsMoveInTheIndexAndInTheWrittenDrawing) {
  const std::string source = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";
  struct Case {
    const char* what;
    void (TDrawing::*move)(int32_t);
    int32_t index;
    std::vector<int32_t> order;  // the old indexes of the six objects in their new order; empty: unchanged
  };
  const std::vector<Case> cases = {
      {"the fourth to the back", &TDrawing::SendToBack, 3, {3, 0, 1, 2, 4, 5}},
      {"the first to the front", &TDrawing::BringToFront, 0, {1, 2, 3, 4, 5, 0}},
      {"the third one step back", &TDrawing::SendBackward, 2, {0, 2, 1, 3, 4, 5}},
      {"the second one step forward", &TDrawing::BringForward, 1, {0, 2, 1, 3, 4, 5}},
      {"the first one step back: nothing", &TDrawing::SendBackward, 0, {}},
      {"the last one step forward: nothing", &TDrawing::BringForward, -1, {}},
      {"an index past the objects: nothing", &TDrawing::SendToBack, 99, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
    const std::vector<int64_t> before = ShapeIds(drawing);
    ASSERT_EQ(before.size(), 6u) << "two comments, a text box, a chart and two filter arrows";
    const int32_t index = c.index < 0 ? int32_t(before.size()) - 1 : c.index;
    (drawing.*c.move)(index);
    std::vector<int64_t> expected = before;
    for (size_t i = 0; i < c.order.size(); ++i) expected[i] = before[size_t(c.order[i])];
    EXPECT_EQ(ShapeIds(drawing), expected);
    EXPECT_EQ(drawing.FindObjectByShapeId(expected[0]), 0);
    const std::string saved = folder.File("moved.xls");
    book.Save(FromUtf8(saved));
    std::string written;
    for (const int64_t id : expected) written += (written.empty() ? "" : " ") + std::to_string(id);
    EXPECT_EQ(RunPython(saved, kShapeOrder), written + "\n");
  }
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  EXPECT_EQ(book.Workbook().Sheets[0]->Drawing.FindObjectByShapeId(1), -2) << "an id no shape has";
}

}  // namespace
}  // namespace Vexilo
