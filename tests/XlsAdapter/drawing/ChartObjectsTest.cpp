// Charts in drawings: the sub-stream after a chart object's OBJ record becomes a chart section of
// its own (kept as records, written back as read, copied with its sheet), a chart's drawing may
// hold a chart in turn (a few levels deep), and the drawing of a chart sheet is read into the
// sheet's drawing with anchors in the chart's own units.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::Filled;
using testing::Join;
using testing::ObjCmo;
using testing::ObjSub;
using testing::RunPython;
using testing::SplitRecords;
using testing::TTempFolder;
using testing::XlsErrorOf;

using TRecords = std::vector<std::pair<uint16_t, Bytes>>;

Bytes RecordStream(const TRecords& records) {
  Bytes stream;
  for (const auto& [id, body] : records) AppendRecord(stream, id, body);
  return stream;
}

// A drawing tree (drawing id, one shape per anchor, each with an empty client data) for a sheet or
// a chart; the anchors' 18 bytes as given.
Bytes DrawingTree(int32_t drawingId, const std::vector<Bytes>& anchors) {
  // The patriarch's own shape: a group of the drawing's first id.
  Bytes patriarch(8, 0);
  PutUInt32At(patriarch, 0, uint32_t(drawingId * 1024));
  PutUInt32At(patriarch, 4, 5);
  std::vector<Bytes> shapes = {
      EscherContainer(0xF004, 0, {EscherAtom(0xF009, 0, Bytes(16, 0)), EscherAtom(0xF00A, 0, patriarch)})};
  for (size_t i = 0; i < anchors.size(); ++i) {
    Bytes sp(8, 0);
    PutUInt32At(sp, 0, uint32_t(drawingId * 1024 + 1 + int32_t(i)));
    PutUInt32At(sp, 4, 0xA00);
    shapes.push_back(EscherContainer(
        0xF004, 0, {EscherAtom(0xF00A, 201, sp), EscherAtom(0xF010, 0, anchors[i]), EscherAtom(0xF011, 0, {})}));
  }
  Bytes dg(8, 0);
  PutUInt32At(dg, 0, uint32_t(anchors.size() + 1));
  PutUInt32At(dg, 4, uint32_t(drawingId * 1024 + int32_t(anchors.size())));
  return EscherContainer(0xF002, 0, {EscherAtom(0xF008, drawingId, dg), EscherContainer(0xF003, 0, shapes)});
}

// The records of a drawing whose shapes each have an OBJ: the tree is cut after each client data,
// where the OBJ record follows, as files hold it.
TRecords DrawingWithObjects(int32_t drawingId, const std::vector<Bytes>& anchors, const std::vector<Bytes>& objs) {
  const Bytes tree = DrawingTree(drawingId, anchors);
  // Drawing and patriarch headers, the drawing record and the patriarch's own shape; then each
  // object's shape of 58 bytes.
  constexpr size_t kBeforeObjects = 8 + 16 + 8 + 48, kObject = 58;
  TRecords records;
  for (size_t i = 0; i < objs.size(); ++i) {
    const size_t from = i == 0 ? 0 : kBeforeObjects + kObject * i, to = kBeforeObjects + kObject * (i + 1);
    records.push_back({0x00EC, Bytes(tree.begin() + int64_t(from), tree.begin() + int64_t(to))});
    records.push_back({0x005D, objs[i]});
  }
  return records;
}

Bytes Anchor(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
  Bytes anchor(18, 0);
  PutUInt16At(anchor, 2, col1);
  PutUInt16At(anchor, 6, row1);
  PutUInt16At(anchor, 10, col2);
  PutUInt16At(anchor, 14, row2);
  return anchor;
}

const Bytes kChartObj = Join({ObjCmo(5, 1, 0x6011), ObjSub(0, {})});

