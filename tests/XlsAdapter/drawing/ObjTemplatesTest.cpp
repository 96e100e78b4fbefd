// New drawing objects start from the OBJ record of their kind: its sub-records, its type and
// flags, the next object id, and the flags of the object properties when given.
#include <gtest/gtest.h>

#include <string>

#include "Core/drawing/ImageProperties.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/ole2/MemOle2.h"

namespace Vexilo {
namespace {

using testing::Bytes;

// The record body as written (without its BIFF header).
Bytes TemplateWritten(const TMsObj& obj) {
  // TotalSize counts the four header bytes too, so it is compared with the whole stream before
  // they are cut off. Offsets into the returned body therefore start at the first sub-record.
  MemOle2 out;
  obj.Record()->SaveToStream(out, nullptr, 0);
  const Bytes all = out.GetBytes();
  EXPECT_EQ(int64_t(all.size()), obj.TotalSize());
  return Bytes(all.begin() + 4, all.end());
}

// Reads two digits and skips one separator, three characters a step: "15 00" gives 0x15 at i = 0
// and 0x00 at i = 3. A literal split over two lines needs its space at the join, or later pairs
// are read out of step.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(ObjTemplates, EachKindStartsFromItsRecordWithTheNextObjectId) {
  struct Case {
    TObjTemplate kind;
    int32_t type;
    size_t size;
    uint16_t flags;
  };
  const Case cases[] = {
      {TObjTemplate::Picture, 0x08, 38, 0x6011},   {TObjTemplate::Shape, 0x1E, 26, 0x6011},
      {TObjTemplate::Chart, 0x05, 26, 0x4011},
      {TObjTemplate::Group, 0x00, 32, 0x6011},     {TObjTemplate::Note, 0x19, 52, 0x4011},
      {TObjTemplate::AutoFilter, 0x14, 70, 0x2101}, {TObjTemplate::ComboBox, 0x14, 70, 0x0011},
      {TObjTemplate::ListBox, 0x12, 60, 0x0011},   {TObjTemplate::CheckBox, 0x0B, 54, 0x0011},
      {TObjTemplate::RadioButton, 0x0C, 72, 0x0011}, {TObjTemplate::GroupBox, 0x13, 36, 0x0011},
      {TObjTemplate::Button, 0x07, 26, 0x4001},    {TObjTemplate::Label, 0x0E, 26, 0x0011},
      {TObjTemplate::Spinner, 0x10, 50, 0x0011},   {TObjTemplate::ScrollBar, 0x11, 50, 0x0011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Create raises the counter before using it, so 6 becomes 7 and the object gets id 7.
    int32_t counter = 6;
    const std::unique_ptr<TMsObj> obj = TMsObj::Create(c.kind, counter);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(obj->GetId(), 7);
    EXPECT_EQ(obj->GetObjType(), c.type);
    const Bytes body = TemplateWritten(*obj);
    // An assertion that stops the test, because the reads at offsets 6 and 8 below need the bytes
    // to be there.
    ASSERT_EQ(body.size(), c.size);
    // Four bytes of sub-record header come first, then the type word at 4, the id at 6 and the
    // flags at 8.
    EXPECT_EQ(GetUInt16At(body, 6), 7) << "the id in ftCmo";
    EXPECT_EQ(GetUInt16At(body, 8), c.flags);
    // Read again, the record writes the same bytes.
    const TObjRecord reread(body, nullptr, nullptr);
    MemOle2 out;
    reread.SaveToStream(out, nullptr, 0);
    const Bytes again = out.GetBytes();
    EXPECT_EQ(Bytes(again.begin() + 4, again.end()), body);
  }
}

TEST(ObjTemplates, ControlsStartUncheckedAsTheirKindsAre) {
  // Starting from 0 gives the check box id 1, the "01 00" in the bytes below, so it has to be
  // created first.
  int32_t counter = 0;
  const auto checkBox = TMsObj::Create(TObjTemplate::CheckBox, counter);
  EXPECT_EQ(TemplateWritten(*checkBox),
            FromHex("15 00 12 00 0b 00 01 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 0a 00 0c 00 00 00 00 00 00 00 "
                    "00 00 00 00 00 00 12 00 08 00 00 00 00 00 00 00 03 00 00 00 00 00"));
  EXPECT_EQ(checkBox->Record()->GetCheckState(), 0);
  EXPECT_FALSE(checkBox->Record()->GetShading3D()) << "the template's option word says no 3-D";
  EXPECT_TRUE(TMsObj::Create(TObjTemplate::GroupBox, counter)->Record()->GetShading3D());
  // Arrow and combo box share type 0x14 and a 70-byte body, so the type alone can't tell them
  // apart.
  const auto arrow = TMsObj::Create(TObjTemplate::AutoFilter, counter);
  EXPECT_TRUE(arrow->Record()->IsAutoFilterDropDown());
  EXPECT_TRUE(arrow->Record()->IsSystemDropDown());
  const auto combo = TMsObj::Create(TObjTemplate::ComboBox, counter);
  EXPECT_FALSE(combo->Record()->IsAutoFilterDropDown());
  EXPECT_FALSE(combo->Record()->IsSystemDropDown());
  // Four objects were created, counting the temporary group box.
  EXPECT_EQ(counter, 4);
}

TEST(ObjTemplates, ObjectPropertiesGiveTheFlags) {
  struct Case {
    bool locked, print, disabled, autoLine, withAutoFlags;
    uint16_t flags;
  };
  // The shape template's flags are 0x6011: locked, printed, automatic fill and line.
  const Case cases[] = {
      {true, true, false, true, true, 0x6011},
      {false, true, false, false, true, 0x2010},
      {true, false, true, false, false, 0x6081},  // without the automatic flags asked, the template's stay
  };
  for (const Case& c : cases) {
    TBaseImageProperties properties;
    // Second case: from 0x6011, unlocking clears 0x0001 and no automatic line clears 0x4000,
    // leaving 0x2010. Third case: no print clears 0x0010 and disabled adds 0x0080, giving 0x6081;
    // 0x4000 stays although autoLine is false.
    properties.SetLocked(c.locked).SetPrint(c.print).SetDisabled(c.disabled).SetAutoFill(true).SetAutoLine(c.autoLine);
    properties.SetPublished(false).SetDefaultSize(false);
    int32_t counter = 0;
    const auto shape = TMsObj::Create(TObjTemplate::Shape, counter, &properties, c.withAutoFlags);
    EXPECT_EQ(GetUInt16At(TemplateWritten(*shape), 8), c.flags) << c.flags;
  }
}

}  // namespace
}  // namespace Vexilo
