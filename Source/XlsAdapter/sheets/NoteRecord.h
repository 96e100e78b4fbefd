#pragma once
// Comments: a NOTE record ties a cell to an author and to the object id of the comment's box, a
// shape of the sheet's drawing that holds the comment's text. The box is reached through
// ICommentShape, which the drawing layer implements; it links each comment to its box through
// ICommentShapeSource (by object id after loading, to the copy of its box after a sheet copy).
// Until then a comment has no text and no properties. The sheet keeps its comments by row and
// column and writes them as NOTE records in that order.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/RichString.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ClientAnchor.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class IDataStream;
class IDrawingWorkbook;
class TCommentProperties;
class TDrawingGroup;
class TSaveData;
class TSheetInfo;
class TShapeOptionList;
using IShapeOptionList = std::shared_ptr<TShapeOptionList>;

constexpr int32_t kNoteRecordId = 0x001C;

// The flags of a comment box's object record.
struct TCommentObjectFlags {
  bool Locked = true, Print = true, Published = false, Disabled = false, DefaultSize = false, AutoFill = true,
       AutoLine = true;
};

// The text box of a comment box: rotation, lock-text flag and alignments, in the drawing layer's
// numbering.
struct TCommentTextBox {
  int32_t Rotation = 0;
  bool LockText = true;
  int32_t HorizontalAlignment = 1;
  int32_t VerticalAlignment = 0;
};

// A comment's box in the drawing layer.
class ICommentShape {
 public:
  virtual ~ICommentShape() = default;
  virtual TRichString GetText() const = 0;
  virtual void SetText(const TRichString& text) = 0;
  virtual int32_t ObjectId() const = 0;
  // The box's shape options (its property table); nullptr when it has none.
  virtual IShapeOptionList ShapeOptions() const = 0;
  // False when the box has no text box.
  virtual bool GetTextBox(TCommentTextBox& textBox) const = 0;
  virtual TCommentObjectFlags ObjectFlags() const = 0;
  // The anchor of a box placed by cells (false for a box placed otherwise), and placing it.
  virtual bool GetCellAnchor(TClientAnchor& anchor) const = 0;
  virtual void SetCellAnchor(const TClientAnchor& anchor) = 0;
  // The eight numbers of the VML anchor the box was read from (TEscherImageAnchorRecord::SetVmlPlace),
  // and those numbers while the box's corners stay as they gave them.
  virtual void SetVmlPlace(const int32_t (&/*pixels*/)[8]) {}
  virtual bool VmlPlaceAsRead(int32_t (&/*pixels*/)[8]) const { return false; }
  // The outline of the box as a shape type of the binary drawing (202 a text box, 2 a rounded
  // rectangle, ...), and giving it another; 202 and nothing for a box without a shape record.
  virtual int32_t ShapeType() const { return 202; }
  virtual void SetShapeType(int32_t /*shapeType*/) {}
  // A number option of the box's property table (a colour), and one bit of a boolean group (its
  // use bit set with it); nothing for a box without a property table.
  virtual void SetShapeOption(int32_t /*id*/, int64_t /*value*/) {}
  virtual void SetShapeFlag(int32_t /*id*/, int32_t /*bit*/, bool /*value*/) {}
  // The box takes the look the properties give it: fill and line (colours resolved in the
  // workbook's palette and theme), hidden, fit to text, locked aspect ratio and alternative text.
  // Nothing for a box without a property table.
  virtual void SetProperties(const TCommentProperties& /*properties*/, IDrawingWorkbook* /*workbook*/) {}
  // The box belongs to a comment: the drawing does not copy it on its own with its cells.
  virtual void MarkAsComment() = 0;
  // The comment went: its box (the whole shape tree it belongs to) leaves the drawing.
  virtual void RemoveFromDrawing() = 0;
};

// How the drawing of a sheet finds the boxes of its comments.
class ICommentShapeSource {
 public:
  virtual ~ICommentShapeSource() = default;
  // After loading: the box with the object id; nullptr when there is none.
  virtual ICommentShape* FindByObjectId(int32_t objectId) = 0;
  // After a sheet copy: the copy this copy operation made of the box; nullptr when none was made.
  virtual ICommentShape* CopyOf(const ICommentShape* original) = 0;
  // A copy of the box in the same drawing, rows and columns further, marked as a comment's (a new
  // copy operation of the context); nullptr without a box to copy.
  virtual ICommentShape* CopyBox(const ICommentShape* original, int32_t rowOffset, int32_t colOffset,
                                 TSheetInfo& sheetInfo) = 0;
  // A new box in the drawing (which takes its shape ids from the group), placed by the anchor.
  virtual ICommentShape* NewBox(TDrawingGroup* group, const TClientAnchor& anchor) = 0;
};

class TNoteRecord final : public TBaseRecord {
 public:
  // A NOTE body: row, column, options, object id, author.
  TNoteRecord(int32_t id, const TBytes& body);
  explicit TNoteRecord(std::u16string author, uint16_t options = 0, uint16_t objectId = 0);

