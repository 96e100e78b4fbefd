// The drawing of a sheet: read from its MSODRAWING records with the OBJ and TXO records of its
// shapes, written back in its place (after the cell table, before the NOTE records that point into
// it and WINDOW2), copied with a copied sheet into a drawing of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::Filled;
using testing::RunPython;
using testing::TTempFolder;
using testing::XlsErrorOf;

// Per sheet: the drawing's records (MSODRAWING, OBJ, TXO, CONTINUE, IMDATA and embedded chart
// sub-streams) in hex, and whether they stand after the cell table and before NOTE and WINDOW2.
const char* const kSheetDrawingRecords = R"(import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
cells = {0x06, 0x7E, 0xBD, 0xBE, 0xFD, 0x201, 0x203, 0x204, 0x205, 0x208, 0x20B, 0x27E, 0xD7}
p, sheet, depth, inside = 0, -1, 0, False
drawing, last_cell, first_drawing, later = [], -1, -1, {}
def report():
    if sheet >= 1 and drawing:
        print('sheet', sheet, 'after cells', last_cell < first_drawing,
              'before NOTE', later.get(0x1C, 1 << 30) > first_drawing, 'before WINDOW2', later.get(0x23E, -1) > first_drawing)
        for line in drawing: print(line)
n = 0
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    rec = data[p:p + 4 + size]
    if rid == 0x809 and depth == 0:
        report()
        sheet += 1
        drawing, last_cell, first_drawing, later, inside = [], -1, -1, {}, False
    if rid == 0x809: depth += 1
    if depth == 2 or rid in (0xEC, 0x5D, 0x1B6, 0x7F) or (rid == 0x3C and inside):
        inside = True
        if first_drawing < 0: first_drawing = n
        drawing.append(rec.hex())
    else:
        inside = False
        if rid in cells: last_cell = n
        if rid in (0x1C, 0x23E) and rid not in later: later[rid] = n
    if rid == 0x0A: depth -= 1
    n += 1
    p += 4 + size
report()
)";

const char* const kNoteAuthorsAndTexts = R"(book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for (row, col), note in sorted(sheet.cell_note_map.items()):
        print(sheet.name, row, col, repr(note.author), repr(note.text))
)";

TEST(SheetDrawing, SavedWorkbooksKeepEachSheetsDrawingRecordsInTheirPlace) {
  for (const std::string& path : testing::WorkbooksWithDrawings()) {
    SCOPED_TRACE(path);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    int32_t drawings = 0;
    for (int32_t i = 0; i < book.Workbook().Sheets.Count(); ++i)
      if (book.Workbook().Sheets[i]->Drawing.Root()) ++drawings;
    const std::string saved = folder.File("saved.xls");
    book.Save(FromUtf8(saved));
    const std::string original = RunPython(path, kSheetDrawingRecords);
    const std::string written = RunPython(saved, kSheetDrawingRecords);
    EXPECT_EQ(written.find("False"), std::string::npos) << written.substr(0, 300);
    // objects.xls: its writer gives some array properties the length of their elements without the
    // array's header; they are written with the whole length.
    // A chart's records as a save writes them (mended, with its series values).
    if (!path.ends_with("objects.xls")) {
      EXPECT_EQ(written, testing::ChartRecordsAsWritten(original, 0));
    }
    EXPECT_EQ(written.empty(), drawings == 0);
    EXPECT_EQ(RunPython(saved, kNoteAuthorsAndTexts), RunPython(path, kNoteAuthorsAndTexts))
        << "xlrd reads the same comments";
  }
}

