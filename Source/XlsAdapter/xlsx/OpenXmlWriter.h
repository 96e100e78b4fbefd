#pragma once
// The writer every Open XML part writer goes through: it sequences the parts of a package (binary
// parts queued while an XML part is written follow right after it), numbers part names per folder,
// makes relationship ids from numbers, and writes SpreadsheetML elements with deferred start tags:
// an element opened as optional appears only once an attribute, text or child goes into it, so a
// container that receives nothing leaves no trace. Element names are ASCII; values are UTF-16.
// Numbers are written in invariant form; doubles as the shortest text that reads back the same.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

class TStream;
class TXmlWriter;
struct TXmlAtt;
class TPackageWriter;
class TPackagePartWriter;

inline constexpr std::string_view kSpreadsheetMLNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kOfficeRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Appends the invariant text of a double: the shortest digits that read back to the same value, laid
// out as the general number format does (plain digits, or "1.5E-10" / "1E20" outside 1E-4 .. 1E15).
void AppendXmlDouble(std::string& out, double value);
// The same text written at out, which has room for kXmlDoubleMaxLength characters; returns its end.
inline constexpr size_t kXmlDoubleMaxLength = 40;
char* WriteXmlDouble(char* out, double value);
void AppendInt(std::string& out, int64_t value);
std::string XmlDoubleText(double value);
// The relative A1 text of a 0-based cell ("AB12").
void AppendCellRef(std::string& out, int32_t row, int32_t col);

class TOpenXmlWriter {
 public:
  // The package starts at the stream's position. With standardIds relationship ids are "rId" + n,
  // otherwise "vxId" + n.
  TOpenXmlWriter(TStream& stream, bool standardIds);
  // Writes elements alone into the stream, with no package, part or document around them: markup a
  // model keeps as its text (a table's filter column).
  struct TFragment {};
  TOpenXmlWriter(TStream& stream, TFragment);
  // Finishes what Close did not; errors are lost then.
  ~TOpenXmlWriter();
  TOpenXmlWriter(const TOpenXmlWriter&) = delete;
  TOpenXmlWriter& operator=(const TOpenXmlWriter&) = delete;

  // Writes the queued parts, the relationship parts and "[Content_Types].xml" and ends the zip.
  void Close();

  // ---- parts ----
  // Ends the current part (and writes the binary parts queued during it), then starts an XML part.
  void CreatePart(std::u16string_view partName, std::u16string_view contentType);
  // The same for a part the caller fills with bytes; valid until the next part starts.
  TStream& CreatePartStream(std::u16string_view partName, std::u16string_view contentType);
  void AddPendingPart(std::u16string_view partName, std::u16string_view contentType, TBytes data);
  void WritePendingParts();
  void WriteBinaryPart(std::u16string_view partName, std::u16string_view contentType, const TBytes& data,
                       size_t offset = 0);
  const std::u16string& CurrentPartName() const { return currentPart_; }
  // Ends the current part and writes the queued ones, for part writers that create their part
  // through the package writer themselves.
  TPackageWriter& PackageForNextPart();
  // prefix + number + ".xml", numbered per prefix from 1.
  std::u16string NextPartName(std::u16string_view prefix);
  // Part name, content type, relationship type and root of a sheet part by the sheet kind (0
  // worksheet, 1 chart sheet, 2 dialog sheet, 3 macro sheet); engine error 0 for any other kind.
  TSheetRelationship GetSheetPartInfo(int32_t sheetKind, bool international);

  // ---- relationships ----
  std::u16string MakeRelationshipId(int64_t n) const;
  const std::u16string& RelIdPrefix() const { return relIdPrefix_; }
  // From sourcePart ("" = the package) to the part being written.
  void AddRelationshipToCurrentN(std::u16string_view sourcePart, std::u16string_view type, int64_t n);
  void AddRelationshipToCurrent(std::u16string_view sourcePart, std::u16string_view type, std::u16string_view id);
  // From the part being written to the target as given.
  void AddRelationshipFromCurrent(std::u16string_view target, bool external, std::u16string_view id,
                                  std::u16string_view type);
  void AddRelationshipFrom(std::u16string_view sourcePart, std::u16string_view target, std::u16string_view id,
                           std::u16string_view type, bool external);
  // The target's path relative to the base part's folder ("" base: the package root).
  static std::u16string MakeRelativePartPath(std::u16string_view basePart, std::u16string_view targetPart);

  // ---- document and elements ----
  // The declaration, then the root in the SpreadsheetML namespace (declaring "r" when asked).
  void WriteStartDocument(std::string_view root, bool declareRelationships);
  void WriteStartDocumentNs(std::string_view root, std::string_view prefix, std::string_view namespaceUri);
  // Ends the root; "Internal error in xml writer." when elements are still open.
  void WriteEndDocument();
  // An element under DefaultPrefix; optional (deferred) unless omitWhenEmpty is false.
  void WriteStartElement(std::string_view name, bool omitWhenEmpty = true);
  void WriteStartElementPrefixed(std::string_view name, std::string_view prefix, bool omitWhenEmpty,
                                 std::string_view namespaceUri = {});
  // Ends the innermost element; one still deferred is dropped without output.
  void WriteEndElement();
  // The prefix of elements written without one ("" = unprefixed).
  std::string DefaultPrefix;

