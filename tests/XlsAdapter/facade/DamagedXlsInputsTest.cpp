// Binary workbooks with one record damaged (real files from tests/data/real, or files the engine
// wrote, edited by the test): each opens with the damage mended and reported, and each save the
// item names either succeeds into a file that the engine and an independent reader (xlrd for .xls,
// openpyxl or Python's own XML reader for .xlsx) open again, or is refused with a clear error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "support/DamagedFormulaXls.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::DrawingRecordsAt;
using testing::FrtRefHeader;
using testing::RealFixture;
using testing::RunPython;
using testing::TRecordList;
using testing::TTempFolder;
using testing::TXlsRecordFixture;
using testing::Text16;
using testing::Words;
using testing::operator+;

// The kinds of the reports raised while the action runs.
std::vector<int32_t> ReportKinds(const std::function<void()>& action) {
  std::vector<int32_t> kinds;
  for (const std::string& kind : testing::ReportsDuring(
           action, [](const TVexiloErrorInfo& info) { return std::to_string(int32_t(info.ErrorKind())); }))
    kinds.push_back(std::stoi(kind));
  return kinds;
}

// The reports raised while the action runs, each as its kind and text ("266 The ...").
std::vector<std::string> ReportTexts(const std::function<void()>& action) {
  return testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    return std::to_string(int32_t(info.ErrorKind())) + " " + ToUtf8(info.ErrorMessage());
  });
}

// Where each value mended reported while the action runs stood: "sheet|cells" (TFileValueMended's
// fields; the sheet empty for the workbook's own records).
std::vector<std::string> MendedPlaces(const std::function<void()>& action) {
  std::vector<std::string> places;
  for (std::string& place : testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
         const auto* mended = dynamic_cast<const TFileValueMended*>(&info);
         return mended ? ToUtf8(mended->SheetName) + "|" + ToUtf8(mended->Where) : std::string();
       }))
    if (!place.empty()) places.push_back(std::move(place));
  return places;
}

// A range as "top,left:bottom,right", or "none".
std::string RangeText(const TXlsCellRange& range) {
  if (!range.HasValue) return "none";
  return std::to_string(range.Top) + "," + std::to_string(range.Left) + ":" + std::to_string(range.Bottom) + "," +
         std::to_string(range.Right);
}

// A file name of the case's name, its spaces as underscores (the readers take it as one argument).
std::string CaseFile(const TTempFolder& folder, std::string name, const std::string& extension) {
  std::replace(name.begin(), name.end(), ' ', '_');
  return folder.File(name + extension);
}

// A new workbook of the engine with the sheets, changed by `damage`, written as the case's .xls.
std::string DamagedNewWorkbook(const TTempFolder& folder, const std::string& name, int32_t sheets,
                               const std::function<void(TXlsRecordFixture&)>& damage) {
  TXlsRecordFixture fixture(folder.File(""), sheets);
  damage(fixture);
  const std::string path = CaseFile(folder, name, ".xls");
  fixture.Write(path);
  return path;
}

constexpr int32_t kMended = int32_t(VexiloError::FileValueMended);
constexpr int32_t kSavedAsValues = int32_t(VexiloError::FormulasSavedAsValues);

// Both saves of a damaged workbook open again with nothing to mend.
void ExpectSavesOpenWithoutReports(const std::string& binary, const std::string& package) {
  for (const std::string& saved : {binary, package}) {
    TXlsFile again;
    EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(saved)); }), std::vector<int32_t>{}) << saved;
  }
}

// Opens the file, expecting the reports given.
void OpenExpecting(TXlsFile& workbook, const std::string& path, const std::vector<int32_t>& reports) {
  EXPECT_EQ(ReportKinds([&] { workbook.Open(FromUtf8(path)); }), reports);
}

// xlrd's picture_in_cell.xls (one picture) with its sheet's first MSODRAWING changed by `damage`,
// written at the path and opened into the workbook.
void OpenWithDamagedDrawing(TXlsFile& workbook, const std::string& path, const std::function<void(Bytes&)>& damage) {
  TXlsRecordFixture fixture(RealFixture("xlrd/picture_in_cell.xls"));
  TRecordList& sheet = fixture.Sections.at(1);
  const auto drawing = std::find_if(sheet.begin(), sheet.end(), [](const auto& record) { return record.first == 0x00EC; });
  ASSERT_NE(drawing, sheet.end());
  damage(drawing->second);
  fixture.Write(path);
  workbook.Open(FromUtf8(path));
}

// An error cell of a code that is no error value (0x0E) shows #N/A; it is read as #N/A, so that
// both saves write the error it shows.
TEST(DamagedXlsInputs, AnUnknownErrorCodeIsReadAsTheNAErrorItShows) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  // BOOLERR A1 of code 0x0E, B1 of #DIV/0! (0x07): row, column, XF 15, the code, the error flag.
  fixture.InsertBefore(1, 0x023E, {{0x0205, Words({0, 0, 15}) + Bytes{0x0E, 1}}, {0x0205, Words({0, 1, 15}) + Bytes{0x07, 1}}});
  const std::string damaged = folder.File("error.xls"), binary = folder.File("saved.xls"), package = folder.File("saved.xlsx");
  fixture.Write(damaged);
  TXlsFile workbook(true);
  OpenExpecting(workbook, damaged, {kMended});
  EXPECT_EQ(testing::Shown(workbook, 1, 1), u"#N/A");
  EXPECT_EQ(testing::Shown(workbook, 1, 2), u"#DIV/0!");
  workbook.Save(FromUtf8(binary));
  workbook.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                              "print([(s.cell(0, c).ctype, s.cell(0, c).value) for c in range(2)])"),
            "[(5, 42), (5, 7)]\n");
  EXPECT_EQ(testing::RunOpenpyxl({package}, "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "print(ws['A1'].value, ws['B1'].value)"),
            "#N/A #DIV/0!\n");
  for (const std::string& saved : {binary, package}) {
    TXlsFile again;
    again.Open(FromUtf8(saved));
    EXPECT_EQ(testing::Shown(again, 1, 1), u"#N/A") << saved;
  }
}

// A binary file's merged ranges are cut at its own last column (IV), which its .xls save writes
// again: A1:B2 stays, IQ4:KO5 is cut at IV, one past IV is left out.
TEST(DamagedXlsInputs, MergedRangesPastTheLastColumnSaveAsBinaryFilesAgain) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  fixture.InsertBefore(1, 0x001D, {{0x00E5, Words({3, 0, 1, 0, 1, 3, 4, 250, 300, 5, 5, 20000, 20001})}});
  const std::string damaged = folder.File("merged.xls"), binary = folder.File("saved.xls");
  fixture.Write(damaged);
  TXlsFile workbook(true);
  OpenExpecting(workbook, damaged, {kMended, kMended});
  workbook.Save(FromUtf8(binary));
  EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                              "print(sorted(s.merged_cells))"),
            "[(0, 2, 0, 2), (3, 5, 250, 256)]\n");
  TXlsFile again;
  again.Open(FromUtf8(binary));
  TXlsCellRange merged;
  ASSERT_TRUE(again.GetMergedCellRange(4, 252, merged));
  EXPECT_EQ(RangeText(merged), "4,251:5,256");
}

// The filter-database name of a sheet with an auto filter over A2:C2, its columns damaged into
// relative offsets that run before column A: a range partly outside is cut at the sheet's edge, one
// wholly outside takes its filter away. The package save writes the filter inside the sheet.
TEST(DamagedXlsInputs, AFilterRangePastTheSheetsEdgesIsMendedAtOpen) {
  TTempFolder folder;
  const std::string made = folder.File("filter.xls");
  {
    TXlsFile book(true);
    book.NewFile(1, 0);
    book.SetAutoFilter(2, 1, 3);
    book.Save(FromUtf8(made));
  }
  struct TCase {
    const char* Name;
    uint16_t FirstCol, LastCol;  // the column words of the name's area (bit 14: relative)
    const char* Filter;          // the package's autoFilter as openpyxl reads it
  } cases[] = {
      {"as made", 0x0000, 0x0002, "A2:C2"},
      {"first column an offset of -1", 0x40FF, 0x0002, "A2:C2"},
      {"both columns offsets before A", 0x40FE, 0x40FF, "None"},
  };
  std::vector<std::filesystem::path> packages;
  std::string expected;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsRecordFixture fixture(made);
    for (auto& [id, body] : fixture.Sections.at(0)) {
      if (id != 0x0018) continue;
      // The name's formula: one ptgArea3d after the 14 bytes of the header and the one-character
      // name with its option byte.
      ASSERT_EQ(body.at(16), 0x3B);
      PutUInt16At(body, 16 + 7, c.FirstCol);
      PutUInt16At(body, 16 + 9, c.LastCol);
    }
    const std::string damaged = CaseFile(folder, c.Name, ".xls");
    fixture.Write(damaged);
    TXlsFile workbook(true);
    const bool mended = std::string(c.Name) != "as made";
    OpenExpecting(workbook, damaged, mended ? std::vector<int32_t>{kMended} : std::vector<int32_t>{});
    packages.push_back(CaseFile(folder, c.Name, ".xlsx"));
    workbook.Save(FromUtf8(packages.back().string()));
    const std::string binary = CaseFile(folder, c.Name, "_saved.xls");
    workbook.Save(FromUtf8(binary));
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "1\n");
    for (const std::filesystem::path& saved : {packages.back(), std::filesystem::path(binary)}) {
      TXlsFile again;
      again.Open(FromUtf8(saved.string()));
      EXPECT_EQ(RangeText(again.GetAutoFilterRange()), RangeText(workbook.GetAutoFilterRange())) << saved;
    }
    expected += std::string(c.Filter) + "\n";
  }
  EXPECT_EQ(testing::RunOpenpyxl(packages, "for path in sys.argv[1:]:\n"
                                           "    print(openpyxl.load_workbook(path).active.auto_filter.ref)"),
            expected);
}