// A chart sub-stream: BOF (a chart's, with build fields no save writes), then, when given, the
// chart's own drawing records, then a chart block and EOF.
TRecords ChartStream(const TRecords& drawing = {}) {
  Bytes bof = TBOFRecord::CreateForSheet(1)->Data;
  PutUInt16At(bof, 4, 0x1234);
  TRecords records = {{0x0809, bof}, {0x0014, Bytes{0, 0, 0}}};
  records.insert(records.end(), drawing.begin(), drawing.end());
  // The chart with its series values (their extent, one SIINDEX of each kind), as a save writes it.
  const TRecords block = {{0x1001, Bytes{0, 0}}, {0x1002, Filled(16)}, {0x1033, {}}, {0x1034, {}},
                          {0x0200, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}, {0x1065, Bytes{1, 0}},
                          {0x1065, Bytes{2, 0}}, {0x1065, Bytes{3, 0}}, {0x000A, {}}};
  records.insert(records.end(), block.begin(), block.end());
  return records;
}

// A drawing whose one object is a chart whose drawing holds a chart, and so on: levels charts deep.
TRecords NestedCharts(int32_t levels, int32_t drawingId = 1) {
  TRecords records = {{0x00EC, DrawingTree(drawingId, {Anchor(1, 1, 4, 10)})}, {0x005D, kChartObj}};
  const TRecords chart = ChartStream(levels > 1 ? NestedCharts(levels - 1, drawingId + 1) : TRecords{});
  records.insert(records.end(), chart.begin(), chart.end());
  return records;
}

struct TLoadedDrawing {
  TWorkbookGlobals Globals;
  TWorkSheet Sheet{Globals};
  TDrawing Drawing{false};
};

// Loads the drawing that opens the stream, as a worksheet of a workbook reads it.
void LoadDrawing(TLoadedDrawing& target, const Bytes& stream) {
  const auto loader = testing::LoadDrawingStream(target.Drawing, stream, &target.Globals.DrawingGroup, &target.Sheet);
  EXPECT_TRUE(loader->Eof()) << "the drawing read every record of its own";
}

Bytes Written(const TDrawing& drawing) {
  MemOle2 out;
  drawing.SaveToStream(out, nullptr);
  EXPECT_EQ(int64_t(out.GetBytes().size()), drawing.TotalSize());
  return out.GetBytes();
}

const TMsObj* ObjectData(const TDrawing& drawing, int32_t index) {
  return dynamic_cast<const TMsObj*>(drawing.Cache().ObjCache->GetItem(index)->ClientData());
}

