#pragma once
// The property table of one shape (0xF00B), and of the drawing group's defaults: numbered
// properties whose values are numbers, references to picture-store entries, or variable-length
// complex data. In the file: n entries of 6 bytes (id with a blip bit 0x4000 and a complex bit
// 0x8000, then a 32-bit value), n being the header's instance, then the complex data in entry
// order. In memory the table is a map by id, listed and written in ascending id order; its size and
// instance follow every change.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/BodyPr.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/graphics/UIImage.h"
#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

class IDrawingWorkbook;
class TBaseImageProperties;
class TEscherBSERecord;
class TShapeGeom;
class TEscherSpContainerRecord;
struct THyperLink;
class TStream;

enum class TEscherSubRecordValueType : int32_t { Empty = 0, Number = 1, BSE = 2, ComplexData = 3, EmptyBlip = 4 };

struct TEscherSubRecordValue {
  TEscherSubRecordValueType Kind = TEscherSubRecordValueType::Empty;
  int32_t Number = 0;
  // A picture reference: the entry, or nil when the number read points outside the store (the
  // number is then kept and written back as it was).
  TEscherBSERecord* Bse = nullptr;
  int32_t BlipNumber = 0;
  TBytes Complex;
  bool ComplexBlipFlag = false;  // the blip bit the complex entry had

  // VxlErr 178 for a value of another kind.
  int32_t GetNumber() const;
  const TBytes& GetComplexData() const;
  TEscherBSERecord* GetBSE() const;
};

// What a shape read from an Open XML drawing says in DrawingML and the property table cannot hold:
// kept with the table and written back as it is. The fill and line, when kept, are what the
// table's fill and line read as.
struct TKeptDrawingML {
  IShapeFill Fill;
  IShapeLine Line;
  std::shared_ptr<TShapeGeom> Geometry;
  IShapeFont ShapeFont;
  TEffectProperties Effects;
  IShapeEffects EffectReference;
  TDrawingHyperlink ClickHyperlink, HoverHyperlink;
  std::shared_ptr<TBodyPr> BodyProperties;
  // The shape's text as DrawingML has it (paragraphs and runs with their properties; a text
  // box's TXO holds it as the binary format has it), and its list style as read.
  TDrawingRichString Text;
  std::u16string ListStyleXml;
};

// The tables a new object gets.
enum class TDefaultOPTKind : int32_t {
  Comment, Shape, Group, DrawingGroupDefault, AutoFilter, CheckBox, Button, GroupBox, ComboBox, ListBox, Label,
  Spinner, Chart
};

