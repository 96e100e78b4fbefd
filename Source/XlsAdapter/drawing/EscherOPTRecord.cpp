/*
 * Keeps the property table of a drawing object in memory, reading it from its binary record and
 * writing it back. Parse turns the bytes into typed values keyed by id: plain numbers, references
 * to pictures in a shared store, or blocks of data; BuildPropertyData does the reverse. A change
 * to which values exist, or to their size, has to end in UpdateHeader, because the writer relies
 * on the count and size kept there. Picture values hold counted references and the table is listed
 * in the drawing's caches, so adding, replacing, copying and destroying must keep both in step.
 */
#include "XlsAdapter/drawing/EscherOPTRecord.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Core/base/VexiloException.h"
#include "Core/colors/ColorContext.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/HyperLink.h"
#include "Core/collections/UDictionary.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/drawing/BlipFromImage.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

namespace {

constexpr int32_t kOPTId = 0xF00B;
// An entry is a 16-bit word (the id and two flag bits) followed by a 32-bit value. The data blocks
// start after the last entry, so a table of 2 entries has its first block at byte 12.
constexpr int32_t kEntrySize = 6;
constexpr uint16_t kBlipBit = 0x4000, kComplexBit = 0x8000, kIdMask = 0x3FFF;

// Properties whose complex data is an array: its length comes from the array's own header (element
// count times element size, plus the 6-byte header), as some writers give the length without the
// header. 342 (the directions of the connection sites) is such an array too.
constexpr int32_t kArrayProperties[] = {325, 326, 337, 338, 341, 342, 343, 407, 463, 899, 928, 1284, 1288, 1359, 1423, 1487, 1551};

// Decides whether Parse may trust the length in the entry or has to work it out from the header of
// the data.
bool IsArrayProperty(int32_t id) {
  return std::find(std::begin(kArrayProperties), std::end(kArrayProperties), id) != std::end(kArrayProperties);
}

const char16_t* KindName(TEscherSubRecordValueType kind) {
  switch (kind) {
    case TEscherSubRecordValueType::Number: return u"Number";
    case TEscherSubRecordValueType::BSE: return u"BSE";
    case TEscherSubRecordValueType::ComplexData: return u"ComplexData";
    case TEscherSubRecordValueType::EmptyBlip: return u"EmptyBlip";
    default: return u"Empty";
  }
}

// Marked noreturn so that the getters below can raise first and then return their member without a
// second path.
[[noreturn]] void RaiseWrongKind(TEscherSubRecordValueType kind, TEscherSubRecordValueType wanted) {
  RaiseCoreError(VxlErr::IncompatibleTypes, {std::u16string(KindName(kind)), std::u16string(KindName(wanted))});
}

struct TDefaultProperty {
  int32_t Id;
  uint32_t Value;
};
struct TDefaultTable {
  TDefaultOPTKind Kind;
  std::vector<TDefaultProperty> Properties;
};

// The properties new objects of each kind start with.
const std::vector<TDefaultTable>& DefaultTables() {
  // Built once, on the first call. In flag entries the upper 16 bits say which of the lower 16 are
  // stated: for 0xBF, 0x80008 states bit 3 and turns it on, while 0x80000 would state it as off.
  static const std::vector<TDefaultTable> tables = {
      {TDefaultOPTKind::Comment,
       {{0x80, 0}, {0xBF, 0x80008}, {0x158, 0}, {0x181, 0x8000050}, {0x183, 0x8000050}, {0x1BF, 0x110010}, {0x201, 0},
        {0x23F, 0x30003}, {0x3BF, 0xA0002}}},
      {TDefaultOPTKind::Shape,
       {{0xBF, 0x80008}, {0x181, 0x8000050}, {0x183, 0x8000050}, {0x1BF, 0x110010}, {0x1C0, 0}, {0x201, 0}}},
      {TDefaultOPTKind::Group, {{0x4, 0}, {0x7F, 0x40004}, {0x3BF, 0}}},
      {TDefaultOPTKind::DrawingGroupDefault, {{0xBF, 0x80008}, {0x181, 0x8000009}, {0x1C0, 0x8000040}}},
      {TDefaultOPTKind::AutoFilter, {{0x7F, 0x1040104}, {0xBF, 0x80008}, {0x1FF, 0x80000}, {0x3BF, 0x20000}}},
      {TDefaultOPTKind::CheckBox,
       {{0x7F, 0x1000100}, {0x80, 0}, {0x85, 1}, {0x8B, 2}, {0xBF, 0x1A0008}, {0x17F, 0x290029}, {0x181, 0x8000041},
        {0x1BF, 0x100000}, {0x1C0, 0x8000040}, {0x1FF, 0x80000}}},
      {TDefaultOPTKind::Button,
       {{0x7F, 0x1000100}, {0x80, 0}, {0x85, 1}, {0x8B, 2}, {0xBF, 0x1A0008}, {0x181, 0x8000043}, {0x183, 0x8000043},
        {0x1BF, 0x110011}, {0x1C0, 0x8000040}, {0x3BF, 0x80008}}},
      {TDefaultOPTKind::GroupBox,
       {{0x7F, 0x1000100}, {0x80, 0}, {0x85, 1}, {0x8B, 2}, {0xBF, 0x1A0008}, {0x1BF, 0x100000}, {0x1C0, 0x8000040},
        {0x1FF, 0x80008}}},
      {TDefaultOPTKind::ComboBox, {{0x7F, 0x1000100}, {0x85, 1}, {0xBF, 0x80008}, {0x1C0, 0x8000040}, {0x1FF, 0x80000}}},
      {TDefaultOPTKind::ListBox, {{0x7F, 0x1000100}, {0xBF, 0x80008}, {0x1C0, 0x8000040}, {0x1FF, 0x80000}}},
      {TDefaultOPTKind::Label,
       {{0x7F, 0x1000100}, {0x80, 0}, {0x85, 1}, {0x8B, 2}, {0xBF, 0x1A0008}, {0x181, 0x8000041}, {0x1BF, 0x100000},
        {0x1C0, 0x8000040}, {0x1FF, 0x80000}}},
      {TDefaultOPTKind::Spinner, {{0x7F, 0x1040104}, {0xBF, 0x80008}, {0x1C0, 0x8000040}}},
      {TDefaultOPTKind::Chart,
       {{0x7F, 0x1040104}, {0xBF, 0x80008}, {0x181, 0x800004E}, {0x1BF, 0x100010}, {0x3BF, 0x20000}}},
  };
  return tables;
}

}  // namespace

