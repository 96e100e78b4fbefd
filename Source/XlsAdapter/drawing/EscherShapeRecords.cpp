/*
 * Keeps the records of a drawing's shapes linked to one another and to the caches of their
 * drawing, and finds an object from an index or a path. Anchors, shape atoms, groups and the
 * solver hook themselves up on construction and unhook on destruction. Clones come from copy
 * constructors that hook nothing, so DoCopyTo does it again once the copy has its destination's
 * parent and caches. Rules name shapes by id in their bytes and by pointer in memory. The order
 * therefore matters: ResolveAllRules needs the shapes loaded and in the shape cache, and CopyRules
 * needs them already copied in the same operation.
 */
#include "XlsAdapter/drawing/EscherShapeRecords.h"

#include <algorithm>
#include <array>

#include "Core/base/Utf.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"

namespace Vexilo {

namespace {
constexpr int32_t kSpId = 0xF00A, kSplitMenuId = 0xF11E;
// Byte offset of the first row in the anchor body, the same field GetAnchor reads at 6.
constexpr size_t kAnchorRow1 = 6;

// Gives null for a null parent and for a parent of another class. While a shape container is being
// destroyed, its children are freed after its own destructor has run, so the cast fails by then
// and they leave its links alone.
template <class T>
T* ContainerOf(TEscherContainerRecord* parent) {
  return dynamic_cast<T*>(parent);
}
}  // namespace

// ---- client anchor ---------------------------------------------------------------------------------

TEscherBaseClientAnchorRecord::TEscherBaseClientAnchorRecord(const TEscherRecordHeader& header,
                                                             TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                                                             TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  Register();
}

// Shared by the constructor and DoCopyTo, because a clone does not pass through the constructor
// above. It uses the DwgCache and Parent the record has at that moment, so both must already be
// the destination's.
void TEscherBaseClientAnchorRecord::Register() {
  if (DwgCache) DwgCache->AnchorCache->Add(this);
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(Parent)) shape->ClientAnchor = this;
}

TEscherBaseClientAnchorRecord::~TEscherBaseClientAnchorRecord() {
  // The link is cleared only if it still points here: a later anchor in the same container takes
  // over the slot, and its link must survive.
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(Parent); shape && shape->ClientAnchor == this)
    shape->ClientAnchor = nullptr;
  // When the whole drawing is being torn down the cache entry is not removed one by one.
  if (DwgCache && !DwgCache->Destroying) DwgCache->AnchorCache->Remove(this);
}

std::unique_ptr<TEscherRecord> TEscherBaseClientAnchorRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherBaseClientAnchorRecord(*this));
}

// The base call makes the clone and moves it to the target's parent and caches; registering before
// that would enter it in the source's.
std::unique_ptr<TEscherRecord> TEscherBaseClientAnchorRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  static_cast<TEscherBaseClientAnchorRecord&>(*copy).Register();
  return copy;
}

// The row as stored, counted from 0; a body under 8 bytes also gives 0, so 0 does not prove that
// there is an anchor on the first row.
int32_t TEscherBaseClientAnchorRecord::GetRow1() const {
  return Data.size() >= kAnchorRow1 + 2 ? GetUInt16At(Data, kAnchorRow1) : 0;
}

// Rows and columns are counted from 0 in the body and from 1 in the result: a stored column 4
// becomes Col1 = 5, while the offsets Dx and Dy are taken over as they are. With too short a body
// the result is false and the caller's anchor is left untouched.
bool TEscherBaseClientAnchorRecord::GetAnchor(TClientAnchor& anchor) const {
  if (Data.size() < size_t(TClientAnchor::BiffSize())) return false;
  const auto at = [&](size_t i) { return int32_t(GetUInt16At(Data, i)); };
  anchor = TClientAnchor::InitDefault();
  anchor.AnchorType = at(0) & 3;
  anchor.Col1 = at(2) + 1, anchor.Dx1 = at(4), anchor.Row1 = at(6) + 1, anchor.Dy1 = at(8);
  anchor.Col2 = at(10) + 1, anchor.Dx2 = at(12), anchor.Row2 = at(14) + 1, anchor.Dy2 = at(16);
  return true;
}

