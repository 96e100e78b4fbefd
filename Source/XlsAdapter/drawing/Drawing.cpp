/*
 * Holds the drawing of one sheet, or of its header images, as a tree of Escher records, and loads,
 * edits, copies and saves it. The tree under root_ owns the records; cache_ indexes them by
 * anchor, shape, client data and name, and most methods start from an index in the anchor cache.
 * Top-level objects are children of the patriarch, so adding, deleting and reordering work on its
 * child list. Loading alternates between drawing records and the OBJ or TXO records between them,
 * and saving first plans the record breaks and then writes. Creating, loading and copying need a
 * drawing group.
 */
#include "XlsAdapter/drawing/Drawing.h"

#include <algorithm>
#include <array>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/XlsErrors.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/base/EngineLimits.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/RadioButtonCache.h"
#include "XlsAdapter/drawing/SheetMeasure.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {
constexpr size_t kDrawingPrefixSize = 14;  // an HFPicture record's future-record header and flags
// Carries the overflow of a sheet drawing that is too long for one record; a header image repeats
// its own record id instead.
constexpr int32_t kContinueId = 0x003C;

// Whether the record has been read to its end, continuations included.
bool ReadToEnd(const TxBaseRecord& record, int64_t position) {
  return !record.Continue && position >= record.DataSize();
}

// The next record with its CONTINUE records; XlsErr 4 for none.
std::unique_ptr<TxBaseRecord> NextRecord(TBaseRecordLoader& loader) {
  if (loader.Eof()) RaiseFileValueError(u"the stream ends inside a drawing");
  std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
  auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
  if (!raw) RaiseFileValueError(u"a record inside a drawing cannot be read as one of its records");
  // Given up only after the cast has succeeded, so that a record of another type is still freed by
  // its first owner when the error is raised.
  record.release();
  return std::unique_ptr<TxBaseRecord>(raw);
}

// The cell anchor of the top-level object that holds the client data: an object inside a group
// counts as its group's rectangle.
bool TopLevelAnchor(const TEscherClientDataRecord& record, TClientAnchor& anchor) {
  // Up to the child of the patriarch (whose parent is the drawing's root).
  const TEscherContainerRecord* top = record.Parent;
  while (top && top->Parent && top->Parent->Parent && top->Parent->Parent->Parent) top = top->Parent;
  // A group keeps its anchor in its first child, the group's own shape container.
  if (top && !dynamic_cast<const TEscherSpContainerRecord*>(top) && top->Children.GetCount() > 0)
    top = dynamic_cast<const TEscherContainerRecord*>(top->Children.GetItem(0));
  // Null when the climb ended nowhere, or when a group's first child is not a shape container; the
  // caller then gets false.
  const auto* container = dynamic_cast<const TEscherSpContainerRecord*>(top);
  return container && container->ClientAnchor && container->ClientAnchor->GetAnchor(anchor);
}

// The client data of the record that must follow a client atom: an OBJ for kind 2, a TXO for kind 3.
std::unique_ptr<TBaseClientData> ClientDataFor(int32_t kind, int32_t recordId) {
  if (kind == 2 && recordId == kObjRecordId) return std::make_unique<TMsObj>();
  if (kind == 3 && recordId == kTXORecordId) return std::make_unique<TTXO>();
  // Any other pairing is refused, for example a TXO record where an OBJ is waited for.
  RaiseXlsError(XlsErr::UnsupportedDrawingRecord);
}
// Shape ids a drawing group counts: cluster k (from 0) holds the ids 1024 (k + 1) to 1024 (k + 2) - 1,
// for at most 65536 clusters.
constexpr int64_t kShapeIdsEnd = int64_t(0x10001) * 1024;

// The id is the first 4 bytes of the shape record, so shorter data has none. The ids accepted are
// 1 to 67109887, which is 65537 * 1024 - 1.
bool HasUsableShapeId(const TEscherSpRecord& shape) {
  if (shape.Data.size() < 4) return false;
  const int64_t id = shape.GetShapeId();
  return id > 0 && id < kShapeIdsEnd;
}

// A damaged file's shape record may hold no usable id (0, negative, past the ids a drawing group
// counts, or too short to hold one): such a shape takes the next id after the drawing's others, so
// that every save names it by an id its readers take.
void MendShapeIds(TEscherShapeCache& shapes, int32_t drawingId) {
  // The highest usable id must be known before the first new one is given, hence two passes. In
  // drawing 3 with the ids 3073, 3075 and 0, the last becomes 3076; with no usable id at all the
  // first given is 3073.
  int64_t last = int64_t(drawingId) * 1024;
  for (int32_t i = 0; i < shapes.Count(); ++i)
    if (HasUsableShapeId(*shapes.GetItem(i))) last = std::max<int64_t>(last, shapes.GetItem(i)->GetShapeId());
  for (int32_t i = 0; i < shapes.Count(); ++i) {
    TEscherSpRecord& shape = *shapes.GetItem(i);
    // When the ids are used up, the shape keeps what it has.
    if (HasUsableShapeId(shape) || last + 1 >= kShapeIdsEnd) continue;
    // Taken before the record is changed, because the report below names the old id.
    const std::u16string stored = shape.Data.size() < 4 ? u"none" : IntToString(shape.GetShapeId());
    // The id and the shape's flags, which a record cut short lacks.
    if (shape.Data.size() < 8) {
      TBytes data = shape.Data;
      // Bytes that are present stay and the rest become 0, so a shape cut off inside its flags
      // keeps the part it had.
      data.resize(8, 0);
      shape.SetData(std::move(data));
    }
    shape.SetShapeId(int32_t(++last));
    ReportValueMended(u"A shape of the id " + stored + u", which no drawing holds, was given the id " +
                          IntToString(int32_t(last)) + u".",
                      stored);
  }
}

}  // namespace

