#pragma once
// The boxes of a sheet's comments in its drawing: a comment's NOTE record names the OBJ id of the
// box's shape, whose TXO holds the comment's text and whose client anchor places it. The boxes are
// made on demand for the shapes NOTE records ask for and live as long as the sheet.

#include <memory>
#include <unordered_map>

#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/NoteRecord.h"

namespace Vexilo {

class ISheetWorkbook;
class TDrawing;
class TEscherContainerRecord;
class TSheetInfo;

class TCommentShapes final : public ICommentShapeSource {
 public:
  // The boxes' texts take their runs' fonts from the workbook's font list.
  TCommentShapes(TDrawing& drawing, ISheetWorkbook& workbook) : drawing_(&drawing), workbook_(&workbook) {}
  ~TCommentShapes() override;

  ICommentShape* FindByObjectId(int32_t objectId) override;
  // The copy of the original box made in the copy operation of SetCopyStamp; nullptr when none was.
  ICommentShape* CopyOf(const ICommentShape* original) override;
  ICommentShape* NewBox(TDrawingGroup* group, const TClientAnchor& anchor) override;
  ICommentShape* CopyBox(const ICommentShape* original, int32_t rowOffset, int32_t colOffset,
                         TSheetInfo& sheetInfo) override;
  // The copy operation whose copies CopyOf answers with.
  void SetCopyStamp(const TObjectStamp& stamp) { stamp_ = stamp; }
  // The box that stands for the shape (the one comments link to); nullptr for no shape container.
  ICommentShape* ShapeFor(TEscherContainerRecord* container);

 private:

  TDrawing* drawing_;
  ISheetWorkbook* workbook_;
  TObjectStamp stamp_;
  std::unordered_map<const TEscherContainerRecord*, std::unique_ptr<ICommentShape>> shapes_;
};

}  // namespace Vexilo