// Raises when the value is of another kind, so a caller cannot mistake the unused Number of a
// picture or data block for a real 0.
int32_t TEscherSubRecordValue::GetNumber() const {
  if (Kind != TEscherSubRecordValueType::Number) RaiseWrongKind(Kind, TEscherSubRecordValueType::Number);
  return Number;
}

const TBytes& TEscherSubRecordValue::GetComplexData() const {
  if (Kind != TEscherSubRecordValueType::ComplexData) RaiseWrongKind(Kind, TEscherSubRecordValueType::ComplexData);
  return Complex;
}

// Can return null even for a BSE value: Parse leaves the pointer empty when the number it read has
// no entry in the store.
TEscherBSERecord* TEscherSubRecordValue::GetBSE() const {
  if (Kind != TEscherSubRecordValueType::BSE) RaiseWrongKind(Kind, TEscherSubRecordValueType::BSE);
  return Bse;
}

// ---- life --------------------------------------------------------------------------------------------

TEscherOPTRecord::TEscherOPTRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                   TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  // The newest table becomes the one the shape points to, replacing an earlier pointer; the
  // destructor therefore checks that the shape still points here before clearing it.
  if (auto* shape = dynamic_cast<TEscherSpContainerRecord*>(parent)) shape->OPT = this;
}

// Leaves values_ and blipIds_ empty on purpose: their picture pointers are counted references,
// which a plain copy would not count. DoCopyTo fills them in and takes the references.
TEscherOPTRecord::TEscherOPTRecord(const TEscherOPTRecord& other)
    : TEscherDataRecord(other), PictureDefaults(other.PictureDefaults), SortKey(other.SortKey),
      PictureIndex(other.PictureIndex), Kept(other.Kept) {}

TEscherOPTRecord::~TEscherOPTRecord() {
  if (auto* shape = dynamic_cast<TEscherSpContainerRecord*>(Parent); shape && shape->OPT == this) shape->OPT = nullptr;
  // While the whole drawing is being torn down, the store entries and the caches are left alone,
  // as they may go before this record does.
  if (DwgCache && DwgCache->Destroying) return;
  // Gives back one reference for each picture property. An id whose picture was never found in the
  // store has a null pointer and holds none.
  for (const int32_t id : blipIds_) {
    const auto it = values_.find(id);
    if (it != values_.end() && it->second.Bse) it->second.Bse->Release();
  }
  if (!DwgCache) return;
  if (HasBlips()) DwgCache->OPTCache->Remove(this);
  DwgCache->OptByNameCache->Forget(this);
}

// Writes the defaults as a record body and sends it through AfterCreate, so that a new table is
// built by the same code as a loaded one. A kind without a table of defaults raises an internal
// error.
std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateDefault(TDefaultOPTKind kind, TEscherDwgGroupCache* groupCache,
                                                                   TEscherDwgCache* dwgCache,
                                                                   TEscherContainerRecord* parent) {
  const auto& tables = DefaultTables();
  const auto table = std::find_if(tables.begin(), tables.end(), [&](const TDefaultTable& t) { return t.Kind == kind; });
  if (table == tables.end()) RaiseXlsError(XlsErr::InternalError);
  const size_t count = table->Properties.size();
  TBytes body(count * kEntrySize);
  for (size_t i = 0; i < count; ++i) {
    PutUInt16At(body, i * kEntrySize, uint16_t(table->Properties[i].Id));
    PutUInt32At(body, i * kEntrySize + 2, table->Properties[i].Value);
  }
  // The number of entries sits above the low four bits of the header word: the 3 entries of Group
  // give 0x33 with a body of 18 bytes. Parse takes its count from there, so it has to match the
  // body.
  auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader::Init(int32_t(count) << 4 | 3, kOPTId, 0), parent,
                                                dwgCache, groupCache);
  opt->SetData(std::move(body));
  opt->AfterCreate();
  return opt;
}

