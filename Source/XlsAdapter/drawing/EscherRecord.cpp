/*
 * Holds a drawing as a tree of records, containers with children and atoms with bytes, and reads,
 * writes, orders and copies it. Loading can stop when the carrying record and its continuations
 * run out and go on with the next one, since LoadedSize and the last child mark the place reached.
 * Saving writes the tree depth first and needs each record fully loaded; SplitRecords walks it in
 * the same order to work out the pieces. Copying stamps each source with its copy, so that
 * children copied later find their new parent.
 */
#include "XlsAdapter/drawing/EscherRecord.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/collections/SortedFind.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

namespace {

// Bytes left from the position on, the record's attached continuations included, counted no further
// than limit: a long chain is walked only as far as a read needs.
int64_t BytesLeft(const TxBaseRecord* record, int64_t position, int64_t limit) {
  // The result is a full count only while it is below limit. With 10 bytes in the record, position
  // 4 and limit 5, the answer is 6 and no continuation is looked at; with limit 20, a continuation
  // of 30 bytes brings it to 36.
  int64_t left = record->DataSize() - position;
  for (const TxBaseRecord* piece = record->Continue.get(); piece && left < limit; piece = piece->Continue.get())
    left += piece->DataSize();
  return left;
}

// Counts the record itself, so a record without a parent has a nesting of 1.
int32_t NestingOf(const TEscherRecord* record) {
  int32_t depth = 0;
  for (const TEscherRecord* r = record; r; r = r->Parent) ++depth;
  return depth;
}

int CompareInt(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// ---- header ---------------------------------------------------------------------------------------

TEscherRecordHeader TEscherRecordHeader::Init(int32_t pre, int32_t id, int64_t length) {
  // Write narrows these fields to 16 and 32 bits without looking, so a value that does not fit has
  // to be stopped here or it would be written as another number.
  if (pre < 0 || pre > 0xFFFF || id < 0 || id > 0xFFFF)
    throw ERangeError(u"Escher record header word out of range");
  if (length < 0 || length > std::numeric_limits<int32_t>::max())
    throw ERangeError(u"Escher record length out of range");
  return {pre, id, length};
}

TEscherRecordHeader TEscherRecordHeader::Read(std::span<const uint8_t> bytes) {
  // The unsigned size is widened, not reinterpreted: 0xFFFFFFFF becomes 4294967295 and not -1.
  // Nothing is refused here; the record's constructor does that.
  return {GetUInt16At(bytes, 0), GetUInt16At(bytes, 2), int64_t(GetUInt32At(bytes, 4))};
}

void TEscherRecordHeader::Write(std::span<uint8_t> bytes) const {
  PutUInt16At(bytes, 0, uint16_t(Pre));
  PutUInt16At(bytes, 2, uint16_t(Id));
  PutUInt32At(bytes, 4, uint32_t(Size));
}

// ---- base -----------------------------------------------------------------------------------------

TEscherRecord::TEscherRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                             TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : Parent(parent), DwgCache(dwgCache), DwgGroupCache(groupCache), Pre(header.Pre), Id(header.Id) {
  // A size the tree cannot hold (beyond 31 bits) is a damaged file, not a huge allocation.
  if (header.Size < 0 || header.Size > std::numeric_limits<int32_t>::max())
    RaiseValueError(XlsErr::EscherLoadError, u"the drawing record " + RecordIdText(header.Id) +
                    u" claims more bytes than a drawing holds");
  TotalSize = int32_t(header.Size);
}

bool TEscherRecord::Loaded() const {
  // More bytes than declared means the counting itself went wrong, so it raises instead of
  // answering false, which would keep the load loop of a container running.
  if (LoadedSize > TotalSize) RaiseXlsError(XlsErr::InternalError);
  return LoadedSize == TotalSize;
}

bool TEscherRecord::WaitingClientData(int32_t& kind) const {
  kind = 0;
  return false;
}

void TEscherRecord::AssignClientData(std::unique_ptr<TBaseClientData>) {
  RaiseValueError(XlsErr::EscherLoadError, u"client data follows the drawing record " + RecordIdText(Id) +
                  u", which takes none");
}

void TEscherRecord::SaveHeader(IDataStream& stream, TBreakList& breaks) const {
  if (!Loaded()) RaiseXlsError(XlsErr::EscherNotFullyLoaded);
  std::array<uint8_t, kEscherHeaderSize> bytes{};
  // The length comes from TotalSizeNoSplit and not from TotalSize: a container adds up its
  // children at this moment, so children added or removed since loading are counted. Init refuses
  // a sum beyond 31 bits.
  TEscherRecordHeader::Init(Pre, Id, TotalSizeNoSplit() - kEscherHeaderSize).Write(bytes);
  WriteSplitBytes(stream, breaks, bytes);
}

void TEscherRecord::SaveToStream(IDataStream& stream, TSaveData*, TBreakList& breaks) const {
  SaveHeader(stream, breaks);
}

void TEscherRecord::SplitRecords(TEscherSplitState& split) const {
  // A positive PendingId means a new piece starts at this record. The bytes counted so far are
  // listed under that id, when there is a list, and the count restarts at zero; -1 keeps the next
  // record from doing it again. This must come before the header is counted, or the header would
  // fall into the piece just closed.
  if (split.PendingId > 0) {
    if (split.List) split.List->Add(split.PendingId, split.RecordSize);
    split.Total += 4;
    split.RecordSize = 0;
    split.PendingId = -1;
  }
  AddSplitSize(split, kEscherHeaderSize);
}

// Orders by id, then Pre, then size; subclasses look at contents only when all three are equal.
int TEscherRecord::CompareRec(const TEscherRecord& other) const {
  if (int c = CompareInt(Id, other.Id)) return c;
  if (int c = CompareInt(Pre, other.Pre)) return c;
  return CompareInt(TotalSize, other.TotalSize);
}

std::unique_ptr<TEscherRecord> TEscherRecord::CopyTo(const TEscherRecord* record, const TEscherCopyTarget& target) {
  return record ? record->DoCopyTo(target) : nullptr;
}

// CopiedTo is a plain pointer that owns nothing, and it counts only within the copy operation
// whose stamp it carries. Under another stamp it is cleared, so that a copy from an earlier
// operation, perhaps destroyed by now, is not returned.
TEscherRecord* TEscherRecord::GetCopiedTo(const TObjectStamp& stamp) const {
  if (CopiedStamp == stamp) return CopiedTo;
  CopiedTo = nullptr;
  return nullptr;
}

std::unique_ptr<TEscherRecord> TEscherRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = Clone();
  FinishCopy(*copy, target);
  return copy;
}

// Gives a fresh clone its place in the target: caches, parent and the note by which GetCopiedTo
// finds it. Copying the same record twice under one stamp leaves only the later copy remembered.
void TEscherRecord::FinishCopy(TEscherRecord& copy, const TEscherCopyTarget& target) const {
  copy.DwgCache = target.DwgCache;
  copy.DwgGroupCache = target.GroupCache;
  copy.Parent = nullptr;
  const TObjectStamp stamp = target.SheetInfo ? target.SheetInfo->GetObjectStamp() : TObjectStamp{};
  if (Parent) {
    // A parent copied in this operation takes the copy; a shape copied alone joins its source's parent.
    TEscherRecord* parentCopy = Parent->GetCopiedTo(stamp);
    copy.Parent = parentCopy ? static_cast<TEscherContainerRecord*>(parentCopy) : Parent;
  }
  CopiedTo = &copy;
  CopiedStamp = stamp;
}

// Climbs to the ancestor directly below the patriarch, which may be the record itself. The result
// is null for the patriarch and for a record outside its tree; without a drawing cache the record
// counts as its own root.
TEscherRecord* TEscherRecord::FindRoot() {
  if (!DwgCache) return this;
  const TEscherContainerRecord* patriarch = DwgCache->Patriarch;
  for (TEscherRecord* r = this; r; r = r->Parent)
    if (r->Parent && r->Parent == patriarch) return r;
  return nullptr;
}

TEscherContainerRecord* TEscherRecord::GetPatriarch() const { return DwgCache ? DwgCache->Patriarch : nullptr; }

// Copies the whole top-level shape around this record, even when called on a record deep inside
// it, and returns the copy of this record, not of the root. The patriarch owns the copy.
TEscherRecord* TEscherRecord::CopyDwg(int32_t rowOffset, int32_t colOffset, const TSheetInfo& sheetInfo,
                                      const IRowColSize* sizes) {
  TEscherContainerRecord* patriarch = GetPatriarch();
  TEscherRecord* root = FindRoot();
  if (!patriarch || !root) RaiseXlsError(XlsErr::EscherLoadError);
  const TEscherCopyTarget target{rowOffset, colOffset, &sheetInfo, DwgGroupCache, DwgCache, sizes};
  std::unique_ptr<TEscherRecord> copy = root->DoCopyTo(target);
  // Set again because FinishCopy may have picked a copy of the patriarch made under the same
  // stamp, while this copy joins the patriarch itself.
  copy->Parent = patriarch;
  patriarch->Children.Add(std::move(copy));
  return GetCopiedTo(sheetInfo.GetObjectStamp());
}

// ---- atom -----------------------------------------------------------------------------------------

std::unique_ptr<TEscherRecord> TEscherDataRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherDataRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherDataRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  return TEscherRecord::DoCopyTo(target);  // Clone copies the bytes
}

