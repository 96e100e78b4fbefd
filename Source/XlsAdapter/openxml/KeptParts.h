#pragma once
// Parts of a package that the engine does not interpret (drawings with their pictures and charts,
// comments and their VML, tables, pivot tables and caches, custom XML, connections, the VBA
// project, chart sheets ...), kept whole as they were read so that a save writes them back: the
// bytes, the content type and every relationship of the part with its target. Parts related from a
// kept part are kept too, so a drawing brings its images and charts, a chart its styles.
//
// All kept parts of a workbook live in one store owned by the workbook globals; the workbook and
// its sheets refer to the parts they relate to. A part two others relate to (one picture shown by
// two drawings, the pivot cache of two pivot tables) is kept once and written once.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/openxml/PackageNames.h"

namespace Vexilo {

struct TKeptPart;
struct TXlsCellRange;
struct TLinePermutation;
class IChangedSheetTest;
class IExternSheetBook;
class TDeletedRanges;

// A kept part the engine reads into a model of its own (a chart part with live series formulas):
// it is written from the model, and the workbook tells it of every block and name change so that
// the references in it follow. Sheets are 0-based; the arguments are those the workbook's defined
// names get for the same change.
class TKeptPartModel {
 public:
  virtual ~TKeptPartModel() = default;
  virtual void ArrangeInsertRange(int32_t sheet, const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  const IChangedSheetTest* sheets) = 0;
  virtual void ArrangeMoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                const IChangedSheetTest* sheets) = 0;
  virtual void ArrangePermuteLines(int32_t sheet, const TLinePermutation& lines, const IChangedSheetTest* sheets) = 0;
  virtual void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) = 0;
};

// One relationship of a kept part. The id is kept as read: the part's own content names it.
struct TKeptRelationship {
  std::u16string Id;
  std::u16string Type;
  std::u16string Target;     // as read; written as it is for external targets and missing parts
  bool External = false;
  TKeptPart* Part = nullptr;  // the kept target (in the same store); nil: external or missing
};

struct TKeptPart {
  std::u16string Name;  // the part name as read ("/xl/drawings/drawing1.xml")
  std::u16string ContentType;
  TBytes Data;  // as read; not written while the part has a model
  uint32_t Edits = 0;  // counts the changes written into Data, for those that keep what they read of it
  std::vector<TKeptRelationship> Relationships;
  std::unique_ptr<TKeptPartModel> Model;
};

// What a kept part is to its sheet: the sheet element that names it by relationship id, or none
// for parts a sheet relates to by type alone (comments, pivot tables).
enum class TKeptSheetElement : int32_t { None, Drawing, LegacyDrawing, LegacyDrawingHF, Picture, TablePart };

struct TKeptSheetRelation {
  TKeptSheetElement Element = TKeptSheetElement::None;
  std::u16string Type;  // the relationship type from the sheet part
  TKeptPart* Part = nullptr;
};

// The kept parts of one sheet. A sheet the engine does not read (a chart sheet, a macro sheet of
// the Excel 4 kind it does not model) keeps its whole part, written back in its place.
// An entry of a sheet's "oleObjects" or "controls" element (an embedded object or a control, or the
// alternate content around one), kept as read. It names its shape in the sheet's VML drawing by
// number: a kept shape (an ActiveX control, an object's picture) by the number that shape has, a
// form control, which the engine reads into an object of the sheet's drawing, by that object's
// shape id.
struct TKeptSheetObject {
  bool Control = false;      // in "controls"; else in "oleObjects"
  bool FormControl = false;  // names the control properties of a form control
  int64_t ShapeId = 0;
  std::u16string Xml;
};

