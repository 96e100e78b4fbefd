#pragma once
// The DrawingML element writers (colours with their transforms, fills, lines, text fonts), the
// theme part written from the theme model and what its reader kept, and the drawing parts of the
// sheets with the pictures they show. DrawingML main elements use the prefix "a".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"

#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ThemeFont.h"

namespace Vexilo {

class IDrawingWorkbook;
class IRowColSize;
class TEscherOPTRecord;
class TMsObj;
enum class TXlsImgType : int32_t;
class TEscherContainerRecord;
class TEscherRecord;
class TEscherSpContainerRecord;
class TOpenXmlWriter;
class TSheet;
class TWorkbook;
class TXlsxKeptPartWriter;
class TXlsxChartSpace;
class TChartShapeProps;
struct TKeptGraphicFrame;
struct TKeptRelationship;
class TXmlWriter;
class TPackageWriter;
class TTheme;
struct TThemeKeptXml;
class TDrawingTextParagraph;
struct TDrawingTextProperties;
struct TDrawingHyperlink;

inline constexpr std::u16string_view kThemePartName = u"/xl/theme/theme1.xml";
inline constexpr std::u16string_view kThemeContentType = u"application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::u16string_view kThemeManagerPartName = u"/xl/theme/theme/themeManager.xml";
inline constexpr std::u16string_view kThemeManagerContentType =
    u"application/vnd.openxmlformats-officedocument.themeManager+xml";

// The DrawingML writers. Over an XML writer alone it writes elements (colours, fills, lines, fonts,
// the theme); over a package writer it also writes the drawing parts of sheets from their drawing
// layers (XlsxDrawingPartWriter.cpp) with the shapes' properties and texts (XlsxShapeWriter.cpp),
// and the pictures they show.
class TXlsxDrawingWriter {
 public:
  explicit TXlsxDrawingWriter(TXmlWriter& writer) : writer_(&writer) {}
  // Relationship numbers of the parts start after the workbook's pictures: picture n of the store
  // is relationship n in every part. file: colours of fills and lines (none: the defaults);
  // names: the names of kept parts, which the parts written here must not take.
  TXlsxDrawingWriter(TOpenXmlWriter& package, TWorkbook& workbook, IDrawingWorkbook* file,
                     TXlsxKeptPartWriter* names);
  ~TXlsxDrawingWriter();

  // The colour's element (srgbClr, schemeClr, ...) with its transforms.
  void WriteColor(const TDrawingColor& color);
  // Nothing for no fill object; noFill when hasFill is off; else the fill by its kind.
  void WriteFill(const IFillStyle& fill, bool hasFill);
  // Nothing for no line.
  void WriteLine(const ILineStyle& line);
  void WriteTextFont(std::u16string_view element, const TThemeTextFont& font);
  // The a:theme element.
  void WriteTheme(const TTheme& theme, const TThemeKeptXml& kept);

  // ---- drawing parts (XlsxDrawingPartWriter.cpp)
  // Whether the sheet has an object that goes into a drawing part.
  static bool HasDrawingObjects(const TSheet& sheet);
  // For a sheet whose drawing part is not written from its objects (it has none to show, or keeps
  // the part it was read with): reports each object the save leaves out, and the OBJ records kept
  // outside any drawing.
  void LeaveOutObjects(const TSheet& sheet, int32_t sheetIndex);
  // Before every part this writer writes into: no picture has a relationship from it yet.
  void ResetWrittenImages() {
    writtenImages_.clear();
    reservedIds_.clear();
  }
  // Before a part of another writer whose pictures this one writes (a chart part): the pictures
  // get relationships from it under ids other than the reserved ones, which the part's other
  // relationships have.
  void StartPictureRelationships(std::set<std::u16string> reservedIds);
  // The a:blip element with its relationship to the picture's media part (in a package).
  void WriteBlip(const TBlip& blip);
  // The part "/xl/drawings/drawingN.xml" (N the drawing number, or the first free number after it)
  // with the sheet's objects, related from the sheet part under the relationship number, and after
  // them the hidden shapes of controls and objects given (markup of top-level elements).
  void WriteDrawingPart(int64_t relationshipNumber, const TSheet& sheet, std::u16string_view sheetPart,
                        int32_t drawingNumber, const std::vector<std::u16string>& compatShapes = {});
  // A picture's r:embed (when embed) and its relationship from the current part, once per part:
  // a store picture (number >= 1) under its number, written once for the whole package; another
  // (number < 0, bytes required) under the next relationship number, its bytes queued as a part.
  void WriteMediaPart(std::u16string_view contentType, const TBytes& bytes, int64_t pictureNumber, bool embed);
  // The next relationship number of the current part whose id is none of the reserved ones.
  int64_t TakeRelationshipNumber();
  // The chart drawing part "/xl/drawings/chartdrawingN.xml" (N the relationship number, or the
  // first free number after it) with the user shapes that have records, related from the chart
  // part under the relationship number (its c:userShapes names it by that). sheet: the sheet whose
  // drawing holds the shapes.
  void WriteChartDrawingPart(int64_t relationshipNumber, std::u16string_view chartPart,
                             const std::vector<std::unique_ptr<TChartShapeProps>>& shapes, const TSheet& sheet);

