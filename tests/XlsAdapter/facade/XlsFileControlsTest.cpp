// The drawing objects of the active sheet through the workbook object: their places in the drawing
// order, found by another program in the saved file; their paths by name; the checks of the
// interface; and the drawing operations, which need a render engine this system does not have.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/UIImage.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

// A picture (the white 1x1 bitmap) named as given, over the rows from row1 to row2 of column 1.
void AddNamedPicture(TXlsFile& book, int32_t row1, int32_t row2, const char16_t* name) {
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row1, anchor.Col1 = 1, anchor.Row2 = row2, anchor.Col2 = 2;
  IImageProperties properties = CreateImageProperties(anchor, u"");
  properties->SetShapeName(name);
  book.AddImage({}, TXlsImgType::Bmp, properties);
}

// The object id of each OBJ record of the saved workbook, in the drawing's order.
const char* const kObjIds = R"(import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
p, ids = 0, []
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    if rid == 0x5D: ids.append(struct.unpack_from('<H', data, p + 10)[0])
    p += 4 + size
print(ids)
)";

TEST(XlsFileControls, ObjectsChangePlacesInTheDrawingOrderAndAreFoundByName) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  AddNamedPicture(book, 1, 2, u"Kast");
  AddNamedPicture(book, 3, 4, u"Silt");
  AddNamedPicture(book, 5, 6, u"Loendur");
  AddNamedPicture(book, 7, 8, u"silt");
  const std::string saved = folder.File("order.xls");
  struct Step {
    const char* what;
    std::function<void()> move;
    const char* order;  // object ids
  };
  const Step steps[] = {
      {"the first to the front", [&] { book.BringObjectToFront(1); }, "[2, 3, 4, 1]"},
      {"the last to the back", [&] { book.SendObjectToBack(4); }, "[1, 2, 3, 4]"},
      {"the first one forward", [&] { book.BringObjectForward(1); }, "[2, 1, 3, 4]"},
      {"the third one backward", [&] { book.SendObjectBackward(3); }, "[2, 3, 1, 4]"},
      {"the first backward: it stays", [&] { book.SendObjectBackward(1); }, "[2, 3, 1, 4]"},
      {"the last forward: it stays", [&] { book.BringObjectForward(4); }, "[2, 3, 1, 4]"},
  };
  for (const Step& step : steps) {
    step.move();
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, kObjIds), std::string(step.order) + "\n") << step.what;
  }
  EXPECT_EQ(book.GetObjectPathByName(u"KAST"), u"@KAST");
  EXPECT_EQ(book.GetObjectPathByName(u"Silt"), u"") << "two objects bear the name";
  EXPECT_EQ(book.GetObjectPathByName(u"Puudub"), u"");
}

TEST(XlsFileControls, ChecksFailBeforeTheRenderEngineIsAsked) {
  TXlsFile closed(true);
  TXlsFile empty(true);
  empty.NewFile(1, 0);
  TXlsFile book(true);
  book.NewFile(1, 0);
  AddNamedPicture(book, 1, 2, u"Pilt");
  // The engine's error, or the platform error of the missing render engine.
  const auto outcome = [](const std::function<void()>& action) -> std::string {
    try {
      return EngineErrorOf(action);
    } catch (const EPlatformError& e) {
      const std::string message = ToUtf8(e.Message());
      return message.find("render engine has not been initialized") != std::string::npos ? "render engine" : message;
    }
  };
  struct Check {
    const char* what;
    std::function<void()> action;
    const char* error;
  };
  const Check checks[] = {
      {"no workbook", [&] { closed.SendObjectToBack(1); }, "Vxl 2"},
      {"no workbook for a path", [&] { closed.GetObjectPathByName(u"Pilt"); }, "Vxl 2"},
      {"an index past the objects", [&] { book.BringObjectToFront(2); }, "Vxl 5"},
      {"an index of 0", [&] { book.SendObjectBackward(0); }, "Vxl 5"},
      {"a sheet without objects", [&] { empty.BringObjectForward(1); }, "Vxl 6"},
      {"drawing an object past the objects", [&] { book.RenderObject(2); }, "Vxl 5"},
      {"drawing cells from row 0", [&] { book.RenderCellRange(0, 1, 2, 2); }, "Vxl 3"},
      {"drawing cells from column 0", [&] { book.RenderCellRange(1, 0, 2, 2); }, "Vxl 4"},
      {"drawing cells to column 16385", [&] { book.RenderCellRange(1, 1, 2, 16385); }, "Vxl 4"},
      {"drawing cells without a workbook", [&] { closed.RenderCellRange(1, 1, 2, 2); }, "Vxl 2"},
      {"drawing an object", [&] { book.RenderObject(1); }, "render engine"},
      {"drawing cells", [&] { book.RenderCellRange(1, 1, 2, 2); }, "render engine"},
      {"the render engine itself, without a workbook", [&] { closed.CallRenderEngine(); }, "render engine"},
  };
  for (const Check& c : checks) EXPECT_EQ(outcome(c.action), c.error) << c.what;
}

}  // namespace
}  // namespace Vexilo
