#include "XlsAdapter/xlsx/charts/XlsxChartRecord.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/drawing/FillStyle.h"
#include "Core/charts/ChartRangeEvaluation.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaBounds.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

bool IsNamespaceDeclaration(const TXlsxAttribute& attribute) {
  return attribute.Prefix == u"xmlns" || (attribute.Prefix.empty() && attribute.LocalName == u"xmlns") ||
         attribute.NamespaceUri == kXmlnsNamespace;
}

void CheckDepth(int32_t depth) {
  if (depth > kMaxChartXmlDepth)
    RaiseFileValueError(u"its elements nest deeper than " + Int64ToString(kMaxChartXmlDepth) + u" levels");
}

bool IsChartElement(TOpenXmlReader& reader, std::string_view localName) {
  return reader.ElementNameUtf8() == localName;  // the chart namespace is the part's default
}

// Outside the part's default namespace the name is the namespace, a colon and the local name.
bool IsBlipElement(TOpenXmlReader& reader) {
  return reader.ElementNameUtf8() == "http://schemas.openxmlformats.org/drawingml/2006/main:blip";
}

// A kept copy of the element the reader stands on (a cache kept with a formula kept as text).
std::unique_ptr<TXlsxChartRecord> LoadPlain(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) {
  auto record = std::make_unique<TXlsxChartRecord>();
  record->LoadFromXml(reader, data, depth);
  return record;
}

}  // namespace

// ---- every element ---------------------------------------------------------------------------------

TXlsxChartRecord::~TXlsxChartRecord() {
  // Children from the last to the first.
  while (!Children.empty()) Children.pop_back();
}

std::unique_ptr<TXlsxChartRecord> TXlsxChartRecord::CreateChild(TOpenXmlReader& reader, TXChartLoadData& data,
                                                                int32_t depth) {
  CheckDepth(depth);
  if (IsChartElement(reader, "ser") && ++data.SeriesRead > MaxChartSeries()) RaiseXlsError(XlsErr::InvalidChart);
  std::unique_ptr<TXlsxChartRecord> child;
  if (IsChartElement(reader, "f")) {
    auto formula = std::make_unique<TXlsxChartFormulaRecord>();
    data.Formulas.push_back(formula.get());
    child = std::move(formula);
  } else if (IsChartElement(reader, "numRef")) {
    child = std::make_unique<TXlsxChartStrNumRefRecord>(true);
  } else if (IsChartElement(reader, "strRef")) {
    child = std::make_unique<TXlsxChartStrNumRefRecord>(false);
  } else if (IsBlipElement(reader)) {
    child = std::make_unique<TXlsxChartBlipRecord>();
  } else {
    child = std::make_unique<TXlsxChartRecord>();
  }
  child->LoadFromXml(reader, data, depth);
  return child;
}

void TXlsxChartRecord::ReadNameAndAttributes(TOpenXmlReader& reader) {
  LocalName = reader.LocalName();
  NamespaceUri = reader.NamespaceUri();
  Prefix = reader.Prefix();
  Attributes.clear();
  for (TXlsxAttribute& attribute : reader.GetAttributes())
    if (!IsNamespaceDeclaration(attribute)) Attributes.push_back(std::move(attribute));
}

void TXlsxChartRecord::ReadContent(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) {
  if (reader.IsEmptyElement()) {
    reader.NextTag();
    return;
  }
  const std::string name(reader.RawElementNameUtf8());
  reader.ReadTextOrNextTag(Text);
  while (!reader.AtEndOf(std::string_view(name))) {
    if (std::unique_ptr<TXlsxChartRecord> child = CreateChild(reader, data, depth + 1))
      Children.push_back(std::move(child));
  }
}

void TXlsxChartRecord::LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) {
  CheckDepth(depth);
  ReadNameAndAttributes(reader);
  ReadContent(reader, data, depth);
}

void TXlsxChartRecord::SaveToXml(const TXChartSaveData& data) const {
  TXmlWriter& xml = data.Xml;
  xml.WriteStartElementPrefixed(Prefix, LocalName, NamespaceUri);
  for (const TXlsxAttribute& attribute : Attributes) {
    // The "xml" prefix is bound by XML itself and never declared.
    if (attribute.NamespaceUri.empty() || attribute.Prefix == u"xml")
      xml.WriteAttributePrefixed(attribute.Prefix, attribute.LocalName, {}, attribute.Value);
    else
      xml.WriteAttributePrefixed(attribute.Prefix, attribute.LocalName, attribute.NamespaceUri, attribute.Value);
  }
  if (!Text.empty()) xml.WriteString(Text, false);
  WriteExtraContent(data);
  for (const auto& child : Children) child->SaveToXml(data);
  xml.WriteEndElement();
}

