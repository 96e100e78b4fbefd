// Document properties: the standard ones (title, author ...) of the core and extended properties
// when the workbook has them (read from a package or set), else of the property-set streams kept
// from a binary file; the custom ones; and what a save writes of them in the other format.

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaDates.h"
#include "Core/text/CalendarDate.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/ole2/Ole2Properties.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

constexpr TPropertyId kDocumentSummaryBase = 65535;
constexpr char16_t kSummaryStream[] = u"\u0005SummaryInformation";
constexpr char16_t kDocumentSummaryStream[] = u"\u0005DocumentSummaryInformation";

// The standard properties the core (Core) and extended properties hold, by property id.
struct TPropertyField {
  TPropertyId Id;
  bool Core;
  std::u16string TPackageProperties::*Field;
};

constexpr TPropertyField kFields[] = {
    {2, true, &TPackageProperties::Title},          {3, true, &TPackageProperties::Subject},
    {4, true, &TPackageProperties::Creator},        {5, true, &TPackageProperties::Keywords},
    {6, true, &TPackageProperties::Description},    {7, false, &TPackageProperties::Template},
    {8, true, &TPackageProperties::LastModifiedBy}, {9, true, &TPackageProperties::Revision},
    {12, true, &TPackageProperties::Created},       {65537, true, &TPackageProperties::Category},
    {65549, false, &TPackageProperties::Manager},   {65550, false, &TPackageProperties::Company},
    {65562, true, &TPackageProperties::ContentStatus}, {65564, true, &TPackageProperties::Version},
};

// The order in which the ids of the core, then of the extended properties are listed.
constexpr TPropertyId kListedIds[] = {65537, 65562, 4, 8, 6, 5, 9, 65564, 3, 2, 12, 65549, 65550, 7};

const TPropertyField* FieldOf(TPropertyId id) {
  for (const TPropertyField& field : kFields)
    if (field.Id == id) return &field;
  return nullptr;
}

// The ids a caller may ask to be listed alone: every held id but the revision number.
bool IsSupportedId(TPropertyId id) { return id != 9 && FieldOf(id) != nullptr; }

bool HasUsableValue(const std::vector<TOleProperty>& values) {
  if (values.size() > 1) return true;
  if (values.empty() || values[0].Kind == TOlePropertyKind::Empty) return false;
  return values[0].Kind != TOlePropertyKind::String || !values[0].Text.empty();
}

// A W3C date-time ("2024-01-31T08:05:09Z", seconds, fraction and zone optional) as a UTC date-time;
// false for any other text.
bool ParseW3CDateTime(std::u16string_view text, double& dateTime) {
  int32_t fields[6] = {0, 1, 1, 0, 0, 0};
  constexpr int32_t kWidths[6] = {4, 2, 2, 2, 2, 2};
  constexpr char16_t kSeparators[6] = {u'-', u'-', u'T', u':', u':', u'\0'};
  size_t position = 0;
  int32_t count = 0;
  for (; count < 6 && position + size_t(kWidths[count]) <= text.size(); ++count) {
    int32_t value = 0;
    for (int32_t i = 0; i < kWidths[count]; ++i) {
      const char16_t c = text[position++];
      if (c < u'0' || c > u'9') return false;
      value = value * 10 + (c - u'0');
    }
    fields[count] = value;
    if (position == text.size() || kSeparators[count] == u'\0' || text[position] != kSeparators[count]) {
      ++count;
      break;
    }
    ++position;
  }
  if (count < 3) return false;
  double date = 0;
  if (!TryEncodeDate(fields[0], fields[1], fields[2], date) || fields[3] > 23 || fields[4] > 59 || fields[5] > 59)
    return false;
  double seconds = fields[3] * 3600.0 + fields[4] * 60.0 + fields[5];
  if (position < text.size() && text[position] == u'.')
    while (++position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
    }
  if (position + 6 == text.size() && (text[position] == u'+' || text[position] == u'-') && text[position + 3] == u':') {
    const int32_t sign = text[position] == u'+' ? 1 : -1;
    const int32_t hours = (text[position + 1] - u'0') * 10 + (text[position + 2] - u'0');
    const int32_t minutes = (text[position + 4] - u'0') * 10 + (text[position + 5] - u'0');
    seconds -= sign * (hours * 3600.0 + minutes * 60.0);
    position = text.size();
  } else if (position + 1 == text.size() && text[position] == u'Z') {
    position = text.size();
  }
  if (position != text.size()) return false;
  dateTime = date + seconds / 86400.0;
  return true;
}

