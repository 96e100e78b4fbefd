#pragma once
// The one object through which every Open XML part reader reads a workbook package. It opens the
// package, follows relationships from part to part, keeps a stack of open parts so that one part
// can be read in the middle of another, and offers a pull interface over the current part:
// tag by tag with mc:AlternateContent resolved to its mc:Fallback (or to the mc:Choice that holds an
// element the part reader asked for), element names to switch on, and typed attribute readers.
//
// Element names: an element of the part's default namespace is reported by its local name, any
// other one as "namespace URI:local name". Attributes are matched by local name in any namespace;
// an absent attribute and an empty one are the same.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/CellAddress.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/collections/UStack.h"
#include "Core/graphics/DrawingCoordinate.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"

namespace Vexilo {

class TStream;
class TXmlReader;
class TPackageReader;
class TPackagePartReader;
class TRichString;
class IFontList;

inline constexpr std::u16string_view kSpreadsheetMLNamespaceUri = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::u16string_view kMarkupCompatibilityNamespace =
    u"http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::u16string_view kSpreadsheetDrawingNamespace =
    u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
inline constexpr std::u16string_view kCorePropertiesNamespace =
    u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::u16string_view kExtendedPropertiesNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr std::u16string_view kCustomPropertiesNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";

inline constexpr std::u16string_view kSharedStringsRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::u16string_view kStylesRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::u16string_view kConnectionsRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/connections";
inline constexpr std::u16string_view kShapeXmlRelationship = u"http://schemas.microsoft.com/office/2006/relationships/shapeXml";
inline constexpr std::u16string_view kCorePropertiesRelationship =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::u16string_view kExtendedPropertiesRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::u16string_view kCustomPropertiesRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";

// One attribute as GetAttributes returns it.
struct TXlsxAttribute {
  std::u16string NamespaceUri;
  std::u16string LocalName;
  std::u16string Value;
  std::u16string Prefix;
  bool operator==(const TXlsxAttribute&) const = default;
};

// A length with a unit ("2.54cm", "72pt", ...) or a plain number of EMU.
TDrawingCoordinate ReadUniversalMeasure(std::u16string_view text);
// A range reference; zero-based unless asked for one-based. A null range stays null.
TXlsCellRange ParseRangeRef(std::u16string_view text, bool oneBased);

class TOpenXmlReader : public TOpenXmlManager {
 public:
  static constexpr uint8_t kMissingPartIsError = 0x10;

  // Over a package stream (not owned). With checkSignature, a stream that does not start like a
  // zip leaves the reader with NotAPackage set and nothing opened. With followMainRelationship, a
  // package without an officeDocument relationship is XlsErr 4.
  TOpenXmlReader(TStream& stream, bool checkSignature, std::u16string fileName, uint8_t errorActions = kMissingPartIsError,
                 bool ignoreMissingParts = false, bool followMainRelationship = true);
  // Over a bare XML stream: no package; only navigation and attributes may be used. Elements of
  // the default namespace given (none by default) are named by their local names.
  static std::unique_ptr<TOpenXmlReader> CreateForXml(TStream& stream, std::u16string_view defaultNamespace = {});
  ~TOpenXmlReader() override;
  TOpenXmlReader(const TOpenXmlReader&) = delete;
  TOpenXmlReader& operator=(const TOpenXmlReader&) = delete;

  // The main part from the package's officeDocument relationship (XlsErr 4 without one), for a
  // reader made without following it.
  void FollowMainRelationship();

  bool NotAPackage() const { return notAPackage_; }
  const std::u16string& FileName() const { return fileName_; }
  const std::u16string& MainPartName() const { return mainPartName_; }
  TPackageReader* Package() { return package_.get(); }
  // The part being read, or null.
  TPackagePartReader* CurrentPart() { return part_.get(); }
  // The XML reader of the current part, or null: for readers that scan a hot loop on it directly.
  TXmlReader* Xml() { return xml_.get(); }

  // ---- parts ----
  std::u16string GetRootRelationshipTarget(std::u16string_view type);
  // Every relationship of that type of the current part, resolved against its name.
  std::vector<std::u16string> GetRelationshipTargets(std::u16string_view type);
  // The raw target of a relationship of the current part.
  std::u16string GetRelationshipTarget(std::u16string_view id);
  void OpenMainPart(bool& hasMacros, bool& isTemplate);
  // The first relationship of that type of the workbook part; none, or a target the package does not
  // hold, leaves no part open.
  void OpenRelatedPart(std::u16string_view type, std::u16string_view defaultNamespace);
  void OpenPartById(std::u16string_view id) { OpenPartByIdNs(id, kSpreadsheetMLNamespaceUri); }
  void OpenPartByIdNs(std::u16string_view id, std::u16string_view defaultNamespace);
  void OpenPackageRelatedPart(std::u16string_view type, std::u16string_view defaultNamespace);
  // An empty name leaves no part open.
  void OpenPart(std::u16string_view partName, std::u16string_view defaultNamespace);
  // A part related to the current one, read in the middle of it: end it with PopState.
  void OpenNestedPart(std::u16string_view id, std::u16string_view defaultNamespace);
  void PushState();
  // Frees the current part and returns to the pushed one; an empty stack is "Index out of bounds".
  void PopState();
  void SetPart(std::unique_ptr<TPackagePartReader> part);

