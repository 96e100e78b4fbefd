// The OBJ record of a drawing object: its sub-records read (formulas into tokens, everything else as
// bytes) and written back as read, but for ftCmo's reserved bytes and a list's cbFContinued; the
// fields the controls keep their state in; formula sub-records inserted in the record's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/ObjRecord.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Join;
using testing::Word;
using testing::XlsErrorOf;

// Used where ft, cb and body agree. Cases that need a false length, or that put a formula's cbFmla
// in the place of cb, are joined from Word and Fmla instead.
Bytes Sub(uint16_t ft, const Bytes& body) { return testing::ObjSub(ft, body); }

// The reserved argument fills bytes that saving sets to zero, so a case that expects its input
// back must leave it 0.
Bytes Cmo(uint16_t type, uint16_t id, uint16_t flags, uint8_t reserved = 0) {
  return testing::ObjCmo(type, id, flags, reserved);
}

// ftEnd is type 0 with length 0, hence four zero bytes. It is a separate constant so that cases
// can leave it out or put bytes after it.
const Bytes kEnd = {0, 0, 0, 0};

// An ObjFmla as stored: cbFmla, cce, four unused bytes, the tokens and what follows them; an empty
// one is cbFmla 0 alone.
Bytes Fmla(uint16_t cbFmla, const Bytes& tokens, const Bytes& extra = {}) {
  // The caller gives cbFmla and it is not checked against the parts, so a case can state a wrong
  // one. For a sound formula it is 6 + tokens + extra: kRef3d with one pad byte gives 2 + 4 + 7 +
  // 1 = 14.
  if (cbFmla == 0) return Word(0);
  return Join({Word(cbFmla), Word(uint16_t(tokens.size())), Bytes(4, 0), tokens, extra});
}

// Tokens: a reference to row 3, column 2 of the sheet of EXTERNSHEET entry 2 (7 bytes), a reference
// on the sheet (5), an area on another sheet (11), defined name 1 (5).
const Bytes kRef3d = {0x3A, 0x02, 0x00, 0x02, 0x00, 0x01, 0xC0};
// The row word 4 and column word 0xC003 are zero-based, which makes row 5, column 4. The two top
// bits of the column word mark row and column as relative, so they are not part of the column
// number.
const Bytes kRef = {0x24, 0x04, 0x00, 0x03, 0xC0};
const Bytes kArea3d = {0x3B, 0x00, 0x00, 0x01, 0x00, 0x09, 0x00, 0x00, 0xC0, 0x00, 0xC0};
const Bytes kName = {0x23, 0x01, 0x00, 0x00, 0x00};

// ftSbs of 20 bytes: value, minimum, maximum, increment, page.
Bytes Sbs(uint16_t value, uint16_t min, uint16_t max, uint16_t page = 1) {
  // Four unused bytes and eight words make the 20 bytes. The order is value, minimum, maximum, so
  // Sbs(0, 0, 100) has value 0 and a range of 0 to 100.
  return Sub(kFtSbs, Join({Bytes(4, 0), Word(value), Word(min), Word(max), Word(1), Word(page), Word(0), Word(16),
                           Word(1)}));
}

// ftLbsData with its cbFContinued, formula and the list's fields after it (lines, selection, options,
// edit id, and for a drop-down its block).
Bytes Lbs(uint16_t continued, const Bytes& formula, uint16_t options, bool dropDown) {
  // The word after ftLbsData is cbFContinued, which does not give the length of what follows. The
  // formula and the options decide where the sub-record ends, so Sub cannot build it.
  Bytes after = Join({Word(0), Word(0), Word(options), Word(0)});
  if (dropDown) after = Join({after, Word(0), Word(8), Word(0), Word(0), Bytes{0}});
  return Join({Word(kFtLbsData), Word(continued), formula, after});
}

// Returns the record's data without its 4-byte header (record type and length), so that it
// compares directly with the input given to the constructor. TotalSize does count that header,
// which is why it is compared before the bytes are cut off.
Bytes ObjWritten(const TObjRecord& record) {
  MemOle2 out;
  record.SaveToStream(out, nullptr, 0);
  const Bytes written = out.GetBytes();
  EXPECT_EQ(int64_t(written.size()), record.TotalSize()) << "the size counts what is written";
  return Bytes(written.begin() + 4, written.end());
}

