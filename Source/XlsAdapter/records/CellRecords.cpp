/*
 * Turns the cell records of a binary file into row cells and back. One table ties each record id
 * to its run record, value size, reader and writer; loading finds an entry by id, and saving finds
 * one through CellRecordOf, by the cell's kind and value. Readers take the column and XF as
 * arguments and read just the value, while writers put out the value alone, so the same functions
 * serve single records and the items of a run. Some records are only read in: texts stored in the
 * cell go to the shared string table and are saved as LABELSST.
 */
#include "XlsAdapter/records/CellRecords.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/RKRecord.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

constexpr uint16_t kBlank = 0x0201, kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kRK = 0x027E,
                   kRString = 0x00D6, kLabelSST = 0x00FD, kMulRK = 0x00BD, kMulBlank = 0x00BE;
// Bytes of a single cell's row, column and XF, and of a run's row, first and last column.
constexpr int32_t kCellFixedSize = 6, kRunFixedSize = 6;
constexpr int32_t kXFSize = 2;

TCell ReadBlank(const TCellReadContext&, TRecordReader&, int32_t col, int32_t xf) {
  return TCell::Make(col, xf, TCellKind::Blank);
}
// A blank has no value bytes; its position and XF are the whole record.
void WriteBlank(IDataStream&, const TCell&) {}

TCell ReadNumber(const TCellReadContext&, TRecordReader& reader, int32_t col, int32_t xf) {
  return TCell::MakeNumber(col, xf, reader.ReadDouble());
}
// The low half goes first: 1.0 has the bits 0x3FF0000000000000 and is written as 0, then
// 0x3FF00000.
void WriteNumber(IDataStream& stream, const TCell& cell) {
  const uint64_t bits = std::bit_cast<uint64_t>(cell.Payload.Number);
  stream.Write32(uint32_t(bits));
  stream.Write32(uint32_t(bits >> 32));
}

// The cell keeps a plain double, so nothing remembers that it came from an RK; saving picks the
// form anew.
TCell ReadRK(const TCellReadContext&, TRecordReader& reader, int32_t col, int32_t xf) {
  return TCell::MakeNumber(col, xf, TRKRecord::RKToDouble(reader.ReadUInt32()));
}
// Relies on CellRecordOf having chosen RK for this number, which is why the result of TryEncode is
// not looked at.
void WriteRK(IDataStream& stream, const TCell& cell) {
  uint32_t rk = 0;
  TRKRecord::TryEncode(cell.Payload.Number, rk);
  stream.Write32(rk);
}

// The value byte, then whether it is an error code (else a boolean).
TCell ReadBoolErr(const TCellReadContext&, TRecordReader& reader, int32_t col, int32_t xf) {
  // Read in a statement of its own, since C++ does not fix the order in which a call's arguments
  // are evaluated and the two bytes could swap.
  const uint8_t value = reader.ReadByte();
  return TCell::MakeBoolErr(col, xf, reader.ReadByte() != 0, value);
}
void WriteBoolErr(IDataStream& stream, const TCell& cell) {
  const uint8_t bytes[2] = {cell.Small, uint8_t(cell.Kind == TCellKind::Error ? 1 : 0)};
  stream.WriteMem(bytes, 2);
}

TCell ReadLabelSST(const TCellReadContext& context, TRecordReader& reader, int32_t col, int32_t xf) {
  return TCell::MakeString(col, xf, context.SST.GetEntry(reader.ReadUInt32()));
}
// The index is taken from the entry at the time of writing, so the string table's numbering must
// be settled before cells are saved.
void WriteLabelSST(IDataStream& stream, const TCell& cell) { stream.Write32(cell.Payload.Entry->Index); }

