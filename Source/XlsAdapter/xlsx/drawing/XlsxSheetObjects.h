#pragma once
// The markup that ties a sheet's embedded objects and controls to their shapes: the entries of the
// sheet's "oleObjects" and "controls" elements name a shape of the sheet's VML drawing by number
// ("shapeId"), and a VML shape gives its number as "o:spid" ("_x0000_s1025"), or as its "id" when it
// has no "o:spid"; its picture is a relationship of the VML drawing ("o:relid").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

// The top-level child elements of an element's markup, each as markup of its own that declares
// the prefixes it uses (an "mc:AlternateContent" stays whole, its Choice and Fallback together).
std::vector<std::u16string> ChildElementsXml(std::u16string_view element);

// The shape an "oleObjects" or "controls" entry names; 0 when it names none.
int64_t SheetObjectShapeId(std::u16string_view entry);
// The entry naming the shape by another number (in a Choice and its Fallback alike).
std::u16string WithSheetObjectShapeId(std::u16string_view entry, int64_t shapeId);

// The number of a VML shape's markup; 0 when it has none.
int64_t VmlShapeNumber(std::u16string_view shape);
// The number a VML shape id of the form "_x0000_s" and digits names the shape by (a shape without a
// name of its own is given one by its number); 0 for any other id.
int64_t VmlShapeIdNumber(std::u16string_view id);
// Whether the markup starts with a start tag of the element so named ("v:group"), whatever white
// space follows the name.
bool StartsWithVmlElement(std::u16string_view markup, std::u16string_view qualifiedName);
// The markup with that number replaced.
std::u16string WithVmlShapeNumber(std::u16string_view shape, int64_t number);
// The numbers of every element of the markup that gives one, in text order: a group's own and those
// of the shapes inside it (an entry may name any of them).
std::vector<int64_t> VmlShapeNumbers(std::u16string_view markup);
// The markup with the number of each of those elements replaced by newNumber of it.
std::u16string WithVmlShapeNumbers(std::u16string_view markup, const std::function<int64_t(int64_t)>& newNumber);

// The markup with the text of the client data element named ("Anchor", "FmlaLink") of each
// "v:shape" in it replaced by newText of the shape's number, where that gives a text (empty: it
// stays). Office writes VML with the prefixes "v" and "x", which a kept markup keeps as read.
std::u16string WithVmlClientText(std::u16string_view markup, std::u16string_view element,
                                 const std::function<std::u16string(int64_t)>& newText);

// A drawing part's markup with its shapes that stand for VML shapes renumbered: Excel 2010 and later
// write a hidden shape into the drawing part for each control and object of the VML drawing, whose
// "a14:compatExt" names the VML shape ("spid") and whose "cNvPr" id is that shape's number, and tie
// the sheet's entry to the shape by that id. Both take newNumber of the VML number; a top-level
// element all of whose such shapes get 0 (their VML shape is written no more) is left out, and any
// other shape whose id one of them takes gets a number no shape has. Nothing when nothing changes.
std::optional<std::u16string> WithCompatShapeNumbers(std::u16string_view drawing,
                                                     const std::function<int64_t(int64_t)>& newNumber);

// The top-level elements of a drawing part that hold only such hidden shapes: an AlternateContent
// whose Choice holds a shape with an "a14:compatExt" and whose Fallback (if any) is empty, each as
// markup that declares its prefixes. A reader of the part's other shapes passes them over.
std::vector<std::u16string> CompatShapeElements(std::u16string_view drawing);
// Those elements renumbered as WithCompatShapeNumbers renumbers a part holding them alone; an
// element whose shapes' VML shapes are written no more is left out.
std::vector<std::u16string> WithCompatShapeNumbers(const std::vector<std::u16string>& elements,
                                                   const std::function<int64_t(int64_t)>& newNumber);

// The place an entry gives in the "anchor" of its properties element (Excel 2010 and later write
// it in the Choice): each corner ("from", "to") as column, offset into it in EMU, row and offset
// (columns and rows 0-based), and whether it moves and sizes with the cells. False when the entry
// has no anchor, or one whose numbers do not read.
struct TSheetObjectAnchor {
  bool MoveWithCells = false, SizeWithCells = false;
  int64_t Corners[2][4] = {};
};
bool SheetObjectAnchor(std::u16string_view entry, TSheetObjectAnchor& anchor);
// The entry with the columns and rows of its anchor's corners moved by the numbers given (the first
// corner's column and row, the second's), their offsets and the rest as written.
std::u16string WithSheetObjectAnchorMoved(std::u16string_view entry, const int32_t (&moves)[4]);

// The relationship ids a VML shape's markup names ("o:relid", and attributes in the relationships
// namespace), each once, in text order.
std::vector<std::u16string> VmlRelationshipIds(std::u16string_view shape);
std::u16string ReplaceVmlRelationshipIds(std::u16string_view shape,
                                         const std::function<std::u16string(std::u16string_view)>& newId);

}  // namespace Vexilo