  void OpenSharedStringsPart() { OpenRelatedPart(kSharedStringsRelationship, kSpreadsheetMLNamespaceUri); }
  void OpenStylesPart() { OpenRelatedPart(kStylesRelationship, kSpreadsheetMLNamespaceUri); }
  void OpenConnectionsPart() { OpenRelatedPart(kConnectionsRelationship, kSpreadsheetMLNamespaceUri); }
  void OpenThemePart();
  void OpenShapeXmlPart() { OpenPackageRelatedPart(kShapeXmlRelationship, kSpreadsheetDrawingNamespace); }
  void OpenCorePropertiesPart() { OpenPackageRelatedPart(kCorePropertiesRelationship, kCorePropertiesNamespace); }
  void OpenExtendedPropertiesPart() {
    OpenPackageRelatedPart(kExtendedPropertiesRelationship, kExtendedPropertiesNamespace);
  }
  void OpenCustomPropertiesPart() { OpenPackageRelatedPart(kCustomPropertiesRelationship, kCustomPropertiesNamespace); }

  // ---- whole parts as bytes ----
  // The part the target names (resolved against basePart) with extraSize more bytes, its data
  // starting at offset. A missing part is XlsErr 83 unless missing parts are ignored or the error
  // actions allow it; then the bytes are empty and the loss is reported to the trace.
  void ReadPartData(int32_t extraSize, int32_t offset, TBytes& bytes, std::u16string& contentType,
                    std::u16string_view target, std::u16string_view basePart);
  void ReadPartBytes(std::u16string_view partName, std::u16string& contentType, TBytes& bytes);
  void ReadRelatedPartBytes(std::u16string_view type, int32_t extraSize, int32_t offset, TBytes& bytes);
  // The part that a relationship-id attribute of the current element names; a target "NULL" or an
  // absent attribute gives no bytes.
  void ReadPartBytesByRelAttributeNs(std::u16string_view attribute, int32_t extraSize, int32_t offset, TBytes& bytes,
                                     std::u16string& target, std::u16string& contentType,
                                     std::u16string_view attributeNamespace);
  void ReadPartBytesByRelAttribute(std::u16string_view attribute, int32_t extraSize, int32_t offset, TBytes& bytes,
                                   std::u16string& target, std::u16string& contentType);

  // ---- navigation over the current part ----
  // The next start or end tag with mc:AlternateContent resolved; false at the end or with no part.
  bool NextTag();
  // Elements of the current part's default namespace (local names, kept by the caller) that the
  // part reader takes from an mc:Choice whose first child they are, rather than from the Fallback:
  // elements it keeps as written, whose Choice holds what the Fallback leaves out. The other
  // branches of that AlternateContent are passed over. A part opened in the middle starts without.
  void SetChoiceElements(std::vector<std::string_view> localNames) { choiceElements_ = std::move(localNames); }
  const std::vector<std::string_view>& ChoiceElements() const { return choiceElements_; }
  // On the start tag of an mc:AlternateContent that a raw read (ReadElementXml) left unresolved:
  // resolves it as NextTag does, the reader then on what it gives. False at the end of the part.
  bool IsAlternateContentStart();
  bool ResolveAlternateContent();
  bool IsEndTag() const;
  bool IsEmptyElement() const;
  bool Eof();
  // The reader stands on a start tag (false at the end of the part or with no part open).
  bool OnStartTag();
  std::u16string ElementName();
  // The same as UTF-8, valid until the reader moves: what hot loops switch on.
  std::string_view ElementNameUtf8();
  std::u16string RawElementName() const;
  std::string_view RawElementNameUtf8() const;
  std::u16string LocalName() const;
  std::u16string Prefix() const;
  std::u16string NamespaceUri();
  // The loop test of every element reader: at an end tag, consumes it (it must close the element
  // named) and answers true; at a start tag false. XlsErr 4 when the part ends first.
  bool AtEndOf(std::string_view qualifiedName);
  bool AtEndOf(std::u16string_view qualifiedName);
  void ConsumeEndTag(std::string_view qualifiedName);
  // Past an element whose attributes have been read and that holds nothing.
  void SkipLeafElement();
  // Past the current element and everything in it.
  void SkipElement();
  std::u16string ReadElementXml();
  bool ReadInnerXml(std::u16string& text);
  // With a limit, the text past it is read but not kept (TextWasCut() then says so).
  std::u16string ReadElementText(size_t limit = std::u16string::npos);
  bool TextWasCut() const;
  double ReadElementDouble();
  int32_t ReadElementInt();
  // The element's text when it holds only text (true); otherwise moves to its first child.
  bool ReadTextOrNextTag(std::u16string& text);
  TRichString ReadRichTextElement(IFontList* workbook);