  // A chart a drawing part's frame refers to: its part (written after the sheets), its chart space
  // and the 0-based sheet whose drawing shows it.
  struct TFramedChart {
    std::u16string PartName;
    const TXlsxChartSpace* Space = nullptr;
    int32_t SheetIndex = 0;
  };
  // The charts met while the drawing parts were written, in order.
  const std::vector<TFramedChart>& FramedCharts() const { return framedCharts_; }

 private:
  void Start(std::u16string_view name);
  void End();
  void Attribute(std::u16string_view name, std::u16string_view value);
  void IntAttribute(std::u16string_view name, int64_t value);
  void PercentAttribute(std::u16string_view name, double fraction);
  void WriteRelativeRect(std::u16string_view element, const TDrawingRelativeRect& rect);
  void WriteGradientFill(const TGradientFill& fill);
  // The blipFill element in the prefix (a picture's own is in the drawing part's prefix and namespace).
  void WriteBlipFill(const TBlipFill& fill, std::u16string_view prefix = u"a");
  void WriteLineArrow(std::u16string_view element, const TLineArrow& arrow);
  void WriteRaw(const std::vector<std::u16string>& xml);

  void WriteColorScheme(const TTheme& theme, const TThemeKeptXml& kept);
  void WriteFontScheme(const TTheme& theme, const TThemeKeptXml& kept);
  void WriteThemeFont(std::u16string_view element, const TThemeFont& font, const std::vector<std::u16string>& kept);
  void WriteFormatScheme(const TTheme& theme);

  // XlsxDrawingPartWriter.cpp: an element of the part's own prefix ("xdr", "cdr").
  void StartPart(std::u16string_view name);
  std::u16string_view PartNamespace() const;
  // The relationships of the kept parts the graphics of the part named (by their numbers).
  void WritePendingGraphicParts(std::u16string_view partName);
  void WriteAnchor(const TEscherRecord& object, IRowColSize& sizes);
  // Reports an object the part leaves out (not one the VML drawing has): a shape, or a chart.
  void LeaveOut(const TEscherRecord& object);
  // Reports what a picture written without the link to its cells or its object's storage lost.
  void LeaveOutPictureLink(const TEscherSpContainerRecord& shape);
  // A picture whose table names a stored picture the file does not hold, or one of no kind a
  // package can name (a damaged reference), is left out, reported; true when it was.
  bool LeftOutWithoutItsPicture(const TEscherSpContainerRecord& shape);
  void WriteMarker(std::u16string_view element, int32_t col, int64_t colOffset, int32_t row, int64_t rowOffset);
  // The element of one object (and of a group's members), by its OBJ type; nothing for types that
  // are not written.
  void WriteObjectFrame(const TEscherRecord& object, IRowColSize& sizes, int32_t depth);
  void WriteNonVisualProperties(const TEscherOPTRecord& table, int32_t objectType);
  void WriteHyperlink(const TDrawingHyperlink& link);
  void WritePicture(const TEscherOPTRecord& table, IRowColSize& sizes);
  // The graphic frame of an object around its graphic: a chart object's reference to its chart part
  // (taken into the list of charts), or a kept graphic with its relationships numbered for this part
  // (the parts they name are written after it).
  void WriteGraphicFrame(const TEscherSpContainerRecord& shape, IRowColSize& sizes,
                         const std::function<void()>& writeGraphic);
  void WriteChartReference(const TXlsxChartSpace& chart);
  void WriteKeptGraphic(const TKeptGraphicFrame& graphic);