// ---- shape container -------------------------------------------------------------------------------

TEscherSpContainerRecord::TEscherSpContainerRecord(const TEscherSpContainerRecord& other)
    : TEscherContainerRecord(other) {}  // the copied children set the links again

std::unique_ptr<TEscherRecord> TEscherSpContainerRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherSpContainerRecord(*this));
}

// One direct child whose client data exists only in packages is enough to leave out the whole
// shape. A client data record may not have its object yet, hence the null test.
bool TEscherSpContainerRecord::LeftOutOfBinary() const {
  for (int32_t i = Children.GetCount() - 1; i >= 0; --i)
    if (const auto* record = dynamic_cast<const TEscherClientDataRecord*>(Children.GetItem(i)))
      if (record->ClientData() && record->ClientData()->OnlyInPackages()) return true;
  return false;
}

int32_t TEscherSpContainerRecord::GetAnchorRow() const { return ClientAnchor ? ClientAnchor->GetRow1() : 0; }

// The shape's name when it has one, otherwise text such as "shape 1025" built from its id, and "a
// shape" when there is no shape atom either.
std::u16string TEscherSpContainerRecord::Label() const {
  std::u16string name = OPT ? OPT->GetShapeName() : std::u16string();
  if (!name.empty()) return name;
  return SP ? u"shape " + FromUtf8(std::to_string(SP->GetShapeId())) : u"a shape";
}

// ---- groups ----------------------------------------------------------------------------------------

TEscherSpgrContainerRecord::TEscherSpgrContainerRecord(const TEscherRecordHeader& header,
                                                       TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                                                       TEscherDwgGroupCache* groupCache)
    : TEscherContainerRecord(header, parent, dwgCache, groupCache) {
  // The first group container created for a drawing becomes its patriarch. A parent exists before
  // its children, so nested groups find the place taken and stay ordinary groups.
  if (DwgCache && !DwgCache->Patriarch) DwgCache->Patriarch = this;
}

TEscherSpgrContainerRecord::~TEscherSpgrContainerRecord() {
  if (DwgCache && DwgCache->Patriarch == this) DwgCache->Patriarch = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherSpgrContainerRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherSpgrContainerRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherSpgrContainerRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherContainerRecord::DoCopyTo(target);
  // Only the copy of a patriarch may become one, and only in a drawing that has none. Without the
  // test on the source, copying a nested group into an empty drawing would make that group the
  // root.
  if (copy->DwgCache && !copy->DwgCache->Patriarch && DwgCache && DwgCache->Patriarch == this)
    copy->DwgCache->Patriarch = static_cast<TEscherContainerRecord*>(copy.get());
  return copy;
}

std::unique_ptr<TEscherRecord> TEscherSpgrRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherSpgrRecord(*this));
}

// Four 32-bit values in the order stored; the body must hold 16 bytes.
std::array<int32_t, 4> TEscherSpgrRecord::GetBounds() const {
  return {GetInt32At(Data, 0), GetInt32At(Data, 4), GetInt32At(Data, 8), GetInt32At(Data, 12)};
}

// ---- shape -----------------------------------------------------------------------------------------

TEscherSpRecord::TEscherSpRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                 TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  Register();
}

void TEscherSpRecord::Register() {
  if (DwgCache) DwgCache->ShapeCache->Add(this);
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(Parent)) shape->SP = this;
}

