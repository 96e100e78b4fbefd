// The older workbook's pictures, served by the engine workbook. The older interface finds a
// picture by the row of its anchor and its position in that row (the index BeginSheet builds), or
// with a row below 1 by its position on the sheet; the engine numbers pictures from 1. The older
// picture kinds are the engine's first five; metafiles go out in the compressed form binary
// workbooks keep them in.
#include <algorithm>
#include <memory>

#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/CompressedMetafile.h"
#include "XlsAdapter/legacy/RowComments.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

using UVxlMessages::ByteArray;
using UVxlMessages::TVxlAnchorType;
using UVxlMessages::TXlsImgTypes;

TXlsImgType EngineImageType(TXlsImgTypes type) {
  return type <= TXlsImgTypes::xli_Bmp ? TXlsImgType(int32_t(type)) : TXlsImgType::Unknown;
}

TXlsImgTypes OlderImageType(TXlsImgType type) {
  return int32_t(type) >= 0 && type <= TXlsImgType::Bmp ? TXlsImgTypes(int32_t(type)) : TXlsImgTypes::xli_Unknown;
}

// Move and resize 0, move without resizing 2, neither 3.
int32_t EngineAnchorType(TVxlAnchorType anchor) {
  switch (anchor) {
    case TVxlAnchorType::at_MoveAndDontResize: return 2;
    case TVxlAnchorType::at_DontMoveAndDontResize: return 3;
    default: return 0;
  }
}

IImageProperties EngineImageProperties(const UVxlMessages::TImageProperties& properties, TVxlAnchorType anchor) {
  const TClientAnchor cells =
      TClientAnchor::FromCells(EngineAnchorType(anchor), properties.Row1, properties.dy1, properties.Col1,
                               properties.dx1, properties.Row2, properties.dy2, properties.Col2, properties.dx2);
  return CreateImageProperties(cells, properties.FileName);
}

uint16_t Clamped(int32_t value, int32_t last) { return uint16_t(std::clamp(value, 0, last)); }

}  // namespace

int32_t TXLSXFile::ImageIndex(int32_t row, int32_t pos) const {
  if (row <= 0) return pos + 1;
  static const TRowComments none;
  return (rowPictures_ ? *rowPictures_ : none).RowEntries(row)[pos];
}

void TXLSXFile::BeginSheet() {
  rowPictures_ = std::make_unique<TRowComments>();
  if (workbook_->GetSheetType() != TSheetType::Worksheet) return;
  for (int32_t image = 1; image <= workbook_->GetImageCount(); ++image)
    rowPictures_->Add(workbook_->GetImageProperties(image)->GetAnchor().Row1, image);
}

int32_t TXLSXFile::GetPicturesCount(int32_t row) {
  if (workbook_->GetSheetType() != TSheetType::Worksheet) return 0;
  if (row <= 0) return workbook_->GetImageCount();
  return rowPictures_ ? rowPictures_->RowEntries(row).Count() : 0;
}

std::u16string TXLSXFile::GetPictureName(int32_t row, int32_t pos) {
  if (workbook_->GetSheetType() != TSheetType::Worksheet) return {};
  return workbook_->GetImageName(ImageIndex(row, pos));
}

void TXLSXFile::AssignPicture(int32_t row, int32_t pos, const ByteArray& pic, TXlsImgTypes picType) {
  workbook_->SetImage(ImageIndex(row, pos), pic, EngineImageType(picType));
}

void TXLSXFile::AssignPicture(int32_t row, int32_t pos, const ByteArray& pic, TXlsImgTypes picType,
                              const UVxlMessages::TImageProperties& properties, TVxlAnchorType anchor) {
  AssignPicture(row, pos, pic, picType);
  AssignPictureProperties(row, pos, properties, anchor);
}

void TXLSXFile::AssignPictureProperties(int32_t row, int32_t pos, const UVxlMessages::TImageProperties& properties,
                                        TVxlAnchorType anchor) {
  workbook_->SetImageProperties(ImageIndex(row, pos), EngineImageProperties(properties, anchor));
}

void TXLSXFile::GetPicture(int32_t row, int32_t pos, TStream* pic, TXlsImgTypes& picType,
                           UVxlMessages::TClientAnchor& anchor) {
  const int32_t image = ImageIndex(row, pos);
  TMemoryStream bytes;
  picType = OlderImageType(workbook_->GetImage(image, bytes));
  const TClientAnchor cells = workbook_->GetImageProperties(image)->GetAnchor();
  anchor.Flag = uint16_t(cells.AnchorType);
  anchor.Col1 = uint16_t(cells.Col1), anchor.Dx1 = Clamped(cells.Dx1, 1024);
  anchor.Row1 = uint16_t(cells.Row1), anchor.Dy1 = Clamped(cells.Dy1, 255);
  anchor.Col2 = uint16_t(cells.Col2), anchor.Dx2 = Clamped(cells.Dx2, 1024);
  anchor.Row2 = uint16_t(cells.Row2), anchor.Dy2 = Clamped(cells.Dy2, 255);
  if (pic == nullptr) return;
  // Only the picture is compressed: what the caller's stream held before it stays as it was.
  if (picType == TXlsImgTypes::xli_Emf || picType == TXlsImgTypes::xli_Wmf)
    UVxlMessages::WriteCompressedMetafile(bytes.Bytes(), picType, *pic);
  else
    WriteStreamBuffer(*pic, bytes.Bytes().data(), int64_t(bytes.Bytes().size()));
}

void TXLSXFile::DeleteImage(int32_t index) { workbook_->DeleteImage(index); }
void TXLSXFile::ClearImage(int32_t index) { workbook_->ClearImage(index); }

void TXLSXFile::AddImage(const ByteArray& data, TXlsImgTypes dataType, const UVxlMessages::TImageProperties& properties,
                         TVxlAnchorType anchor) {
  workbook_->AddImage(data, EngineImageType(dataType), EngineImageProperties(properties, anchor));
}

}  // namespace Vexilo
