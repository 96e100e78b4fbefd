/*
 * Reads an Open XML package part by part and gives callers its XML as a walk over tags in which
 * alternate content is already resolved. The package reader yields a part, InstallPart puts an XML
 * reader over its stream, the navigation methods move that reader, and the attribute methods
 * convert what the current tag holds. Opening a part closes the one before it; a nested part
 * instead pushes the current one, with its namespace and choice elements, until PopState.
 * FollowMainRelationship finds the main part's name, against which OpenRelatedPart and
 * OpenPartByIdNs resolve. With no XML reader, the tests answer as at an end tag.
 */
#include "XlsAdapter/xlsx/OpenXmlReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/RichString.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/Stream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kMacroEnabledType = u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::u16string_view kMacroTemplateType = u"application/vnd.ms-excel.template.macroEnabled.main+xml";
constexpr std::u16string_view kTemplateType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
// Kept in UTF-8 so that a tag's namespace can be compared without converting it first.
constexpr std::string_view kMarkupCompatibility8 = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// XML whose elements do not nest as the part's vocabulary needs: XlsErr 4 with what is wrong (the
// package's loader adds the part).
[[noreturn]] void RaiseStructure(const std::u16string& what = u"its XML ends or closes an element where it cannot") {
  RaiseFileValueError(what);
}

std::u16string ElementText(std::string_view name) { return u"<" + FromUtf8(name) + u">"; }

// The casts to unsigned keep bytes of 0x80 and above, which belong to multi-byte UTF-8 characters,
// from counting as blanks where char is signed.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// A whole number written with a fraction of zeros ("9.0", "-3.00"), as some writers store integer
// attributes: its integer part.
bool WholeNumberWithZeroFraction(std::string_view text, int64_t& value) {
  const size_t point = text.find('.');
  // ".5" has no integer part and is refused. "9." is accepted, since its empty fraction holds no
  // digit other than zero.
  if (point == std::string_view::npos || point == 0) return false;
  const std::string_view fraction = text.substr(point + 1);
  if (fraction.find_first_not_of('0') != std::string_view::npos) return false;
  std::string_view whole = text.substr(0, point);
  // from_chars takes no plus sign, so one is dropped here. "+.0" is then left with nothing and
  // refused, and so is "++9.0" for its second sign.
  if (whole.front() == '+') whole.remove_prefix(1);
  if (whole.empty() || whole.front() == '+') return false;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  // The conversion must reach the end of the text: in "9x.0" it would stop after the 9, and that
  // is no whole number.
  return error == std::errc() && end == whole.data() + whole.size();
}

// Plain decimal digits read at once; anything else (a sign, "$" or "0x" hexadecimal, blanks) takes
// the general conversion and its error.
template <class T>
T IntegerOf(std::string_view text) {
  T value = 0;
  // For signed types from_chars reads a leading minus too, so "-3" is also done here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return value;
  int64_t wide = 0;
  // The conversions below give 64 bits. "3000000000" read as int32_t converts well but lies above
  // 2147483647, so it ends in the error and is not cut to 32 bits.
  const auto inRange = [&] {
    return wide >= int64_t(std::numeric_limits<T>::min()) && wide <= int64_t(std::numeric_limits<T>::max());
  };
  if (TryStrToInt64Plain(FromUtf8(text), wide) && inRange()) return T(wide);
  // Reached when the plain conversion gave no usable value: "-3.00" becomes -3, while "9.5" fails
  // here and goes on to the error.
  if (WholeNumberWithZeroFraction(text, wide) && inRange()) {
    // The report is built only while a trace handler is active; the value returned is the same
    // either way.
    if (TraceHandlerActive())
      ReportAndFree(std::make_unique<TFileValueMended>(
          u"The whole number '" + FromUtf8(text) + u"' was read as " + FromUtf8(std::to_string(wide)) + u".",
          FromUtf8(text)));
    return T(wide);
  }
  throw EConvertError(u"'" + FromUtf8(text) + u"' is not a valid integer value");
}

// Invariant-culture numbers; the fast path takes only what both conversions read alike.
double DoubleOf(std::string_view text) {
  // A bare "inf" or "nan", which from_chars would accept as a number, fails this first-character
  // test and goes to the general conversion.
  if (!text.empty() && (text.front() == '-' || text.front() == '.' || (text.front() >= '0' && text.front() <= '9'))) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the number, or a value out of range, is not settled here but left to
    // the general conversion.
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  return StrToFloatMode(FromUtf8(text), 0);
}

}  // namespace

// What PushState keeps of the part being read.
struct TOpenXmlReader::TState {
  std::unique_ptr<TXmlReader> Xml;
  std::unique_ptr<TPackagePartReader> Part;
  // Only the UTF-16 form is saved; PopState derives the UTF-8 form from it again.
  std::u16string DefaultNamespace;
  // These are views and not copies, so the characters of the names must outlive both the saved
  // state and the reader's use of them.
  std::vector<std::string_view> ChoiceElements;
};

