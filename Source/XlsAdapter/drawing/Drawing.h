#pragma once
// The drawing of one sheet: its Office Drawing tree (a drawing container with the drawing's record,
// the patriarch group with every object, the rules) read from MSODRAWING records with the OBJ and
// TXO records of its shapes between them, and written back in the same way, split at 8224 bytes.
// A sheet has two: the sheet drawing (MSODRAWING, continued in CONTINUE records) and the drawing of
// its header and footer pictures (HFPicture records, each opening with a 14-byte prefix). Shape ids
// come from the workbook's drawing group of the same kind.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"

namespace Vexilo {

class IChangedSheetTest;
class IDrawingWorkbook;
class IEmbeddedChart;
class IPackageChart;
struct TKeptGraphicFrame;
class IPackageFrameSource;
class IEmbeddedChartSource;
class IFontList;
class IFormulaTextGlobals;
class TCellAddress;
class TParsedTokenList;
struct TCellAddressRange;
struct TSpinProperties;
class IFormulaParsingWorkbook;
class TDrawingRichString;
class TShapeFont;
class TObjectTextProperties;
class TRichString;
struct THyperLink;
class TBaseImageProperties;
class TObjectProperties;
class THeaderOrFooterImageProperties;
class TImageProperties;
class TStream;
class TEscherOPTRecord;
class TEscherSpContainerRecord;
enum class TObjTemplate;
enum class TXlsImgType : int32_t;
class IRowColSize;
class ISheetCopyTargets;
class TBaseClientData;
class TBaseRecordLoader;
class TDrawingGroup;
class TEscherClientDataRecord;
class TMsObj;
class TShapeProperties;
struct TSheetMeasure;
class TExcelFile;
struct TClientAnchor;
struct TXlsCellRange;
class TxBaseRecord;

// What the text of objects is read and written with: fonts and colours of the workbook (nullptr:
// the defaults) and its font list, whose indexes a text box's runs hold (nullptr: texts without
// their fonts).
struct TObjectTextWorkbook {
  IDrawingWorkbook* Workbook = nullptr;
  IFontList* Fonts = nullptr;
  // Reads the DrawingML a shape keeps in its tertiary property table; none: it is not read.
  TShapeXmlPackageReader ShapeXml = nullptr;
};

// Where copies of a block of cells go (0-based), how many, and the workbook's insert and copy
// modes; written with designated initialisers.
struct TBlockInsertion {
  int32_t DestRow = 0;
  int32_t DestCol = 0;
  int32_t InsertMode = 0;
  int32_t CopyMode = 0;
  int32_t RowCopies = 0;
  int32_t ColCopies = 0;
};

class TDrawing {
 public:
  // headerImage: the header/footer picture drawing (HFPicture records).
  explicit TDrawing(bool headerImage);
  ~TDrawing();
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  bool IsHeaderImage() const { return recordId_ != kSheetDrawingRecordId; }
  TEscherContainerRecord* Root() const { return root_.get(); }
  TEscherDwgCache& Cache() const { return *cache_; }

  // Reads the tree from the first record and the records after it: OBJ and TXO records become the
  // client data of the shapes that ask for them, MSODRAWING (or HFPicture) records continue the
  // tree. XlsErr 4 for a record that breaks the drawing off, 30 for another record where an OBJ or
  // TXO must come; assertion without a group. The sub-stream of a chart object becomes a chart
  // section made by charts (kept as records without a source). chartSheet: the drawing of a chart,
  // whose anchors are positions in the chart's area, not cells.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TxBaseRecord> first, TDrawingGroup* group,
                      IEmbeddedChartSource* charts, bool chartSheet = false);
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  // The bytes SaveToStream writes; 0 without a tree.
  int64_t TotalSize() const;
  // Replaces this drawing by a copy of another sheet's, for a copied sheet: a new drawing id, shape
  // ids from a new cluster of the group, object ids from 1, pictures in the group's store.
  void CopyFrom(const TDrawing& source, int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo,
                TDrawingGroup* group);
  void Clear();