// The picture of a real file whose shape record holds no usable id: 0, negative, past what a
// drawing group counts. It takes a free id at open, and the package names it by that id.
TEST(DamagedXlsInputs, AShapeWithoutAUsableIdTakesAFreeOne) {
  TTempFolder folder;
  struct TCase {
    const char* Name;
    uint32_t Id;
  } cases[] = {{"id 0", 0}, {"id -1", 0xFFFFFFFF}, {"id past the drawing group", 0x7FFFFFF0}};
  const std::string script =
      "import zipfile, re\n"
      "for path in sys.argv[1:]:\n"
      "    z = zipfile.ZipFile(path)\n"
      "    part = [n for n in z.namelist() if n.startswith('xl/drawings/drawing')][0]\n"
      "    print(re.findall(r'cNvPr id=\"([^\"]*)\"', z.read(part).decode()))\n"
      "    openpyxl.load_workbook(path)\n";
  std::vector<std::filesystem::path> packages;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsRecordFixture fixture(RealFixture("xlrd/picture_in_cell.xls"));
    for (auto& [id, body] : fixture.Sections.at(1)) {
      // The second shape record is the picture's (the first the patriarch's).
      if (id == 0x00EC) PutUInt32At(body, DrawingRecordsAt(body, 0xF00A).at(1) + 8, c.Id);
    }
    const std::string damaged = CaseFile(folder, c.Name, ".xls"), binary = CaseFile(folder, c.Name, "_saved.xls");
    fixture.Write(damaged);
    TXlsFile workbook(true);
    OpenExpecting(workbook, damaged, {kMended});
    packages.push_back(CaseFile(folder, c.Name, ".xlsx"));
    workbook.Save(FromUtf8(packages.back().string()));
    workbook.Save(FromUtf8(binary));
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "1\n");
    for (const std::filesystem::path& saved : {packages.back(), std::filesystem::path(binary)}) {
      TXlsFile again;
      EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(saved.string())); }), std::vector<int32_t>{}) << saved;
      EXPECT_EQ(again.GetObjectCount(), workbook.GetObjectCount());
    }
  }
  // The patriarch is shape 1024 of drawing 1; the picture takes the next id.
  EXPECT_EQ(testing::RunOpenpyxl(packages, script), "['1025']\n['1025']\n['1025']\n");
}

// A picture whose reference names no stored picture (the pib of the picture of xlrd's
// picture_in_cell.xls made 99, past the file's one stored picture) is left out of a package save,
// reported with what was wrong, where the save had failed; the package holds no picture then.
TEST(DamagedXlsInputs, APictureReferenceNamingNoStoredPictureCostsThePackageOnlyThatPicture) {
  TTempFolder folder;
  const std::string package = folder.File("pib_past_store.xlsx");
  TXlsFile workbook(true);
  OpenWithDamagedDrawing(workbook, folder.File("pib_past_store.xls"), [](Bytes& body) {
    // Each OPT's properties: a 16-bit id (0x0104 the pib) and a 32-bit value, as many as its instance.
    bool found = false;
    for (const size_t at : DrawingRecordsAt(body, 0xF00B))
      for (size_t p = 0, count = GetUInt16At(body, at) >> 4; p < count; ++p)
        if ((GetUInt16At(body, at + 8 + 6 * p) & 0x3FFF) == 0x0104) {
          PutUInt32At(body, at + 8 + 6 * p + 2, 99);
          found = true;
        }
    EXPECT_TRUE(found);
  });
  // The report names the picture's sheet and the picture in fields of its own, [sheet|object] here.
  const std::vector<std::string> reports =
      testing::ReportsDuring([&] { workbook.Save(FromUtf8(package)); }, [](const TVexiloErrorInfo& info) {
        const auto* left = dynamic_cast<const TObjectsLeftOut*>(&info);
        return std::to_string(int32_t(info.ErrorKind())) + " " + ToUtf8(info.ErrorMessage()) +
               (left ? " [" + ToUtf8(left->SheetName) + "|" + ToUtf8(left->Object) + "]" : "");
      });
  EXPECT_EQ(reports, std::vector<std::string>{std::to_string(int32_t(VexiloError::PicturesLeftOut)) +
                                              " A picture whose picture cannot be found was left out of the save: its "
                                              "reference names the stored picture 99 of the 1 the file holds. "
                                              "[Sheet1|Graphics 1]"});
  EXPECT_EQ(testing::RunOpenpyxl({package}, "import zipfile\n"
                                            "openpyxl.load_workbook(sys.argv[1])\n"
                                            "print([n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'media' in n])"),
            "[]\n");
  TXlsFile again;
  EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(package)); }), std::vector<int32_t>{});
}

// The picture of xlrd's picture_in_cell.xls put outside the drawing's shape group: the group
// container (0xF003) made to end after its own shape, so that the picture's shape container stands
// beside it in the drawing container. The file opens and saves as .xls (xlrd reads it); the package
// save, which walks the drawing's objects, is refused naming the sheet, the drawing, the object
// (its name) and what is wrong with it, where it said "Can't find the ObjectPath """.
TEST(DamagedXlsInputs, AShapeOutsideItsDrawingsGroupIsNamedWhereASaveMeetsIt) {
  TTempFolder folder;
  const std::string binary = folder.File("shape_outside_group_saved.xls");
  TXlsFile workbook(true);
  OpenWithDamagedDrawing(workbook, folder.File("shape_outside_group.xls"), [](Bytes& body) {
    const size_t group = DrawingRecordsAt(body, 0xF003).at(0);
    const size_t patriarch = DrawingRecordsAt(body, 0xF004).at(0);
    PutUInt32At(body, group + 4, uint32_t(8 + GetUInt32At(body, patriarch + 4)));
  });
  workbook.Save(FromUtf8(binary));
  EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "1\n");
  std::string message;
  try {
    workbook.Save(FromUtf8(folder.File("shape_outside_group_saved.xlsx")));
  } catch (const EVexiloException& e) {
    message = ToUtf8(e.Message());
  }
  EXPECT_EQ(message, "Error loading Escher record (sheet 1 \"Sheet1\": drawing 1: object 1 \"Graphics 1\": its client "
                     "anchor stands outside its patriarch's tree)");
}

// The picture's client anchor retyped as another known drawing record opens; its .xls save is read
// back as the open reads it, so that it is refused with the reason or it opens again.
TEST(DamagedXlsInputs, ARetypedClientAnchorSavesOnlyWhatOpensAgain) {
  TTempFolder folder;
  for (const uint16_t type : {uint16_t(0xF00F), uint16_t(0xF011)}) {
    SCOPED_TRACE(type);
    TXlsRecordFixture fixture(RealFixture("xlrd/picture_in_cell.xls"));
    for (auto& [id, body] : fixture.Sections.at(1))
      if (id == 0x00EC) PutUInt16At(body, DrawingRecordsAt(body, 0xF010).at(0) + 2, type);
    const std::string damaged = folder.File("anchor" + std::to_string(type) + ".xls"),
                      binary = folder.File("saved" + std::to_string(type) + ".xls");
    fixture.Write(damaged);
    TXlsFile workbook(true);
    std::string opened = testing::EngineErrorOf([&] { workbook.Open(FromUtf8(damaged)); });
    if (opened != "none") continue;  // refused at the open: nothing to save
    std::string refused;
    try {
      workbook.Save(FromUtf8(binary));
    } catch (const EVexiloException& e) {
      refused = ToUtf8(e.Message());
    }
    if (!refused.empty()) {
      // The refusal names the drawing record of the sheet where the client data finds no OBJ.
      EXPECT_NE(refused.find("could not be read back (The file has an unsupported drawing record (record 0x00EC at byte "),
                std::string::npos)
          << refused;
      EXPECT_NE(refused.find(" of sheet 1))"), std::string::npos) << refused;
      EXPECT_FALSE(std::filesystem::exists(binary));
      continue;
    }
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "1\n");
    TXlsFile again;
    EXPECT_EQ(testing::EngineErrorOf([&] { again.Open(FromUtf8(binary)); }), "none");
  }
}