// The prefix decides how the drawing is framed: empty for a sheet drawing, 14 bytes at the start
// of each record for a header image. Loading, splitting and saving all go by its size.
TDrawing::TDrawing(bool headerImage)
    : recordId_(headerImage ? kHeaderImageRecordId : kSheetDrawingRecordId),
      prefix_(headerImage ? kDrawingPrefixSize : 0, 0),
      cache_(std::make_unique<TEscherDwgCache>()) {
  if (headerImage) {
    PutUInt16At(prefix_, 0, uint16_t(kHeaderImageRecordId));
    prefix_[12] = 1;  // sheet drawing data
  }
}

TDrawing::~TDrawing() { Clear(); }

void TDrawing::Clear() {
  // The drawing group may already be gone: records skip the upkeep of caches while they are freed.
  cache_->Destroying = true;
  // The tree goes before the cache, since its records were built with a pointer to that cache and
  // may still use it while they are freed.
  root_.reset();
  ResetCache();
}

void TDrawing::ResetCache() { cache_ = std::make_unique<TEscherDwgCache>(); }

// Builds the tree from the first record and as many following ones as it needs. The loop lets
// root_ read until it either waits for client data, is complete, or has used up the current
// record, and feeds it accordingly.
void TDrawing::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TxBaseRecord> first, TDrawingGroup* group,
                              IEmbeddedChartSource* charts, bool chartSheet) {
  if (!group) throw EAssertionFailed(u"DrawingGroup can't be null");
  // An object loads once; only Clear, or a method that calls it, makes room for another drawing.
  if (root_) RaiseFileValueError(u"a second drawing of the same sheet");
  std::unique_ptr<TxBaseRecord> current = std::move(first);
  // The state points at the record that current owns, so whenever current changes, Record and
  // Position must be set again before the next Load.
  TEscherLoadState state{current.get(), 0, &loader, chartSheet, IsHeaderImage()};
  // The first record's prefix replaces the one made by the constructor and is what SaveToStream
  // writes later.
  if (!prefix_.empty()) ReadRecordBytesEx(state.Record, state.Position, prefix_, &loader, int64_t(prefix_.size()), 0);
  std::array<uint8_t, kEscherHeaderSize> header{};
  ReadRecordBytesEx(state.Record, state.Position, header, &loader, kEscherHeaderSize, 0);
  // The root's header is read here because it has no parent container to read it; its children are
  // read by Load.
  root_ = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::Read(header), nullptr, cache_.get(),
                                                   group->GroupCache());
  while (true) {
    root_->Load(state);
    int32_t kind = 0;
    if (root_->WaitingClientData(kind)) {
      // Client data stands in a record of its own, so the drawing record before it must be used
      // up; leftover bytes would be lost.
      if (!ReadToEnd(*state.Record, state.Position))
        RaiseFileValueError(u"a shape's client data stands before the end of the record that carries it");
      std::unique_ptr<TxBaseRecord> record = NextRecord(loader);
      std::unique_ptr<TBaseClientData> data = ClientDataFor(kind, record->Id);
      data->LoadFromStream(loader, charts, std::move(record));
      // Loading client data may have run into the next piece of the drawing. It is taken out
      // before the data is handed to the tree.
      std::unique_ptr<TxBaseRecord> following = data->TakeFollowingDrawingData();
      root_->AssignClientData(std::move(data));
      if (following) {
        current = std::move(following);
        state.Record = current.get();
        state.Position = 0;
      }
      // Without such a piece the state stays at the end of the old record, and the next one is
      // fetched further down when Load can go no further.
      continue;
    }
    if (root_->Loaded()) break;
    // Only a record of the same id can carry on the drawing, so a shape tree that is still open at
    // any other record, or at the end of the stream, is an error.
    if (!ReadToEnd(*state.Record, state.Position) || loader.Eof() || loader.Header.Id() != recordId_)
      RaiseFileValueError(u"the drawing's records end before its shapes do");
    current = NextRecord(loader);
    state.Record = current.get();
    state.Position = 0;
    // Further header image records repeat the prefix. It is read past without being stored, as the
    // first one is kept.
    if (!prefix_.empty()) ReadRecordBytesEx(state.Record, state.Position, {}, &loader, int64_t(prefix_.size()), 0);
  }
  // Done first, so that the sort, the rules and the drawing group below all work with the final
  // ids. Without a drawing record the numbering starts from 0.
  MendShapeIds(*cache_->ShapeCache, cache_->Dg ? cache_->Dg->DrawingId() : 0);
  cache_->ShapeCache->Sort();
  if (cache_->Solver) cache_->Solver->ResolveAllRules();
  if (cache_->Dg) {
    std::vector<int64_t> shapeIds;
    for (int32_t i = 0; i < cache_->ShapeCache->Count(); ++i) shapeIds.push_back(cache_->ShapeCache->GetItem(i)->GetShapeId());
    // Tells the group which ids are taken.
    group->AdoptLoadedDrawing(cache_->Dg->DrawingId(), shapeIds);
  }
}