// Text ending in a known unit keeps that unit: "2.5cm" becomes 2.5 with Cm. Text without one must
// be a whole number and goes to Create as it stands.
TDrawingCoordinate ReadUniversalMeasure(std::u16string_view text) {
  static constexpr struct {
    std::u16string_view Unit;
    TDrawingUnit Value;
  } kUnits[] = {{u"cm", TDrawingUnit::Cm}, {u"mm", TDrawingUnit::Mm}, {u"in", TDrawingUnit::Inch},
                {u"pt", TDrawingUnit::Point}, {u"pc", TDrawingUnit::Pc}, {u"pi", TDrawingUnit::Pi}};
  // Each unit is two characters long, so at least one is left for the number. A bare "cm" does not
  // qualify and goes on to the whole-number conversion.
  if (text.size() >= 3) {
    for (const auto& unit : kUnits) {
      if (text.ends_with(unit.Unit))
        return TDrawingCoordinate::FromUnits(unit.Value, StrToFloatMode(text.substr(0, text.size() - 2), 0));
    }
  }
  int64_t emu = 0;
  if (!TryStrToInt64Plain(text, emu)) throw EConvertError(u"'" + std::u16string(text) + u"' is not a valid integer value");
  return TDrawingCoordinate::Create(emu);
}

TXlsCellRange ParseRangeRef(std::u16string_view text, bool oneBased) {
  const TXlsCellRange range = TXlsCellRange::CreateFromText(text);
  // A null range is handed back as it is, so callers can still recognise it; other ranges are
  // shifted when zero-based ones are wanted.
  return oneBased || range.IsNull() ? range : range.ToZeroBased();
}

// ---- construction ------------------------------------------------------------------------------

TOpenXmlReader::TOpenXmlReader(TStream& stream, bool checkSignature, std::u16string fileName, uint8_t errorActions,
                               bool ignoreMissingParts, bool followMainRelationship)
    : stream_(&stream), fileName_(std::move(fileName)), errorActions_(errorActions), ignoreMissingParts_(ignoreMissingParts) {
  // Positions count from where the caller left the stream, which need not be its beginning; the
  // signature check goes back here whether it succeeds or fails.
  const int64_t start = stream.GetPosition();
  if (checkSignature) {
    uint8_t signature[4] = {};
    const int64_t got = stream.Read(signature, 4);
    stream.SetPosition(start);
    static constexpr uint8_t kZipSignature[4] = {0x50, 0x4B, 0x03, 0x04};
    // A stream with fewer than four bytes left, an empty one included, is no package either.
    if (got != 4 || std::memcmp(signature, kZipSignature, 4) != 0) {
      // Returning here leaves package_ and states_ unset and the main part unnamed, so the flag
      // must be looked at before parts are opened.
      notAPackage_ = true;
      return;
    }
  }
  package_ = std::make_unique<TPackageReader>(stream);
  if (followMainRelationship) FollowMainRelationship();
  states_ = std::make_unique<TuStack<std::unique_ptr<TState>>>();
}

void TOpenXmlReader::FollowMainRelationship() {
  mainPartName_ = package_ ? package_->GetRootRelationshipTarget(kOfficeDocumentRelationship) : std::u16string();
  // Raised at once, because later lookups by type or id start from this name; a package without
  // the relationship ends here too.
  if (mainPartName_.empty()) RaiseStructure();
}

// Makes a reader over XML that stands outside a package. It has no part, so OpenNestedPart and
// GetRelationshipTarget raise unless SetPart supplies one. The stream is used but not owned and
// must outlive the reader.
std::unique_ptr<TOpenXmlReader> TOpenXmlReader::CreateForXml(TStream& stream, std::u16string_view defaultNamespace) {
  std::unique_ptr<TOpenXmlReader> reader(new TOpenXmlReader());
  reader->stream_ = &stream;
  reader->defaultNamespace_ = defaultNamespace;
  reader->defaultNamespace8_ = ToUtf8(defaultNamespace);
  reader->xml_ = std::make_unique<TXmlReader>(stream);
  reader->states_ = std::make_unique<TuStack<std::unique_ptr<TState>>>();
  return reader;
}

TOpenXmlReader::~TOpenXmlReader() {
  // XML readers before the part streams they read, parts before the package that owns their
  // relationships.
  xml_.reset();
  part_.reset();
  // The stack does not exist when the constructor stopped at the signature check.
  if (states_) {
    while (states_->Count() > 0) states_->Pop().reset();
  }
  package_.reset();
}

// ---- parts -------------------------------------------------------------------------------------

void TOpenXmlReader::ClosePart() {
  // The XML reader goes first because it reads from the part's stream. Afterwards xml_ is null,
  // which the navigation methods treat as the end of input.
  xml_.reset();
  part_.reset();
}

// The earlier part must be closed or pushed before this call: assigning part_ destroys the old
// part, and an XML reader still in xml_ would be left on its stream.
void TOpenXmlReader::InstallPart(std::unique_ptr<TPackagePartReader> part, std::u16string_view defaultNamespace) {
  part_ = std::move(part);
  xml_ = std::make_unique<TXmlReader>(part_->Stream());
  defaultNamespace_ = defaultNamespace;
  defaultNamespace8_ = ToUtf8(defaultNamespace);
}

