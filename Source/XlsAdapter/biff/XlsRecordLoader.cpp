#include "XlsAdapter/biff/XlsRecordLoader.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/biff/FilePassRecord.h"
#include "XlsAdapter/biff/InterfaceHdrRecord.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

using TCreator = std::unique_ptr<TBaseRecord> (*)(int32_t id, TBytes body);

template <class T>
std::unique_ptr<TBaseRecord> Create(int32_t id, TBytes body) {
  return std::make_unique<T>(id, std::move(body));
}

std::unique_ptr<TBaseRecord> Dropped(int32_t, TBytes) { return nullptr; }

struct TRecordClass {
  int32_t Id;
  TCreator Creator;
};

// The record of this layer (INTERFACEHDR) and the ones that are read and dropped
// because the writer makes them anew or they carry nothing the engine keeps. Sorted by id; every
// other id goes to the record factory.
constexpr TRecordClass kRecordClasses[] = {
    {0x00D7, Dropped},  // DBCELL
    {kInterfaceHdrRecordId, Create<TInterfaceHdrRecord>},
    {0x00ED, Dropped},
    {0x00EF, Dropped},
    {0x00FF, Dropped},  // EXTSST
    {0x01C2, Dropped},
    {0x020B, Dropped},  // INDEX
    {0x1060, Dropped},
    {0x1068, Dropped},
};

constexpr std::array<int32_t, 6> kContinueIds = {0x003C, 0x043C, 0x0812, 0x0875, 0x087F, 0x089F};

}  // namespace

bool IsContinueId(int32_t id) { return std::find(kContinueIds.begin(), kContinueIds.end(), id) != kContinueIds.end(); }

namespace {

// Records whose row, column and XF the loader reports.
bool IsCellRecord(int32_t id) {
  switch (id) {
    case 0x0006: case 0x0201: case 0x0203: case 0x0204:
    case 0x0205: case 0x027E: case 0x00D6: case 0x00FD: return true;
    default: return false;
  }
}

}  // namespace

bool RecordMayFollow(int32_t id, int32_t previous) {
  const bool formula = previous == 0x0006;
  switch (id) {
    case 0x0021: case 0x0221: case 0x0236: return formula;
    case 0x0207: return formula || previous == 0x04BC || previous == 0x0021 || previous == 0x0221 || previous == 0x0236;
    case 0x0800: return previous == 0x01B8;
    default: return true;
  }
}

std::u16string RecordPlace(int32_t id, int64_t offset, int32_t sheet) {
  std::u16string place;
  if (id >= 0) {
    place = u"record " + RecordIdText(id);
    if (offset >= 0) place += u" at byte " + FromUtf8(std::to_string(offset));
    place += u" of ";
  }
  return place + (sheet == 0 ? std::u16string(u"the workbook globals") : u"sheet " + FromUtf8(std::to_string(sheet)));
}

void RaiseWithPlace(const EVexiloException& e, const std::u16string& place) {
  // The error being handled is raised again, itself, so that its class and code stay.
  if (std::current_exception()) {
    try {
      throw;
    } catch (EVexiloException& handled) {
      if (&handled == &e) {
        handled.AddPlace(place);
        throw;
      }
    } catch (...) {
    }
  }
  EVexiloException copy = e;
  copy.AddPlace(place);
  throw copy;
}

namespace {

constexpr int32_t kBoundSheetClearBytes = 4;

}  // namespace

TXlsRecordLoader::TXlsRecordLoader(TOle2File& file, std::unique_ptr<TEncryptionData> encryptionData, TSST* sst,
                                   TExcelFile* xlsFile)
    : TBinRecordLoader(sst, nullptr, nullptr, nullptr, nullptr, 0,
                       encryptionData ? std::move(encryptionData) : std::make_unique<TEncryptionData>(), xlsFile),
      file_(file) {}

bool TXlsRecordLoader::Eof() const { return padding_ || file_.Eof(3); }