// Takes the shape out of everything that refers to it, while its data can still be read. The
// solver compares the pointer and the name cache needs the id, which is why the last step asks for
// at least 4 bytes of body.
TEscherSpRecord::~TEscherSpRecord() {
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(Parent); shape && shape->SP == this) shape->SP = nullptr;
  if (!DwgCache || DwgCache->Destroying) return;
  if (DwgCache->Dg) DwgCache->Dg->ShapeDeleted();
  if (DwgCache->Solver) DwgCache->Solver->RemoveRulesOfShape(this);
  DwgCache->ShapeCache->Remove(this);
  if (Data.size() >= 4) DwgCache->OptByNameCache->RemoveById(GetShapeId());
}

// A detached record that carries nothing but a shape id. Without parent or caches it registers
// nowhere, and destroying it changes no drawing. Its body is just 4 bytes, so it has no flags to
// ask for.
std::unique_ptr<TEscherSpRecord> TEscherSpRecord::CreateKey(int32_t shapeId) {
  auto key = std::make_unique<TEscherSpRecord>(TEscherRecordHeader::Init(2, kSpId, 4), nullptr, nullptr, nullptr);
  key->SetData(Int32ToBytes(shapeId));
  return key;
}

std::unique_ptr<TEscherRecord> TEscherSpRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherSpRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherSpRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  auto& sp = static_cast<TEscherSpRecord&>(*copy);
  sp.Register();
  // The copy still has the source's id, so it takes a new one from the destination's drawing
  // record; without such a record it keeps the old id. CopyWithShapes later writes this new id
  // into the copied rules.
  if (sp.DwgCache && sp.DwgCache->Dg) sp.SetShapeId(sp.DwgCache->Dg->NewShapeId());
  return copy;
}

// Types below 1000 are written as they stand. Higher ones are replaced in the header: 1021 goes
// out as 13, 1047 as 8, and others as 0.
void TEscherSpRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const {
  const int32_t type = GetShapeType();
  if (type < 1000) {
    TEscherDataRecord::SaveToStream(stream, saveData, breaks);
    return;
  }
  // Written as a copy, so that the record itself keeps its type and flags whatever happens.
  TEscherSpRecord written(*this);
  // If the cache were kept, the destructor of this temporary would report a deleted shape and
  // remove the real shape's name entry, as both have the same id.
  written.DwgCache = nullptr;  // a stand-in for the write: it is in no cache and leaves none
  written.Parent = nullptr;
  int32_t fileType = 0;
  if (type == 1021) fileType = 13;  // the DrawingML right arrow
  if (type == 1047) {               // the DrawingML trapezoid is the file's upside down
    fileType = 8;
    // Toggled rather than set, so that a trapezoid already flipped in memory is written unflipped.
    if (written.Data.size() >= 8) written.SetFlags(written.GetFlags() ^ kShapeFlipV);
  }
  // Only the instance changes and the version nibble stays: type 13 with version 2 gives 0xD2.
  written.Pre = (fileType << 4) | (Pre & 0xF);
  written.TEscherDataRecord::SaveToStream(stream, saveData, breaks);
}

// The body starts with the id in bytes 0-3, followed by the flags in bytes 4-7.
int32_t TEscherSpRecord::GetShapeId() const { return GetInt32At(Data, 0); }
void TEscherSpRecord::SetShapeId(int32_t id) { PutUInt32At(Data, 0, uint32_t(id)); }
uint32_t TEscherSpRecord::GetFlags() const { return GetUInt32At(Data, 4); }
void TEscherSpRecord::SetFlags(uint32_t flags) { PutUInt32At(Data, 4, flags); }

// ---- child anchor ----------------------------------------------------------------------------------

TEscherChildAnchorRecord::TEscherChildAnchorRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                                   TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  // A child anchor is known only to its shape container; unlike the client anchor it enters no
  // cache.
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(Parent)) shape->ChildAnchor = this;
}

