/*
 * Keeps a drawing group's pictures as raw entry bytes and turns them back into image files. The
 * store registers itself in the group cache, and an entry goes through that cache to remove itself
 * when its last property table lets go. Two counts run side by side: one inside the entry's bytes,
 * which goes to the file, and one in memory, which decides the entry's lifetime. Positions are
 * refreshed only by RenumberBlips, so it has to run after entries come or go and before positions
 * are written.
 */
#include "XlsAdapter/drawing/EscherBStoreRecord.h"

#include <algorithm>
#include <array>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/drawing/Compressor.h"
#include "XlsAdapter/drawing/EscherCaches.h"

namespace Vexilo {

namespace {

// Byte offsets into an entry's Data. The blip record starts at kBlipHeader plus the name length,
// so at 36 only when the name is empty.
constexpr size_t kDigest = 2, kDigestSize = 16, kRefCount = 24, kNameLength = 33, kBlipHeader = 36;
constexpr size_t kFixedPart = 44;  // the entry's fields and the blip record's header
constexpr uint16_t kPictBlipId = 0xF01C;
constexpr uint32_t kBitFields = 3;  // BI_BITFIELDS: three colour masks follow the header

struct TBlipKind {
  TXlsImgType Kind;
  int32_t BlipType;
};
// Searched in both directions. Pict is absent, so BlipTypeOf gives 1 for it and GetBlipType has to
// recognise it by the blip record's id.
constexpr TBlipKind kBlipKinds[] = {
    {TXlsImgType::Emf, 2}, {TXlsImgType::Wmf, 3}, {TXlsImgType::Jpeg, 5}, {TXlsImgType::Png, 6}, {TXlsImgType::Bmp, 7},
};

bool AllZero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// The colour table of a DIB: as many entries as it says it uses, else one for each value of up to
// 8 bits, else none; BI_BITFIELDS adds its three masks.
int64_t PaletteSize(std::span<const uint8_t> dib) {
  // Reads up to offset 12 without a check of its own: WriteBmp has already refused anything under
  // 16 bytes.
  const uint32_t headerSize = GetUInt32At(dib, 0);
  if (headerSize == 12) {  // the old core header: 3-byte entries
    const uint16_t bits = GetUInt16At(dib, 10);
    return bits <= 8 ? 3 * (int64_t(1) << bits) : 0;
  }
  // The count of used colours ends at byte 36; a shorter header is taken to have no table.
  if (dib.size() < 36) return 0;
  const uint16_t bits = GetUInt16At(dib, 14);
  const uint32_t compression = GetUInt32At(dib, 16);
  const uint32_t used = GetUInt32At(dib, 32);
  // The cap of 65536 entries bounds the result when the count is damaged. With 8 bits and no count
  // given, the table is 4 * 256 = 1024 bytes.
  int64_t palette = used != 0 ? 4 * int64_t(std::min<uint32_t>(used, 1u << 16)) : (bits <= 8 ? 4 * (int64_t(1) << bits) : 0);
  // Only the 40-byte header has its masks after it; longer headers hold them inside.
  if (compression == kBitFields && headerSize == 40) palette += 12;
  return palette;
}

void WriteBmp(std::span<const uint8_t> dib, TStream& stream) {
  if (dib.size() < 16) return;  // no header to make a file of
  std::array<uint8_t, 14> header{};
  PutUInt16At(header, 0, 0x4D42);  // "BM"
  PutUInt32At(header, 2, uint32_t(dib.size() + 14));
  // Where the pixels start: file header, DIB header, then colour table. An 8-bit DIB with a
  // 40-byte header and a full table gives 14 + 40 + 1024 = 1078.
  PutUInt32At(header, 10, uint32_t(14 + int64_t(GetUInt32At(dib, 0)) + PaletteSize(dib)));
  WriteStreamBuffer(stream, header.data(), int64_t(header.size()));
  WriteStreamBuffer(stream, dib.data(), int64_t(dib.size()));
}

}  // namespace

int32_t BlipTypeOf(TXlsImgType kind) {
  for (const TBlipKind& k : kBlipKinds)
    if (k.Kind == kind) return k.BlipType;
  return 1;
}

TXlsImgType ImgTypeOfBlipType(int32_t blipType) {
  for (const TBlipKind& k : kBlipKinds)
    if (k.BlipType == blipType) return k.Kind;
  return TXlsImgType::Unknown;
}

// ---- store -----------------------------------------------------------------------------------------

TEscherBStoreRecord::TEscherBStoreRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                         TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherContainerRecord(header, parent, dwgCache, groupCache) {
  if (DwgGroupCache) {
    // Raised before the cache is touched, so the store registered first stays in place.
    if (DwgGroupCache->BStore) RaiseXlsError(XlsErr::EscherDuplicatedBStore);
    DwgGroupCache->BStore = this;
  }
}

// A clone never registers itself, so destroying one must leave the registered store's pointer
// alone.
TEscherBStoreRecord::~TEscherBStoreRecord() {
  if (DwgGroupCache && DwgGroupCache->BStore == this) DwgGroupCache->BStore = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherBStoreRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherBStoreRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherBStoreRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  // Checked before anything is copied, so a refused copy leaves the target as it was.
  if (target.GroupCache && target.GroupCache->BStore) RaiseXlsError(XlsErr::EscherDuplicatedBStore);
  std::unique_ptr<TEscherRecord> copy = TEscherContainerRecord::DoCopyTo(target);
  // The copy constructor registers nothing, so the new store is entered in its group here.
  if (copy->DwgGroupCache) copy->DwgGroupCache->BStore = static_cast<TEscherBStoreRecord*>(copy.get());
  return copy;
}

// Removing an entry shifts those after it: once the second of three goes, the third still says 3
// until this sets it to 2. A child of another type still uses up a position.
void TEscherBStoreRecord::RenumberBlips() {
  for (int32_t i = 0; i < Children.GetCount(); ++i)
    if (auto* bse = dynamic_cast<TEscherBSERecord*>(Children.GetItem(i))) bse->BStorePos = i + 1;
}

TEscherBSERecord* TEscherBStoreRecord::Blip(int64_t position) const {
  if (position < 1 || position > Children.GetCount()) return nullptr;
  return dynamic_cast<TEscherBSERecord*>(Children.GetItem(int32_t(position - 1)));
}

// ---- entry -----------------------------------------------------------------------------------------

std::unique_ptr<TEscherRecord> TEscherBSERecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherBSERecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherBSERecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  auto& bse = static_cast<TEscherBSERecord&>(*copy);
  // The tables counted in the source stay with the source; AddRef counts up from zero for the
  // copy.
  if (bse.Data.size() >= kRefCount + 4) PutUInt32At(bse.Data, kRefCount, 0);
  return copy;
}