void TOpenXmlReader::OpenResolved(std::u16string_view target, std::u16string_view basePart,
                                  std::u16string_view defaultNamespace) {
  InstallPart(package_->OpenPart(CombinePartUri(basePart, target)), defaultNamespace);
}

std::u16string TOpenXmlReader::GetRootRelationshipTarget(std::u16string_view type) {
  return package_ ? package_->GetRootRelationshipTarget(type) : std::u16string();
}

// Without an open part the list is empty. Targets come back combined with the current part's name,
// while GetRelationshipTarget returns its target as the relationship has it.
std::vector<std::u16string> TOpenXmlReader::GetRelationshipTargets(std::u16string_view type) {
  std::vector<std::u16string> targets;
  if (!part_) return targets;
  for (const TRelationship& r : part_->GetRelationshipsByType(type)) targets.push_back(CombinePartUri(part_->PartName(), r.Target));
  return targets;
}

std::u16string TOpenXmlReader::GetRelationshipTarget(std::u16string_view id) {
  if (!part_) RaiseStructure();
  return part_->GetRelationshipById(id).Target;
}

void TOpenXmlReader::OpenMainPart(bool& hasMacros, bool& isTemplate) {
  ClosePart();
  InstallPart(package_->OpenPart(mainPartName_), kSpreadsheetMLNamespaceUri);
  const std::u16string& type = part_->ContentType();
  // The two flags are set independently: a macro-enabled template sets both, and a content type
  // that is none of the three constants leaves both false.
  hasMacros = type == kMacroEnabledType || type == kMacroTemplateType;
  isTemplate = type == kTemplateType || type == kMacroTemplateType;
}

void TOpenXmlReader::OpenRelatedPart(std::u16string_view type, std::u16string_view defaultNamespace) {
  ClosePart();
  // The earlier part is closed by now, so each early return leaves the reader with no part open.
  if (!package_ || mainPartName_.empty()) return;
  // When several relationships have this type, only the first is used.
  const std::vector<TRelationship> found = package_->GetRelationshipsByType(mainPartName_, type);
  // A related part the package does not hold (or one outside it) is no part: readers read nothing.
  if (found.empty() || found.front().IsExternal) return;
  const std::u16string name = CombinePartUri(mainPartName_, found.front().Target);
  if (package_->PartExists(name)) InstallPart(package_->OpenPart(name), defaultNamespace);
}

void TOpenXmlReader::OpenThemePart() { OpenRelatedPart(kThemeRelationship, kDrawingMLNamespace); }

// The id is looked up among the main part's relationships, even if another part was open until
// now. For an id that belongs to the current part, OpenNestedPart is the one to call.
void TOpenXmlReader::OpenPartByIdNs(std::u16string_view id, std::u16string_view defaultNamespace) {
  ClosePart();
  const TRelationship& r = package_->GetRelationshipById(mainPartName_, id);
  OpenResolved(r.Target, mainPartName_, defaultNamespace);
}

void TOpenXmlReader::OpenPackageRelatedPart(std::u16string_view type, std::u16string_view defaultNamespace) {
  ClosePart();
  const std::u16string target = GetRootRelationshipTarget(type);
  // A package without the relationship leaves no part open, and callers then see an immediate end
  // of input.
  if (!target.empty()) InstallPart(package_->OpenPart(target), defaultNamespace);
}

void TOpenXmlReader::OpenPart(std::u16string_view partName, std::u16string_view defaultNamespace) {
  ClosePart();
  if (!partName.empty()) InstallPart(package_->OpenPart(partName), defaultNamespace);
}

void TOpenXmlReader::OpenNestedPart(std::u16string_view id, std::u16string_view defaultNamespace) {
  if (!part_) RaiseStructure();
  const std::u16string name = CombinePartUri(part_->PartName(), part_->GetRelationshipById(id).Target);
  // Opened before PushState, so that if this throws, the outer part is still the current one and
  // the stack is unchanged. The name is also worked out first, since PushState moves part_ away.
  std::unique_ptr<TPackagePartReader> nested = package_->OpenPart(name);
  PushState();
  InstallPart(std::move(nested), defaultNamespace);
}

void TOpenXmlReader::PushState() {
  auto state = std::make_unique<TState>();
  state->Xml = std::move(xml_);
  state->Part = std::move(part_);
  state->DefaultNamespace = std::move(defaultNamespace_);
  state->ChoiceElements = std::move(choiceElements_);
  // A moved-from vector has an unspecified content, so it is cleared by hand; the nested part must
  // start without the outer part's choice elements.
  choiceElements_.clear();
  states_->Push(std::move(state));
  defaultNamespace_.clear();
  // Cleared without being saved, as PopState rebuilds it from the UTF-16 form.
  defaultNamespace8_.clear();
}