// Custom properties in the user-defined property set. Its dictionary names the ids; a link target is
// a text under the id with the link bit. A value is held as a package writes it: "12.5", "true",
// "2024-01-31T08:05:09Z".
constexpr uint32_t kDictionaryId = 0;
constexpr uint32_t kLinkBit = 0x01000000;

std::u16string DecimalText(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string NumberText(double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::u16string(digits, end);
}

// A custom property from one value of the set; false for values no custom property holds (vectors,
// binary and empty values).
bool CustomValueOf(const std::vector<TOleProperty>& values, TDocumentCustomProperty& property) {
  if (values.size() != 1) return false;
  const TOleProperty& value = values[0];
  switch (value.Kind) {
    case TOlePropertyKind::String: property.Type = TDocumentCustomPropertyType::Text, property.Value = value.Text; break;
    case TOlePropertyKind::Number:
      property.Type = TDocumentCustomPropertyType::Double;
      property.Value = NumberText(value.Number);
      break;
    case TOlePropertyKind::Integer:
      property.Value = DecimalText(value.Integer);
      if (value.Integer >= INT32_MIN && value.Integer <= INT32_MAX) {
        property.Type = TDocumentCustomPropertyType::Int32;
      } else {
        property.Type = TDocumentCustomPropertyType::Other;
        property.TypeName = u"i8";
      }
      break;
    case TOlePropertyKind::Boolean:
      property.Type = TDocumentCustomPropertyType::Boolean;
      property.Value = value.Boolean ? u"true" : u"false";
      break;
    case TOlePropertyKind::DateTime:
      property.Type = TDocumentCustomPropertyType::DateTime;
      property.Value = DateTimeToUtcText(value.Number);
      break;
    default: return false;
  }
  return true;
}

TCustomFileProps CustomPropertiesOfSet(const TOle2Properties& set) {
  TCustomFileProps custom;
  for (const TOleProperty& name : set.Values(kDictionaryId)) {
    const uint32_t id = uint32_t(name.Integer);
    TDocumentCustomProperty property;
    if (id < 2 || id >= kLinkBit || !CustomValueOf(set.Values(id), property)) continue;
    custom.AddLinked(name.Text, {}, int32_t(id), set.ValueText(id | kLinkBit), property.Type, property.Value,
                     property.TypeName);
  }
  return custom;
}

// The kinds of value the package's other value types ("i8", "r4", "date" ...) are written as.
TDocumentCustomPropertyType KindOfTypeName(std::u16string_view name) {
  using enum TDocumentCustomPropertyType;
  static constexpr struct {
    std::u16string_view Name;
    TDocumentCustomPropertyType Kind;
  } kKinds[] = {{u"lpstr", Text},  {u"bstr", Text},  {u"i1", Int32},   {u"i2", Int32},     {u"i8", Int32},
                {u"int", Int32},   {u"ui1", Int32},  {u"ui2", Int32},  {u"ui4", Int32},    {u"ui8", Int32},
                {u"uint", Int32},  {u"r4", Double},  {u"decimal", Double}, {u"date", DateTime}};
  for (const auto& kind : kKinds)
    if (kind.Name == name) return kind.Kind;
  return Other;
}

// The set value of a custom property; a value that does not read as its kind is written as text,
// one of another type not at all (false).
bool SetValueOf(const TDocumentCustomProperty& property, TOleProperty& value) {
  using enum TDocumentCustomPropertyType;
  const TDocumentCustomPropertyType kind = property.Type == Other ? KindOfTypeName(property.TypeName) : property.Type;
  if (kind == Other) return false;
  value = TOleProperty::OfText(property.Value);
  const std::string text = ToUtf8(property.Value);
  const char* end = text.data() + text.size();
  switch (kind) {
    case Double:
      if (double number = 0; std::from_chars(text.data(), end, number).ptr == end && !text.empty())
        value.Kind = TOlePropertyKind::Number, value.Number = number;
      break;
    case Int32:
      if (int64_t number = 0; std::from_chars(text.data(), end, number).ptr == end && !text.empty())
        value.Kind = TOlePropertyKind::Integer, value.Integer = number;
      break;
    case Boolean:
      if (text == "true" || text == "1" || text == "false" || text == "0")
        value.Kind = TOlePropertyKind::Boolean, value.Boolean = text == "true" || text == "1";
      break;
    case DateTime:
      if (double dateTime = 0; ParseW3CDateTime(property.Value, dateTime))
        value.Kind = TOlePropertyKind::DateTime, value.Number = dateTime;
      break;
    default: break;
  }
  if (value.Kind != TOlePropertyKind::String) value.Text.clear();
  return true;
}

std::vector<uint8_t> CustomPropertySet(const TCustomFileProps& custom) {
  TOle2Properties set;
  std::vector<TOleProperty> names;
  for (const TDocumentCustomProperty* property : custom.SortedForSave()) {
    TOleProperty value;
    if (!SetValueOf(*property, value)) continue;
    const auto id = uint32_t(property->PropertyId);
    TOleProperty name = TOleProperty::OfText(property->Name);
    name.IsName = true;
    name.Integer = id;
    names.push_back(std::move(name));
    set.Set(id, {std::move(value)});
    if (!property->LinkTarget.empty()) set.Set(id | kLinkBit, {TOleProperty::OfText(property->LinkTarget)});
  }
  set.Set(kDictionaryId, std::move(names));
  return set.SaveSet();
}

}  // namespace

