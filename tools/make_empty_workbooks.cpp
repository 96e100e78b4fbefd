// Writes the built-in empty workbooks that new workbooks and new sheets start from: one BIFF8
// workbook per file version, each a compound file with a "Workbook" stream holding the globals and
// one empty worksheet "Sheet1". They are made here from the engine's own record classes; the build
// then compiles them into the engine (cmake/EngineData.cmake).
//
//   make_empty_workbooks <output folder>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

namespace {

using Bytes = std::vector<uint8_t>;

// What differs between the versions: the default font, row height and column width, and the
// margins, header/footer options and page layout view of Excel 2007 and later.
struct TVersion {
  const char* FileName;
  const char16_t* FontName;
  int32_t FontSize20;
  uint16_t RowHeight;
  uint16_t ColumnWidth;
  bool Excel2007;
};

constexpr TVersion kVersions[] = {
    {"EmptyWorkbook.xls", u"Arial", 200, 255, 10, false},
    {"EmptyWorkbook2007.xls", u"Calibri", 220, 300, 8, true},
    {"EmptyWorkbook2010.xls", u"Calibri", 220, 300, 8, true},
    {"EmptyWorkbook2013.xls", u"Calibri", 220, 300, 8, true},
};

Bytes Word(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }

Bytes Double(double value) {
  Bytes b(8);
  PutInt64At(b, 0, std::bit_cast<int64_t>(value));
  return b;
}

// The record of the id, built by the record table and placed in the sheet as a file's would be.
void Add(TSheet& sheet, int32_t id, Bytes body) {
  TRecordStreamLoader loader(Bytes{}, false);
  TSheetLoadState state;
  std::unique_ptr<TBaseRecord> record = CreateRecordFromData(id, std::move(body));
  record->LoadIntoSheet(record, sheet, nullptr, loader, state);
}

// The records of a new worksheet after its BOF, in the order a spreadsheet program writes them.
void AddSheetRecords(TSheet& sheet, const TVersion& version) {
  TSheet& r = sheet;
  Add(r, 0x000D, Word(1));                       // CALCMODE: automatic
  Add(r, 0x000C, Word(100));                     // CALCCOUNT
  Add(r, 0x000F, Word(1));                       // CALCREFMODE: A1
  Add(r, 0x0011, Word(0));                       // ITERATION
  Add(r, 0x0010, Double(0.001));                 // DELTA
  Add(r, 0x005F, Word(1));                       // SAVERECALC
  Add(r, 0x002A, Word(0));                       // PRINTHEADERS
  Add(r, 0x002B, Word(0));                       // PRINTGRIDLINES
  Add(r, 0x0082, Word(1));                       // GRIDSET
  Add(r, 0x0080, Bytes(8, 0));                   // GUTS
  Bytes rowHeight = Word(0);
  rowHeight.insert(rowHeight.end(), {uint8_t(version.RowHeight), uint8_t(version.RowHeight >> 8)});
  Add(r, 0x0225, rowHeight);                     // DEFAULTROWHEIGHT
  Add(r, 0x0081, Word(0x04C1));                  // WSBOOL
  Add(r, 0x0014, {});                            // HEADER
  Add(r, 0x0015, {});                            // FOOTER
  Add(r, 0x0083, Word(0));                       // HCENTER
  Add(r, 0x0084, Word(0));                       // VCENTER
  if (version.Excel2007) {
    Add(r, 0x0026, Double(0.7));                 // LEFTMARGIN
    Add(r, 0x0027, Double(0.7));                 // RIGHTMARGIN
    Add(r, 0x0028, Double(0.75));                // TOPMARGIN
    Add(r, 0x0029, Double(0.75));                // BOTTOMMARGIN
  }
  // SETUP: paper 0, 100 %, first page 1, fit 1 x 1, options: no printer data, portrait; header and
  // footer margins 0.3 inch.
  Bytes setup(34, 0);
  PutUInt16At(setup, 2, 100);
  PutUInt16At(setup, 4, 1);
  PutUInt16At(setup, 6, 1);
  PutUInt16At(setup, 8, 1);
  PutUInt16At(setup, 10, 0x0006);
  PutInt64At(setup, 16, std::bit_cast<int64_t>(0.3));
  PutInt64At(setup, 24, std::bit_cast<int64_t>(0.3));
  Add(r, 0x00A1, setup);
  if (version.Excel2007) {
    // HEADERFOOTER: a future record with no different first or even pages, scaled and aligned.
    Bytes headerFooter(38, 0);
    PutUInt16At(headerFooter, 0, 0x089C);
    PutUInt16At(headerFooter, 28, 0x000C);
    Add(r, 0x089C, headerFooter);
  }
  Add(r, 0x0055, Word(version.ColumnWidth));   // DEFCOLWIDTH
  // WINDOW2: gridlines, headings, zero values, outline symbols, automatic gridline colour, selected
  // and shown; gridline colour index 64.
  Bytes window2(18, 0);
  PutUInt16At(window2, 0, 0x06B6);
  PutUInt16At(window2, 6, 64);
  Add(r, 0x023E, window2);
  if (version.Excel2007) {
    // PLV: page layout view off, ruler shown.
    Bytes plv(16, 0);
    PutUInt16At(plv, 0, 0x088B);
    PutUInt16At(plv, 12, 100);
    PutUInt16At(plv, 14, 0x0002);
    Add(r, 0x088B, plv);
  }
  // SELECTION: pane 3, active cell A1, one range A1.
  // pane, active row, column and range index, one range (first row, last row, first and last column).
  Add(r, 0x001D, Bytes{3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
}

Bytes WorkbookStream(const TVersion& version) {
  TWorkbook workbook;
  TWorkbookGlobals& globals = workbook.Globals();
  TVxlFont font = TVxlFont::InitArial();
  font.Name = version.FontName;
  font.Size20 = version.FontSize20;
  globals.Fonts.AddRecord(TFontRecord::CreateFromFont(font));
  globals.EnsureDefaultRecords();
  // The Normal style (style XF 0 and font 0) in the version's font.
  TVxlFormat normal = GetBuiltInStyleFormat(0);
  normal.Font = font;
  globals.AddFormat(normal, u"Normal");
  globals.CodePage = std::make_unique<TxBaseRecord>(0x0042, Word(1200));
  globals.BoundSheets.AddRecord(TBoundSheetRecord::CreateNew(0, u"Sheet1", 0));
  globals.BoundSheets.SetTabIds(Word(1));

  auto sheet = std::make_unique<TWorkSheet>(globals);
  AddSheetRecords(*sheet, version);
  sheet->InitNewSheet();
  workbook.Sheets.Add(std::move(sheet));

  MemOle2 out;
  TSaveData save;
  workbook.SaveToStream(out, save);
  return out.GetBytes();
}

// A compound file with one stream "Workbook": the stream padded with zeros to at least 4096 bytes
// (so that it lives in ordinary sectors, as spreadsheet programs write it), then one directory
// sector and one FAT sector.
Bytes CompoundFile(Bytes stream) {
  constexpr uint32_t kSector = 512, kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
  if (stream.size() < 4096) stream.resize(4096, 0);
  stream.resize((stream.size() + kSector - 1) / kSector * kSector, 0);
  const uint32_t streamSectors = uint32_t(stream.size() / kSector);
  const uint32_t directory = streamSectors, fat = streamSectors + 1;
  if (fat >= kSector / 4) throw std::runtime_error("template too large for one FAT sector");

  Bytes header(kSector, 0);
  const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(signature), std::end(signature), header.begin());
  PutUInt16At(header, 24, 0x003E);  // minor version
  PutUInt16At(header, 26, 3);       // major version: 512-byte sectors
  PutUInt16At(header, 28, 0xFFFE);  // byte order
  PutUInt16At(header, 30, 9);       // sector shift
  PutUInt16At(header, 32, 6);       // mini sector shift
  PutUInt32At(header, 44, 1);       // FAT sectors
  PutUInt32At(header, 48, directory);
  PutUInt32At(header, 56, 4096);    // mini stream cut-off
  PutUInt32At(header, 60, kEndOfChain);
  PutUInt32At(header, 68, kEndOfChain);
  PutUInt32At(header, 76, fat);     // DIFAT[0]
  for (size_t i = 1; i < 109; ++i) PutUInt32At(header, 76 + 4 * i, kFree);

  Bytes dir(kSector, 0);
  const auto entry = [&](size_t index, std::u16string_view name, uint8_t type, uint32_t child, uint32_t start,
                         uint32_t size) {
    const size_t at = index * 128;
    for (size_t i = 0; i < name.size(); ++i) PutUInt16At(dir, at + 2 * i, name[i]);
    PutUInt16At(dir, at + 64, uint16_t(name.empty() ? 0 : 2 * (name.size() + 1)));
    dir[at + 66] = type;
    dir[at + 67] = 1;  // black
    PutUInt32At(dir, at + 68, kFree);
    PutUInt32At(dir, at + 72, kFree);
    PutUInt32At(dir, at + 76, child);
    PutUInt32At(dir, at + 116, start);
    PutUInt32At(dir, at + 120, size);
  };
  entry(0, u"Root Entry", 5, 1, kEndOfChain, 0);
  entry(1, u"Workbook", 2, kFree, 0, uint32_t(stream.size()));
  entry(2, u"", 0, kFree, 0, 0);
  entry(3, u"", 0, kFree, 0, 0);

  Bytes fatBytes(kSector, 0xFF);
  for (uint32_t i = 0; i < streamSectors; ++i) PutUInt32At(fatBytes, 4 * i, i + 1 < streamSectors ? i + 1 : kEndOfChain);
  PutUInt32At(fatBytes, 4 * directory, kEndOfChain);
  PutUInt32At(fatBytes, 4 * fat, kFatSector);

  Bytes file = header;
  file.insert(file.end(), stream.begin(), stream.end());
  file.insert(file.end(), dir.begin(), dir.end());
  file.insert(file.end(), fatBytes.begin(), fatBytes.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_empty_workbooks <output folder>\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    for (const TVersion& version : kVersions) {
      const Bytes file = CompoundFile(WorkbookStream(version));
      std::ofstream out(std::filesystem::path(argv[1]) / version.FileName, std::ios::binary);
      out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
      if (!out) throw std::runtime_error(std::string("cannot write ") + version.FileName);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_empty_workbooks: %s\n", e.what());
    return 1;
  }
  return 0;
}