TEST(SheetDrawing, ObjectsAndTextsAreReadFromTheirRecords) {
  TXlsFile book(true);
  book.Open(FromUtf8(std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls"));
  const TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
  ASSERT_NE(drawing.Root(), nullptr);
  std::vector<int32_t> types;
  std::vector<std::u16string> texts;
  const TEscherObjCache& objects = *drawing.Cache().ObjCache;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    const TBaseClientData* data = objects.GetItem(i)->ClientData();
    if (const auto* obj = dynamic_cast<const TMsObj*>(data)) types.push_back(obj->GetObjType());
    if (const auto* txo = dynamic_cast<const TTXO*>(data)) texts.push_back(txo->GetText());
  }
  EXPECT_NE(std::find(types.begin(), types.end(), kObjTypeComment), types.end()) << "the comments' boxes";
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"first comment"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"second, longer comment text"), texts.end());
  EXPECT_EQ(drawing.ObjectCount(), drawing.Cache().AnchorCache->Count());
  EXPECT_GT(drawing.Cache().MaxObjId, 0) << "the highest object id of the OBJ records";
}

// A drawing of one text box whose client text box is followed by a TXO with text and runs, and
// whose remaining escher data comes in the CONTINUE records after the runs.
struct TTextBoxStream {
  Bytes Stream;
  Bytes Tree;
};

TTextBoxStream TextBoxStream(bool dataAfterRuns) {
  const Bytes dg = EscherAtom(0xF008, 1, Filled(8));
  // Shape ids a drawing group can count (1025, 1026): an id past them is mended when the drawing is read.
  const Bytes shape =
      EscherContainer(0xF004, 0, {EscherAtom(0xF00A, 202, Bytes{0x01, 0x04, 0, 0, 5, 6, 7, 8}), EscherAtom(0xF00D, 0, {})});
  const Bytes tail = EscherContainer(0xF004, 0, {EscherAtom(0xF00A, 1, Bytes{0x02, 0x04, 0, 0, 64, 65, 66, 67})});
  const Bytes tree = EscherContainer(0xF002, 0, {dg, EscherContainer(0xF003, 0, {shape, tail})});
  const size_t cut = tree.size() - tail.size();
  TTextBoxStream result;
  result.Tree = tree;
  AppendRecord(result.Stream, 0x00EC, Bytes(tree.begin(), tree.begin() + int64_t(cut)));
  Bytes txo(18, 0);
  PutUInt16At(txo, 10, 3);   // "abc"
  PutUInt16At(txo, 12, 16);  // two runs
  AppendRecord(result.Stream, 0x01B6, txo);
  AppendRecord(result.Stream, 0x003C, Bytes{0, 'a', 'b', 'c'});
  AppendRecord(result.Stream, 0x003C, Filled(16, 90));
  AppendRecord(result.Stream, dataAfterRuns ? 0x003C : 0x00EC, Bytes(tree.begin() + int64_t(cut), tree.end()));
  AppendRecord(result.Stream, 0x000A, {});
  return result;
}

TEST(SheetDrawing, DrawingDataMayContinueAfterATextsRuns) {
  for (const bool dataAfterRuns : {true, false}) {
    SCOPED_TRACE(dataAfterRuns ? "in CONTINUE records after the runs" : "in a new MSODRAWING record");
    const TTextBoxStream input = TextBoxStream(dataAfterRuns);
    TDrawingGroup group(kDrawingGroupRecordId);
    group.EnsureDwgGroup();
    TDrawing drawing(false);
    TRecordStreamLoader loader(input.Stream, true);
    loader.ReadHeader();
    std::unique_ptr<TBaseRecord> first = loader.LoadRecord(false);
    drawing.LoadFromStream(loader, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(first.release())), &group,
                           nullptr);
    EXPECT_EQ(loader.Header.Id(), 0x000A) << "the drawing read every record of its own";
    ASSERT_NE(drawing.Root(), nullptr);
    EXPECT_TRUE(drawing.Root()->Loaded());
    EXPECT_EQ(drawing.ObjectCount(), 0);
    const auto* txo = dynamic_cast<const TTXO*>(drawing.Cache().ObjCache->GetItem(0)->ClientData());
    ASSERT_NE(txo, nullptr);
    EXPECT_EQ(txo->GetText(), u"abc");
    EXPECT_EQ(drawing.Cache().ShapeCache->Count(), 2);
    MemOle2 out;
    drawing.SaveToStream(out, nullptr);
    EXPECT_EQ(int64_t(out.GetBytes().size()), drawing.TotalSize());
    const auto records = testing::SplitRecords(out.GetBytes());
    // Written back as a drawing writes: the escher data after the TXO opens a new MSODRAWING.
    Bytes tree;
    for (const auto& [id, body] : records)
      if (id == 0x00EC) tree.insert(tree.end(), body.begin(), body.end());
    EXPECT_EQ(tree, input.Tree);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].first, 0x01B6);
    EXPECT_EQ(records[2].second, (Bytes{0, 'a', 'b', 'c'}));
  }
}