struct TKeptSheetParts {
  TKeptPart* SheetPart = nullptr;
  std::u16string SheetRelationshipType;  // from the workbook part to the kept sheet part
  std::vector<TKeptSheetRelation> Related;  // in document order
  // The relationships the sheet's kept XML names (an r:id in an extension list, ...), by the ids
  // that XML holds; the ids are written anew and the XML with them.
  std::vector<TKeptRelationship> XmlRelationships;
  // The shapes of the sheet's VML drawing that are no comments (form controls) with the shape types
  // they name, as markup: written into the sheet's VML drawing after the comments.
  std::vector<std::u16string> VmlShapes;
  // The relationships of the VML drawing that those shapes name (the pictures of ActiveX controls
  // and embedded objects), by the ids the markup holds.
  std::vector<TKeptRelationship> VmlRelationships;
  // The embedded objects and controls, in document order, with the relationships their XML names
  // by the ids it holds (the control and object parts, control properties, preview pictures).
  std::vector<TKeptSheetObject> Objects;
  // The shape ids of the form controls the package showed in its VML drawing alone, without a
  // "controls" entry: a package save writes them as they were read, without one.
  std::set<int64_t> ControlsWithoutEntry;
  // The number each form control's VML shape had as read, with the shape id the control took: a
  // kept drawing part's hidden shape standing for the control names it by the number as read.
  std::map<int64_t, int64_t> ControlNumbersAsRead;
  // Those hidden shapes of a drawing part read into the sheet's drawing (Excel 2010 and later write
  // them beside the pictures and shapes of the part), as their top-level elements' markup: the
  // drawing part a package save writes holds them again, numbered as the VML shapes are.
  std::vector<std::u16string> CompatShapes;
  // The links to files of the sheet's drawing (a blip's r:link) the drawing layer does not keep
  // (those of fills other than a picture's): a binary save reports them as left out.
  int32_t PictureLinks = 0;
  std::vector<TKeptRelationship> ObjectRelationships;
  // The shapes of the sheet's own drawing that a package save writes as embedded objects (entries
  // above made for that save from a binary file's objects), which its drawing part leaves out.
  std::set<int64_t> ObjectsAsEntries;

  bool Empty() const {
    return SheetPart == nullptr && Related.empty() && XmlRelationships.empty() && VmlShapes.empty() && Objects.empty() &&
           CompatShapes.empty();
  }
};

// A part the workbook part relates to with a type the engine has no place for.
struct TKeptWorkbookRelation {
  std::u16string Type;
  TKeptPart* Part = nullptr;
};

struct TKeptPivotCache {
  int64_t CacheId = 0;
  TKeptPart* Part = nullptr;
};

// Every kept part of a workbook, and the ones its workbook part relates to.
class TKeptPartStore {
 public:
  TKeptPartStore();
  ~TKeptPartStore();
  TKeptPartStore(const TKeptPartStore&) = delete;
  TKeptPartStore& operator=(const TKeptPartStore&) = delete;

  // Part names compare without regard to ASCII case, as the package format says.
  TKeptPart* Find(std::u16string_view name) const;
  // Takes the part; its name must not be in the store yet.
  TKeptPart& Add(std::unique_ptr<TKeptPart> part);
  // The first name base + n + extension, from n on, that no part of the store has; n is left after it.
  std::u16string FreePartName(std::u16string_view base, int64_t& n, std::u16string_view extension) const;
  // Takes out the parts added after the store held count parts (parts made for one save).
  void DropPartsAfter(int32_t count);
  int32_t Count() const { return int32_t(parts_.size()); }
  TKeptPart& Item(int32_t index) const { return *parts_[size_t(index)]; }
  // Points the relationships, which name parts of another workbook's store, at copies of those
  // parts made here, with the parts they relate to (each part copied once, under its name or, when
  // this store has the name, the name with a number). A part with a model of its own cannot be
  // copied as its bytes: its relationships name nothing here, as do those that named nothing.
  void CopyRelatedParts(std::vector<TKeptRelationship>& relationships);
  // Calls visit with the model of every part that has one, in the order the parts were kept.
  template <class TVisit>
  void ForEachModel(TVisit&& visit) const {
    for (const auto& part : parts_)
      if (part->Model) visit(*part->Model);
  }

  TKeptPart* VbaProject = nullptr;
  TKeptPart* Connections = nullptr;
  std::vector<TKeptPart*> CustomXml;   // custom XML items, each with its property parts
  std::vector<TKeptPart*> CustomData;  // custom data property parts, each with its data parts
  std::vector<TKeptPivotCache> PivotCaches;
  std::vector<TKeptWorkbookRelation> OtherWorkbookParts;
  // Whether OtherWorkbookParts holds the cell metadata part that cells' value metadata (vm) index.
  bool KeepsCellMetadata() const;
  // The parts the package itself relates to that the engine does not write (the thumbnail picture).
  std::vector<TKeptWorkbookRelation> PackageParts;
  // The relationships the workbook part's kept XML names, by the ids that XML holds.
  std::vector<TKeptRelationship> WorkbookXmlRelationships;

 private:
  TKeptPart* CopyOf(const TKeptPart& part, std::unordered_map<const TKeptPart*, TKeptPart*>& copies, int32_t depth);
  std::u16string FreeName(const std::u16string& name) const;

  std::vector<std::unique_ptr<TKeptPart>> parts_;
  std::unordered_map<std::u16string, size_t> byName_;
};

// The part name with "_n" before its extension ("/xl/media/image1_2.png"), for a part whose name is
// taken.
std::u16string NumberedPartName(std::u16string_view name, int64_t n);

}  // namespace Vexilo