// The reference count and name length take no part, so one picture with different counts still
// compares equal. Entries too short for the fixed fields fall back to the plain data comparison.
int TEscherBSERecord::CompareRec(const TEscherRecord& other) const {
  const auto* bse = dynamic_cast<const TEscherBSERecord*>(&other);
  if (!bse || Data.size() < kFixedPart || bse->Data.size() < kFixedPart) return TEscherDataRecord::CompareRec(other);
  if (TotalSize != other.TotalSize) return TotalSize < other.TotalSize ? -1 : 1;
  const std::span<const uint8_t> a(Data.data() + kDigest, kDigestSize), b(bse->Data.data() + kDigest, kDigestSize);
  for (size_t i = 0; i < kDigestSize; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  // Both digests are equal here, so testing one covers both.
  if (!AllZero(a)) return 0;
  // No digest: the pictures themselves decide.
  for (size_t i = kBlipHeader; i < Data.size() && i < bse->Data.size(); ++i)
    if (Data[i] != bse->Data[i]) return Data[i] < bse->Data[i] ? -1 : 1;
  return 0;
}

int32_t TEscherBSERecord::GetRefCount() const { return Data.size() >= kRefCount + 4 ? GetInt32At(Data, kRefCount) : 0; }

void TEscherBSERecord::AddRef() {
  ++tableRefs_;
  if (Data.size() >= kRefCount + 4) PutUInt32At(Data, kRefCount, uint32_t(GetRefCount() + 1));
}

// The in-memory count alone decides removal: an entry whose file count is 5 but which has one
// attached table is written down to 4 and then leaves the store. Callers must not touch the entry
// afterwards.
void TEscherBSERecord::Release() {
  --tableRefs_;
  if (Data.size() >= kRefCount + 4 && GetRefCount() > 0) PutUInt32At(Data, kRefCount, uint32_t(GetRefCount() - 1));
  if (tableRefs_ > 0 || !DwgGroupCache || !DwgGroupCache->BStore) return;
  // Last statement: removing the entry frees it.
  DwgGroupCache->BStore->Children.Remove(this);
}

TXlsImgType TEscherBSERecord::GetBlipType() const {
  if (Data.empty()) return TXlsImgType::Unknown;
  // Excel keeps a Macintosh picture (PICT) under the Windows type it would draw it as (a metafile)
  // in the entry's first byte: the blip record's own id says what its bytes are.
  if (Data.size() > kNameLength) {
    // The id sits two bytes into the blip record: at 38 with an empty name, later by the name's
    // length otherwise.
    const size_t blip = kBlipHeader + Data[kNameLength];
    if (blip + 4 <= Data.size() && GetUInt16At(Data, blip + 2) == kPictBlipId) return TXlsImgType::Pict;
  }
  return ImgTypeOfBlipType(Data[0]);
}

TXlsImgType TEscherBSERecord::SaveGraphicToStream(TStream& stream) const {
  const TXlsImgType kind = GetBlipType();
  if (Data.size() < kFixedPart) return kind;
  // The blip record follows the entry's name; an odd instance carries a second digest.
  const size_t blip = kBlipHeader + Data[kNameLength];
  if (blip + 8 > Data.size()) return kind;
  const int32_t instance = GetUInt16At(Data, blip) >> 4;
  // With an empty name an even instance gives 36 + 8 + 16 = 60, an odd one 76.
  const size_t afterDigests = blip + 8 + kDigestSize * (1 + (instance & 1));
  if (kind == TXlsImgType::Emf || kind == TXlsImgType::Wmf || kind == TXlsImgType::Pict) {
    if (afterDigests + kMetafileHeaderSize > Data.size()) return kind;
    // Only a Windows metafile takes the placeable header its file form starts with.
    TCompressor::WriteMetafile(Data, afterDigests, stream, kind != TXlsImgType::Wmf);
    return kind;
  }
  const size_t picture = afterDigests + 1;  // the bitmap's tag byte
  // Equality passes and yields an empty picture.
  if (picture > Data.size()) return kind;
  const std::span<const uint8_t> bytes(Data.data() + picture, Data.size() - picture);
  // The store holds a bitmap without its file header; other kinds are written as they stand.
  if (kind == TXlsImgType::Bmp) WriteBmp(bytes, stream);
  else WriteStreamBuffer(stream, bytes.data(), int64_t(bytes.size()));
  return kind;
}

void TEscherBSERecord::SetBlipData(std::span<const uint8_t> header, std::span<const uint8_t> blipHeader,
                                   std::span<const uint8_t> picture) {
  if (header.size() != kBlipHeader || blipHeader.size() != 8) RaiseXlsError(XlsErr::InternalError);
  TBytes data;
  data.reserve(header.size() + blipHeader.size() + picture.size());
  data.insert(data.end(), header.begin(), header.end());
  data.insert(data.end(), blipHeader.begin(), blipHeader.end());
  data.insert(data.end(), picture.begin(), picture.end());
  AdoptBlipData(std::move(data));
}

void TEscherBSERecord::AdoptBlipData(TBytes data) {
  // Checked before the move, so a refused call keeps the entry's old data.
  if (data.size() < kBlipHeader + 8 || int64_t(TotalSize) != int64_t(data.size())) RaiseXlsError(XlsErr::InternalError);
  Data = std::move(data);
  LoadedSize = TotalSize;
}

}  // namespace Vexilo