void TXlsxChartRecord::CopyInto(TXlsxChartRecord& copy, TXChartLoadData& data) const {
  copy.LocalName = LocalName;
  copy.NamespaceUri = NamespaceUri;
  copy.Prefix = Prefix;
  copy.Text = Text;
  copy.Attributes = Attributes;
  copy.Children.reserve(Children.size());
  for (const auto& child : Children) copy.Children.push_back(child->Clone(data));
}

std::unique_ptr<TXlsxChartRecord> TXlsxChartRecord::Clone(TXChartLoadData& data) const {
  auto copy = std::make_unique<TXlsxChartRecord>();
  CopyInto(*copy, data);
  return copy;
}

void ForEachChartRecord(const TXlsxChartRecord& root, const std::function<void(const TXlsxChartRecord&)>& visit) {
  // The tree is no deeper than the reader lets it be (kMaxChartXmlDepth).
  visit(root);
  for (const auto& child : root.Children) ForEachChartRecord(*child, visit);
}

// ---- formulas --------------------------------------------------------------------------------------

TXlsxChartFormulaRecord::TXlsxChartFormulaRecord() = default;
TXlsxChartFormulaRecord::~TXlsxChartFormulaRecord() = default;

// Parsed as a formula of the chart's sheet whose plain references are bound to that sheet. A text
// the parser refuses is kept as it stands.
void TXlsxChartFormulaRecord::LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) {
  CheckDepth(depth);
  const std::u16string text = reader.ReadElementText();
  TFormulaConvertTextToInternal parser(data.Workbook, data.SheetIndex >= 0 ? data.SheetIndex + 1 : -1, u"=" + text);
  if (!data.SheetName.empty()) parser.SetSheetMode(data.SheetName);
  parser.SetExternalNameMode();
  Tokens = ParsePackageFormula(parser, text, KeptAsText);
}

std::u16string TXlsxChartFormulaRecord::FormulaText(const IFormulaTextGlobals* globals) const {
  if (!Tokens) return {};
  TFormulaTextOptions options;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.MaxStringLength = 255;
  options.Globals = globals;
  try {
    return TokensToFormulaText(*Tokens, -1, -1, options);
  } catch (const EVexiloException&) {
    return {};  // a reference to a sheet that is gone: the element stays, empty
  }
}

void TXlsxChartFormulaRecord::SaveToXml(const TXChartSaveData& data) const {
  data.Xml.WriteStartElementPrefixed(u"c", u"f", kChartNamespace);
  const std::u16string text = FormulaText(data.Globals);
  if (!text.empty()) data.Xml.WriteString(text, false);
  data.Xml.WriteEndElement();
}

std::unique_ptr<TXlsxChartRecord> TXlsxChartFormulaRecord::Clone(TXChartLoadData& data) const {
  auto copy = std::make_unique<TXlsxChartFormulaRecord>();
  if (Tokens) copy->Tokens = std::make_unique<TParsedTokenList>(Tokens->Clone(false, nullptr));
  copy->KeptAsText = KeptAsText;
  data.Formulas.push_back(copy.get());
  return copy;
}

// ---- references with their caches ----------------------------------------------------------------

TXlsxChartStrNumRefRecord::~TXlsxChartStrNumRefRecord() = default;

std::unique_ptr<TXlsxChartRecord> TXlsxChartStrNumRefRecord::CreateChild(TOpenXmlReader& reader,
                                                                         TXChartLoadData& data, int32_t depth) {
  CheckDepth(depth);
  if (IsChartElement(reader, "f")) {
    Formula = std::make_unique<TXlsxChartFormulaRecord>();
    Formula->LoadFromXml(reader, data, depth);
    data.Formulas.push_back(Formula.get());
    return nullptr;
  }
  if (IsChartElement(reader, "numCache") || IsChartElement(reader, "strCache")) {
    ReadCache = LoadPlain(reader, data, depth);
    return nullptr;
  }
  return TXlsxChartRecord::CreateChild(reader, data, depth);
}

