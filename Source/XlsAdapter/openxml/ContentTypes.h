#pragma once
// The content types of a package, as "[Content_Types].xml" lists them: a Default per extension and
// an Override per part name.

#include <string>
#include <string_view>
#include <unordered_map>

#include "Core/collections/UDictionary.h"

namespace Vexilo {

class TStream;

class TContentTypes {
 public:
  bool IsLoaded() const { return loaded_; }
  // Reads "[Content_Types].xml" once; later calls do nothing. A root other than Types or an element
  // other than Default and Override is "Invalid file."; a second Default for an extension or Override
  // for a part is a duplicate key.
  void Load(TStream& stream);
  // The Override of the part, else the Default of its extension, else "File doesn't have a valid
  // content-type". Part names and extensions compare without regard to ASCII case, as a package
  // names its parts; one written in the same case is found first.
  std::u16string GetContentType(std::u16string_view partName) const;

 private:
  bool loaded_ = false;
  TuDictionary<std::u16string, std::u16string> defaults_;
  TuDictionary<std::u16string, std::u16string> overrides_;
  // The same by the part name or extension in lower case; the first of names equal but for case.
  std::unordered_map<std::u16string, std::u16string> foldedDefaults_;
  std::unordered_map<std::u16string, std::u16string> foldedOverrides_;
};

}  // namespace Vexilo
