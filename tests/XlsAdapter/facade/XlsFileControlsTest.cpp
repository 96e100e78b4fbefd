// The drawing objects of the active sheet through the workbook object: their places in the drawing
// order, found by another program in the saved file; their paths by name; new form controls with
// their values, which follow their linked cells; the checks of the interface; and the drawing
// operations, which need a render engine this system does not have.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/graphics/UIImage.h"
#include "XlsAdapter/drawing/OpenDocumentControls.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TTempFolder;

// A picture (the white 1x1 bitmap) named as given, over the rows from row1 to row2 of column 1.
void AddNamedPicture(TXlsFile& book, int32_t row1, int32_t row2, const char16_t* name) {
  // Only the four cell fields are set below, so the other fields keep what the default anchor
  // gives them.
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row1, anchor.Col1 = 1, anchor.Row2 = row2, anchor.Col2 = 2;
  IImageProperties properties = CreateImageProperties(anchor, u"");
  properties->SetShapeName(name);
  // The properties already carry the anchor and the name here. Each call adds one object on top of
  // those before it, so the first picture added has object index 1.
  book.AddImage({}, TXlsImgType::Bmp, properties);
}

// The object id of each OBJ record of the saved workbook, in the drawing's order.
const std::string kObjIds = kXlsRecordsImport + R"(
print([struct.unpack_from('<H', r.body, 6)[0] for r in xls.records(sys.argv[1]) if r.id == xls.OBJ])
)";

// The moves take a place in the current drawing order, counted from 1 at the back, while the
// expected lists hold object ids, which stay with their pictures. After the first step the order
// is [2, 3, 4, 1], so SendObjectToBack(4) moves the picture with id 1, not the one with id 4, and
// the order is [1, 2, 3, 4] again.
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
  // The steps share one workbook and each starts from the order the previous one left, so a step
  // can't be dropped or moved without recomputing the lists after it. The last two try to move an
  // object beyond an end of the order, which changes nothing and raises no error.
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
    // The order is read from the saved file and not from the workbook object, so each step also
    // checks that the new order is written. Every save goes to the same path, and the script
    // prints one line, hence the added line break.
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, kObjIds), std::string(step.order) + "\n") << step.what;
  }
  // The name is matched without regard to case, and the path repeats the spelling that was asked
  // for, not the stored "Kast".
  EXPECT_EQ(book.GetObjectPathByName(u"KAST"), u"@KAST");
  // Because case is ignored, "Silt" also matches the fourth picture, "silt". An ambiguous name
  // gives the same empty path as an unknown one, so a caller can't tell the two apart by the
  // result.
  EXPECT_EQ(book.GetObjectPathByName(u"Silt"), u"") << "two objects bear the name";
  EXPECT_EQ(book.GetObjectPathByName(u"Puudub"), u"");
}

// Three workbooks stand for three states: closed never gets a file, empty has a sheet without
// objects, and book has exactly one object. Calls with bad arguments must end in their own engine
// error, and only calls that pass every check may get as far as the missing render engine.
TEST(XlsFileControls, ChecksFailBeforeTheRenderEngineIsAsked) {
  TXlsFile closed(true);
  TXlsFile empty(true);
  empty.NewFile(1, 0);
  TXlsFile book(true);
  book.NewFile(1, 0);
  AddNamedPicture(book, 1, 2, u"Pilt");
  // The engine's error, or the platform error of the missing render engine.
  const auto outcome = [](const std::function<void()>& action) -> std::string {
    // EngineErrorOf turns an engine error into text such as "Vxl 5". The platform error is of
    // another type and leaves it as an exception, which the handler below catches.
    try {
      return EngineErrorOf(action);
    } catch (const EPlatformError& e) {
      const std::string message = ToUtf8(e.Message());
      // Any other platform error is returned with its whole message, so that a mismatch shows what
      // really happened.
      return message.find("render engine has not been initialized") != std::string::npos ? "render engine" : message;
    }
  };
  struct Check {
    const char* what;
    std::function<void()> action;
    const char* error;
  };
  // Valid indexes run from 1 to the object count, so with one picture both 0 and 2 fail with 5,
  // while a sheet without any objects gives 6 instead. Column 16385 is one past the 16384 columns
  // (2 to the 14th) of the larger Excel grid. CallRenderEngine has no workbook check of its own,
  // so it reaches the engine error even on closed.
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

// Columns D to F over the rows.
TClientAnchor Rows(int32_t row1, int32_t row2) {
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row1, anchor.Col1 = 4, anchor.Row2 = row2, anchor.Col2 = 6;
  return anchor;
}

TCellAddress Cell(const char16_t* a1) { return TCellAddress::CreateFromText(a1); }

// The cells of column C of the first sheet, as xlrd reads them: kind and value per row.
const char* const kColumnC = R"(book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
for row in range(sheet.nrows):
    cell = sheet.cell(row, 2)
    if cell.ctype == xlrd.XL_CELL_ERROR: print(row + 1, 'error', xlrd.error_text_from_code[cell.value])
    elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): print(row + 1, xlrd.sheet.ctype_text[cell.ctype], cell.value)
)";