// Works in two passes over the tree: SplitRecords finds where records must break and notes it in
// breaks, then SaveToStream writes with those breaks. The tree must not change between the two. A
// drawing without a root writes nothing.
void TDrawing::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (!root_) return;
  TBreakList breaks(prefix_, stream.Position());
  // Both sizes start at the length of the prefix, 0 for a sheet drawing and 14 for a header image,
  // because the first record's prefix counts towards it.
  TEscherSplitState split{0, int64_t(prefix_.size()), int32_t(prefix_.size()),
                          IsHeaderImage() ? kHeaderImageRecordId : kContinueId, &breaks, recordId_};
  root_->SplitRecords(split);
  // The last record is closed by no break of its own, so its size is added once the split is over.
  breaks.Add(0, split.RecordSize);
  root_->SaveToStream(stream, saveData, breaks);
}

// Runs the same split as SaveToStream, only without a break list. The two starting states must
// stay alike, or the size told would differ from the size written.
int64_t TDrawing::TotalSize() const {
  if (!root_) return 0;
  TEscherSplitState split{0, int64_t(prefix_.size()), int32_t(prefix_.size()),
                          IsHeaderImage() ? kHeaderImageRecordId : kContinueId, nullptr, recordId_};
  root_->SplitRecords(split);
  return split.Total;
}

// Replaces this drawing by a copy of the whole source tree. The source must be another drawing,
// since this one is emptied first. An empty source leaves this one empty and needs no group.
void TDrawing::CopyFrom(const TDrawing& source, int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo,
                        TDrawingGroup* group) {
  Clear();
  prefix_ = source.prefix_;
  if (!source.root_) return;
  if (!group) throw EAssertionFailed(u"DrawingGroup can't be null");
  // The copy is a new drawing of the group: it needs the group's records.
  group->EnsureDwgGroup();
  // One stamp covers the whole copy, whereas MoveObjects takes a new one for each inserted block.
  sheetInfo.NextObjectStamp();
  const TEscherCopyTarget target{rowOffset, colOffset, &sheetInfo, group->GroupCache(), cache_.get()};
  std::unique_ptr<TEscherRecord> copy = TEscherRecord::CopyTo(source.root_.get(), target);
  // The cast relies on the copy having the type of its source, and a root is a container wherever
  // this class makes one.
  root_.reset(static_cast<TEscherContainerRecord*>(copy.release()));
  cache_->ShapeCache->Sort();
  // Carries over the source's highest rule id, which matters only when both drawings have rules.
  if (cache_->Solver && source.cache_->Solver) cache_->Solver->UpdateMaxRuleId(source.cache_->Solver->MaxRuleId);
}

void TDrawing::AddShapeRecord(TEscherContainerRecord& shape, int32_t shapeType, uint32_t flags) {
  // New shape ids come from the drawing record, so that record must be in the tree before any
  // shape is added.
  if (!cache_->Dg) RaiseXlsError(XlsErr::EscherLoadError);
  const int32_t id = cache_->Dg->NewShapeId();
  // The low 4 bits hold the version 2 and the bits above them the shape type: 202 gives 202 * 16 +
  // 2 = 3234, or 0xCA2. The last argument is the length of the body filled below, 4 bytes of id
  // and 4 of flags.
  auto record = std::make_unique<TEscherSpRecord>(TEscherRecordHeader::Init(shapeType << 4 | 2, 0xF00A, 8), &shape,
                                                  cache_.get(), shape.DwgGroupCache);
  TBytes body(8, 0);
  PutUInt32At(body, 0, uint32_t(id));
  PutUInt32At(body, 4, flags);
  record->SetData(std::move(body));
  shape.Children.Add(std::move(record));
}

// Drops whatever the drawing held and builds the smallest valid tree: a root with a drawing record
// and a patriarch that has only its own shape. The drawing record goes in first because
// AddShapeRecord takes ids from it.
void TDrawing::CreateEmptyDrawing(TDrawingGroup* group) {
  if (!group) throw EAssertionFailed(u"DrawingGroup can't be null");
  group->EnsureDwgGroup();
  Clear();
  TEscherDwgGroupCache* groupCache = group->GroupCache();
  // Read after Clear, which replaces the cache; a pointer taken earlier would dangle.
  TEscherDwgCache* cache = cache_.get();
  root_ = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF002, 0), nullptr, cache, groupCache);
  int32_t drawingId = 0, firstShapeId = 0;
  // The group hands out both numbers, so that no two of its drawings share an id.
  group->GetDggRecord()->NewDrawing(drawingId, firstShapeId);
  root_->Children.Add(TEscherDgRecord::CreateNew(drawingId, root_.get(), cache, groupCache, firstShapeId, 0));
  root_->Children.Add(
      std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF003, 0), root_.get(), cache, groupCache));
  // Nothing here sets the patriarch: the code counts on the group container just built having
  // entered itself in the cache.
  TEscherContainerRecord* patriarch = cache->Patriarch;
  // The patriarch's own shape: a group record of an empty rectangle, a group and patriarch shape.
  auto shape =
      std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF004, 0), patriarch, cache, groupCache);
  auto bounds = std::make_unique<TEscherSpgrRecord>(TEscherRecordHeader::Init(1, 0xF009, 16), shape.get(), cache, groupCache);
  bounds->SetData(TBytes(16, 0));
  shape->Children.Add(std::move(bounds));
  AddShapeRecord(*shape, 0, kShapeGroup | kShapePatriarch);
  // The patriarch's own shape must be its first child, the place where a group's own shape is
  // looked for.
  patriarch->Children.Add(std::move(shape));
}

