#include "XlsAdapter/sheets/settings/SortAndFilter.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"

#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"
#include "XlsAdapter/sheets/settings/CustomView.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {

int64_t OwnedRecordSize(const std::unique_ptr<TBaseRecord>& record) { return record ? record->TotalSize() : 0; }

void SaveIfAny(const std::unique_ptr<TBaseRecord>& record, IDataStream& stream, TSaveData* saveData) {
  if (record) record->SaveToStream(stream, saveData, 0);
}

// What a SORTDATA record describes: 0 the sheet's sort, 1 a table's, 2 the auto filter's, 3 a query
// table's, anything else is kept with the sheet's other records.
int32_t SortDataKind(const TxBaseRecord& record) { return (GetUInt16At(record.Data, 12) >> 3) & 7; }
constexpr size_t kSortDataKindEnd = 14;  // the future-record header and the word of the kind

// SORT: the options word, the character counts of the three key texts (one byte each), then each
// key with characters as its flags byte and characters (its count stood before), then a byte
// nothing reads. Raises what is wrong where the keys do not fit the record.
void CheckSortKeys(std::span<const uint8_t> body) {
  constexpr size_t kCountsEnd = 5;
  if (body.size() < kCountsEnd) RaiseRecordValueError(ShortBodyText(u"SORT", body.size(), kCountsEnd));
  int64_t position = kCountsEnd;
  for (size_t key = 0; key < 3; ++key) {
    const int32_t count = body[2 + key];
    if (count == 0) continue;
    std::u16string text;
    int64_t size = 0;
    ReadBiff8String(0, body, position, size, text, count, true);
    position += size;
  }
}
// An AUTOFILTER12 of a custom view: its fields up to the view's GUID and the GUID (16 bytes at 44).
constexpr size_t kAutoFilter12ViewEnd = 60;

// A kept Open XML filter column carries its column as colId="n" in its start tag (kept XML is
// written with blanks around "="); false for any other kept element (the sort state).
bool FindColumnId(const std::u16string& xml, size_t& first, size_t& last) {
  const size_t tagEnd = xml.find(u'>');
  const size_t name = xml.find(u"filterColumn");
  if (name == std::u16string::npos || name > tagEnd) return false;
  size_t at = xml.find(u"colId", name);
  if (at == std::u16string::npos || at > tagEnd) return false;
  at += 5;
  while (at < tagEnd && (xml[at] == u' ' || xml[at] == u'=')) ++at;
  if (at >= tagEnd || (xml[at] != u'"' && xml[at] != u'\'')) return false;
  first = last = at + 1;
  while (last < tagEnd && xml[last] >= u'0' && xml[last] <= u'9') ++last;
  return last > first && last - first < 6;
}

}  // namespace

void TAutoFilter::CopyFrom(const TAutoFilter& source, const TSheetInfo* sheetInfo) {
  ColumnCount = source.ColumnCount;
  Records.CopyFrom(&source.Records, sheetInfo);
  SortDataRecords.CopyFrom(&source.SortDataRecords, sheetInfo);
  FutureStorage = source.FutureStorage;
}

bool TAutoFilter::HasCriteria() const {
  if (ColumnCount < 0) return false;
  if (Records.Count() > 0) return true;
  size_t first = 0, last = 0;
  for (const std::u16string& xml : FutureStorage)
    if (FindColumnId(xml, first, last)) return true;
  return false;
}

bool TAutoFilter::HasKeptColumns() const {
  size_t first = 0, last = 0;
  return std::any_of(FutureStorage.begin(), FutureStorage.end(),
                     [&](const std::u16string& xml) { return FindColumnId(xml, first, last); });
}