TEST(SheetDrawing, RecordsThatBreakADrawingOffAreRefused) {
  const Bytes dg = EscherAtom(0xF008, 1, Filled(8));
  const Bytes shape = EscherContainer(0xF004, 0, {EscherAtom(0xF00A, 202, Filled(8)), EscherAtom(0xF011, 0, {})});
  const Bytes tree = EscherContainer(0xF002, 0, {dg, EscherContainer(0xF003, 0, {shape})});
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, Bytes>> records;
    int32_t error;
  };
  const Bytes half(tree.begin(), tree.begin() + 20), rest(tree.begin() + 20, tree.end());
  const std::vector<Case> cases = {
      {"a TXO where the OBJ must come", {{0x00EC, tree}, {0x01B6, Bytes(18, 0)}}, int32_t(XlsErr::UnsupportedDrawingRecord)},
      {"another record in the middle of the tree", {{0x00EC, half}, {0x0203, Bytes(14, 0)}, {0x00EC, rest}},
       int32_t(XlsErr::ErrorReadingRecords)},
      {"the stream ends inside the tree", {{0x00EC, half}}, int32_t(XlsErr::ErrorReadingRecords)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream;
    for (const auto& [id, body] : c.records) AppendRecord(stream, id, body);
    TDrawingGroup group(kDrawingGroupRecordId);
    group.EnsureDwgGroup();
    TDrawing drawing(false);
    TRecordStreamLoader loader(stream, true);
    loader.ReadHeader();
    std::unique_ptr<TBaseRecord> first = loader.LoadRecord(false);
    EXPECT_EQ(XlsErrorOf([&] {
                drawing.LoadFromStream(loader, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(first.release())),
                                       &group, nullptr);
              }),
              c.error);
  }
}

// The drawing ids and shape ids of each sheet's drawing, as a reader of the saved file finds them.
const char* const kDrawingIds = R"(import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
p, sheet, depth, tree = 0, -1, 0, {}
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    if rid == 0x809:
        if depth == 0: sheet += 1
        depth += 1
    if rid == 0x0A: depth -= 1
    if rid in (0xEC, 0x3C) and depth == 1 and (rid == 0xEC or last == 0xEC):
        tree[sheet] = tree.get(sheet, b'') + data[p + 4:p + 4 + size]
    if rid != 0x3C: last = rid
    p += 4 + size
def walk(data, at, end, found):
    while at + 8 <= end:
        pre, rid, size = struct.unpack_from('<HHI', data, at)
        if pre & 0xF == 0xF:
            walk(data, at + 8, at + 8 + size, found)
        elif rid == 0xF008:
            found.append('drawing %d' % (pre >> 4))
        elif rid == 0xF00A:
            found.append(struct.unpack_from('<I', data, at + 8)[0])
        at += 8 + size
