// Binary workbooks other programs write, or that were damaged, made here from a file we save by
// changing its compound file or its workbook stream: a workbook stream named "Book", a sheet list
// that names sheets the stream no longer holds. What we save from them is read back by xlrd.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::WithWorkbookStream;
using testing::WorkbookStreamOf;
using testing::RunPython;
using testing::TTempFolder;

// A workbook of `sheets` sheets whose A1 holds the sheet's number, saved as .xls.
TBytes NumberedSheetsXls(int32_t sheets) {
  TXlsFile workbook;
  workbook.NewFile(sheets, 0);
  for (int32_t sheet = 1; sheet <= sheets; ++sheet)
    workbook.SetCellValueOnSheet(sheet, 1, 1, TCellValue::CreateNumber(sheet), 0);
  TMemoryStream stream;
  workbook.SaveStream(stream, TFileFormats::Xls);
  return stream.Bytes();
}

// The stream offsets the BOUNDSHEET records give, in order.
std::vector<uint32_t> SheetOffsets(const TBytes& stream) {
  std::vector<uint32_t> offsets;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = GetUInt16At(stream, at), size = GetUInt16At(stream, at + 2);
    if (id == 0x0085) offsets.push_back(GetUInt32At(stream, at + 4));
    if (id == 0x000A) break;  // the end of the globals
    at += 4 + size;
  }
  return offsets;
}

// The reports, as kind and (for a sheet left out) the sheet's name.
std::vector<std::string> ReportKindsOf(const std::function<void()>& action) {
  return testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    std::string text = std::to_string(int32_t(info.ErrorKind()));
    if (info.ErrorKind() == VexiloError::XlsSheetNotLoaded)
      text += " " + ToUtf8(static_cast<const TXlsSheetNotLoaded&>(info).SheetName);
    return text;
  });
}

// The directory entry "Workbook" of the file renamed in place (the name's length field too).
TBytes WithWorkbookStreamNamed(TBytes file, const std::u16string& name) {
  const std::u16string old = u"Workbook";
  for (size_t at = 0; at + 128 <= file.size(); at += 128) {
    bool same = GetUInt16At(file, at + 64) == 2 * old.size() + 2;
    for (size_t i = 0; same && i < old.size(); ++i) same = GetUInt16At(file, at + 2 * i) == old[i];
    if (!same) continue;
    std::fill(file.begin() + at, file.begin() + at + 64, 0);
    for (size_t i = 0; i < name.size(); ++i) file[at + 2 * i] = uint8_t(name[i]);
    file[at + 64] = uint8_t(2 * name.size() + 2);
    return file;
  }
  ADD_FAILURE() << "no Workbook entry";
  return file;
}

// Older writers name the workbook stream "Book"; one holding BIFF8 records is read as the workbook,
// whatever the case of its name, and saved as "Workbook".
TEST(UnusualXlsFiles, ABiff8WorkbookInABookStreamOpensAndSavesAsWorkbook) {
  const TBytes original = NumberedSheetsXls(2);
  for (const std::u16string name : {u"Book", u"BOOK", u"book"}) {
    auto workbook = Testing::OpenedXlsFile(WithWorkbookStreamNamed(original, name));
    ASSERT_EQ(workbook->GetSheetCount(), 2) << ToUtf8(name);
    int32_t xf = 0;
    EXPECT_EQ(workbook->GetCellValueOnSheet(2, 1, 1, xf).AsNumber(), 2.0) << ToUtf8(name);
    TTempFolder folder;
    const std::string path = folder.File("saved.xls");
    workbook->Save(FromUtf8(path));
    EXPECT_EQ(RunPython(path, "b = xlrd.open_workbook(sys.argv[1])\n"
                              "print([s.name for s in b.sheets()], b.sheet_by_index(1).cell_value(0, 0))\n"
                              "import olefile\n"
                              "print(sorted(e[0] for e in olefile.OleFileIO(sys.argv[1]).listdir() if 'ook' in e[0]))"),
              "['Sheet1', 'Sheet2'] 2.0\n['Workbook']\n")
        << ToUtf8(name);
  }
}

