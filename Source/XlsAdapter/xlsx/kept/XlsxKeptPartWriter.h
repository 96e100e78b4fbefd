#pragma once
// Writing kept parts back into a package: each kept part once, as its bytes with its content type,
// with its relationships to the other kept parts pointing at the names they were written under.
// A part keeps the name it was read under unless the package writer gives that name to a part of
// its own (the workbook, sheets, styles, theme, shared strings, properties, relationship parts) or
// another part took it; then it is written as "/xl/kept/partN" with its extension.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "XlsAdapter/openxml/KeptParts.h"

namespace Vexilo {

class TOpenXmlWriter;

class TXlsxKeptPartWriter {
 public:
  explicit TXlsxKeptPartWriter(TOpenXmlWriter& writer) : writer_(writer) {}

  // Writes the part and every part it relates to that is not written yet; the part's name in the
  // package. It ends the part being written, so callers write kept parts between their own parts.
  std::u16string Write(const TKeptPart& part);
  // The same under a name the caller chose (a kept sheet part under the sheet's numbered name).
  std::u16string WriteAs(const TKeptPart& part, std::u16string_view name);
  // Writes the part and relates it from the source part with the relationship id number n.
  void WriteRelated(const TKeptPart& part, std::u16string_view sourcePart, std::u16string_view type, int64_t n);

  // A name for a part the package writer makes itself: false when a kept part has it already;
  // otherwise kept parts written later take other names.
  bool TakeName(std::u16string_view name);

  // Names the package writer gives its own parts.
  static bool IsReservedName(std::u16string_view name);

  // Writes a part that has a model (a chart space) under the name given; unset, such a part is
  // written as the bytes it was read with.
  std::function<void(const TKeptPart& part, const std::u16string& name)> WriteModel;

 private:
  std::u16string NameFor(const TKeptPart& part);
  void WriteNamed(const TKeptPart& part);

  TOpenXmlWriter& writer_;
  std::unordered_map<const TKeptPart*, std::u16string> names_;
  std::unordered_set<std::u16string> usedNames_;  // keys of the names given to kept parts
  int32_t renamed_ = 0;
};

}  // namespace Vexilo