std::vector<TAutoFilterCriteria> TAutoFilter::RecordCriteria() const {
  std::vector<TAutoFilterCriteria> columns;
  for (int32_t i = 0; i < Records.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(Records[i]);
    TAutoFilterCriteria criteria;
    if (record == nullptr || record->Id != kAutoFilterRecordId || !TAutoFilterCriteria::FromBody(record->Data, criteria))
      continue;
    const auto same = [&](const TAutoFilterCriteria& c) { return c.Column == criteria.Column; };
    if (std::none_of(columns.begin(), columns.end(), same)) columns.push_back(std::move(criteria));
  }
  std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.Column < b.Column; });
  return columns;
}

std::vector<TAutoFilter12Criteria> TAutoFilter::Record12Criteria() const {
  std::vector<TAutoFilter12Criteria> columns;
  for (int32_t i = 0; i < Records.Count(); ++i) {
    const auto* record = dynamic_cast<const TAutoFilter12Record*>(Records[i]);
    TAutoFilter12Criteria criteria;
    if (record == nullptr || !TAutoFilter12Criteria::FromBody(record->CriteriaBody(), criteria))
      continue;
    const auto same = [&](const TAutoFilter12Criteria& c) { return c.Column == criteria.Column; };
    if (std::none_of(columns.begin(), columns.end(), same)) columns.push_back(std::move(criteria));
  }
  return columns;
}

std::vector<int32_t> TAutoFilter::UnreadableColumns() const {
  std::vector<int32_t> columns;
  for (int32_t i = 0; i < Records.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(Records[i]);
    if (record == nullptr) continue;
    const auto* record12 = dynamic_cast<const TAutoFilter12Record*>(record);
    if (record12 == nullptr && record->Id != kAutoFilterRecordId) continue;
    TAutoFilterCriteria criteria;
    TAutoFilter12Criteria criteria12;
    const bool read = record12 ? TAutoFilter12Criteria::FromBody(record12->CriteriaBody(), criteria12)
                               : TAutoFilterCriteria::FromBody(record->Data, criteria);
    if (read) continue;
    const size_t columnAt = record12 ? 12 : 0;
    columns.push_back(record->Data.size() >= columnAt + 2 ? GetUInt16At(record->Data, columnAt) : -1);
  }
  return columns;
}

int32_t TAutoFilter::PlaceColumn(int32_t entry, int32_t at, int32_t count) {
  if (entry < at) return entry;
  if (count < 0 && entry < at - count) return -1;
  return entry + count;
}

void TAutoFilter::ArrangeColumns(int32_t at, int32_t count) {
  // AUTOFILTER: the filtered column, counted from the filter's first, is the body's first word;
  // AUTOFILTER12 has it after its 12-byte future-record header.
  for (int32_t i = Records.Count() - 1; i >= 0; --i) {
    auto* record = dynamic_cast<TxBaseRecord*>(Records[i]);
    const size_t columnAt = record && record->Id == kAutoFilter12RecordId ? 12 : 0;
    if (record == nullptr || record->Data.size() < columnAt + 2) continue;
    const int32_t entry = PlaceColumn(GetUInt16At(record->Data, columnAt), at, count);
    if (entry < 0) Records.Delete(i);
    else PutUInt16At(record->Data, columnAt, uint16_t(entry));
  }
  for (size_t i = FutureStorage.size(); i-- > 0;) {
    std::u16string& xml = FutureStorage[i];
    size_t first = 0, last = 0;
    if (!FindColumnId(xml, first, last)) continue;
    int32_t column = 0;
    for (size_t k = first; k < last; ++k) column = column * 10 + (xml[k] - u'0');
    const int32_t entry = PlaceColumn(column, at, count);
    if (entry < 0) FutureStorage.erase(FutureStorage.begin() + int64_t(i));
    else xml.replace(first, last - first, FromUtf8(std::to_string(entry)));
  }
}

void TAutoFilter::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (ColumnCount > 0) WriteWordRecord(stream, kAutoFilterInfoRecordId, static_cast<uint16_t>(ColumnCount));
  Records.SaveToStream(stream, saveData, 0);
  SortDataRecords.SaveToStream(stream, saveData, 0);
}