// Starts from two flag entries, adds the picture as property 0x104, and then writes only the
// settings that differ from what a missing property already means. The group cache must have a
// picture store.
std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateImageOPT(
    TEscherDwgGroupCache* groupCache, TEscherDwgCache* dwgCache, TEscherContainerRecord* parent,
    std::span<const uint8_t> image, TXlsImgType kind, const TBaseImageProperties* properties,
    std::u16string_view shapeName) {
  TBytes body(2 * kEntrySize);
  PutUInt16At(body, 0, 0x1BF);
  PutUInt32At(body, 2, 0x10000);
  PutUInt16At(body, kEntrySize, 0x3BF);
  PutUInt32At(body, kEntrySize + 2, 0x80000);
  auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader::Init(2 << 4 | 3, kOPTId, 0), parent, dwgCache,
                                                groupCache);
  opt->SetData(std::move(body));
  opt->AfterCreate();
  // AddBlip takes a reference on the store entry and AdoptBlip hands that same reference to
  // property 0x104. Taking another one here would keep the entry counted after this table is gone.
  const int32_t position = opt->AddBlip(image, kind);
  opt->AdoptBlip(0x104, static_cast<TEscherBSERecord*>(groupCache->BStore->Children.GetItem(position)));
  // From here on a missing 0x7F or 0x33F reads as true, which is why only a false aspect lock or
  // relative resize is written further down.
  opt->PictureDefaults = true;
  if (properties) opt->SetImageFileName(properties->GetFileName());
  opt->SetShapeName(shapeName);
  if (!properties) return opt;
  // A picture linked to its file names the file and says so; one that came without a picture of its
  // own (the store holds a placeholder) says its picture is not to be written.
  const IFillStyle& fill = properties->GetPictureFill();
  const auto* blipFill = fill ? fill->As<TBlipFill>() : nullptr;
  if (const TBlip* blip = blipFill ? blipFill->GetBlip().get() : nullptr; blip && !blip->GetLink().empty()) {
    // Overrides the file name set above: for a linked picture the link is the name that counts.
    opt->SetImageFileName(blip->GetLink());
    // A link containing "://" is flagged as an address, any other as a file name.
    const bool address = blip->GetLink().find(u"://") != std::u16string::npos;
    opt->SetPictureFlags(kPictureLinkedToFile | (address ? kPictureNameIsAddress : kPictureNameIsFile) |
                         (blip->GetData().empty() ? kPictureNotSaved : 0));
  }
  opt->SetTransparentColor(properties->GetTransparentColor());
  opt->SetBrightness(properties->GetBrightness());
  opt->SetContrast(properties->GetContrast());
  opt->SetGamma(properties->GetGamma());
  if (!properties->GetPreferRelativeResize()) opt->SetPreferRelativeResize(false);
  if (!properties->GetLockAspectRatio()) opt->SetLockAspectRatio(false);
  if (properties->GetBiLevel()) opt->SetBiLevel(true);
  if (properties->GetGrayscale()) opt->SetGrayscale(true);
  opt->SetCropArea(properties->GetCropArea());
  return opt;
}

// The clone carries no properties yet, see the copy constructor.
std::unique_ptr<TEscherRecord> TEscherOPTRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherOPTRecord(*this));
}

// ---- parsing and writing -----------------------------------------------------------------------------

void TEscherOPTRecord::AfterCreate() {
  // The raw bytes are taken out of Data, since after parsing values_ is the only source of the
  // table.
  TBytes body = std::move(Data);
  Data = TBytes();
  Parse(body);
  // Repeated ids collapse into one value, so the count and size that were read may be too large.
  // With 3 entries of which two share an id, the header is brought down to 2 entries and 12 bytes.
  UpdateHeader();
  LoadedSize = TotalSize;
  if (DwgCache) {
    // Has to follow Parse, as the name under which the table is listed is itself one of the
    // properties.
    DwgCache->OptByNameCache->AddByName(this);
    DwgCache->OptByNameCache->AddById(this);
  }
}

void TEscherOPTRecord::Parse(std::span<const uint8_t> body) {
  // Entries and data blocks are read in parallel: entry i lies at i * 6, while complexOffset moves
  // on by the length of each block. The blocks have no offsets of their own, so one wrong length
  // would shift all those after it.
  const int64_t count = GetInstance();
  int64_t complexOffset = count * kEntrySize;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = i * kEntrySize;
    if (at + kEntrySize > int64_t(body.size()))
      RaiseValueError(XlsErr::EscherLoadError, u"the " + IntToString(int32_t(count)) +
                      u" properties of a shape run past its " +
                                                   IntToString(int32_t(body.size())) + u" bytes");
    const uint16_t word = GetUInt16At(body, size_t(at));
    const int32_t id = word & kIdMask;
    const int32_t value = GetInt32At(body, size_t(at + 2));
    TEscherSubRecordValue v;
    if (word & kComplexBit) {
      // Read as unsigned into 64 bits, so that a huge length fails the bounds check below and does
      // not turn negative or wrap.
      int64_t length = uint32_t(value);
      // An array with a value of 0 has no data and so no header to read.
      if (IsArrayProperty(id) && value != 0) {
        // The array's header says how long it is, whatever the entry says; data with no header (an
        // element size of 0, written as raw elements) keeps the entry's length.
        if (complexOffset + 6 > int64_t(body.size()))
          RaiseValueError(XlsErr::EscherLoadError, u"the array of shape property " + IntToString(id) +
                          u" runs past its record");
        const int64_t elements = GetUInt16At(body, size_t(complexOffset));
        int64_t elementSize = GetUInt16At(body, size_t(complexOffset + 4));
        // With the high bit set, the element size is a negative number holding four times the real
        // size: 0xFFF0 is -16 and means 4 bytes, so 3 elements take 3 * 4 + 6 = 18 bytes.
        if (elementSize & 0x8000) elementSize = -int64_t(int16_t(elementSize)) / 4;
        if (elementSize != 0) length = elements * elementSize + 6;
      }
      if (length < 0 || complexOffset + length > int64_t(body.size()))
        RaiseValueError(XlsErr::EscherLoadError, u"the data of shape property " + IntToString(id) +
                        u" runs past its record");
      // Two data blocks of one property: which one the table means cannot be told; a damaged table.
      if (values_.count(id) && values_[id].Kind == TEscherSubRecordValueType::ComplexData)
        RaiseValueError(XlsErr::EscherLoadError, u"shape property " + IntToString(id) + u" has two blocks of data");
      v.Kind = TEscherSubRecordValueType::ComplexData;
      v.Complex.assign(body.begin() + complexOffset, body.begin() + complexOffset + length);
      // Kept only so that BuildPropertyData can write the word back with the same flag bits.
      v.ComplexBlipFlag = (word & kBlipBit) != 0;
      complexOffset += length;
    } else if (word & kBlipBit) {
      // One picture entry, even an empty one, is enough to give the table the defaults of a
      // picture.
      PictureDefaults = true;
      v.BlipNumber = value;
      // Picture numbers start at 1. Zero or less means a picture property without a picture; the
      // number is kept to be written back.
      if (value < 1) {
        v.Kind = TEscherSubRecordValueType::EmptyBlip;
      } else {
        v.Kind = TEscherSubRecordValueType::BSE;
        // A number outside the store stays a number: it is written back as it was read.
        const TEscherBStoreRecord* store = DwgGroupCache ? DwgGroupCache->BStore : nullptr;
        v.Bse = store ? store->Blip(value) : nullptr;
        // Pairs with DetachLoadedTable in Store, which undoes it when a later entry in the same
        // record replaces this picture.
        if (v.Bse) v.Bse->AttachLoadedTable();
        // An id is listed once even if the record repeats it, and the table joins OPTCache only
        // with its first picture. A number outside the store is listed too, so blipIds_ may name
        // values with a null Bse.
        if (std::find(blipIds_.begin(), blipIds_.end(), id) == blipIds_.end()) {
          if (blipIds_.empty() && DwgCache) DwgCache->OPTCache->Add(this);
          blipIds_.push_back(id);
        }
      }
    } else {
      v.Kind = TEscherSubRecordValueType::Number;
      v.Number = value;
    }
    Store(id, std::move(v), true);
  }
}