TEscherChildAnchorRecord::~TEscherChildAnchorRecord() {
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(Parent); shape && shape->ChildAnchor == this)
    shape->ChildAnchor = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherChildAnchorRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherChildAnchorRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherChildAnchorRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  // The parent is read from the copy, so the link is set in the destination's shape and the
  // source's keeps its own anchor.
  if (auto* shape = ContainerOf<TEscherSpContainerRecord>(copy->Parent))
    shape->ChildAnchor = static_cast<TEscherChildAnchorRecord*>(copy.get());
  return copy;
}

// Fields are consecutive 32-bit values: field 2 is bytes 8-11.
int32_t TEscherChildAnchorRecord::Field(int32_t i) const { return GetInt32At(Data, size_t(i) * 4); }
void TEscherChildAnchorRecord::SetField(int32_t i, int32_t value) { PutUInt32At(Data, size_t(i) * 4, uint32_t(value)); }

// ---- solver and rules ------------------------------------------------------------------------------

TEscherSolverContainerRecord::TEscherSolverContainerRecord(const TEscherRecordHeader& header,
                                                           TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                                                           TEscherDwgGroupCache* groupCache)
    : TEscherContainerRecord(header, parent, dwgCache, groupCache) {
  if (DwgCache) {
    // A drawing has at most one solver. The error comes before the assignment, so the first solver
    // stays registered.
    if (DwgCache->Solver) RaiseXlsError(XlsErr::EscherDuplicatedSolver);
    DwgCache->Solver = this;
  }
}

TEscherSolverContainerRecord::~TEscherSolverContainerRecord() {
  if (DwgCache && DwgCache->Solver == this) DwgCache->Solver = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherSolverContainerRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherSolverContainerRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherSolverContainerRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  // Tested before anything is copied. It also refuses a copy into the solver's own drawing, where
  // CopyRules adds the rules to the existing solver instead.
  if (target.DwgCache && target.DwgCache->Solver) RaiseXlsError(XlsErr::EscherDuplicatedSolver);
  std::unique_ptr<TEscherRecord> copy = TEscherContainerRecord::DoCopyTo(target);
  auto& solver = static_cast<TEscherSolverContainerRecord&>(*copy);
  // Rule ids handed out later by the copy must continue above those of the rules it took over.
  solver.MaxRuleId = MaxRuleId;
  if (solver.DwgCache) solver.DwgCache->Solver = &solver;
  return copy;
}

void TEscherSolverContainerRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const {
  // The instance bits hold the number of children, and are brought up to date just before writing:
  // 3 rules give 0x3F.
  const_cast<TEscherSolverContainerRecord*>(this)->Pre = (Children.GetCount() << 4) | 0xF;
  TEscherContainerRecord::SaveToStream(stream, saveData, breaks);
}

// Ids advance in steps of two: after a maximum of 4 come 6 and 8.
int64_t TEscherSolverContainerRecord::NewRuleId() {
  MaxRuleId += 2;
  return MaxRuleId;
}

// Runs backwards because deleting a rule moves the later ones down. Rules that survive have had
// their reference to the shape cleared by RemoveShapeRef.
void TEscherSolverContainerRecord::RemoveRulesOfShape(const TEscherSpRecord* shape) {
  for (int32_t i = Children.GetCount() - 1; i >= 0; --i) {
    auto* rule = dynamic_cast<TRuleRecord*>(Children.GetItem(i));
    if (rule && rule->RemoveShapeRef(shape)) Children.Delete(i);
  }
}

// Turns the ids in the rules into pointers and raises the maximum rule id past those in use, so
// that NewRuleId does not repeat one. A shape missing from the cache at this time leaves its slot
// null.
void TEscherSolverContainerRecord::ResolveAllRules() {
  for (int32_t i = 0; i < Children.GetCount(); ++i) {
    auto* rule = dynamic_cast<TRuleRecord*>(Children.GetItem(i));
    if (!rule) {
      // An align rule is kept as its bytes; its rule id is taken all the same.
      const auto* atom = dynamic_cast<const TEscherDataRecord*>(Children.GetItem(i));
      if (atom && atom->Data.size() >= 4) UpdateMaxRuleId(GetUInt32At(atom->Data, 0));
      continue;
    }
    UpdateMaxRuleId(rule->RuleId());
    rule->ResolveShapes();
  }
}