void TOpenXmlReader::PopState() {
  // There must be a state to take back: each call answers one earlier PushState, whether made
  // directly or through OpenNestedPart.
  std::unique_ptr<TState> state = states_->Pop();
  // Releases the nested reader and then its part before the outer pair moves back in; the
  // assignments alone would replace them one at a time.
  ClosePart();
  xml_ = std::move(state->Xml);
  part_ = std::move(state->Part);
  defaultNamespace_ = std::move(state->DefaultNamespace);
  defaultNamespace8_ = ToUtf8(defaultNamespace_);
  choiceElements_ = std::move(state->ChoiceElements);
}

// Replaces the part alone, and with it the source of relationship lookups. The XML reader and the
// namespaces stay as they are.
void TOpenXmlReader::SetPart(std::unique_ptr<TPackagePartReader> part) { part_ = std::move(part); }

// ---- whole parts as bytes ----------------------------------------------------------------------

void TOpenXmlReader::RaiseMissingPart(std::u16string_view partName) {
  const std::u16string message = GetXlsErrorMessage(XlsErr::MissingPart, {fileName_, std::u16string(partName)});
  // Raises only if missing parts are not ignored and the error flag is set. Otherwise the call
  // returns, after a report when tracing is on, so callers must be ready to go on without data.
  if (!ignoreMissingParts_ && (errorActions_ & kMissingPartIsError) != 0) RaiseXlsError(XlsErr::MissingPart, {fileName_, std::u16string(partName)});
  if (TraceEnabled())
    ReportAndFree(std::make_unique<TXlsxMissingPartError>(message, fileName_, std::u16string(partName)));
}

void TOpenXmlReader::ReadPartData(int32_t extraSize, int32_t offset, TBytes& bytes, std::u16string& contentType,
                                  std::u16string_view target, std::u16string_view basePart) {
  // Both results are emptied first, so that a missing part that does not raise still gives empty
  // bytes and an empty type, not those of an earlier call.
  bytes.clear();
  contentType.clear();
  // Checked before the subtraction below, where a negative result would turn into a huge size_t.
  // An extraSize of 10 with an offset of 4 passes on 4 and 6; an offset of 12 is refused.
  if (offset < 0 || offset > extraSize) RaiseStructure();
  const std::u16string name = CombinePartUri(basePart, target);
  if (!package_ || !package_->PartExists(name)) {
    RaiseMissingPart(name);
    return;
  }
  std::unique_ptr<TPackagePartReader> part = package_->OpenPart(name);
  contentType = part->ContentType();
  bytes = ReadWholePartData(*part, size_t(offset), size_t(extraSize - offset));
}

void TOpenXmlReader::ReadPartBytes(std::u16string_view partName, std::u16string& contentType, TBytes& bytes) {
  ReadPartData(0, 0, bytes, contentType, partName, u"");
}

void TOpenXmlReader::ReadRelatedPartBytes(std::u16string_view type, int32_t extraSize, int32_t offset, TBytes& bytes) {
  bytes.clear();
  if (!package_ || mainPartName_.empty()) return;
  const std::vector<TRelationship> found = package_->GetRelationshipsByType(mainPartName_, type);
  // No relationship of this type is an ordinary case and gives empty bytes without a report. A
  // relationship whose part is absent does go through RaiseMissingPart.
  if (found.empty()) return;
  std::u16string contentType;
  ReadPartData(extraSize, offset, bytes, contentType, found.front().Target, mainPartName_);
}

void TOpenXmlReader::ReadPartBytesByRelAttributeNs(std::u16string_view attribute, int32_t extraSize, int32_t offset,
                                                   TBytes& bytes, std::u16string& target, std::u16string& contentType,
                                                   std::u16string_view attributeNamespace) {
  bytes.clear();
  target.clear();
  contentType.clear();
  const std::u16string id = GetAttributeNs(attribute, attributeNamespace);
  // A missing attribute is settled before the part is needed, so it is no error even where no part
  // is open.
  if (id.empty()) return;
  if (!part_) RaiseStructure();
  // Resolved against the part being read, whose XML holds the id, and not against the main part.
  target = part_->GetRelationshipById(id).Target;
  // This literal target is treated as naming no part: the caller gets it back in target, with
  // empty bytes and type, and no missing part is reported.
  if (target == u"NULL") return;
  ReadPartData(extraSize, offset, bytes, contentType, target, part_->PartName());
}

void TOpenXmlReader::ReadPartBytesByRelAttribute(std::u16string_view attribute, int32_t extraSize, int32_t offset,
                                                 TBytes& bytes, std::u16string& target, std::u16string& contentType) {
  ReadPartBytesByRelAttributeNs(attribute, extraSize, offset, bytes, target, contentType, kRelationshipsNamespace);
}

// ---- navigation --------------------------------------------------------------------------------

bool TOpenXmlReader::IsFallbackEnd() {
  return xml_->IsEndTag() && xml_->LocalNameUtf8() == "Fallback";
}

bool TOpenXmlReader::IsChoiceEnd() {
  // The namespace test keeps an element called Choice in another vocabulary from being taken for
  // the end of a branch.
  return xml_->IsEndTag() && xml_->LocalNameUtf8() == "Choice" && xml_->NamespaceUriUtf8() == kMarkupCompatibility8;
}