// A repeated number or picture entry replaces the earlier one; a replaced picture stops counting the
// table (one read from the file leaves the file's count as it is).
void TEscherOPTRecord::Store(int32_t id, TEscherSubRecordValue value, bool loading) {
  // The old picture is let go before it is overwritten, as its pointer is lost afterwards. No
  // reference is taken on the new one: the caller must already hold it, which also keeps the entry
  // alive when old and new are the same.
  const auto it = values_.find(id);
  if (it != values_.end() && it->second.Bse) {
    if (loading) it->second.Bse->DetachLoadedTable();
    else it->second.Bse->Release();
  }
  // Keeps blipIds_ to ids that hold a BSE value; SingleBlip and ReplaceBlips look up each listed
  // id without checking its kind. Adding a new picture id to the list is left to the caller.
  if (value.Kind != TEscherSubRecordValueType::BSE) std::erase(blipIds_, id);
  values_[id] = std::move(value);
}

int64_t TEscherOPTRecord::ValueSize(const TEscherSubRecordValue& value) const {
  return kEntrySize + (value.Kind == TEscherSubRecordValueType::ComplexData ? int64_t(value.Complex.size()) : 0);
}

// Recomputes everything in the header that depends on values_. The count must fit the 12 bits
// above the low four, hence the limit of 0xFFF, and both limits are checked before the narrowing
// casts. The low four bits of Pre are kept.
void TEscherOPTRecord::UpdateHeader() {
  int64_t size = 0;
  for (const auto& [id, value] : values_) size += ValueSize(value);
  if (size > std::numeric_limits<int32_t>::max() || values_.size() > 0xFFF) RaiseIntOverflow();
  TotalSize = int32_t(size);
  LoadedSize = TotalSize;
  Pre = int32_t(values_.size()) << 4 | (Pre & 0xF);
}

// Fills a buffer of TotalSize bytes from two positions at once. Entries and blocks come out in one
// pass in ascending id order, so the n-th complex entry owns the n-th block, as Parse expects. Two
// entries, one with 10 bytes of data, give 22 bytes with the block at byte 12.
TBytes TEscherOPTRecord::BuildPropertyData() const {
  TBytes body(size_t(TotalSize), 0);
  size_t entry = 0, complex = values_.size() * kEntrySize;
  for (const auto& [id, value] : values_) {
    uint16_t word = uint16_t(id);
    uint32_t number = 0;
    switch (value.Kind) {
      case TEscherSubRecordValueType::ComplexData:
        word |= value.ComplexBlipFlag ? 0xC000 : kComplexBit;
        number = uint32_t(value.Complex.size());
        // Checked before copying: if a change to the values was not followed by UpdateHeader, this
        // throws where the copy would run past the buffer.
        if (complex + value.Complex.size() > body.size()) throw EAssertionFailed(u"Assertion failure");
        std::copy(value.Complex.begin(), value.Complex.end(), body.begin() + int64_t(complex));
        complex += value.Complex.size();
        break;
      case TEscherSubRecordValueType::BSE:
        word |= kBlipBit;
        // The position is asked for at the time of writing, because entries inserted into the
        // store can move the others. A picture never found there goes out with the number it was
        // read with.
        number = uint32_t(value.Bse ? value.Bse->BStorePos : value.BlipNumber);
        break;
      case TEscherSubRecordValueType::EmptyBlip:
        word |= kBlipBit;
        number = uint32_t(value.BlipNumber);
        break;
      default: number = uint32_t(value.Number); break;
    }
    PutUInt16At(body, entry, word);
    PutUInt32At(body, entry + 2, number);
    entry += kEntrySize;
  }
  // Both positions must end exactly where their region does, otherwise the header's size would not
  // fit the data.
  if (entry != values_.size() * kEntrySize || complex != body.size()) throw EAssertionFailed(u"Assertion failure");
  return body;
}

void TEscherOPTRecord::SaveToStream(IDataStream& stream, TSaveData*, TBreakList& breaks) const {
  SaveHeader(stream, breaks);
  WriteSplitBytes(stream, breaks, BuildPropertyData());
}

// Compares the bytes that would be written, so tables that were read with their properties in a
// different order can still be equal.
int TEscherOPTRecord::CompareRec(const TEscherRecord& other) const {
  if (int c = TEscherRecord::CompareRec(other)) return c;
  const auto* opt = dynamic_cast<const TEscherOPTRecord*>(&other);
  if (!opt) return 0;
  const TBytes a = BuildPropertyData(), b = opt->BuildPropertyData();
  return a == b ? 0 : (a < b ? -1 : 1);
}

