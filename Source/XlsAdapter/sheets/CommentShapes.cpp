#include "XlsAdapter/sheets/CommentShapes.h"

#include <algorithm>

#include "Core/drawing/ObjectProperties.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/SheetWorkbook.h"

namespace Vexilo {

namespace {

// Anchor fields: flags, then column, x offset, row, y offset of each corner (16 bits each, 0-based).
constexpr size_t kAnchorSize = 18;
constexpr int32_t kMaxAnchorRow = 65535, kMaxAnchorCol = 255;

template <class T, class TRecord>
T* DataOf(const TEscherContainerRecord& shape) {
  for (int32_t i = 0; i < shape.Children.GetCount(); ++i)
    if (auto* record = dynamic_cast<TRecord*>(shape.Children.GetItem(i)))
      if (auto* data = dynamic_cast<T*>(record->ClientData())) return data;
  return nullptr;
}

class TCommentShape final : public ICommentShape {
 public:
  // fonts: the workbook's, which the runs of the text name (none: the text is read and set plain).
  TCommentShape(TEscherSpContainerRecord* shape, IFontList* fonts) : shape_(shape), fonts_(fonts) {}

  TEscherSpContainerRecord* Container() const { return shape_; }

  // The text with its runs: the run at its first character too, which names the box's font.
  TRichString GetText() const override {
    const TTXO* txo = Txo();
    if (!txo) return TRichString();
    return fonts_ ? txo->GetRichText(*fonts_) : TRichString(txo->GetText());
  }
  // A text with runs takes them (their fonts enter the workbook's list); a plain one keeps the
  // box's font.
  void SetText(const TRichString& text) override {
    TTXO* txo = Txo();
    if (!txo) return;
    if (fonts_ && text.RunCount() > 0) txo->SetRichText(text, *fonts_);
    else txo->SetText(text.Value);
  }
  int32_t ObjectId() const override {
    const TMsObj* obj = shape_ ? DataOf<TMsObj, TEscherClientDataRecord>(*shape_) : nullptr;
    return obj ? obj->GetId() : 0;
  }
  IShapeOptionList ShapeOptions() const override {
    return shape_ && shape_->OPT ? shape_->OPT->ToShapeOptionList() : nullptr;
  }
  // The text box's alignments are not read from the TXO yet: the comment writers take their defaults.
  bool GetTextBox(TCommentTextBox&) const override { return false; }
  TCommentObjectFlags ObjectFlags() const override { return {}; }
  bool GetCellAnchor(TClientAnchor& anchor) const override {
    const TEscherBaseClientAnchorRecord* record = AnchorRecord();
    return record && record->GetAnchor(anchor);
  }
  void SetCellAnchor(const TClientAnchor& anchor) override {
    auto* record = dynamic_cast<TEscherImageAnchorRecord*>(AnchorRecord());
    if (!record) return;
    // A corner past the last row or column the file can hold stays at its edge.
    TClientAnchor placed = anchor;
    placed.Row1 = std::clamp(anchor.Row1, 1, kMaxAnchorRow + 1), placed.Col1 = std::clamp(anchor.Col1, 1, kMaxAnchorCol + 1);
    placed.Row2 = std::clamp(anchor.Row2, 1, kMaxAnchorRow + 1), placed.Col2 = std::clamp(anchor.Col2, 1, kMaxAnchorCol + 1);
    placed.AnchorType = record->Flags & 3;
    record->SetAnchor(placed);
    if (placed.Row1 != anchor.Row1 || placed.Col1 != anchor.Col1 || placed.Row2 != anchor.Row2 || placed.Col2 != anchor.Col2)
      record->MarkCutToGrid();
  }
  int32_t ShapeType() const override { return shape_ && shape_->SP ? shape_->SP->GetShapeType() : 202; }
  // The shape type is the instance of the shape record's header (its upper 12 bits).
  void SetShapeType(int32_t shapeType) override {
    if (shape_ && shape_->SP) shape_->SP->Pre = (shape_->SP->Pre & ~0xFFF0) | ((shapeType & 0xFFF) << 4);
  }
  void SetVmlPlace(const int32_t (&pixels)[8]) override {
    if (auto* record = dynamic_cast<TEscherImageAnchorRecord*>(AnchorRecord())) record->SetVmlPlace(pixels);
  }
  bool VmlPlaceAsRead(int32_t (&pixels)[8]) const override {
    const auto* record = dynamic_cast<const TEscherImageAnchorRecord*>(AnchorRecord());
    return record && record->VmlPlaceAsRead(pixels);
  }
  void SetShapeOption(int32_t id, int64_t value) override {
    if (shape_ && shape_->OPT) shape_->OPT->SetNullableCardinalProperty(id, value, {});
  }
  void SetShapeFlag(int32_t id, int32_t bit, bool value) override {
    if (!shape_ || !shape_->OPT) return;
    const uint32_t mask = 1u << bit;
    const uint32_t old = uint32_t(shape_->OPT->GetIntProperty(id, 0));
    shape_->OPT->SetIntProperty(id, int32_t(((old & ~mask) | (value ? mask : 0u)) | (mask << 16)));
  }
  void SetProperties(const TCommentProperties& properties, IDrawingWorkbook* workbook) override {
    if (shape_ && shape_->OPT) TDrawing::ApplyCommentProperties(*shape_->OPT, properties, workbook);
  }
  void MarkAsComment() override {
    comment_ = true;
    // Range operations leave the box to its comment, which moves, copies and deletes it.
    if (auto* record = dynamic_cast<TEscherImageAnchorRecord*>(AnchorRecord())) record->NoteOwned = true;
  }
  void RemoveFromDrawing() override {
    // Never throws: a box that is already gone is skipped.
    if (!shape_) return;
    TEscherRecord* root = shape_->FindRoot();
    TEscherContainerRecord* parent = root ? root->Parent : nullptr;
    shape_ = nullptr;
    if (parent) parent->Children.Remove(root);
  }
  bool IsComment() const { return comment_; }