// Adds a text box shape for a cell comment as the last child of the patriarch and returns its
// client data record. The record belongs to the tree, so the pointer holds only while the shape
// stays in the drawing.
TEscherClientDataRecord* TDrawing::AddNewComment(TDrawingGroup* group, const TClientAnchor& anchor) {
  if (!root_ || !cache_->Patriarch) CreateEmptyDrawing(group);
  // Taken after the possible CreateEmptyDrawing, which puts a new cache in place.
  TEscherDwgCache* cache = cache_.get();
  TEscherContainerRecord* patriarch = cache->Patriarch;
  TEscherDwgGroupCache* groupCache = patriarch->DwgGroupCache;
  auto shape =
      std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF004, 0), patriarch, cache, groupCache);
  constexpr int32_t kTextBoxShape = 202;
  AddShapeRecord(*shape, kTextBoxShape, kShapeHaveAnchor | kShapeHaveShapeType);
  shape->Children.Add(TEscherOPTRecord::CreateDefault(TDefaultOPTKind::Comment, groupCache, cache, shape.get()));
  shape->Children.Add(TEscherImageAnchorRecord::CreateFromAnchor(anchor, shape.get(), cache, groupCache));
  auto client =
      std::make_unique<TEscherClientDataRecord>(TEscherRecordHeader::Init(0, 0xF011, 0), shape.get(), cache, groupCache);
  // Kept before the move below, which leaves client null.
  TEscherClientDataRecord* result = client.get();
  client->AssignClientData(TMsObj::CreateNote(cache->MaxObjId));
  shape->Children.Add(std::move(client));
  // The box's text: a TXO with no characters yet.
  auto textBox =
      std::make_unique<TEscherClientTextBoxRecord>(TEscherRecordHeader::Init(0, 0xF00D, 0), shape.get(), cache, groupCache);
  auto txo = std::make_unique<TTXO>();
  txo->SetText(u"");
  textBox->AssignClientData(std::move(txo));
  shape->Children.Add(std::move(textBox));
  // The shape joins the drawing once it is complete, so an exception before this adds no
  // half-built object to the patriarch.
  patriarch->Children.Add(std::move(shape));
  return result;
}

int32_t TDrawing::ObjectCount() const { return cache_->AnchorCache ? cache_->AnchorCache->Count() : 0; }

// With a file, the cells linked to the buttons take part in forming the state; without one, the
// groups are only worked out from the anchors handed back by TopLevelAnchor.
void TDrawing::UpdateRadioGroups(TExcelFile* file, int32_t sheetIndex) {
  if (!cache_->RadioCache) return;
  if (file) cache_->RadioCache->UpdateFromLinkedCells(*file, sheetIndex, TopLevelAnchor);
  else cache_->RadioCache->Update(TopLevelAnchor);
}

// The list belongs to the radio cache and must not be kept across changes to the drawing. Null
// when there is no such cache.
const std::vector<TEscherClientDataRecord*>* TDrawing::RadioGroupOf(const TEscherClientDataRecord* button) {
  return cache_->RadioCache ? cache_->RadioCache->GroupButtons(button, TopLevelAnchor) : nullptr;
}

int32_t TDrawing::FindObjectByShapeId(int64_t shapeId) const {
  const TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  for (int32_t i = 0; anchors && i < anchors->Count(); ++i) {
    const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(anchors->GetItem(i)->Parent);
    if (shape && shape->SP && shape->SP->GetShapeId() == shapeId) return i;
  }
  // Negative, so index checks such as those in SwapObjects and FindObjectContainer reject it.
  return -2;
}

// An object has two places, its index in the anchor cache and its position among the patriarch's
// children. Both are exchanged together, or neither, so that index order and drawing order change
// in step.
void TDrawing::SwapObjects(int32_t a, int32_t b) {
  TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  TEscherContainerRecord* patriarch = cache_->Patriarch;
  // An index out of range does nothing. SendBackward on object 0 and BringForward on the last one
  // count on this.
  if (!anchors || !patriarch || a < 0 || b < 0 || a >= anchors->Count() || b >= anchors->Count() || a == b) return;
  TEscherRecord* rootA = anchors->GetItem(a)->FindRoot();
  TEscherRecord* rootB = anchors->GetItem(b)->FindRoot();
  const int32_t at = rootA ? patriarch->Children.IndexOf(rootA) : -1;
  const int32_t bt = rootB ? patriarch->Children.IndexOf(rootB) : -1;
  // Objects whose root is not a direct child of the patriarch cannot be reordered.
  if (at < 0 || bt < 0) return;
  anchors->Exchange(a, b);
  patriarch->Children.Exchange(at, bt);
}

void TDrawing::SendToBack(int32_t index) {
  if (index < 0 || index >= ObjectCount()) return;
  // Goes step by step so that the others keep their order: moving C back in A B C D gives A C B D,
  // then C A B D. A single swap with the first would give C B A D.
  for (int32_t i = index; i > 0; --i) SwapObjects(i, i - 1);
}

void TDrawing::BringToFront(int32_t index) {
  if (index < 0) return;
  // An index past the last object never enters the loop.
  for (int32_t i = index; i + 1 < ObjectCount(); ++i) SwapObjects(i, i + 1);
}

void TDrawing::SendBackward(int32_t index) { SwapObjects(index, index - 1); }

void TDrawing::BringForward(int32_t index) { SwapObjects(index, index + 1); }

namespace {
// Each sheet anchor of the drawing, in object order.
template <class TAction>
void ForEachAnchor(const TEscherDwgCache& cache, TAction action) {
  const TEscherAnchorCache* anchors = cache.AnchorCache.get();
  for (int32_t i = 0; anchors && i < anchors->Count(); ++i)
    if (auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(anchors->GetItem(i))) action(*anchor);
}
}  // namespace

TSheetMeasure TDrawing::Measure(const IRowColSize* sizes) { return TSheetMeasure(sizes, MaxRowIndex(), MaxColumnIndex()); }