// Called on a Choice start tag. True leaves the reader on the Choice's first child, which is one
// of the listed elements. False leaves it on the tag after the whole Choice, or sets atEnd when
// the XML ran out.
bool TOpenXmlReader::EnterChoice(bool& atEnd) {
  atEnd = false;
  if (xml_->IsEmptyElement()) {
    atEnd = !xml_->NextTag();
    return false;
  }
  if (!xml_->NextTag()) {
    atEnd = true;
    return false;
  }
  // Only the first child decides. A listed element that comes later in the Choice, or one outside
  // the default namespace, does not select it.
  if (!xml_->IsEndTag() && xml_->NamespaceUriUtf8() == defaultNamespace8_ &&
      std::find(choiceElements_.begin(), choiceElements_.end(), xml_->LocalNameUtf8()) != choiceElements_.end())
    return true;
  while (!xml_->IsEndTag()) {
    xml_->SkipElement();
    // Eof alone is not enough: it can already be true while the reader stands on the document's
    // last end tag, which must still be handled.
    if (xml_->Eof() && !xml_->IsEndTag()) {
      atEnd = true;
      return false;
    }
  }
  atEnd = !xml_->NextTag();  // past the Choice end tag
  return false;
}

// Starts on the end tag of the Choice that was taken and stops on the AlternateContent end tag.
// Siblings are skipped whole, so the first end tag seen here is that one.
bool TOpenXmlReader::SkipOtherBranches() {
  if (!xml_->NextTag()) return false;
  while (!xml_->IsEndTag()) {
    xml_->SkipElement();
    if (xml_->Eof() && !xml_->IsEndTag()) return false;
  }
  return true;
}

// False means the XML ran out. True with chosen set leaves the reader on the first element of a
// Choice, ready for use. True without it leaves the reader on the Fallback start tag or the
// AlternateContent end tag, and the caller must step once more.
bool TOpenXmlReader::EnterAlternateContent(bool& chosen) {
  chosen = false;
  // Copied before the reader moves, because the end tag met later is checked against it.
  const std::string name(xml_->QualifiedNameUtf8());
  if (!xml_->NextTag()) return false;
  for (;;) {
    if (xml_->IsEndTag()) {
      if (xml_->QualifiedNameUtf8() != name) RaiseStructure();
      return true;  // no Fallback: the element vanishes
    }
    if (xml_->NamespaceUriUtf8() == kMarkupCompatibility8) {
      if (xml_->LocalNameUtf8() == "Fallback") return true;
      // With no choice elements listed, a Choice is not looked into and is skipped whole below.
      if (xml_->LocalNameUtf8() == "Choice" && !choiceElements_.empty()) {
        bool atEnd = false;
        chosen = EnterChoice(atEnd);
        if (chosen) return true;
        if (atEnd) return false;
        // EnterChoice has already moved to the next sibling; going on to SkipElement would lose
        // that branch.
        continue;
      }
    }
    xml_->SkipElement();
    if (xml_->Eof() && !xml_->IsEndTag()) return false;
  }
}

bool TOpenXmlReader::IsAlternateContentStart() {
  return xml_ && !xml_->IsEndTag() && xml_->LocalNameUtf8() == "AlternateContent" &&
         xml_->NamespaceUriUtf8() == kMarkupCompatibility8;
}

// Serves a reader that already stands on a tag, since NextTag resolves only what it moves onto. On
// any other tag it does nothing and answers true.
bool TOpenXmlReader::ResolveAlternateContent() {
  if (!IsAlternateContentStart()) return true;
  if (xml_->IsEmptyElement()) return NextTag();
  bool chosen = false;
  if (!EnterAlternateContent(chosen)) return false;
  // A chosen Choice already has the reader on its first element, and another step would lose it.
  // Otherwise NextTag goes into the Fallback or past the end tag.
  return chosen || NextTag();
}

// mc:AlternateContent is resolved here, in one loop rather than by recursion, so that any number
// of them in a row or inside each other costs no stack: the start tag of one is replaced by the
// content of its mc:Fallback (every mc:Choice is skipped whole, whatever it requires, but one that
// holds a choice element), and the Fallback and AlternateContent end tags are passed over; the end
// tag of a Choice taken passes over the branches after it.
bool TOpenXmlReader::NextTag() {
  if (!xml_ || !xml_->NextTag()) return false;
  return SettleOnTag();
}

// Judges the tag the reader is on before moving, so ReadElementXml can use it after the XML reader
// has stepped by itself. An ordinary tag returns at once.
bool TOpenXmlReader::SettleOnTag() {
  for (;;) {
    if (xml_->LocalNameUtf8() == "AlternateContent") {
      if (!xml_->IsEndTag() && !xml_->IsEmptyElement()) {
        bool chosen = false;
        if (!EnterAlternateContent(chosen)) return false;
        if (chosen) return true;
      }
      // On to the first tag inside the Fallback, or past the AlternateContent end tag.
    } else if (IsChoiceEnd()) {
      if (!SkipOtherBranches()) return false;  // now on the AlternateContent end tag, passed below
    } else if (!IsFallbackEnd()) {
      return true;
    }
    if (!xml_->NextTag()) return false;
  }
}

