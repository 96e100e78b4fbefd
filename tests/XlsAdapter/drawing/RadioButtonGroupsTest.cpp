// Which option buttons of a sheet belong together: buttons chained in the file keep their chain,
// the others join the first group box whose rectangle holds them or the sheet, the chain stays a
// ring of object ids with the group's linked cell on its first button, and the selection follows
// that cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/errors/ErrorCodes.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::ObjCmo;
using testing::ObjSub;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TTempFolder;
using testing::Word;

// An option button (type 12) or a group box (19) from row1 to row2 (1-based), columns 2 to 4.
struct TControl {
  int32_t Type;
  int32_t Id;
  int32_t Row1, Row2;
  bool First = false;  // option buttons: opens its chain, whose next button is Next
  int32_t Next = 0;
  bool Linked = false;  // linked to A1 of its sheet
  int32_t State = 0;
};

Bytes ObjBody(const TControl& c) {
  const Bytes end(4, 0);
  if (c.Type == kObjTypeGroupBox) return testing::Join({ObjCmo(19, c.Id, 0x11), ObjSub(kFtGboData, Bytes(6, 0)), end});
  Bytes link;
  // ftCblsFmla: cbFmla 12, cce 5, four unused bytes, a reference to A1, a pad byte.
  if (c.Linked) link = testing::Join({Word(kFtCblsFmla), Word(12), Word(5), Bytes(4, 0), Bytes{0x24, 0, 0, 0, 0xC0}, Bytes{0}});
  return testing::Join({ObjCmo(12, c.Id, 0x11), ObjSub(kFtCbls, Bytes(12, 0)), ObjSub(kFtRbo, Bytes(6, 0)), link,
                        ObjSub(kFtCblsData, testing::Join({Word(uint16_t(c.State)), Bytes(4, 0), Word(1)})),
                        ObjSub(kFtRboData, testing::Join({Word(uint16_t(c.Next)), Word(c.First ? 1 : 0)})), end});
}

// The sheet drawing of the controls: MSODRAWING records with each control's OBJ after its client data.
Bytes DrawingStream(const std::vector<TControl>& controls) {
  Bytes sp(8, 0);
  PutUInt32At(sp, 0, 1024);
  PutUInt32At(sp, 4, 0x5);  // group, patriarch
  const Bytes patriarchShape = EscherContainer(0xF004, 0, {EscherAtom(0xF009, 0, Bytes(16, 0)), EscherAtom(0xF00A, 0, sp)});
  std::vector<Bytes> shapes{patriarchShape};
  for (size_t i = 0; i < controls.size(); ++i) {
    Bytes shape(8, 0);
    PutUInt32At(shape, 0, uint32_t(1025 + i));
    PutUInt32At(shape, 4, 0xA00);
    Bytes anchor(18, 0);
    PutUInt16At(anchor, 2, 1);                                 // column B
    PutUInt16At(anchor, 6, uint16_t(controls[i].Row1 - 1));
    PutUInt16At(anchor, 10, 3);                                // column D
    PutUInt16At(anchor, 14, uint16_t(controls[i].Row2 - 1));
    shapes.push_back(EscherContainer(0xF004, 0, {EscherAtom(0xF00A, 201, shape), EscherAtom(0xF010, 0, anchor),
                                                 EscherAtom(0xF011, 0, {})}));
  }
  const Bytes dg = EscherAtom(0xF008, 1, Bytes(8, 0));
  const Bytes tree = EscherContainer(0xF002, 0, {dg, EscherContainer(0xF003, 0, shapes)});
  // Each shape container ends with its client data: the OBJ follows there. The controls start after
  // the root's header, the drawing record, the patriarch's header and its own shape.
  Bytes stream;
  size_t from = 0, at = 8 + dg.size() + 8 + patriarchShape.size();
  for (size_t i = 0; i < controls.size(); ++i) {
    at += shapes[i + 1].size();
    testing::AppendRecord(stream, 0x00EC, Bytes(tree.begin() + int64_t(from), tree.begin() + int64_t(at)));
    testing::AppendRecord(stream, 0x005D, ObjBody(controls[i]));
    from = at;
  }
  if (from < tree.size()) testing::AppendRecord(stream, 0x00EC, Bytes(tree.begin() + int64_t(from), tree.end()));
  testing::AppendRecord(stream, 0x000A, {});
  return stream;
}

void LoadControls(TDrawing& drawing, TDrawingGroup& group, const std::vector<TControl>& controls) {
  const Bytes stream = DrawingStream(controls);
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(false);
  drawing.LoadFromStream(loader, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(first.release())), &group,
                         nullptr);
}