void TEscherSolverContainerRecord::CopyRules(const TEscherCopyTarget& target) {
  // The count is fixed first, since CopyWithShapes appends to this same list and the loop must not
  // go on into the new copies.
  const int32_t count = Children.GetCount();
  for (int32_t i = 0; i < count; ++i)
    if (auto* rule = dynamic_cast<TRuleRecord*>(Children.GetItem(i))) rule->CopyWithShapes(target);
}

// Clears every slot that points to the shape and writes 0 as its id. The result tells the caller
// to delete the rule: it is true when the vital slot is empty afterwards, whatever emptied it.
bool TRuleRecord::RemoveShapeRef(const TEscherSpRecord* shape) {
  const std::vector<size_t> offsets = ShapeOffsets();
  // A rule that was not resolved yet may have fewer slots than offsets; the added ones are null.
  shapes_.resize(offsets.size(), nullptr);
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (shapes_[i] != shape) continue;
    shapes_[i] = nullptr;
    if (offsets[i] + 4 <= Data.size()) PutUInt32At(Data, offsets[i], 0);
  }
  return shapes_[VitalShape()] == nullptr;
}

void TRuleRecord::ResolveShapes() {
  const std::vector<size_t> offsets = ShapeOffsets();
  shapes_.assign(offsets.size(), nullptr);
  if (!DwgCache) return;
  for (size_t i = 0; i < offsets.size(); ++i) {
    // An id needs 4 bytes: one at offset 12 is read only from a body of 16 bytes or more,
    // otherwise its slot stays null.
    if (offsets[i] + 4 > Data.size()) continue;
    int32_t index = 0;
    if (DwgCache->ShapeCache->Find(index, GetUInt32At(Data, offsets[i])))
      shapes_[i] = DwgCache->ShapeCache->GetItem(index);
  }
}

// A rule is copied only if its vital shape was copied in the operation with this stamp. Other
// shapes it names may be missing from the copy; their slots become null and their ids 0.
void TRuleRecord::CopyWithShapes(const TEscherCopyTarget& target) const {
  TEscherSpRecord* vital = Shape(VitalShape());
  const TObjectStamp stamp = target.SheetInfo ? target.SheetInfo->GetObjectStamp() : TObjectStamp{};
  if (!vital || !vital->GetCopiedTo(stamp)) return;
  auto* solver = dynamic_cast<TEscherSolverContainerRecord*>(Parent);
  if (!solver) return;
  std::unique_ptr<TEscherRecord> copied = Clone();
  auto& copy = static_cast<TRuleRecord&>(*copied);
  copy.DwgCache = target.DwgCache;
  copy.DwgGroupCache = target.GroupCache;
  copy.Parent = solver;
  const std::vector<size_t> offsets = ShapeOffsets();
  // The clone brought the source's pointers along; they are dropped here and refilled with the
  // copied shapes.
  copy.shapes_.assign(offsets.size(), nullptr);
  for (size_t i = 0; i < offsets.size(); ++i) {
    TEscherSpRecord* source = Shape(i);
    auto* shape = source ? static_cast<TEscherSpRecord*>(source->GetCopiedTo(stamp)) : nullptr;
    copy.shapes_[i] = shape;
    // If shape 1025 was copied as 1030, the copied rule gets 1030 here.
    if (offsets[i] + 4 <= copy.Data.size()) PutUInt32At(copy.Data, offsets[i], shape ? uint32_t(shape->GetShapeId()) : 0);
  }
  // The first 4 bytes are the rule's own id, which must differ from the source's because both
  // rules now sit in the same solver.
  if (copy.Data.size() >= 4) PutUInt32At(copy.Data, 0, uint32_t(solver->NewRuleId()));
  solver->Children.Add(std::move(copied));
}