// ---- typed access ------------------------------------------------------------------------------------

int32_t TEscherOPTRecord::GetIntProperty(int32_t id, int32_t defaultValue) const {
  // Only a missing property gives the default; one that is there but is not a number raises in
  // GetNumber. The other numeric getters behave the same way.
  const auto it = values_.find(id);
  return it == values_.end() ? defaultValue : it->second.GetNumber();
}

// Reads the same 32 bits as unsigned: a stored 0xFFFFFFFF gives 4294967295, which leaves -1 free
// to serve as a default that no stored value can equal.
int64_t TEscherOPTRecord::GetCardinalProperty(int32_t id, int64_t defaultValue) const {
  const auto it = values_.find(id);
  return it == values_.end() ? defaultValue : int64_t(uint32_t(it->second.GetNumber()));
}

// The value is 16.16 fixed point with a signed upper half and a fraction that is always added:
// 0xFFFF8000 is -1 + 0.5 = -0.5.
double TEscherOPTRecord::GetFixedProperty(int32_t id, double defaultValue) const {
  const auto it = values_.find(id);
  if (it == values_.end()) return defaultValue;
  const uint32_t value = uint32_t(it->second.GetNumber());
  return double(int16_t(value >> 16)) + double(value & 0xFFFF) / 65536.0;
}

// The upper half of the value tells which flags are stated, the lower half holds them. With mask
// 0x800080, a value of 0x800080 is true, 0x800000 is false, and 0 says nothing, so the default
// applies.
bool TEscherOPTRecord::GetBoolProperty(int32_t id, uint32_t mask, Nullable<bool> defaultValue) const {
  const auto it = values_.find(id);
  if (it != values_.end()) {
    const uint32_t value = uint32_t(it->second.GetNumber());
    if ((mask >> 16) & (value >> 16)) return (value & mask & 0xFFFF) == (mask & 0xFFFF);
  }
  return defaultValue.GetValueOrDefault();
}

// Unlike GetBoolProperty this knows no defaults: all bits of the mask, in both halves, must be
// present, and a missing property counts as 0.
bool TEscherOPTRecord::HasBoolBits(int32_t id, uint32_t mask) const {
  const auto it = values_.find(id);
  const uint32_t value = it == values_.end() ? 0 : uint32_t(it->second.GetNumber());
  return (value & mask) == mask;
}

// A property of another kind gives an empty text here, where the numeric getters would raise.
std::u16string TEscherOPTRecord::GetStringProperty(int32_t id) const {
  const auto it = values_.find(id);
  if (it == values_.end() || it->second.Kind != TEscherSubRecordValueType::ComplexData) return {};
  return DecodeShapeOptionText(id, it->second.Complex);
}

TBytes TEscherOPTRecord::GetComplexData(int32_t id) const {
  const auto it = values_.find(id);
  if (it == values_.end() || it->second.Kind != TEscherSubRecordValueType::ComplexData) return {};
  return it->second.Complex;
}

// Counts the 6-byte entry as well as the data: a block of 10 bytes gives 16, a plain number 6 and
// a missing property 0.
int64_t TEscherOPTRecord::GetComplexDataSize(int32_t id) const {
  const auto it = values_.find(id);
  return it == values_.end() ? 0 : ValueSize(it->second);
}

// Null means a missing property or a picture not found in the store; an empty picture entry is of
// another kind and raises.
TEscherBSERecord* TEscherOPTRecord::GetBlipProperty(int32_t id) const {
  const auto it = values_.find(id);
  return it == values_.end() ? nullptr : it->second.GetBSE();
}

// Does nothing for an id that is not there, so setters can call it freely. When the last picture
// goes, the table also leaves OPTCache.
void TEscherOPTRecord::DeleteProperty(int32_t id) {
  const auto it = values_.find(id);
  if (it == values_.end()) return;
  if (it->second.Bse) it->second.Bse->Release();
  std::erase(blipIds_, id);
  values_.erase(it);
  if (!HasBlips() && DwgCache) DwgCache->OPTCache->Remove(this);
  UpdateHeader();
}

// A value equal to the default is stored by removing the property, since the getters return the
// default for a missing one. Without a default the value is written in any case.
void TEscherOPTRecord::SetNullableIntProperty(int32_t id, int32_t value, Nullable<int32_t> defaultValue) {
  if (defaultValue.HasValue() && defaultValue.Value == value) {
    DeleteProperty(id);
    return;
  }
  TEscherSubRecordValue v;
  v.Kind = TEscherSubRecordValueType::Number;
  v.Number = value;
  Store(id, std::move(v), false);
  UpdateHeader();
}

void TEscherOPTRecord::SetNullableCardinalProperty(int32_t id, int64_t value, Nullable<int64_t> defaultValue) {
  if (defaultValue.HasValue() && defaultValue.Value == value) {
    DeleteProperty(id);
    return;
  }
  SetIntProperty(id, int32_t(uint32_t(value)));
}

// Rounding down with floor keeps the fraction positive for negative values too, which is the form
// GetFixedProperty reads: 1.25 becomes 0x00014000 and -0.5 becomes 0xFFFF8000. Anything finer than
// 1/65536 is cut off.
uint32_t TEscherOPTRecord::ToFixedPoint(double value) {
  const double whole = std::floor(value);
  return uint32_t(int64_t(whole) << 16) | uint32_t(int64_t((value - whole) * 65536.0) & 0xFFFF);
}