// The controls are checked from three sides: the getters of the workbook, LibreOffice's reading of
// the saved file, and the linked cells as xlrd reads them. The expected listing is in the order of
// adding, so a control put in between shifts the later indexes and lines.
TEST(XlsFileControls, ControlsAddedThroughTheWorkbookShowTheirKindCaptionStateAndLinkedCellInLibreOffice) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  for (int32_t row = 1; row <= 4; ++row) book.SetCellValue(row, 1, TCellValue::CreateString(u"Valik"), -1);
  TCellAddressRange items;
  // These are the four filled cells A1:A4, from which both the combo box and the list box take
  // their items.
  items.SetBoth(TCellAddress::CreateAbs(1, 1, true, true), TCellAddress::CreateAbs(4, 1, true, true));
  // The adding methods return the new object's index, counted from 1. The caption comes before the
  // name in the arguments; the label further down, where the two differ, shows it.
  EXPECT_EQ(book.AddCheckbox(Rows(1, 2), u"Nõus", 1, Cell(u"C1"), u"Nõus"), 1);
  EXPECT_EQ(book.AddGroupBox(Rows(3, 9), u"Suurus", u"Suurus"), 2);
  const int32_t small = book.AddRadioButton(Rows(4, 5), u"Väike", u"Väike");
  const int32_t large = book.AddRadioButton(Rows(6, 7), u"Suur", u"Suur");
  book.SetObjectLinkedCell(large, u"", Cell(u"C3"));  // the group's link, kept by its first button
  // The group's cell holds the place of the selected button in its group, so selecting the second
  // button writes 2 to C3.
  book.SetRadioButtonState(large, u"", true);
  book.AddComboBox(Rows(11, 12), u"Valikud", Cell(u"C5"), items, 3);
  const int32_t spinner = book.AddSpinButton(Rows(13, 14), u"Loendur", Cell(u"C7"), CreateSpinProperties(1, 20, 2, 5, 16));
  book.SetObjectSpinValue(spinner, u"", 9);
  // With no linked cell the value 40 is kept in the control alone, so LibreOffice lists it with
  // "-" for the cell and column C has no entry for it.
  const int32_t scroller = book.AddScrollBar(Rows(15, 16), u"Liugur", {}, CreateSpinProperties(0, 100, 1, 10, 16));
  book.SetObjectSpinValue(scroller, u"", 40);
  book.AddListBox(Rows(17, 19), u"Loend", Cell(u"C9"), items, 0, 2);
  book.AddLabel(Rows(20, 21), u"Pealkiri", u"Silt");
  EXPECT_EQ(book.AddButton(Rows(22, 23), u"Vajuta", u"Nupp", u"Tervita"), 10);
  EXPECT_EQ(book.GetObjectCount(), 10);
  // The link was set through the large button but is read here through the small one: the buttons
  // of a group share one link.
  EXPECT_EQ(book.GetObjectLinkedCell(small, u"").GetA1Text(), u"C3");
  EXPECT_EQ(book.GetObjectMacro(10, u""), u"Tervita");
  const std::string saved = folder.File("added-controls.xls");
  book.Save(FromUtf8(saved));
  // Kind, name, caption, state or value, linked cell, listed cells. LibreOffice ties only the
  // group's first button to the group's cell, and shows that button selected while the cell holds a
  // place: which place, the cell says (below).
  EXPECT_EQ(OpenDocumentControlsOf(folder, saved, "added-controls.ods"),
            "checkbox Nõus Nõus checked Sheet1.C1 -\n"
            "frame Suurus Suurus - - -\n"
            "radio Väike Väike true Sheet1.C3 -\n"
            "radio Suur Suur - - -\n"
            "listbox Valikud - - Sheet1.C5 Sheet1.A1:Sheet1.A4\n"
            "value-range Loendur - 9 Sheet1.C7 -\n"
            "value-range Liugur - 40 - -\n"
            "listbox Loend - - Sheet1.C9 Sheet1.A1:Sheet1.A4\n"
            "fixed-text Silt Pealkiri - - -\n"
            "button Nupp Vajuta - - -\n");
  // The linked cells hold what the controls were given.
  EXPECT_EQ(RunPython(saved, kColumnC),
            "1 bool 1\n"
            "3 number 2.0\n"
            "5 number 3.0\n"
            "7 number 9.0\n"
            "9 number 2.0\n");
}