// LABEL and RSTRING: a text that may go on in CONTINUE records; RSTRING's runs follow it, a count
// and 4 bytes per run, in the piece where the text ended.
TCell ReadText(const TCellReadContext& context, TRecordReader& reader, int32_t col, int32_t xf, bool withRuns) {
  // The reader sees one record's body only; following the text into CONTINUE records needs the
  // record itself.
  const TxBaseRecord* piece = context.Record;
  if (!piece) RaiseRecordValueError(u"a text cell is read without its record");
  int64_t position = int64_t(reader.Position());
  TExcelString s = TExcelString::LoadFromRecord(2, piece, position);
  TBytes runs;
  if (withRuns) {
    // The text may have ended in a later piece, so the runs need a new reader, moved to where the
    // text stopped. A count of 3 is followed by 12 bytes.
    TRecordReader rest(piece->Data);
    rest.Skip(size_t(position));
    const uint16_t count = rest.ReadUInt16();
    const auto bytes = rest.ReadBytes(size_t(count) * 4);
    runs.assign(bytes.begin(), bytes.end());
  }
  return TCell::MakeString(col, xf, context.SST.AddText(s.Text, std::move(runs)));
}
TCell ReadLabel(const TCellReadContext& context, TRecordReader& reader, int32_t col, int32_t xf) {
  return ReadText(context, reader, col, xf, false);
}
TCell ReadRString(const TCellReadContext& context, TRecordReader& reader, int32_t col, int32_t xf) {
  return ReadText(context, reader, col, xf, true);
}
// FORMULA: the whole body makes the formula record, which the row then owns and which writes itself.
TCell ReadFormula(const TCellReadContext& context, TRecordReader& reader, int32_t col, int32_t xf) {
  TCell cell = TCell::Make(col, xf, TCellKind::Record);
  // Takes the whole body, not just what the reader has left. The release passes ownership to the
  // cell's raw pointer.
  cell.Payload.Record = TFormulaRecord::CreateFromData(reader.Body(), context.Names, context.Repeats).release();
  return cell;
}

// A run id of 0 means there is no run record, and a value size of -1 that the size is not fixed,
// so BodySize has no meaning for those entries. An entry without a writer must not be returned by
// CellRecordOf, as saving calls the writer unchecked.
constexpr TCellRecordClass kCellRecords[] = {
    // id        run of them  value  read          write
    {kBlank,     kMulBlank,   0,     ReadBlank,    WriteBlank},
    {kNumber,    0,           8,     ReadNumber,   WriteNumber},
    {kLabel,     0,           -1,    ReadLabel,    nullptr},
    {kBoolErr,   0,           2,     ReadBoolErr,  WriteBoolErr},
    {kRString,   0,           -1,    ReadRString,  nullptr},
    {kLabelSST,  0,           4,     ReadLabelSST, WriteLabelSST},
    {kRK,        kMulRK,      4,     ReadRK,       WriteRK},
    {TFormulaRecord::kId, 0,  -1,    ReadFormula,  nullptr},
};

// There is no test for a miss, so the id must be one in the table.
const TCellRecordClass& ClassOf(uint16_t id) {
  return *std::find_if(std::begin(kCellRecords), std::end(kCellRecords), [id](const auto& c) { return c.Id == id; });
}

// The records cells are written as, looked up once.
const TCellRecordClass& kBlankRecord = ClassOf(kBlank);
const TCellRecordClass& kNumberRecord = ClassOf(kNumber);
const TCellRecordClass& kRKRecord = ClassOf(kRK);
const TCellRecordClass& kBoolErrRecord = ClassOf(kBoolErr);
const TCellRecordClass& kLabelSSTRecord = ClassOf(kLabelSST);

}  // namespace

// Gives 6 bytes for a blank, 10 for an RK and 14 for a number, header not counted.
int32_t TCellRecordClass::BodySize() const { return kCellFixedSize + ValueSize; }

int32_t TCellRecordClass::RunItemSize() const { return kXFSize + ValueSize; }

// Three RK items take 6 + 3 * 6 = 24 bytes.
int32_t TCellRecordClass::RunBodySize(int32_t count) const { return kRunFixedSize + RunItemSize() * count; }

// Returns null for an id that is not a single cell's record; run ids are looked up by
// FindCellRunRecord.
const TCellRecordClass* FindCellRecord(int32_t id) {
  for (const auto& c : kCellRecords)
    if (c.Id == id) return &c;
  return nullptr;
}

const TCellRecordClass* FindCellRunRecord(int32_t id) {
  // Without the test for 0, an id of 0 would match the first entry that has no run record.
  for (const auto& c : kCellRecords)
    if (c.RunId != 0 && c.RunId == id) return &c;
  return nullptr;
}

const TCellRecordClass* CellRecordOf(const TCell& cell) {
  switch (cell.Kind) {
    case TCellKind::Blank: return &kBlankRecord;
    // A number that fits an RK takes 4 value bytes instead of 8 and can join a run; the others
    // keep the full double.
    case TCellKind::Number: return TRKRecord::IsRKNumber(cell.Payload.Number) ? &kRKRecord : &kNumberRecord;
    case TCellKind::Boolean:
    case TCellKind::Error: return &kBoolErrRecord;
    case TCellKind::String: return &kLabelSSTRecord;
    case TCellKind::Record:
    case TCellKind::Empty: break;
  }
  // Null tells the caller that no table entry applies: a record cell writes itself, and an empty
  // one is not written.
  return nullptr;
}

}  // namespace Vexilo