// No XML reader counts as an end tag and as the end of input, so a loop over a part that was not
// opened stops straight away.
bool TOpenXmlReader::IsEndTag() const { return !xml_ || xml_->IsEndTag(); }
bool TOpenXmlReader::IsEmptyElement() const { return xml_ && xml_->IsEmptyElement(); }
bool TOpenXmlReader::Eof() { return !xml_ || xml_->Eof(); }

// After the last tag the XML reader reports neither an end tag nor an empty one, and is at the end.
bool TOpenXmlReader::OnStartTag() { return xml_ && !xml_->IsEndTag() && (xml_->IsEmptyElement() || !xml_->Eof()); }

// An element in the default namespace gives its bare local name, others the namespace, a colon and
// the local name. The view points into the XML reader or into elementName_, so copy it before
// moving on or calling this again.
std::string_view TOpenXmlReader::ElementNameUtf8() {
  if (!xml_) return {};
  const std::string_view ns = xml_->NamespaceUriUtf8();
  if (ns == defaultNamespace8_) return xml_->LocalNameUtf8();
  elementName_.assign(ns);
  elementName_ += ':';
  elementName_ += xml_->LocalNameUtf8();
  return elementName_;
}

std::u16string TOpenXmlReader::ElementName() { return FromUtf8(ElementNameUtf8()); }
std::u16string TOpenXmlReader::RawElementName() const { return xml_ ? xml_->QualifiedName() : std::u16string(); }
std::string_view TOpenXmlReader::RawElementNameUtf8() const { return xml_ ? xml_->QualifiedNameUtf8() : std::string_view(); }
std::u16string TOpenXmlReader::LocalName() const { return xml_ ? xml_->LocalName() : std::u16string(); }
std::u16string TOpenXmlReader::Prefix() const { return xml_ ? xml_->Prefix() : std::u16string(); }
std::u16string TOpenXmlReader::NamespaceUri() { return xml_ ? xml_->GetNamespaceUri() : std::u16string(); }

// The test for a loop over children: false leaves the reader on a child's start tag, and true
// means the end tag has been consumed. An end tag with another name raises, so a child handler
// that stops too early or too late is noticed here.
bool TOpenXmlReader::AtEndOf(std::string_view qualifiedName) {
  if (!xml_) return true;
  if (IsChoiceEnd()) PassBranchEnds();
  if (!xml_->IsEndTag()) {
    // A start tag with nothing after it: the part was cut off inside the element being read.
    if (xml_->Eof() && !xml_->IsEmptyElement())
      RaiseStructure(u"it ends inside the element " + ElementText(qualifiedName));
    return false;
  }
  ConsumeEndTag(qualifiedName);
  return true;
}

// The temporary UTF-8 string lives until the call returns, which is as long as the view of it is
// needed.
bool TOpenXmlReader::AtEndOf(std::u16string_view qualifiedName) { return AtEndOf(std::string_view(ToUtf8(qualifiedName))); }

// An element read as raw XML may end right before the end tag of the branch it stood in: the rest
// of its AlternateContent is passed over, and the reader stands on what follows it.
void TOpenXmlReader::PassBranchEnds() {
  // Loops because branches can end directly one after another, as when an AlternateContent is the
  // last thing inside the Fallback of another.
  for (;;) {
    if (IsChoiceEnd()) {
      if (!SkipOtherBranches() || !NextTag()) RaiseStructure();
    } else if (IsFallbackEnd() && xml_->NamespaceUriUtf8() == kMarkupCompatibility8) {
      if (!NextTag()) RaiseStructure();
    } else {
      return;
    }
  }
}

void TOpenXmlReader::ConsumeEndTag(std::string_view qualifiedName) {
  PassBranchEnds();
  if (!xml_->IsEndTag() || xml_->QualifiedNameUtf8() != qualifiedName)
    RaiseStructure(u"the element " + ElementText(qualifiedName) + u" is not closed where " +
                   (xml_->Eof() ? std::u16string(u"the part ends") : ElementText(xml_->QualifiedNameUtf8()) + u" stands"));
  // The result is ignored on purpose: after the root's end tag no further tag comes, and that is
  // no error.
  NextTag();
}

// Meant for an element without child elements. If a child does follow, the reader is left on the
// child's start tag, and the end tag is still to be consumed. SkipElement passes over the content
// as well.
void TOpenXmlReader::SkipLeafElement() {
  if (!xml_) RaiseStructure();
  const bool empty = xml_->IsEmptyElement();
  const std::string name(empty ? std::string_view() : xml_->QualifiedNameUtf8());
  if (!NextTag()) RaiseStructure();
  if (!empty && xml_->IsEndTag() && xml_->QualifiedNameUtf8() == name) {
    if (!NextTag()) RaiseStructure();
  }
}