// A linked control reads its value from its cell each time it is asked, and the cell's value does
// not replace the control's own. That is why the spinner reads 2 for the number 2 and still 7 for
// a later text, which says nothing to it.
TEST(XlsFileControls, ControlValuesFollowTheirLinkedCells) {
  TXlsFile book(true);
  book.NewFile(1, 0);
  const int32_t box = book.AddCheckbox(Rows(1, 2), u"Nõus", 1, Cell(u"B1"), u"");
  const int32_t groupBox = book.AddGroupBox(Rows(3, 12), u"Suurus", u"");
  const int32_t buttons[] = {book.AddRadioButton(Rows(4, 5), u"S", u""), book.AddRadioButton(Rows(6, 7), u"M", u""),
                             book.AddRadioButton(Rows(8, 9), u"L", u"")};
  // Linking the third button links the whole group, so S, M and L read as places 1, 2 and 3 of the
  // number in B2.
  book.SetObjectLinkedCell(buttons[2], u"", Cell(u"B2"));
  book.SetRadioButtonState(buttons[0], u"", true);
  const int32_t spinner = book.AddSpinButton(Rows(14, 15), u"", Cell(u"B3"), CreateSpinProperties(0, 30, 1, 5, 16));
  book.SetObjectSpinValue(spinner, u"", 7);
  const int32_t list = book.AddListBox(Rows(16, 19), u"", Cell(u"B4"), {}, 0, 2);
  // Each control's own value, which a value that says nothing leaves: checked, the first button,
  // 7 and the second item.
  const TCellValue empty;
  const TCellValue notAvailable = TCellValue::CreateError(kErrorNA);
  struct Case {
    const char* what;
    TCellValue value;
    // 0 is unchecked, 1 checked and 2 mixed.
    int32_t checkBox;
    const char* buttons;  // which option buttons read as selected
    int32_t spin;
    // The place of the selected item, counted from 1, with 0 for no selection.
    int32_t selection;
  };
  // Numbers are rounded for the places and the spin value, so 2.6 selects L and reads as 3. A
  // check box takes any of the nonzero numbers here as checked, and texts only if they spell a
  // boolean in either case; the text "2" is not converted and leaves each control's own value.
  // Numbers outside the range, such as -5 and 2147483647, read as 0 and are not cut to the nearest
  // limit.
  const Case cases[] = {
      {"empty", empty, 0, "---", 0, 0},
      {"#N/A", notAvailable, 2, "---", 0, 0},
      {"another error", TCellValue::CreateError(kErrorDiv0), 1, "S--", 7, 2},
      {"TRUE", TCellValue::CreateBoolean(true), 1, "S--", 7, 2},
      {"FALSE", TCellValue::CreateBoolean(false), 0, "S--", 7, 2},
      {"2", TCellValue::CreateNumber(2), 1, "-M-", 2, 2},
      {"2.4 rounds down", TCellValue::CreateNumber(2.4), 1, "-M-", 2, 2},
      {"2.6 rounds up", TCellValue::CreateNumber(2.6), 1, "--L", 3, 3},
      {"0", TCellValue::CreateNumber(0), 0, "---", 0, 0},
      {"a place past the group", TCellValue::CreateNumber(4), 1, "---", 4, 4},
      {"-5", TCellValue::CreateNumber(-5), 1, "---", 0, 0},
      {"2147483647", TCellValue::CreateNumber(2147483647.0), 1, "---", 0, 0},
      {"the text \"true\"", TCellValue::CreateString(u"true"), 1, "S--", 7, 2},
      {"the text \"FALSE\"", TCellValue::CreateString(u"FALSE"), 0, "S--", 7, 2},
      {"the text \"2\"", TCellValue::CreateString(u"2"), 1, "S--", 7, 2},
      {"a text that is no boolean", TCellValue::CreateString(u"jah"), 1, "S--", 7, 2},
  };
  for (const Case& c : cases) {
    // The same value goes to B1 to B4, the linked cells of all four kinds of control, so one case
    // tests how each kind reads it.
    for (int32_t row = 1; row <= 4; ++row) book.SetCellValue(row, 2, c.value, -1);
    EXPECT_EQ(book.GetCheckboxState(box, u""), c.checkBox) << c.what;
    std::string selected;
    // Builds one character per button, its letter if selected and a dash if not, so a wrong second
    // selection would show up as well.
    for (int32_t i = 0; i < 3; ++i) selected += book.GetRadioButtonState(buttons[i], u"") ? "SML"[i] : '-';
    EXPECT_EQ(selected, c.buttons) << c.what;
    EXPECT_EQ(book.GetObjectSpinValue(spinner, u""), c.spin) << c.what;
    EXPECT_EQ(book.GetObjectSelection(list, u""), c.selection) << c.what;
  }
  // A formula's result counts, not the formula.
  book.SetCellValue(1, 2, TCellValue::CreateFormula(TFormula::CreateFromText(u"=NA()")), -1);
  book.SetCellValue(3, 2, TCellValue::CreateFormula(TFormula::CreateFromText(u"=3*4")), -1);
  // The getters look at the results, so the formulas must be calculated before the reads: =NA()
  // then gives the mixed state and =3*4 the spin value 12.
  book.Recalc(true);
  EXPECT_EQ(book.GetCheckboxState(box, u""), 2);
  EXPECT_EQ(book.GetObjectSpinValue(spinner, u""), 12);
  // Without a link each control reads its own value; kinds without the value read their defaults.
  const int32_t unlinked = book.AddCheckbox(Rows(20, 21), u"Ise", 2, {}, u"");
  EXPECT_EQ(book.GetCheckboxState(unlinked, u""), 2);
  // Asking a group box for values it does not have raises no error; each getter answers with its
  // default.
  EXPECT_EQ(book.GetCheckboxState(groupBox, u""), 2) << "no check box: mixed";
  EXPECT_FALSE(book.GetRadioButtonState(groupBox, u""));
  EXPECT_EQ(book.GetObjectSpinValue(groupBox, u""), 0);
  EXPECT_EQ(book.GetObjectSelection(groupBox, u""), 0);
}