std::unique_ptr<TEscherRecord> TEscherConnectorRuleRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherConnectorRuleRecord(*this));
}

// ---- split-menu colours ----------------------------------------------------------------------------

std::unique_ptr<TEscherSplitMenuRecord> TEscherSplitMenuRecord::CreateDefault(TEscherDwgGroupCache* groupCache,
                                                                             TEscherContainerRecord* parent,
                                                                             TEscherDwgCache* dwgCache) {
  // Instance 4 is the number of colours, and 4 colours of 4 bytes make the 16 bytes of body. The
  // caller owns the record; the parent passed in is only a link.
  auto record = std::make_unique<TEscherSplitMenuRecord>(TEscherRecordHeader::Init(4 << 4, kSplitMenuId, 16), parent,
                                                         dwgCache, groupCache);
  TBytes body(16);
  const uint32_t colors[4] = {0x0800000D, 0x0800000C, 0x08000017, 0x100000F7};
  for (size_t i = 0; i < 4; ++i) PutUInt32At(body, 4 * i, colors[i]);
  record->SetData(std::move(body));
  return record;
}

std::unique_ptr<TEscherRecord> TEscherSplitMenuRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherSplitMenuRecord(*this));
}

// ---- object paths ----------------------------------------------------------------------------------

TEscherContainerRecord* FindObjectContainer(TEscherDwgCache& cache, int32_t index, std::u16string_view path) {
  // The path is shortened as it is read, so the full text is kept for the error message.
  const std::u16string wholePath(path);
  // Raises the error and does not come back; the pointer return type only lets callers write
  // "return notFound()".
  const auto notFound = [&]() -> TEscherContainerRecord* { RaiseXlsError(XlsErr::ObjectPathNotFound, {wholePath}); };
  if (!path.empty() && path[0] == u'\\') {
    // "\n\...": the n-th top-level object (1-based), then child indexes.
    path.remove_prefix(1);
    const size_t slash = path.find(u'\\');
    const std::u16string_view first = path.substr(0, slash);
    path = slash == std::u16string_view::npos ? std::u16string_view{} : path.substr(slash + 1);
    // Stays negative when the first step is empty, too long or not a number, and so ends in the
    // range check below.
    index = -2;
    // Nine digits at most keep the sum within 32 bits. For "\3\0\1" the first step gives index 2
    // and "0\1" is left for FindByPath; "\0" gives -1 and is not found.
    if (!first.empty() && first.size() <= 9 &&
        std::all_of(first.begin(), first.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      index = 0;
      for (char16_t c : first) index = index * 10 + (c - u'0');
      --index;
    }
  } else if (!path.empty() && (path[0] == u'@' || path[0] == u'|')) {
    // Everything after the sign is the name or the id, so no child steps can follow. The lookup
    // yields the shape's property table, whose parent is the container wanted.
    TEscherOPTRecord* table = path[0] == u'@' ? cache.OptByNameCache->FindByName(path.substr(1))
                                              : cache.OptByNameCache->FindByIdText(path.substr(1));
    if (!table || !table->Parent) return notFound();
    return table->Parent;
  }
  // Reached with the caller's index for an empty path or one without a special first character, or
  // with the index from the first step. It counts client anchors in the order of the anchor cache.
  if (index < 0 || index >= cache.AnchorCache->Count()) return notFound();
  // FindRoot climbs from the anchor to the child of the patriarch, so an anchor inside a shape
  // leads to its top-level object. The cast also turns a null root, or one that is no container,
  // into not found.
  auto* root = dynamic_cast<TEscherContainerRecord*>(cache.AnchorCache->GetItem(index)->FindRoot());
  if (!root) return notFound();
  return root->FindByPath(path, wholePath);
}

}  // namespace Vexilo