void TXlsRecordLoader::ReadHeader() {
  headerOffset_ = file_.Position();
  file_.Read(Header.Bytes.data(), 4);
  const int32_t id = Header.Id();
  // Writers pad a short stream with zeros (to the compound file's small-stream cut-off): after the
  // EOF that closes the last section a zero id word, which no record has, is that padding.
  if (sectionClosed_ && id == 0) {
    padding_ = true;
    Header.SetId(kEOFRecordId);
    Header.SetSize(0);
    return;
  }
  // Some writers give a BIFF8 formula the id of an older version's FORMULA (BIFF3 0x0206, BIFF4
  // 0x0406), with the body of BIFF8: it is read as the formula it is.
  if (id == 0x0206 || id == 0x0406) Header.SetId(TFormulaRecord::kId);
  // Sections nest (a chart inside a sheet).
  if (id == kBOFRecordId) ++openSections_;
  if (id == kEOFRecordId && openSections_ > 0) --openSections_;
  sectionClosed_ = id == kEOFRecordId && openSections_ == 0;
  // The length is checked before anything is read or allocated; one past what a record may hold is
  // refused at this record's own header, which the refusal names.
  if (GetUInt16At(Header.Bytes, 2) > kMaxRecordDataSize) {
    RecordId = id;
    RecordOffset = headerOffset_;
  }
  Header.GetSize();
}

void TXlsRecordLoader::NextHeader() {
  if (Eof()) {
    Header.SetId(kEOFRecordId);
    Header.SetSize(0);
    return;
  }
  if (sectionClosed_ && SkipToNextSection()) return;
  ReadHeader();
}

bool TXlsRecordLoader::SkipToNextSection() {
  const int64_t at = file_.Position();
  uint8_t id[2];
  file_.Read(id, 2);
  file_.SetPosition(at);
  if (GetUInt16At(id, 0) == kBOFRecordId) return false;
  int64_t next = -1;
  for (int64_t offset : sheetOffsets_)
    if (offset > at && offset + 4 <= file_.StreamSize() && (next < 0 || offset < next)) next = offset;
  if (next < 0) return false;
  file_.SetPosition(next);
  padding_ = false;
  openSections_ = 0;
  ReadHeader();
  return true;
}

TBytes TXlsRecordLoader::ReadBody(bool boundSheetInClear) {
  const int32_t id = Header.Id();
  const int64_t size = Header.GetSize();
  const int64_t start = file_.Position();
  TBytes body(static_cast<size_t>(size));
  if (size > 0) file_.Read(body.data(), size);
  TEncryptionEngine* engine = EncryptionData->Engine.get();
  if (!engine || id == kBOFRecordId || id == kInterfaceHdrRecordId || body.empty()) return body;
  TBytes decoded = engine->Decode(body, start, int32_t(size));
  if (boundSheetInClear && id == kBoundSheetRecordId)
    std::copy_n(body.begin(), std::min<size_t>(body.size(), kBoundSheetClearBytes), decoded.begin());
  return decoded;
}

void TXlsRecordLoader::AttachEngine(TBytes body) {
  const TFilePassRecord filePass(kFilePassRecordId, std::move(body));
  TEncryptionData& data = *EncryptionData;
  data.Engine.reset();
  data.Engine = filePass.CreateEngine(data.Password);
  if (data.Engine->CheckPassword(data.Password)) return;
  if (data.DoOnPassword()) {
    data.Engine.reset();
    data.Engine = filePass.CreateEngine(data.Password);
    if (data.Engine->CheckPassword(data.Password)) return;
  }
  data.Engine.reset();
  RaiseXlsError(XlsErr::InvalidPassword);
}

std::unique_ptr<TBaseRecord> TXlsRecordLoader::CreateRecord(int32_t id, TBytes body, bool) {
  if (id == kBOFRecordId && body.size() >= 2 && GetUInt16At(body, 0) != 0x0600)
    RaiseXlsError(XlsErr::OldExcelVersion);
  const auto it = std::lower_bound(std::begin(kRecordClasses), std::end(kRecordClasses), id,
                                   [](const TRecordClass& c, int32_t key) { return c.Id < key; });
  if (it != std::end(kRecordClasses) && it->Id == id) return it->Creator(id, std::move(body));
  return CreateRecordFromData(id, std::move(body), XFMap);
}

