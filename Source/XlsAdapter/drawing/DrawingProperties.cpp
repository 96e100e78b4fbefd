// What the workbook interface reads and changes of an object already on the sheet: its properties
// as a whole, its anchor, its shape options, its text and its picture.

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/cells/FontList.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ComboBoxProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/drawing/ShapeTypeNames.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/TXO.h"

namespace Vexilo {

namespace {

// Throws when the cache has not been built or the index is outside 0 to Count() - 1. Returns null
// when the anchor's parent is not a shape container, so callers must test the result as well.
const TEscherSpContainerRecord* ObjectShape(const TEscherDwgCache& cache, int32_t index) {
  if (!cache.AnchorCache || index < 0 || index >= cache.AnchorCache->Count()) throw EAssertionFailed(u"Index out of range");
  return dynamic_cast<const TEscherSpContainerRecord*>(cache.AnchorCache->GetItem(index)->Parent);
}

// Widening char by char is enough here because std::to_string yields only ASCII digits and a minus
// sign.
std::u16string Number(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The preset geometry of the table's shape type, with the adjust values of the DrawingML geometry
// the table keeps; a copy of that geometry when the type has no preset. None without one kept.
IShapeGeom PresetGeometryFor(const TEscherOPTRecord& table) {
  // The kept geometry decides whether there is a result at all; the shape type alone gives none.
  const IShapeGeom& kept = table.Kept.Geometry;
  if (!kept) return nullptr;
  const std::u16string_view name = ShapeTypeName(table.GetShapeType());
  const IShapeGeom preset = name.empty() ? nullptr : FindRegisteredPresetGeometry(name);
  // The preset gives the outline and the kept geometry only its adjust values. Both branches hand
  // out a new object, so changing the result does not reach the table's own geometry.
  return preset ? preset->CloneWithAdjustValues(kept->GetAdjustValues()) : kept->Clone();
}

// Without the workbook's fonts the runs cannot be resolved, so only the plain characters come
// back. An empty text gives an empty value without being converted.
TDrawingRichString TextOfTextBox(const TTXO& txo, const TDrawing::TTextWorkbook& workbook) {
  if (!workbook.Fonts) return TDrawingRichString::FromString(txo.GetText());
  const TRichString text = txo.GetRichText(*workbook.Fonts);
  return text.Value.empty() ? TDrawingRichString() : TDrawingRichString::FromRichStringDefault(text, workbook.Workbook);
}

// The shape's records into the properties: the children of the container in order, a group's
// members (containers) as children of their own with the path and their position. The record tree
// was loaded within its nesting limit, so the walk is as deep as the tree.
void FillShapeProperties(const TEscherContainerRecord& container, TShapeProperties& properties, bool withOptions,
                         const std::u16string& path, const TDrawing::TTextWorkbook& workbook) {
  // The path is built from positions: the object at index 2 starts as \3\, and its child record 1
  // becomes \3\1\. The number counts all the child records of the container, not just the members,
  // so it can be used directly as an index into Children.
  properties.SetObjectPath(path);
  for (int32_t i = 0; i < container.Children.GetCount(); ++i) {
    const TEscherRecord* child = container.Children.GetItem(i);
    if (const auto* table = dynamic_cast<const TEscherOPTRecord*>(child)) {
      // Several kinds of child write to the same properties object, so where two set the same
      // property the later child wins.
      properties.SetShapeName(table->GetShapeName());
      properties.SetVisible(table->GetVisible());
      if (withOptions) properties.SetShapeGeom(PresetGeometryFor(*table));
      if (table->Kept.ShapeFont) properties.SetShapeFont(table->Kept.ShapeFont->Clone());
      // A DrawingML text that is not empty wins over the text box's in either order: coming first
      // it makes the text box branch skip its own text, coming later it overwrites it.
      if (table->Kept.Text.HasValue()) properties.SetText(table->Kept.Text);
      if (withOptions) properties.SetShapeOptions(table->ToShapeOptionList());
      // Upright text is text that does not turn with its shape, hence the negation.
      if (table->Kept.BodyProperties) properties.SetRotateTextWithShape(!table->Kept.BodyProperties->Upright);
    } else if (const auto* tertiary = dynamic_cast<const TEscherXlsxShapeRecord*>(child)) {
      properties.SetRotateTextWithShape(tertiary->GetTextRotatesWithShape(workbook.ShapeXml));
    } else if (const auto* anchor = dynamic_cast<const TEscherBaseClientAnchorRecord*>(child)) {
      TClientAnchor cells;
      // An anchor that cannot be read leaves the properties with the anchor they were created
      // with.
      if (anchor->GetAnchor(cells)) properties.SetAnchor(cells);
    } else if (const auto* shape = dynamic_cast<const TEscherSpRecord*>(child)) {
      properties.SetShapeId(shape->GetShapeId());
      properties.SetShapeType(shape->GetInstance());
      // Bits 0x40 and 0x80 of the flags are independent: 0xC0 flips the shape both ways.
      properties.SetFlipH(shape->GetFlags() & 0x40);
      properties.SetFlipV(shape->GetFlags() & 0x80);
    } else if (const auto* client = dynamic_cast<const TEscherClientDataRecord*>(child)) {
      if (const auto* txo = dynamic_cast<const TTXO*>(client->ClientData())) {
        // The text box is the fallback for the characters, but its options and rotation are taken
        // even when the text came from the option table.
        if (properties.GetText().IsEmpty()) properties.SetText(TextOfTextBox(*txo, workbook));
        properties.SetTextOptions(txo->GetOptions());
        properties.SetTextRotation(txo->GetRotation());
      } else if (const auto* obj = dynamic_cast<const TMsObj*>(client->ClientData()); obj && obj->Record()) {
        properties.SetObjectType(obj->GetObjType());
        // A set bit 0x10 means the object prints. Only the cleared bit is passed on; otherwise the
        // value the properties were created with stands.
        if (!(obj->Record()->GetCmoFlags() & 0x10)) properties.SetPrint(false);
        properties.SetHasPictureFormula(obj->Record()->HasPictFmla());
        properties.SetIsInternal(obj->Record()->IsAutoFilterDropDown() || obj->GetObjType() == kObjTypeComment);
      }
    } else if (const auto* member = dynamic_cast<const TEscherContainerRecord*>(child)) {
      // Each member container gets a properties object of its own, so a group's own shape, being a
      // container too, appears as a child and not in the group's properties.
      IShapeProperties nested = CreateShapeProperties();
      FillShapeProperties(*member, *nested, withOptions, path + Number(i) + u"\\", workbook);
      properties.AddChild(std::move(nested));
    }
  }
}

}  // namespace

std::u16string TDrawing::GetObjectName(int32_t index) const {
  const TEscherSpContainerRecord* shape = ObjectShape(*cache_, index);
  return shape && shape->OPT ? shape->OPT->GetShapeName() : std::u16string();
}

// The id is read from the option table; -1 stands for an object without a shape container or
// table.
int64_t TDrawing::GetObjectShapeId(int32_t index) const {
  const TEscherSpContainerRecord* shape = ObjectShape(*cache_, index);
  return shape && shape->OPT ? shape->OPT->GetShapeId() : -1;
}

// Describes the whole object the anchor belongs to: from the anchor record the walk goes up to the
// root and then down through all of its members. A root that is not a container gives properties
// with their initial values, not null.
std::shared_ptr<TShapeProperties> TDrawing::GetObjectProperties(int32_t index, bool withOptions,
                                                                const TTextWorkbook& text) const {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  // Called only for its range check, which must come before GetItem is used with the index below.
  ObjectShape(*cache_, index);
  auto* top = dynamic_cast<const TEscherContainerRecord*>(cache_->AnchorCache->GetItem(index)->FindRoot());
  IShapeProperties properties = CreateShapeProperties();
  // Paths count objects from 1, so index 0 gives \1\.
  if (top) FillShapeProperties(*top, *properties, withOptions, u"\\" + Number(index + 1) + u"\\", text);
  return properties;
}

// Unlike the lookup by index, this starts at the container that holds the table found, so the id
// of a group member describes that member alone. An unknown id gives null.
std::shared_ptr<TShapeProperties> TDrawing::GetObjectPropertiesByShapeId(int64_t shapeId, bool withOptions,
                                                                         const TTextWorkbook& text) const {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  // The cache is searched by the decimal text of the id, so 1025 is looked up as "1025".
  const TEscherOPTRecord* table =
      cache_->OptByNameCache ? cache_->OptByNameCache->FindByIdText(Number(shapeId)) : nullptr;
  if (!table || !table->Parent) return nullptr;
  IShapeProperties properties = CreateShapeProperties();
  // No object index is known here, so the path starts with 0, a number the lookup by index does
  // not produce for a valid object.
  FillShapeProperties(*table->Parent, *properties, withOptions, u"\\0\\", text);
  return properties;
}

// An object without a shape container, option table or client anchor gives the default anchor;
// only a missing patriarch or a bad index throws.
TClientAnchor TDrawing::GetObjectAnchor(int32_t index) const {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  const TEscherSpContainerRecord* shape = ObjectShape(*cache_, index);
  TClientAnchor anchor = TClientAnchor::InitDefault();
  // A failed read may have touched the anchor, so it is set back to the default before it is
  // returned.
  if (shape && shape->OPT && shape->ClientAnchor && !shape->ClientAnchor->GetAnchor(anchor))
    anchor = TClientAnchor::InitDefault();
  return anchor;
}

// The path selects the object, but the anchor written is that of the root above it, so a path to a
// group member moves the whole group.
void TDrawing::SetObjectAnchor(int32_t index, std::u16string_view path, const TClientAnchor& anchor) {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherContainerRecord* container = FindObjectContainer(index, path);
  // This also covers a null container, for which OwnTable gives null, so the container can be
  // dereferenced below.
  if (!OwnTable(container)) return;
  // The sheet anchor is the top-level object's: a group member moves with its group.
  auto* top = dynamic_cast<TEscherContainerRecord*>(container->FindRoot());
  // The root is either a single shape, which holds the anchor itself, or a group, whose anchor is
  // in its first child.
  const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(top);
  if (!shape && top && top->Children.GetCount() > 0)
    shape = dynamic_cast<const TEscherSpContainerRecord*>(top->Children.GetItem(0));
  // Only an anchor held as a TEscherImageAnchorRecord is changed; for any other kind, or none, the
  // call does nothing.
  if (auto* cells = shape ? dynamic_cast<TEscherImageAnchorRecord*>(shape->ClientAnchor) : nullptr)
    cells->SetAnchor(anchor);
}

// Accepts null and returns null for it, so results of a lookup can be passed in unchecked. The
// table stays owned by its container.
TEscherOPTRecord* TDrawing::OwnTable(TEscherContainerRecord* container) {
  if (auto* shape = dynamic_cast<TEscherSpContainerRecord*>(container)) return shape->OPT;
  // A group's is in its first member, the group's own shape.
  if (container && container->Children.GetCount() > 0)
    if (auto* own = dynamic_cast<TEscherSpContainerRecord*>(container->Children.GetItem(0))) return own->OPT;
  return nullptr;
}

// Null when the path leads to no object or the object has no table; the setters below then change
// nothing and report nothing.
TEscherOPTRecord* TDrawing::FindObjectTable(int32_t index, std::u16string_view path) const {
  return OwnTable(FindObjectOrNull(index, path));
}

void TDrawing::SetObjectName(int32_t index, std::u16string_view path, std::u16string_view name) {
  if (TEscherOPTRecord* table = FindObjectTable(index, path)) table->SetShapeName(name);
}

void TDrawing::SetObjectProperty(int32_t index, std::u16string_view path, int32_t id, int32_t value) {
  if (TEscherOPTRecord* table = FindObjectTable(index, path)) table->SetIntProperty(id, value);
}

void TDrawing::SetObjectBoolProperty(int32_t index, std::u16string_view path, int32_t id, int32_t bit, bool value) {
  // Checked before the object is looked up, so bit 16 throws even when the path leads nowhere. It
  // also keeps the conversion to unsigned below from turning a negative bit into a huge one.
  if (bit < 0 || bit > 15) throw ERangeError(u"A flag of a shape option is one of its bits 0 to 15");
  if (TEscherOPTRecord* table = FindObjectTable(index, path)) table->SetBoolFlag(value, id, uint32_t(bit));
}

void TDrawing::SetObjectStringProperty(int32_t index, std::u16string_view path, int32_t id, std::u16string_view text) {
  if (TEscherOPTRecord* table = FindObjectTable(index, path)) table->SetStringProperty(id, text);
}

void TDrawing::SetObjectHyperLinkProperty(int32_t index, std::u16string_view path, int32_t id,
                                          const THyperLink& link) {
  if (TEscherOPTRecord* table = FindObjectTable(index, path)) table->SetHyperlinkProperty(id, link);
}

// ---- pictures and objects ---------------------------------------------------------------------------

namespace {
// The position in the second cache of the record whose object holds the first cache's record at
// the index; -1 when none does.
template <class TFrom, class TTo>
int32_t SameObjectIn(const TFrom* from, const TTo* to, int32_t index) {
  // A missing cache counts as nothing found, and so does a bad index, which does not throw here as
  // it does in ObjectShape.
  if (!from || !to || index < 0 || index >= from->Count()) return -1;
  // Two records belong to the same object when they share the root. The first match wins: if
  // records 3 and 4 of the second cache are in one group, the result is 3.
  const TEscherRecord* root = from->GetItem(index)->FindRoot();
  for (int32_t i = 0; root && i < to->Count(); ++i)
    if (to->GetItem(i)->FindRoot() == root) return i;
  return -1;
}
}  // namespace

// Not always the inverse of ObjectIndexFromImageIndex: for a group with several entries in
// OPTCache each entry leads to the group, but the group leads back only to the first.
int32_t TDrawing::ImageIndexFromObjectIndex(int32_t index) const {
  return SameObjectIn(cache_->AnchorCache.get(), cache_->OPTCache.get(), index);
}

int32_t TDrawing::ObjectIndexFromImageIndex(int32_t imageIndex) const {
  return SameObjectIn(cache_->OPTCache.get(), cache_->AnchorCache.get(), imageIndex);
}

// ---- texts ------------------------------------------------------------------------------------------

namespace {

// The range of shape option ids, both ends included, that is deleted when a shape loses its text
// box.
constexpr int32_t kFirstTextOption = 128, kLastTextOption = 255;

// Check boxes, option buttons and group boxes show their caption in Tahoma 8 pt unless the caption
// says otherwise from its first character.
void GiveCaptionItsFont(TRichString& text) {
  // An empty caption has no character to carry a run, and a run starting at character 0 already
  // settles the font of the beginning.
  if (text.Value.empty() || (text.RunCount() > 0 && text.GetRun(0).FirstChar == 0)) return;
  TRTFRun first;
  first.FirstChar = 0;
  first.Font = TVxlFont::InitArial();
  first.Font.Name = u"Tahoma";
  // Size20 is in twentieths of a point: 8 * 20 = 160.
  first.Font.Size20 = 160;
  TRTFRuns runs{first};
  // The new run goes in front so the runs stay in order of their first character. With an existing
  // run at 4, characters 0 to 3 get the new font and the rest keep theirs.
  if (text.RunCount() > 0) runs.insert(runs.end(), text.GetRuns().begin(), text.GetRuns().end());
  text = TRichString::CreateWithRuns(text.Value, runs);
}

}  // namespace

// Prepares two forms of one text, the runs for the text box and the DrawingML text for the option
// table, and leaves the writing to StoreText. The kind decides the source and how much of the old
// look survives: Rich starts from richText, the others from drawingText, and NewText does not use
// the kept DrawingML text as a model.
void TDrawing::SetObjectText(const TTextWorkbook& workbook, int32_t index, std::u16string_view path,
                             TObjectTextKind kind, const TObjectTextProperties* textProperties,
                             const TDrawingRichString& drawingText, const TRichString& richText) {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherContainerRecord* container = FindObjectContainer(index, path);
  TEscherOPTRecord* table = OwnTable(container);
  const TShapeFont* shapeFont = table ? table->Kept.ShapeFont.get() : nullptr;
  // The text as the text box holds it.
  TRichString text = kind == TObjectTextKind::Rich ? richText
                     : drawingText.IsEmpty()          ? TRichString()
                                                      : drawingText.ToRichString(workbook.Workbook, shapeFont);
  // A copy, because SetTextBoxText clears the table's kept text before StoreText writes the new
  // one.
  TDrawingRichString stored = drawingText;
  if (table) {
    // Also a copy, taken while the old text is still in the table.
    const TDrawingRichString base = kind == TObjectTextKind::NewText ? TDrawingRichString() : table->Kept.Text;
    // Only the first paragraph is examined. If it has runs, the look comes from the DrawingML
    // text, and the text box's font is not consulted.
    const bool baseWithoutRuns =
        base.IsEmpty() || base.GetParagraph(0).GetRuns().empty();
    // A text without a look of its own keeps the font of the text box's first run.
    if ((kind == TObjectTextKind::LikeOld || (!text.Value.empty() && text.RunCount() == 0)) && baseWithoutRuns &&
        workbook.Fonts) {
      for (int32_t i = 0; i < container->Children.GetCount(); ++i) {
        const auto* box = dynamic_cast<const TEscherClientTextBoxRecord*>(container->Children.GetItem(i));
        const auto* txo = box ? dynamic_cast<const TTXO*>(box->ClientData()) : nullptr;
        if (!txo) continue;
        const TRichString old = txo->GetRichText(*workbook.Fonts);
        // Only a run that starts at character 0 says how the old text began. Put alone on the new
        // text, it covers all of it, replacing any runs the text had.
        if (old.RunCount() > 0 && old.GetRun(0).FirstChar == 0)
          text = TRichString::CreateWithRuns(text.Value, {old.GetRun(0)});
        // The first text box with a text object settles the matter, even if it had no usable run.
        break;
      }
    }
    // The new characters take on the look of the old DrawingML text, so formatting the text box
    // cannot hold is not simply dropped.
    if (kind != TObjectTextKind::NewText && base.HasValue())
      stored = TDrawingRichString::FromRichStringLike(base, text, workbook.Workbook);
  }
  StoreText(*container, workbook, text, stored, textProperties);
}

// Writes the text box first and the table's DrawingML text second. The order matters:
// SetTextBoxText clears the kept text and may add a run to the text, which is what the comparison
// below looks for. The drawingText passed in must therefore not refer to the table's own kept
// text.
void TDrawing::StoreText(TEscherContainerRecord& container, const TTextWorkbook& workbook, TRichString& text,
                         const TDrawingRichString& drawingText, const TObjectTextProperties* textProperties) {
  // Counted before the text box is written. A check box caption "Yes" without runs counts 0 here
  // and 1 afterwards, with a run at character 0, so its DrawingML text is rebuilt from it. A
  // caption with its own run at 0 stays at 1 and is kept as given.
  const int32_t runCount = text.Value.empty() ? 0 : text.RunCount();
  SetTextBoxText(container, workbook, text, textProperties);
  TEscherOPTRecord* table = OwnTable(&container);
  if (!table) return;
  // The DrawingML text follows the text box's when a caption's font was put before it.
  const bool keep = text.Value.empty() || drawingText.IsEmpty() || text.RunCount() == runCount ||
                    text.GetRun(0).FirstChar != 0;
  table->Kept.Text = keep ? drawingText : TDrawingRichString::FromRichStringDefault(text, workbook.Workbook);
}

// For a container whose look comes with the given text: nothing is taken from a text already
// there, unlike in SetObjectText.
void TDrawing::SetObjectTextFromProperties(const TTextWorkbook& workbook, TEscherContainerRecord& container,
                                           const TDrawingRichString& drawingText, const TShapeFont* shapeFont,
                                           const TObjectTextProperties* textProperties) {
  TRichString text = drawingText.ToRichString(workbook.Workbook, shapeFont);
  StoreText(container, workbook, text, drawingText, textProperties);
}

// Goes through the children once, adjusting the caption's font and clearing the kept text on the
// way, until it meets a text box to rewrite or remove. Without one, a shape with a text gets a new
// box at the end. The text is changed in place so that StoreText sees the added run.
void TDrawing::SetTextBoxText(TEscherContainerRecord& container, const TTextWorkbook& workbook, TRichString& text,
                              const TObjectTextProperties* textProperties) {
  IFontList* fonts = workbook.Fonts;
  // Without the workbook's fonts the text goes without its runs.
  const auto write = [&](TTXO& txo) {
    // The runs refer to fonts of the workbook's list, so they can be stored only when that list is
    // given.
    if (fonts) txo.SetRichText(text, *fonts);
    else txo.SetText(text.Value);
    txo.ApplyTextProperties(textProperties);
  };
  for (int32_t i = 0; i < container.Children.GetCount(); ++i) {
    TEscherRecord* child = container.Children.GetItem(i);
    if (auto* box = dynamic_cast<TEscherClientTextBoxRecord*>(child)) {
      auto* txo = dynamic_cast<TTXO*>(box->ClientData());
      if (!txo) continue;
      if (text.Value.empty()) {
        // The text options go together with the box, so the shape does not keep settings for a
        // text it no longer has.
        if (TEscherOPTRecord* table = OwnTable(&container)) table->DeletePropertyRange(kFirstTextOption, kLastTextOption);
        // The loop must end here: the list has just changed and the box pointer must not be used
        // again.
        container.Children.Remove(box);
        return;
      }
      write(*txo);
      return;
    }
    if (auto* client = dynamic_cast<TEscherClientDataRecord*>(child)) {
      const auto* obj = dynamic_cast<const TMsObj*>(client->ClientData());
      const int32_t type = obj ? obj->GetObjType() : -1;
      // Takes effect only on records met before the text box, since the loop returns once the box
      // is written.
      if (type == kObjTypeCheckBox || type == kObjTypeRadioButton || type == kObjTypeGroupBox) GiveCaptionItsFont(text);
    } else if (auto* table = dynamic_cast<TEscherOPTRecord*>(child)) {
      // The old DrawingML text would otherwise outlive the change and win over the text box when
      // the properties are read. StoreText puts the new one in afterwards.
      table->Kept.Text.Clear();
    }
  }
  // Nothing to create for an empty text, and only a shape container gets a box of its own; a group
  // does not.
  if (text.Value.empty() || !dynamic_cast<TEscherSpContainerRecord*>(&container)) return;
  auto box = std::make_unique<TEscherClientTextBoxRecord>(TEscherRecordHeader::Init(0, 0xF00D, 0), &container,
                                                          cache_.get(), container.DwgGroupCache);
  auto txo = std::make_unique<TTXO>();
  // Filled before it is handed over, because txo is empty after the move. The box then owns the
  // text object and the container owns the box.
  write(*txo);
  box->AssignClientData(std::move(txo));
  container.Children.Add(std::move(box));
}

// ---- what ties controls to cells -----------------------------------------------------------------

namespace {
// The OBJ types that take each setting.
bool IsList(int32_t type) { return type == kObjTypeListBox || type == kObjTypeComboBox; }
bool IsScroller(int32_t type) { return type == kObjTypeSpinner || type == kObjTypeScrollBar; }
// Scrollers and lists are included through their own tests, so a type added to either of those
// takes a linked cell too.
bool TakesLinkedCell(int32_t type) {
  return type == kObjTypeCheckBox || type == kObjTypeRadioButton || IsScroller(type) || IsList(type);
}
bool TakesInputRange(int32_t type) { return IsList(type); }
// Wider than the test for the spin value, which only scrollers pass: a list box takes spin
// properties but SetObjectSpinValue ignores it.
bool TakesSpinProperties(int32_t type) { return IsScroller(type) || IsList(type); }
}  // namespace

// Looks at direct children only, so the path must lead to the control itself and not to a group
// around it. A control returned has a record, and null covers both a missing object and one
// without a control.
TMsObj* TDrawing::FindFirstControl(int32_t index, std::u16string_view path) const {
  TEscherContainerRecord* container = FindObjectOrNull(index, path);
  for (int32_t i = 0; container && i < container->Children.GetCount(); ++i)
    if (auto* record = dynamic_cast<TEscherClientDataRecord*>(container->Children.GetItem(i)))
      if (auto* obj = dynamic_cast<TMsObj*>(record->ClientData()); obj && obj->Record()) return obj;
  return nullptr;
}

// An empty address stands for no control. For a radio button the answer is the same whichever
// button of the group is asked.
TCellAddress TDrawing::GetObjectLinkedCell(int32_t index, std::u16string_view path, TExcelFile& file) {
  const TMsObj* control = FindFirstControl(index, path);
  if (!control) return {};
  if (control->GetObjType() == kObjTypeRadioButton) {
    // The group's link is its first button's.
    const std::vector<TEscherClientDataRecord*>* group = RadioGroupOf(ControlRecord(control));
    if (group && !group->empty())
      if (const auto* first = dynamic_cast<const TMsObj*>(group->front()->ClientData())) control = first;
  }
  // A radio button without a known group falls through to here and answers with its own link.
  return control->GetLinkedCell(file);
}

void TDrawing::SetObjectLinkedCell(int32_t index, std::u16string_view path, TParsedTokenList tokens) {
  TMsObj* control = FindFirstControl(index, path);
  // Types that cannot hold a link are ignored without an error, and the tokens are dropped.
  if (!control || !TakesLinkedCell(control->GetObjType())) return;
  if (control->GetObjType() == kObjTypeRadioButton) {
    const std::vector<TEscherClientDataRecord*>* group = RadioGroupOf(ControlRecord(control));
    // Written to the same button GetObjectLinkedCell reads from, so the link set through one
    // button is seen through all of the group.
    if (group && !group->empty())
      if (auto* first = dynamic_cast<TMsObj*>(group->front()->ClientData())) control = first;
  }
  control->SetLinkedCell(std::move(tokens));
}

// Reading does not test the type, while SetObjectInputRange changes only list boxes and combo
// boxes.
TCellAddressRange TDrawing::GetObjectInputRange(int32_t index, std::u16string_view path, TExcelFile& file) const {
  const TMsObj* control = FindFirstControl(index, path);
  return control ? control->GetInputRange(file) : TCellAddressRange();
}

void TDrawing::SetObjectInputRange(int32_t index, std::u16string_view path, TParsedTokenList tokens) {
  TMsObj* control = FindFirstControl(index, path);
  if (control && TakesInputRange(control->GetObjType())) control->SetInputRange(std::move(tokens));
}

std::u16string TDrawing::GetObjectMacro(int32_t index, std::u16string_view path,
                                        const IFormulaTextGlobals* globals) const {
  const TMsObj* control = FindFirstControl(index, path);
  return control ? control->GetMacroText(globals) : std::u16string();
}

// Has no test of the type: any object with a control record can be given a macro.
void TDrawing::SetObjectMacro(int32_t index, std::u16string_view path, TParsedTokenList tokens) {
  if (TMsObj* control = FindFirstControl(index, path)) control->SetMacro(std::move(tokens));
}

TSpinProperties TDrawing::GetObjectSpinProperties(int32_t index, std::u16string_view path) const {
  const TMsObj* control = FindFirstControl(index, path);
  return control ? control->GetSpinProperties() : TSpinProperties();
}

// Ignored unless the control is a spinner, scroll bar, list box or combo box.
void TDrawing::SetObjectSpinProperties(int32_t index, std::u16string_view path, const TSpinProperties& spin) {
  TMsObj* control = FindFirstControl(index, path);
  if (control && TakesSpinProperties(control->GetObjType())) control->SetSpinProperties(spin);
}

int32_t TDrawing::GetObjectSelectedIndex(int32_t index, std::u16string_view path) const {
  const TMsObj* control = FindFirstControl(index, path);
  TComboBoxProperties list;
  // 0 is also the answer for a missing control, one that is not a list and one whose list
  // properties cannot be read, so it does not prove that a list was found.
  return control && IsList(control->GetObjType()) && control->GetComboBoxProperties(list) ? list.SelectedIndex : 0;
}

void TDrawing::SetObjectSelectedIndex(int32_t index, std::u16string_view path, int32_t selected) {
  TMsObj* control = FindFirstControl(index, path);
  TComboBoxProperties list;
  // The current properties are read first because they are written back as a whole below; only the
  // selected index may differ. If they cannot be read, nothing is written.
  if (!control || !IsList(control->GetObjType()) || !control->GetComboBoxProperties(list)) return;
  list.SelectedIndex = selected;
  control->SetComboBoxProperties(list);
}

// 0 for anything but a spinner or scroll bar, which cannot be told from a scroller standing at 0.
int32_t TDrawing::GetObjectSpinValue(int32_t index, std::u16string_view path) const {
  const TMsObj* control = FindFirstControl(index, path);
  return control && IsScroller(control->GetObjType()) ? control->GetSpinValue() : 0;
}

void TDrawing::SetObjectSpinValue(int32_t index, std::u16string_view path, int32_t value) {
  TMsObj* control = FindFirstControl(index, path);
  if (control && IsScroller(control->GetObjType())) control->SetSpinValue(value);
}

}  // namespace Vexilo