TEST(ChartObjects, ChartsInsideChartsLoadAsSectionsAFewLevelsDeep) {
  struct Case {
    int32_t levels;
    int32_t error;  // 0: loads and writes the same records
  };
  // A chart lies inside a worksheet's drawing; a fifth chart inside a chart is a damaged file.
  const Case cases[] = {{1, 0}, {2, 0}, {4, 0}, {5, int32_t(XlsErr::ErrorReadingRecords)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    const Bytes stream = RecordStream(NestedCharts(c.levels));
    TLoadedDrawing loaded;
    if (c.error) {
      EXPECT_EQ(XlsErrorOf([&] { LoadDrawing(loaded, stream); }), c.error);
      continue;
    }
    LoadDrawing(loaded, stream);
    EXPECT_EQ(Written(loaded.Drawing), stream) << "BOF records too are written as read";
    // Down the chain, each chart a section of its own whose drawing holds the next.
    const TDrawing* drawing = &loaded.Drawing;
    for (int32_t level = 1; level <= c.levels; ++level) {
      ASSERT_EQ(drawing->ObjectCount(), 1);
      const TMsObj* obj = ObjectData(*drawing, 0);
      ASSERT_NE(obj, nullptr);
      const auto* chart = dynamic_cast<const TVxlChart*>(obj->GetChart());
      ASSERT_NE(chart, nullptr);
      EXPECT_TRUE(chart->Embedded);
      EXPECT_EQ(chart->ChartNesting(), level);
      EXPECT_TRUE(obj->FollowingRecords().Count() == 0) << "nothing of the chart stays beside it";
      EXPECT_EQ(chart->BOF()->BofType(), TBOFRecord::kChart);
      ASSERT_EQ(chart->ChartRecords.Count(), 1);
      EXPECT_EQ(chart->ChartRecords[0]->GetId(), 0x0014) << "the header; UNITS and CHART are the chart's";
      EXPECT_NE(chart->ChartDef->Chart(), nullptr);
      drawing = &chart->Drawing;
    }
    EXPECT_EQ(drawing->Root(), nullptr);
  }
}

TEST(ChartObjects, DrawingDataMayGoOnInContinueRecordsAfterAChart) {
  // The first object is a chart; the tree's second object follows the chart's EOF in a CONTINUE.
  const Bytes tree = DrawingTree(1, {Anchor(1, 1, 4, 10), Anchor(5, 1, 8, 10)});
  const size_t cut = tree.size() - (8 + 8 + 8 + 8 + 18 + 8);  // the second shape container
  TRecords records = {{0x00EC, Bytes(tree.begin(), tree.begin() + int64_t(cut))}, {0x005D, kChartObj}};
  const TRecords chart = ChartStream();
  records.insert(records.end(), chart.begin(), chart.end());
  records.push_back({0x003C, Bytes(tree.begin() + int64_t(cut), tree.end())});
  records.push_back({0x005D, Join({ObjCmo(0x1E, 2, 0x6011), ObjSub(0, {})})});
  TLoadedDrawing loaded;
  LoadDrawing(loaded, RecordStream(records));
  ASSERT_EQ(loaded.Drawing.ObjectCount(), 2);
  EXPECT_NE(ObjectData(loaded.Drawing, 0)->GetChart(), nullptr);
  EXPECT_EQ(ObjectData(loaded.Drawing, 1)->GetObjType(), 0x1E);
  // Written as a drawing writes: the data after the chart opens a new MSODRAWING record.
  Bytes written;
  for (const auto& [id, body] : SplitRecords(Written(loaded.Drawing)))
    if (id == 0x00EC) written.insert(written.end(), body.begin(), body.end());
  EXPECT_EQ(written, tree);
}

// Per sheet, the records of each embedded chart sub-stream in hex (olefile reads the stream).
const char* const kChartSubStreams = R"(import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
p, sheet, depth = 0, -1, 0
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    if rid == 0x809:
        if depth == 0: sheet += 1
        depth += 1
    if depth >= 2: print(sheet, data[p:p + 4 + size].hex())
    if rid == 0x0A: depth -= 1
    p += 4 + size
)";

