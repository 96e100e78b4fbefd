/*
 * Stores, copies, measures and writes the page setup of a sheet or custom view, and fills it from
 * the records of a file. Simple values arrive through short-lived records that StorePageSetupValue
 * sorts into fields, while the printer settings stay as a record of their own. The even-page and
 * first-page texts come from a further record that finds its page setup by GUID. PrepareForSave
 * belongs before measuring and writing, because it can add records. TotalSize repeats the
 * conditions of SaveToStream, and the two must change together.
 */
#include "XlsAdapter/sheets/settings/PageSetup.h"

#include <algorithm>
#include <bit>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"
#include "XlsAdapter/sheets/settings/PageSetupRecords.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/RecordReader.h"

namespace Vexilo {

namespace {

constexpr double kMaxMargin = 49;
constexpr int32_t kMaxHeaderFooterLength = 255;
constexpr size_t kMaxRecordBody = 8224;
constexpr int64_t kHeaderFooterExtFixedSize = 42;  // header, future-record header, GUID, flags and four counts

template <class T>
std::unique_ptr<T> CopyRecord(const std::unique_ptr<T>& record, const TSheetInfo* sheetInfo) {
  // The downcast is unchecked and relies on a copy having the same class as its source.
  std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(record.get(), sheetInfo);
  return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

// A header or footer text as a record string; XlsErr 62 when it is too long for one.
TBytes HeaderFooterBytes(const std::u16string& text) {
  // The limit counts UTF-16 units, so a character outside the basic plane uses two of the 255.
  if (text.size() > size_t(kMaxHeaderFooterLength)) RaiseXlsError(XlsErr::HeaderFooterTooLong, {text, kMaxHeaderFooterLength});
  const TExcelString string = TExcelString::Create(2, text);
  TBytes bytes(static_cast<size_t>(string.TotalSize()));
  string.CopyToPtr(bytes, 0);
  return bytes;
}

// An empty text is a bare header of 4 bytes, as WriteTextRecord writes it. A text that is too long
// already raises here, while sizes are being computed.
int64_t TextRecordSize(const std::u16string& text) { return 4 + (text.empty() ? 0 : int64_t(HeaderFooterBytes(text).size())); }

void WriteTextRecord(IDataStream& stream, uint16_t id, const std::u16string& text) {
  const TBytes body = text.empty() ? TBytes() : HeaderFooterBytes(text);
  stream.WriteHeader(id, static_cast<uint16_t>(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

// The four texts of HEADERFOOTER in their order, each with its flag.
struct TExtText {
  const std::u16string* Text;
};

uint16_t ExtFlags(const THeaderAndFooter& hf) {
  return static_cast<uint16_t>((hf.DiffEvenPages ? 1 : 0) | (hf.DiffFirstPage ? 2 : 0) | (hf.ScaleWithDoc ? 4 : 0) |
                               (hf.AlignMargins ? 8 : 0));
}

// Builds the body without its 4-byte header: 38 fixed bytes with the GUID at 12, the flags at 28
// and four lengths from 30, then the texts that are not empty.
TBytes HeaderFooterExtBody(const THeaderAndFooter& hf, const TViewGuid& viewGuid) {
  const std::u16string* texts[] = {&hf.EvenHeader, &hf.EvenFooter, &hf.FirstHeader, &hf.FirstFooter};
  TBytes body(kHeaderFooterExtFixedSize - 4, 0);
  PutUInt16At(body, 0, kHeaderFooterRecordId);
  std::copy(viewGuid.begin(), viewGuid.end(), body.begin() + 12);
  PutUInt16At(body, 28, ExtFlags(hf));
  for (int i = 0; i < 4; ++i) {
    if (texts[i]->size() > size_t(kMaxHeaderFooterLength))
      RaiseXlsError(XlsErr::HeaderFooterTooLong, {*texts[i], kMaxHeaderFooterLength});
    // The length is in UTF-16 units, not bytes, and 0 tells the reader that no string follows for
    // this text.
    PutUInt16At(body, 30 + 2 * i, static_cast<uint16_t>(texts[i]->size()));
  }
  // The strings carry no offsets, so their order must match the order of the lengths and of the
  // reads in THeaderFooterExtRecord.
  for (const std::u16string* text : texts) {
    if (text->empty()) continue;
    const TBytes bytes = HeaderFooterBytes(*text);
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  return body;
}

}  // namespace

TPageSetup::TPageSetup() : Setup(TSetupRecord::CreateNew()) {}

std::unique_ptr<TPageSetup> TPageSetup::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TPageSetup>();
  copy->CopyFrom(*this, sheetInfo);
  return copy;
}

// Replaces every field, and the two records are copied, not shared, so the setups can change
// independently. A field added to the class has to be added here, or copied sheets and views lose
// it.
void TPageSetup::CopyFrom(const TPageSetup& source, const TSheetInfo* sheetInfo) {
  Setup = CopyRecord(source.Setup, sheetInfo);
  HeaderAndFooter = source.HeaderAndFooter;
  HCenter = source.HCenter;
  VCenter = source.VCenter;
  LeftMargin = source.LeftMargin;
  RightMargin = source.RightMargin;
  TopMargin = source.TopMargin;
  BottomMargin = source.BottomMargin;
  Pls = CopyRecord(source.Pls, sheetInfo);
  PrintSize = source.PrintSize;
}

// With default flags the record is left out, and even-page or first-page texts stored without
// their flag do not bring it back. ScaleWithDoc counts when it is off, because it is on by
// default.
bool TPageSetup::WritesHeaderFooterExt() const {
  const THeaderAndFooter& hf = HeaderAndFooter;
  return hf.DiffEvenPages || hf.DiffFirstPage || hf.AlignMargins || !hf.ScaleWithDoc;
}

void TPageSetup::SaveToStream(IDataStream& stream, TSaveData* saveData, const TViewGuid& viewGuid) const {
  WriteTextRecord(stream, kHeaderRecordId, HeaderAndFooter.DefaultHeader);
  WriteTextRecord(stream, kFooterRecordId, HeaderAndFooter.DefaultFooter);
  WriteBoolRecord(stream, kHCenterRecordId, HCenter);
  WriteBoolRecord(stream, kVCenterRecordId, VCenter);
  const std::pair<uint16_t, double> margins[] = {{kLeftMarginRecordId, LeftMargin},
                                                 {kRightMarginRecordId, RightMargin},
                                                 {kTopMarginRecordId, TopMargin},
                                                 {kBottomMarginRecordId, BottomMargin}};
  // A negative margin means that none is set, and its record is left out. Larger ones are capped,
  // so 60 is written as 49.
  for (const auto& [id, margin] : margins)
    if (margin >= 0) WriteDoubleRecord(stream, id, std::min(margin, kMaxMargin));
  if (Pls) Pls->SaveToStream(stream, saveData, 0);
  if (Setup) Setup->SaveToStream(stream, saveData, 0);
  if (PrintSize != -1) WriteWordRecord(stream, kPrintSizeRecordId, static_cast<uint16_t>(PrintSize));
  // This has to follow HEADER and FOOTER: reading either of those clears the two different-page
  // flags that this record sets.
  if (WritesHeaderFooterExt()) {
    const TBytes body = HeaderFooterExtBody(HeaderAndFooter, viewGuid);
    stream.WriteHeader(kHeaderFooterRecordId, static_cast<uint16_t>(body.size()));
    stream.WriteMem(body, int64_t(body.size()));
  }
}

int64_t TPageSetup::TotalSize() const {
  int64_t size = TextRecordSize(HeaderAndFooter.DefaultHeader) + TextRecordSize(HeaderAndFooter.DefaultFooter) +
                 2 * BoolRecordTotalSize;
  for (double margin : {LeftMargin, RightMargin, TopMargin, BottomMargin})
    if (margin >= 0) size += 12;
  if (Pls) size += Pls->TotalSize();
  if (Setup) size += Setup->TotalSize();
  if (PrintSize != -1) size += TWordRecord::StandardSize;
  // The body is built just to be measured. Any GUID will do, since it fills 16 bytes whatever its
  // value.
  if (WritesHeaderFooterExt()) size += 4 + int64_t(HeaderFooterExtBody(HeaderAndFooter, TViewGuid{}).size());
  return size;
}

// Makes sure that a SETUP record is written, and on request gives an unset print size the value 3.
// A print size that is already set stays; -1 stands for no record.
void TPageSetup::PrepareForSave(bool fixPrintSize) {
  if (!Setup) Setup = TSetupRecord::CreateNew();
  if (fixPrintSize && PrintSize == -1) PrintSize = 3;
}

// Splits settings too long for one record into a chain: 20000 bytes become a PLS of 8224 and
// continuations of 8224 and 3552. Empty settings give a PLS without a body.
std::unique_ptr<TPlsRecord> CreatePlsRecord(const TBytes& settings) {
  const size_t first = std::min(settings.size(), kMaxRecordBody);
  auto pls = std::make_unique<TPlsRecord>(kPlsRecordId, TBytes(settings.begin(), settings.begin() + first));
  TBaseRecord* last = pls.get();
  for (size_t at = first; at < settings.size(); at += kMaxRecordBody) {
    const size_t count = std::min(kMaxRecordBody, settings.size() - at);
    auto piece = std::make_unique<TContinueRecord>(kContinueRecordId, TBytes(settings.begin() + at, settings.begin() + at + count));
    // The pointer is taken before ownership moves into the chain, so that the next piece can be
    // hung on this one rather than on the PLS itself.
    TBaseRecord* next = piece.get();
    last->AddContinue(std::move(piece));
    last = next;
  }
  return pls;
}

void TPlsRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                               TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TPlsRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
    host.PageSetupFor(state).Pls = std::move(record);
  });
}

TPageHeaderFooterRecord::TPageHeaderFooterRecord(int32_t id, TBytes data) : TNotStorableRecord(id, std::move(data)) {
  // A record without a body is how WriteTextRecord stores an empty text, so Text stays empty
  // without a report.
  if (Body.empty()) return;
  // Some writers store an empty text as its count alone, without the option byte after it.
  if (Body.size() == 2 && Body[0] == 0 && Body[1] == 0) {
    if (TraceHandlerActive())
      ReportAndFree(std::make_unique<TFileValueMended>(
          id == kHeaderRecordId ? u"A HEADER record of 2 bytes was read as an empty text."
                                : u"A FOOTER record of 2 bytes was read as an empty text.",
          u"0"));
    return;
  }
  Text = TRecordReader(Body).ReadString(2);
}

// The casts are unchecked: the id must be one whose record class matches the accessor used in its
// case. The template instantiations below fix these pairs.
void StorePageSetupValue(TPageSetup& pageSetup, int32_t id, const TBaseRecord& record) {
  const auto flag = [&] { return static_cast<const TBoolRecord&>(record).Value; };
  const auto number = [&] { return static_cast<const TDoubleRecord&>(record).Value; };
  const auto text = [&] { return static_cast<const TPageHeaderFooterRecord&>(record).Text; };
  switch (id) {
    case kHCenterRecordId: pageSetup.HCenter = flag(); break;
    case kVCenterRecordId: pageSetup.VCenter = flag(); break;
    case kLeftMarginRecordId: pageSetup.LeftMargin = number(); break;
    case kRightMarginRecordId: pageSetup.RightMargin = number(); break;
    case kTopMarginRecordId: pageSetup.TopMargin = number(); break;
    case kBottomMarginRecordId: pageSetup.BottomMargin = number(); break;
    // The setter also clears the different-page flags, so a default text read later undoes what a
    // HEADERFOOTER record has set.
    case kHeaderRecordId: pageSetup.HeaderAndFooter.SetDefaultHeader(text()); break;
    case kFooterRecordId: pageSetup.HeaderAndFooter.SetDefaultFooter(text()); break;
    case kPrintSizeRecordId: pageSetup.PrintSize = static_cast<const TWordRecord&>(record).Value; break;
    default: break;
  }
}

template <class TBase, int32_t RecordId>
void TPageSetupValueRecord<TBase, RecordId>::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet,
                                                          TRCX* rcx, TBaseRecordLoader& loader,
                                                          TSheetLoadState& loadState) {
  // The value has to be taken before the base call, which destroys this record. Without a host
  // nothing is stored and the base call keeps the raw bytes.
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) StorePageSetupValue(host->PageSetupFor(loadState), RecordId, *this);
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

// The template's body is visible only here, so each value record needs its instantiation in this
// list, and a case in StorePageSetupValue to have any effect.
template class TPageSetupValueRecord<TBoolRecord, kHCenterRecordId>;
template class TPageSetupValueRecord<TBoolRecord, kVCenterRecordId>;
template class TPageSetupValueRecord<TMarginRecord, kLeftMarginRecordId>;
template class TPageSetupValueRecord<TMarginRecord, kRightMarginRecordId>;
template class TPageSetupValueRecord<TMarginRecord, kTopMarginRecordId>;
template class TPageSetupValueRecord<TMarginRecord, kBottomMarginRecordId>;
template class TPageSetupValueRecord<TPageHeaderFooterRecord, kHeaderRecordId>;
template class TPageSetupValueRecord<TPageHeaderFooterRecord, kFooterRecordId>;
template class TPageSetupValueRecord<TWordRecord, kPrintSizeRecordId>;

// The GUID in the body, not the view being read, picks the page setup. If no setup has that GUID,
// the record is freed without effect; in a section without a host it is kept raw.
void THeaderFooterExtRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                           TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet);
  TPageSetup* pageSetup = nullptr;
  // The GUID fills bytes 12 to 27, so a shorter body names no page setup.
  if (host && Body.size() > 27) {
    TViewGuid guid;
    std::copy(Body.begin() + 12, Body.begin() + 28, guid.begin());
    pageSetup = host->GetPageSetupForView(guid);
  }
  if (pageSetup) {
    // Read whole before anything changes: a damaged string leaves the page setup as it was.
    THeaderAndFooter hf = pageSetup->HeaderAndFooter;
    TRecordReader body(Body);
    body.Skip(28);
    const uint8_t flags = body.ReadByte();
    // Each flag is one bit, as in ExtFlags: 5 means different even pages and scaling with the
    // document.
    hf.DiffEvenPages = flags & 1;
    hf.DiffFirstPage = flags & 2;
    hf.ScaleWithDoc = flags & 4;
    hf.AlignMargins = flags & 8;
    // A body of 38 bytes or fewer has no room for a string; its flags count and the texts stay as
    // they were.
    if (Body.size() > 38) {
      body.Skip(1);
      const uint16_t evenHeader = body.ReadUInt16(), evenFooter = body.ReadUInt16();
      const uint16_t firstHeader = body.ReadUInt16(), firstFooter = body.ReadUInt16();
      // Strings are read only for a kind of page whose flag is set, and a length of 0 leaves the
      // present text alone instead of clearing it.
      if (hf.DiffEvenPages) {
        if (evenHeader > 0) hf.EvenHeader = body.ReadString(2);
        if (evenFooter > 0) hf.EvenFooter = body.ReadString(2);
      }
      if (hf.DiffFirstPage) {
        if (firstHeader > 0) hf.FirstHeader = body.ReadString(2);
        if (firstFooter > 0) hf.FirstFooter = body.ReadString(2);
      }
    }
    pageSetup->HeaderAndFooter = hf;
  }
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

}  // namespace Vexilo