// Counts may be negative: DeleteRange uses that to close a gap. The anchors move first, then the
// references held by the objects' client data.
void TDrawing::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                  const IRowColSize* sizes, const IChangedSheetTest* sheets) {
  TSheetMeasure measure = Measure(sizes);
  ForEachAnchor(*cache_, [&](TEscherImageAnchorRecord& anchor) {
    anchor.ArrangeInsertRange(range, rowCopies, colCopies, false, measure);
  });
  // The true says that the range lies on this drawing's own sheet; ArrangeOtherSheetInsert passes
  // false.
  if (cache_->ObjCache) cache_->ObjCache->ArrangeInsertRange(range, rowCopies, colCopies, true, sheets);
}

void TDrawing::ArrangeOtherSheetInsert(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                       const IChangedSheetTest* sheets) {
  // Changes on another sheet leave the anchors here alone; only references to that sheet can be
  // affected.
  if (cache_->ObjCache) cache_->ObjCache->ArrangeInsertRange(range, rowCopies, colCopies, false, sheets);
}

void TDrawing::ArrangeOtherSheetMove(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                     const IChangedSheetTest* sheets) {
  if (cache_->ObjCache)
    cache_->ObjCache->ArrangeMoveRange(range, destRow - range.Top, destCol - range.Left, false, sheets);
}

void TDrawing::RemoveObjectsInside(const TXlsCellRange& range) {
  TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  if (!anchors || anchors->Count() == 0) return;
  TEscherContainerRecord* patriarch = cache_->Patriarch;
  if (!patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  // From the last: removing an object takes its anchor out of the cache.
  for (int32_t i = anchors->Count(); i-- > 0;) {
    const auto* anchor = dynamic_cast<const TEscherImageAnchorRecord*>(anchors->GetItem(i));
    // AllowDelete takes the right column before the left one, unlike the order in which ranges are
    // usually written.
    if (!anchor || !anchor->AllowDelete(range.Top, range.Bottom, range.Right, range.Left)) continue;
    RemoveObjectAt(i);
  }
}

void TDrawing::RemoveObjectAt(int32_t index) {
  TEscherRecord* root = cache_->AnchorCache->GetItem(index)->FindRoot();
  TEscherContainerRecord* patriarch = cache_->Patriarch;
  // Removes the whole top-level object, so an anchor inside a group takes its group with it. A
  // root that is not a child of the patriarch is left where it is.
  if (root && patriarch->Children.IndexOf(root) >= 0) patriarch->Children.Remove(root);
}

void TDrawing::DeleteRange(const TXlsCellRange& range, int32_t rowShift, int32_t colShift, const IRowColSize* sizes,
                           const IChangedSheetTest* sheets) {
  // Objects inside go before the rest is shifted; afterwards the range would cover cells that came
  // from further on. A rowShift of 2 then acts as an insertion of -2 copies.
  RemoveObjectsInside(range);
  ArrangeInsertRange(range, -rowShift, -colShift, sizes, sheets);
}

void TDrawing::ClearRange(const TXlsCellRange& range) { RemoveObjectsInside(range); }

void TDrawing::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol, const IChangedSheetTest* sheets) {
  const int32_t rowOffset = destRow - range.Top, colOffset = destCol - range.Left;
  const TXlsCellRange dest = range.OffsetTo(destRow, destCol);
  TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  // Runs from the last, as RemoveObjectAt shortens the cache under the loop.
  for (int32_t i = anchors ? anchors->Count() : 0; i-- > 0;) {
    auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(anchors->GetItem(i));
    if (!anchor) continue;
    bool inside = false;
    // Tested before the destination, so an object that lies in both ranges, as when a block moves
    // by one row, is moved and not removed.
    if (anchor->AllowCopy(false, range, inside)) {
      anchor->ArrangeCopyRowsAndCols(rowOffset, colOffset);
    } else if (anchor->AllowDelete(dest.Top, dest.Bottom, dest.Right, dest.Left)) {
      // Overwritten by the cells that land on it.
      if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
      RemoveObjectAt(i);
    }
  }
  if (cache_->ObjCache) cache_->ObjCache->ArrangeMoveRange(range, rowOffset, colOffset, true, sheets);
}

// Gives the top-level records of the objects that AllowCopy accepts. They stay owned by this
// drawing, so the list is good only until objects are removed.
std::vector<TEscherRecord*> TDrawing::GetObjectsInRange(const TXlsCellRange& range, bool copyFixed) const {
  std::vector<TEscherRecord*> roots;
  const TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  for (int32_t i = 0; anchors && i < anchors->Count(); ++i) {
    const auto* anchor = dynamic_cast<const TEscherImageAnchorRecord*>(anchors->GetItem(i));
    bool inside = false;
    if (!anchor || !anchor->AllowCopy(copyFixed, range, inside)) continue;
    const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(anchor->Parent);
    // An anchor that passed the range test must belong to a shape with a shape record; going on
    // without one would copy a broken object.
    if (!shape || !shape->SP) RaiseCoreError(VxlErr::InternalError);
    if (TEscherRecord* root = anchors->GetItem(i)->FindRoot()) roots.push_back(root);
  }
  return roots;
}

std::vector<int32_t> TDrawing::ObjectsAnchoredInside(const TXlsCellRange& range) const {
  std::vector<int32_t> found;
  const TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  for (int32_t i = 0; anchors && i < anchors->Count(); ++i) {
    const auto* anchor = dynamic_cast<const TEscherImageAnchorRecord*>(anchors->GetItem(i));
    if (!anchor || anchor->Absolute) continue;
    // Both corners must lie within the range, edges included: for rows 2 to 5, an anchor over rows
    // 3 to 5 is found and one over rows 3 to 6 is not.
    if (range.Top <= anchor->Row1 && anchor->Row2 <= range.Bottom && range.Left <= anchor->Col1 &&
        anchor->Col2 <= range.Right)
      found.push_back(i);
  }
  return found;
}