TEST(ChartObjects, ACopiedSheetsChartIsASectionOfItsOwnWithTheSameRecordsLinkedToTheCopy) {
  TTempFolder folder;
  const std::string source = std::string(VEXILO_FIXTURES_DIR) + "/real/xlrd/Formate.xls";
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  // The chart stands on the third sheet.
  const auto chartOf = [&](int32_t sheet) -> const TVxlChart* {
    const TDrawing& drawing = book.Workbook().Sheets[sheet]->Drawing;
    for (int32_t i = 0; i < drawing.Cache().ObjCache->Count(); ++i)
      if (const auto* obj = dynamic_cast<const TMsObj*>(drawing.Cache().ObjCache->GetItem(i)->ClientData()))
        if (obj->GetChart()) return dynamic_cast<const TVxlChart*>(obj->GetChart());
    return nullptr;
  };
  const TVxlChart* chart = chartOf(2);
  ASSERT_NE(chart, nullptr) << "the chart object's sub-stream is a chart section";
  EXPECT_TRUE(chart->Embedded);
  EXPECT_EQ(book.Workbook().Sheets[2]->DrawingRecords.Count(), 0) << "no drawing record is kept beside the drawing";
  book.InsertAndCopySheets(3, 4, 1);
  const TVxlChart* copy = chartOf(3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, chart);
  EXPECT_TRUE(copy->Embedded);
  EXPECT_EQ(&copy->Workbook(), &chart->Workbook());
  const std::string saved = folder.File("copied.xls");
  book.Save(FromUtf8(saved));
  // Each sheet's chart writes the records the input's chart holds.
  std::string original = RunPython(source, kChartSubStreams), again = RunPython(saved, kChartSubStreams);
  ASSERT_FALSE(original.empty());
  ASSERT_EQ(original.substr(0, 2), "3 ");
  std::string first, second;
  for (size_t at = 0; at < again.size();) {
    const size_t end = again.find('\n', at);
    const std::string line = again.substr(at, end - at + 1);
    (line.starts_with("3 ") ? first : second) += line.substr(2);
    EXPECT_TRUE(line.starts_with("3 ") || line.starts_with("4 ")) << line;
    at = end + 1;
  }
  // The chart's records as a save writes them (mended, with its series values).
  std::string expected;
  const std::string written = testing::ChartRecordsAsWritten(original, 2);
  for (size_t at = 0; at < written.size();) {
    const size_t end = written.find('\n', at);
    expected += written.substr(at + 2, end - at - 1);
    at = end + 1;
  }
  EXPECT_EQ(first, expected);
  // The chart links to its own sheet: the copy's chart links to the copy, its values' 3-D reference
  // (after cce 11, ptgArea3d) naming the copy's EXTERNSHEET entry, which xlrd reads as the copy.
  const TReferences& references = book.Workbook().Globals().References;
  const int32_t entry = references.FindExternRef(references.LocalSupBook, 3, 3);
  ASSERT_GT(entry, 0);
  char entryHex[5];
  std::snprintf(entryHex, sizeof entryHex, "%02x%02x", entry & 0xFF, entry >> 8);
  const std::string toSource = "0b003b0000", toCopy = std::string("0b003b") + entryHex;
  ASSERT_NE(expected.find(toSource), std::string::npos);
  EXPECT_EQ(second, expected.replace(expected.find(toSource), toSource.size(), toCopy));
  EXPECT_EQ(RunPython(saved, "print(xlrd.open_workbook(sys.argv[1])._externsheet_info[" + std::to_string(entry) + "])"),
            "(0, 3, 3)\n");
}

// A workbook stream without drawing group: one sheet (kind 0 worksheet, 1 chart) of the records given.
Bytes OneSheetBook(int32_t kind, const TRecords& records) {
  Bytes s;
  AppendRecord(s, kBOFRecordId, TBOFRecord::CreateGlobals(8)->Data);
  AppendRecord(s, 0x0085, Bytes{0, 0, 0, 0, 0, uint8_t(kind == 1 ? 2 : 0), 5, 0, 'S', 'h', 'e', 'e', 't'});
  AppendRecord(s, 0x000A, {});
  AppendRecord(s, kBOFRecordId, TBOFRecord::CreateForSheet(kind)->Data);
  for (const auto& [id, body] : records) AppendRecord(s, id, body);
  AppendRecord(s, 0x000A, {});
  return s;
}

void LoadBook(TWorkbook& workbook, const Bytes& stream) {
  TRecordStreamLoader loader(stream, false);
  workbook.LoadFromStream(loader);
}

// The records of the first sheet of a saved workbook.
std::vector<std::pair<int32_t, Bytes>> SavedSheetRecords(TWorkbook& workbook) {
  MemOle2 out;
  TSaveData save;
  workbook.SaveToStream(out, save);
  const Bytes saved = out.GetBytes();
  const uint32_t at = workbook.Globals().BoundSheets.Record(0).GetStreamOffset();
  return SplitRecords(Bytes(saved.begin() + at, saved.end()));
}