void TXlsxChartStrNumRefRecord::LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) {
  TXlsxChartRecord::LoadFromXml(reader, data, depth);
  // The cache read stays only with a formula whose cells the engine cannot name.
  if (!Formula || !Formula->KeptAsText) ReadCache.reset();
}

// ---- pictures ------------------------------------------------------------------------------------

TXlsxChartBlipRecord::TXlsxChartBlipRecord() = default;
TXlsxChartBlipRecord::~TXlsxChartBlipRecord() = default;

void TXlsxChartBlipRecord::LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) {
  CheckDepth(depth);
  LocalName = reader.LocalName();
  NamespaceUri = reader.NamespaceUri();
  Prefix = reader.Prefix();
  const int32_t compression = BlipCompressionTokens().Find(reader.GetAttribute(u"cstate"), 0);
  ReadId = reader.GetAttributeNs(u"embed", kRelationshipsNamespace);
  std::vector<uint8_t> bytes;
  std::u16string partName, contentType;
  // A picture whose part is not there keeps no bytes: it is written without a part to name.
  if (!ReadId.empty() && data.Pictures) data.Pictures->ReadPicture(ReadId, bytes, partName, contentType);
  std::vector<std::u16string> effects;
  if (reader.IsEmptyElement()) {
    reader.NextTag();
  } else {
    const std::string name(reader.RawElementNameUtf8());
    std::u16string text;
    reader.ReadTextOrNextTag(text);
    while (!reader.AtEndOf(std::string_view(name))) effects.push_back(reader.ReadElementXml());
  }
  Blip = CreateBlip(TBlipCompression(compression), std::move(bytes), std::move(partName), std::move(contentType),
                    std::move(effects));
}

void TXlsxChartBlipRecord::SaveToXml(const TXChartSaveData& data) const {
  if (!Blip) return;
  if (data.Pictures) {
    data.Pictures->WriteBlip(*Blip);
    return;
  }
  // Without a package there is no part to name: the picture's element and its children alone.
  data.Xml.WriteStartElementPrefixed(u"a", u"blip", kDrawingMLNamespace);
  if (Blip->GetCompression() != TBlipCompression::None)
    data.Xml.WriteAttributePrefixed({}, u"cstate", {}, BlipCompressionTokens().Name(int32_t(Blip->GetCompression()), 0));
  for (const std::u16string& effect : Blip->GetEffects()) data.Xml.WriteRaw(effect);
  data.Xml.WriteEndElement();
}

std::unique_ptr<TXlsxChartRecord> TXlsxChartBlipRecord::Clone(TXChartLoadData& data) const {
  auto copy = std::make_unique<TXlsxChartBlipRecord>();
  CopyInto(*copy, data);
  copy->Blip = Blip;  // a picture never changes once made: the copy shares it
  copy->ReadId = ReadId;
  return copy;
}

double ChartCacheNumber(const TCellValue& value) {
  if (value.IsNumber()) return value.AsNumber();
  if (value.IsDateTime()) return value.AsDateTime();
  if (value.IsBoolean()) return value.AsBoolean() ? 1 : 0;
  double number = 0;
  if (value.IsString() && TryStrToFloatMode(value.AsStringValue().Value, 0, number)) return number;
  return 0;
}

namespace {

// Writes a reference's cache while its values are read: the cache element with the first value
// (after the format of a number cache's first cell and the count), then a point per value that is
// not empty, its idx counting the empty ones too. No values: no cache.
class TCacheWriter final : public IChartRangeVisitor {
 public:
  TCacheWriter(TXmlWriter& xml, bool numeric) : xml_(xml), numeric_(numeric) {}

  void Start(size_t count) override { count_ = count; }
  void Visit(size_t index, const TCellValue& value, const std::u16string* format) override {
    if (index == 0) StartCache(format);
    if (value.IsEmpty()) return;
    if (numeric_) {
      // The hot loop of a large chart: the points laid out in one buffer of markup, handed to the
      // writer a piece at a time.
      if (pointsEnd_ == nullptr) {
        points_ = std::make_unique<char[]>(kPointsPiece + kMaxPointLength);
        pointsEnd_ = points_.get();
      }
      char* out = Append(pointsEnd_, "<c:pt idx=\"");
      out = AppendIndex(out, index);
      out = Append(out, "\"><c:v>");
      out = WriteXmlDouble(out, ChartCacheNumber(value));
      pointsEnd_ = Append(out, "</c:v></c:pt>");
      if (size_t(pointsEnd_ - points_.get()) >= kPointsPiece) WritePoints();
      return;
    }
    xml_.WriteStartElementAscii("c", "pt");
    point_.clear();
    AppendInt(point_, int64_t(index));
    xml_.WriteAttributeAscii("idx", point_);
    xml_.WriteStartElementAscii("c", "v");
    xml_.WriteString(value.ToStringInvariant().Value, false);
    xml_.WriteEndElement();
    xml_.WriteEndElement();
  }
  // Closes the cache when one was started.
  void Finish() {
    WritePoints();
    if (started_) xml_.WriteEndElement();
  }