const TOle2Properties* TXlsFile::PropertySet(bool documentSummary) const {
  std::unique_ptr<TOle2Properties>& kept = documentSummary ? documentSummarySet_ : summarySet_;
  if (kept) return kept.get();
  if (keptOle2_.empty()) return nullptr;
  TMemoryStream stream(keptOle2_);
  TOle2File ole(stream);
  if (!ole.SelectStreamEx(documentSummary ? kDocumentSummaryStream : kSummaryStream, true)) return nullptr;
  const int64_t size = ole.StreamSize();
  // A stream can hold no more than the file around it.
  if (size < 0 || size > int64_t(keptOle2_.size())) RaiseXlsError(XlsErr::CannotReadProperties);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  ole.Read(bytes.data(), size);
  auto set = std::make_unique<TOle2Properties>();
  set->Load(bytes, documentSummary);
  kept = std::move(set);
  return kept.get();
}

const TOle2Properties* TXlsFile::PropertySetOrNone(bool documentSummary) const {
  // A damaged property set is left out of a save rather than failing it.
  try {
    return PropertySet(documentSummary);
  } catch (const EVexiloException&) {
    return nullptr;
  }
}

void TXlsFile::DropPropertySets() {
  summarySet_.reset();
  documentSummarySet_.reset();
}

TCustomFileProps TXlsFile::CustomPropertiesOfSets() const {
  // A damaged set has none.
  try {
    const TOle2Properties* documentSummary = PropertySetOrNone(true);
    const std::vector<uint8_t>* bytes = documentSummary ? documentSummary->OtherSet(TOle2Properties::kUserDefinedFormatId) : nullptr;
    if (!bytes) return {};
    TOle2Properties set;
    set.LoadSet(*bytes);
    return CustomPropertiesOfSet(set);
  } catch (const EVexiloException&) {
    return {};
  }
}