// Takes what is at hand and can be called again for the rest: of a body of 100 bytes with 60
// available it reads 60, and the next call puts the other 40 at offset 60. Having no bytes at all
// for a body that still needs some is an error, so a caller that resumes must bring a record
// first.
void TEscherDataRecord::Load(TEscherLoadState& state) {
  if (TotalSize == 0) return;
  const int64_t needed = int64_t(TotalSize) - LoadedSize;
  const int64_t available = BytesLeft(state.Record, state.Position, needed);
  if (available <= 0)
    RaiseValueError(XlsErr::EscherLoadError, u"the drawing record " + RecordIdText(Id) +
                    u" runs past the records that carry it");
  const int64_t n = std::min<int64_t>(available, needed);
  // The body grows with the bytes that arrive: a size read from a damaged file allocates nothing
  // the file does not hold.
  Data.reserve(size_t(LoadedSize + n));
  Data.resize(size_t(LoadedSize + n));
  ReadRecordBytesEx(state.Record, state.Position, Data, nullptr, n, LoadedSize);
  LoadedSize += int32_t(n);
}

void TEscherDataRecord::SaveToStream(IDataStream& stream, TSaveData*, TBreakList& breaks) const {
  SaveHeader(stream, breaks);
  const std::span<const uint8_t> body = BodyToWrite();
  // A reader finds the next record by the declared length, so a body of another length would shift
  // everything after it.
  if (int64_t(body.size()) != TotalSize) RaiseXlsError(XlsErr::InternalError);
  WriteSplitBytes(stream, breaks, body);
}