const TMsObj& ObjOf(const TDrawing& drawing, int32_t id) {
  return *dynamic_cast<const TMsObj*>(drawing.Cache().ObjCache->FindByObjId(id)->ClientData());
}

// The ids of the button's group, in group order.
std::vector<int32_t> GroupOf(TDrawing& drawing, int32_t id) {
  std::vector<int32_t> ids;
  if (const auto* buttons = drawing.RadioGroupOf(drawing.Cache().ObjCache->FindByObjId(id)))
    for (const TEscherClientDataRecord* button : *buttons) ids.push_back(button->ClientData()->GetId());
  return ids;
}

TEST(RadioButtonGroups, ButtonsJoinTheirChainOrTheGroupBoxThatHoldsThem) {
  struct Case {
    const char* what;
    std::vector<TControl> controls;
    std::vector<std::vector<int32_t>> groups;  // each group in order; its buttons' chain must be a ring
  };
  const std::vector<Case> cases = {
      {"three buttons chained in the file keep the chain's order, not their places",
       {{12, 2, 20, 21, false, 1}, {12, 1, 30, 31, true, 3}, {12, 3, 10, 11, false, 2}},
       {{1, 3, 2}}},
      {"unchained buttons inside a group box form its group; one outside joins the sheet",
       {{19, 1, 1, 10}, {12, 2, 2, 3}, {12, 3, 5, 6}, {12, 4, 20, 21}},
       {{2, 3}, {4}}},
      {"of two group boxes holding a button, the one added first receives it",
       {{19, 1, 1, 10}, {19, 2, 1, 10}, {12, 3, 2, 3}, {12, 4, 4, 5}},
       {{3, 4}}},
      {"a chained group and an unchained button on the sheet: the button closes the ring",
       {{12, 1, 2, 3, true, 2}, {12, 2, 4, 5, false, 1}, {12, 3, 6, 7}},
       {{1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawingGroup group(kDrawingGroupRecordId);
    group.EnsureDwgGroup();
    TDrawing drawing(false);
    LoadControls(drawing, group, c.controls);
    for (const std::vector<int32_t>& expected : c.groups) {
      for (const int32_t id : expected) EXPECT_EQ(GroupOf(drawing, id), expected) << "button " << id;
      // The first button opens the chain, each one names the next, the last names the first.
      for (size_t i = 0; i < expected.size(); ++i) {
        const TMsObj& obj = ObjOf(drawing, expected[i]);
        EXPECT_EQ(obj.GetFirstInGroup(), i == 0) << "button " << expected[i];
        if (expected.size() > 1) {
          EXPECT_EQ(obj.GetNextRadioId(), expected[(i + 1) % expected.size()]);
        }
      }
    }
  }
}

TEST(RadioButtonGroups, AGroupsLinkedCellStaysWithItsFirstButtonAndADeletedGroupBoxReleasesItsButtons) {
  TDrawingGroup group(kDrawingGroupRecordId);
  group.EnsureDwgGroup();
  TDrawing drawing(false);
  LoadControls(drawing, group, {{19, 1, 1, 10}, {12, 2, 2, 3}, {12, 3, 5, 6, false, 0, true}, {12, 4, 20, 21}});
  EXPECT_EQ(GroupOf(drawing, 3), (std::vector<int32_t>{2, 3}));
  EXPECT_NE(ObjOf(drawing, 2).Record()->GetFmlaSubrecord(kFtCblsFmla), nullptr) << "the link went to the first button";
  EXPECT_EQ(ObjOf(drawing, 3).Record()->GetFmlaSubrecord(kFtCblsFmla), nullptr);
  // The group box leaves the drawing: its buttons join the sheet's group at the next placing.
  TEscherContainerRecord* box = drawing.Cache().ObjCache->FindByObjId(1)->Parent;
  box->Parent->Children.Remove(box);
  EXPECT_EQ(GroupOf(drawing, 2), (std::vector<int32_t>{4, 2, 3}));
  EXPECT_EQ(ObjOf(drawing, 3).GetNextRadioId(), 4) << "the ring is closed again";
  EXPECT_NE(ObjOf(drawing, 4).Record()->GetFmlaSubrecord(kFtCblsFmla), nullptr);
}

// The check state and the chain of each option button in a saved workbook, by object id.
const std::string kButtons = kXlsRecordsImport + R"(
for r in xls.records(sys.argv[1]):
    if r.id == xls.OBJ:
        fields = {ft: r.body[at + 4:at + 4 + cb] for ft, cb, at in xls.obj_parts(r.body) if ft != 0}
        cmo = fields[0x15]
        if struct.unpack_from('<H', cmo, 0)[0] == 12:
            state = struct.unpack_from('<H', fields[0x12], 0)[0]
            nxt, first = struct.unpack_from('<HH', fields[0x11], 0)
            print(struct.unpack_from('<H', cmo, 2)[0], state, nxt, first & 1, 0x14 in fields)
)";

TEST(RadioButtonGroups, ButtonsAreSetAndReadByTheirObjectIndexOrPath) {
  TDrawingGroup group(kDrawingGroupRecordId);
  group.EnsureDwgGroup();
  TDrawing drawing(false);
  // Objects 0 to 3: the group box and its buttons 2 and 3, button 4 on the sheet.
  LoadControls(drawing, group, {{19, 1, 1, 10}, {12, 2, 2, 3, false, 0, false, 1}, {12, 3, 5, 6}, {12, 4, 20, 21, false, 0, false, 1}});
  EXPECT_TRUE(drawing.IsRadioButtonSelected(1, u""));
  EXPECT_EQ(drawing.GetRadioButtonPosition(2, u""), 2);
  EXPECT_EQ(drawing.GetRadioButtonPosition(0, u""), 0) << "a group box is no button";
  int32_t position = -1;
  // Selecting the group's second button (by its path) clears the first; the other group keeps its own.
  EXPECT_TRUE(drawing.SetRadioButtonState(0, u"\\3", true, position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(drawing.IsRadioButtonSelected(1, u""));
  EXPECT_TRUE(drawing.IsRadioButtonSelected(3, u""));
  EXPECT_FALSE(drawing.SetRadioButtonState(2, u"", true, position)) << "already selected";
  EXPECT_EQ(position, 0);
  struct Case {
    int32_t index, type, state, stored;
    bool changed;
  };
  const Case cases[] = {
      {3, 12, 5, 2, true},   // any other state is mixed
      {3, 12, 2, 2, false},
      {3, 12, 0, 0, true},
      {0, 12, 1, 2, false},  // the group box has no check state: nothing changes, 2 reads back
      {3, 11, 1, 2, false},  // no check box there
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawing.SetControlState(c.index, u"", c.type, c.state), c.changed) << c.index << " " << c.state;
    EXPECT_EQ(drawing.GetControlState(c.index, u"", c.type), c.stored) << c.index << " " << c.state;
  }
  EXPECT_EQ(drawing.GetCheckBoxState(3, u""), 2);
  EXPECT_FALSE(drawing.SetCheckBoxState(9, u"", 1)) << "an object not there";
}

TEST(RadioButtonGroups, TheSelectionFollowsTheGroupsLinkedCell) {
  struct Case {
    const char* what;
    TCellValue value;
    std::vector<int32_t> states;  // of buttons 1, 2, 3
  };
  const std::vector<Case> cases = {
      {"2 selects the second", TCellValue::CreateNumber(2.7), {0, 1, 0}},
      {"TRUE the first", TCellValue::CreateBoolean(true), {1, 0, 0}},
      {"a position past the group none", TCellValue::CreateNumber(7), {0, 0, 0}},
      {"0 none", TCellValue::CreateNumber(0), {0, 0, 0}},
      {"#N/A none", TCellValue::CreateError(kErrorNA), {0, 0, 0}},
      {"an empty cell none", TCellValue(), {0, 0, 0}},
      {"the text \"2\" changes nothing", TCellValue::CreateString(u"2"), {0, 0, 1}},
      {"#DIV/0! changes nothing", TCellValue::CreateError(kErrorDiv0), {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TXlsFile book(true);
    book.NewFile(1, 0);
    TWorkbookGlobals& globals = book.Workbook().Globals();
    globals.DrawingGroup.EnsureDwgGroup();
    TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
    LoadControls(drawing, globals.DrawingGroup,
                 {{12, 1, 2, 3, true, 2, true}, {12, 2, 4, 5, false, 3}, {12, 3, 6, 7, false, 1, false, 1}});
    book.SetCellValue(1, 1, c.value, -1);
    drawing.UpdateRadioGroups(&book, 1);
    for (int32_t id = 1; id <= 3; ++id)
      EXPECT_EQ(ObjOf(drawing, id).Record()->GetCheckState(), c.states[size_t(id - 1)]) << "button " << id;
    // Saved, the buttons keep their states and their ring, the link on the first one.
    TTempFolder folder;
    const std::string saved = folder.File("buttons.xls");
    book.Save(FromUtf8(saved));
    std::string expected;
    for (int32_t id = 1; id <= 3; ++id)
      expected += std::to_string(id) + " " + std::to_string(c.states[size_t(id - 1)]) + " " + std::to_string(id % 3 + 1) +
                  (id == 1 ? " 1 True\n" : " 0 False\n");
    EXPECT_EQ(RunPython(saved, kButtons), expected);
  }
}

}  // namespace
}  // namespace Vexilo