for sheet in sorted(tree):
    found = []
    walk(tree[sheet], 0, len(tree[sheet]), found)
    print(sheet, found[0], sorted(set(i // 1024 for i in found[1:])), len(found) - 1)
)";

TEST(SheetDrawing, ACopiedSheetGetsADrawingOfItsOwn) {
  TTempFolder folder;
  const std::string source = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const int32_t shapes = book.Workbook().Sheets[0]->Drawing.Cache().ShapeCache->Count();
  book.InsertAndCopySheets(1, 2, 1);
  const TDrawing& copy = book.Workbook().Sheets[1]->Drawing;
  ASSERT_NE(copy.Root(), nullptr);
  EXPECT_EQ(copy.Cache().ShapeCache->Count(), shapes);
  const std::string saved = folder.File("copied.xls");
  book.Save(FromUtf8(saved));
  const std::string printed = RunPython(saved, kDrawingIds);
  // Sheet 1 keeps drawing 1 and its cluster; the copy is drawing 2 in clusters of its own.
  const auto lines = [&] {
    std::vector<std::string> result;
    for (size_t at = 0; at < printed.size();) {
      const size_t end = printed.find('\n', at);
      result.push_back(printed.substr(at, end - at));
      at = end + 1;
    }
    return result;
  }();
  ASSERT_EQ(lines.size(), 2u) << printed;
  EXPECT_EQ(lines[0].substr(0, 12), "1 drawing 1 ");
  EXPECT_EQ(lines[1].substr(0, 12), "2 drawing 2 ");
  EXPECT_NE(lines[0].substr(12), lines[1].substr(12)) << "shape ids from other clusters";
  // Each sheet's comments point at boxes of their own drawing: xlrd reads the texts of both.
  const std::string notes = RunPython(saved, kNoteAuthorsAndTexts);
  for (const char* text : {"'first comment'", "'second, longer comment text'"}) {
    const size_t first = notes.find(text);
    ASSERT_NE(first, std::string::npos) << notes;
    EXPECT_NE(notes.find(text, first + 1), std::string::npos) << notes;
  }
  const TEscherDggRecord* dgg = book.Workbook().Globals().DrawingGroup.GetDggRecord();
  EXPECT_EQ(dgg->GetDrawingCount(), 2);
  // Read again, the copy is a drawing like any other.
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  EXPECT_EQ(again.Workbook().Sheets[1]->Drawing.Cache().ShapeCache->Count(), shapes);
}


TEST(SheetDrawing, HeaderPictureDrawingsRepeatTheirPrefixInEveryRecord) {
  // A tree of 9000 bytes travels in two HFPicture records of 14 + 8210 and 14 + the rest.
  const Bytes tree = EscherContainer(0xF002, 0, {EscherAtom(0xF008, 1, Filled(8)),
                                                 EscherContainer(0xF003, 0, {EscherAtom(0xF0A0, 0, Filled(8900, 3))})});
  Bytes prefix(14, 0);
  PutUInt16At(prefix, 0, 0x0866);
  prefix[12] = 1;  // sheet drawing data
  Bytes continued = prefix;
  continued[12] = 6;
  Bytes stream;
  Bytes first = prefix, second = continued;
  first.insert(first.end(), tree.begin(), tree.begin() + 8210);
  second.insert(second.end(), tree.begin() + 8210, tree.end());
  AppendRecord(stream, 0x0866, first);
  AppendRecord(stream, 0x0866, second);
  AppendRecord(stream, 0x000A, {});
  TDrawingGroup group(kHeaderImageRecordId);
  group.EnsureDwgGroup();
  TDrawing drawing(true);
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
  drawing.LoadFromStream(loader, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(record.release())), &group,
                         nullptr);
  ASSERT_NE(drawing.Root(), nullptr);
  EXPECT_TRUE(drawing.Root()->Loaded());
  EXPECT_EQ(loader.Header.Id(), 0x000A);
  MemOle2 out;
  drawing.SaveToStream(out, nullptr);
  EXPECT_EQ(int64_t(out.GetBytes().size()), drawing.TotalSize());
  EXPECT_EQ(out.GetBytes(), Bytes(stream.begin(), stream.end() - 4)) << "written as read";
}

}  // namespace
}  // namespace Vexilo