// A real file's array formula at A1 whose token bytes are damaged (an unknown token): the engine
// keeps its ARRAY record as read. Rows inserted above and one deleted move it to A2, where the kept
// record, whose block still starts at row 1, would be refused: the .xls save writes the cell's
// cached value (#REF!) instead and reports it.
TEST(DamagedXlsInputs, AnArrayFormulaThatWouldNotReadBackIsSavedAsItsValue) {
  TTempFolder folder;
  TXlsRecordFixture fixture(RealFixture("xlrd/invalid_formula.xls"));
  for (auto& [id, body] : fixture.Sections.at(1))
    if (id == 0x0221) body.at(14) = 0xFF;  // the first token, after the range, options and cce
  const std::string damaged = folder.File("array.xls"), binary = folder.File("saved.xls");
  fixture.Write(damaged);
  TXlsFile workbook(true);
  workbook.Open(FromUtf8(damaged));
  workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
  workbook.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(binary)); }), std::vector<int32_t>{kSavedAsValues});
  // xlrd refuses the fixture's own damaged name formula: the sheet's records are read through
  // olefile. A2 is an error cell of #REF! (0x17), with no FORMULA or ARRAY left.
  EXPECT_EQ(RunPython(binary, testing::kXlsRecordsImport +
                                  "print([(hex(r.id), r.body[:4].hex(), r.body[6:].hex()) for r in xls.records(sys.argv[1])\n"
                                  "       if r.sheet == 1 and r.id in (0x6, 0x205, 0x221)])"),
            "[('0x205', '01000000', '1701')]\n");
  TXlsFile again;
  again.Open(FromUtf8(binary));
  EXPECT_EQ(testing::Shown(again, 2, 1), u"#REF!");
}

// An Excel 95 stream holding the ARRAY record of the older formats (0x0021): the record has no form
// in a BIFF8 file and is left out, reported, wherever it stands (it completes no formula of this
// version); the .xls save opens again.
TEST(DamagedXlsInputs, OlderFormatRecordsOfAnExcel95StreamAreLeftOutWhereverTheyStand) {
  TTempFolder folder;
  const auto record = [](uint16_t id, const Bytes& body) {
    Bytes bytes;
    testing::AppendRecord(bytes, id, body);
    return bytes;
  };
  const Bytes oldArray = record(0x0021, Words({0, 0}) + Bytes{0, 0, 0, 7} + Bytes{0x1E, 1, 0, 0x1E, 1, 0, 0x03});
  // A1 = 1+1 with its result 2 (row, column, XF, result, options, 4 unused bytes, cce, 1+1); B1 the number 3.
  const Bytes formula = record(0x0006, Words({0, 0, 1}) + testing::Float64(2) + Words({0}) + Bytes(4, 0) + Words({7}) +
                                           Bytes{0x1E, 1, 0, 0x1E, 1, 0, 0x03});
  const Bytes number = record(0x0203, Words({0, 1, 1}) + testing::Float64(3));
  const struct {
    const char* Name;
    Bytes Globals, Sheet;  // the records after the globals' XFs and after the sheet's BOF
  } cases[] = {
      {"after a formula", {}, formula + oldArray + number},
      {"after a number", {}, formula + number + oldArray},
      {"first in the sheet", {}, oldArray + formula + number},
      {"in the globals", oldArray, formula + number},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes font = record(0x0031, Words({200, 0, 0x7FFF, 400, 0}) + Bytes{0, 0, 0, 0, 5, 'A', 'r', 'i', 'a', 'l'});
    const Bytes xfs = record(0x00E0, Words({0, 0, 0xFFF5, 0x20}) + Bytes(8, 0)) + record(0x00E0, Words({0, 0, 1, 0x20}) + Bytes(8, 0));
    Bytes stream = record(0x0809, Words({0x0500, 0x0005, 0x096C, 0x07C9})) + font + xfs + c.Globals;
    const size_t boundSheet = stream.size();
    stream = stream + record(0x0085, Bytes(4, 0) + Bytes{0, 0, 6, 'S', 'h', 'e', 'e', 't', '1'}) + record(0x000A, {});
    PutUInt32At(stream, boundSheet + 4, uint32_t(stream.size()));
    stream = stream + record(0x0809, Words({0x0500, 0x0010, 0x096C, 0x07C9})) + c.Sheet + record(0x000A, {});
    TMemoryStream file;
    WriteNewOle2File(file, {{u"Book", false, stream}});
    const std::string damaged = CaseFile(folder, c.Name, ".xls"), binary = CaseFile(folder, c.Name, "_saved.xls");
    testing::WriteFileBytes(damaged, file.Bytes());
    TXlsFile workbook(true);
    OpenExpecting(workbook, damaged, {kMended});
    EXPECT_EQ(testing::Shown(workbook, 1, 1), u"2");
    EXPECT_EQ(testing::Shown(workbook, 1, 2), u"3");
    workbook.Save(FromUtf8(binary));
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\nprint(s.cell(0, 0).value, s.cell(0, 1).value)"),
              "2.0 3.0\n");
    TXlsFile again;
    again.Open(FromUtf8(binary));
    EXPECT_EQ(testing::Shown(again, 1, 1), u"2");
  }
}