// Header, then body, as SaveToStream writes them; the pieces worked out here fit the stream only
// while both keep the same order.
void TEscherDataRecord::SplitRecords(TEscherSplitState& split) const {
  TEscherRecord::SplitRecords(split);
  AddSplitSize(split, TotalSize);
}

int TEscherDataRecord::CompareRec(const TEscherRecord& other) const {
  if (int c = TEscherRecord::CompareRec(other)) return c;
  const auto* atom = dynamic_cast<const TEscherDataRecord*>(&other);
  if (!atom) return 0;
  // Equal headers do not prove that both hold their bytes: a record that parses its body may have
  // freed them. Only the bytes both have are compared, and with none the records count as equal.
  const size_t n = std::min({Data.size(), atom->Data.size(), size_t(TotalSize)});
  for (size_t i = 0; i < n; ++i)
    if (Data[i] != atom->Data[i]) return Data[i] < atom->Data[i] ? -1 : 1;
  return 0;
}

// The new body counts as fully loaded; without that SaveHeader would refuse the record.
void TEscherDataRecord::SetData(TBytes data) {
  if (data.size() > size_t(std::numeric_limits<int32_t>::max())) RaiseIntOverflow();
  Data = std::move(data);
  TotalSize = int32_t(Data.size());
  LoadedSize = TotalSize;
}

// ---- list -----------------------------------------------------------------------------------------

int32_t TEscherRecordList::Add(std::unique_ptr<TEscherRecord> record) {
  items_.push_back(std::move(record));
  sorted_ = false;
  return int32_t(items_.size()) - 1;
}

void TEscherRecordList::Insert(int32_t index, std::unique_ptr<TEscherRecord> record) {
  if (index < 0 || index > GetCount()) throw ERangeError(u"List index out of bounds");
  items_.insert(items_.begin() + index, std::move(record));
}

