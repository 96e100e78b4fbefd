/*
 * Finds and removes namespace prefix declarations with a small forward scanner instead of a full
 * parser. TMarkupTags yields one tag at a time as views into the caller's text, so that text must
 * outlive them. UndeclaredPrefixes keeps a stack of declared prefixes, one entry per open element;
 * WithoutDeclarationsInScope needs only a depth count and copies the text around the declarations
 * it drops.
 */
#include "XlsAdapter/openxml/XmlPrefixes.h"

#include <algorithm>

namespace Vexilo {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view PrefixOf(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view LocalOf(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Attributes of the markup-compatibility namespace whose value is a list of prefixes.
bool ListsPrefixes(std::string_view local) {
  return local == "Ignorable" || local == "MustUnderstand" || local == "Requires";
}

struct TTagAttribute {
  std::string_view Name;
  std::string_view Value;  // as written
  size_t From = 0;         // the blanks before the name
  size_t To = 0;           // after the closing quote
};

// The tags of well-formed markup one by one; comments, CDATA sections, processing instructions
// and text are passed over.
class TMarkupTags {
 public:
  explicit TMarkupTags(std::string_view text) : text_(text) {}

  // False at the end of the markup.
  bool Next() {
    // Comments, CDATA sections and processing instructions are skipped to their own terminators,
    // because a "<" inside them starts no tag.
    for (;;) {
      pos_ = text_.find('<', pos_);
      if (pos_ == std::string_view::npos) {
        pos_ = text_.size();
        return false;
      }
      const std::string_view rest = text_.substr(pos_);
      if (rest.starts_with("<!--")) SkipPast("-->");
      else if (rest.starts_with("<![CDATA[")) SkipPast("]]>");
      else if (rest.starts_with("<?")) SkipPast("?>");
      else if (rest.starts_with("<!")) SkipPast(">");
      else break;
    }
    Attributes.clear();
    EndTag = text_[pos_ + 1] == '/';
    Empty = false;
    // For an end tag only EndTag, Empty and Attributes are set afresh; Element still holds the
    // name of the last start tag.
    if (EndTag) {
      SkipPast(">");
      return true;
    }
    ++pos_;
    Element = Name();
    ReadAttributes();
    return true;
  }

  bool EndTag = false;
  bool Empty = false;
  std::string_view Element;
  std::vector<TTagAttribute> Attributes;

 private:
  // Without a terminator the position goes to the end of the text, so the following Next returns
  // false instead of looping.
  void SkipPast(std::string_view end) {
    const size_t at = text_.find(end, pos_);
    pos_ = at == std::string_view::npos ? text_.size() : at + end.size();
  }

  std::string_view Name() {
    const size_t from = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '=' && text_[pos_] != '/' && text_[pos_] != '>')
      ++pos_;
    return text_.substr(from, pos_ - from);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // Values are taken quote to quote, so a ">" or "/" inside one does not end the tag. Input that
  // breaks off before an opening quote drops the unfinished attribute.
  void ReadAttributes() {
    for (;;) {
      // Taken before the blanks are skipped, so cutting From .. To removes the separating blank
      // too and leaves no double gap.
      const size_t from = pos_;
      SkipBlanks();
      if (pos_ >= text_.size()) return;
      if (text_[pos_] == '>' || text_[pos_] == '/') {
        Empty = text_[pos_] == '/';
        SkipPast(">");
        return;
      }
      TTagAttribute attribute;
      attribute.From = from;
      attribute.Name = Name();
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == '=') ++pos_;
      SkipBlanks();
      if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return;
      const size_t close = std::min(text_.find(text_[pos_], pos_ + 1), text_.size());
      attribute.Value = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = std::min(close + 1, text_.size());
      attribute.To = pos_;
      Attributes.push_back(attribute);
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

void AddListedPrefixes(std::string_view list, std::vector<std::string_view>& used) {
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && IsBlank(list[at])) ++at;
    size_t end = at;
    while (end < list.size() && !IsBlank(list[end])) ++end;
    if (end > at) used.push_back(list.substr(at, end - at));
    at = end;
  }
}

}  // namespace

// A prefix counts as bound when the element itself or an open ancestor declares it. The URI plays
// no part.
std::vector<std::string> UndeclaredPrefixes(std::string_view markup) {
  std::vector<std::vector<std::string_view>> scopes;  // the prefixes each open element declares
  std::vector<std::string> undeclared;
  TMarkupTags tags(markup);
  while (tags.Next()) {
    if (tags.EndTag) {
      // The guard keeps a surplus end tag from popping an empty stack.
      if (!scopes.empty()) scopes.pop_back();
      continue;
    }
    std::vector<std::string_view> used{PrefixOf(tags.Element)};
    // Pushed for empty elements too, and popped at the end of the pass. The reference holds only
    // while scopes does not grow, which is so within one pass.
    std::vector<std::string_view>& declared = scopes.emplace_back();
    for (const TTagAttribute& attribute : tags.Attributes) {
      const std::string_view prefix = PrefixOf(attribute.Name);
      if (prefix == "xmlns") {
        // A plain xmlns has no colon, so its prefix is empty and it does not come through here;
        // the empty prefix is passed over below.
        declared.push_back(LocalOf(attribute.Name));
        continue;
      }
      used.push_back(prefix);
      // A Choice's own Requires attribute is unqualified.
      const bool lists = prefix.empty() ? attribute.Name == "Requires" && LocalOf(tags.Element) == "Choice"
                                        : ListsPrefixes(LocalOf(attribute.Name));
      if (lists) AddListedPrefixes(attribute.Value, used);
    }
    // Checked only after all attributes are read, since a declaration may follow its use: <a:x
    // b:y="1" xmlns:a="u"/> reports b but not a.
    for (std::string_view prefix : used) {
      if (prefix.empty() || prefix == "xml" || prefix == "xmlns") continue;
      const bool bound = std::any_of(scopes.begin(), scopes.end(), [&](const std::vector<std::string_view>& scope) {
        return std::find(scope.begin(), scope.end(), prefix) != scope.end();
      });
      if (!bound && std::find(undeclared.begin(), undeclared.end(), prefix) == undeclared.end())
        undeclared.emplace_back(prefix);
    }
    if (tags.Empty) scopes.pop_back();
  }
  return undeclared;
}

// In <a xmlns:p="u" c="1"/> the declaration spans offsets 2 to 14. When inScope accepts it, the
// text before 2 and from 14 on is joined to <a c="1"/>.
std::string WithoutDeclarationsInScope(std::string_view markup,
                                       const std::function<bool(std::string_view, std::string_view)>& inScope) {
  std::string out;
  size_t copied = 0;
  int64_t depth = 0;
  TMarkupTags tags(markup);
  while (tags.Next()) {
    if (tags.EndTag) {
      --depth;
      continue;
    }
    // Depth returns to 0 after each top-level element, so every sibling at that level is treated;
    // declarations on nested elements stay.
    if (depth == 0) {
      for (const TTagAttribute& attribute : tags.Attributes) {
        // Values are passed to inScope as written, so one with a reference would be compared
        // undecoded.
        if (PrefixOf(attribute.Name) != "xmlns" || attribute.Value.find('&') != std::string_view::npos) continue;
        if (!inScope(LocalOf(attribute.Name), attribute.Value)) continue;
        out.append(markup, copied, attribute.From - copied);
        copied = attribute.To;
      }
    }
    if (!tags.Empty) ++depth;
  }
  // Copies what follows the last cut, or the whole markup when nothing was cut.
  out.append(markup, copied);
  return out;
}

}  // namespace Vexilo
