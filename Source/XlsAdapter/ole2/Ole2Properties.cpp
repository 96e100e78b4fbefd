/*
 * Reads and writes the property sets of an OLE2 property stream. Load decodes the first set into a
 * list of ids with their values and keeps any further sets as raw bytes; LoadSet and SaveSet
 * handle a single set without the stream header. Reading takes two passes: a forward-only cursor
 * collects values with their texts as bytes, then the texts are decoded once the code page is
 * known. Saving writes the texts as UTF-16 and rebuilds all offsets, which count from the start of
 * the set for properties and from the start of the stream for sets.
 */
#include "XlsAdapter/ole2/Ole2Properties.h"

#include <algorithm>
#include <cmath>

#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaDates.h"
#include "Core/numberformat/SerialDates.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/records/Biff8Strings.h"

namespace Vexilo {

const uint8_t TOle2Properties::kSummaryFormatId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                       0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const uint8_t TOle2Properties::kDocumentSummaryFormatId[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                               0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
const uint8_t TOle2Properties::kUserDefinedFormatId[16] = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                           0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

namespace {

constexpr uint32_t kCodePageId = 1;
// Ids 0 and 1 have a fixed role in a set: the dictionary has a layout of its own without a type,
// and the code page decides how the narrow texts are decoded.
constexpr uint32_t kDictionaryId = 0;
// A flag on top of the element type: 0x100C is a vector of type 12, the one kind of vector that
// Value writes.
constexpr uint32_t kVector = 0x1000;
constexpr int32_t kUtf16CodePage = 1200;
constexpr int32_t kUtf8CodePage = 65001;
// 100-nanosecond units per day, and the days from 1 January 1601 to 30 December 1899.
constexpr double kFileTimeUnitsPerDay = 864000000000.0;
constexpr double kDays1601To1899 = 109205.0;

[[noreturn]] void RaiseUnreadable() { RaiseXlsError(XlsErr::CannotReadProperties); }

// A forward-only cursor over the stream: every count or size is checked against the bytes left
// before it is used, so that a damaged stream cannot make the reader allocate or loop beyond it.
class TPropertyCursor {
 public:
  explicit TPropertyCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Position() const { return position_; }
  size_t Left() const { return bytes_.size() - position_; }
  void MoveTo(size_t position) {
    // The stream is read forward only, as a compound-file stream is.
    if (position < position_) RaiseFileValueError(u"a property of the property set points back into what was read");
    if (position > bytes_.size()) RaiseEndOfData(position, 0, bytes_.size());
    position_ = position;
  }
  // Padding is counted from the set's start, not the stream's. With base 48 and position 55 the
  // offset is 7, so the cursor moves on to 56. The move stops at the end of the data, so a last
  // value without its padding is still accepted.
  void Align4(size_t base) {
    const size_t offset = (position_ - base) % 4;
    if (offset != 0) MoveTo(std::min(bytes_.size(), position_ + 4 - offset));
  }
  // The value is fetched at the current position as the argument of Take, which then moves the
  // position past it.
  uint16_t U16() { return Take<uint16_t>(GetUInt16At(bytes_, position_)); }
  uint32_t U32() { return Take<uint32_t>(GetUInt32At(bytes_, position_)); }
  int64_t I64() { return Take<int64_t>(GetInt64At(bytes_, position_)); }
  float Single() { return Take<float>(GetSingleAt(bytes_, position_)); }
  double Double() { return Take<double>(GetDoubleAt(bytes_, position_)); }
  // A count of items of at least itemSize bytes each (1 for items that may take none): XlsErr 65
  // when they cannot fit in what is left.
  uint32_t Count(size_t itemSize) {
    const uint32_t count = U32();
    // The product is formed in 64 bits: in 32 bits, 0x40000001 items of 8 bytes would wrap to 8
    // and pass the check.
    if (uint64_t(count) * std::max<size_t>(itemSize, 1) > Left()) RaiseUnreadable();
    return count;
  }
  std::vector<uint8_t> Bytes(size_t count) {
    if (count > Left()) RaiseUnreadable();
    std::vector<uint8_t> bytes(bytes_.begin() + std::ptrdiff_t(position_), bytes_.begin() + std::ptrdiff_t(position_ + count));
    position_ += count;
    return bytes;
  }
  // Clamped to the bytes left, so skipping past a missing tail is not an error.
  void Skip(size_t count) { MoveTo(position_ + std::min(count, Left())); }

 private:
  template <class T>
  T Take(T value) {
    position_ += sizeof(T);
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// Decodes typed values by moving the caller's cursor, which it shares by reference, so both always
// stand at the same place. The set's start is needed for the alignment alone.
class TSetReader {
 public:
  TSetReader(TPropertyCursor& cursor, size_t setStart) : cursor_(cursor), setStart_(setStart) {}

  // The values of one property of the given VARTYPE (with its vector bit).
  std::vector<TOleProperty> Read(uint32_t type) {
    std::vector<TOleProperty> values;
    if ((type & kVector) == 0) {
      ReadScalar(type, 0, values);
      return values;
    }
    // The bytes left limit the number of elements, which also bounds the reservation below.
    const uint32_t count = cursor_.Count(1);
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      std::vector<TOleProperty> element;
      ReadScalar(type & ~kVector, 0, element);
      // An element that yields no value is replaced by a default one, so the later elements keep
      // their index.
      values.push_back(element.size() == 1 ? std::move(element[0]) : TOleProperty{});
    }
    return values;
  }

 private:
  // Appends at most one value. Type 0 and the types not listed append none, and of those just the
  // type itself has been consumed.
  void ReadScalar(uint32_t type, int32_t depth, std::vector<TOleProperty>& values) {
    TOleProperty value;
    auto integer = [&](int64_t number) {
      value.Kind = TOlePropertyKind::Integer;
      value.Integer = number;
    };
    auto number = [&](double n) {
      value.Kind = TOlePropertyKind::Number;
      value.Number = n;
    };
    switch (type) {
      case 0: return;
      // Signed on purpose: 0xFFFF gives -1 here, but 65535 as type 18.
      case 2: integer(int16_t(cursor_.U16())); break;
      case 3: integer(int32_t(cursor_.U32())); break;
      case 4: number(cursor_.Single()); break;
      case 5: number(cursor_.Double()); break;
      // A fixed-point number with four decimals: 12345 stands for 1.2345.
      case 6: number(double(cursor_.I64()) / 10000.0); break;
      case 7: {
        const double serial = cursor_.Double();
        // The time of day is cut off by the floor, and a value that is no valid date becomes the
        // integer 0.
        if (std::isfinite(serial) && IsValidSerialDate(false, serial)) {
          value.Kind = TOlePropertyKind::DateTime;
          value.Number = std::floor(serial);
        } else {
          integer(0);
        }
        break;
      }
      case 8:
      case 30: {
        // The length includes the terminator, so 0 and 1 both mean an empty text. Longer texts
        // stay as bytes marked Unconverted, because the code page may be stored further on;
        // ReadSet decodes them at the end.
        const uint32_t length = cursor_.Count(1);
        value.Kind = TOlePropertyKind::String;
        if (length > 1) {
          value.Bytes = cursor_.Bytes(length);
          value.Unconverted = true;
        } else {
          cursor_.Skip(length);
        }
        cursor_.Align4(setStart_);
        break;
      }
      case 11: value.Kind = TOlePropertyKind::Boolean, value.Boolean = cursor_.U16() != 0; break;
      case 12: {
        // A variant holds one value of another type; a variant inside a variant is no property set.
        if (depth > 0) RaiseUnreadable();
        ReadScalar(cursor_.U32(), depth + 1, values);
        cursor_.Align4(setStart_);
        // The nested call has already added the value, so leaving with a break would add a second,
        // empty one.
        return;
      }
      case 18: integer(cursor_.U16()); break;
      case 20: integer(cursor_.I64()); break;
      case 31: {
        const uint32_t count = cursor_.Count(2);
        value.Kind = TOlePropertyKind::String;
        if (count > 1) {
          // A count of 4 means three characters and the terminator: 6 bytes are kept and 2
          // skipped.
          value.Bytes = cursor_.Bytes(size_t(count - 1) * 2);
          value.Unconverted = value.Wide = true;
          cursor_.Skip(2);
        } else {
          cursor_.Skip(size_t(count) * 2);
        }
        cursor_.Align4(setStart_);
        break;
      }
      case 64:
        value.Kind = TOlePropertyKind::DateTime;
        value.Number = FileTimeToDateTime(cursor_.I64());
        break;
      case 65: {
        const uint32_t size = cursor_.Count(1);
        value.Kind = TOlePropertyKind::Binary;
        // Not marked Unconverted, so the decoding pass in ReadSet leaves these bytes alone.
        value.Bytes = cursor_.Bytes(size);
        cursor_.Align4(setStart_);
        break;
      }
      default: return;
    }
    values.push_back(std::move(value));
  }

  TPropertyCursor& cursor_;
  size_t setStart_;
};

// Joins byte pairs, low byte first, and strips trailing zeros: 41 00 42 00 00 00 becomes "AB". An
// odd last byte is ignored.
std::u16string DecodeWide(const std::vector<uint8_t>& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// Takes a copy, because the terminator and any zero padding are cut off before decoding.
std::u16string DecodeNarrow(std::vector<uint8_t> bytes, int32_t codePage) {
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; })) return std::u16string(bytes.begin(), bytes.end());
  if (codePage == kUtf16CodePage) return DecodeWide(bytes);
  std::u16string text;
  // Bytes that are not valid UTF-8 fall through to the code page decoder below.
  if (codePage == kUtf8CodePage && TryDecodeBytes(bytes, "UTF-8", text)) return text;
  // A code page the platform lacks is read as 1252.
  return DecodeCodePage(bytes, codePage);
}

// Writing.

class TSetWriter {
 public:
  void U16(uint16_t value) { Put(&value, 2); }
  void U32(uint32_t value) { Put(&value, 4); }
  void I64(int64_t value) { Put(&value, 8); }
  void F64(double value) { Put(&value, 8); }
  void Raw(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
  // Alignment counts from the start of the buffer. SaveSet builds each set in a buffer of its own,
  // so this matches the reader's Align4 from the set's start.
  void Pad4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

  // The names of a dictionary in UTF-16: id, length in characters with the terminator, the
  // characters, padded to four bytes.
  void Dictionary(const std::vector<TOleProperty>& names) {
    U32(uint32_t(names.size()));
    for (const TOleProperty& name : names) {
      // For a dictionary entry, Integer is the id being named and Text is its name. A name of four
      // characters is written with length 5 and takes 10 bytes plus 2 of padding.
      U32(uint32_t(name.Integer));
      U32(uint32_t(name.Text.size() + 1));
      for (char16_t c : name.Text) U16(c);
      U16(0);
      Pad4();
    }
  }

  // The type and value of one property, each value padded to four bytes.
  void Value(const std::vector<TOleProperty>& values) {
    // A single value is written with its bare type, even if it was read from a vector of one.
    // Several become a vector of variants, where each element carries its own type, so different
    // kinds can be mixed.
    if (values.size() == 1) return Scalar(values[0]);
    U32(kVector | 12);
    U32(uint32_t(values.size()));
    for (const TOleProperty& value : values) Scalar(value);
  }

 private:
  void Put(const void* data, size_t count) { Raw(static_cast<const uint8_t*>(data), count); }

  void Scalar(const TOleProperty& value) {
    switch (value.Kind) {
      // Only the type is written, which keeps the element's place in a vector.
      case TOlePropertyKind::Empty: U32(0); break;
      case TOlePropertyKind::String: {
        U32(31);
        U32(uint32_t(value.Text.size() + 1));
        for (char16_t c : value.Text) U16(c);
        U16(0);
        break;
      }
      case TOlePropertyKind::Integer:
        // Values that fit take the 32-bit type 3; 2147483648 is the first positive one that needs
        // type 20 with eight bytes.
        if (value.Integer >= INT32_MIN && value.Integer <= INT32_MAX) {
          U32(3);
          U32(uint32_t(int32_t(value.Integer)));
        } else {
          U32(20);
          I64(value.Integer);
        }
        break;
      case TOlePropertyKind::Number: U32(5), F64(value.Number); break;
      case TOlePropertyKind::DateTime: U32(64), I64(DateTimeToFileTime(value.Number)); break;
      case TOlePropertyKind::Boolean: U32(11), U16(value.Boolean ? 0xFFFF : 0); break;
      case TOlePropertyKind::Binary:
        U32(65);
        U32(uint32_t(value.Bytes.size()));
        Raw(value.Bytes.data(), value.Bytes.size());
        break;
    }
    Pad4();
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace

TOleProperty TOleProperty::OfText(std::u16string text) {
  TOleProperty property;
  property.Kind = TOlePropertyKind::String;
  property.Text = std::move(text);
  return property;
}

// Empty and binary values give an empty text.
std::u16string TOleProperty::ValueText() const {
  switch (Kind) {
    case TOlePropertyKind::String: return Text;
    case TOlePropertyKind::Integer: {
      const std::string digits = std::to_string(Integer);
      return std::u16string(digits.begin(), digits.end());
    }
    case TOlePropertyKind::Number: return FloatToStrMode(Number, 1);
    case TOlePropertyKind::DateTime: return DateTimeToUtcText(Number);
    case TOlePropertyKind::Boolean: return Boolean ? u"TRUE" : u"FALSE";
    default: return {};
  }
}

int64_t DateTimeToFileTime(double dateTime) {
  const double units = std::round((dateTime + kDays1601To1899) * kFileTimeUnitsPerDay);
  // The negated comparison also catches NaN. The upper bound lies just below the largest 64-bit
  // integer, about 9.223e18, so the cast cannot overflow. For example, 25569 (1 January 1970) plus
  // 109205 is 134774 days, or 116444736000000000 units.
  if (!(units >= 0) || units >= 9.2e18) return 0;
  return int64_t(units);
}

double FileTimeToDateTime(int64_t fileTime) { return double(fileTime) / kFileTimeUnitsPerDay - kDays1601To1899; }

void TOle2Properties::Load(std::span<const uint8_t> stream, bool documentSummary) {
  properties_.clear();
  otherSets_.clear();
  TPropertyCursor cursor(stream);
  // One 32-bit comparison covers two fields: the byte order mark 0xFFFE and a version word that
  // must be 0. The header up to and including the set count is 28 bytes long.
  if (stream.size() < 28 || GetUInt32At(stream, 0) != 0xFFFE) RaiseUnreadable();
  cursor.MoveTo(24);
  // Each set is announced by 20 bytes: a 16-byte format id and a 32-bit offset from the start of
  // the stream.
  const uint32_t setCount = cursor.Count(20);
  if (setCount == 0) RaiseUnreadable();
  std::vector<std::pair<std::vector<uint8_t>, uint32_t>> sets;
  for (uint32_t i = 0; i < setCount; ++i) {
    std::vector<uint8_t> formatId = cursor.Bytes(16);
    sets.emplace_back(std::move(formatId), cursor.U32());
  }
  // The sets after the first are kept as bytes, to be written back unchanged.
  for (uint32_t i = 1; i < setCount; ++i) {
    const size_t start = sets[i].second;
    const uint32_t size = GetUInt32At(stream, start);
    // The size counts itself and the property count, so 8 is the least possible.
    if (size < 8 || size > stream.size() - start) RaiseUnreadable();
    otherSets_.emplace_back(sets[i].first, std::vector<uint8_t>(stream.begin() + std::ptrdiff_t(start),
                                                                stream.begin() + std::ptrdiff_t(start + size)));
  }
  ReadSet(stream, sets[0].second, documentSummary);
}

// For a set held on its own, such as the bytes OtherSet returns, with SaveSet as the counterpart.
// The span must not point into this object's own other sets, since they are cleared before
// reading.
void TOle2Properties::LoadSet(std::span<const uint8_t> set) {
  properties_.clear();
  otherSets_.clear();
  ReadSet(set, 0, false);
}

void TOle2Properties::ReadSet(std::span<const uint8_t> stream, size_t setStart, bool documentSummary) {
  TPropertyCursor cursor(stream);
  cursor.MoveTo(setStart);
  cursor.U32();  // the set's size
  const uint32_t count = cursor.Count(8);
  std::vector<std::pair<uint32_t, uint32_t>> entries;  // offset, id
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = cursor.U32();
    // The id comes first in the stream but second in the pair, so it is read in a statement of its
    // own.
    entries.emplace_back(cursor.U32(), id);
  }
  // The pairs may list the offsets in any order, while the cursor refuses to move back, so the
  // values are visited by rising offset.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The dictionary's names are UTF-16 in a set of code page 1200, whichever of the two comes first.
  bool wideNames = false;
  for (const auto& [offset, id] : entries)
    if (id == kCodePageId) {
      // A separate cursor looks ahead, as the main one could not return to an earlier dictionary.
      TPropertyCursor codePage(stream);
      codePage.MoveTo(setStart + size_t(offset));
      const uint32_t type = codePage.U32();
      wideNames = (type == 2 || type == 18) && codePage.U16() == kUtf16CodePage;
    }
  TSetReader reader(cursor, setStart);
  for (const auto& [offset, id] : entries) {
    // In a document summary these two ids are not stored, so Save does not write them back either.
    if (documentSummary && (id == 12 || id == 13)) continue;
    cursor.MoveTo(setStart + size_t(offset));
    std::vector<TOleProperty> values;
    if (id == kDictionaryId) {
      const uint32_t names = cursor.Count(8);
      for (uint32_t i = 0; i < names; ++i) {
        TOleProperty name;
        name.IsName = true;
        name.Kind = TOlePropertyKind::String;
        name.Integer = cursor.U32();
        // The length counts characters with the terminator, which is not read.
        const uint32_t length = cursor.Count(wideNames ? 2 : 1);
        const size_t unit = wideNames ? 2 : 1;
        if (length > 1) {
          name.Bytes = cursor.Bytes((length - 1) * unit);
          name.Unconverted = true;
          name.Wide = wideNames;
        }
        // Skips the terminator, or nothing when the length is 0. A wide name of length 5 has 8
        // bytes read above and 2 skipped here.
        cursor.Skip(std::min<size_t>(length, 1) * unit);
        // Narrow names follow each other without padding; only wide ones are aligned.
        if (wideNames) cursor.Align4(setStart);
        values.push_back(std::move(name));
      }
    } else {
      uint32_t type = cursor.U32();
      // The code page is unsigned: 65001 is often stored as the signed 16-bit -535.
      if (id == kCodePageId && type == 2) type = 18;
      values = reader.Read(type);
    }
    properties_.emplace_back(id, std::move(values));
  }
  const std::vector<TOleProperty>& codePageValues = Values(kCodePageId);
  // Without a single integer as code page, narrow texts are taken as 1252.
  const int32_t codePage = codePageValues.size() == 1 && codePageValues[0].Kind == TOlePropertyKind::Integer
                               ? int32_t(codePageValues[0].Integer)
                               : 1252;
  // The second pass turns the collected bytes into Text, dictionary names included, and clears the
  // marks so that no value is decoded twice.
  for (auto& [id, values] : properties_)
    for (TOleProperty& value : values) {
      if (!value.Unconverted) continue;
      value.Text = value.Wide ? DecodeWide(value.Bytes) : DecodeNarrow(value.Bytes, codePage);
      value.Bytes.clear();
      value.Unconverted = value.Wide = false;
    }
}

// An absent id gives a shared empty list, never an error. The reference points into this object,
// so do not keep it across Set, Remove or a load.
const std::vector<TOleProperty>& TOle2Properties::Values(uint32_t id) const {
  static const std::vector<TOleProperty> kNone;
  for (const auto& [key, values] : properties_)
    if (key == id) return values;
  return kNone;
}

std::u16string TOle2Properties::ValueText(uint32_t id) const {
  std::u16string text;
  const std::vector<TOleProperty>& values = Values(id);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += u';';
    text += values[i].ValueText();
  }
  return text;
}

std::vector<uint32_t> TOle2Properties::Ids() const {
  std::vector<uint32_t> ids;
  for (const auto& entry : properties_) ids.push_back(entry.first);
  return ids;
}

// An existing id keeps its place in the list and a new one goes to the end, which is also the
// order SaveSet writes them in.
void TOle2Properties::Set(uint32_t id, std::vector<TOleProperty> values) {
  for (auto& [key, held] : properties_)
    if (key == id) {
      held = std::move(values);
      return;
    }
  properties_.emplace_back(id, std::move(values));
}

void TOle2Properties::Remove(uint32_t id) {
  std::erase_if(properties_, [id](const auto& entry) { return entry.first == id; });
}

std::vector<uint8_t> TOle2Properties::SaveSet() const {
  // The set: its size and count, the id and offset pairs, then the values. Every text is written
  // as UTF-16 whatever code page it was read in, so the code page becomes 1200.
  std::vector<std::pair<uint32_t, const std::vector<TOleProperty>*>> written;
  static const std::vector<TOleProperty> kCodePage = {[] {
    TOleProperty codePage;
    codePage.Kind = TOlePropertyKind::Integer;
    codePage.Integer = kUtf16CodePage;
    return codePage;
  }()};
  // The dictionary, if there is one, comes first and the code page next, whatever their place in
  // the list.
  if (const std::vector<TOleProperty>& names = Values(kDictionaryId); !names.empty()) written.emplace_back(kDictionaryId, &names);
  written.emplace_back(kCodePageId, &kCodePage);
  // Properties without a value, or with a single empty one, are left out. A stored code page is
  // skipped because the fixed one was added above.
  for (const auto& [id, values] : properties_)
    if (id != kCodePageId && id != kDictionaryId && !values.empty() &&
        !(values.size() == 1 && values[0].Kind == TOlePropertyKind::Empty))
      written.emplace_back(id, &values);
  TSetWriter set;
  // A placeholder for the set's size, filled in once all values are written.
  set.U32(0);
  set.U32(uint32_t(written.size()));
  const size_t pairs = set.Bytes().size();
  // Reserves the id and offset table, so the first value's offset is known: with three properties
  // it is 8 + 3 * 8 = 32.
  set.Bytes().resize(pairs + written.size() * 8);
  for (size_t i = 0; i < written.size(); ++i) {
    PutUInt32At(set.Bytes(), pairs + i * 8, written[i].first);
    // The buffer's current size is the offset of the value about to be appended, so this must be
    // stored before the value is written.
    PutUInt32At(set.Bytes(), pairs + i * 8 + 4, uint32_t(set.Bytes().size()));
    if (written[i].first == kCodePageId) {
      // The code page is a 16-bit integer.
      set.U32(2);
      set.U16(kUtf16CodePage);
      set.Pad4();
    } else if (written[i].first == kDictionaryId) {
      set.Dictionary(*written[i].second);
    } else {
      set.Value(*written[i].second);
    }
  }
  PutUInt32At(set.Bytes(), 0, uint32_t(set.Bytes().size()));
  return std::move(set.Bytes());
}

std::vector<uint8_t> TOle2Properties::Save(bool documentSummary) const {
  const std::vector<uint8_t> set = SaveSet();
  TSetWriter stream;
  stream.U16(0xFFFE);
  stream.U16(0);
  stream.U32(0x00020006);  // the system that wrote it: Windows, version 6
  for (int i = 0; i < 4; ++i) stream.U32(0);  // no class id
  stream.U32(uint32_t(1 + otherSets_.size()));
  // The header takes 28 bytes and each set's id and offset 20, so a lone set starts at 48.
  const size_t headerEnd = 28 + 20 * (1 + otherSets_.size());
  size_t offset = headerEnd;
  stream.Raw(documentSummary ? kDocumentSummaryFormatId : kSummaryFormatId, 16);
  stream.U32(uint32_t(offset));
  offset += set.size();
  // The offsets are handed out in the order in which the sets are appended below; both loops must
  // keep the same order.
  for (const auto& [formatId, bytes] : otherSets_) {
    stream.Raw(formatId.data(), formatId.size());
    stream.U32(uint32_t(offset));
    offset += bytes.size();
  }
  stream.Raw(set.data(), set.size());
  for (const auto& other : otherSets_) stream.Raw(other.second.data(), other.second.size());
  return std::move(stream.Bytes());
}

// Searches the sets after the first and returns null if none has the id. The pointer is valid
// until the other sets are changed or loaded anew.
const std::vector<uint8_t>* TOle2Properties::OtherSet(const uint8_t (&formatId)[16]) const {
  for (const auto& [id, bytes] : otherSets_)
    if (std::equal(id.begin(), id.end(), formatId, formatId + 16)) return &bytes;
  return nullptr;
}

// Replaces the set with this id or appends it; an empty set removes it, and does nothing if there
// is none. Returning right after the erase matters, because the iterator is no longer valid then.
void TOle2Properties::SetOtherSet(const uint8_t (&formatId)[16], std::vector<uint8_t> set) {
  for (auto it = otherSets_.begin(); it != otherSets_.end(); ++it)
    if (std::equal(it->first.begin(), it->first.end(), formatId, formatId + 16)) {
      if (set.empty()) otherSets_.erase(it);
      else it->second = std::move(set);
      return;
    }
  if (!set.empty()) otherSets_.emplace_back(std::vector<uint8_t>(formatId, formatId + 16), std::move(set));
}

}  // namespace Vexilo