class TEscherOPTRecord final : public TEscherDataRecord {
 public:
  // An empty table; it becomes its parent shape container's table.
  TEscherOPTRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                   TEscherDwgGroupCache* groupCache);
  ~TEscherOPTRecord() override;
  // A loaded table of the kind's properties.
  static std::unique_ptr<TEscherOPTRecord> CreateDefault(TDefaultOPTKind kind, TEscherDwgGroupCache* groupCache,
                                                         TEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // The table of a new picture: the image enters the group's picture store (shared with an equal
  // entry), and the table takes the picture, the shape name and the image properties (nil: none).
  static std::unique_ptr<TEscherOPTRecord> CreateImageOPT(TEscherDwgGroupCache* groupCache, TEscherDwgCache* dwgCache,
                                                          TEscherContainerRecord* parent, std::span<const uint8_t> image,
                                                          TXlsImgType kind, const TBaseImageProperties* properties,
                                                          std::u16string_view shapeName);

  Nullable<bool> PictureDefaults;  // lock-aspect and prefer-relative defaults when the table does not set them
  Nullable<int32_t> SortKey;
  int64_t PictureIndex = 0;  // the table's number among the drawing's tables with pictures
  TKeptDrawingML Kept;

  // Parses the body read into the property map and frees the bytes.
  void AfterCreate() override;
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;
  int CompareRec(const TEscherRecord& other) const override;
  // The body as written.
  TBytes BuildPropertyData() const;
  const std::map<int32_t, TEscherSubRecordValue>& Values() const { return values_; }

  // Typed reading; an absent property gives the default.
  int32_t GetIntProperty(int32_t id, int32_t defaultValue) const;
  int64_t GetCardinalProperty(int32_t id, int64_t defaultValue) const;
  double GetFixedProperty(int32_t id, double defaultValue) const;
  // A boolean group: the high 16 bits say which of the low 16 are set.
  bool GetBoolProperty(int32_t id, uint32_t mask, Nullable<bool> defaultValue) const;
  bool HasBoolBits(int32_t id, uint32_t mask) const;
  std::u16string GetStringProperty(int32_t id) const;
  TBytes GetComplexData(int32_t id) const;
  int64_t GetComplexDataSize(int32_t id) const;
  TEscherBSERecord* GetBlipProperty(int32_t id) const;

  // Typed writing.
  void DeleteProperty(int32_t id);
  void SetNullableIntProperty(int32_t id, int32_t value, Nullable<int32_t> defaultValue);
  void SetIntProperty(int32_t id, int32_t value) { SetNullableIntProperty(id, value, {}); }
  void SetNullableCardinalProperty(int32_t id, int64_t value, Nullable<int64_t> defaultValue);
  static uint32_t ToFixedPoint(double value);
  void SetFixedProperty(int32_t id, Nullable<double> defaultValue, double value);
  void SetBoolBits(int32_t id, uint32_t mask, bool orWithOld, bool andWithOld);
  void SetComplexData(int32_t id, TBytes bytes);
  void SetStringProperty(int32_t id, std::u16string_view text);
  // The hyperlink object of a binary hyperlink record, as complex data; an empty link deletes.
  void SetHyperlinkProperty(int32_t id, const THyperLink& link);
  void DeletePropertyRange(int32_t firstId, int32_t lastId);

  // Named properties.
  double GetRotation() const { return GetFixedProperty(4, 0); }
  TCropArea GetCropArea() const;
  // An unset area (or all zeros) deletes the four crop properties.
  void SetCropArea(const TCropArea& area);
  bool GetLockAspectRatio() const;
  void SetLockAspectRatio(bool value);
  bool HasExplicitTextMargins() const;
  std::u16string GetImageFileName() const { return GetStringProperty(0x105); }
  void SetImageFileName(std::u16string_view name) { SetStringProperty(0x105, name); }
  // The picture flags: what the file name is (a file or an address), whether the picture itself is
  // left out of the file, whether the picture is linked to the file its name names.
  static constexpr int32_t kPictureNameIsFile = 0x01, kPictureNameIsAddress = 0x02, kPictureNotSaved = 0x04,
                           kPictureLinkedToFile = 0x08;
  int32_t GetPictureFlags() const { return GetIntProperty(0x106, 0); }
  void SetPictureFlags(int32_t flags) { SetIntProperty(0x106, flags); }
  // The file a picture linked to its file names; empty for a picture that is not linked.
  std::u16string GetLinkedPictureFile() const {
    return GetPictureFlags() & kPictureLinkedToFile ? GetImageFileName() : std::u16string();
  }
  int64_t GetTransparentColor() const { return GetCardinalProperty(0x107, -1); }
  void SetTransparentColor(int64_t color);
  int32_t GetContrast() const { return GetIntProperty(0x108, 0x10000); }
  void SetContrast(int32_t value) { SetNullableIntProperty(0x108, value, 0x10000); }
  int32_t GetBrightness() const { return GetIntProperty(0x109, 0); }
  void SetBrightness(int32_t value) { SetNullableIntProperty(0x109, value, 0); }
  int32_t GetGamma() const { return GetIntProperty(0x10A, 0); }
  void SetGamma(int32_t value) { SetNullableIntProperty(0x10A, value, 0); }
  bool GetBiLevel() const { return GetBoolProperty(0x13F, 0x20002, false); }
  void SetBiLevel(bool value) { SetBoolBits(0x13F, value ? 0x20002 : 0x20000, true, !value); }
  bool GetGrayscale() const { return GetBoolProperty(0x13F, 0x40004, false); }
  void SetGrayscale(bool value) { SetBoolBits(0x13F, value ? 0x40004 : 0x40000, true, !value); }
  bool HasFill() const { return GetBoolProperty(0x1BF, 0x100010, false); }
  bool HasLine() const { return GetBoolProperty(0x1FF, 0x80008, false); }
  int32_t GetBlackWhiteMode() const { return GetIntProperty(0x304, 0); }
  bool GetPreferRelativeResize() const;
  void SetPreferRelativeResize(bool value);
  std::u16string GetShapeName() const { return GetStringProperty(0x380); }
  void SetShapeName(std::u16string_view name);
  std::u16string GetAltText() const { return GetStringProperty(0x381); }
  bool GetVisible() const { return !HasBoolBits(0x3BF, 0x20002); }
  void SetVisible(bool value);

  // The shape the table belongs to.
  TEscherSpContainerRecord* ShapeContainer() const;
  int32_t GetShapeType() const;  // 4095 without a shape record
  int64_t GetShapeId() const;    // -1 without one
  int32_t GetSortKey() const;

  // Pictures.
  bool HasBlips() const { return !blipIds_.empty(); }
  // -1 without a picture; XlsErr 25 with more than one; else its position in the store.
  int64_t GetBlipId() const;
  TXlsImgType GetBlipType() const;
  TXlsImgType SaveGraphicToStream(TStream& stream) const;
  // Every picture property comes to show the entry (XlsErr 25 without one).
  void ReplaceBlips(TEscherBSERecord* entry);
  // Puts the image into the group's picture store (an equal entry is shared) and counts one more
  // reference to the entry; returns its 0-based position. Assertion without a store.
  int32_t AddBlip(std::span<const uint8_t> image, TXlsImgType kind);
  // Every picture property of the table comes to show the image (XlsErr 25 for a table without one).
  void ReplaceImage(std::span<const uint8_t> image, TXlsImgType kind);

  // The properties as a shape option list, pictures by the table's picture number.
  IShapeOptionList ToShapeOptionList() const;

  // Fill and line as DrawingML (EscherOPTFillLine.cpp). Reading gives the kept fill or line when
  // there is one, else what the properties say; writing keeps the value and sets the properties.
  // Colours resolve through the workbook's palette and theme (none: the default palette, no theme);
  // fallback: the system colour a system colour without a Windows index is written as.
  IShapeFill GetFill(IDrawingWorkbook* workbook) const;
  IShapeLine GetLine(IDrawingWorkbook* workbook) const;
  void SetFill(IDrawingWorkbook* workbook, const IShapeFill& fill, TSystemColor fallback);
  void SetLine(IDrawingWorkbook* workbook, const IShapeLine& line, TSystemColor fallback);
  // The shadow's line: colour 513 (514 for an index above 1) with opacity 516; none when that
  // colour is transparent black.
  IShapeLine GetShadowLine(IDrawingWorkbook* workbook, int32_t index) const;
  // A property value as a colour: the palette, system and derived colours of the format followed
  // (a chain deeper than 20 ends in transparent black), the opacity (1.0: none) as an alpha; an index
  // that names neither palette nor system colour is white when autoWhite, else black.
  TDrawingColor ColorFromEscher(IDrawingWorkbook* workbook, uint32_t value, double opacity, bool autoWhite,
                                int32_t depth = 0) const;
  // A colour as a property value, its alpha (none: 1.0) into the opacity.
  static uint32_t ColorToEscher(IDrawingWorkbook* workbook, const TDrawingColor& color, TSystemColor fallback,
                                double& opacity);
  // Sets (or clears) the bit of a boolean group with its use bit 16 places higher.
  void SetBoolFlag(bool value, int32_t id, uint32_t bit);
  // The body properties kept, their insets and anchoring written as the text margins and anchor.
  void SetBodyPr(std::shared_ptr<TBodyPr> body);

 private:
  TEscherOPTRecord(const TEscherOPTRecord& other);
  void Parse(std::span<const uint8_t> body);
  void Store(int32_t id, TEscherSubRecordValue value, bool loading);
  int64_t ValueSize(const TEscherSubRecordValue& value) const;
  void UpdateHeader();
  TEscherBSERecord* SingleBlip() const;
  // The entry equal to the image in the group's store, inserted when there is none.
  TEscherBSERecord* FindOrAddEntry(std::span<const uint8_t> image, TXlsImgType kind);
  // A picture property showing the entry, whose reference the caller has already counted.
  void AdoptBlip(int32_t id, TEscherBSERecord* entry);
  IFillStyle GradientFromProperties(IDrawingWorkbook* workbook) const;
  Nullable<TLineArrow> GetArrow(int32_t type, int32_t width, int32_t length) const;
  void SetGradientFill(IDrawingWorkbook* workbook, const TGradientFill& gradient, TSystemColor fallback);
  void SetBlipFill(const TBlipFill& fill);
  void SetColorProperty(IDrawingWorkbook* workbook, int32_t colorId, int32_t opacityId, const TDrawingColor& color,
                        TSystemColor fallback);
  // Colour properties that name a palette entry take the source palette's colour when the copy goes
  // to a workbook whose palette differs there.
  void KeepPaletteColors(const TSheetInfo* sheetInfo);

  std::map<int32_t, TEscherSubRecordValue> values_;
  std::vector<int32_t> blipIds_;
};

}  // namespace Vexilo