// Shifts the anchors for an inserted block and then copies the source's objects into each inserted
// copy. The order matters: the originals are looked up where the shift has left them.
void TDrawing::MoveObjects(const TXlsCellRange& source, const TBlockInsertion& insertion, TSheetInfo& sheetInfo,
                           const IRowColSize* sizes, const IChangedSheetTest* sheets) {
  if (!root_ || !cache_->AnchorCache) return;
  const int32_t rowCopies = std::max(insertion.RowCopies, 0), colCopies = std::max(insertion.ColCopies, 0);
  const int32_t sourceRows = source.RowCount(), sourceCols = source.ColCount();
  // The source where the insertion leaves it.
  TXlsCellRange moved = source;
  // A source at rows 5 and 6, with 3 copies inserted at row 2, moves down by 3 * 2 rows and starts
  // at row 11.
  if (source.Top >= insertion.DestRow) moved = moved.OffsetTo(moved.Top + rowCopies * sourceRows, moved.Left);
  if (source.Left >= insertion.DestCol) moved = moved.OffsetTo(moved.Top, moved.Left + colCopies * sourceCols);
  const TXlsCellRange dest = source.OffsetToForInsertMode(insertion.DestRow, insertion.DestCol, insertion.InsertMode);
  // Insert modes 0 and 1 leave the anchors in place.
  if (insertion.InsertMode != 0 && insertion.InsertMode != 1)
    ArrangeInsertRange(dest, rowCopies, colCopies, sizes, sheets);
  // Copy modes 2 and 3 bring no objects along. Mode 4 also asks for the objects that AllowCopy
  // holds back unless copyFixed is set.
  if (insertion.CopyMode == 2 || insertion.CopyMode == 3) return;
  const std::vector<TEscherRecord*> originals = GetObjectsInRange(moved, insertion.CopyMode == 4);
  if (originals.empty()) return;
  // Each inserted block gets its copies, in the order of the originals.
  const auto copyAll = [&](int32_t rowOffset, int32_t colOffset) {
    sheetInfo.NextObjectStamp();
    for (TEscherRecord* original : originals) original->CopyDwg(rowOffset, colOffset, sheetInfo, sizes);
    if (cache_->Solver) {
      const TEscherCopyTarget target{dest.Top - source.Top, dest.Left - source.Left, &sheetInfo,
                                     cache_->Patriarch->DwgGroupCache, cache_.get(), sizes};
      cache_->Solver->CopyRules(target);
    }
  };
  // Offsets count from where the originals are now. With moved at row 11, dest at row 2 and 2
  // source rows, they are -9, -7 and -5, so the copies start at rows 2, 4 and 6.
  for (int32_t k = 0; k < rowCopies; ++k) copyAll(dest.Top + k * sourceRows - moved.Top, dest.Left - source.Left);
  for (int32_t k = 0; k < colCopies; ++k) copyAll(dest.Top - source.Top, dest.Left + k * sourceCols - moved.Left);
}