std::unique_ptr<TBaseRecord> TXlsRecordLoader::LoadRecordEx(TRCX* rcx, bool inGlobals) {
  const int32_t id = Header.Id();
  RecordId = id;
  RecordOffset = headerOffset_;
  if (!MayFollow(id, previousId_)) RaiseFileValueError(u"it completes no record before it");
  previousId_ = id;
  TBytes body = ReadBody(true);
  if (id == kFilePassRecordId) {
    // Read in clear: no engine exists before it. It is not kept.
    AttachEngine(std::move(body));
    NextHeader();
    if (IsContinueId(Header.Id())) JoinContinues(nullptr);
    return nullptr;
  }
  if (id == kBoundSheetRecordId && body.size() >= 4) sheetOffsets_.push_back(GetUInt32At(body, 0));
  if (id == kXFRecordId) {
    // The XFCRC record of the file is checked against the XF bodies as they were read.
    ++XFCount;
    UpdateXFCRC(body, XFChecksum);
  }
  if (rcx) {
    rcx->Row = body.size() >= 3 ? GetUInt16At(body, 0) : 0;
    rcx->Col = 0;
    rcx->XF = 0;
    if ((IsCellRecord(id) || id == kNoteRecordId) && body.size() >= 4) rcx->Col = GetUInt16At(body, 2);
    if (IsCellRecord(id) && body.size() >= 6) {
      const int32_t xf = GetUInt16At(body, 4);
      rcx->XF = XFMap ? XFMap->GetCellXF(xf) : xf;
    }
  }
  const bool joined = JoinsContinueBodies(id, body);
  if (joined) {
    NextHeader();
    while (Header.Id() == kContinueRecordId) {
      const TBytes piece = ReadBody(false);
      body.insert(body.end(), piece.begin(), piece.end());
      NextHeader();
    }
  }
  std::unique_ptr<TBaseRecord> record = CreateRecord(id, std::move(body), inGlobals);
  if (!joined) NextHeader();
  if (IsContinueId(Header.Id())) JoinContinues(record.get());
  return record;
}

bool TXlsRecordLoader::LoadCellInto(TCellList& cells, const ICellXFMap* xfMap) {
  const int32_t id = Header.Id();
  // Older files convert their cells record by record; encrypted bodies are decoded as records.
  if (!IsBiff8() || EncryptionData->Engine || !TCellList::IsPlainCellRecord(id)) return false;
  const int64_t size = Header.GetSize();
  cellBody_.resize(size_t(size));
  RecordId = id;
  RecordOffset = headerOffset_;
  if (size > 0) file_.Read(cellBody_.data(), size);
  previousId_ = id;
  NextHeader();
  if (IsContinueId(Header.Id())) JoinContinues(nullptr);
  cells.LoadCellBody(id, cellBody_, xfMap);
  return true;
}

void TXlsRecordLoader::JoinContinues(TBaseRecord* parent) {
  do {
    const int32_t id = Header.Id();
    TBytes body = ReadBody(false);
    if (parent) {
      auto piece = std::make_unique<TContinueRecord>(id, std::move(body));
      TContinueRecord* attached = piece.get();
      parent->AddContinue(std::move(piece));
      parent = attached;
    }
    NextHeader();
  } while (IsContinueId(Header.Id()));
}

std::unique_ptr<TxBaseRecord> TXlsRecordLoader::ReadUnsupportedRecord() {
  const int32_t id = Header.Id();
  RecordId = id;
  RecordOffset = headerOffset_;
  previousId_ = id;
  TBytes body = ReadBody(false);
  std::unique_ptr<TxBaseRecord> record;
  if (id == kEOFRecordId) record = std::make_unique<TEOFRecord>(id, std::move(body));
  else if (id == kBOFRecordId) record = std::make_unique<TBOFRecord>(id, std::move(body));
  else record = std::make_unique<TxBaseRecord>(id, std::move(body));
  NextHeader();
  return record;
}

void TXlsRecordLoader::SwitchToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) {
  const int64_t offset = globals.BoundSheets.Record(sheetIndex).GetStreamOffset();
  // The header of the record at the current position has been read already.
  file_.SeekForward(offset);
  ReadHeader();
}

}  // namespace Vexilo