// A record whose value no reader can take is refused with the engine's error, whose message says
// what was wrong and where: the record (its id and the byte of the workbook stream its header
// starts at) and its section. Values that were only caught as range errors before (a FONT cut
// short) are the engine's end-of-data error now, with the same place.
TEST(DamagedXlsInputs, ARefusedRecordIsNamedWithItsSheetAndWhatWasWrong) {
  TTempFolder folder;
  struct TCase {
    const char* Name;
    size_t Section;  // 0 the globals, 1 the sheet
    int32_t Record;  // the record damaged or inserted, found by its id
    std::function<void(TXlsRecordFixture&)> Damage;
    const char* What;  // after "record 0x.... at byte N of <section>"
    const char* Code;
  } cases[] = {
      {"a STRING after a number", 1, 0x0207,
       [](TXlsRecordFixture& f) { f.InsertBefore(1, 0x023E, {{0x0203, testing::NumberCell(0, 0, 1)}, {0x0207, Text16("a")}}); },
       " of sheet 1 \"Sheet1\": it completes no record before it)", "Xls 4"},
      {"a cell past the last column", 1, 0x0203,
       [](TXlsRecordFixture& f) { f.InsertBefore(1, 0x023E, {{0x0203, testing::NumberCell(4, 0x4000, 1)}}); },
       " of sheet 1 \"Sheet1\": the column 16385 of a cell in row 5 is past the sheet's last column)", "Xls 4"},
      {"a shared string past the table", 1, 0x00FD,
       [](TXlsRecordFixture& f) { f.InsertBefore(1, 0x023E, {{0x00FD, Words({0, 0, 15, 7, 0})}}); },
       " of sheet 1 \"Sheet1\": the shared string 7 is past the 0 strings of the workbook)", "Xls 4"},
      {"a FONT cut short", 0, 0x0031,
       [](TXlsRecordFixture& f) {
         for (auto& [id, body] : f.Sections.at(0))
           if (id == 0x0031) {
             body.resize(2);
             break;
           }
       },
       " of the workbook globals)", "Vxl 88"},
      // Checks that raised the bare "File invalid" (or "Error reading record") before.
      {"a WINDOW2 of 12 bytes", 1, 0x023E,
       [](TXlsRecordFixture& f) {
         for (auto& [id, body] : f.Sections.at(1))
           if (id == 0x023E) body.resize(12);
       },
       " of sheet 1 \"Sheet1\": the WINDOW2 record holds 12 bytes, neither 10 nor 18)", "Xls 4"},
      {"a BOUNDSHEET cut short", 0, 0x0085,
       [](TXlsRecordFixture& f) {
         for (auto& [id, body] : f.Sections.at(0))
           if (id == 0x0085) body.resize(5);
       },
       " of the workbook globals: the BOUNDSHEET record is too short for its sheet's name)", "Xls 4"},
      {"a FILEPASS of RC4 without its version", 0, 0x002F,
       [](TXlsRecordFixture& f) { f.InsertBefore(0, 0x00E1, {{0x002F, Words({1})}}); },
       " of the workbook globals: the FILEPASS record holds 2 bytes, short of the 6 it needs)", "Xls 4"},
      {"a ROW cut short", 1, 0x0208,
       [](TXlsRecordFixture& f) { f.InsertBefore(1, 0x023E, {{0x0208, Bytes(8, 0)}}); },
       " of sheet 1 \"Sheet1\": the ROW record holds 8 bytes, short of the 16 it needs)", "Xls 14"},
      {"a record longer than a record may be", 1, 0x00EF,
       [](TXlsRecordFixture& f) { f.InsertBefore(1, 0x023E, {{0x00EF, Bytes(9000, 0)}}); },
       " of sheet 1 \"Sheet1\": its length of 9000 bytes is past the 8233 a record may hold)", "Xls 4"},
      // The package reader's own refusal, which said what but not where: the package is read when
      // the globals end, at their EOF.
      {"a THEME whose package is no zip", 0, 0x000A,
       [](TXlsRecordFixture& f) { f.InsertBefore(0, 0x000A, {{0x0896, Bytes(16, 0) + Bytes{'P', 'K', 3, 4} + Bytes(40, 0)}}); },
       " of the workbook globals: the THEME record's package cannot be read: Invalid zip file. (no end record of a zip "
       "directory ends the file))",
       "Xls 4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsRecordFixture fixture(folder.File(""), 1);
    c.Damage(fixture);
    // Where the record's header starts in the workbook stream.
    size_t at = 0;
    bool found = false;
    for (size_t s = 0; s < fixture.Sections.size() && !found; ++s)
      for (const auto& [id, body] : fixture.Sections[s]) {
        if (s == c.Section && id == c.Record) {
          found = true;
          break;
        }
        at += 4 + body.size();
      }
    ASSERT_TRUE(found);
    const std::string damaged = CaseFile(folder, c.Name, ".xls");
    fixture.Write(damaged);
    TXlsFile workbook;
    EXPECT_EQ(testing::EngineErrorOf([&] { workbook.Open(FromUtf8(damaged)); }), c.Code);
    std::string message;
    try {
      workbook.Open(FromUtf8(damaged));
    } catch (const EVexiloException& e) {
      message = ToUtf8(e.Message());
    }
    char record[16];
    std::snprintf(record, sizeof record, "0x%04X", unsigned(c.Record));
    const std::string place = "(record " + std::string(record) + " at byte " + std::to_string(at) + c.What;
    ASSERT_GE(message.size(), place.size()) << message;
    EXPECT_EQ(message.substr(message.size() - place.size()), place) << message;
    const std::string opening = std::string(c.Code) == "Xls 4"    ? "Error reading Excel records. File invalid (record "
                                : std::string(c.Code) == "Xls 14" ? "Error reading record (record "
                                                                  : "";
    EXPECT_EQ(message.rfind(opening, 0), 0u) << message;
  }
}

// A real file's FORMULA record at B2 (= -7) damaged so that its tokens cannot be read
// (DamagedFormulaXls.h): its token count runs past the record, or the record ends right after its
// result. The file opens, the cell loses only its formula, reported. It keeps the value the file
// stored, its formula reads as a text formula saying what was wrong, and both saves write the value
// (xlrd and openpyxl read it back); the other formula (B3 = 4) stays whole.
TEST(DamagedXlsInputs, AFormulaWhoseTokensCannotBeReadLosesOnlyItsFormula) {
  TTempFolder folder;
  const struct {
    const char* Name;
    std::string (*Write)(const std::string&);
    const char* Damage;  // what the formula text says
  } cases[] = {
      {"cce past the record", testing::WriteFormulaPastItsRecordXls,
       "The token count (255 bytes) runs past the FORMULA record (5 bytes of tokens stored)"},
      {"cut after the result", testing::WriteFormulaCutAfterItsResultXls,
       "The FORMULA record ends after 14 bytes, before its token count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string damaged = CaseFile(folder, c.Name, ".xls"), binary = CaseFile(folder, c.Name, "_saved.xls"),
                      package = CaseFile(folder, c.Name, "_saved.xlsx");
    ASSERT_EQ(c.Write(damaged), "ok\n");
    TXlsFile workbook(true);
    OpenExpecting(workbook, damaged, {kMended});
    int32_t xf = 0;
    const TCellValue b2 = workbook.GetCellValue(2, 2, xf);
    ASSERT_TRUE(b2.IsFormula());
    EXPECT_EQ(ToUtf8(b2.AsFormula().Text), "=\"Damaged formula: " + std::string(c.Damage) + "\"");
    EXPECT_EQ(b2.AsFormula().Result.Number, -7);
    EXPECT_EQ(testing::Shown(workbook, 2, 2), u"-7");
    const TCellValue b3 = workbook.GetCellValue(3, 2, xf);
    ASSERT_TRUE(b3.IsFormula());
    EXPECT_EQ(ToUtf8(b3.AsFormula().Text).find("Damaged"), std::string::npos);
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(binary)); }), std::vector<int32_t>{kSavedAsValues});
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(package)); }), std::vector<int32_t>{kSavedAsValues});
    // B2 a number cell (ctype 2) of the stored value, B3 still a formula's result.
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                "print(s.cell(1, 1).ctype, s.cell_value(1, 1), s.cell_value(2, 1))"),
              "2 -7.0 4.0\n");
    EXPECT_EQ(testing::RunOpenpyxl({package}, "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\nprint(s['B2'].value)"),
              "-7\n");
    for (const std::string& saved : {binary, package}) {
      TXlsFile again;
      EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(saved)); }), std::vector<int32_t>{}) << saved;
      EXPECT_EQ(testing::Shown(again, 2, 2), u"-7") << saved;
    }
  }
}

// The FORMULA record of C6 in readxl's deaths.xls (saved by Excel) anchors the shared formula of
// C6:C15; cut after its result, it costs only its own formula: the other nine cells still take
// theirs from the SHRFMLA after it, as the undamaged file gives them, and keep them through both
// saves. Where the SHRFMLA cannot be read either, the ten cells keep their values, each reported.
TEST(DamagedXlsInputs, ASharedFormulaKeepsItsCellsWhenItsFirstFormulaIsCutShort) {
  TTempFolder folder;
  TXlsFile original(true);
  original.Open(FromUtf8(RealFixture("readxl/deaths.xls")));
  original.SetActiveSheet(1);
  std::vector<std::string> texts;
  std::vector<double> values;
  int32_t xf = 0;
  for (int32_t row = 6; row <= 15; ++row) {
    const TCellValue cell = original.GetCellValue(row, 3, xf);
    ASSERT_TRUE(cell.IsFormula()) << row;
    texts.push_back(ToUtf8(cell.AsFormula().Text));
    values.push_back(cell.AsFormula().Result.Number);
  }
  const std::string cut = "The FORMULA record ends after 14 bytes, before its token count";
  for (const bool sharedTokensDamaged : {false, true}) {
    SCOPED_TRACE(sharedTokensDamaged ? "SHRFMLA damaged too" : "FORMULA cut");
    const std::string name = sharedTokensDamaged ? "shared_damaged" : "master_cut";
    const std::string damaged = folder.File(name + ".xls"), binary = folder.File(name + "_saved.xls"),
                      package = folder.File(name + "_saved.xlsx");
    ASSERT_EQ(testing::WriteSharedFormulaMasterCutXls(damaged, sharedTokensDamaged), "ok\n");
    TXlsFile workbook(true);
    OpenExpecting(workbook, damaged, std::vector<int32_t>(sharedTokensDamaged ? 10 : 1, kMended));
    workbook.SetActiveSheet(1);
    for (int32_t row = 6; row <= 15; ++row) {
      SCOPED_TRACE(row);
      const TCellValue cell = workbook.GetCellValue(row, 3, xf);
      ASSERT_TRUE(cell.IsFormula());
      EXPECT_EQ(cell.AsFormula().Result.Number, values[size_t(row - 6)]);
      const std::string text = ToUtf8(cell.AsFormula().Text);
      if (row == 6)
        EXPECT_EQ(text, "=\"Damaged formula: " + cut + "\"");
      else if (sharedTokensDamaged)
        EXPECT_EQ(text, "=\"Damaged formula: The shared formula it belongs to cannot be read, and the FORMULA "
                        "record of its first cell R6C3 is damaged\"");
      else
        EXPECT_EQ(text, texts[size_t(row - 6)]);
    }
    // Each formula left out is saved as its value, reported (the package's report counts them).
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(binary)); }),
              std::vector<int32_t>(sharedTokensDamaged ? 10 : 1, kSavedAsValues));
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(package)); }), std::vector<int32_t>{kSavedAsValues});
    // The values as Excel stored them, formulas or not (ctype 2 a number, whichever record holds it).
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                "print([s.cell(r, 2).ctype for r in range(5, 15)], s.col_values(2, 5, 15))"),
              RunPython(RealFixture("readxl/deaths.xls"), "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                          "print([s.cell(r, 2).ctype for r in range(5, 15)], "
                                                          "s.col_values(2, 5, 15))"));
    EXPECT_EQ(testing::RunOpenpyxl({package}, "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "print([type(s.cell(r, 3).value).__name__ for r in range(6, 16)])"),
              sharedTokensDamaged ? "['int', 'int', 'int', 'int', 'int', 'int', 'int', 'int', 'int', 'int']\n"
                                  : "['int', 'str', 'str', 'str', 'str', 'str', 'str', 'str', 'str', 'str']\n");
    for (const std::string& saved : {binary, package}) {
      TXlsFile again(true);
      EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(saved)); }), std::vector<int32_t>{}) << saved;
      again.SetActiveSheet(1);
      const TCellValue c7 = again.GetCellValue(7, 3, xf);
      EXPECT_EQ(c7.IsFormula(), !sharedTokensDamaged) << saved;
      if (!sharedTokensDamaged) {
        EXPECT_EQ(ToUtf8(c7.AsFormula().Text), texts[1]) << saved;
      }
      EXPECT_EQ(testing::Shown(again, 6, 3), testing::Shown(original, 6, 3)) << saved;
    }
  }
}

