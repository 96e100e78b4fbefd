#pragma once
// A scoped table of namespace declarations, shared by the XML reader (key = prefix, value = URI) and
// the XML writer (key = URI, value = prefix). Texts are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

inline constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

// What the table is keyed by: prefixes (the reader) or namespace URIs (the writer).
enum class TNamespaceKeys { Prefix, Uri };

struct TNamespaceAndLevel {
  int32_t Level = 0;
  std::string Key;
  std::string Value;
};

class TNamespaceStack {
 public:
  explicit TNamespaceStack(TNamespaceKeys keys);

  int32_t Level() const { return level_; }
  int32_t Count() const { return static_cast<int32_t>(list_.size()); }
  // Every tag the reader meets pushes or ends a level: inline, and a level that declared nothing
  // is left without looking at the declarations.
  void PushLevel() {
    if (pendingPop_) PopLevel();
    ++level_;
  }
  // At an end tag or an empty element: the level ends at the next push or end.
  void EndLevel() {
    if (pendingPop_) PopLevel();
    pendingPop_ = true;
  }
  void PopLevel() {
    --level_;
    pendingPop_ = false;
    if (list_.size() > 1 && list_.back().Level > level_) DropEndedDeclarations();
  }

  void Add(std::string_view key, std::string_view value);
  // The value of the innermost declaration of key, or nullptr when there is none. The pointer is
  // valid until the table changes.
  const std::string* Lookup(std::string_view key);
  bool IsBound(std::string_view key, std::string_view value);
  // The key of the innermost declaration in scope whose value is value (for the writer: the URI a
  // prefix is bound to), or nullptr. Declarations of a level that has ended are out of scope.
  const std::string* KeyOfValue(std::string_view value) const;

  // The declarations of the current level and above, innermost first, as attribute text.
  // Values are escaped like attribute values so the text is well-formed.
  std::string DeclarationsText() const;
  // The declarations of the current level, in the order they were made.
  std::vector<TNamespaceAndLevel> LevelDeclarations() const;

 private:
  void ResetCache() { cached_ = -1; }
  // Removes the declarations of the levels above the current one.
  void DropEndedDeclarations();

  std::vector<TNamespaceAndLevel> list_;
  int32_t level_ = 0;
  bool pendingPop_ = false;
  int32_t cached_ = -1;  // index of the last declaration added or found
};

}  // namespace Vexilo