  int32_t Row = 0, Col = 0;  // where a NOTE read from a file puts the comment
  static constexpr uint16_t kShownBit = 0x2;
  uint16_t Options = 0;  // kShownBit: shown
  uint16_t ObjectId = 0;
  std::u16string Author;
  ICommentShape* Shape = nullptr;  // the box, owned by the drawing; none until linked
  // Where the box stands relative to the comment's cell: rows and columns of its corners counted
  // from the cell; unset while the comment has no box placed by cells.
  TClientAnchor SavedAnchor;

  // A copy keeps the box it points at, with object id 0: the drawing links the copy to its own box.
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TNoteRecord>(*this); }
  int32_t GetId() const override { return kNoteRecordId; }
  // Written at Row and Col.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return 4 + TotalSizeNoHeaders(); }
  int64_t TotalSizeNoHeaders() const override;
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  // Whether the comment stays shown beside its cell (bit 1 of the options); the box's own hidden
  // flag says the same for the drawing.
  bool GetShown() const { return (Options & kShownBit) != 0; }
  void SetShown(bool shown) { Options = uint16_t(shown ? Options | kShownBit : Options & ~kShownBit); }
  // The author as written: at most 54 characters, "a" for none.
  std::u16string GetAuthorForSave() const;
  // The box's text; empty without a box.
  TRichString GetText() const { return Shape ? Shape->GetText() : TRichString(); }
  void SetText(const TRichString& text) {
    if (Shape) Shape->SetText(text);
  }
  // Keeps where the box stands now, relative to the comment's cell (nothing without a box placed by cells).
  void SaveAnchor();
  // The box placed again at its saved place for the comment's cell, and its anchor; the default
  // anchor without a box placed by cells.
  TClientAnchor GetAnchor();
};

// The authors of a sheet's comments in the order they first appear.
class TNoteAuthorList {
 public:
  void Add(const std::u16string& name);
  // Engine error for a name not listed.
  int32_t IndexOfAuthor(const std::u16string& name) const;
  int32_t Count() const { return int32_t(authors_.size()); }
  const std::vector<std::u16string>& Authors() const { return authors_; }

 private:
  std::vector<std::u16string> authors_;
  std::map<std::u16string, int32_t> index_;
};

// The comments of a sheet, by row and column. They move with the cells.
class TNoteList {
 public:
  int32_t Count() const;
  // 1 + the last row (0-based) that holds a comment; 0 without comments.
  int32_t RowCount() const { return rows_.empty() ? 0 : rows_.rbegin()->first + 1; }
  // Replaces any comment of the cell (its box leaves the drawing).
  TNoteRecord& Add(int32_t row, int32_t col, std::unique_ptr<TNoteRecord> note);
  TNoteRecord* Find(int32_t row, int32_t col) const;
  // A new comment of the cell (0-based) with its text and author, replacing any comment there; its
  // box, hidden, stands to the right of the cell and a row above it, in the drawing of the boxes.
  TNoteRecord& AddWithBox(int32_t row, int32_t col, const TRichString& text, std::u16string author,
                          ICommentShapeSource& boxes, TDrawingGroup* group);
  // The comment and its box go.
  void Delete(int32_t row, int32_t col);
  // The comment whose box this is goes, with its box; false when no comment has it.
  bool DeleteByBox(const ICommentShape* box);
  void Clear() { rows_.clear(); }
  // The comments of a row in column order.
  std::vector<TNoteRecord*> GetRow(int32_t row) const;

  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  int64_t TotalSize() const;
  void CopyFrom(const TNoteList& other, const TSheetInfo* sheetInfo);
  TNoteAuthorList CollectAuthors() const;
  // Links every comment to its box: after loading by object id, after a sheet copy to the copy
  // made of its box (the object id becomes the copy's; 0 without a box). The box's place relative
  // to the cell is kept and the box marked as a comment's.
  void FixDwgIds(ICommentShapeSource& drawing, bool afterLoad);
  // Every box placed again at its saved place for its comment's cell (before saving: the cells
  // may have moved).
  void FixRows();

  // Cells inserted (rowCount copies of the block's rows, or colCount copies of its columns) at the
  // destination, as the cells move; unless copyMode is 2 each copy gets the comments of the block,
  // each with a copy of its box (from boxes), as the cells are copied. The copies made, whose boxes
  // stand where their comments' boxes stood before the insertion, moved by the copy's offset.
  std::vector<TNoteRecord*> InsertRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                        int32_t insertMode, int32_t rowCount, int32_t colCount, int32_t copyMode = 2,
                                        ICommentShapeSource* boxes = nullptr, TSheetInfo* sheetInfo = nullptr);
  // The block's rows (rowShift) or columns (colShift) deleted; the comments inside go with their boxes.
  void DeleteRange(const TXlsCellRange& block, int32_t rowShift, int32_t colShift);
  void MoveRange(const TXlsCellRange& block, int32_t newRow, int32_t newCol);
  void ClearRange(const TXlsCellRange& block);

 private:
  // Takes every comment for which place gives a new cell (or drops it, with its box, when place
  // answers false).
  template <class TPlace>
  void Replace(TPlace place);
  std::map<int32_t, std::map<int32_t, std::unique_ptr<TNoteRecord>>> rows_;
};

}  // namespace Vexilo
