#pragma once
// The Office Drawing properties of one shape, detached from the binary property table: each option
// (a property identifier) holds a number or bytes, and an absent option reads as the caller's
// default. Three options carry text in their own encodings: 0xC1 (ASCII), 0x30C (UTF-8); every
// other text option is UTF-16LE.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/collections/UDictionary.h"
#include "Core/graphics/HyperLink.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

enum class TShapeOptionValueKind : int32_t { Empty = 0, Number = 1, ByteArray = 2 };

class TShapeOptionValue {
 public:
  static TShapeOptionValue CreateEmpty() { return {}; }
  static TShapeOptionValue CreateNumber(int64_t number);
  // The array is shared, not copied.
  static TShapeOptionValue CreateBytes(std::shared_ptr<const TBytes> bytes);

  TShapeOptionValueKind Kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == TShapeOptionValueKind::Empty; }
  bool IsNumber() const { return kind_ == TShapeOptionValueKind::Number; }
  bool IsBytes() const { return kind_ == TShapeOptionValueKind::ByteArray; }
  // VxlErr 178 for a value of another kind.
  int64_t GetNumber() const;
  // The bytes of a byte array; empty for any other kind.
  const TBytes& GetBytes() const;
  // The bytes as the body of a hyperlink record after its 8-byte cell range, read by the registered
  // hyperlink factory. VxlErr 178 for a value that holds no bytes.
  THyperLink GetHyperLink() const;
  // Numbers by value; byte arrays only when they are the same stored array.
  bool Equals(const TShapeOptionValue& other) const;

 private:
  void CheckKind(TShapeOptionValueKind kind) const;

  TShapeOptionValueKind kind_ = TShapeOptionValueKind::Empty;
  int64_t number_ = 0;
  std::shared_ptr<const TBytes> bytes_;
};

bool IsAnsiTextShapeOption(int32_t option);
bool IsUtf8TextShapeOption(int32_t option);
// The text of an option's bytes in its encoding, trailing zero characters removed; and the bytes of
// a text with one terminating zero character.
std::u16string DecodeShapeOptionText(int32_t option, const TBytes& bytes);
TBytes EncodeShapeOptionText(int32_t option, std::u16string_view text);

class TShapeOptionList;
using IShapeOptionList = std::shared_ptr<TShapeOptionList>;

class TShapeOptionList {
 public:
  TShapeOptionList() = default;
  TShapeOptionList(const TShapeOptionList&) = delete;
  TShapeOptionList& operator=(const TShapeOptionList&) = delete;

  void SetOptionValue(int32_t option, const TShapeOptionValue& value);
  // The stored value, or an empty one.
  TShapeOptionValue GetOptionValue(int32_t option) const;
  // The options in the order they were stored (freed places reused first).
  std::vector<int32_t> GetOptions() const;
  int32_t Count() const { return options_.Count(); }

  // The number when the option holds one, else the default.
  int64_t GetInt64(int32_t option, int64_t defaultValue) const;
  // Stores the number; a value equal to the default removes the option instead.
  void SetInt64(int32_t option, int64_t value, int64_t defaultValue);
  // GetInt64 cut to its low 32 bits, sign-extended.
  int64_t GetInt32(int32_t option, int64_t defaultValue) const;
  int64_t GetInteger(int32_t option, int32_t defaultValue) const { return GetInt64(option, defaultValue); }
  int64_t GetCardinal(int32_t option, uint32_t defaultValue) const { return GetInt64(option, defaultValue); }
  // A 16.16 fixed-point number: the high half signed, the low half the fraction.
  double GetFixed(int32_t option, double defaultValue) const;
  void SetFixed(int32_t option, double value, double defaultValue);
  // One flag of a Boolean property group: bit `bit` when its "use" bit (bit + 16) is set, else the
  // default.
  bool GetBool(int32_t option, bool defaultValue, int32_t bit) const;
  // The bytes decoded in the option's encoding, trailing zero characters removed.
  std::u16string GetString(int32_t option, const std::u16string& defaultValue) const;
  // The bytes; empty when absent or a number.
  TBytes GetComplexData(int32_t option) const;
  THyperLink GetHyperLink(int32_t option, const THyperLink& defaultValue) const;

  // A new list with a copy of every value (byte arrays stay shared).
  IShapeOptionList Clone() const;
  // The same options with equal values.
  bool Equals(const TShapeOptionList& other) const;

 private:
  const TShapeOptionValue* Find(int32_t option) const { return options_.Find(option); }

  TuDictionary<int32_t, TShapeOptionValue> options_;
};

IShapeOptionList CreateShapeOptionList();

}  // namespace Vexilo