void TEscherOPTRecord::SetFixedProperty(int32_t id, Nullable<double> defaultValue, double value) {
  const uint32_t fixed = ToFixedPoint(value);
  // Compared after conversion, so a value that differs from the default by less than the format
  // can hold still counts as the default.
  if (defaultValue.HasValue() && ToFixedPoint(defaultValue.Value) == fixed) {
    DeleteProperty(id);
    return;
  }
  SetIntProperty(id, int32_t(fixed));
}

// With neither switch the mask replaces the old value; orWithOld adds its bits to those already
// there. Adding 0x800080 to 0x40004 gives 0x840084, which leaves the other flags of the same
// property as they were.
void TEscherOPTRecord::SetBoolBits(int32_t id, uint32_t mask, bool orWithOld, bool andWithOld) {
  const auto it = values_.find(id);
  const uint32_t old = it == values_.end() ? 0 : uint32_t(it->second.GetNumber());
  uint32_t value = mask;
  if (andWithOld) value &= old;
  if (orWithOld) value |= old;
  SetIntProperty(id, int32_t(value));
}

void TEscherOPTRecord::SetComplexData(int32_t id, TBytes bytes) {
  if (bytes.empty()) {
    DeleteProperty(id);
    return;
  }
  const auto it = values_.find(id);
  TEscherSubRecordValue v;
  v.Kind = TEscherSubRecordValueType::ComplexData;
  // Data that replaces data keeps the flag it had; a new block, or one replacing another kind of
  // value, gets the flag and is written with both high bits set.
  v.ComplexBlipFlag = it == values_.end() || it->second.Kind != TEscherSubRecordValueType::ComplexData || it->second.ComplexBlipFlag;
  v.Complex = std::move(bytes);
  Store(id, std::move(v), false);
  UpdateHeader();
}

// The encoding depends on the id, and GetStringProperty decodes with the same id. Empty text
// removes the property, which reads back as empty.
void TEscherOPTRecord::SetStringProperty(int32_t id, std::u16string_view text) {
  if (text.empty()) DeleteProperty(id);
  else SetComplexData(id, EncodeShapeOptionText(id, text));
}

void TEscherOPTRecord::SetHyperlinkProperty(int32_t id, const THyperLink& link) {
  if (link.IsEmpty()) DeleteProperty(id);
  else SetComplexData(id, GetHLinkFactory().CreateLinkData(link));
}

// Removes the ids from firstId to lastId, both included, walking down from the highest. A range
// without properties changes nothing.
void TEscherOPTRecord::DeletePropertyRange(int32_t firstId, int32_t lastId) {
  for (auto it = values_.upper_bound(lastId); it != values_.begin();) {
    --it;
    if (it->first < firstId) break;
    // The id is copied first because DeleteProperty erases the element the iterator stands on; the
    // next position is then looked up afresh from that id.
    const int32_t id = it->first;
    DeleteProperty(id);
    it = values_.upper_bound(id);
  }
}

// ---- named properties --------------------------------------------------------------------------------

TCropArea TEscherOPTRecord::GetCropArea() const {
  return InitCropArea(GetIntProperty(0x100, 0), GetIntProperty(0x101, 0), GetIntProperty(0x102, 0),
                      GetIntProperty(0x103, 0));
}

void TEscherOPTRecord::SetCropArea(const TCropArea& area) {
  // An unset area removes all four sides, 0x100 to 0x103; otherwise only the sides that are not 0
  // are stored.
  if (CropAreaIsUnset(area)) {
    DeletePropertyRange(0x100, 0x103);
    return;
  }
  SetNullableIntProperty(0x100, area.CropFromTop, 0);
  SetNullableIntProperty(0x101, area.CropFromBottom, 0);
  SetNullableIntProperty(0x102, area.CropFromLeft, 0);
  SetNullableIntProperty(0x103, area.CropFromRight, 0);
}

bool TEscherOPTRecord::GetLockAspectRatio() const { return GetBoolProperty(0x7F, 0x800080, PictureDefaults); }

void TEscherOPTRecord::SetLockAspectRatio(bool value) {
  // Turning it off does not just clear the flag: 0x800000 stays set so that false is stated.
  // Without it a picture would fall back to its default, which is true.
  if (value) SetBoolBits(0x7F, 0x800080, true, false);
  else SetIntProperty(0x7F, int32_t((uint32_t(GetIntProperty(0x7F, 0)) & ~0x80u) | 0x800000u));
}

// False only if bit 3 is both stated and on, as with 0x80008. A value of 0x80000, or no property
// at all, counts as explicit margins.
bool TEscherOPTRecord::HasExplicitTextMargins() const {
  const uint32_t value = uint32_t(GetIntProperty(0xBF, 0));
  if (!(value & 0x80000)) return true;
  return !(value & 0x8);
}

// -1 means no transparent colour and is stored as a missing property.
void TEscherOPTRecord::SetTransparentColor(int64_t color) {
  if (color == -1) DeleteProperty(0x107);
  else SetIntProperty(0x107, int32_t(uint32_t(color)));
}

bool TEscherOPTRecord::GetPreferRelativeResize() const { return GetBoolProperty(0x33F, 0x100010, PictureDefaults); }

void TEscherOPTRecord::SetPreferRelativeResize(bool value) {
  if (value) SetBoolBits(0x33F, 0x100010, true, false);
  else SetIntProperty(0x33F, int32_t((uint32_t(GetIntProperty(0x33F, 0)) & ~0x10u) | 0x100000u));
}

// The cache lists the table under its current name, so it has to be taken out before the name
// changes and put back afterwards; in the other order the entry under the old name could not be
// found.
void TEscherOPTRecord::SetShapeName(std::u16string_view name) {
  if (GetShapeName() == name) return;
  if (DwgCache) DwgCache->OptByNameCache->RemoveByName(this);
  SetStringProperty(0x380, name);
  if (DwgCache) DwgCache->OptByNameCache->AddByName(this);
}