// Excel writes the SHRFMLA of a shared formula after the FORMULA its cells point to, which is not
// always the first cell of its range: one further right (G5 of E5:N6) or down (I41 of I36:I41),
// pointing at itself. Built on readxl's deaths.xls (saved by Excel), whose SHRFMLA after C6 has its
// range made to start left of C6 (B6:C15) or above it (C3:C15): such a file opens with the
// formulas of the undamaged one, and with C6's FORMULA cut after its result only C6 loses its
// formula (reported), C7:C15 keep theirs, through both saves (xlrd, openpyxl).
TEST(DamagedXlsInputs, ASharedFormulaWhoseRangeStartsBeforeItsAnchorKeepsItsCells) {
  TTempFolder folder;
  TXlsFile original(true);
  original.Open(FromUtf8(RealFixture("readxl/deaths.xls")));
  original.SetActiveSheet(1);
  int32_t xf = 0;
  std::vector<std::string> texts;
  for (int32_t row = 6; row <= 15; ++row) texts.push_back(ToUtf8(original.GetCellValue(row, 3, xf).AsFormula().Text));
  const std::string values = RunPython(RealFixture("readxl/deaths.xls"),
                                       "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).col_values(2, 5, 15))");
  struct TCase {
    const char* Name;
    int FirstRow, FirstCol;
  } cases[] = {{"range starts left", 5, 1}, {"range starts above", 2, 2}};
  for (const TCase& c : cases)
    for (const bool cut : {false, true}) {
      const std::string name = std::string(c.Name) + (cut ? " anchor cut" : "");
      SCOPED_TRACE(name);
      const std::string damaged = CaseFile(folder, name, ".xls"), binary = CaseFile(folder, name, "_saved.xls"),
                        package = CaseFile(folder, name, "_saved.xlsx");
      ASSERT_EQ(testing::WriteSharedFormulaRangeMovedXls(damaged, c.FirstRow, c.FirstCol, cut), "ok\n");
      TXlsFile workbook(true);
      OpenExpecting(workbook, damaged, cut ? std::vector<int32_t>{kMended} : std::vector<int32_t>{});
      workbook.SetActiveSheet(1);
      for (int32_t row = 6; row <= 15; ++row) {
        SCOPED_TRACE(row);
        const TCellValue cell = workbook.GetCellValue(row, 3, xf);
        ASSERT_TRUE(cell.IsFormula());
        if (row == 6 && cut)
          EXPECT_EQ(ToUtf8(cell.AsFormula().Text),
                    "=\"Damaged formula: The FORMULA record ends after 14 bytes, before its token count\"");
        else
          EXPECT_EQ(ToUtf8(cell.AsFormula().Text), texts[size_t(row - 6)]);
      }
      workbook.Save(FromUtf8(binary));
      workbook.Save(FromUtf8(package));
      EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).col_values(2, 5, 15))"), values);
      EXPECT_EQ(testing::RunOpenpyxl({package}, "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                "print([type(s.cell(r, 3).value).__name__ for r in range(6, 16)])"),
                std::string(cut ? "['int'" : "['str'") + ", 'str', 'str', 'str', 'str', 'str', 'str', 'str', 'str', 'str']\n");
      ExpectSavesOpenWithoutReports(binary, package);
    }
}

// A damaged record that a workbook can do without is left out and reported, where it had refused the
// whole file with a bare text: an XFEXT whose theme colour is past the theme's (the first of readxl's
// deaths.xls, saved by Excel: its cell format keeps the colours of its XF record), and a CONDFMT
// naming more rules than CF records follow it, or cut short (the block of A1 that xlsxwriter's
// cond_format01.xlsx, saved by Excel, gives the engine's .xls save). The rest opens, both saves of it read back.
// The report names the record's sheet and the conditional format's cells, as far as they could be
// read, in fields of its own (the workbook's XFEXT has no sheet).
TEST(DamagedXlsInputs, ADamagedRecordTheWorkbookCanDoWithoutIsLeftOutAndReported) {
  TTempFolder folder;
  const std::string conditional = folder.File("cond_format01.xls");
  {
    TXlsFile source(true);
    source.Open(FromUtf8(RealFixture("xlsxwriter/cond_format01.xlsx")));
    source.Save(FromUtf8(conditional));
  }
  const auto damageFirst = [](int32_t recordId, std::function<void(Bytes&)> damage) {
    return [recordId, damage](TXlsRecordFixture& f) {
      for (auto& section : f.Sections)
        for (auto& [id, body] : section)
          if (id == recordId) return damage(body);
      FAIL() << "no record " << recordId;
    };
  };
  struct TCase {
    const char* Name;
    std::string Source;
    std::function<void(TXlsRecordFixture&)> Damage;
    const char* Report;  // the start of what the report says
    const char* Reason;  // what it says was wrong, after ": "
    const char* Place;   // the report's sheet and cells, "sheet|cells"
  } cases[] = {
      {"XFEXT theme past those of the theme", RealFixture("readxl/deaths.xls"),
       damageFirst(0x087D, [](Bytes& body) { body.at(28) = 0xFF; }),
       "The XFEXT record of the cell format 0 could not be read and was left out: ", "TExcelColor.Theme", "|"},
      {"CONDFMT naming more rules than follow", conditional,
       damageFirst(0x01B0, [](Bytes& body) { body.at(0) = 3; }), "The conditional format of the CONDFMT record at byte ",
       " over A1 could not be read and was left out: it names 3 rules where 1 CF records follow it.", "Sheet1|A1"},
      // Its body: the rule count, options, the bounding range (8 bytes), the count of ranges, the ranges.
      {"CONDFMT cut inside its ranges", conditional, damageFirst(0x01B0, [](Bytes& body) { body.resize(16); }),
       "The conditional format of the CONDFMT record at byte ", " over A1 could not be read", "Sheet1|A1"},
      {"CONDFMT cut inside its bounding range", conditional, damageFirst(0x01B0, [](Bytes& body) { body.resize(11); }),
       "The conditional format of the CONDFMT record at byte ", "could not be read and was left out: ", "Sheet1|"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsRecordFixture fixture(c.Source);
    c.Damage(fixture);
    const std::string damaged = CaseFile(folder, c.Name, ".xls"), binary = CaseFile(folder, c.Name, "_saved.xls"),
                      package = CaseFile(folder, c.Name, "_saved.xlsx");
    fixture.Write(damaged);
    TXlsFile workbook(true);
    const std::vector<std::string> reports = ReportTexts([&] { workbook.Open(FromUtf8(damaged)); });
    ASSERT_EQ(reports.size(), 1u);
    const std::string start = std::to_string(kMended) + " " + c.Report;
    EXPECT_EQ(reports[0].rfind(start, 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find(c.Reason, start.size()), std::string::npos) << reports[0];
    TXlsFile placed(true);
    EXPECT_EQ(MendedPlaces([&] { placed.Open(FromUtf8(damaged)); }), std::vector<std::string>{c.Place});
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(binary)); }), std::vector<int32_t>{});
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(package)); }), std::vector<int32_t>{});
    // No rule is left of a conditional format left out, in either save; the cells are all there.
    EXPECT_EQ(RunPython(binary, testing::kXlsRecordsImport +
                                    "print(sum(1 for r in xls.records(sys.argv[1]) if r.id in (0x1B0, 0x1B1)))\n"
                                    "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\nprint(s.nrows, s.ncols)"),
              "0\n" + RunPython(c.Source, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\nprint(s.nrows, s.ncols)"));
    EXPECT_EQ(testing::RunOpenpyxl({package}, "b = openpyxl.load_workbook(sys.argv[1])\n"
                                              "print(sum(len(list(w.conditional_formatting)) for w in b.worksheets))"),
              "0\n");
    ExpectSavesOpenWithoutReports(binary, package);
  }
}

