// Finding a sheet's drawing objects: by index, by object path (1-based steps from the top, "@" and
// a shape's name, "|" and its id), what an object is (its properties as the workbook interface
// hands them out), removing one, and the state of check boxes and option buttons.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;
using testing::XlsErrorOf;

// objects.xls: two comments (objects 0 and 1), two autofilter arrows, a chart and a text box
// "TextBox 2" (object 5).
const std::string kObjectsXls = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";
constexpr int32_t kTextBox = 5;

std::u16string Digits(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

TEST(ObjectLookups, PathsNamesAndShapeIdsLeadToTheirObjects) {
  TXlsFile book(true);
  book.Open(FromUtf8(kObjectsXls));
  const TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
  const TEscherContainerRecord* textBox = drawing.FindObjectContainer(kTextBox, u"");
  ASSERT_NE(textBox, nullptr);
  const std::u16string byId = u"|" + Digits(drawing.GetObjectShapeId(kTextBox));
  struct Case {
    std::u16string path;
    int32_t index;
  };
  // Each leads to the text box whatever index goes with it.
  const Case found[] = {{u"", kTextBox}, {u"\\6", 0}, {u"\\6\\", 3}, {u"@textbox 2", 0}, {byId, 0}};
  for (const Case& c : found) EXPECT_EQ(drawing.FindObjectContainer(c.index, c.path), textBox) << ToUtf8(c.path);
  // "\1\0" steps into the first comment's shape, whose first child is no container.
  const Case missing[] = {{u"\\0", 0}, {u"\\x", 0}, {u"\\7", 0}, {u"", 6}, {u"", -1}, {u"@nothing", 0},
                          {u"|99999", 0}, {u"\\1\\0", 0}};
  for (const Case& c : missing)
    EXPECT_EQ(XlsErrorOf([&] { drawing.FindObjectContainer(c.index, c.path); }), int32_t(XlsErr::ObjectPathNotFound))
        << ToUtf8(c.path) << " " << c.index;
  EXPECT_EQ(drawing.FindObjectPathByName(u"TEXTBOX 2"), u"@TEXTBOX 2");
  EXPECT_EQ(drawing.FindObjectPathByName(u"nothing"), u"");
  EXPECT_EQ(drawing.GetObjectName(kTextBox), u"TextBox 2");
}

TEST(ObjectLookups, AnObjectsPropertiesSayWhatItIs) {
  TXlsFile book(true);
  book.Open(FromUtf8(kObjectsXls));
  const TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
  struct Case {
    int32_t index;
    int32_t objectType;
    bool internal;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, 25, true, u"first comment"},  // a comment's box
      {2, 20, true, u""},               // an autofilter arrow
      {4, 5, false, u""},               // the chart
      {kTextBox, 2, false, u"a text box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const IShapeProperties properties = drawing.GetObjectProperties(c.index, true);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->GetObjectType(), c.objectType);
    EXPECT_EQ(properties->GetIsInternal(), c.internal);
    EXPECT_EQ(properties->GetText().GetText(), c.text);
    EXPECT_EQ(properties->GetShapeId(), drawing.GetObjectShapeId(c.index));
    EXPECT_EQ(properties->GetObjectPath(), u"\\" + Digits(c.index + 1) + u"\\");
    EXPECT_NE(properties->GetShapeOptions(), nullptr) << "asked with options";
  }
  const IShapeProperties textBox = drawing.GetObjectProperties(kTextBox, false);
  EXPECT_EQ(textBox->GetShapeName(), u"TextBox 2");
  EXPECT_EQ(textBox->GetShapeOptions(), nullptr);
  EXPECT_EQ(textBox->GetAnchor().Col1, 4);
  EXPECT_EQ(textBox->GetAnchor().Row1, 2);
  EXPECT_THROW(drawing.GetObjectProperties(6, false), EAssertionFailed);
}

// Whether the saved workbook stream holds the text, and xlrd's notes of it.
const char* const kTextAndNotes = R"(import olefile
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
print('text box text' if b'a text box' in data else 'no text box text')
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for (row, col), note in sorted(sheet.cell_note_map.items()):
        print(sheet.name, row, col, repr(note.text))
)";

TEST(ObjectLookups, ADeletedObjectLeavesTheDrawingAndTheFile) {
  for (const std::u16string& path : {std::u16string(), std::u16string(u"@TextBox 2")}) {
    SCOPED_TRACE(ToUtf8(path));
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(kObjectsXls));
    TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
    drawing.DeleteObject(path.empty() ? kTextBox : 0, path);
    EXPECT_EQ(drawing.ObjectCount(), 5);
    EXPECT_EQ(XlsErrorOf([&] { drawing.DeleteObject(0, u"@TextBox 2"); }), int32_t(XlsErr::ObjectPathNotFound));
    const std::string saved = folder.File("deleted.xls");
    book.Save(FromUtf8(saved));
    const std::string read = RunPython(saved, kTextAndNotes);
    EXPECT_EQ(read.substr(0, read.find('\n')), "no text box text");
    // The comments keep their boxes and texts.
    const std::string original = RunPython(kObjectsXls, kTextAndNotes);
    EXPECT_EQ(read.substr(read.find('\n')), original.substr(original.find('\n')));
  }
}

TEST(ObjectLookups, ACommentsBoxGoesWithItsComment) {
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(kObjectsXls));
  TSheet& sheet = *book.Workbook().Sheets[0];
  sheet.DeleteDrawingObject(0, u"");
  EXPECT_EQ(sheet.Drawing.ObjectCount(), 5);
  EXPECT_EQ(sheet.Notes.Count(), 1) << "the comment went before its box";
  const std::string saved = folder.File("uncommented.xls");
  book.Save(FromUtf8(saved));
  // xlrd finds the other comment with its text, and the text box still there.
  EXPECT_EQ(RunPython(saved, kTextAndNotes), "text box text\nObjektid 2 1 'second, longer comment text'\n");
}

}  // namespace
}  // namespace Vexilo
