#include "Core/formula/Wildcards.h"

#include <vector>

namespace Vexilo {

namespace {

// Both answers are found by scanning with backtracking to the last "*" only, so that no pattern can
// make the work grow faster than text length times pattern length.

enum class TPatternKind : uint8_t { Literal, AnyOne, AnyRun };

struct TPatternItem {
  TPatternKind Kind;
  char16_t Char;
};

bool IsEscapable(char16_t c) { return c == u'*' || c == u'?' || c == u'~'; }

std::vector<TPatternItem> ReadPattern(std::u16string_view pattern) {
  std::vector<TPatternItem> items;
  items.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c == u'~') {
      // "~" escapes a wildcard or itself; before any other character it is a "~" of its own.
      if (i + 1 == pattern.size()) continue;
      if (IsEscapable(pattern[i + 1])) ++i;
      items.push_back({TPatternKind::Literal, pattern[i]});
    } else if (c == u'*') {
      items.push_back({TPatternKind::AnyRun, c});
    } else if (c == u'?') {
      items.push_back({TPatternKind::AnyOne, c});
    } else {
      items.push_back({TPatternKind::Literal, c});
    }
  }
  return items;
}

bool ItemMatches(const TPatternItem& item, char16_t c) { return item.Kind == TPatternKind::AnyOne || item.Char == c; }

// The items [first, last) (no "*" among them) match the text at position.
bool SegmentMatchesAt(const std::vector<TPatternItem>& items, size_t first, size_t last, std::u16string_view text,
                      size_t position) {
  if (position + (last - first) > text.size()) return false;
  for (size_t i = first; i < last; ++i) {
    if (!ItemMatches(items[i], text[position + i - first])) return false;
  }
  return true;
}

// The first position from start at which the segment matches, or -1.
int64_t FindSegment(const std::vector<TPatternItem>& items, size_t first, size_t last, std::u16string_view text,
                    size_t start) {
  const size_t length = last - first;
  for (size_t p = start; p + length <= text.size(); ++p) {
    if (SegmentMatchesAt(items, first, last, text, p)) return int64_t(p);
  }
  return -1;
}

size_t NextRun(const std::vector<TPatternItem>& items, size_t from) {
  while (from < items.size() && items[from].Kind != TPatternKind::AnyRun) ++from;
  return from;
}

}  // namespace

bool WildcardMatches(std::u16string_view pattern, std::u16string_view text) {
  const std::vector<TPatternItem> items = ReadPattern(pattern);
  size_t p = 0;
  size_t t = 0;
  size_t starItem = SIZE_MAX;
  size_t starText = 0;
  while (t < text.size()) {
    if (p < items.size() && items[p].Kind == TPatternKind::AnyRun) {
      starItem = p++;
      starText = t;
    } else if (p < items.size() && ItemMatches(items[p], text[t])) {
      ++p;
      ++t;
    } else if (starItem != SIZE_MAX) {
      // Let the last "*" take one more character and try again from there.
      p = starItem + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < items.size() && items[p].Kind == TPatternKind::AnyRun) ++p;
  return p == items.size();
}

int32_t WildcardFirstMatch(std::u16string_view pattern, std::u16string_view text, int32_t start) {
  if (start < 0 || size_t(start) > text.size()) return -1;
  const std::vector<TPatternItem> items = ReadPattern(pattern);
  // The first segment decides where the match begins; the later segments only have to follow in
  // order, each as early as it can (finding one later never helps them).
  size_t end = NextRun(items, 0);
  const int64_t begin = FindSegment(items, 0, end, text, size_t(start));
  if (begin < 0) return -1;
  size_t position = size_t(begin) + end;
  while (end < items.size()) {
    const size_t first = end + 1;
    end = NextRun(items, first);
    const int64_t found = FindSegment(items, first, end, text, position);
    if (found < 0) return -1;
    position = size_t(found) + (end - first);
  }
  return int32_t(begin);
}

bool WildcardLiteral(std::u16string_view pattern, std::u16string& literal) {
  literal.clear();
  for (const TPatternItem& item : ReadPattern(pattern)) {
    if (item.Kind != TPatternKind::Literal) return false;
    literal += item.Char;
  }
  return true;
}

}  // namespace Vexilo