// A number format whose text holds the character U+0000 (damaged input): the character is left out
// where the format is read, reported, so that the cell shows as the rest of the code shows it and a
// package save writes that, not "_x0000_". The files are built byte for byte: a FORMAT of a file
// the engine wrote, edited; an Excel 95 FORMAT (its text counted in one byte); a Pocket Excel FORMAT
// (numbered from 233 in file order); and a package's numFmt whose code holds the escape "_x0000_",
// the form in which the character reaches a package. Each format is "X#X" with both X the
// character, over A1 holding 5.
TEST(DamagedXlsInputs, TheCharacterU0000OfANumberFormatIsLeftOut) {
  TTempFolder folder;
  const auto record = [](uint16_t id, const Bytes& body) {
    Bytes bytes;
    testing::AppendRecord(bytes, id, body);
    return bytes;
  };
  const Bytes nulFormat{0, '#', 0};
  const auto biff8 = [&] {
    const std::string made = folder.File("made.xls");
    TXlsFile book(true);
    book.NewFile(1, 0);
    TVxlFormat format = book.GetFormat(0);
    format.Format = u"X#X";
    book.SetCellValue(1, 1, TCellValue::CreateNumber(5), book.AddFormat(format));
    book.Save(FromUtf8(made));
    TXlsRecordFixture fixture(made);
    bool found = false;
    for (auto& [id, body] : fixture.Sections.at(0)) {
      // FORMAT: the id, a 16-bit count, the flags byte 0 (8-bit characters), the text.
      if (id != 0x041E || body.size() != 8 || body[5] != 'X') continue;
      body[5] = body[7] = 0;
      found = true;
    }
    EXPECT_TRUE(found);
    const std::string damaged = folder.File("made_damaged.xls");
    fixture.Write(damaged);
    return testing::ReadFileBytes(damaged);
  };
  const auto excel95 = [&] {
    const Bytes globals =
        record(0x0809, Words({0x0500, 0x0005, 0x096C, 0x07C9})) +
        record(0x0031, Words({200, 0, 0x7FFF, 400, 0}) + Bytes{0, 0, 0, 0, 5, 'A', 'r', 'i', 'a', 'l'}) +
        record(0x041E, Words({164}) + Bytes{3} + nulFormat) + record(0x00E0, Words({0, 0, 0xFFF5, 0x20}) + Bytes(8, 0)) +
        record(0x00E0, Words({0, 164, 1, 0x20}) + Bytes(8, 0));
    Bytes stream = globals + record(0x0085, Bytes(4, 0) + Bytes{0, 0, 6, 'S', 'h', 'e', 'e', 't', '1'}) + record(0x000A, {});
    PutUInt32At(stream, globals.size() + 4, uint32_t(stream.size()));
    stream = stream + record(0x0809, Words({0x0500, 0x0010, 0x096C, 0x07C9})) +
             record(0x0203, Words({0, 0, 1}) + testing::Float64(5)) + record(0x000A, {});
    TMemoryStream file;
    WriteNewOle2File(file, {{u"Book", false, stream}});
    return file.Bytes();
  };
  const auto pocketExcel = [&] {
    // Version 1 records: a one-byte id, then the fields. A font, a plain XF and one of the first
    // FORMAT (233), the FORMAT, the sheet, then the sheet: A1 = 5 of XF 1.
    Bytes plainXf(22, 0), numberXf(22, 0);
    numberXf[4] = 233;
    const Bytes font = Bytes{49} + Words({200, 0}) + Bytes{200, 0} + Words({400, 0}) + Bytes{0, 0, 0, 0, 5, 'A', 'r', 'i', 'a', 'l'};
    return Bytes{9} + Words({9, 5}) + font + Bytes{224} + plainXf + Bytes{224} + numberXf + Bytes{30, 3} + nulFormat +
           Bytes{133, 0, 4, 'L', 'e', 'h', 't', 10} + Bytes{9} + Words({9, 0x10}) + Bytes{3} + Words({0}) + Bytes{0} +
           Words({1}) + testing::Float64(5) + Bytes{10};
  };
  const auto package = [&] {
    std::map<std::string, std::string> entries = testing::SheetPackage(
        "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>5</v></c></row></sheetData>", "", {},
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    entries["xl/styles.xml"] = "<styleSheet xmlns=\"" + testing::kMainNs +
                               "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"_x0000_#_x0000_\"/></numFmts>"
                               "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                               "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                               "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
                               "<cellXfs count=\"2\"><xf/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
    std::string& rels = entries["xl/_rels/workbook.xml.rels"];
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rId2\" Type=\"" + testing::kRelTypes + "styles\" Target=\"styles.xml\"/>");
    return testing::ZipOf(entries);
  };
  const struct {
    const char* Name;
    std::string Extension;
    Bytes File;
    int32_t FormatId;
  } cases[] = {
      {"Excel 97", ".xls", biff8(), 164},
      {"Excel 95", ".xls", excel95(), 164},
      {"Pocket Excel", ".pxl", pocketExcel(), 233},
      {"package", ".xlsx", package(), 164},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string damaged = CaseFile(folder, c.Name, c.Extension), saved = CaseFile(folder, c.Name, "_saved.xlsx");
    testing::WriteFileBytes(damaged, c.File);
    TXlsFile workbook(true);
    EXPECT_EQ(ReportTexts([&] { workbook.Open(FromUtf8(damaged)); }),
              std::vector<std::string>{std::to_string(kMended) + " The number format " + std::to_string(c.FormatId) +
                                       " held the character U+0000, which was left out: it reads \"#\"."});
    EXPECT_EQ(testing::Shown(workbook, 1, 1), u"5");
    workbook.Save(FromUtf8(saved));
    EXPECT_EQ(testing::RunOpenpyxl({saved}, "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                            "print(repr(s['A1'].number_format), s['A1'].value)"),
              "'#' 5\n");
    TXlsFile again;
    EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(saved)); }), std::vector<int32_t>{});
    EXPECT_EQ(testing::Shown(again, 1, 1), u"5");
  }
}

// A damaged workbook that opens can be saved to both formats: one whose sheets are all hidden (each
// BOUNDSHEET's visibility made 1) shows its first sheet from the save on, reported, as a file needs
// a visible sheet, in the save's own report as well; a CODENAME whose name cannot be read (a sheet's, or the workbook's: "Sheet1" in
// 16-bit characters cut after 2 of its 6) is left out at the open, reported, where it had refused
// both saves with the end of its data; its report names the sheet (the second's here) as a field.
TEST(DamagedXlsInputs, AWorkbookThatOpensCanBeSaved) {
  TTempFolder folder;
  const Bytes codeNameDamaged = Words({6}) + Bytes{1, 'S', 0, 'h', 0};
  struct TCase {
    const char* Name;
    std::function<void(TXlsRecordFixture&)> Damage;
    std::vector<int32_t> AtOpen, AtSave;
    std::vector<std::string> MendedAt;  // where the values mended at the open stood, "sheet|cells"
  } cases[] = {
      {"all sheets hidden",
       [](TXlsRecordFixture& f) {
         for (auto& [id, body] : f.Sections.at(0))
           if (id == 0x0085) body.at(4) = 1;
       },
       {}, {int32_t(VexiloError::SheetShownOnSave)}, {}},
      {"a sheet CODENAME damaged", [&](TXlsRecordFixture& f) { f.InsertBefore(2, 0x000A, {{0x01BA, codeNameDamaged}}); },
       {kMended}, {}, {"Sheet2|"}},
      {"the workbook CODENAME damaged",
       [&](TXlsRecordFixture& f) { f.InsertBefore(0, 0x0085, {{0x01BA, codeNameDamaged}}); }, {kMended}, {}, {"|"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string damaged = DamagedNewWorkbook(folder, c.Name, 2, c.Damage);
    TXlsFile placed(true);
    EXPECT_EQ(MendedPlaces([&] { placed.Open(FromUtf8(damaged)); }), c.MendedAt);
    for (const std::string extension : {".xls", ".xlsx"}) {
      SCOPED_TRACE(extension);
      const std::string saved = CaseFile(folder, c.Name, "_saved" + extension);
      TXlsFile workbook(true);
      OpenExpecting(workbook, damaged, c.AtOpen);
      EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(saved)); }), c.AtSave);
      // The save's own report says it too, naming the sheet it showed.
      std::vector<int32_t> kept;
      for (const auto& loss : workbook.LastSaveLosses()) {
        kept.push_back(int32_t(loss->ErrorKind()));
        if (const auto* shown = dynamic_cast<const TSheetShownOnSave*>(loss.get())) {
          EXPECT_EQ(shown->SheetName, u"Sheet1");
        }
      }
      EXPECT_EQ(kept, c.AtSave);
      // The first sheet is visible, the second as the file had it.
      const std::string second = std::string(c.Name) == "all sheets hidden" ? "1" : "0";
      if (extension == ".xls")
        EXPECT_EQ(RunPython(saved, "b = xlrd.open_workbook(sys.argv[1])\nprint([s.visibility for s in b.sheets()])"),
                  "[0, " + second + "]\n");
      else
        EXPECT_EQ(testing::RunOpenpyxl({saved}, "b = openpyxl.load_workbook(sys.argv[1])\n"
                                                "print([s.sheet_state for s in b.worksheets])"),
                  second == "1" ? "['visible', 'hidden']\n" : "['visible', 'visible']\n");
      TXlsFile again;
      EXPECT_EQ(ReportKinds([&] { again.Open(FromUtf8(saved)); }), std::vector<int32_t>{});
      EXPECT_EQ(again.GetSheetCount(), 2);
    }
  }
}