// Setting a value on a linked control writes it to the cell and leaves the cell's number format
// alone: 12 in C3 shows as 1200%. Adding a linked check box or combo box writes its first value at
// once, whereas C2 stays empty until a button is selected.
TEST(XlsFileControls, SettingControlValuesWritesTheLinkedCellsInTheirFormats) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  TVxlFormat percent = book.GetFormat(0);
  percent.Format = u"0%";
  const int32_t percentXf = book.AddFormat(percent);
  const int32_t box = book.AddCheckbox(Rows(1, 2), u"Nõus", 0, Cell(u"C1"), u"Kast");
  const int32_t first = book.AddRadioButton(Rows(3, 4), u"Üks", u"");
  const int32_t second = book.AddRadioButton(Rows(5, 6), u"Kaks", u"");
  book.SetObjectLinkedCell(first, u"", Cell(u"C2"));
  const int32_t spinner = book.AddSpinButton(Rows(7, 8), u"", Cell(u"C3"), CreateSpinProperties(0, 30, 1, 5, 16));
  const int32_t combo = book.AddComboBox(Rows(9, 10), u"", Cell(u"C4"), {}, 0);
  // The number 1 shows as 100% in this format, which makes it visible whether later writes keep
  // the format.
  book.SetCellValue(3, 3, TCellValue::CreateNumber(1), percentXf);
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* cells;  // C1 to C4 as the workbook shows them
  };
  // Each cell's text is followed by a bar, so an empty cell stays visible as nothing between two
  // bars: "FALSE||100%|0|" means that C2 is empty.
  const auto shown = [&] {
    std::string text;
    for (int32_t row = 1; row <= 4; ++row) text += ToUtf8(book.GetCellDisplayText(row, 3).Value) + "|";
    return text;
  };
  // The steps build on each other. State 5 is stored as mixed and shown as #N/A. Unselecting a
  // button clears the group's cell only if that button is the selected one: with 2 in C2,
  // unselecting the first changes nothing and unselecting the second empties the cell.
  const Step steps[] = {
      {"added: the check box's state and the list's selection", [] {}, "FALSE||100%|0|"},
      {"checked", [&] { book.SetCheckboxState(box, u"", 1); }, "TRUE||100%|0|"},
      {"any other state is mixed", [&] { book.SetCheckboxState(box, u"", 5); }, "#N/A||100%|0|"},
      {"the second button", [&] { book.SetRadioButtonState(second, u"", true); }, "#N/A|2|100%|0|"},
      {"the first unselected: the second stays", [&] { book.SetRadioButtonState(first, u"", false); },
       "#N/A|2|100%|0|"},
      {"the second selected again", [&] { book.SetRadioButtonState(second, u"", true); }, "#N/A|2|100%|0|"},
      {"the second unselected", [&] { book.SetRadioButtonState(second, u"", false); }, "#N/A||100%|0|"},
      {"a spin value, in the cell's format", [&] { book.SetObjectSpinValue(spinner, u"", 12); }, "#N/A||1200%|0|"},
      {"a selection", [&] { book.SetObjectSelection(combo, u"", 3); }, "#N/A||1200%|3|"},
      {"a kind without the value: nothing", [&] {
         // Each call meets a control of another kind, whose linked cell must stay as it was.
         book.SetCheckboxState(spinner, u"", 1);
         book.SetObjectSpinValue(combo, u"", 5);
         book.SetObjectSelection(box, u"", 2);
         book.SetRadioButtonState(box, u"", true);
       }, "#N/A||1200%|3|"},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(shown(), step.cells) << step.what;
  }
  EXPECT_EQ(book.GetCheckboxState(box, u""), 2);
  EXPECT_FALSE(book.GetRadioButtonState(second, u""));
  EXPECT_EQ(book.GetObjectSpinValue(spinner, u""), 12);
  // Without their cells the controls hold the same values.
  for (const int32_t control : {box, first, spinner, combo}) book.SetObjectLinkedCell(control, u"", {});
  EXPECT_EQ(book.GetCheckboxState(box, u""), 2);
  EXPECT_EQ(book.GetObjectSpinValue(spinner, u""), 12);
  EXPECT_EQ(book.GetObjectSelection(combo, u""), 3);
  const std::string saved = folder.File("values.xls");
  book.Save(FromUtf8(saved));
  // Removing the links did not clear the cells. Row 2 is absent because C2 was emptied, and xlrd
  // gives the stored number 12.0 without its percent format.
  EXPECT_EQ(RunPython(saved, kColumnC), "1 error #N/A\n3 number 12.0\n4 number 3.0\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  // The links were removed before saving, so these values can only come from the controls
  // themselves as stored in the file. The object indexes are the same after reopening.
  EXPECT_EQ(reopened.GetCheckboxState(box, u""), 2);
  EXPECT_FALSE(reopened.GetRadioButtonState(second, u""));
  EXPECT_EQ(reopened.GetObjectSpinValue(spinner, u""), 12);
  EXPECT_EQ(reopened.GetObjectSelection(combo, u""), 3);
}