  // A tree without objects: the drawing record with a new drawing id of the group, and the
  // patriarch with its own group shape. The drawing's objects go. Assertion without a group.
  void CreateEmptyDrawing(TDrawingGroup* group);
  // A new comment box placed by the anchor (1-based cells): a text box shape with the comment
  // box's default properties (hidden), its OBJ (a note, the next object id) and an empty text.
  // Builds the tree first when there is none. The client data record of the box.
  TEscherClientDataRecord* AddNewComment(TDrawingGroup* group, const TClientAnchor& anchor);

  // ---- new objects (DrawingObjects.cpp). Anchors are 1-based, as the workbook interface has them.
  // What adding an object needs besides its properties.
  struct TNewObjectContext {
    TDrawingGroup* Group = nullptr;             // builds the tree when there is none; holds the pictures
    IDrawingWorkbook* Workbook = nullptr;       // colours of fills and lines; nullptr: fills and lines stay the defaults
    IFormulaParsingWorkbook* Formulas = nullptr;  // reads macro and cell formulas; nullptr: none are set
    IFontList* Fonts = nullptr;                 // the fonts of texts' runs; nullptr: texts go without runs
    int32_t SheetNumber = 1;                    // the 1-based sheet macro formulas belong to
    bool AsExternalName = false;                // macro texts come from a file (read as "=" and the text)
    std::u16string SheetName;                   // the sheet's name, for the reports of objects left out
    IPackageFrameSource* Frames = nullptr;      // what graphic frames hold; nullptr: frames are not added
  };
  // Adds the object the properties describe, inside the group (nullptr: on the sheet): a picture
  // when they hold one (a picture fill with data), else a shape (text box, rectangle, ...) with
  // its fill, line, name and flags, or, for a group (object type 0 of the shape properties), the
  // group with each child in order, or for a graphic frame (properties with a chart space or kept
  // graphic XML) an object carrying the chart or graphic the context's frame source makes of it.
  // Nothing for a group without children, properties without shape properties, or a frame the
  // source makes nothing of. Without a frame source, a chart described only as DrawingML has no
  // chart records a binary file could hold: it is left out (a group of nothing else too) and
  // reported (TChartsLeftOut). Groups nested deeper than the record tree can hold are XlsErr 20,
  // before anything is added. Returns the 0-based index of the new object among the sheet's
  // objects (-1 when nothing was added or the object went into a group).
  int32_t AddObject(const TNewObjectContext& context, const TObjectProperties& properties,
                    TEscherContainerRecord* parentGroup = nullptr);
  // A picture of the type (empty data: a white 1x1 bitmap), prepared for the picture store (kinds
  // the store cannot hold become PNG), placed by the properties' anchor (header: their size, for
  // the header and footer pictures' drawing), named. The 0-based object index, -1 inside a group.
  int32_t AddImage(const TNewObjectContext& context, std::span<const uint8_t> data, TXlsImgType type,
                   const TBaseImageProperties* properties, std::u16string_view shapeName,
                   TEscherContainerRecord* parentGroup = nullptr);
  // The drop-down arrows of an auto filter on the row (0-based): one per (first, last) column pair.
  void AddAutoFilterArrows(TDrawingGroup* group, int32_t row, const std::vector<std::pair<int32_t, int32_t>>& columns);
  // A form control of the kind (check box, option button, group box, label, combo or list box,
  // spinner, scroll bar, button) at the anchor, with the shape name when not empty; state: the
  // check state of a check box or option button (0 unchecked), the selection type of a list box.
  // The properties (optional) give its fill, line, 3-D shading, list and scroll settings, its
  // object flags (with withAutoFlags the automatic fill and line flags too, else the kind's own)
  // and its caption with the caption's alignments. The 0-based object index.
  int32_t AddFormControl(const TNewObjectContext& context, TObjTemplate kind, const TClientAnchor& anchor,
                         std::u16string_view name, const TObjectProperties* properties, int32_t state,
                         bool withAutoFlags = false);
  // A comment box's property table takes what the properties say of its look, as a new comment
  // box given them does: their numeric shape options, fill and line (colours resolved through the
  // workbook; without one they stay), hidden, fit to text, locked aspect ratio, alternative text.
  static void ApplyCommentProperties(TEscherOPTRecord& table, const TObjectProperties& properties,
                                     IDrawingWorkbook* workbook);
  // Pictures by their 0-based index among the property tables that show one, in the order they
  // came: their number, the bytes and kind of one (written to the stream), a new picture for one
  // (no data: the white 1x1 bitmap; kinds the store cannot hold become PNG), the white bitmap
  // instead, and the removal of the picture's object. An index outside is a range error.
  int32_t ImageCount() const;
  TXlsImgType GetImageData(int32_t imageIndex, TStream& stream) const;
  void SetImageData(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type);
  void ClearImage(int32_t imageIndex);
  // The picture's anchor (1-based), names, crop, colour settings and the flags of its OBJ.
  std::shared_ptr<TImageProperties> GetImageProperties(int32_t imageIndex) const;
  // Takes the properties' anchor (when it has one), shape name and alternative text; nothing else.
  void SetImageProperties(int32_t imageIndex, const TImageProperties& properties);
  void DeleteImage(int32_t imageIndex);
  // Deletes the drop-down arrows of the sheet's auto filter. Nothing without a tree; XlsErr 20
  // for a tree without patriarch.
  void RemoveAutoFilter();