// The text with the digits after each "at byte " as "#": where a record stands in the stream
// depends on the records before it.
std::string WithoutOffsets(std::string text) {
  for (size_t at = text.find("at byte "); at != std::string::npos; at = text.find("at byte ", at + 1)) {
    const size_t digits = at + 8;
    size_t end = digits;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.replace(digits, end - digits, "#");
  }
  return text;
}

// Records a workbook can do without, damaged as files from the field hold them, each cost only
// themselves: the workbook opens with the record left out (or, for a DXF, kept in its place in the
// list and setting nothing), one report names the record, its place and what was wrong, and both
// saves of it read back (xlrd, openpyxl) and open again without a report. The records are built as
// Excel writes them: a SORTDATA of a sheet's sort (its future-record header, the word of its sort
// kind, its range, ...) cut to its header, which had refused the whole file at the sort kind; a DXF
// whose fill colour names theme colour 255 (its header, flags, the count of one property: type 1,
// the foreground colour, of 12 bytes: theme kind with its valid bit, the theme, a tint, RGBA),
// which had refused the file with a text naming no record; an AUTOFILTER12 of a custom view
// (0xFFFFFFFF at 40, the view's GUID from 44) cut to 50 bytes, which had refused the file at the
// GUID; and a sheet's CODENAME that ends after its count of characters, which had read as no name.
TEST(DamagedXlsInputs, ARecordTheWorkbookCanDoWithoutCostsOnlyItself) {
  TTempFolder folder;
  const Bytes sortData = Words({0x0895, 0, 0, 0, 0, 0}) + Words({0x0002}) + Words({0, 9, 0, 0, 0, 0, 0, 0}) +
                         Words({1, 0, 0, 0}) + Words({0, 0, 0, 9, 0, 0, 0, 0, 0, 0});
  const Bytes dxf = Words({0x088D, 0, 0, 0, 0, 0}) + Words({0}) + Words({0, 1}) + Words({1, 12}) +
                    Bytes{7, 0xFF} + Words({0}) + Bytes{0xFF, 0, 0, 0xFF};
  Bytes view = FrtRefHeader(0x087E, {0, 9, 0, 0}) + Bytes(28, 0) + Bytes{0xFF, 0xFF, 0xFF, 0xFF};
  for (uint8_t b = 1; b <= 16; ++b) view.push_back(b);
  ASSERT_EQ(view.size(), 60u);
  struct TCase {
    const char* Name;
    size_t Section;
    int32_t BeforeId, RecordId;
    Bytes Body;
    const char* Report;  // with "#" for the byte of the stream
    const char* Place;   // the report's sheet and place, "sheet|where"
    int32_t RecordsSaved;  // of the record's id, in the saved .xls
  } cases[] = {
      {"SORTDATA cut to its header", 1, 0x000A, 0x0895, Bytes(sortData.begin(), sortData.begin() + 12),
       "The sort state of the SORTDATA record at byte # could not be read and was left out: the SORTDATA record "
       "holds 12 bytes, short of the 14 it needs.",
       "Sheet1|#", 0},
      {"DXF of theme colour 255", 0, 0x0085, 0x088D, dxf,
       "The differential format 0 of the DXF record at byte # could not be read and sets nothing: its theme "
       "colour 255 is past the theme's 12 colours.",
       "|", 1},
      {"AUTOFILTER12 of a view cut to 50 bytes", 1, 0x000A, 0x087E, Bytes(view.begin(), view.begin() + 50),
       "The custom view's filter criteria of the AUTOFILTER12 record at byte # could not be read and were left out: "
       "the AUTOFILTER12 record holds 50 bytes, short of the 60 it needs.",
       "Sheet1|#", 0},
      {"CODENAME ending after its count", 2, 0x000A, 0x01BA, Words({6}),
       "The code name of the CODENAME record at byte # could not be read and was left out: its name of 6 "
       "characters ends after its length",
       "Sheet2|#", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string damaged = DamagedNewWorkbook(folder, c.Name, 2, [&](TXlsRecordFixture& f) {
      f.InsertBefore(c.Section, c.BeforeId, {{c.RecordId, c.Body}});
    });
    TXlsFile workbook(true);
    const std::vector<std::string> reports = ReportTexts([&] { workbook.Open(FromUtf8(damaged)); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(WithoutOffsets(reports[0]), std::to_string(kMended) + " " + c.Report);
    TXlsFile placed(true);
    std::vector<std::string> places = MendedPlaces([&] { placed.Open(FromUtf8(damaged)); });
    // A record of a sheet is placed by its byte of the stream, the one the report's text names.
    if (std::string(c.Place).ends_with("#"))
      for (std::string& place : places) place = place.substr(0, place.find('|') + 1) + "#";
    EXPECT_EQ(places, std::vector<std::string>{c.Place});
    EXPECT_EQ(workbook.GetSheetCount(), 2);
    const std::string binary = CaseFile(folder, c.Name, "_saved.xls"), package = CaseFile(folder, c.Name, "_saved.xlsx");
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(binary)); }), std::vector<int32_t>{});
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(package)); }), std::vector<int32_t>{});
    EXPECT_EQ(RunPython(binary, testing::kXlsRecordsImport + "print(xlrd.open_workbook(sys.argv[1]).sheet_names(), "
                                                             "sum(1 for r in xls.records(sys.argv[1]) if r.id == " +
                                    std::to_string(c.RecordId) + "))"),
              "['Sheet1', 'Sheet2'] " + std::to_string(c.RecordsSaved) + "\n");
    EXPECT_EQ(testing::RunOpenpyxl({package}, "b = openpyxl.load_workbook(sys.argv[1])\n"
                                              "print(b.sheetnames, [w.sheet_properties.codeName for w in b.worksheets])"),
              "['Sheet1', 'Sheet2'] [None, None]\n");
    ExpectSavesOpenWithoutReports(binary, package);
  }
}