void TEscherRecordList::Exchange(int32_t i, int32_t j) {
  // A negative index turns into a huge one in the cast, so at() throws for it as it does for one
  // past the end.
  std::swap(items_.at(size_t(i)), items_.at(size_t(j)));
  sorted_ = false;
}

// Ownership passes to the caller. The others keep their relative order, so a sorted list stays
// sorted.
std::unique_ptr<TEscherRecord> TEscherRecordList::Extract(int32_t index) {
  if (index < 0 || index >= GetCount()) throw ERangeError(u"List index out of bounds");
  std::unique_ptr<TEscherRecord> record = std::move(items_[size_t(index)]);
  items_.erase(items_.begin() + index);
  return record;
}

void TEscherRecordList::Delete(int32_t index) { Extract(index).reset(); }

void TEscherRecordList::Remove(const TEscherRecord* record) {
  const int32_t index = IndexOf(record);
  if (index >= 0) Delete(index);
}

// Looks for the very same object, not for one that compares equal.
int32_t TEscherRecordList::IndexOf(const TEscherRecord* record) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == record) return int32_t(i);
  return -1;
}

// A negative index gives the first item; an index past the end, or any index into an empty list,
// throws.
TEscherRecord* TEscherRecordList::GetItem(int32_t index) const {
  return items_.at(size_t(std::max(index, 0))).get();
}

void TEscherRecordList::Sort() {
  // Stable, so records that compare equal keep the order they had in the list.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return a->CompareRec(*b) < 0; });
  sorted_ = true;
}

// Sorts first when needed, which moves items: indexes obtained before the call may then name other
// records.
bool TEscherRecordList::Find(const TEscherRecord& record, int32_t& index) {
  if (!sorted_) Sort();
  return FindSorted(
      GetCount(), [&](int32_t at) { return items_[size_t(at)]->CompareRec(record); }, index);
}

void TEscherRecordList::SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const {
  for (const auto& record : items_)
    if (!record->LeftOutOfBinary()) record->SaveToStream(stream, saveData, breaks);
}

// Must skip the same records as SaveToStream, since a container's header declares this sum as its
// length.
int64_t TEscherRecordList::TotalSizeNoSplit() const {
  int64_t size = 0;
  for (const auto& record : items_)
    if (!record->LeftOutOfBinary()) size += record->TotalSizeNoSplit();
  return size;
}

// Appends to what the list holds. Copying a list into itself is refused because Add would grow the
// vector being walked.
void TEscherRecordList::CopyFrom(const TEscherRecordList& source, const TEscherCopyTarget& target) {
  if (&source == this) RaiseXlsError(XlsErr::InternalError);
  for (const auto& record : source.items_) Add(TEscherRecord::CopyTo(record.get(), target));
}

// ---- container ------------------------------------------------------------------------------------

TEscherContainerRecord::TEscherContainerRecord(const TEscherContainerRecord& other) : TEscherRecord(other) {}

// The copy constructor passes on only the base part, so a clone has no children; DoCopyTo adds
// them.
std::unique_ptr<TEscherRecord> TEscherContainerRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherContainerRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherContainerRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherRecord::DoCopyTo(target);
  // The copy is remembered before its children are copied, so that they find it as their parent.
  static_cast<TEscherContainerRecord&>(*copy).Children.CopyFrom(Children, target);
  return copy;
}

bool TEscherContainerRecord::HasExternRefs() const {
  for (int32_t i = 0; i < Children.GetCount(); ++i)
    if (Children.GetItem(i)->HasExternRefs()) return true;
  return false;
}