  // XlsxShapeWriter.cpp: spPr, grpSpPr, xfrm, the geometry, style references and the text body.
  void WriteShapeProperties(const TEscherOPTRecord& table, IRowColSize& sizes);
  void WriteGroupShapeProperties(const TEscherSpContainerRecord& groupShape, IRowColSize& sizes);
  // frame: a graphic frame's own transform, in the part's prefix and written also when it says
  // nothing (a frame must have one).
  void WriteTransform(const TEscherSpContainerRecord& shape, bool group, bool frame, IRowColSize& sizes);
  void WriteGeometry(const TEscherOPTRecord& table);
  void WriteStyle(const TEscherOPTRecord& table);
  void WriteTextBody(const TEscherOPTRecord& table);
  void WriteBodyProperties(const TEscherOPTRecord& table);
  void WriteParagraph(const TDrawingTextParagraph& paragraph);
  void WriteRunProperties(std::u16string_view element, const TDrawingTextProperties& run);

  TXmlWriter* writer_;
  TOpenXmlWriter* package_ = nullptr;
  TWorkbook* workbook_ = nullptr;
  IDrawingWorkbook* file_ = nullptr;
  TXlsxKeptPartWriter* names_ = nullptr;
  std::u16string partPrefix_ = u"xdr";
  std::u16string_view partNamespace_;  // of partPrefix_
  int64_t lastShapeId_ = 0;  // the part's highest shape id: a shape without one takes the next
  int64_t relationshipCounter_ = 0;
  std::set<int64_t> writtenImages_;                 // relationship numbers of pictures of the current part
  std::u16string pictureLink_;                      // the file the picture being written is linked to
  std::set<std::u16string> reservedIds_;            // ids the current part's other relationships have
  std::map<int64_t, std::u16string> storeMedia_;    // store pictures written: number -> part name
  std::vector<TFramedChart> framedCharts_;
  // The kept parts the graphics of the current drawing part name, by relationship number.
  std::vector<std::pair<int64_t, const TKeptRelationship*>> pendingGraphicParts_;
  int32_t drawingSheet_ = 0;  // the 0-based sheet of the drawing part being written
  std::u16string leftOutSheet_;  // the name of the sheet whose objects are being written, for reports
};

// "image" + n + the extension of the content type (none for a type without one).
std::u16string MediaFileName(std::u16string_view contentType, int64_t n);
// prefix + "media/" + the file name's last segment, resolved against the part's folder.
std::u16string MediaPartPath(std::u16string_view partName, std::u16string_view fileName, std::u16string_view prefix);
std::u16string ChartDrawingPartName(int64_t n);
// Whether an object goes into a drawing part, by its OBJ data (none: type -1) and its table (none:
// never): a chart only when it carries a chart part with a chart to show.
bool IsObjectWrittenAsShape(const TMsObj* obj, const TEscherOPTRecord* table);
// The patriarchs of a sheet's drawing trees in file order: its drawing's, then those of the
// further trees a file may hold (header and footer pictures not among them).
std::vector<const TEscherContainerRecord*> SheetPatriarchs(const TSheet& sheet);
// The shape ids of every shape in those trees (a group's and those inside it), by which the
// sheet's drawing part names them.
std::set<int64_t> DrawnShapeIds(const TSheet& sheet);

// The theme part "/xl/theme/theme1.xml" with its relationship from the workbook part (or from the
// theme manager part of a binary workbook's theme data), numbered sheet count + 3.
// The id is relIdPrefix followed by the number.
void WriteThemePart(TPackageWriter& package, const TTheme& theme, const TThemeKeptXml& kept, int32_t sheetCount,
                    bool forThemeManager, std::u16string_view relIdPrefix = u"rId");
// The empty theme manager part that a binary workbook's theme data relates its theme to.
void WriteThemeManagerPart(TPackageWriter& package);

}  // namespace Vexilo