  // Header and footer pictures (on the header pictures' drawing), by page kind (0 all pages, 1 the
  // first, 2 even pages) and section (0-2 left, centre, right header, 3-5 the footer's): the
  // picture's shape bears the name of its place, and where a name is borne twice the later
  // picture counts. Setting adds the picture, or replaces the picture and size of one there (no
  // data: the white 1x1 bitmap).
  void SetHeaderFooterImage(TDrawingGroup* group, int32_t pageKind, int32_t section,
                            const THeaderOrFooterImageProperties* properties, TXlsImgType type,
                            std::vector<uint8_t> data);
  // Writes the picture to the stream and gives its kind; Unknown (and nothing written) when there
  // is none.
  TXlsImgType GetHeaderFooterImage(int32_t pageKind, int32_t section, TStream& stream) const;
  // Size, file name, crop, colour settings and resize flags of the picture; nullptr when none.
  std::shared_ptr<THeaderOrFooterImageProperties> GetHeaderFooterImageProperties(int32_t pageKind,
                                                                                int32_t section) const;
  // Removes the picture's object; nothing when there is none. XlsErr 20 for a tree without patriarch.
  void DeleteHeaderFooterImage(int32_t pageKind, int32_t section);

  // The objects on the sheet (the top-level shapes), 0 without a tree.
  int32_t ObjectCount() const;
  // The container of an object: the top-level object of the 0-based index, then down the path's
  // "\"-separated 0-based positions inside groups (1 is a group's first member). A path opening
  // with "\" names the top-level object itself, 1-based; "@" and a name the one shape of that name
  // (letter case ignored); "|" and a number the shape of that id. XlsErr 56 with the path when it
  // leads nowhere; with no path, an object whose anchor stands outside the drawing's tree is a
  // damaged drawing (XlsErr 20 naming the drawing, the object and what is wrong).
  TEscherContainerRecord* FindObjectContainer(int32_t index, std::u16string_view path) const;
  // "@" and the name when exactly one shape has it (letter case ignored), else empty.
  std::u16string FindObjectPathByName(std::u16string_view name) const;
  // The shape name of the object; empty without property table. Assertion for an index outside.
  std::u16string GetObjectName(int32_t index) const;
  // The shape id its property table belongs to; -1 without one.
  int64_t GetObjectShapeId(int32_t index) const;
  using TTextWorkbook = TObjectTextWorkbook;
  // What the object is, as the workbook interface hands it out: shape id, type and flips, name,
  // anchor, visibility, its text (the DrawingML text it keeps, else its text box's with the fonts
  // of the runs) with the box's options and rotation, the kind and flags of its OBJ record, and
  // for a group each member as a child (object paths "\1\", "\1\1\", ...); withOptions adds every
  // shape option and the preset geometry of its shape type. XlsErr 20 without a tree; assertion
  // for an index outside the objects.
  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t index, bool withOptions,
                                                        const TTextWorkbook& text = {}) const;
  // The same for the shape of the id (a group member too, path "\0\"); nullptr when no shape has it.
  std::shared_ptr<TShapeProperties> GetObjectPropertiesByShapeId(int64_t shapeId, bool withOptions,
                                                                 const TTextWorkbook& text = {}) const;
  // The anchor (1-based) of the object; the default anchor for an object without property table.
  // XlsErr 20 without a tree; assertion for an index outside the objects.
  TClientAnchor GetObjectAnchor(int32_t index) const;
  // Places the object (its top-level object, for a group member) at the anchor (1-based). XlsErr 20
  // without a tree, 56 when the object is not there.
  void SetObjectAnchor(int32_t index, std::u16string_view path, const TClientAnchor& anchor);
  // Shape options of the object's property table: its name, a number, one bit of a group of
  // flags (with its use bit 16 higher), a text (empty deletes), a hyperlink (empty deletes).
  // XlsErr 20 without a tree; nothing when the object or its property table is not there.
  void SetObjectName(int32_t index, std::u16string_view path, std::u16string_view name);
  void SetObjectProperty(int32_t index, std::u16string_view path, int32_t id, int32_t value);
  void SetObjectBoolProperty(int32_t index, std::u16string_view path, int32_t id, int32_t bit, bool value);
  void SetObjectStringProperty(int32_t index, std::u16string_view path, int32_t id, std::u16string_view text);
  void SetObjectHyperLinkProperty(int32_t index, std::u16string_view path, int32_t id, const THyperLink& link);
  // How SetObjectText treats the text it is given.
  enum class TObjectTextKind : int32_t {
    LikeOld = 0,  // a DrawingML text that takes the look of the text it replaces
    Rich = 1,     // the rich text is stored (a control's caption, a text with its runs' fonts)
    NewText = 2,  // the text of a new object (a comment box, a button): nothing to take after
  };
  // The text of the object (its shape, text box or control) becomes the text: its text box's TXO
  // gets it (one is made for a shape without), with the text properties when given; an empty text
  // removes the text box and the text options of the property table. A check box, option button or
  // group box caption that does not start with a run gets one in Tahoma 8 pt. XlsErr 20 without a
  // tree, 56 when the object is not there.
  void SetObjectText(const TTextWorkbook& workbook, int32_t index, std::u16string_view path, TObjectTextKind kind,
                     const TObjectTextProperties* textProperties, const TDrawingRichString& drawingText,
                     const TRichString& richText);
  // Pictures and objects: the 0-based image index of the object's picture and the object index of
  // the image's; -1 when there is none.
  int32_t ImageIndexFromObjectIndex(int32_t index) const;
  int32_t ObjectIndexFromImageIndex(int32_t imageIndex) const;
  // The picture of the object the path (or, without a path, the 0-based index) finds: its bytes to
  // the stream and their kind, Unknown for an object without picture; setting replaces it (no
  // data: the white 1x1 bitmap), nothing for an object without picture table. XlsErr 20 without a
  // tree, 56 when the object is not there.
  TXlsImgType GetObjectImageData(int32_t index, std::u16string_view path, TStream& stream) const;
  void SetObjectImageData(int32_t index, std::u16string_view path, std::vector<uint8_t> data, TXlsImgType type);
  // Removes the object (a group member when the path goes into a group). XlsErr 20 without a tree,
  // 56 when the object is not there. A comment's box is its comment's to remove (see the sheet).
  void DeleteObject(int32_t index, std::u16string_view path);
  // The OBJ data of the first control of the OBJ type in the object's container; nullptr when
  // there is none. XlsErr 20 without a tree; an object not found has none.
  TMsObj* FindControl(int32_t index, std::u16string_view path, int32_t objType) const;
  // The chart a chart object carries (the OBJ data of the last client data of its container); nil
  // when the object is not found or carries none. XlsErr 20 without a tree.
  IEmbeddedChart* GetObjectChart(int32_t index, std::u16string_view path) const;
  // What ties a control to cells, by its OBJ data (the first in the object's container): its
  // linked cell (an option button's is its group's, which the group's first button holds), a list's
  // or drop-down's input range, its macro (formula text without "=") and its scroll settings.
  // Reading gives an empty value without a control; setting changes only the kinds that have the
  // setting: linked cells check boxes, option buttons, spinners, scroll bars, lists and drop-downs;
  // input ranges lists and drop-downs; scroll settings spinners, scroll bars, lists and drop-downs;
  // a macro any object with OBJ data. Empty tokens remove the formula. XlsErr 20 without a tree.
  TCellAddress GetObjectLinkedCell(int32_t index, std::u16string_view path, TExcelFile& file);
  void SetObjectLinkedCell(int32_t index, std::u16string_view path, TParsedTokenList tokens);
  TCellAddressRange GetObjectInputRange(int32_t index, std::u16string_view path, TExcelFile& file) const;
  void SetObjectInputRange(int32_t index, std::u16string_view path, TParsedTokenList tokens);
  std::u16string GetObjectMacro(int32_t index, std::u16string_view path, const IFormulaTextGlobals* globals) const;
  void SetObjectMacro(int32_t index, std::u16string_view path, TParsedTokenList tokens);
  TSpinProperties GetObjectSpinProperties(int32_t index, std::u16string_view path) const;
  void SetObjectSpinProperties(int32_t index, std::u16string_view path, const TSpinProperties& spin);
  // The selected item of a list or drop-down and the current value of a spinner or scroll bar, as
  // the control holds them (its linked cell is not read): 0 for other objects, which setting leaves.
  int32_t GetObjectSelectedIndex(int32_t index, std::u16string_view path) const;
  void SetObjectSelectedIndex(int32_t index, std::u16string_view path, int32_t selected);
  int32_t GetObjectSpinValue(int32_t index, std::u16string_view path) const;
  void SetObjectSpinValue(int32_t index, std::u16string_view path, int32_t value);
  // Check boxes (type 11) and option buttons (12): 0 clear, 1 set, 2 mixed or no such control.
  int32_t GetControlState(int32_t index, std::u16string_view path, int32_t objType) const;
  int32_t GetCheckBoxState(int32_t index, std::u16string_view path) const { return GetControlState(index, path, 11); }
  bool IsRadioButtonSelected(int32_t index, std::u16string_view path) const { return GetControlState(index, path, 12) == 1; }
  // Stores 0 or 1 as they are, any other state as 2; whether the stored state changed.
  bool SetControlState(int32_t index, std::u16string_view path, int32_t objType, int32_t state);
  bool SetCheckBoxState(int32_t index, std::u16string_view path, int32_t state) {
    return SetControlState(index, path, 11, state);
  }
  // Selects (or clears) the option button; a button selected unselects the others of its group.
  // Whether it changed; position: its 1-based place in its group when it became selected, else 0.
  bool SetRadioButtonState(int32_t index, std::u16string_view path, bool selected, int32_t& position);
  // The option button's 1-based place in its group; 0 when it is in none.
  int32_t GetRadioButtonPosition(int32_t index, std::u16string_view path);
  // The 0-based index of the first object whose shape has the id; -2 when none has.
  int32_t FindObjectByShapeId(int64_t shapeId) const;
  // Z-order: the object at the index moves to the back (index 0), to the front (the last index), one
  // step back or one step forward; its neighbours keep their order. The object indexes follow.
  // Indexes outside the objects change nothing.
  void SendToBack(int32_t index);
  void BringToFront(int32_t index);
  void SendBackward(int32_t index);
  void BringForward(int32_t index);

  // Rows or columns of this drawing's sheet inserted at the range (0-based) rowCopies or colCopies
  // times its height or width, or deleted (negative): each object's anchor follows as its flags say
  // (sizes: the sheet's rows and columns after the change, for the objects that keep their size or
  // place; see SaveObjectCoords), and the formulas of the objects' OBJ records follow the cells
  // (sheets: which 3-D references point to this sheet).
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies, const IRowColSize* sizes,
                          const IChangedSheetTest* sheets);
  // The cells of the range deleted, the rows below moving up rowShift times its height or the
  // columns right of it left colShift times its width: the objects lying wholly inside that follow
  // their cells go (not a comment's box), the others follow as ArrangeInsertRange says.
  void DeleteRange(const TXlsCellRange& range, int32_t rowShift, int32_t colShift, const IRowColSize* sizes,
                   const IChangedSheetTest* sheets);
  // The same objects go as DeleteRange removes, nothing moves.
  void ClearRange(const TXlsCellRange& range);
  // The cells of the range moved to (destRow, destCol) on this sheet: the objects wholly inside
  // that follow their cells go with them; those the range lands on go, unless they neither move nor
  // size or are a comment's box; the OBJ formulas follow the cells.
  void MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol, const IChangedSheetTest* sheets);
  // Another sheet's cells inserted, deleted or moved: only the OBJ formulas' 3-D references to it follow.
  void ArrangeOtherSheetInsert(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                               const IChangedSheetTest* sheets);
  void ArrangeOtherSheetMove(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                             const IChangedSheetTest* sheets);
  // Copies of the source range (0-based) inserted RowCopies times at DestRow or ColCopies times at
  // DestCol on this sheet (InsertMode as the workbook's, 0 and 1 shifting nothing): the objects
  // make room as ArrangeInsertRange says; then, unless CopyMode is 2 or 3, each inserted block
  // gets a copy of every object of the source (where the insertion left it) that goes with a copy
  // of its cells (CopyMode 4: also those that neither move nor size), with new shape and object
  // ids and its OBJ formulas offset as a cell's formula copied there.
  void MoveObjects(const TXlsCellRange& source, const TBlockInsertion& insertion, TSheetInfo& sheetInfo,
                   const IRowColSize* sizes, const IChangedSheetTest* sheets);
  // The objects of another sheet's drawing inside the range copied into this drawing, moved by the
  // offsets (pictures of another workbook enter this workbook's picture store, once each); copyFixed
  // takes the objects that neither move nor size too. The tree is made when there is none.
  void InsertAndCopyRange(const TDrawing& source, const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset,
                          bool copyFixed, TSheetInfo& sheetInfo, TDrawingGroup* group, const IRowColSize* sizes);
  // The top-level containers of the objects that go with a copy of the range, in object order.
  std::vector<TEscherRecord*> GetObjectsInRange(const TXlsCellRange& range, bool copyFixed) const;
  // The 0-based indexes of the objects whose cell anchors lie wholly inside the range (0-based),
  // whatever moves them, comment boxes too, in object order.
  std::vector<int32_t> ObjectsAnchoredInside(const TXlsCellRange& range) const;
  // Before row heights or column widths change (or rows and columns are inserted or deleted), and
  // after: objects that move without sizing keep their size, those that neither move nor size
  // their place on the sheet.
  void SaveObjectCoords(const IRowColSize* sizes);
  void RestoreObjectCoords(const IRowColSize* sizes);
  // Whether an object moves without sizing or neither moves nor sizes (only those need their
  // coordinates kept around size changes).
  bool KeepsSizeOrPlace() const;

  // The drawing of a copied sheet: the 3-D references and names of its objects' OBJ formulas, and
  // the series of its package charts, point where the copy's formulas do.
  void UpdateSheetReferences(ISheetCopyTargets& targets);

  // The charts of the chart objects, in the order the objects were made.
  std::vector<IEmbeddedChart*> Charts() const;
  // The chart parts the chart objects read from a package show, in the order of the objects' data.
  std::vector<IPackageChart*> PackageCharts() const;
  // The same objects as a report names them (TEscherSpContainerRecord::Label).
  std::vector<std::u16string> PackageChartLabels() const;

  // Any client data for which the test holds.
  bool AnyClientData(bool (*test)(const TBaseClientData&)) const;

  // Places the option buttons that wait for a group and, with a workbook, lets each group's
  // selection follow its linked cell (sheetIndex, 1-based: the sheet of a link without one).
  void UpdateRadioGroups(TExcelFile* file, int32_t sheetIndex);
  // The option buttons of the group of a button's client data, in group order; nullptr when the
  // record is in no group.
  const std::vector<TEscherClientDataRecord*>* RadioGroupOf(const TEscherClientDataRecord* button);

 private:
  static constexpr int32_t kSheetDrawingRecordId = 0x00EC;
  // "drawing N", by its DG record's drawing id, for what a damaged drawing says.
  std::u16string DrawingName() const;
  // The container FindObjectContainer finds, nullptr when the object is not there. XlsErr 20
  // without a tree.
  TEscherContainerRecord* FindObjectOrNull(int32_t index, std::u16string_view path) const;
  // The client data record that holds the control's OBJ data; nullptr for none.
  const TEscherClientDataRecord* ControlRecord(const TMsObj* control) const;
  // The OBJ data of the object's first client data that has one; nullptr when none or the object
  // is not there.
  TMsObj* FindFirstControl(int32_t index, std::u16string_view path) const;
  // The property table of that object; nullptr when the object or its table is not there.
  TEscherOPTRecord* FindObjectTable(int32_t index, std::u16string_view path) const;
  // The shape's own property table: a group's is its own shape's; nullptr for none.
  static TEscherOPTRecord* OwnTable(TEscherContainerRecord* container);
  // The text goes to the shape's text box (SetTextBoxText) and, as DrawingML, to its property
  // table: drawingText, or the text box's text when a caption's font was put before it.
  void StoreText(TEscherContainerRecord& container, const TTextWorkbook& workbook, TRichString& text,
                 const TDrawingRichString& drawingText, const TObjectTextProperties* textProperties);
  // The text of a new shape: the DrawingML text in the shape font, stored as StoreText does.
  void SetObjectTextFromProperties(const TTextWorkbook& workbook, TEscherContainerRecord& container,
                                   const TDrawingRichString& drawingText, const TShapeFont* shapeFont,
                                   const TObjectTextProperties* textProperties);
  // The text box of the shape gets the text (the caption of a check box, option button or group
  // box its font first); an empty text removes it. A shape without one gets one.
  void SetTextBoxText(TEscherContainerRecord& container, const TTextWorkbook& workbook, TRichString& text,
                      const TObjectTextProperties* textProperties);
  void ResetCache();
  static TSheetMeasure Measure(const IRowColSize* sizes);
  // Removes the objects wholly inside the range that go with their cells (no comment's box).
  void RemoveObjectsInside(const TXlsCellRange& range);
  // Removes the top-level object of the anchor at the index from the patriarch.
  void RemoveObjectAt(int32_t index);
  // Exchanges two objects in the anchor cache and in the patriarch; nothing when one of them is not
  // there or has no top-level container.
  void SwapObjects(int32_t a, int32_t b);
  // A shape record of the type with a new shape id from the drawing record, appended to the shape.
  void AddShapeRecord(TEscherContainerRecord& shape, int32_t shapeType, uint32_t flags);
  // A new shape container under the parent (nullptr: the patriarch), not yet added to it; the tree
  // is built first when there is none.
  std::unique_ptr<TEscherSpContainerRecord> NewShapeContainer(TDrawingGroup* group, TEscherContainerRecord* parent);
  // Fills the container of a new object: shape record, the table, the anchor (the header size when
  // given, else the cell anchor on the sheet, else inside the group by position and size), the
  // OBJ; then appends it to the target (nullptr: the patriarch). The table's record.
  struct TNewShape;
  TEscherOPTRecord* AddNewShape(const TNewShape& shape, std::unique_ptr<TEscherContainerRecord> container,
                                TEscherContainerRecord* target);
  TEscherContainerRecord* AddGroupFromProperties(const TNewObjectContext& context, const TObjectProperties& properties,
                                                 TEscherContainerRecord* parentGroup);
  void AddShapeFromProperties(const TNewObjectContext& context, const TObjectProperties& properties,
                              TEscherContainerRecord* parentGroup);
  // A chart object carrying the chart, or (chart none) a shape carrying the frame's graphic.
  void AddFrameFromProperties(const TNewObjectContext& context, const TObjectProperties& properties,
                              std::shared_ptr<IPackageChart> chart, std::shared_ptr<const TKeptGraphicFrame> graphic,
                              TEscherContainerRecord* parentGroup);
  TEscherOPTRecord* FindHeaderFooterImage(int32_t pageKind, int32_t section) const;

  int32_t recordId_;
  TBytes prefix_;  // the bytes before the drawing data in each record: HFPicture's 14, none otherwise
  std::unique_ptr<TEscherDwgCache> cache_;
  std::unique_ptr<TEscherContainerRecord> root_;
};

}  // namespace Vexilo