// Nesting is counted, so an inner element of the same name does not end the skip early.
void TOpenXmlReader::SkipElement() {
  if (!xml_) RaiseStructure();
  if (!xml_->IsEmptyElement()) {
    const std::string name(xml_->QualifiedNameUtf8());
    int64_t depth = 1;
    // In <a><a/><b></b></a> the depth starts at 1, stays 1 at the empty a, rises to 2 at b, and
    // falls to 1 and then 0 at the two end tags. NextTag hides the AlternateContent wrappers, so
    // they do not enter the count.
    while (depth > 0) {
      if (!NextTag()) RaiseStructure();
      if (xml_->IsEndTag()) --depth;
      else if (!xml_->IsEmptyElement()) ++depth;
    }
    // The depth alone found this end tag; a different name means the elements were not properly
    // nested.
    if (xml_->QualifiedNameUtf8() != name) RaiseStructure();
  }
  // A tag must follow, so this suits an element inside another one and not the root of a part.
  if (!NextTag()) RaiseStructure();
}

std::u16string TOpenXmlReader::ReadElementXml() {
  if (!xml_ || xml_->IsEndTag()) RaiseStructure();
  std::u16string text = xml_->ReadOuterXml();
  if (text.empty()) RaiseStructure();
  // The XML reader went on to the next tag by its own rules: from an element kept out of a
  // Fallback, or before a sibling wrapped in AlternateContent, the walk goes on as NextTag goes.
  if (!xml_->Eof() || xml_->IsEndTag()) SettleOnTag();
  return text;
}

bool TOpenXmlReader::ReadInnerXml(std::u16string& text) {
  text.clear();
  if (!xml_) return false;
  text = xml_->ReadInnerXml();
  // This steps with the XML reader itself, so an AlternateContent that follows is not resolved
  // here; ResolveAlternateContent does that for a reader standing on it.
  return xml_->NextTag();
}

std::u16string TOpenXmlReader::ReadElementText(size_t limit) {
  if (!xml_) RaiseStructure();
  return xml_->ReadElementText(limit);
}

bool TOpenXmlReader::TextWasCut() const { return xml_ && xml_->TextWasCut(); }

double TOpenXmlReader::ReadElementDouble() { return StrToFloatMode(ReadElementText(), 0); }

int32_t TOpenXmlReader::ReadElementInt() {
  if (!xml_) RaiseStructure();
  return xml_->ReadElementInt();
}

// For content that mixes text and elements: true hands back a piece of text, and false means the
// reader has moved to the next tag. The caller must therefore not step again after false.
bool TOpenXmlReader::ReadTextOrNextTag(std::u16string& text) {
  text.clear();
  if (!xml_) return false;
  if (!xml_->IsEmptyElement() && !xml_->IsEndTag() && xml_->ReadText(text)) return true;
  NextTag();
  return false;
}

TRichString TOpenXmlReader::ReadRichTextElement(IFontList* workbook) { return ReadSharedStringAsRichString(*this, workbook); }

// ---- attributes --------------------------------------------------------------------------------

bool TOpenXmlReader::HasAttribute(std::string_view name) { return !GetAttributeUtf8(name).empty(); }

std::u16string TOpenXmlReader::GetAttribute(std::u16string_view name) {
  return xml_ ? xml_->GetAttribute(name) : std::u16string();
}

std::u16string TOpenXmlReader::GetXstringAttribute(std::u16string_view name) {
  return xml_ ? xml_->GetXstringAttribute(name) : std::u16string();
}

std::u16string TOpenXmlReader::GetAttributeNs(std::u16string_view name, std::u16string_view namespaceUri) {
  return xml_ ? xml_->GetAttributeNs(name, namespaceUri) : std::u16string();
}

std::u16string TOpenXmlReader::GetRelIdAttribute(std::u16string_view name) {
  return GetAttributeNs(name, kRelationshipsNamespace);
}

std::string_view TOpenXmlReader::GetAttributeUtf8(std::string_view name) {
  return xml_ ? xml_->GetAttributeUtf8(name) : std::string_view();
}

std::vector<TXlsxAttribute> TOpenXmlReader::GetAttributes() {
  std::vector<TXlsxAttribute> result;
  if (!xml_) return result;
  for (TXmlAtt& att : xml_->GetAttributes()) {
    // An attribute without a prefix is in no namespace, as the default namespace does not apply to
    // attributes. The lookup comes before the prefix is moved into the result.
    std::u16string uri = att.Prefix.empty() ? std::u16string() : xml_->NamespaceOfPrefix(att.Prefix);
    result.push_back({std::move(uri), std::move(att.Name), std::move(att.Value), std::move(att.Prefix)});
  }
  return result;
}

bool TOpenXmlReader::GetBoolAttribute(std::string_view name, bool fallback) {
  const std::string_view text = GetAttributeUtf8(name);
  if (text.empty()) return fallback;
  if (text == "1" || text == "true" || text == "on") return true;
  if (text == "0" || text == "false" || text == "off") return false;
  // The comparison is case-sensitive, so "True" ends here as well.
  RaiseCoreError(VxlErr::InvalidCellValue, {FromUtf8(text)});
}