int64_t TAutoFilter::TotalSize() const {
  return (ColumnCount > 0 ? TWordRecord::StandardSize : 0) + Records.TotalSize() + SortDataRecords.TotalSize();
}

std::unique_ptr<TSortAndFilter> TSortAndFilter::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TSortAndFilter>();
  copy->Sort = TBaseRecord::CopyTo(Sort.get(), sheetInfo);
  copy->SortData = TBaseRecord::CopyTo(SortData.get(), sheetInfo);
  copy->FilterMode = FilterMode;
  copy->DropDownObjIds = TBaseRecord::CopyTo(DropDownObjIds.get(), sheetInfo);
  copy->AutoFilter.CopyFrom(AutoFilter, sheetInfo);
  return copy;
}

void TSortAndFilter::SaveToStream(IDataStream& stream, TSaveData* saveData, bool macroSheet) const {
  SaveIfAny(Sort, stream, saveData);
  SaveIfAny(SortData, stream, saveData);
  if (FilterMode && !macroSheet) WriteEmptyRecord(stream, kFilterModeRecordId);
  SaveIfAny(DropDownObjIds, stream, saveData);
  AutoFilter.SaveToStream(stream, saveData);
}

int64_t TSortAndFilter::TotalSize(bool macroSheet) const {
  return OwnedRecordSize(Sort) + OwnedRecordSize(SortData) + (FilterMode && !macroSheet ? 4 : 0) + OwnedRecordSize(DropDownObjIds) +
         AutoFilter.TotalSize();
}

std::unique_ptr<TQueryTableList> TQueryTableList::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TQueryTableList>();
  copy->Records.CopyFrom(&Records, sheetInfo);
  return copy;
}

void TSortRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  try {
    CheckSortKeys(Data);
  } catch (const EVexiloException& e) {
    // The sort dialog's settings are worth less than the sheet: kept as they stand, a record cut
    // short would be written back cut; it is left out, as though the sheet had never been sorted.
    const int64_t offset = loader.RecordOffset;
    const std::u16string place = AtByteText(offset);
    ReportValueMended(u"The sort settings of the SORT record" + place + u" could not be read and were left out: " +
                          DamageReason(e) + u".",
                      place.empty() ? u"SORT" : IntToString(int32_t(offset)));
    return self.reset();
  }
  LoadIntoHost<TSortRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.SortAndFilter().Sort = std::move(record);
  });
}

void TDropDownObjIdsRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                          TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TDropDownObjIdsRecord>(self, sheet, rcx, loader, loadState,
                                      [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
                                        host.SortAndFilter().DropDownObjIds = std::move(record);
                                      });
}

void TSortDataRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                    TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet);
  if (!host) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  if (Data.size() < kSortDataKindEnd) {
    // A sort state is worth less than the sheet: one whose record ends before it says what it sorts
    // is left out, as though the sheet had never been sorted.
    const int64_t offset = loader.RecordOffset;
    const std::u16string place = AtByteText(offset);
    ReportValueMended(u"The sort state of the SORTDATA record" + place + u" could not be read and was left out: " +
                          ShortBodyText(u"SORTDATA", Data.size(), kSortDataKindEnd) + u".",
                      place.empty() ? u"SORTDATA" : IntToString(int32_t(offset)));
    return self.reset();
  }
  switch (SortDataKind(*this)) {
    case 0: host->SortAndFilter().SortData = std::move(self); break;
    case 1: host->TableFeatureRecords().Add(std::move(self)); break;
    case 2: {
      TMiscRecordList& list = host->SortAndFilter().AutoFilter.SortDataRecords;
      if (list.Count() == 0 && !loadState.CustomView) list.Add(std::move(self));
      break;  // a second one, or one inside a custom view, is dropped
    }
    case 3: host->QueryTables().Records.Add(std::move(self)); break;
    default: sheet.KeepOtherRecord(std::move(self)); break;
  }
}

void TFilterModeRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                      TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) host->SortAndFilter().FilterMode = true;
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void TAutoFilterInfoRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                          TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet))
    (loadState.CustomView ? loadState.CustomView->AutoFilter : host->SortAndFilter().AutoFilter).ColumnCount = Value;
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void TAutoFilterRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                      TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TAutoFilterRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
    (state.CustomView ? state.CustomView->AutoFilter : host.SortAndFilter().AutoFilter).Records.Add(std::move(record));
  });
}

bool TAutoFilter12Record::IsForCustomView() const { return Data.size() >= 44 && GetUInt32At(Data, 40) == 0xFFFFFFFFu; }

TBytes TAutoFilter12Record::CriteriaBody() const {
  constexpr size_t kFrtHeaderSize = 12;
  TBytes body = Data;
  for (const TContinueRecord* piece = Continue.get(); piece; piece = piece->Continue.get())
    if (piece->Id == kContinueFrt12RecordId && piece->Data.size() > kFrtHeaderSize)
      body.insert(body.end(), piece->Data.begin() + kFrtHeaderSize, piece->Data.end());
  return body;
}

std::unique_ptr<TAutoFilter12Record> TAutoFilter12Record::FromBodies(std::vector<TBytes> bodies) {
  if (bodies.empty()) bodies.emplace_back();
  auto record = std::make_unique<TAutoFilter12Record>(kAutoFilter12RecordId, std::move(bodies.front()));
  TxBaseRecord* last = record.get();
  for (size_t i = 1; i < bodies.size(); ++i) {
    last->Continue = std::make_unique<TContinueRecord>(kContinueFrt12RecordId, std::move(bodies[i]));
    last = last->Continue.get();
  }
  return record;
}

void TAutoFilter12Record::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                        TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  const int64_t offset = loader.RecordOffset;
  LoadIntoHost<TAutoFilter12Record>(self, sheet, rcx, loader, loadState, [offset](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    if (!record->IsForCustomView()) {
      host.TableFeatureRecords().Add(std::move(record));
      return;
    }
    if (record->Data.size() < kAutoFilter12ViewEnd) {
      // The criteria of a custom view's filter that names no whole view are left out: the view
      // filters without them.
      const std::u16string place = offset >= 0 ? u" at byte " + IntToString(int32_t(offset)) : u"";
      ReportValueMended(u"The custom view's filter criteria of the AUTOFILTER12 record" + place +
                            u" could not be read and were left out: " +
                            ShortBodyText(u"AUTOFILTER12", record->Data.size(), kAutoFilter12ViewEnd) + u".",
                        place.empty() ? u"AUTOFILTER12" : IntToString(int32_t(offset)));
      return;
    }
    TViewGuid guid{};
    TRecordReader body(record->Data);
    body.Skip(44);
    const auto bytes = body.ReadBytes(16);
    std::copy(bytes.begin(), bytes.end(), guid.begin());
    // A record for a view the sheet does not have is not kept.
    if (TAutoFilter* filter = host.GetAutoFilterForView(guid)) filter->Records.Add(std::move(record));
  });
}

bool IsQueryTableRecordId(int32_t id) {
  return id == 0x00CD || id == 0x00DC || id == kQSIRecordId || (id >= 0x0802 && id <= 0x0807) || id == 0x080A ||
         id == 0x0864 || id == kSortDataRecordId;
}

void TQSIRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                               TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet);
  if (!host) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  TMiscRecordList& records = host->QueryTables().Records;
  records.Add(std::move(self));
  // The records that belong to the query table come next; the header of the next one tells, so the
  // first record that does not belong is left for the sheet's loop. A stream that ends reads as EOF.
  while (IsQueryTableRecordId(loader.Header.Id())) {
    std::unique_ptr<TBaseRecord> next = loader.LoadRecord(false);
    if (next) records.Add(std::move(next));
  }
}

}  // namespace Vexilo