// A record stream whose sheets are all gone, or whose sheets its globals do not name, opens no workbook: it
// is refused, and the open one stays.
TEST(UnusualXlsFiles, AFileWhoseSheetsAllFailToLoadIsRefused) {
  const TBytes file = NumberedSheetsXls(2);
  const TBytes stream = WorkbookStreamOf(file);
  const std::vector<uint32_t> offsets = SheetOffsets(stream);
  ASSERT_EQ(offsets.size(), 2u);
  // The globals alone: the stream ends where the first sheet began.
  const TBytes globalsOnly(stream.begin(), stream.begin() + offsets[0]);
  // The sheets' sections without the BOUNDSHEET records that name them.
  TBytes unnamed;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + GetUInt16At(stream, at + 2))
    if (GetUInt16At(stream, at) != 0x0085)
      unnamed.insert(unnamed.end(), stream.begin() + at, stream.begin() + at + 4 + GetUInt16At(stream, at + 2));
  ASSERT_LT(unnamed.size(), stream.size());
  const TBytes* const damagedStreams[] = {&globalsOnly, &unnamed};
  for (const TBytes* damagedStream : damagedStreams) {
    TXlsFile workbook;
    workbook.NewFile(3, 0);
    EXPECT_EQ(EngineErrorOf([&] {
                TMemoryStream damaged(WithWorkbookStream(file, *damagedStream));
                workbook.OpenStream(damaged, TFileFormats::Automatic);
              }),
              "Xls 4");
    EXPECT_EQ(workbook.GetSheetCount(), 3);
  }
}

// A damaged record that swallows the next sheet's BOF leaves the sheet list longer than the
// sheets read: the sheet that was not found goes from the list, reported, and the others keep
// their names and cells.
TEST(UnusualXlsFiles, SheetsTheStreamNoLongerHoldsLeaveTheSheetList) {
  const TBytes file = NumberedSheetsXls(3);
  TBytes stream = WorkbookStreamOf(file);
  const std::vector<uint32_t> offsets = SheetOffsets(stream);
  ASSERT_EQ(offsets.size(), 3u);
  // The EOF that ends the first sheet becomes a record of an unknown kind whose body is the second
  // sheet's BOF: the first sheet then reads on through the second one's records.
  const size_t eof = offsets[1] - 4;
  ASSERT_EQ(GetUInt16At(stream, eof), 0x000A);
  const uint16_t bofSize = GetUInt16At(stream, offsets[1] + 2);
  stream[eof] = 0x9F, stream[eof + 1] = 0x08;  // an id no reader knows
  stream[eof + 2] = uint8_t(4 + bofSize), stream[eof + 3] = 0;
  std::unique_ptr<TXlsFile> workbook;
  const std::vector<std::string> reports =
      ReportKindsOf([&] { workbook = Testing::OpenedXlsFile(WithWorkbookStream(file, stream)); });
  EXPECT_EQ(reports, std::vector<std::string>{std::to_string(int32_t(VexiloError::XlsSheetNotLoaded)) + " Sheet2"});
  ASSERT_EQ(workbook->GetSheetCount(), 2);
  int32_t xf = 0;
  EXPECT_EQ(ToUtf8(workbook->GetSheetName(2)), "Sheet3");
  EXPECT_EQ(workbook->GetCellValueOnSheet(2, 1, 1, xf).AsNumber(), 3.0);
  TTempFolder folder;
  const std::string path = folder.File("repaired.xls");
  workbook->Save(FromUtf8(path));
  EXPECT_EQ(RunPython(path, "b = xlrd.open_workbook(sys.argv[1])\n"
                            "print([(s.name, s.cell_value(0, 0)) for s in b.sheets()])"),
            "[('Sheet1', 2.0), ('Sheet3', 3.0)]\n");  // the first sheet read on into the second's A1
}

