/*
 * Turns Excel 95 picture data into an image of the sheet's drawing while the sheet loads.
 * LoadIntoSheet asks GetPictureKind what the body holds and GetImageBytes for the picture, and
 * both kinds collect their bytes through DataFrom. A metafile passes through unchanged, while a
 * bitmap gets a file header in front so that the codec can decode it and encode it again as PNG.
 */
#include "XlsAdapter/biff/ImDataRecord.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/errors/XlsErrors.h"
#include "Core/graphics/ImageCodecs.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

constexpr size_t kImDataFieldsSize = 8;
constexpr size_t kMetafileAt = 16;  // the metafile follows the mapping mode and extent words
constexpr size_t kBitmapFileHeaderSize = 14;
constexpr uint16_t kWindowsMetafileFormat = 2, kWindowsEnvironment = 1, kBitmapFormat = 9;

// Where the pixels of a DIB start: behind its header, the colour masks of a 40-byte header that
// has them, and the colour table (3-byte entries behind a 12-byte core header, 4-byte entries
// behind the others). 0 when the header cannot be read.
uint64_t DibPixelOffset(std::span<const uint8_t> dib) {
  if (dib.size() < 4) return 0;
  const uint32_t headerSize = GetUInt32At(dib, 0);
  if (headerSize == 12) {
    if (dib.size() < 12) return 0;
    const uint32_t bits = GetUInt16At(dib, 10);
    // An 8-bit bitmap has 256 entries of 3 bytes, so its pixels start at 12 + 768 = 780.
    return 12 + (bits <= 8 ? (uint64_t(1) << bits) * 3 : 0);
  }
  // The last field read below, the count of colours used, ends at byte 36.
  if (headerSize < 40 || dib.size() < 36) return 0;
  const uint32_t bits = GetUInt16At(dib, 14);
  const uint32_t compression = GetUInt32At(dib, 16);
  const uint32_t used = GetUInt32At(dib, 32);
  // A count of 0 stands for the full table of the depth, such as 256 entries for 8 bits; above 8
  // bits it means no table.
  const uint64_t colors = used != 0 ? used : bits <= 8 ? uint64_t(1) << bits : 0;
  // Bit fields (3) and bit fields with alpha (6) store their masks behind a 40-byte header only.
  const uint64_t masks = headerSize != 40 ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
  // A 40-byte header with 8 bits, no masks and a count of 0 gives 40 + 0 + 1024 = 1064.
  return headerSize + masks + colors * 4;
}

}  // namespace

TImDataRecord::TImDataRecord(TBytes body, std::unique_ptr<TMsObj95> obj)
    : TxBaseRecord(kImDataRecordId, std::move(body)), obj_(std::move(obj)) {
  if (Data.size() < kImDataFieldsSize) RaiseFileValueError(u"the IMDATA record is too short for its format and size");
}

TImDataRecord::TImDataRecord(const TImDataRecord& other) : TxBaseRecord(other) {}

TXlsImgType TImDataRecord::GetPictureKind() const {
  const uint16_t format = GetUInt16At(Data, 0);
  if (format == kWindowsMetafileFormat && GetUInt16At(Data, 2) == kWindowsEnvironment) return TXlsImgType::Wmf;
  if (format == kBitmapFormat) return TXlsImgType::Png;
  return TXlsImgType::Unknown;
}

std::vector<uint8_t> TImDataRecord::DataFrom(size_t offset) const {
  // The offset is capped at the body's size, because a body may hold just its 8 bytes of fields
  // while a metafile is read from 16.
  std::vector<uint8_t> bytes(Data.begin() + int64_t(std::min(offset, Data.size())), Data.end());
  for (const TContinueRecord* piece = Continue.get(); piece; piece = piece->Continue.get())
    bytes.insert(bytes.end(), piece->Data.begin(), piece->Data.end());
  return bytes;
}

std::vector<uint8_t> TImDataRecord::BitmapFile() const {
  const std::vector<uint8_t> dib = DataFrom(kImDataFieldsSize);
  std::vector<uint8_t> file(kBitmapFileHeaderSize, 0);
  file[0] = 'B';
  file[1] = 'M';
  const uint64_t size = kBitmapFileHeaderSize + dib.size();
  // Offsets in the file header count from the start of the file, so the 14 bytes of that header
  // are added: 1064 in the DIB becomes 1078.
  const uint64_t pixels = kBitmapFileHeaderSize + DibPixelOffset(dib);
  PutUInt32At(file, 2, uint32_t(std::min<uint64_t>(size, UINT32_MAX)));
  PutUInt32At(file, 10, uint32_t(std::min<uint64_t>(pixels, UINT32_MAX)));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

std::vector<uint8_t> TImDataRecord::GetImageBytes() const {
  switch (GetPictureKind()) {
    case TXlsImgType::Wmf: return DataFrom(kMetafileAt);
    case TXlsImgType::Png:
      try {
        return EncodeImage(DecodeImage(BitmapFile()), TXlsImgType::Png);
      } catch (const EVexiloException&) {  // a bitmap that cannot be read gives no picture
        return {};
      }
    default: return {};
  }
}

void TImDataRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>&, TBaseSection& section, TRCX*, TBaseRecordLoader&,
                                  TSheetLoadState&) {
  auto* sheet = dynamic_cast<TSheet*>(&section);
  // A clone carries no OBJ, so loading one adds no picture.
  if (!sheet || sheet->IsChart() || !obj_) return;
  const TXlsImgType kind = GetPictureKind();
  if (kind == TXlsImgType::Unknown) return;
  std::vector<uint8_t> bytes = GetImageBytes();
  TDrawing::TNewObjectContext context;
  context.Group = sheet->Workbook().SheetDrawingGroup(false);
  if (bytes.empty() || !context.Group) return;
  const IImageProperties properties = CreateImageProperties(obj_->GetAnchor(), u"");
  sheet->Drawing.AddImage(context, bytes, kind, properties.get(), {});
}

void TImDataRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>&, TBaseSection&, TWorkbookLoader&) {}

}  // namespace Vexilo
