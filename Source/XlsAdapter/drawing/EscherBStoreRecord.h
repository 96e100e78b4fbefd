#pragma once
// The picture store of a drawing group (container 0xF001) and its entries (0xF007): each picture is
// kept once, with the number of property tables that show it. Body of an entry: blip type for
// Windows and for the Mac, the picture's 16-byte digest, tag, blip size, the file's reference
// count, delay offset, name length; the name; then the blip record (8-byte header, one or two
// digests, and for bitmaps a tag byte, for metafiles a 34-byte metafile header, then the picture).

#include <cstdint>

#include "Core/graphics/UIImage.h"
#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

class TStream;
class TEscherBSERecord;

class TEscherBStoreRecord final : public TEscherContainerRecord {
 public:
  // Registers as the group's store: XlsErr 21 when it has one.
  TEscherBStoreRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                      TEscherDwgGroupCache* groupCache);
  ~TEscherBStoreRecord() override;

  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;

  // Every entry gets its 1-based position, the number property tables write for it.
  void RenumberBlips();
  int32_t GetBlipCount() const { return Children.GetCount(); }
  // The entry at a 1-based position; nil outside the store.
  TEscherBSERecord* Blip(int64_t position) const;

 private:
  TEscherBStoreRecord(const TEscherBStoreRecord& other) = default;
};

class TEscherBSERecord final : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;

  int32_t BStorePos = 0;  // 1-based position in the store, set by RenumberBlips

  std::unique_ptr<TEscherRecord> Clone() const override;
  // A copied entry is counted by the tables that come to refer to it.
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  // By size, then digest; equal digests that are not all zero make equal entries; all-zero digests
  // compare the bytes from the blip header on.
  int CompareRec(const TEscherRecord& other) const override;

  // A table refers to the entry from now on: the file's count grows with it.
  void AddRef();
  // A table read from the file refers to it (the file's count already holds it).
  void AttachLoadedTable() { ++tableRefs_; }
  void DetachLoadedTable() { --tableRefs_; }
  // A table stops referring to it: once none does, the entry leaves the store (which frees it).
  void Release();
  int32_t GetRefCount() const;  // as the file will hold it
  int32_t TableRefs() const { return tableRefs_; }
  // The kind of the picture's bytes: the blip record's id for a Macintosh picture (Pict), which
  // Excel stores under a metafile's type, else the entry's Windows type.
  TXlsImgType GetBlipType() const;
  // The picture as an image file (a BMP gets its file header, a WMF its placeable header, a
  // compressed metafile or PICT is inflated); returns its kind. A damaged entry gives an empty picture.
  TXlsImgType SaveGraphicToStream(TStream& stream) const;
  // Fills a new entry: 36 header bytes, the 8-byte blip header and the picture; TotalSize must be
  // the picture's size + 44 (XlsErr 0 otherwise).
  void SetBlipData(std::span<const uint8_t> header, std::span<const uint8_t> blipHeader, std::span<const uint8_t> picture);
  // The same from the entry's whole data (header, blip header and picture), taken as it is.
  void AdoptBlipData(TBytes data);

 private:
  TEscherBSERecord(const TEscherBSERecord& other) : TEscherDataRecord(other), BStorePos(other.BStorePos) {}
  int32_t tableRefs_ = 0;
};

// The blip type of a picture kind, and back (8, unknown, for anything but EMF, WMF, JPEG, PNG, DIB).
int32_t BlipTypeOf(TXlsImgType kind);
TXlsImgType ImgTypeOfBlipType(int32_t blipType);

}  // namespace Vexilo