// Writers may leave padding, or bytes of no record, between one sheet's EOF and the next sheet's
// BOF; the next sheet is read where the sheet list says it starts, as xlrd reads it.
TEST(UnusualXlsFiles, BytesBetweenSheetsAreSkipped) {
  const TBytes file = NumberedSheetsXls(2);
  const TBytes stream = WorkbookStreamOf(file);
  const std::vector<uint32_t> offsets = SheetOffsets(stream);
  ASSERT_EQ(offsets.size(), 2u);
  struct TCase {
    const char* What;
    TBytes Gap;
  } cases[] = {
      {"one zero byte", TBytes(1, 0)},
      {"three zero bytes", TBytes(3, 0)},
      {"eight zero bytes", TBytes(8, 0)},
      {"five bytes of no record", TBytes(5, 0x41)},
  };
  for (const TCase& c : cases) {
    TBytes changed = stream;
    changed.insert(changed.begin() + offsets[1], c.Gap.begin(), c.Gap.end());
    // The second BOUNDSHEET's offset moves with its sheet.
    for (size_t at = 0;; at += 4 + GetUInt16At(changed, at + 2))
      if (GetUInt16At(changed, at) == 0x0085 && GetUInt32At(changed, at + 4) == offsets[1]) {
        const uint32_t moved = offsets[1] + uint32_t(c.Gap.size());
        for (size_t k = 0; k < 4; ++k) changed[at + 4 + k] = uint8_t(moved >> (8 * k));
        break;
      }
    const TBytes padded = WithWorkbookStream(file, changed);
    auto workbook = Testing::OpenedXlsFile(padded);
    ASSERT_EQ(workbook->GetSheetCount(), 2) << c.What;
    int32_t xf = 0;
    EXPECT_EQ(workbook->GetCellValueOnSheet(2, 1, 1, xf).AsNumber(), 2.0) << c.What;
    TTempFolder folder;
    const std::string path = folder.File("padded.xls");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(padded.data()), std::streamsize(padded.size()));
    EXPECT_EQ(RunPython(path, "b = xlrd.open_workbook(sys.argv[1])\n"
                              "print([s.cell_value(0, 0) for s in b.sheets()])"),
              "[1.0, 2.0]\n")
        << c.What;
  }
}

// A BIFF8 formula written with the id of an older version's FORMULA (0x0406) is read as a formula
// with its result, as xlrd reads it.
TEST(UnusualXlsFiles, AFormulaUnderAnOlderVersionsIdIsAFormula) {
  TXlsFile original;
  original.NewFile(1, 0);
  original.SetCellFromText(1, 1, u"=1+2");
  original.Recalc(true);
  TMemoryStream saved;
  original.SaveStream(saved, TFileFormats::Xls);
  TBytes stream = WorkbookStreamOf(saved.Bytes());
  int32_t changed = 0;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + GetUInt16At(stream, at + 2))
    if (GetUInt16At(stream, at) == 0x0006) stream[at + 1] = 0x04, ++changed;
  ASSERT_EQ(changed, 1);
  const TBytes file = WithWorkbookStream(saved.Bytes(), stream);
  auto workbook = Testing::OpenedXlsFile(file);
  int32_t xf = 0;
  const TCellValue value = workbook->GetCellValue(1, 1, xf);
  ASSERT_TRUE(value.IsFormula());
  EXPECT_EQ(ToUtf8(value.AsFormula().Text), "=1+2");
  EXPECT_EQ(value.Result.AsNumber(), 3.0);
  TTempFolder folder;
  const std::string path = folder.File("older.xls");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  EXPECT_EQ(RunPython(path, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(0, 0))"), "3.0\n");
}

// A FORMULA of no tokens (a damaged file's, or what a save keeps of one) repeated down a column
// opens with its cached results, the later cells not sharing the first one's empty tokens; xlrd
// reads the results of what the engine saves again.
TEST(UnusualXlsFiles, FormulasOfNoTokensRepeatedDownAColumnOpen) {
  TTempFolder folder;
  testing::TXlsRecordFixture fixture(folder.File(""), 1);
  const auto emptyFormula = [](uint16_t row, double result) {
    using testing::operator+;
    return testing::Words({row, 0, 15}) + testing::Float64(result) + testing::Words({0, 0, 0, 0});
  };
  fixture.InsertBefore(1, 0x023E, {{0x0006, emptyFormula(0, 5)}, {0x0006, emptyFormula(1, 5)}, {0x0006, emptyFormula(2, 7)}});
  const std::string path = folder.File("no-tokens.xls");
  fixture.Write(path);
  TXlsFile workbook;
  workbook.Open(FromUtf8(path));
  int32_t xf = 0;
  for (const auto& [row, result] : {std::pair{1, 5.0}, {2, 5.0}, {3, 7.0}}) {
    const TCellValue value = workbook.GetCellValue(row, 1, xf);
    ASSERT_TRUE(value.IsFormula()) << row;
    EXPECT_EQ(value.Result.AsNumber(), result) << row;
  }
  const std::string resaved = folder.File("resaved.xls");
  workbook.Save(FromUtf8(resaved));
  EXPECT_EQ(RunPython(resaved, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).col_values(0))"), "[5.0, 5.0, 7.0]\n");
}