int32_t TOpenXmlReader::GetIntAttribute(std::string_view name, int32_t fallback) {
  const std::string_view text = GetAttributeUtf8(name);
  return text.empty() ? fallback : IntegerOf<int32_t>(text);
}

int64_t TOpenXmlReader::GetInt64Attribute(std::string_view name, int32_t fallback) {
  const std::string_view text = GetAttributeUtf8(name);
  return text.empty() ? int64_t(fallback) : IntegerOf<int64_t>(text);
}

double TOpenXmlReader::GetDoubleAttribute(std::string_view name, double fallback) {
  const std::string_view text = GetAttributeUtf8(name);
  return text.empty() ? fallback : DoubleOf(text);
}

int64_t TOpenXmlReader::GetHexAttribute(std::string_view name, int64_t fallback) {
  const std::string_view text = GetAttributeUtf8(name);
  if (text.empty()) return fallback;
  int64_t value = 0;
  // The "$" marks the digits as hexadecimal for the conversion: "FF" is read as "$FF" and gives
  // 255.
  if (!TryStrToInt64Plain(u"$" + FromUtf8(text), value))
    throw EConvertError(u"'$" + FromUtf8(text) + u"' is not a valid integer value");
  return value;
}

double TOpenXmlReader::GetAngleAttribute(std::string_view name, int32_t fallback) {
  // The attribute counts 60000ths of a degree, so 5400000 gives 90. The fallback is in the same
  // unit and is divided too.
  return double(GetIntAttribute(name, fallback)) / 60000;
}

double TOpenXmlReader::GetPercentAttribute(std::string_view name) {
  const std::string_view text = GetAttributeUtf8(name);
  if (text.empty()) return 0;
  // With a percent sign the number is in hundredths, without one in thousandths of a percent:
  // "50%" and "50000" both give 0.5.
  if (text.back() == '%') return DoubleOf(text.substr(0, text.size() - 1)) / 100;
  return DoubleOf(text) / 100000;
}

TDrawingCoordinate TOpenXmlReader::GetMeasureAttribute(std::string_view name, TDrawingCoordinate fallback) {
  const std::string_view text = GetAttributeUtf8(name);
  return text.empty() ? fallback : ReadUniversalMeasure(FromUtf8(text));
}

TCellAddress TOpenXmlReader::GetCellRefAttribute(std::string_view name) {
  const std::string_view text = GetAttributeUtf8(name);
  return text.empty() ? TCellAddress() : TCellAddress::CreateFromText(FromUtf8(text));
}

TXlsCellRange TOpenXmlReader::GetRangeAttribute(std::string_view name, bool oneBased) {
  const std::string_view text = GetAttributeUtf8(name);
  // An absent attribute gives the null range and not an error, so callers must test for it.
  return text.empty() ? TXlsCellRange::CreateNull() : ParseRangeRef(FromUtf8(text), oneBased);
}

std::vector<TXlsCellRange> TOpenXmlReader::GetRangeListAttribute(std::string_view name, bool oneBased) {
  std::vector<TXlsCellRange> ranges;
  const std::string text(GetAttributeUtf8(name));
  size_t from = 0;
  // For "A1:B2 C3", 8 characters long, the pieces run from 0 to 5 and from 6 to 8; then from
  // becomes 9 and the loop ends. Empty text makes one pass that adds nothing.
  while (from <= text.size()) {
    size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string_view piece = TrimBlanks(std::string_view(text).substr(from, to - from));
    // Two blanks in a row, or one at either end, give an empty piece, which is passed over.
    if (!piece.empty()) ranges.push_back(ParseRangeRef(FromUtf8(piece), oneBased));
    from = to + 1;
  }
  return ranges;
}

// ---- the element walk --------------------------------------------------------------------------

bool TXlsxElementWalk::Next() {
  // The first call must find the reader on the parent's start tag. Before each later call the
  // child must have been consumed, because Next does not step over it and would offer it again.
  if (done_) return false;
  if (!started_) {
    started_ = true;
    // An empty element has no end tag to wait for, so it is passed at once and the walk is over.
    if (reader_.IsEmptyElement()) {
      reader_.NextTag();
      done_ = true;
      return false;
    }
    name_ = reader_.RawElementNameUtf8();
    if (!reader_.NextTag()) {
      done_ = true;
      return false;
    }
  }
  // AtEndOf has by then moved beyond the parent's end tag; done_ keeps a further call from taking
  // the parent's next sibling for a child.
  if (reader_.AtEndOf(std::string_view(name_))) done_ = true;
  return !done_;
}

namespace {

// The part being read, or the main part between parts; empty without a reader.
std::u16string PartBeingRead(TOpenXmlReader* reader) {
  if (reader == nullptr) return {};
  const TPackagePartReader* part = reader->CurrentPart();
  return part != nullptr ? part->PartName() : reader->MainPartName();
}

}  // namespace

void RaiseInPartBeingRead(TOpenXmlReader* reader) { RaiseInNamedPart(PartBeingRead(reader)); }

}  // namespace Vexilo