// Reads as many children as the bytes at hand allow and returns with the tree half built when they
// run out. The next call descends through the last, unfinished child at each level to the point
// where reading stopped.
void TEscherContainerRecord::Load(TEscherLoadState& state) {
  if (state.Position < 0 || state.Position > state.Record->DataSize())
    RaiseFileValueError(u"a drawing record runs past the record that carries it");
  while (!Loaded()) {
    if (BytesLeft(state.Record, state.Position, 1) <= 0) return;  // the caller brings the next record
    TEscherRecord* last = Children.Last();
    // A new header is due only when the last child is complete; otherwise the bytes that follow
    // belong to that child.
    if (!last || last->Loaded()) {
      std::array<uint8_t, kEscherHeaderSize> bytes{};
      ReadRecordBytesEx(state.Record, state.Position, bytes, state.Loader, kEscherHeaderSize, 0);
      const TEscherRecordHeader header = TEscherRecordHeader::Read(bytes);
      // A child must fit in what is left of its parent; and the nesting of a tree is bounded.
      if (header.Size > int64_t(TotalSize) - LoadedSize - kEscherHeaderSize)
        RaiseValueError(XlsErr::EscherLoadError, u"the drawing record " + RecordIdText(header.Id) +
                        u" runs past its container " +
                                                     RecordIdText(Id));
      if (NestingOf(this) >= kMaxEscherNesting)
        RaiseValueError(XlsErr::EscherLoadError, u"drawing records nest deeper than " +
                        IntToString(kMaxEscherNesting) + u" levels");
      // The child joins the list before its body is read, so a later call finds it as the last one
      // and resumes it.
      Children.Add(CreateEscherRecord(header, this, state.HeaderImage));
      last = Children.Last();
    }
    last->Load(state);
    if (last->Loaded()) {
      // Counted by the size its header declared: reading a child (a property table) may find that
      // its parts add up to another size, which the next write puts right.
      LoadedSize += kEscherHeaderSize + last->TotalSize;
      // Runs once for each child, when all its bytes are in; in a container the children have had
      // their own call by then. It may change the child's TotalSize, so it has to follow the count
      // above.
      last->AfterCreate();
    }
  }
}

void TEscherContainerRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const {
  SaveHeader(stream, breaks);
  Children.SaveToStream(stream, saveData, breaks);
}

int64_t TEscherContainerRecord::TotalSizeNoSplit() const { return kEscherHeaderSize + Children.TotalSizeNoSplit(); }

// Records arrive in file order, so only the last child can be waiting. The question goes down the
// chain of last children, and AssignClientData takes the same way to hand over the data.
bool TEscherContainerRecord::WaitingClientData(int32_t& kind) const {
  kind = 0;
  const TEscherRecord* last = Children.Last();
  return last && last->WaitingClientData(kind);
}

void TEscherContainerRecord::AssignClientData(std::unique_ptr<TBaseClientData> data) {
  LastRecord()->AssignClientData(std::move(data));
}

void TEscherContainerRecord::SplitRecords(TEscherSplitState& split) const {
  TEscherRecord::SplitRecords(split);
  for (int32_t i = 0; i < Children.GetCount(); ++i)
    if (!Children.GetItem(i)->LeftOutOfBinary()) Children.GetItem(i)->SplitRecords(split);
}

TEscherRecord* TEscherContainerRecord::LastRecord() const {
  TEscherRecord* last = Children.Last();
  if (!last) RaiseValueError(XlsErr::EscherLoadError, u"client data follows the empty container " + RecordIdText(Id));
  return last;
}

// The path is a list of 0-based child positions separated by backslashes: "2\0" is the first child
// of the third child. An empty path gives this container, and one trailing backslash changes
// nothing. Each step, the last included, must land on a container. wholePath serves only the error
// text.
TEscherContainerRecord* TEscherContainerRecord::FindByPath(std::u16string_view path, std::u16string_view wholePath) {
  TEscherContainerRecord* container = this;
  while (!path.empty()) {
    const size_t slash = path.find(u'\\');
    const std::u16string_view step = path.substr(0, slash);
    path = slash == std::u16string_view::npos ? std::u16string_view{} : path.substr(slash + 1);
    int64_t index = 0;
    // Nine digits at most keep the number within 999999999, so the cast to 32 bits below cannot
    // overflow.
    if (step.empty() || step.size() > 9) RaiseXlsError(XlsErr::ObjectPathNotFound, {std::u16string(wholePath)});
    for (char16_t c : step) {
      if (c < u'0' || c > u'9') RaiseXlsError(XlsErr::ObjectPathNotFound, {std::u16string(wholePath)});
      index = index * 10 + (c - u'0');
    }
    if (index >= container->Children.GetCount()) RaiseXlsError(XlsErr::ObjectPathNotFound, {std::u16string(wholePath)});
    auto* child = dynamic_cast<TEscherContainerRecord*>(container->Children.GetItem(int32_t(index)));
    if (!child) RaiseXlsError(XlsErr::ObjectPathNotFound, {std::u16string(wholePath)});
    container = child;
  }
  return container;
}

}  // namespace Vexilo