void TXlsFile::ReadCustomPropertiesOfSets() {
  TCustomFileProps& custom = Globals().PackageProperties.Custom;
  if (!custom.HasProperties()) custom = CustomPropertiesOfSets();
}

std::u16string TXlsFile::GetOle2DocumentProperty(TPropertyId id) const {
  const bool documentSummary = id >= kDocumentSummaryBase;
  const TOle2Properties* set = PropertySet(documentSummary);
  return set ? set->ValueText(documentSummary ? id - kDocumentSummaryBase : id) : std::u16string();
}

std::u16string TXlsFile::GetDocumentProperty(TPropertyId id) const {
  const TPackageProperties& properties = Globals().PackageProperties;
  if (const TPropertyField* field = FieldOf(id); field && (field->Core ? properties.HasCore : properties.HasExtended))
    return properties.*(field->Field);
  return GetOle2DocumentProperty(id);
}

std::vector<TPropertyId> TXlsFile::GetDocumentPropertyIds(bool supportedOnly) const {
  std::vector<TPropertyId> ids;
  const TPackageProperties& properties = Globals().PackageProperties;
  if (properties.HasCore || properties.HasExtended) {
    for (TPropertyId id : kListedIds)
      if (!(properties.*(FieldOf(id)->Field)).empty() && (!supportedOnly || IsSupportedId(id))) ids.push_back(id);
    return ids;
  }
  for (const bool documentSummary : {false, true}) {
    const TOle2Properties* set = PropertySet(documentSummary);
    if (!set) continue;
    for (uint32_t setId : set->Ids()) {
      const TPropertyId id = documentSummary ? setId + kDocumentSummaryBase : setId;
      if ((!supportedOnly || IsSupportedId(id)) && HasUsableValue(set->Values(setId))) ids.push_back(id);
    }
  }
  return ids;
}

void TXlsFile::SetDocumentProperty(TPropertyId id, std::u16string_view text) {
  CheckOpen();
  TPackageProperties& properties = HeldProperties();
  if (const TPropertyField* field = FieldOf(id)) properties.*(field->Field) = text;
}

TPackageProperties& TXlsFile::HeldProperties() {
  TPackageProperties& properties = Globals().PackageProperties;
  // Core or extended properties made now start from the values the workbook shows.
  for (const bool core : {true, false}) {
    if (core ? properties.HasCore : properties.HasExtended) continue;
    for (const TPropertyField& field : kFields)
      if (field.Core == core) properties.*(field.Field) = GetDocumentProperty(field.Id);
    (core ? properties.HasCore : properties.HasExtended) = true;
    // A creation date the opened file has is its own: it stays through the saves.
    if (core) properties.PreserveCreationDate = !properties.Created.empty();
  }
  return properties;
}

bool TXlsFile::GetPreserveCreationDate() const {
  const TPackageProperties& properties = Globals().PackageProperties;
  return properties.HasCore && properties.PreserveCreationDate;
}

void TXlsFile::SetPreserveCreationDate(bool value) { HeldProperties().PreserveCreationDate = value; }

TDocumentCustomProperty TXlsFile::GetCustomDocumentProperty(std::u16string_view name) const {
  const TDocumentCustomProperty* property = Globals().PackageProperties.Custom.Find(name);
  return property ? *property : TDocumentCustomProperty{};
}

void TXlsFile::SetCustomDocumentProperty(std::u16string_view name, TDocumentCustomPropertyType type,
                                         std::u16string_view value, int32_t propertyId) {
  CheckOpen();
  TCustomFileProps& custom = Globals().PackageProperties.Custom;
  if (value.empty()) custom.Remove(name);
  else custom.AddValue(std::u16string(name), {}, propertyId, {}, type, std::u16string(value));
}