// Turns raw BIFF8 tokens, without cbFmla, cce or unused bytes, into the list SetFormula takes. The
// record has to build the formula's header itself when it is saved.
TParsedTokenList Tokens(const Bytes& bytes) {
  return ConvertBiff8ToTokens(nullptr, -1, -1, nullptr, false, int32_t(bytes.size()), 0, bytes);
}

// Each input is read and written, then compared with the expected bytes. An empty expected stands
// for the input itself, so only the cases where saving corrects something spell out a result.
TEST(ObjRecord, SubrecordsAreWrittenBackAsRead) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes expected;  // empty: the input
  };
  const Bytes nts = Sub(kFtNts, Bytes(22, 7));
  // ftCmo takes 4 + 18 bytes and ftSbs 4 + 20, so the list starts at offset 46. A BIFF8 record
  // holds at most 8224 data bytes, and 8224 - 46 - 4 = 8174 = 0x1FEE is the cbFContinued expected
  // below in place of 0x1234.
  const Bytes lbsAt46 = Join({Cmo(0x14, 4, 0x2101), Sbs(0, 0, 100), Lbs(0x1234, Fmla(0, {}), 0x0301, true)});
  // In ftMacro and ftCblsFmla the formula's cbFmla stands where other sub-records have cb, so no
  // separate length is written. ftPictFmla has both: cbFmla 16 is 6 + 5 token bytes + 5 bytes of
  // information, and cb 22 is 2 for cbFmla itself, those 16 and the 4 bytes after them.
  const std::vector<Case> cases = {
      {"a comment's box", Join({Cmo(25, 3, 0x4011), nts, kEnd}), {}},
      {"ftCmo's reserved bytes are zeroed", Join({Cmo(25, 3, 0x4011, 0xAB), kEnd}), Join({Cmo(25, 3, 0x4011), kEnd})},
      {"bytes after ftEnd stay", Join({Cmo(8, 1, 0x6011), kEnd, Bytes{1, 2, 3}}), {}},
      {"no ftEnd", Join({Cmo(0, 2, 0x6011), Sub(kFtGmo, {0, 0})}), {}},
      {"a tail too short for a sub-record", Join({Cmo(30, 2, 0x6011), Bytes{7, 0, 1}}), {}},
      {"a linked cell on another sheet: 7 token bytes and a pad byte",
       Join({Cmo(11, 5, 0x11), Sub(kFtCbls, Bytes(12, 0)), Word(kFtCblsFmla), Fmla(14, kRef3d, {0}), kEnd}), {}},
      {"an odd cbFmla gets its pad byte",
       Join({Cmo(11, 5, 0x11), Word(kFtCblsFmla), Fmla(13, kRef3d), kEnd}),
       Join({Cmo(11, 5, 0x11), Word(kFtCblsFmla), Fmla(14, kRef3d, {0}), kEnd})},
      {"a button's macro", Join({Cmo(7, 6, 0x4001), Word(kFtMacro), Fmla(12, kName, {0}), kEnd}), {}},
      {"an empty macro", Join({Cmo(7, 6, 0x4001), Sub(kFtMacro, {}), kEnd}), {}},
      {"a drop-down's cbFContinued is the room after its header",
       lbsAt46, Join({Cmo(0x14, 4, 0x2101), Sbs(0, 0, 100), Lbs(0x1FEE, Fmla(0, {}), 0x0301, true)})},
      {"a list's input range on another sheet",
       Join({Cmo(0x12, 9, 0x11), Sbs(0, 0, 0), Lbs(0x1FEE, Fmla(18, kArea3d, {0}), 0x0008, false)}), {}},
      {"scroll values put in order: a minimum above 32767 is 0, a value above the maximum the maximum",
       Join({Cmo(0x11, 2, 0x11), Sbs(500, 40000, 100), kEnd}), Join({Cmo(0x11, 2, 0x11), Sbs(100, 0, 100), kEnd})},
      {"a type met again is kept as bytes",
       Join({Cmo(7, 6, 0x4001), Sub(kFtMacro, {}), Word(kFtMacro), Fmla(12, kName, {0}), kEnd}), {}},
      {"an embedded object's link keeps its information and the bytes after it",
       Join({Cmo(8, 3, 0x6011), Word(kFtPictFmla), Word(22), Fmla(16, kRef, {3, 0, 'A', 'B', 0}), Bytes{1, 2, 3, 4},
             kEnd}),
       {}},
      {"tokens the formula reader refuses are kept as bytes",
       Join({Cmo(7, 6, 0x4001), Word(kFtMacro), Fmla(8, {0xFF, 0xFF}), kEnd}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TObjRecord record(c.input, nullptr, nullptr);
    EXPECT_EQ(ObjWritten(record), c.expected.empty() ? c.input : c.expected);
    // What was written reads into the same record again.
    const Bytes again = ObjWritten(TObjRecord(ObjWritten(record), nullptr, nullptr));
    // Saving must settle after one pass: zeroed reserved bytes, an added pad byte or reordered
    // scroll values may not change again when the result is read and written a second time.
    EXPECT_EQ(again, ObjWritten(record));
  }
}

// Here a complete header claims more bytes than there are, which raises ErrorReadingRecords. This
// differs from a tail too short to hold a header, which is kept as bytes in the test above.
TEST(ObjRecord, SubrecordsPastTheirRoomAreRefused) {
  struct Case {
    const char* what;
    Bytes input;
  };
  // The lengths are checked at each level. In the cce case the header's 6 bytes and 5 token bytes
  // need 11 where cbFmla says 8; in the next one cbFmla is 3, less than the 6 bytes of cce and the
  // unused field.
  const std::vector<Case> cases = {
      {"a cb past the record", Join({Cmo(0, 1, 0), Word(kFtGmo), Word(10), Bytes{0, 0}})},
      {"ftCmo's cb past the record", Join({Word(kFtCmo), Word(18), Bytes(6, 0)})},
      {"a cbFmla past its sub-record", Join({Cmo(8, 1, 0), Word(kFtPictFmla), Word(8), Fmla(20, kRef), kEnd})},
      {"a cce past its cbFmla", Join({Cmo(7, 1, 0), Word(kFtMacro), Fmla(8, kRef), kEnd})},
      {"a cbFmla shorter than cce's header", Join({Cmo(7, 1, 0), Word(kFtMacro), Word(3), Bytes{1, 0, 0}, kEnd})},
      {"a list's formula past the record", Join({Cmo(0x12, 1, 0), Word(kFtLbsData), Word(0x1FEE), Word(40), Bytes(8, 0)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XlsErrorOf([&] { TObjRecord record(c.input, nullptr, nullptr); }), int32_t(XlsErr::ErrorReadingRecords));
  }
}

// ftCmo is found by its type, not by its place in the record. Without one the type is -1 and the
// id 0; a body of 2 bytes gives a type but no id or flags.
TEST(ObjRecord, ObjectTypeAndIdComeFromFtCmo) {
  struct Case {
    const char* what;
    Bytes input;
    int32_t type, id, flags;
  };
  const std::vector<Case> cases = {
      {"a comment", Join({Cmo(25, 1027, 0x4011), kEnd}), 25, 1027, 0x4011},
      {"no ftCmo", kEnd, -1, 0, 0},
      {"ftCmo not first", Join({Sub(kFtGmo, {0, 0}), Cmo(0, 4, 0x6011), kEnd}), 0, 4, 0x6011},
      {"an ftCmo too short for its id", Join({Sub(kFtCmo, {8, 0}), kEnd}), 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjRecord record(c.input, nullptr, nullptr);
    EXPECT_EQ(record.GetObjType(), c.type);
    EXPECT_EQ(record.GetObjId(), c.id);
    EXPECT_EQ(record.GetCmoFlags(), c.flags);
    record.SetObjId(77);
    // An id of 0 in the table marks the cases with no room for an id. There SetObjId must leave
    // the record as it is, neither adding an ftCmo nor writing past a short one.
    EXPECT_EQ(record.GetObjId(), c.id == 0 ? 0 : 77) << "an id is set only where ftCmo has one";
  }
}

// A picture's embedded object: the class name after the formula's table token (8- or 16-bit
// characters, or none) and the storage id after the formula; a camera picture, a link, a control,
// a formula of cells, a missing id or an object that is no picture are no embedded object. A
// picture made one (its camera flag cleared) reads back as made.
TEST(ObjRecord, EmbeddedObjectsNameTheirClassAndStorage) {
  // Token 0x02 with four bytes of operand, the table token. An embedded object has it in place of
  // a cell reference, which is how the kRef case below is told from one.
  const Bytes table = {0x02, 0, 0, 0, 0};
  // The storage id is little-endian: CD 12 AB 00 is 0x00AB12CD, the 11211469 in the expected
  // strings.
  const Bytes id = {0xCD, 0x12, 0xAB, 0x00};
  // The class information is a 3, the count of characters, a zero, a byte that is 0 for 8-bit or 1
  // for 16-bit characters, then the characters. These are 19 bytes, so cbFmla is 6 + 5 + 19 = 30,
  // already even and without a pad byte.
  const Bytes word = Join({Bytes{3, 15, 0, 0}, Bytes{'W', 'o', 'r', 'd', '.', 'D', 'o', 'c', 'u', 'm', 'e', 'n', 't', '.', '8'}});
  // The flags go into ftPioGrbit and the formula into ftPictFmla with the storage id after it,
  // outside cbFmla. An empty after therefore leaves a valid formula with no id.
  const auto object = [&](uint16_t type, uint16_t flags, const Bytes& formula, const Bytes& after) {
    return Join({Cmo(type, 2, 0x6011), Sub(kFtPioGrbit, Word(flags)), Sub(kFtPictFmla, Join({formula, after})), kEnd});
  };
  struct Case {
    const char* what;
    Bytes input;
    const char16_t* found;  // "class|storage id", or nullptr for none
  };
  // A damaged class name does not stop the object from being found: with a count of 40 but three
  // characters left, the name is empty and the storage id is still read. Flags 0x0002, 0x0010 and
  // 0x0080 each rule the object out.
  const std::vector<Case> cases = {
      {"an embedded object", object(8, 0x0001, Fmla(30, table, word), id), u"Word.Document.8|11211469"},
      {"a class name of 16-bit characters", object(8, 0x0101, Fmla(20, table, {3, 2, 0, 1, 0xE4, 0, 0x7D, 0x01, 0}), id),
       u"\u00E4\u017D|11211469"},
      {"no class name", object(8, 0, Fmla(12, table, {0}), id), u"|11211469"},
      {"a class name past the formula", object(8, 0, Fmla(18, table, {3, 40, 0, 0, 'A', 'B', 'C'}), id), u"|11211469"},
      {"a camera picture", object(8, 0x0080, Fmla(30, table, word), id), nullptr},
      {"a control", object(8, 0x0010, Fmla(30, table, word), id), nullptr},
      {"a link", object(8, 0x0002, Fmla(30, table, word), id), nullptr},
      {"a formula of cells", object(8, 0, Fmla(12, kRef, {0}), id), nullptr},
      {"no storage id", object(8, 0, Fmla(30, table, word), {}), nullptr},
      {"no picture", object(30, 0, Fmla(30, table, word), id), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TEmbeddedObjectInfo> info = TObjRecord(c.input, nullptr, nullptr).EmbeddedObject();
    // This has to be an ASSERT, because a plain EXPECT would go on to compare a missing object
    // with a null string or skip the comparison unseen.
    ASSERT_EQ(info.has_value(), c.found != nullptr);
    if (info) {
      EXPECT_EQ(info->ClassName + u"|" + IntToStrMode(info->StorageId, 0), c.found);
    }
  }
  // A picture made an embedded object is written as one and read back as the same.
  for (const std::u16string name : {u"Package", u"\u017Dalusi\u00E4", u""}) {
    // The picture starts with the camera flag 0x0080 and no ftPictFmla. SetEmbeddedObject has to
    // clear the flag and add the formula, or the reading below finds no object. The names cover
    // 8-bit characters, one that needs 16 bits, and none.
    TObjRecord record(Join({Cmo(8, 2, 0x6011), Sub(kFtPioGrbit, Word(0x0080)), kEnd}), nullptr, nullptr);
    record.SetEmbeddedObject({name, 0x12345678});
    const std::optional<TEmbeddedObjectInfo> info = TObjRecord(ObjWritten(record), nullptr, nullptr).EmbeddedObject();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->ClassName, name);
    EXPECT_EQ(info->StorageId, 0x12345678u);
  }
}

// A check box and an option button as a new one is made: ftCbls, (ftRbo,) ftCblsData, (ftRboData,) ftEnd.
const Bytes kCbls = Sub(kFtCbls, Bytes(12, 0));
// The last word holds the option flags. 3 has bit 0 set, which turns 3-D shading off; the first
// word is the check state, here 0.
const Bytes kCblsData = Sub(kFtCblsData, {0, 0, 0, 0, 0, 0, 3, 0});
const Bytes kRbo = Sub(kFtRbo, Bytes(6, 0));
// The first word is the id of the next option button in the chain, the second tells whether this
// one is the first of its group.
const Bytes kRboData = Sub(kFtRboData, {0, 0, 0, 0});

// SetFormula gets bare tokens and a sub-record type. A new sub-record must go to its place in the
// fixed order, after ftCbls and ftRbo, macro before linked cell, and before ftCblsData, not simply
// in front of ftEnd.
TEST(ObjRecord, NewFormulasStandInTheRecordsOrder) {
  struct Case {
    const char* what;
    Bytes input;
    uint16_t ft;
    Bytes tokens;
    Bytes expected;
  };
  const Bytes checkBox = Join({Cmo(11, 1, 0x11), kCbls, kCblsData, kEnd});
  const Bytes radio = Join({Cmo(12, 1, 0x11), kCbls, kRbo, kCblsData, kRboData, kEnd});
  const Bytes linked = Join({Word(kFtCblsFmla), Fmla(14, kRef3d, {0})});
  const std::vector<Case> cases = {
      {"a check box's linked cell goes before ftCblsData", checkBox, kFtCblsFmla, kRef3d,
       Join({Cmo(11, 1, 0x11), kCbls, linked, kCblsData, kEnd})},
      {"an option button's after ftRbo", radio, kFtCblsFmla, kRef3d,
       Join({Cmo(12, 1, 0x11), kCbls, kRbo, linked, kCblsData, kRboData, kEnd})},
      {"a macro after ftCbls, before the linked cell", Join({Cmo(11, 1, 0x11), kCbls, linked, kCblsData, kEnd}),
       kFtMacro, kName, Join({Cmo(11, 1, 0x11), kCbls, Word(kFtMacro), Fmla(12, kName, {0}), linked, kCblsData, kEnd})},
      {"a record without ftEnd gets the formula last", Join({Cmo(11, 1, 0x11), kCbls}), kFtCblsFmla, kRef3d,
       Join({Cmo(11, 1, 0x11), kCbls, linked})},
      {"a replaced formula stays where it is", Join({Cmo(11, 1, 0x11), kCbls, linked, kCblsData, kEnd}), kFtCblsFmla,
       kRef, Join({Cmo(11, 1, 0x11), kCbls, Word(kFtCblsFmla), Fmla(12, kRef, {0}), kCblsData, kEnd})},
      {"a new list with its default fields", Join({Cmo(0x12, 1, 0x11), Sbs(0, 0, 0)}), kFtLbsData, kArea3d,
       Join({Cmo(0x12, 1, 0x11), Sbs(0, 0, 0), Word(kFtLbsData), Word(0x1FEE), Fmla(18, kArea3d, {0}),
             Bytes{0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjRecord record(c.input, nullptr, nullptr);
    record.SetFormula(c.ft, Tokens(c.tokens));
    EXPECT_EQ(ObjWritten(record), c.expected);
  }
}

// Whether the sub-record goes with its formula depends on what else it holds: ftLbsData and
// ftPictFmla stay with their other fields, while ftMacro holds nothing but the formula and is
// removed whole.
TEST(ObjRecord, DeletedFormulasLeaveWhatElseTheirSubrecordHolds) {
  const Bytes list = Join({Cmo(0x12, 1, 0x11), Sbs(0, 0, 0), Lbs(0x1FEE, Fmla(18, kArea3d, {0}), 0x0008, false)});
  TObjRecord record(list, nullptr, nullptr);
  record.DeleteFormula(kFtLbsData);
  EXPECT_EQ(ObjWritten(record), Join({Cmo(0x12, 1, 0x11), Sbs(0, 0, 0), Lbs(0x1FEE, Fmla(0, {}), 0x0008, false)}))
      << "the list keeps its fields with an empty formula";

  TObjRecord button(Join({Cmo(7, 6, 0x4001), Word(kFtMacro), Fmla(12, kName, {0}), kEnd}), nullptr, nullptr);
  button.DeleteFormula(kFtMacro);
  EXPECT_EQ(ObjWritten(button), Join({Cmo(7, 6, 0x4001), kEnd})) << "a macro leaves with its sub-record";

  // An embedded object's link cleared of its tokens still writes cce and the unused bytes before
  // its information, and counts them.
  TObjRecord picture(Join({Cmo(8, 3, 0x6011), Word(kFtPictFmla), Word(22), Fmla(16, kRef, {3, 0, 'A', 'B', 0}),
                           Bytes{1, 2, 3, 4}, kEnd}),
                     nullptr, nullptr);
  picture.DeleteFormula(kFtPictFmla);
  // Without tokens cbFmla is 6 + 5 bytes of information + 1 pad byte = 12, and cb is 2 + 12 + 4 =
  // 18. The pad byte must stand before the four trailing bytes, since it belongs to cbFmla.
  EXPECT_EQ(ObjWritten(picture), Join({Cmo(8, 3, 0x6011), Word(kFtPictFmla), Word(18), Fmla(12, {}, {3, 0, 'A', 'B', 0}),
                                    Bytes{0}, Bytes{1, 2, 3, 4}, kEnd}));
}

TEST(ObjRecord, ControlsKeepTheirStateInTheirSubrecords) {
  TObjRecord checkBox(Join({Cmo(11, 1, 0x11), kCbls, kCblsData, kEnd}), nullptr, nullptr);
  EXPECT_FALSE(checkBox.GetShading3D()) << "option word 3 sets the no-3-D flag";
  struct StateCase {
    int32_t set;
    bool changed;
    int32_t read;
  };
  // The rows run on one record, so each starts from the state the row before left. 5 is stored as
  // 2, so setting 2 next reports no change; the last row returns the state to 0 for the bytes
  // compared below.
  for (const StateCase& c : std::vector<StateCase>{{1, true, 1}, {1, false, 1}, {5, true, 2}, {2, false, 2}, {0, true, 0}}) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(checkBox.SetCheckState(c.set), c.changed);
    EXPECT_EQ(checkBox.GetCheckState(), c.read);
  }
  checkBox.SetShading3D(true);
  EXPECT_TRUE(checkBox.GetShading3D());
  // Turning shading on clears bit 0 of the option word alone: 3 becomes 2, and bit 1 stays as it
  // was read.
  EXPECT_EQ(ObjWritten(checkBox), Join({Cmo(11, 1, 0x11), kCbls, Sub(kFtCblsData, {0, 0, 0, 0, 0, 0, 2, 0}), kEnd}));

  TObjRecord groupBox(Join({Cmo(0x13, 1, 0x11), Sub(kFtGboData, Bytes(6, 0)), kEnd}), nullptr, nullptr);
  EXPECT_TRUE(groupBox.GetShading3D());
  EXPECT_EQ(groupBox.GetCheckState(), 2) << "no check state without ftCblsData";
  // With no ftCblsData there is nowhere to keep a state, so the call reports no change.
  EXPECT_FALSE(groupBox.SetCheckState(1));

  struct DropDownCase {
    const char* what;
    Bytes input;
    bool autoFilter, system, shading;
  };
  // The validation's arrow is a system drop-down as well, so IsSystemDropDown alone does not pick
  // out an auto filter. The combo box, with options 0x0008, is neither and has no 3-D shading.
  const std::vector<DropDownCase> cases = {
      {"an auto filter's arrow", Join({Cmo(0x14, 1, 0x2101), Sbs(0, 0, 100), Lbs(0x1FEE, Fmla(0, {}), 0x0301, true)}),
       true, true, true},
      {"a combo box", Join({Cmo(0x14, 1, 0x11), Sbs(0, 0, 0), Lbs(0x1FEE, Fmla(0, {}), 0x0008, true)}), false, false,
       false},
      {"a validation's drop-down", Join({Cmo(0x14, 1, 0x11), Sbs(0, 0, 0), Lbs(0x1FEE, Fmla(0, {}), 0x0101, true)}),
       false, true, true},
  };
  for (const DropDownCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TObjRecord record(c.input, nullptr, nullptr);
    EXPECT_EQ(record.IsAutoFilterDropDown(), c.autoFilter);
    EXPECT_EQ(record.IsSystemDropDown(), c.system);
    EXPECT_EQ(record.GetShading3D(), c.shading);
  }
}

TEST(ObjRecord, FormulasFollowTheirCellsAndTellOtherSheetsApart) {
  TObjRecord onSheet(Join({Cmo(11, 1, 0x11), Word(kFtCblsFmla), Fmla(12, kRef, {0}), kEnd}), nullptr, nullptr);
  EXPECT_FALSE(onSheet.HasExternRefs());
  // kRef points at row 5, column 4 (1-based): two rows inserted above row 3 push it down.
  onSheet.ArrangeInsertRange(TXlsCellRange::Create(2, 0, 2, 16383), 2, 0);
  // The inserted range is the zero-based row 2 over all 16384 columns, taken twice. The row word
  // goes from 4 to 6; the column word and its relative bits stay.
  const Bytes moved = {0x24, 0x06, 0x00, 0x03, 0xC0};
  EXPECT_EQ(ObjWritten(onSheet), Join({Cmo(11, 1, 0x11), Word(kFtCblsFmla), Fmla(12, moved, {0}), kEnd}));
  const TObjRecord otherSheet(Join({Cmo(11, 1, 0x11), Word(kFtCblsFmla), Fmla(14, kRef3d, {0}), kEnd}), nullptr, nullptr);
  EXPECT_TRUE(otherSheet.HasExternRefs());
}

TEST(MsObj, DrawingDataAfterAnObjComesBackToTheDrawingAndRadioButtonsReadTheirChain) {
  Bytes stream;
  const Bytes radio = Join({Cmo(12, 3, 0x11), kCbls, kRbo, kCblsData, Sub(kFtRboData, {9, 0, 1, 0}), kEnd});
  // An OBJ record, a CONTINUE that carries on the drawing's data, and an EOF that ends the stream.
  // The CONTINUE is not part of the object, although it comes directly after it.
  testing::AppendRecord(stream, 0x005D, radio);
  testing::AppendRecord(stream, 0x003C, {1, 2, 3});
  testing::AppendRecord(stream, 0x000A, {});
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(false);
  TMsObj obj;
  // LoadFromStream takes ownership of the OBJ record already read and goes on reading from the
  // loader, so the header and the first record must be read before it. The cast relies on the
  // loader giving a TxBaseRecord for OBJ.
  obj.LoadFromStream(loader, nullptr, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(first.release())));
  EXPECT_EQ(obj.GetObjType(), kObjTypeRadioButton);
  EXPECT_EQ(obj.GetId(), 3);
  EXPECT_TRUE(obj.GetFirstInGroup());
  EXPECT_EQ(obj.GetNextRadioId(), 9);
  // Ownership of the CONTINUE passes to the caller here, which stands in for the drawing. The save
  // below then writes the OBJ record alone.
  std::unique_ptr<TxBaseRecord> following = obj.TakeFollowingDrawingData();
  ASSERT_NE(following, nullptr);
  EXPECT_EQ(following->Data, (Bytes{1, 2, 3}));
  obj.SetFirstInGroup(false);
  obj.SetNextRadioId(4);
  MemOle2 out;
  obj.SaveToStream(out, nullptr);
  EXPECT_EQ(int64_t(out.GetBytes().size()), obj.TotalSize());
  const auto records = testing::SplitRecords(out.GetBytes());
  ASSERT_EQ(records.size(), 1u) << "the CONTINUE went back to the drawing";
  // The two setters change ftRboData in place: the next id goes from 9 to 4 and the first-in-group
  // word from 1 to 0, while the other sub-records come out as read.
  EXPECT_EQ(records[0].second, Join({Cmo(12, 3, 0x11), kCbls, kRbo, kCblsData, Sub(kFtRboData, {4, 0, 0, 0}), kEnd}));
}

}  // namespace
}  // namespace Vexilo