  // ---- attributes of the current element ----
  bool HasAttribute(std::string_view name);
  std::u16string GetAttribute(std::u16string_view name);
  // An attribute of escaped-string type (a number format's code): its Office escapes "_xHHHH_" decoded.
  std::u16string GetXstringAttribute(std::u16string_view name);
  std::u16string GetAttributeNs(std::u16string_view name, std::u16string_view namespaceUri);
  // A relationship id (r:id, r:embed).
  std::u16string GetRelIdAttribute(std::u16string_view name);
  // The decoded value as UTF-8, empty when absent; valid until the next attribute read or tag.
  std::string_view GetAttributeUtf8(std::string_view name);
  std::vector<TXlsxAttribute> GetAttributes();
  // "1", "true", "on" / "0", "false", "off"; other text is VxlErr 1.
  bool GetBoolAttribute(std::string_view name, bool fallback);
  int32_t GetIntAttribute(std::string_view name, int32_t fallback);
  int64_t GetInt64Attribute(std::string_view name, int32_t fallback);
  double GetDoubleAttribute(std::string_view name, double fallback);
  int64_t GetHexAttribute(std::string_view name, int64_t fallback);
  // 60000ths of a degree as degrees.
  double GetAngleAttribute(std::string_view name, int32_t fallback);
  // "50%" or 50000 (thousandths of a percent) as 0.5; absent 0.
  double GetPercentAttribute(std::string_view name);
  TDrawingCoordinate GetMeasureAttribute(std::string_view name, TDrawingCoordinate fallback);
  TCellAddress GetCellRefAttribute(std::string_view name);
  TXlsCellRange GetRangeAttribute(std::string_view name, bool oneBased);
  // A blank-separated list of ranges.
  std::vector<TXlsCellRange> GetRangeListAttribute(std::string_view name, bool oneBased);

  // The binary reader keeps extra streams beside a workbook; a package has none.
  TBytes GetExtraStreams() const { return {}; }

 private:
  struct TState;
  TOpenXmlReader() = default;

  void ClosePart();
  void InstallPart(std::unique_ptr<TPackagePartReader> part, std::u16string_view defaultNamespace);
  void OpenResolved(std::u16string_view target, std::u16string_view basePart, std::u16string_view defaultNamespace);
  bool IsFallbackEnd();
  bool IsChoiceEnd();
  // On an AlternateContent start tag: enters the Choice holding a choice element (chosen), or
  // stands on the Fallback start tag or the AlternateContent end tag; false at the end of the part.
  bool EnterAlternateContent(bool& chosen);
  // On a Choice start tag: true when the reader now stands on a choice element that is its first
  // child; otherwise the reader has passed the Choice (false at the end of the part).
  bool EnterChoice(bool& atEnd);
  // From the end tag of the Choice taken on to the AlternateContent end tag, the other branches
  // passed over; false at the end of the part.
  bool SkipOtherBranches();
  void PassBranchEnds();
  // From the tag the XML reader stands on, to the one NextTag would stand on: an AlternateContent
  // becomes its Fallback's content, Fallback and AlternateContent end tags are passed over.
  bool SettleOnTag();
  void RaiseMissingPart(std::u16string_view partName);

  TStream* stream_ = nullptr;
  std::unique_ptr<TPackageReader> package_;
  std::unique_ptr<TPackagePartReader> part_;
  std::unique_ptr<TXmlReader> xml_;
  std::unique_ptr<TuStack<std::unique_ptr<TState>>> states_;
  std::u16string fileName_;
  std::u16string mainPartName_;
  std::u16string defaultNamespace_;
  std::string defaultNamespace8_;
  std::string elementName_;
  std::vector<std::string_view> choiceElements_;
  uint8_t errorActions_ = 0;
  bool ignoreMissingParts_ = false;
  bool notAPackage_ = false;
};

// Called from a handler while a package is read: the error again, naming the part being read (the
// main part between parts), as RaiseInNamedPart does.
[[noreturn]] void RaiseInPartBeingRead(TOpenXmlReader* reader);

// The element walk every container reader follows: remember the element, visit each child until
// its end tag. Next() is false when there are no (more) children; the reader then stands past the
// element.
class TXlsxElementWalk {
 public:
  explicit TXlsxElementWalk(TOpenXmlReader& reader) : reader_(reader) {}
  bool Next();

 private:
  TOpenXmlReader& reader_;
  std::string name_;
  bool started_ = false;
  bool done_ = false;
};

// The element walk over the current element's children named child, each read by read (which
// leaves the reader past it); other children are skipped.
template <class TRead>
void ReadEachChild(TOpenXmlReader& reader, std::string_view child, TRead&& read) {
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (reader.ElementNameUtf8() == child) read();
    else reader.SkipElement();
  }
}

}  // namespace Vexilo