// The stored flag means hidden, the reverse of the argument: hiding writes 0x20002, showing keeps
// 0x20000 and clears 0x2, which states that the object is not hidden.
void TEscherOPTRecord::SetVisible(bool value) {
  if (!value) SetBoolBits(0x3BF, 0x20002, true, false);
  else SetIntProperty(0x3BF, int32_t((uint32_t(GetIntProperty(0x3BF, 0)) & ~0x2u) | 0x20000u));
}

// ---- the shape -----------------------------------------------------------------------------------------

TEscherSpContainerRecord* TEscherOPTRecord::ShapeContainer() const {
  // Null when the table belongs to something other than a shape container; the callers below then
  // return their fallback values.
  return dynamic_cast<TEscherSpContainerRecord*>(Parent);
}

int32_t TEscherOPTRecord::GetShapeType() const {
  const TEscherSpContainerRecord* shape = ShapeContainer();
  return shape && shape->SP ? shape->SP->GetShapeType() : 4095;
}

int64_t TEscherOPTRecord::GetShapeId() const {
  const TEscherSpContainerRecord* shape = ShapeContainer();
  return shape && shape->SP ? int64_t(shape->SP->GetShapeId()) : -1;
}

// A key set explicitly wins. Otherwise the row of the anchor is used, but only for a shape that
// has a patriarch; the rest sort as 0.
int32_t TEscherOPTRecord::GetSortKey() const {
  if (SortKey.HasValue()) return SortKey.Value;
  const TEscherSpContainerRecord* shape = ShapeContainer();
  return shape && GetPatriarch() ? shape->GetAnchorRow() : 0;
}

// ---- pictures ------------------------------------------------------------------------------------------

TEscherBSERecord* TEscherOPTRecord::SingleBlip() const {
  // For callers that can deal with one picture only: several raise an error. Null can also mean
  // one picture whose number is not in the store, which is why GetBlipId then falls back to
  // BlipNumber.
  if (blipIds_.size() > 1) RaiseXlsError(XlsErr::EscherProcessError);
  if (blipIds_.empty()) return nullptr;
  return values_.at(blipIds_[0]).Bse;
}

int64_t TEscherOPTRecord::GetBlipId() const {
  if (!HasBlips()) return -1;
  const TEscherBSERecord* blip = SingleBlip();
  return blip ? blip->BStorePos : values_.at(blipIds_[0]).BlipNumber;
}

TXlsImgType TEscherOPTRecord::GetBlipType() const {
  if (!HasBlips()) return TXlsImgType::Unknown;
  const TEscherBSERecord* blip = SingleBlip();
  return blip ? blip->GetBlipType() : TXlsImgType::Unknown;
}

// Without a picture that can be found, nothing is written to the stream and the result is Unknown.
TXlsImgType TEscherOPTRecord::SaveGraphicToStream(TStream& stream) const {
  if (!HasBlips()) return TXlsImgType::Unknown;
  const TEscherBSERecord* blip = SingleBlip();
  return blip ? blip->SaveGraphicToStream(stream) : TXlsImgType::Unknown;
}

// Each property holds its own reference, so an entry shown by two of them is counted twice.
// Properties that already show the entry are skipped, which leaves their count unchanged.
void TEscherOPTRecord::ReplaceBlips(TEscherBSERecord* entry) {
  if (!HasBlips()) RaiseXlsError(XlsErr::EscherProcessError);
  for (const int32_t id : blipIds_) {
    TEscherSubRecordValue& value = values_.at(id);
    if (value.Bse == entry) continue;
    if (entry) entry->AddRef();
    if (value.Bse) value.Bse->Release();
    value.Bse = entry;
  }
}

TEscherBSERecord* TEscherOPTRecord::FindOrAddEntry(std::span<const uint8_t> image, TXlsImgType kind) {
  TEscherBStoreRecord* store = DwgGroupCache ? DwgGroupCache->BStore : nullptr;
  if (!store) throw EAssertionFailed(u"BStore can't be null");
  // The entry is built in full first because the store is searched by comparing entries. If an
  // equal one is found, the new one is dropped on return; if not, Find has left in index the place
  // where it belongs.
  std::unique_ptr<TEscherBSERecord> entry = CreateBSEFromImage(image, kind, *store, store->DwgCache);
  int32_t index = 0;
  if (!store->Children.Find(*entry, index)) store->Children.Insert(index, std::move(entry));
  return static_cast<TEscherBSERecord*>(store->Children.GetItem(index));
}

// The caller receives the reference taken here along with the position and must pass it on, as
// CreateImageOPT does through AdoptBlip.
int32_t TEscherOPTRecord::AddBlip(std::span<const uint8_t> image, TXlsImgType kind) {
  TEscherBSERecord* entry = FindOrAddEntry(image, kind);
  entry->AddRef();
  return DwgGroupCache->BStore->Children.IndexOf(entry);
}

void TEscherOPTRecord::ReplaceImage(std::span<const uint8_t> image, TXlsImgType kind) {
  // Checked first: a table without a picture must not leave an entry nobody shows in the store.
  if (!HasBlips()) RaiseXlsError(XlsErr::EscherProcessError);
  TEscherBSERecord* entry = FindOrAddEntry(image, kind);
  // Held while the old pictures are released, so that an entry shown only here is not freed.
  entry->AddRef();
  ReplaceBlips(entry);
  // Drops only the temporary hold; the references that remain are those ReplaceBlips took for each
  // property.
  entry->Release();
}

