#pragma once
// The property-set streams of a compound file ("\005SummaryInformation" and
// "\005DocumentSummaryInformation"): the first set of a stream read into a list of property ids and
// their values, and a set written back with the sets that followed it kept as they were read. The
// set of user-defined (custom) properties that follows the document-summary set is read and written
// as a set of its own, its dictionary (id 0) naming the properties.
//
// Every count and size the stream gives is checked against the bytes left before anything is
// allocated; a stream that is not a property set, or whose counts cannot fit, is XlsErr 65.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Vexilo {

enum class TOlePropertyKind : uint8_t { Empty = 0, String = 1, Integer = 2, Number = 3, DateTime = 4, Boolean = 5, Binary = 6 };

struct TOleProperty {
  std::u16string Text;         // a converted string, or a dictionary name
  std::vector<uint8_t> Bytes;  // a string not yet converted, or a binary value
  TOlePropertyKind Kind = TOlePropertyKind::Empty;
  bool Unconverted = false;  // the string is still in Bytes
  bool Wide = false;         // those bytes are UTF-16LE, else in the set's code page
  bool IsName = false;       // a dictionary entry: Integer is the property id it names
  int64_t Integer = 0;
  double Number = 0;  // a number, or a date-time (UTC, days since 30 December 1899)
  bool Boolean = false;

  static TOleProperty OfText(std::u16string text);
  // "TRUE"/"FALSE", decimal integers, numbers in the current settings, date-times as
  // yyyy-mm-ddThh:mm:ssZ in UTC; empty and binary values give "".
  std::u16string ValueText() const;
};

class TOle2Properties {
 public:
  // The format ids of the two standard sets.
  static const uint8_t kSummaryFormatId[16];
  static const uint8_t kDocumentSummaryFormatId[16];
  static const uint8_t kUserDefinedFormatId[16];

  // Replaces the list with the first set of the stream. In the document-summary set the heading
  // pairs and titles of parts (ids 12 and 13) are not read.
  void Load(std::span<const uint8_t> stream, bool documentSummary);
  // Replaces the list with one set given by its bytes (its offsets counted from their start).
  void LoadSet(std::span<const uint8_t> set);

  // The values of an id; empty when the set has none.
  const std::vector<TOleProperty>& Values(uint32_t id) const;
  // The value texts of the id joined with ";".
  std::u16string ValueText(uint32_t id) const;
  // The ids in the order they were read (then added).
  std::vector<uint32_t> Ids() const;

  // Writing: a value replaces the id's values (added at the end when new); Remove drops them.
  void Set(uint32_t id, std::vector<TOleProperty> values);
  void Remove(uint32_t id);
  // The stream of this set (code page 1200, strings as UTF-16), followed by the sets that followed
  // the read one.
  std::vector<uint8_t> Save(bool documentSummary) const;
  // This set's bytes alone: its code page 1200, its dictionary (the names of id 0) when it has one.
  std::vector<uint8_t> SaveSet() const;

  // The bytes of a set that followed the read one, by its format id (nullptr when there is none);
  // setting empty bytes removes it, new bytes are added after the others.
  const std::vector<uint8_t>* OtherSet(const uint8_t (&formatId)[16]) const;
  void SetOtherSet(const uint8_t (&formatId)[16], std::vector<uint8_t> set);

 private:
  void ReadSet(std::span<const uint8_t> stream, size_t setStart, bool documentSummary);

  std::vector<std::pair<uint32_t, std::vector<TOleProperty>>> properties_;
  // The sets after the first: format id and the set's bytes, as read.
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> otherSets_;
};

// A UTC date-time as a FILETIME (100-nanosecond units since 1 January 1601), and back.
int64_t DateTimeToFileTime(double dateTime);
double FileTimeToDateTime(int64_t fileTime);

}  // namespace Vexilo