 private:
  TTXO* Txo() const { return shape_ ? DataOf<TTXO, TEscherClientTextBoxRecord>(*shape_) : nullptr; }
  TEscherBaseClientAnchorRecord* AnchorRecord() const {
    TEscherBaseClientAnchorRecord* record = shape_ ? shape_->ClientAnchor : nullptr;
    return record && record->Data.size() >= kAnchorSize ? record : nullptr;
  }

  TEscherSpContainerRecord* shape_;
  IFontList* fonts_;
  bool comment_ = false;
};

}  // namespace

TCommentShapes::~TCommentShapes() = default;

ICommentShape* TCommentShapes::ShapeFor(TEscherContainerRecord* container) {
  auto* shape = dynamic_cast<TEscherSpContainerRecord*>(container);
  if (!shape) return nullptr;
  std::unique_ptr<ICommentShape>& box = shapes_[shape];
  // A box whose shape left the drawing is not taken for a new shape made in its place.
  if (!box || static_cast<TCommentShape&>(*box).Container() != shape) box = std::make_unique<TCommentShape>(shape, workbook_->SheetFonts());
  return box.get();
}

ICommentShape* TCommentShapes::FindByObjectId(int32_t objectId) {
  TEscherObjCache& objects = *drawing_->Cache().ObjCache;
  TEscherClientDataRecord* record = objects.FindByObjId(objectId);
  return record ? ShapeFor(record->Parent) : nullptr;
}

ICommentShape* TCommentShapes::CopyOf(const ICommentShape* original) {
  const auto* box = dynamic_cast<const TCommentShape*>(original);
  TEscherSpContainerRecord* source = box ? box->Container() : nullptr;
  TEscherRecord* copy = source ? source->GetCopiedTo(stamp_) : nullptr;
  return copy ? ShapeFor(dynamic_cast<TEscherContainerRecord*>(copy)) : nullptr;
}

ICommentShape* TCommentShapes::CopyBox(const ICommentShape* original, int32_t rowOffset, int32_t colOffset,
                                       TSheetInfo& sheetInfo) {
  const auto* box = dynamic_cast<const TCommentShape*>(original);
  TEscherSpContainerRecord* source = box ? box->Container() : nullptr;
  if (!source || !source->FindRoot()) return nullptr;
  sheetInfo.NextObjectStamp();
  ICommentShape* copy = ShapeFor(dynamic_cast<TEscherContainerRecord*>(source->CopyDwg(rowOffset, colOffset, sheetInfo)));
  if (copy) copy->MarkAsComment();
  return copy;
}

ICommentShape* TCommentShapes::NewBox(TDrawingGroup* group, const TClientAnchor& anchor) {
  TEscherClientDataRecord* record = drawing_->AddNewComment(group, anchor);
  return record ? ShapeFor(record->Parent) : nullptr;
}

}  // namespace Vexilo
