/*
 * Keeps a shape's properties as a dictionary from option number to a tagged value, and converts
 * those values to and from the forms callers ask for. Getters that take a default test the kind
 * first and return the default on a mismatch, so they do not reach the kind check that raises an
 * error. Text is converted by option number, since the stored bytes carry no mark of their
 * encoding.
 */
#include "Core/drawing/ShapeOptionList.h"

#include <cmath>

#include "Core/base/Utf.h"
#include "Core/errors/CoreErrors.h"

namespace Vexilo {

namespace {

constexpr int32_t kAnsiTextOption = 0xC1;
constexpr int32_t kUtf8TextOption = 0x30C;

const char16_t* KindName(TShapeOptionValueKind kind) {
  switch (kind) {
    case TShapeOptionValueKind::Number: return u"Number";
    case TShapeOptionValueKind::ByteArray: return u"ByteArray";
    default: return u"Empty";
  }
}

const TBytes& NoBytes() {
  // One static array, because GetBytes returns a reference that must stay valid after the call.
  static const TBytes empty;
  return empty;
}


}  // namespace

std::u16string DecodeShapeOptionText(int32_t option, const TBytes& bytes) {
  std::u16string text;
  if (IsAnsiTextShapeOption(option)) {
    text.assign(bytes.begin(), bytes.end());
  } else if (IsUtf8TextShapeOption(option)) {
    text = FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else {
    text.reserve(bytes.size() / 2);
    // Low byte first: 41 00 gives U+0041. The bound on i + 1 drops an odd last byte instead of
    // reading past the end.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
  }
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

TBytes EncodeShapeOptionText(int32_t option, std::u16string_view text) {
  TBytes bytes;
  if (IsAnsiTextShapeOption(option)) {
    for (char16_t c : text) bytes.push_back(uint8_t(c));
    bytes.push_back(0);
  } else if (IsUtf8TextShapeOption(option)) {
    const std::string utf8 = ToUtf8(text);
    bytes.assign(utf8.begin(), utf8.end());
    bytes.push_back(0);
  } else {
    for (char16_t c : text) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
  }
  return bytes;
}

TShapeOptionValue TShapeOptionValue::CreateNumber(int64_t number) {
  TShapeOptionValue value;
  value.kind_ = TShapeOptionValueKind::Number;
  value.number_ = number;
  return value;
}

TShapeOptionValue TShapeOptionValue::CreateBytes(std::shared_ptr<const TBytes> bytes) {
  TShapeOptionValue value;
  value.kind_ = TShapeOptionValueKind::ByteArray;
  // A null pointer becomes an empty array, so a value made here has a non-null bytes_, which
  // GetBytes and GetHyperLink dereference without a test.
  value.bytes_ = bytes ? std::move(bytes) : std::make_shared<const TBytes>();
  return value;
}

void TShapeOptionValue::CheckKind(TShapeOptionValueKind kind) const {
  if (kind_ != kind) RaiseCoreError(VxlErr::IncompatibleTypes, {KindName(kind_), KindName(kind)});
}

int64_t TShapeOptionValue::GetNumber() const {
  CheckKind(TShapeOptionValueKind::Number);
  return number_;
}

const TBytes& TShapeOptionValue::GetBytes() const { return IsBytes() ? *bytes_ : NoBytes(); }

THyperLink TShapeOptionValue::GetHyperLink() const {
  // Must precede the use of bytes_, which is null for a number or an empty value.
  CheckKind(TShapeOptionValueKind::ByteArray);
  // The factory reads a hyperlink record's body, which starts with the 8 bytes of its cell range.
  TBytes body(8, 0);
  body.insert(body.end(), bytes_->begin(), bytes_->end());
  THyperLink link;
  GetHLinkFactory().CreateHyperLink(body, link);
  return link;
}

bool TShapeOptionValue::Equals(const TShapeOptionValue& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case TShapeOptionValueKind::Number: return number_ == other.number_;
    // Compares the pointers, not the contents; a cloned list shares its arrays with the source, so
    // the two still compare equal.
    case TShapeOptionValueKind::ByteArray: return bytes_ == other.bytes_;
    default: return true;
  }
}

bool IsAnsiTextShapeOption(int32_t option) { return option == kAnsiTextOption; }
bool IsUtf8TextShapeOption(int32_t option) { return option == kUtf8TextOption; }

void TShapeOptionList::SetOptionValue(int32_t option, const TShapeOptionValue& value) {
  options_.SetItem(option, value);
}

TShapeOptionValue TShapeOptionList::GetOptionValue(int32_t option) const {
  const TShapeOptionValue* value = Find(option);
  return value ? *value : TShapeOptionValue();
}

std::vector<int32_t> TShapeOptionList::GetOptions() const {
  std::vector<int32_t> options;
  auto& entries = const_cast<TuDictionary<int32_t, TShapeOptionValue>&>(options_);
  for (const auto& entry : entries) options.push_back(entry.Key);
  return options;
}

int64_t TShapeOptionList::GetInt64(int32_t option, int64_t defaultValue) const {
  const TShapeOptionValue* value = Find(option);
  return value && value->IsNumber() ? value->GetNumber() : defaultValue;
}

void TShapeOptionList::SetInt64(int32_t option, int64_t value, int64_t defaultValue) {
  // Since the default itself is not stored, a later read with another default returns that other
  // one.
  if (value == defaultValue) options_.Remove(option);
  else SetOptionValue(option, TShapeOptionValue::CreateNumber(value));
}

int64_t TShapeOptionList::GetInt32(int32_t option, int64_t defaultValue) const {
  // A stored 0xFFFFFFFF (4294967295) gives -1; the default goes through the same cut.
  return int32_t(uint32_t(uint64_t(GetInt64(option, defaultValue))));
}

double TShapeOptionList::GetFixed(int32_t option, double defaultValue) const {
  const TShapeOptionValue* value = Find(option);
  if (!value || !value->IsNumber()) return defaultValue;
  const uint64_t n = uint64_t(value->GetNumber());
  // The fraction is added upwards even to a negative whole part: 0x00018000 gives 1 + 0.5 = 1.5,
  // and 0xFFFF8000 gives -1 + 0.5 = -0.5.
  return int16_t(uint16_t(n >> 16)) + double(n & 0xFFFF) / 65536.0;
}

void TShapeOptionList::SetFixed(int32_t option, double value, double defaultValue) {
  if (value == defaultValue) {
    options_.Remove(option);
    return;
  }
  // Floor, not truncation, keeps the fraction non-negative as GetFixed expects: -0.5 splits into
  // -1 and 0.5, stored as -65536 + 32768 = -32768.
  const double whole = std::floor(value);
  // Ties to even; a fraction that rounds up to a whole unit leaves the integer part as it is.
  const int64_t fraction = int64_t(std::nearbyint((value - whole) * 65536.0)) & 0xFFFF;
  SetOptionValue(option, TShapeOptionValue::CreateNumber(int64_t(uint64_t(int64_t(whole)) << 16) + fraction));
}

bool TShapeOptionList::GetBool(int32_t option, bool defaultValue, int32_t bit) const {
  const TShapeOptionValue* value = Find(option);
  // Flags sit in bits 0 to 15 and their use bits in 16 to 31, so a bit outside 0..15 has no such
  // pair and gives the default.
  if (!value || !value->IsNumber() || bit < 0 || bit > 15) return defaultValue;
  const uint64_t n = uint64_t(value->GetNumber());
  // For bit 1, 0x00020002 gives true and 0x00020000 gives false, but 0x00000002 gives the default
  // because use bit 17 is clear.
  if (((n >> (bit + 16)) & 1) == 0) return defaultValue;
  return ((n >> bit) & 1) != 0;
}

std::u16string TShapeOptionList::GetString(int32_t option, const std::u16string& defaultValue) const {
  const TShapeOptionValue* value = Find(option);
  return value && value->IsBytes() ? DecodeShapeOptionText(option, value->GetBytes()) : defaultValue;
}

TBytes TShapeOptionList::GetComplexData(int32_t option) const {
  const TShapeOptionValue* value = Find(option);
  return value ? value->GetBytes() : TBytes();
}

THyperLink TShapeOptionList::GetHyperLink(int32_t option, const THyperLink& defaultValue) const {
  const TShapeOptionValue* value = Find(option);
  return value && value->IsBytes() ? value->GetHyperLink() : defaultValue;
}

IShapeOptionList TShapeOptionList::Clone() const {
  IShapeOptionList copy = CreateShapeOptionList();
  for (int32_t option : GetOptions()) copy->SetOptionValue(option, *Find(option));
  return copy;
}

bool TShapeOptionList::Equals(const TShapeOptionList& other) const {
  // With equal counts, finding each own option in the other list proves that both hold the same
  // options, so no second pass is needed; storage order does not matter.
  if (Count() != other.Count()) return false;
  for (int32_t option : GetOptions()) {
    const TShapeOptionValue* theirs = other.Find(option);
    if (!theirs || !Find(option)->Equals(*theirs)) return false;
  }
  return true;
}

IShapeOptionList CreateShapeOptionList() { return std::make_shared<TShapeOptionList>(); }

}  // namespace Vexilo