  // ---- text and value elements ----
  void WriteText(std::u16string_view text, bool preserveAllowed = true);
  void WriteElementText(std::string_view name, std::u16string_view text, bool preserveAllowed = true);
  void WriteElementInt(std::string_view name, int64_t value);
  void WriteElementUInt(std::string_view name, uint32_t value);
  void WriteElementBool(std::string_view name, bool value);
  // Whole numbers strictly inside the 32-bit range as integers, anything else as a double.
  void WriteElementNumber(std::string_view name, double value);
  // True: the empty element; false and explicitValue: val="0"; otherwise nothing.
  void WriteBoolValElement(std::string_view name, bool explicitValue, bool value);
  // A deferred element with val: with omitDefault only val="0" for false (nothing for true).
  void WriteBoolValElementDef(std::string_view name, bool value, bool omitDefault);
  void WriteRawXml(std::u16string_view xml);
  // Every kept element as it was read; nothing for nullptr.
  void WriteFutureStorage(const std::vector<std::u16string>* kept);

  // ---- attributes of the innermost element ----
  void WriteStringAttribute(std::string_view name, std::u16string_view value, bool omitWhenEmpty = true);
  // An attribute of escaped-string type (a number format's code), which readers decode the Office
  // escape "_xHHHH_" of: an underscore that would start one is written escaped itself.
  void WriteXstringAttribute(std::string_view name, std::u16string_view value);
  // Attributes as the setting holders give them (name and value, in order).
  void WriteAttributeList(const std::vector<TXmlAtt>& attributes);
  void WriteAsciiAttribute(std::string_view name, std::string_view value);
  void WriteEmptyAttribute(std::string_view name);
  void WriteBoolAttribute(std::string_view name, bool value);
  void WriteBoolAttributeDef(std::string_view name, bool value, bool defaultValue);
  void WriteBoolAttributeDefEx(std::string_view name, bool value, bool force, bool defaultValue);
  void WriteIntAttribute(std::string_view name, int64_t value);
  void WriteIntAttributeDef(std::string_view name, int64_t value, int64_t defaultValue);
  void WriteUIntAttribute(std::string_view name, uint32_t value);
  void WriteDoubleAttribute(std::string_view name, double value);
  // Upper-case hexadecimal with at least digits digits.
  void WriteHexAttribute(std::string_view name, int32_t digits, uint64_t value);
  // fraction x 100000 and degrees x 60000, rounded half to even.
  void WritePercentAttribute(std::string_view name, double fraction);
  void WriteAngleAttribute(std::string_view name, double degrees);
  void WriteAngleAttributeDef(std::string_view name, double degrees, double defaultDegrees);
  // Cells and ranges are written inside the sheet, as the reader takes no others (a damaged binary
  // file may reach past its edges): a cell past them at the last row or column, a range
  // cut there (RangeInSheet).
  // A 0-based cell as A1 text; nothing when row or column is negative.
  void WriteCellRefAttribute(std::string_view name, int32_t row, int32_t col);
  // "B2" or "B2:C3"; nothing for a null range or one past the sheet. oneBased: the range already
  // counts from 1.
  void WriteRangeAttribute(std::string_view name, const TXlsCellRange& range, bool oneBased);
  void WriteRangeListAttribute(std::string_view name, const std::vector<TXlsCellRange>& ranges, bool oneBased);
  // The range cut at the sheet's edges; null when it lies wholly outside them.
  static TXlsCellRange RangeInSheet(TXlsCellRange range, bool oneBased);
  // r:id (or the prefix bound to the relationships namespace) = MakeRelationshipId(n).
  void WriteRelIdAttribute(std::string_view name, int64_t n);
  void WriteAttributeNs(std::string_view name, std::string_view namespaceUri, std::u16string_view value);
  // Without omitWhenEmpty an empty value is written too (an attribute kept as read, which the
  // schema may require however empty).
  void WriteAttributePrefixed(std::string_view prefix, std::string_view name, std::string_view namespaceUri,
                              std::u16string_view value, bool omitWhenEmpty = true);

  // The XML writer of the current part, for writers that write a whole fragment themselves (the
  // start tags still deferred are written first).
  TXmlWriter& Xml();
  static void AppendRangeText(std::string& out, const TXlsCellRange& range, bool oneBased);

 private:
  struct TPendingTag {
    std::string Name;
    std::string Prefix;
    std::string Namespace;
    bool Written = false;
  };

  void EndCurrentPart();
  void FlushStartTags();
  void BeforeContent() {
    if (!tags_.empty() && !tags_.back().Written) FlushStartTags();
  }
  void IntAttribute(std::string_view name, int64_t value);

  std::unique_ptr<TPackageWriter> package_;
  std::unique_ptr<TPackagePartWriter> part_;
  std::unique_ptr<TXmlWriter> xml_;
  std::u16string currentPart_;
  std::vector<TPendingTag> tags_;
  std::vector<TPendingPart> pendingParts_;
  std::vector<std::pair<std::u16string, int32_t>> partCounters_;
  std::u16string relIdPrefix_;
  std::string scratch_;
  bool closed_ = false;
};

}  // namespace Vexilo