// Some writers store an empty HEADER or FOOTER as its character count alone, without the option
// byte after it; xlrd opens such a file, and so does the engine, with empty texts: it reports the
// mend, and xlrd opens what it saves.
TEST(UnusualXlsFiles, AHeaderOrFooterOfACountAloneIsAnEmptyText) {
  TXlsFile original;
  original.NewFile(1, 0);
  original.SetPageHeader(u"&CTop");
  original.SetPageFooter(u"&CBottom");
  original.SetCellValue(1, 1, TCellValue::CreateNumber(7), 0);
  TMemoryStream saved;
  original.SaveStream(saved, TFileFormats::Xls);
  const TBytes stream = WorkbookStreamOf(saved.Bytes());
  // The sheet is the last section: its records may change size without moving another's offset.
  TBytes changed;
  int32_t replaced = 0;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + GetUInt16At(stream, at + 2)) {
    const uint16_t id = GetUInt16At(stream, at);
    if (id == 0x0014 || id == 0x0015) {
      changed.insert(changed.end(), {uint8_t(id), 0, 2, 0, 0, 0});
      ++replaced;
      continue;
    }
    changed.insert(changed.end(), stream.begin() + at, stream.begin() + at + 4 + GetUInt16At(stream, at + 2));
  }
  ASSERT_EQ(replaced, 2);
  const TBytes file = WithWorkbookStream(saved.Bytes(), changed);
  TTempFolder folder;
  const std::string path = folder.File("bare-count.xls");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  const char* const cell = "print(xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0).cell_value(0, 0))";
  ASSERT_EQ(RunPython(path, cell), "7.0\n");

  std::unique_ptr<TXlsFile> workbook;
  const std::vector<std::string> reports = ReportKindsOf([&] { workbook = Testing::OpenedXlsFile(file); });
  const std::string mended = std::to_string(int32_t(VexiloError::FileValueMended));
  EXPECT_EQ(reports, (std::vector<std::string>{mended, mended}));
  EXPECT_EQ(ToUtf8(workbook->GetPageHeader()), "");
  EXPECT_EQ(ToUtf8(workbook->GetPageFooter()), "");
  const std::string resaved = folder.File("resaved.xls");
  workbook->Save(FromUtf8(resaved));
  EXPECT_EQ(RunPython(resaved, cell), "7.0\n");
}

// Some writers leave a compound file cut inside its last sector. The fixture's last stream, a
// 4096-byte property stream, has only 100 bytes of its last sector in the file: the workbook opens,
// and a save keeps the stream at its size with every byte that was there (the cut part as zeros).
TEST(UnusualXlsFiles, AFileCutInsideItsLastSectorKeepsItsStreamsOnSave) {
  const std::string fixture = VEXILO_TEST_DATA_DIR "/ole2/cut-property-stream.xls";
  std::ifstream in(fixture, std::ios::binary);
  const TBytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(file.size() % 512, 100u);
  auto workbook = Testing::OpenedXlsFile(file);
  int32_t xf = 0;
  EXPECT_EQ(workbook->GetCellValue(1, 1, xf).AsStringValue().GetText(), u"lorem ipsum");
  TTempFolder folder;
  const std::string path = folder.File("saved.xls");
  workbook->Save(FromUtf8(path));
  // The stream's bytes are the fixture generator's pattern: i * 7 + 7 + i // 251, cut after 3684.
  EXPECT_EQ(RunPython(path, "import olefile\n"
                            "f = olefile.OleFileIO(sys.argv[1])\n"
                            "d = f.openstream('\\x05DocumentSummaryInformation').read()\n"
                            "p = bytes((i * 7 + 7 + i // 251) & 0xFF for i in range(3684)) + bytes(412)\n"
                            "print(len(d), d == p)\n"
                            "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(0, 0))"),
            "4096 True\nlorem ipsum\n");
}

}  // namespace
}  // namespace Vexilo