 private:
  static constexpr size_t kPointsPiece = 64 * 1024;
  // The markup of one point with the room its pieces are moved in with: the index's buffer and the
  // number's.
  static constexpr size_t kMaxPointLength = 64 + kXmlDoubleMaxLength;

  static char* Append(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }

  void WritePoints() {
    if (pointsEnd_ == points_.get()) return;
    xml_.WriteMarkupAscii(std::string_view(points_.get(), size_t(pointsEnd_ - points_.get())));
    pointsEnd_ = points_.get();
  }

  // Lays out the decimal text of a point's index. Points mostly follow one another, so the text of
  // the last one is counted up in place rather than converted again; it goes out with one move of
  // its whole buffer (the points' buffer has room past every point).
  char* AppendIndex(char* out, size_t index) {
    if (index == indexTextOf_ + 1 && indexLength_ > 0) {
      size_t digit = indexLength_;
      while (digit > 0 && index_[digit - 1] == '9') index_[--digit] = '0';
      if (digit == 0) {
        std::memmove(index_ + 1, index_, indexLength_++);
        index_[0] = '1';
      } else {
        ++index_[digit - 1];
      }
    } else {
      indexLength_ = size_t(std::to_chars(index_, index_ + sizeof index_, index).ptr - index_);
    }
    indexTextOf_ = index;
    std::memcpy(out, index_, sizeof index_);
    return out + indexLength_;
  }

  void StartCache(const std::u16string* format) {
    started_ = true;
    xml_.WriteStartElementPrefixed(u"c", numeric_ ? u"numCache" : u"strCache", kChartNamespace);
    // A number cache names the format of its first value (an empty code is the general one); a
    // string cache none.
    if (numeric_ && format) {
      xml_.WriteStartElementPrefixed(u"c", u"formatCode", kChartNamespace);
      xml_.WriteString(format->empty() ? u"General" : *format, false);
      xml_.WriteEndElement();
    }
    xml_.WriteStartElementPrefixed(u"c", u"ptCount", kChartNamespace);
    point_.clear();
    AppendInt(point_, int64_t(count_));
    xml_.WriteAttributeAscii("val", point_);
    xml_.WriteEndElement();
  }

  TXmlWriter& xml_;
  bool numeric_;
  bool started_ = false;
  size_t count_ = 0;
  std::string point_;
  std::unique_ptr<char[]> points_;
  char* pointsEnd_ = nullptr;  // past the last point laid out; none before the first
  char index_[24] = {};
  size_t indexLength_ = 0;
  size_t indexTextOf_ = 0;
};

}  // namespace

void TXlsxChartStrNumRefRecord::WriteCache(const TXChartSaveData& data) const {
  if (data.Workbook == nullptr || !Formula->Tokens || Formula->KeptAsText) return;
  bool alongRows = true;
  TCacheWriter cache(data.Xml, IsNumeric);
  VisitChartRangeFormula(*Formula->Tokens, *data.Workbook, data.SheetNumber, alongRows, false, IsNumeric ? 1 : 0,
                         cache);
  cache.Finish();
}

void TXlsxChartStrNumRefRecord::WriteExtraContent(const TXChartSaveData& data) const {
  if (!Formula) return;
  Formula->SaveToXml(data);
  if (ReadCache) ReadCache->SaveToXml(data);
  else WriteCache(data);
}

std::unique_ptr<TXlsxChartRecord> TXlsxChartStrNumRefRecord::Clone(TXChartLoadData& data) const {
  auto copy = std::make_unique<TXlsxChartStrNumRefRecord>(IsNumeric);
  CopyInto(*copy, data);
  if (Formula) copy->Formula.reset(static_cast<TXlsxChartFormulaRecord*>(Formula->Clone(data).release()));
  if (ReadCache) copy->ReadCache = ReadCache->Clone(data);
  return copy;
}

}  // namespace Vexilo