TEST(ChartObjects, AChartSheetsDrawingIsReadWithAnchorsInTheChartsUnits) {
  // Corners in 1/4000 of the chart's area: far beyond the columns a cell anchor may name.
  const Bytes anchor = Anchor(400, 300, 3900, 3600);
  Bytes window2(10, 0);
  PutUInt16At(window2, 0, 0x0600);
  const TRecords records = {{0x0014, Bytes{0, 0, 0}},
                            {0x00EC, DrawingTree(1, {anchor})},
                            {0x005D, Join({ObjCmo(6, 1, 0x6011), ObjSub(0, {})})},
                            {0x1001, Bytes{0, 0}},
                            {0x1002, Filled(16)},
                            {0x1033, {}},
                            {0x1034, {}},
                            {0x0200, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
                            {0x1065, Bytes{1, 0}},
                            {0x1065, Bytes{2, 0}},
                            {0x1065, Bytes{3, 0}},
                            {0x023E, window2}};
  TWorkbook workbook;
  LoadBook(workbook, OneSheetBook(1, records));
  auto& chart = static_cast<TVxlChart&>(*workbook.Sheets[0]);
  ASSERT_EQ(chart.Drawing.ObjectCount(), 1);
  const auto* read = dynamic_cast<const TEscherImageAnchorRecord*>(chart.Drawing.Cache().AnchorCache->GetItem(0));
  ASSERT_NE(read, nullptr);
  TClientAnchor corners;
  ASSERT_TRUE(read->GetAnchor(corners));
  EXPECT_TRUE(corners.ChartCoords);
  EXPECT_EQ(corners.Col2, 3901);
  EXPECT_EQ(chart.ChartRecords.Count(), 1) << "the drawing is not among the chart's kept records";
  // Written back in its place, its anchor untouched.
  const auto written = SavedSheetRecords(workbook);
  ASSERT_EQ(written.size(), records.size() + 2);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(written[i + 1].first, records[i].first) << i;
    EXPECT_EQ(written[i + 1].second, records[i].second) << i;
  }
  // A copied chart sheet gets a drawing of its own. The file brought no drawing group: the one
  // made for the chart's drawing knows its id and shapes, so the copy takes others.
  workbook.InsertSheets(0, 1, 1);
  const TDrawing& copy = workbook.Sheets[1]->Drawing;
  ASSERT_EQ(copy.ObjectCount(), 1);
  EXPECT_EQ(chart.Drawing.Cache().Dg->DrawingId(), 1);
  EXPECT_EQ(copy.Cache().Dg->DrawingId(), 2);
  EXPECT_EQ(workbook.Globals().DrawingGroup.GetDggRecord()->GetDrawingCount(), 2);
}

TEST(ChartObjects, ASecondDrawingTreeOnASheetIsADrawingOfItsOwn) {
  const auto shape = [](uint16_t id) { return Join({ObjCmo(0x1E, id, 0x6011), ObjSub(0, {})}); };
  TRecords records = DrawingWithObjects(1, {Anchor(1, 1, 3, 5)}, {shape(1)});
  const TRecords second = DrawingWithObjects(2, {Anchor(4, 6, 7, 9), Anchor(8, 6, 9, 9)}, {shape(1), shape(2)});
  records.insert(records.end(), second.begin(), second.end());
  TWorkbook workbook;
  LoadBook(workbook, OneSheetBook(0, records));
  TSheet& sheet = *workbook.Sheets[0];
  EXPECT_EQ(sheet.Drawing.ObjectCount(), 1);
  ASSERT_EQ(sheet.ExtraDrawings.size(), 1u);
  EXPECT_EQ(sheet.ExtraDrawings[0]->ObjectCount(), 2);
  EXPECT_EQ(sheet.DrawingRecords.Count(), 0);
  // Both trees written back in their order, with their objects.
  std::vector<std::pair<int32_t, Bytes>> drawingRecords;
  for (const auto& record : SavedSheetRecords(workbook))
    if (record.first == 0x00EC || record.first == 0x005D) drawingRecords.push_back(record);
  ASSERT_EQ(drawingRecords.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(drawingRecords[i].first, records[i].first) << i;
    EXPECT_EQ(drawingRecords[i].second, records[i].second) << i;
  }
  // A copy gets new drawings of both.
  workbook.InsertSheets(0, 1, 1);
  const TSheet& copy = *workbook.Sheets[1];
  ASSERT_EQ(copy.ExtraDrawings.size(), 1u);
  EXPECT_EQ(copy.ExtraDrawings[0]->ObjectCount(), 2);
  const std::vector<int32_t> ids = {sheet.Drawing.Cache().Dg->DrawingId(), sheet.ExtraDrawings[0]->Cache().Dg->DrawingId(),
                                    copy.Drawing.Cache().Dg->DrawingId(), copy.ExtraDrawings[0]->Cache().Dg->DrawingId()};
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace Vexilo
