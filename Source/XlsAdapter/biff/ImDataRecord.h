#pragma once
// Excel 95 picture data (IMDATA, 0x7F) with the OBJ record that placed it: loaded into a sheet, a
// Windows metafile or a bitmap becomes a picture of the sheet's drawing at the OBJ's corners (a
// bitmap as PNG); the record itself is never kept. Its words: the format at 0, the environment at
// 2, the data length at 4, the data from 8, going on in CONTINUE records.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/graphics/UIImage.h"
#include "XlsAdapter/biff/MsObj95.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kImDataRecordId = 0x007F;

class TImDataRecord final : public TxBaseRecord {
 public:
  // XlsErr 4 for a body too short for its 8 bytes of fields. obj (may be nullptr) becomes the
  // record's.
  TImDataRecord(TBytes body, std::unique_ptr<TMsObj95> obj);
  TImDataRecord(const TImDataRecord& other);  // without the OBJ
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TImDataRecord>(*this); }

  // Wmf for format 2 of environment 1 (Windows), Png for format 9 (a bitmap, stored as PNG),
  // Unknown for the rest (a Macintosh picture, native data), which are not imported.
  TXlsImgType GetPictureKind() const;
  // The picture as it is stored: the metafile from the data's ninth byte on (past the size and
  // extent words before it); the bitmap given its file header and encoded as PNG. Empty for the
  // other kinds and for a bitmap that cannot be decoded.
  std::vector<uint8_t> GetImageBytes() const;
  // The bitmap file of the data: its header counts the whole data with the CONTINUE records, and
  // the pixels start behind the DIB header and its colour table.
  std::vector<uint8_t> BitmapFile() const;

  // Adds the picture to the sheet's drawing when an OBJ placed it and it has bytes; the record
  // and its OBJ are freed either way.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  // Outside a sheet there is nothing to place: freed.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  // The data from offset on, with the CONTINUE records' bytes.
  std::vector<uint8_t> DataFrom(size_t offset) const;

  std::unique_ptr<TMsObj95> obj_;
};

}  // namespace Vexilo