std::vector<std::u16string> TXlsFile::GetCustomDocumentPropertyNames() const {
  std::vector<std::u16string> names;
  for (const TDocumentCustomProperty* property : Globals().PackageProperties.Custom.SortedByPropertyId())
    names.push_back(property->Name);
  return names;
}

void TXlsFile::RemoveAllDocumentProperties() {
  CheckOpen();
  Globals().PackageProperties = TPackageProperties();
  DropPropertySets();
  keptOle2_ = RewriteOle2File(keptOle2_, {}, {kSummaryStream, kDocumentSummaryStream});
}

std::vector<uint8_t> TXlsFile::KeptStreamsForSave() const {
  const TPackageProperties& properties = Globals().PackageProperties;
  std::vector<TOle2NewEntry> streams;
  std::vector<std::u16string> dropped;
  // A project kept as a package part is the storage a binary file keeps it in.
  if (HasVbaProject()) {
    dropped = {u"_VBA_PROJECT_CUR", u"_VBA_PROJECT"};
    for (TOle2NewEntry& entry : ReadOle2Streams(Globals().KeptParts.VbaProject->Data)) {
      entry.Path = std::u16string(u"_VBA_PROJECT_CUR") + u'\0' + entry.Path;
      streams.push_back(std::move(entry));
    }
  }
  // The properties the workbook holds replace theirs in the property sets; what else a set held
  // (the application's name, the times of editing and saving ...) stays. The user-defined set is
  // written anew when the custom properties are no longer those it holds.
  const bool standard = properties.HasCore || properties.HasExtended;
  const bool customChanged = !properties.Custom.SameAs(CustomPropertiesOfSets());
  for (const bool documentSummary : {false, true}) {
    if (!standard && !(documentSummary && customChanged)) continue;
    const TOle2Properties* read = PropertySetOrNone(documentSummary);
    TOle2Properties set = read ? *read : TOle2Properties();
    for (const TPropertyField& field : kFields) {
      if ((field.Id >= kDocumentSummaryBase) != documentSummary) continue;
      if (!(field.Core ? properties.HasCore : properties.HasExtended)) continue;
      const uint32_t id = documentSummary ? field.Id - kDocumentSummaryBase : field.Id;
      const std::u16string& text = properties.*(field.Field);
      TOleProperty value = TOleProperty::OfText(text);
      if (field.Id == 12) {
        value.Kind = TOlePropertyKind::DateTime;
        value.Text.clear();
        if (!ParseW3CDateTime(text, value.Number)) {
          set.Remove(id);
          continue;
        }
      }
      if (text.empty()) set.Remove(id);
      else set.Set(id, {std::move(value)});
    }
    if (documentSummary && customChanged)
      set.SetOtherSet(TOle2Properties::kUserDefinedFormatId,
                      properties.Custom.HasProperties() ? CustomPropertySet(properties.Custom) : std::vector<uint8_t>());
    streams.push_back({documentSummary ? kDocumentSummaryStream : kSummaryStream, false, set.Save(documentSummary)});
  }
  return streams.empty() ? keptOle2_ : RewriteOle2File(keptOle2_, streams, dropped);
}

TPackageProperties TXlsFile::PropertiesForPackage() const {
  TPackageProperties properties = Globals().PackageProperties;
  // A workbook without core or extended properties gives the package those of its property sets.
  for (const bool core : {true, false}) {
    if (core ? properties.HasCore : properties.HasExtended) continue;
    for (const TPropertyField& field : kFields) {
      const bool documentSummary = field.Id >= kDocumentSummaryBase;
      const TOle2Properties* set = field.Core == core ? PropertySetOrNone(documentSummary) : nullptr;
      if (set) properties.*(field.Field) = set->ValueText(documentSummary ? field.Id - kDocumentSummaryBase : field.Id);
    }
    if (core) properties.PreserveCreationDate = !properties.Created.empty();
  }
  return properties;
}

}  // namespace Vexilo
