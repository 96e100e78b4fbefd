#pragma once
// The properties with which the workbook interface describes a drawing object that is not a
// picture (text boxes, shapes, form controls) and a comment box: the picture options of the object
// plus its text, fill, line, effects, body and control settings.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/drawing/BodyPr.h"
#include "Core/drawing/ComboBoxProperties.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/graphics/UIGeometry.h"

namespace Vexilo {

class IRowColSize;
class TExcelFile;
class TXlsxChartSpace;
struct TXlsCellRange;
class TObjectProperties;
using IObjectProperties = std::shared_ptr<TObjectProperties>;

// The options of a drawing object as one value, for the full constructors (written with designated
// initialisers); the defaults are a new object's. No text properties: the default ones.
struct TObjectPropertyOptions {
  bool Shading3D = false;
  bool Hidden = false;
  IShapeLine Line{};
  IShapeFill Fill{};
  bool AutoSize = false;
  std::shared_ptr<TObjectTextProperties> TextProperties{};
  bool LockAspectRatio = false;
  std::u16string Macro{};
  std::u16string AltText{};
  bool AutoLine = false;
  bool AutoFill = false;
  bool DefaultSize = false;
  bool Disabled = false;
  bool Published = false;
  bool Print = true;
  bool Locked = true;
  int32_t Gamma = 0;
  int32_t Contrast = 65536;  // 16.16 fixed point, 1 = unchanged
  int32_t Brightness = 0;
  int64_t TransparentColor = -1;  // -1: none
  TCropArea CropArea{};
  std::u16string ShapeName{};
  std::u16string FileName{};
};

class TObjectProperties : public TImageProperties {
 public:
  // Default text properties, an empty child list, no fill; no picture, aspect ratio not locked.
  TObjectProperties();
  // At the anchor with the name; no text properties and no child list yet.
  TObjectProperties(const TClientAnchor& anchor, std::u16string shapeName);

  // Shares text properties, fill, line, effect reference, body, combo-box settings and children.
  IBaseImageProperties Clone() const override;
  // Copies all of them (children through their own copies).
  IBaseImageProperties CloneIntf() const override;
  bool IsEqual(const TBaseImageProperties* other) const override;

  // The child offset or extent of a group when set, else the object's own position or size.
  TDrawingPoint GetChildOffset() const { return ChildOffset.HasValue() ? ChildOffset.Value : Position; }
  TUISize GetChildExtent() const { return ChildExtent.HasValue() ? ChildExtent.Value : Size; }
  // The text with its fonts resolved through the workbook; empty when there is none.
  TRichString GetRichText(IDrawingWorkbook* workbook) const;
  const IShapeFill& GetShapeFill() const { return Fill; }
  void SetShapeFill(IShapeFill fill) { Fill = std::move(fill); }
  const IShapeLine& GetShapeLine() const { return Line; }
  void SetShapeLine(IShapeLine line) { Line = std::move(line); }

  std::shared_ptr<TObjectTextProperties> TextProperties;
  bool AutoSize = false;
  bool Hidden = false;
  TDrawingRichString Text;
  int32_t CheckState = 0;
  std::u16string LinkedCell;  // formula text
  bool Shading3D = false;
  IShapeFill Fill;
  IShapeLine Line;
  TDrawingHyperlink ClickHyperlink;
  TDrawingHyperlink HoverHyperlink;
  TEffectProperties Effects;
  IShapeEffects EffectReference;
  std::shared_ptr<TBodyPr> BodyProperties;
  std::u16string ListStyleXml;
  // The Open XML chart of a chart object, until a chart is built from it; copies share it.
  std::shared_ptr<TXlsxChartSpace> ChartSpace;
  // The whole a:graphic of a graphic frame that shows no chart (a table, a diagram), written back
  // as it was read.
  std::u16string KeptGraphicXml;
  std::shared_ptr<TComboBoxProperties> ComboBox;
  TSpinProperties Spin;
  std::shared_ptr<std::vector<IObjectProperties>> Children;
  TDrawingPoint Position;
  TUISize Size;
  Nullable<TDrawingPoint> ChildOffset;
  Nullable<TUISize> ChildExtent;

 protected:
  // Fills every field from the options of the full constructor.
  void Assign(TObjectPropertyOptions options);
  // Deep copies of the shared fields into copy.
  void CopyOwnedInto(TObjectProperties& copy) const;

  friend IObjectProperties CreateObjectPropertiesFull(const TClientAnchor&, TObjectPropertyOptions);
};

IObjectProperties CreateObjectProperties();
IObjectProperties CreateObjectPropertiesAt(const TClientAnchor& anchor, std::u16string shapeName);
IObjectProperties CreateObjectPropertiesFull(const TClientAnchor& anchor, TObjectPropertyOptions options);

class TCommentProperties;
using ICommentProperties = std::shared_ptr<TCommentProperties>;

class TCommentProperties : public TObjectProperties {
 public:
  using TObjectProperties::TObjectProperties;
  IBaseImageProperties Clone() const override;
  IBaseImageProperties CloneIntf() const override;
  // None installs default text properties.
  void SetTextProperties(std::shared_ptr<TObjectTextProperties> properties);

  friend ICommentProperties CreateCommentPropertiesFull(const TClientAnchor&, TObjectPropertyOptions);
};

ICommentProperties CreateCommentPropertiesFull(const TClientAnchor& anchor, TObjectPropertyOptions options);

// The box the workbook interface makes for a new comment on the cell: hidden, 130 x 75 pixels, 8
// pixels into the row above and 14 pixels into the column after the cell, or after the merged
// block that holds it (nullptr: the cell alone). VxlErr 2 without a sheet to measure.
ICommentProperties DefaultCommentProperties(int32_t row, int32_t col, IRowColSize* sizes,
                                            const TXlsCellRange* mergedBlock);
// The same for a cell of the workbook's active sheet: the block is the merged block that holds the
// cell, or the cell alone when no workbook is open (no active sheet).
ICommentProperties CreateDefaultCommentProperties(int32_t row, int32_t col, const TExcelFile* workbook,
                                                  IRowColSize* sizes);

}  // namespace Vexilo
