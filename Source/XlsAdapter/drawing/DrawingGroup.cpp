/*
 * Builds, loads and writes a drawing-group record tree. A load pulls records of one id through the
 * loader until the root container has all its bytes; a save first splits the tree over records and
 * then writes it with the break list from that pass. The two caches are passed to the records
 * created here, and the group cache's Dgg and BStore pointers show whether those records exist.
 * With a container already present, a load is refused until Clear has run.
 */
#include "XlsAdapter/drawing/DrawingGroup.h"

#include <array>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {
// The HFPicture prefix of a drawing group: the future-record header with the record's id, and the
// flags word (byte 12) saying "drawing group".
constexpr size_t kHeaderImagePrefixSize = 14;
constexpr uint8_t kDrawingGroupFlags = 2;

// For 0x0866 the prefix is 66 08, ten zero bytes, then 02 00. Any other id gets an empty prefix,
// so header_.size() is 0 and the reading code needs no separate case.
TBytes PrefixFor(int32_t recordId) {
  if (recordId != kHeaderImageRecordId) return {};
  TBytes prefix(kHeaderImagePrefixSize, 0);
  PutUInt16At(prefix, 0, uint16_t(recordId));
  prefix[12] = kDrawingGroupFlags;
  return prefix;
}
}  // namespace

TDrawingGroup::TDrawingGroup(int32_t recordId)
    : recordId_(recordId), header_(PrefixFor(recordId)), groupCache_(std::make_unique<TEscherDwgGroupCache>()) {}

TDrawingGroup::~TDrawingGroup() { Clear(); }

// The tree is freed while both caches still exist, because its records take themselves out of
// them. Destroying is raised before that, and the fresh group cache afterwards starts without Dgg
// and BStore.
void TDrawingGroup::Clear() {
  if (drawingCache_) drawingCache_->Destroying = true;
  container_.reset();
  drawingCache_.reset();
  groupCache_ = std::make_unique<TEscherDwgGroupCache>();
  adopting_ = false;
}

namespace {
template <class T>
bool HasChild(const TEscherContainerRecord& container) {
  for (int32_t i = 0; i < container.Children.GetCount(); ++i)
    if (dynamic_cast<const T*>(container.Children.GetItem(i))) return true;
  return false;
}
}  // namespace

// Only missing parts are added, so a second call inserts nothing. The positions keep the order
// group record, store, options, and std::min holds them inside a short child list.
void TDrawingGroup::EnsureDwgGroup() {
  if (!drawingCache_) drawingCache_ = std::make_unique<TEscherDwgCache>();
  TEscherDwgCache* cache = drawingCache_.get();
  TEscherDwgGroupCache* group = groupCache_.get();
  if (!container_)
    container_ = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF000, 0), nullptr, cache, group);
  TEscherContainerRecord* root = container_.get();
  if (!group->Dgg) root->Children.Insert(0, TEscherDggRecord::CreateNew(group, root, cache));
  if (!group->BStore) {
    auto store = std::make_unique<TEscherBStoreRecord>(TEscherRecordHeader::Init(0x2F, 0xF001, 0), root, cache, group);
    root->Children.Insert(std::min(1, root->Children.GetCount()), std::move(store));
  }
  if (!HasChild<TEscherOPTRecord>(*root))
    root->Children.Insert(std::min(2, root->Children.GetCount()),
                          TEscherOPTRecord::CreateDefault(TDefaultOPTKind::DrawingGroupDefault, group, cache, root));
  if (!HasChild<TEscherSplitMenuRecord>(*root))
    root->Children.Add(TEscherSplitMenuRecord::CreateDefault(group, root, cache));
  // The size in a record's header leaves out the header itself. LoadedSize is set to match, as a
  // tree made here has no bytes left to read.
  root->TotalSize = int32_t(root->TotalSizeNoSplit() - kEscherHeaderSize);
  root->LoadedSize = root->TotalSize;
}

// adopting_ stays true until Clear, so the first sheet's call makes the group and later calls
// still add their clusters to it.
void TDrawingGroup::AdoptLoadedDrawing(int32_t drawingId, const std::vector<int64_t>& shapeIds) {
  if (!container_) {
    EnsureDwgGroup();
    adopting_ = true;
  }
  if (adopting_) GetDggRecord()->AddLoadedDrawing(drawingId, shapeIds);
}

void TDrawingGroup::RemoveIfEmpty() {
  if (container_ && groupCache_->Dgg && groupCache_->Dgg->IsEmpty()) Clear();
}

void TDrawingGroup::RenumberBlips() {
  if (groupCache_->BStore) groupCache_->BStore->RenumberBlips();
}

void TDrawingGroup::LoadFromStream(TBaseRecordLoader* loader, TxBaseRecord& first) {
  if (!drawingCache_) drawingCache_ = std::make_unique<TEscherDwgCache>();
  if (container_) RaiseFileValueError(u"a second drawing group");
  const bool headerImage = recordId_ == kHeaderImageRecordId;
  TEscherLoadState state{&first, 0, loader, false, headerImage};
  ReadRecordBytesEx(state.Record, state.Position, {}, loader, int64_t(header_.size()), 0);
  std::array<uint8_t, kEscherHeaderSize> bytes{};
  ReadRecordBytesEx(state.Record, state.Position, bytes, loader, kEscherHeaderSize, 0);
  container_ = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::Read(bytes), nullptr,
                                                        drawingCache_.get(), groupCache_.get());
  // Further records of the group are read here and freed once their bytes are in the tree.
  std::unique_ptr<TBaseRecord> next;
  while (true) {
    container_->Load(state);
    if (container_->Loaded()) break;
    if (!loader || loader->Eof() || loader->Header.Id() != recordId_)
      RaiseFileValueError(u"the drawing group's records end before its drawing records do");
    std::unique_ptr<TBaseRecord> record = loader->LoadRecord(true);
    auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
    if (!raw || raw->Id != recordId_) RaiseFileValueError(u"a record of the drawing group cannot be read");
    // state.Record is a bare pointer, so `next` has to own the record while the container reads
    // from it. The record before is freed only now, when its bytes have been used up.
    next = std::move(record);
    state.Record = raw;
    state.Position = 0;
    ReadRecordBytesEx(state.Record, state.Position, {}, loader, int64_t(header_.size()), 0);
  }
  container_->AfterCreate();
}

void TDrawingGroup::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (!container_) return;
  TBreakList breaks(header_, stream.Position());
  TEscherSplitState split{0, int64_t(header_.size()), int32_t(header_.size()),
                          recordId_ == kHeaderImageRecordId ? kHeaderImageRecordId : 0x003C, &breaks, recordId_};
  container_->SplitRecords(split);
  // The record still open when the split ends has its size added here; without it the break list
  // would miss the last record.
  breaks.Add(0, split.RecordSize);
  container_->SaveToStream(stream, saveData, breaks);
}

int64_t TDrawingGroup::TotalSize() const {
  if (!container_) return 0;
  TEscherSplitState split{0, int64_t(header_.size()), int32_t(header_.size()), 0x003C, nullptr, recordId_};
  container_->SplitRecords(split);
  return split.Total;
}

}  // namespace Vexilo