// A text whose characters run past its record is damage wherever it stands: the record it names is
// left out and reported with its place, never read shortened. Built from the records of readxl's
// deaths.xls (saved by Excel): its FORMAT 42 (the accounting code of 50 characters, 8-bit) cut after
// 10 of them, and its STYLE "Heading 1" cut after "Head"; and a sheet's SORT as Excel writes it (the
// options word, the character counts of its three keys, the first key "$B$2" as its flags byte and
// characters, a byte nothing reads), whole and cut to half its 11 bytes. Each opens with one report
// (none for the whole SORT, which a .xls save writes back as it was); both saves read back (xlrd,
// openpyxl) and open again without a report.
TEST(DamagedXlsInputs, ATextCutShortCostsItsRecordAndIsNeverReadShortened) {
  TTempFolder folder;
  const Bytes sort = Words({0}) + Bytes{4, 0, 0} + Bytes{0, '$', 'B', '$', '2'} + Bytes{0};
  const auto cutFirst = [](int32_t recordId, std::function<bool(const Bytes&)> match, size_t size) {
    return [=](TXlsRecordFixture& f) {
      for (auto& section : f.Sections)
        for (auto& [id, body] : section)
          if (id == recordId && match(body)) return body.resize(size);
      FAIL() << "no record " << recordId;
    };
  };
  const auto insertSort = [](Bytes body) {
    return [body](TXlsRecordFixture& f) { f.InsertBefore(1, 0x000A, {{0x0090, body}}); };
  };
  struct TCase {
    const char* Name;
    std::string Source;  // empty: a new workbook of the engine's
    std::function<void(TXlsRecordFixture&)> Damage;
    const char* Report;  // with "#" for the byte of the stream; empty: none
    bool SortSaved;      // the saved .xls holds the SORT as it was built
  } cases[] = {
      {"FORMAT cut inside its code", RealFixture("readxl/deaths.xls"),
       cutFirst(0x041E, [](const Bytes& b) { return GetUInt16At(b, 0) == 42; }, 15),
       "The number format 42 of the FORMAT record at byte # could not be read and was left out: a text of 50 "
       "characters runs past its record, which holds 10 of them.",
       false},
      {"STYLE cut inside its name", RealFixture("readxl/deaths.xls"),
       cutFirst(0x0293, [](const Bytes& b) { return b.size() == 14 && b[5] == 'H' && b[13] == '1'; }, 9),
       "The cell style of the STYLE record at byte # could not be read and was left out: a text of 9 characters "
       "runs past its record, which holds 4 of them.",
       false},
      {"SORT whole", "", insertSort(sort), "", true},
      // FILESHARING: read-only recommended, no password verifier, the user name "Ottomann" cut after
      // "Ott": the name is left out, the recommendation stays.
      {"FILESHARING user name cut", "",
       [](TXlsRecordFixture& f) {
         f.InsertBefore(0, 0x0085, {{0x005B, Words({1, 0}) + Words({8}) + Bytes{0, 'O', 't', 't'}}});
       },
       "The user name of the FILESHARING record could not be read and was left out: a text of 8 characters runs "
       "past its record, which holds 3 of them.",
       false},
      {"SORT cut to half", "", insertSort(Bytes(sort.begin(), sort.begin() + 5)),
       "The sort settings of the SORT record at byte # could not be read and were left out: a text of 4 characters "
       "runs past its record, which holds 0 of them.",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string damaged;
    if (c.Source.empty()) {
      damaged = DamagedNewWorkbook(folder, c.Name, 2, c.Damage);
    } else {
      TXlsRecordFixture fixture(c.Source);
      c.Damage(fixture);
      damaged = CaseFile(folder, c.Name, ".xls");
      fixture.Write(damaged);
    }
    TXlsFile workbook(true);
    std::vector<std::string> reports = ReportTexts([&] { workbook.Open(FromUtf8(damaged)); });
    for (std::string& report : reports) report = WithoutOffsets(report);
    EXPECT_EQ(reports, *c.Report ? std::vector<std::string>{std::to_string(kMended) + " " + c.Report}
                                 : std::vector<std::string>{});
    const std::string binary = CaseFile(folder, c.Name, "_saved.xls"), package = CaseFile(folder, c.Name, "_saved.xlsx");
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(binary)); }), std::vector<int32_t>{});
    EXPECT_EQ(ReportKinds([&] { workbook.Save(FromUtf8(package)); }), std::vector<int32_t>{});
    // The saved .xls holds no record read shortened: each FORMAT code and STYLE name whole, the SORT
    // as it stood or none.
    const std::string records = RunPython(binary, testing::kXlsRecordsImport + R"py(
import struct
recs = xls.records(sys.argv[1])
def text(b, at):
    n, flags = struct.unpack_from('<HB', b, at)
    return b[at + 3:].decode('utf-16-le' if flags & 1 else 'latin-1')
codes = [text(r.body, 2) for r in recs if r.id == 0x41E]
styles = [text(r.body, 2) for r in recs if r.id == 0x293 and not r.body[1] & 0x80]
print('_("$"* #,#' in codes, 'Head' in styles,
      [r.body.hex() for r in recs if r.id == 0x90], [r.body.hex() for r in recs if r.id == 0x5B],
      len(xlrd.open_workbook(sys.argv[1]).sheet_names()))
)py");
    std::string sorts = "[]";
    if (c.SortSaved) {
      sorts = "['";
      for (uint8_t b : sort) sorts += "0123456789abcdef"[b >> 4], sorts += "0123456789abcdef"[b & 15];
      sorts += "']";
    }
    const std::string sheets = c.Source.empty() ? "2\n" : RunPython(c.Source, "print(len(xlrd.open_workbook(sys.argv[1]).sheet_names()))");
    // The FILESHARING keeps its recommendation (1) with an empty name (its count and flags byte 0).
    const std::string sharing = std::string(c.Name).starts_with("FILESHARING") ? "['01000000000000']" : "[]";
    EXPECT_EQ(records, "False False " + sorts + " " + sharing + " " + sheets);
    EXPECT_EQ(testing::RunOpenpyxl({package}, "b = openpyxl.load_workbook(sys.argv[1])\n"
                                              "print([s for s in b.named_styles if s.startswith('Head') and len(s) < 7])"),
              "[]\n");
    ExpectSavesOpenWithoutReports(binary, package);
  }
}

// A CODENAME of a workbook with macros cut short (the sheet "Compliance" of xlsxwriter's macro01.xlsm,
// whose project knows it as Sheet1, saved as .xls by the engine): the sheet's after its count of
// characters, after its count and flags byte, or inside its name ("Sh"), and the workbook's
// "ThisWorkbook" inside its name ("This"). Each is left out and reported at the open, never read
// shortened: no save makes the sheet's name its code name, which would part the sheet from its code,
// nor writes a name cut short. The package has no codeName for the code name left out (openpyxl), the
// .xls no CODENAME for it; the other code name stays in both.
TEST(DamagedXlsInputs, ACodeNameCutShortIsLeftOutNotMadeUpFromTheSheetName) {
  TTempFolder folder;
  const std::string withMacros = folder.File("macros.xls");
  {
    TXlsFile source(true);
    source.Open(FromUtf8(RealFixture("xlsxwriter/macro01.xlsm")));
    source.SetActiveSheetName(u"Compliance");
    source.Save(FromUtf8(withMacros));
  }
  const std::string codeNames = testing::kXlsRecordsImport +
                                "print([(r.sheet, r.body[3:].decode('latin-1')) for r in xls.records(sys.argv[1]) "
                                "if r.id == 0x1BA])";
  ASSERT_EQ(RunPython(withMacros, codeNames), "[(0, 'ThisWorkbook'), (1, 'Sheet1')]\n");
  struct TCase {
    const char* Name;
    size_t Section, CutTo;
    const char* Reason;  // after "could not be read and was left out: "
    const char* BinaryCodeNames;
    const char* PackageCodeNames;
  } cases[] = {
      {"after its count", 1, 2, "its name of 6 characters ends after its length", "[(0, 'ThisWorkbook')]\n",
       "ThisWorkbook [('Compliance', None)]\n"},
      {"after its flags", 1, 3, "a text of 6 characters runs past its record, which holds 0 of them",
       "[(0, 'ThisWorkbook')]\n", "ThisWorkbook [('Compliance', None)]\n"},
      {"inside its name", 1, 5, "a text of 6 characters runs past its record, which holds 2 of them",
       "[(0, 'ThisWorkbook')]\n", "ThisWorkbook [('Compliance', None)]\n"},
      {"the workbook CODENAME inside its name", 0, 7, "a text of 12 characters runs past its record, which holds 4 of them",
       "[(1, 'Sheet1')]\n", "None [('Compliance', 'Sheet1')]\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsRecordFixture fixture(withMacros);
    for (auto& [id, body] : fixture.Sections.at(c.Section))
      if (id == 0x01BA) body.resize(c.CutTo);
    const std::string damaged = CaseFile(folder, c.Name, ".xls");
    fixture.Write(damaged);
    TXlsFile workbook(true);
    const std::vector<std::string> reports = ReportTexts([&] { workbook.Open(FromUtf8(damaged)); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(WithoutOffsets(reports[0]), std::to_string(kMended) + " The code name of the CODENAME record" +
                                              (c.Section == 0 ? "" : " at byte #") +
                                              " could not be read and was left out: " + c.Reason);
    const std::string binary = CaseFile(folder, c.Name, "_saved.xls"), package = CaseFile(folder, c.Name, "_saved.xlsm");
    workbook.Save(FromUtf8(binary));
    workbook.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(binary, codeNames), c.BinaryCodeNames);
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).sheet_names())"), "['Compliance']\n");
    EXPECT_EQ(testing::RunOpenpyxl({package}, "b = openpyxl.load_workbook(sys.argv[1], keep_vba=True)\n"
                                               "print(b.code_name, [(w.title, w.sheet_properties.codeName) for w in b.worksheets])"),
              c.PackageCodeNames);
  }
}

// A workbook whose sheets cannot be read at all is refused saying why: a file whose globals list no
// sheet and that holds none, and one whose sheet list names a sheet whose section is gone (each
// BOUNDSHEET points where no BOF stands), which names the sheets.
TEST(DamagedXlsInputs, AWorkbookWithoutASheetIsRefusedSayingWhy) {
  TTempFolder folder;
  struct TCase {
    const char* Name;
    std::function<void(TXlsRecordFixture&)> Damage;
    const char* Reason;  // in the message's brackets, after the place where the open names one
  } cases[] = {
      {"no sheet listed or held",
       [](TXlsRecordFixture& f) {
         f.Sections.resize(1);
         std::erase_if(f.Sections[0], [](const auto& record) { return record.first == 0x0085; });
       },
       "the workbook globals name no sheet, and the file holds none)"},
      {"the listed sheets' sections gone", [](TXlsRecordFixture& f) { f.Sections.resize(1); },
       "none of the 2 sheets of its sheet list (\"Sheet1\", \"Sheet2\") starts with a BOF where its BOUNDSHEET "
       "points)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string damaged = DamagedNewWorkbook(folder, c.Name, 2, c.Damage);
    TXlsFile workbook;
    std::string message;
    try {
      workbook.Open(FromUtf8(damaged));
    } catch (const EVexiloException& e) {
      message = ToUtf8(e.Message());
    }
    EXPECT_EQ(message.rfind("Error reading Excel records. File invalid (", 0), 0u) << message;
    ASSERT_GE(message.size(), std::strlen(c.Reason)) << message;
    EXPECT_EQ(message.substr(message.size() - std::strlen(c.Reason)), c.Reason) << message;
  }
}

}  // namespace
}  // namespace Vexilo