// A failing call must leave the object count, the check box's state and its linked cell as they
// were. The anchor is checked before the workbook, which is why closed gives 155 and not 2 when
// both are wrong.
TEST(XlsFileControls, ControlChecksFailBeforeAnythingChanges) {
  TXlsFile closed(true);
  TXlsFile empty(true);
  empty.NewFile(1, 0);
  TXlsFile book(true);
  book.NewFile(1, 0);
  book.AddCheckbox(Rows(1, 2), u"Nõus", 1, Cell(u"B1"), u"Kast");
  // Left without any cells, unlike the anchors from Rows, this one counts as no anchor.
  const TClientAnchor none;
  struct Check {
    const char* what;
    std::function<void()> action;
    const char* error;
  };
  const Check checks[] = {
      {"no anchor, even without a workbook", [&] { closed.AddCheckbox(none, u"", 0, {}, u""); }, "Vxl 155"},
      {"no anchor", [&] { book.AddSpinButton(none, u"", {}, {}); }, "Vxl 155"},
      {"no anchor for a button", [&] { book.AddButton(none, u"Nupp", u"", u""); }, "Vxl 155"},
      {"adding without a workbook", [&] { closed.AddRadioButton(Rows(1, 2), u"", u""); }, "Vxl 2"},
      {"reading without a workbook", [&] { closed.GetCheckboxState(1, u""); }, "Vxl 2"},
      {"a state past the objects", [&] { book.SetCheckboxState(2, u"", 0); }, "Vxl 5"},
      {"a state of object 0", [&] { book.SetCheckboxState(0, u"", 0); }, "Vxl 5"},
      {"a spin value on a sheet without objects", [&] { empty.SetObjectSpinValue(1, u"", 3); }, "Vxl 6"},
      {"a selection past the objects", [&] { book.GetObjectSelection(2, u""); }, "Vxl 5"},
      {"a radio button past the objects", [&] { book.SetRadioButtonState(3, u"", true); }, "Vxl 5"},
      {"a path that finds its object skips the index", [&] { book.SetCheckboxState(0, u"@Kast", 0); }, "none"},
  };
  for (const Check& c : checks) {
    // Puts the state back to checked before every case, so that a change made by one action can't
    // hide in the next.
    book.SetCheckboxState(1, u"", 1);
    EXPECT_EQ(EngineErrorOf(c.action), c.error) << c.what;
    // The one action that succeeds does change the state, so the checks for an unchanged workbook
    // don't apply to it.
    if (std::string(c.error) == "none") continue;
    EXPECT_EQ(book.GetObjectCount(), 1) << c.what;
    EXPECT_EQ(book.GetCheckboxState(1, u""), 1) << c.what;
    EXPECT_TRUE(book.GetCellValueOnly(1, 2).IsBoolean()) << c.what;
  }
  // Index 0 would fail with 5 by itself, but a path that finds its object takes precedence over
  // it. The read below shows that names in paths ignore case too.
  book.SetCheckboxState(0, u"@Kast", 0);
  EXPECT_EQ(book.GetCheckboxState(0, u"@kast"), 0);
}

}  // namespace
}  // namespace Vexilo