// Copies the objects of a range from another drawing into this one, making an empty drawing first
// when there is none. With nothing to copy it returns before that, so no needless drawing is
// created.
void TDrawing::InsertAndCopyRange(const TDrawing& source, const TXlsCellRange& range, int32_t rowOffset,
                                  int32_t colOffset, bool copyFixed, TSheetInfo& sheetInfo, TDrawingGroup* group,
                                  const IRowColSize* sizes) {
  if (!source.cache_->AnchorCache) return;
  const std::vector<TEscherRecord*> originals = source.GetObjectsInRange(range, copyFixed);
  if (originals.empty()) return;
  if (!root_) CreateEmptyDrawing(group);
  TEscherContainerRecord* patriarch = cache_->Patriarch;
  if (!patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  group->EnsureDwgGroup();
  sheetInfo.NextObjectStamp();
  const TEscherCopyTarget target{rowOffset, colOffset, &sheetInfo, group->GroupCache(), cache_.get(), sizes};
  for (const TEscherRecord* original : originals) {
    std::unique_ptr<TEscherRecord> copy = TEscherRecord::CopyTo(original, target);
    // The target names no parent, so the copy is tied to this patriarch by hand before it joins
    // its children.
    copy->Parent = patriarch;
    patriarch->Children.Add(std::move(copy));
  }
  // The copies are mended and sorted in together with the shapes already here, as after loading;
  // the rules follow once all the shapes are in place.
  MendShapeIds(*cache_->ShapeCache, cache_->Dg ? cache_->Dg->DrawingId() : 0);
  cache_->ShapeCache->Sort();
  if (cache_->Solver) cache_->Solver->CopyRules(target);
}

void TDrawing::SaveObjectCoords(const IRowColSize* sizes) {
  TSheetMeasure measure = Measure(sizes);
  ForEachAnchor(*cache_, [&](TEscherImageAnchorRecord& anchor) { anchor.SaveObjectCoords(measure); });
}

void TDrawing::RestoreObjectCoords(const IRowColSize* sizes) {
  // Measures with the sizes passed now, not with those SaveObjectCoords was given.
  TSheetMeasure measure = Measure(sizes);
  ForEachAnchor(*cache_, [&](TEscherImageAnchorRecord& anchor) { anchor.RestoreObjectCoords(measure); });
}

// True as soon as one sheet anchor has a move kind other than 0.
bool TDrawing::KeepsSizeOrPlace() const {
  bool any = false;
  ForEachAnchor(*cache_, [&](TEscherImageAnchorRecord& anchor) { any = any || anchor.GetMoveKind() != 0; });
  return any;
}

// Finds an object by one of four forms: "@" and a name, "|" and an id text, "\" and a number for
// the top-level object, or index with a path below it. The first three ignore the index passed in.
// Raises an error when nothing fits.
TEscherContainerRecord* TDrawing::FindObjectContainer(int32_t index, std::u16string_view path) const {
  const std::u16string whole(path);
  const auto notFound = [&]() -> TEscherContainerRecord* { RaiseXlsError(XlsErr::ObjectPathNotFound, {whole}); };
  if (!path.empty() && (path[0] == u'@' || path[0] == u'|')) {
    TEscherOptByNameCache* byName = cache_->OptByNameCache.get();
    TEscherOPTRecord* table = !byName ? nullptr
                              : path[0] == u'@' ? byName->FindByName(path.substr(1))
                                                : byName->FindByIdText(path.substr(1));
    if (!table || !table->Parent) return notFound();
    // The property table sits inside the shape it describes, so its parent is the object.
    return table->Parent;
  }
  if (!path.empty() && path[0] == u'\\') {
    // The first step names the top-level object, from 1.
    path.remove_prefix(1);
    const size_t slash = path.find(u'\\');
    const std::u16string_view step = path.substr(0, slash);
    int64_t number = 0;
    // A bad character makes the number negative, and it stays so: -1 * 10 + 9 is still -1. Digits
    // are taken only while the number is below 100000000, so the largest result, 999999999, fits
    // an int32_t.
    for (const char16_t c : step) number = c >= u'0' && c <= u'9' && number < 100000000 ? number * 10 + (c - u'0') : -1;
    // For "\3\1" the index becomes 2 and the path left is "1". An empty step or a 0 gives -2,
    // which the range check below turns into an error.
    index = step.empty() || number < 1 ? -2 : int32_t(number - 1);
    path = slash == std::u16string_view::npos ? std::u16string_view{} : path.substr(slash + 1);
  }
  const TEscherAnchorCache* anchors = cache_->AnchorCache.get();
  if (!anchors || index < 0 || index >= anchors->Count()) return notFound();
  auto* top = dynamic_cast<TEscherContainerRecord*>(anchors->GetItem(index)->FindRoot());
  // An object the drawing counts whose anchor stands in no shape of its patriarch is damage of the
  // drawing: said as such, with the drawing and the object, where no path was asked for. A writer
  // of the sheet adds the sheet.
  if (!top && path.empty() && whole.empty()) {
    const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(anchors->GetItem(index)->Parent);
    EVexiloXlsAdapterException e(GetXlsErrorMessage(XlsErr::EscherLoadError), int32_t(XlsErr::EscherLoadError),
                                 u"its client anchor stands outside its patriarch's tree");
    e.AddPlace(u"object " + IntToString(index + 1) + (shape ? u" \"" + shape->Label() + u"\"" : u""));
    e.AddPlace(DrawingName());
    throw e;
  }
  if (!top) return notFound();
  return top->FindByPath(path, whole);
}

std::u16string TDrawing::DrawingName() const {
  return cache_->Dg ? u"drawing " + IntToString(cache_->Dg->DrawingId()) : u"the sheet's drawing";
}

std::u16string TDrawing::FindObjectPathByName(std::u16string_view name) const {
  return cache_->OptByNameCache ? cache_->OptByNameCache->FindPathByName(name) : std::u16string();
}

void TDrawing::DeleteObject(int32_t index, std::u16string_view path) {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherContainerRecord* container = FindObjectContainer(index, path);
  // A group's own shape stands for the group.
  TEscherContainerRecord* parent = container->Parent;
  // For a group with its own shape first and then A and B, naming the own shape deletes the whole
  // group, while naming A deletes only A.
  if (parent && parent != cache_->Patriarch && parent->Children.IndexOf(container) == 0) container = parent;
  parent = container->Parent;
  if (!parent) RaiseXlsError(XlsErr::ObjectPathNotFound, {std::u16string(path)});
  parent->Children.Remove(container);
}

TEscherContainerRecord* TDrawing::FindObjectOrNull(int32_t index, std::u16string_view path) const {
  // Stands outside the try, so a drawing without a patriarch is still an error and not a plain
  // null.
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  try {
    return FindObjectContainer(index, path);
  } catch (const EVexiloException&) {
    return nullptr;
  }
}

TMsObj* TDrawing::FindControl(int32_t index, std::u16string_view path, int32_t objType) const {
  TEscherContainerRecord* container = FindObjectOrNull(index, path);
  if (!container) return nullptr;  // an object not found has no control
  // A group's first member is its own shape: the control is its data.
  for (int32_t i = 0; i < container->Children.GetCount(); ++i)
    if (auto* record = dynamic_cast<TEscherClientDataRecord*>(container->Children.GetItem(i)))
      if (auto* obj = dynamic_cast<TMsObj*>(record->ClientData()); obj && obj->GetObjType() == objType) return obj;
  return nullptr;
}

IEmbeddedChart* TDrawing::GetObjectChart(int32_t index, std::u16string_view path) const {
  TEscherContainerRecord* container = FindObjectOrNull(index, path);
  if (!container) return nullptr;
  // Searches from the last child, and the first client data met decides: if it has no chart, the
  // answer is null without looking further.
  for (int32_t i = container->Children.GetCount() - 1; i >= 0; --i)
    if (auto* record = dynamic_cast<TEscherClientDataRecord*>(container->Children.GetItem(i))) {
      auto* obj = dynamic_cast<TMsObj*>(record->ClientData());
      return obj ? obj->GetChart() : nullptr;
    }
  return nullptr;
}

int32_t TDrawing::GetControlState(int32_t index, std::u16string_view path, int32_t objType) const {
  const TMsObj* control = FindControl(index, path, objType);
  // 2 is also the answer when no control of that type is found or it has no record.
  return control && control->Record() ? control->Record()->GetCheckState() : 2;
}

bool TDrawing::SetControlState(int32_t index, std::u16string_view path, int32_t objType, int32_t state) {
  TMsObj* control = FindControl(index, path, objType);
  return control && control->Record() && control->Record()->SetCheckState(state);
}

// Goes back from a control to the record that holds it by comparing addresses, because the radio
// groups are lists of records, not of controls.
const TEscherClientDataRecord* TDrawing::ControlRecord(const TMsObj* control) const {
  const TEscherObjCache* objects = cache_->ObjCache.get();
  for (int32_t i = 0; objects && i < objects->Count(); ++i)
    if (objects->GetItem(i)->ClientData() == control) return objects->GetItem(i);
  return nullptr;
}

// Selecting a button clears the others of its group. position becomes its place in the group, from
// 1, and stays 0 when the button is being deselected or has no group.
bool TDrawing::SetRadioButtonState(int32_t index, std::u16string_view path, bool selected, int32_t& position) {
  position = 0;
  TMsObj* button = FindControl(index, path, kObjTypeRadioButton);
  if (!button || !button->Record() || !button->Record()->SetCheckState(selected ? 1 : 0)) return false;
  if (!selected) return true;
  const TEscherClientDataRecord* record = ControlRecord(button);
  const std::vector<TEscherClientDataRecord*>* group = record ? RadioGroupOf(record) : nullptr;
  for (size_t i = 0; group && i < group->size(); ++i) {
    auto* other = dynamic_cast<TMsObj*>((*group)[i]->ClientData());
    // Choosing the second of three buttons leaves the states 0, 1, 0 and sets position to 2.
    if ((*group)[i] == record) position = int32_t(i) + 1;
    else if (other && other->Record()) other->Record()->SetCheckState(0);
  }
  return true;
}

int32_t TDrawing::GetRadioButtonPosition(int32_t index, std::u16string_view path) {
  const TMsObj* button = FindControl(index, path, kObjTypeRadioButton);
  const TEscherClientDataRecord* record = button ? ControlRecord(button) : nullptr;
  const std::vector<TEscherClientDataRecord*>* group = record ? RadioGroupOf(record) : nullptr;
  for (size_t i = 0; group && i < group->size(); ++i)
    if ((*group)[i] == record) return int32_t(i) + 1;
  // Real positions start at 1, so 0 means no such button or no group.
  return 0;
}

namespace {

// The OBJ data of every object, in the order of the drawing's client data.
template <class TVisit>
void ForEachObj(const TEscherObjCache* objects, TVisit&& visit) {
  for (int32_t i = 0; objects && i < objects->Count(); ++i)
    if (auto* obj = dynamic_cast<TMsObj*>(objects->GetItem(i)->ClientData())) visit(*obj);
}

}  // namespace

void TDrawing::UpdateSheetReferences(ISheetCopyTargets& targets) {
  ForEachObj(cache_->ObjCache.get(), [&](TMsObj& obj) {
    if (obj.Record()) obj.Record()->UpdateSheetReferences(targets);
    if (obj.GetPackageChart()) obj.GetPackageChart()->UpdateSheetReferences(targets);
  });
}

// The charts stay owned by their objects; the pointers last only as long as those are in the
// drawing.
std::vector<IEmbeddedChart*> TDrawing::Charts() const {
  std::vector<IEmbeddedChart*> charts;
  ForEachObj(cache_->ObjCache.get(), [&](TMsObj& obj) {
    if (obj.GetChart()) charts.push_back(obj.GetChart());
  });
  return charts;
}

std::vector<IPackageChart*> TDrawing::PackageCharts() const {
  std::vector<IPackageChart*> charts;
  ForEachObj(cache_->ObjCache.get(), [&](TMsObj& obj) {
    if (obj.GetPackageChart()) charts.push_back(obj.GetPackageChart());
  });
  return charts;
}

// Goes through the objects in the same order and with the same test as PackageCharts, so label i
// belongs to chart i. Both must be changed together.
std::vector<std::u16string> TDrawing::PackageChartLabels() const {
  std::vector<std::u16string> labels;
  const TEscherObjCache* objects = cache_->ObjCache.get();
  for (int32_t i = 0; objects && i < objects->Count(); ++i) {
    const TEscherClientDataRecord* data = objects->GetItem(i);
    const auto* obj = dynamic_cast<const TMsObj*>(data->ClientData());
    if (!obj || !obj->GetPackageChart()) continue;
    const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(data->Parent);
    labels.push_back(shape ? shape->Label() : u"a shape");
  }
  return labels;
}

// Stops at the first match. Records that hold no client data are skipped, so test gets a real
// object each time.
bool TDrawing::AnyClientData(bool (*test)(const TBaseClientData&)) const {
  const TEscherObjCache& objects = *cache_->ObjCache;
  for (int32_t i = 0; i < objects.Count(); ++i)
    if (const TBaseClientData* data = objects.GetItem(i)->ClientData(); data && test(*data)) return true;
  return false;
}

}  // namespace Vexilo