// Takes over a reference the caller already holds, without adding one. A picture that was under
// the same id is released by Store.
void TEscherOPTRecord::AdoptBlip(int32_t id, TEscherBSERecord* entry) {
  TEscherSubRecordValue v;
  v.Kind = TEscherSubRecordValueType::BSE;
  v.Bse = entry;
  Store(id, std::move(v), false);
  if (std::find(blipIds_.begin(), blipIds_.end(), id) == blipIds_.end()) {
    if (blipIds_.empty() && DwgCache) DwgCache->OPTCache->Add(this);
    blipIds_.push_back(id);
  }
  UpdateHeader();
}

void TEscherOPTRecord::KeepPaletteColors(const TSheetInfo* sheetInfo) {
  // One workbook has one palette: only a copy between two workbooks brings two.
  IColorContext* source = sheetInfo ? sheetInfo->SourceColors : nullptr;
  IColorContext* dest = sheetInfo ? sheetInfo->DestColors : nullptr;
  if (!source || !dest || source == dest) return;
  // Only Number is rewritten for these ids, so neither the size nor the count changes and
  // UpdateHeader is not needed.
  constexpr int32_t kColorProperties[] = {385, 387, 407, 448, 450, 513, 647};
  constexpr uint32_t kSchemeIndex = 0x08000000;  // the colour names a palette entry, 8 + index
  for (const int32_t id : kColorProperties) {
    const auto it = values_.find(id);
    if (it == values_.end() || it->second.Kind != TEscherSubRecordValueType::Number) continue;
    const uint32_t value = uint32_t(it->second.Number);
    if (value >= 0xF0000000u || !(value & kSchemeIndex)) continue;
    // 0x08000009 gives index 1 and so palette colour 2, as GetColorPalette counts from 1.
    // 0x08000040 gives 56, the first value past the palette, and is left as it is.
    const int32_t index = int32_t(value & 0xFFFF) - 8;
    if (index < 0 || index > 55) continue;  // the system colours above the palette look alike everywhere
    const TUIColor colour = source->GetColorPalette(index + 1);
    // A colour that is the same in both palettes stays an index.
    if (colour == dest->GetColorPalette(index + 1)) continue;
    // The colour itself (red in the low byte), which shows the same in any workbook.
    const uint32_t argb = colour.Argb;
    // Swaps red and blue and drops the alpha: 0xFFFF8000 becomes 0x000080FF. The palette bit is
    // gone as well, so the value is no longer read as an index.
    it->second.Number = int32_t((argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF));
  }
}

// ---- copies and the option list ------------------------------------------------------------------------

std::unique_ptr<TEscherRecord> TEscherOPTRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copied = TEscherDataRecord::DoCopyTo(target);
  auto& copy = static_cast<TEscherOPTRecord&>(*copied);
  // The picture pointers copied here are not counted yet and still point into the source's store;
  // the loop below puts both right.
  copy.values_ = values_;
  copy.blipIds_ = blipIds_;
  copy.KeepPaletteColors(target.SheetInfo);
  const bool otherGroup = target.GroupCache != DwgGroupCache;
  for (const int32_t id : copy.blipIds_) {
    TEscherSubRecordValue& value = copy.values_.at(id);
    // A picture that was not in the source's store keeps its bare number, even in another
    // workbook.
    if (!value.Bse) continue;
    if (otherGroup) {
      // The picture goes into the destination's store once, however many tables show it.
      TEscherBStoreRecord* store = target.GroupCache ? target.GroupCache->BStore : nullptr;
      if (!store) throw EAssertionFailed(u"BStore can't be null");
      const TEscherCopyTarget into{target.RowOffset, target.ColOffset, target.SheetInfo, target.GroupCache, nullptr};
      std::unique_ptr<TEscherRecord> entry = value.Bse->DoCopyTo(into);
      int32_t index = 0;
      if (!store->Children.Find(*entry, index)) {
        entry->Parent = store;
        store->Children.Insert(index, std::move(entry));
      }
      value.Bse = static_cast<TEscherBSERecord*>(store->Children.GetItem(index));
    }
    // Needed in both cases, a shared store or another one, because the destructor of the copy
    // releases once for each property.
    value.Bse->AddRef();
  }
  if (copy.HasBlips() && copy.DwgCache) copy.DwgCache->OPTCache->Add(&copy);
  // Unlike the constructor, a copy does not displace a table the shape already has.
  if (auto* shape = dynamic_cast<TEscherSpContainerRecord*>(copy.Parent); shape && !shape->OPT) shape->OPT = &copy;
  if (copy.DwgCache) {
    // Only now are the values in place from which the name is read.
    copy.DwgCache->OptByNameCache->AddByName(&copy);
    copy.DwgCache->OptByNameCache->AddById(&copy);
  }
  return copied;
}

IShapeOptionList TEscherOPTRecord::ToShapeOptionList() const {
  // PictureIndex, which the list gives for picture properties, is brought up to date first; it is
  // not the number of the entry in the store.
  if (DwgCache) DwgCache->OPTCache->Renumber();
  IShapeOptionList list = CreateShapeOptionList();
  for (const auto& [id, value] : values_) {
    switch (value.Kind) {
      case TEscherSubRecordValueType::BSE: list->SetOptionValue(id, TShapeOptionValue::CreateNumber(PictureIndex)); break;
      case TEscherSubRecordValueType::EmptyBlip: list->SetOptionValue(id, TShapeOptionValue::CreateNumber(0)); break;
      case TEscherSubRecordValueType::ComplexData:
        // The list gets its own copy of the bytes and so does not depend on this record staying
        // alive or unchanged.
        list->SetOptionValue(id, TShapeOptionValue::CreateBytes(std::make_shared<const TBytes>(value.Complex)));
        break;
      default:
        // The transparent colour goes through its own getter; other numbers are passed on as
        // signed values.
        list->SetOptionValue(id, TShapeOptionValue::CreateNumber(id == 0x107 ? GetTransparentColor() : int64_t(value.Number)));
        break;
    }
  }
  return list;
}

}  // namespace Vexilo
