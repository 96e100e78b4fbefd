/*
 * Scans a format code once, in the constructor, cutting it at the semicolons that lie outside
 * quotes, escapes and brackets, and noting where each section's condition starts. Nothing is
 * changed after that, so the const queries can run in any order. A query for a number evaluates
 * the conditions afresh through ReadCondition, takes the first section whose condition holds, and
 * otherwise falls back on the sign of the number and on which sections carry conditions.
 */
#include "Core/numberformat/FormatSections.h"

#include "Core/text/NumberText.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

// Whether a section holds the text placeholder "@" outside quotes and escapes.
bool IsTextSection(std::u16string_view text) {
  bool inQuotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    // An escaped character is stepped over, so "\@" does not count. Inside quotes a backslash is
    // an ordinary character, which is why the quote test comes first.
    if (text[i] == u'\\') ++i;
    else if (text[i] == u'@') return true;
  }
  return false;
}

}  // namespace

TFormatSections::TFormatSections(std::u16string_view code) : code_(code) {
  const int32_t length = static_cast<int32_t>(code_.size());
  // An empty code keeps a count of 0, and SectionIndexFor then returns false for every number.
  if (length == 0) return;
  bool inQuotes = false;
  int32_t start = 0;
  int32_t conditionPos = 0;
  for (int32_t i = 0; i < length; ++i) {
    const char16_t c = code_[static_cast<size_t>(i)];
    if (c == u'"') {
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes) continue;
    if (c == u'\\') {
      ++i;
    } else if (c == u'[') {
      // Only whether the bracket parses as a condition matters here, so the value 0 is arbitrary
      // and the outcome is dropped. The position is at least 1, which leaves 0 free to mean "no
      // condition".
      TResultCondition probe;
      bool holds;
      if (ReadCondition(i + 1, 0, probe, holds)) conditionPos = i + 1;
      const size_t close = code_.find(u']', static_cast<size_t>(i));
      if (close == std::u16string::npos) break;
      // Jumps to the closing bracket so that a semicolon or quote inside the brackets neither
      // splits the code nor opens a quoted run. Without a closing bracket the scan stops and the
      // remainder belongs to the current section.
      i = static_cast<int32_t>(close);
    } else if (c == u';') {
      TFormatSection& section = sections_[static_cast<size_t>(count_)];
      section.Text = code_.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
      section.ConditionPos = conditionPos;
      ++count_;
      start = i + 1;
      conditionPos = 0;
      // The array is full: whatever follows the fourth semicolon is dropped. This also guarantees
      // a free slot for the last section below.
      if (count_ == MaxSections) return;
    }
  }
  // A non-empty rest is the last section; a code that ends with ";" has an empty last section
  // ("0;" has two sections, "0;;;" four).
  if (start < length || count_ > 0) {
    TFormatSection& section = sections_[static_cast<size_t>(count_)];
    if (start < length) section.Text = code_.substr(static_cast<size_t>(start));
    section.ConditionPos = conditionPos;
    ++count_;
  }
}

bool TFormatSections::ReadCondition(int32_t pos, double x, TResultCondition& result, bool& holds) const {
  const int32_t length = static_cast<int32_t>(code_.size());
  // The shortest condition is an operator, one digit and the bracket, as in "<5]". The check also
  // makes reading rest[0] below valid.
  if (pos <= 0 || length - pos < 3) return false;
  std::u16string_view rest(code_);
  rest.remove_prefix(static_cast<size_t>(pos));
  enum class TOp { Less, LessEqual, NotEqual, Equal, GreaterEqual, Greater } op;
  size_t opLength = 2;
  // Two-character operators go first; otherwise "<=5" would be taken as "<" followed by "=5".
  if (rest.starts_with(u"<=")) {
    op = TOp::LessEqual;
  } else if (rest.starts_with(u"<>")) {
    op = TOp::NotEqual;
  } else if (rest.starts_with(u">=")) {
    op = TOp::GreaterEqual;
  } else {
    opLength = 1;
    switch (rest[0]) {
      case u'<': op = TOp::Less; break;
      case u'=': op = TOp::Equal; break;
      case u'>': op = TOp::Greater; break;
      default: return false;
    }
  }
  rest.remove_prefix(opLength);
  const size_t close = rest.find(u']');
  if (close == std::u16string_view::npos) return false;
  double v;
  // Invariant settings: "." decimals, a percent sign divides by 100.
  if (!TryParseNumber(rest.substr(0, close), 0, v)) return false;
  // Written only once everything has parsed, so after a failure the caller's HasCondition is still
  // what it was.
  result = TResultCondition{};
  result.HasCondition = true;
  switch (op) {
    case TOp::Less:
    case TOp::LessEqual:
      holds = op == TOp::Less ? x < v : x <= v;
      // With a limit of 0 or below, every match is zero or negative and the section can stand for
      // the sign. "[<100]" also matches positive numbers, so -5 keeps its minus.
      result.SignWhenMatched = v <= 0;
      result.SignWhenComplement = true;
      break;
    case TOp::NotEqual:
      holds = x != v;
      result.SignWhenMatched = false;
      result.SignWhenComplement = true;
      break;
    case TOp::Equal:
      holds = x == v;
      result.SignWhenMatched = true;
      result.SignWhenComplement = false;
      break;
    case TOp::GreaterEqual:
    case TOp::Greater:
      holds = op == TOp::Greater ? x > v : x >= v;
      result.SignWhenMatched = false;
      // Numbers failing ">=0" are all negative, so the next section replaces the minus; those
      // failing ">100" may have either sign.
      result.SignWhenComplement = v <= 0;
      break;
  }
  result.Complement = !holds;
  return true;
}

bool TFormatSections::SectionIndexFor(double x, int32_t& index, bool& signFlag) const {
  // One section without a condition takes every number (the common "#,##0.00", "dd.mm.yyyy").
  if (count_ == 1 && sections_[0].ConditionPos == 0) {
    signFlag = false;
    index = 0;
    return true;
  }
  // A last section for text ("0.00;@", "0;0;@") is no number section: numbers choose among the
  // sections before it, so -5 under "0.00;@" is "-5.00".
  int32_t n = count_;
  if ((n == 2 || n == 3) && sections_[static_cast<size_t>(n - 1)].ConditionPos == 0 &&
      IsTextSection(sections_[static_cast<size_t>(n - 1)].Text))
    --n;
  std::array<TResultCondition, MaxSections> conditions{};
  int32_t chosen = -1;
  signFlag = false;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t pos = sections_[static_cast<size_t>(i)].ConditionPos;
    if (pos == 0) continue;
    bool holds = false;
    if (!ReadCondition(pos, x, conditions[static_cast<size_t>(i)], holds)) continue;
    // The first condition that holds wins, even if a later one holds too.
    if (holds && chosen < 0) {
      chosen = i;
      signFlag = conditions[static_cast<size_t>(i)].SignWhenMatched;
    }
  }
  if (chosen < 0) {
    const bool c0 = conditions[0].HasCondition;
    const bool c1 = conditions[1].HasCondition;
    const bool c2 = conditions[2].HasCondition;
    // Without conditions, "0;0" sends 0 to the first section, while "0;0;0" sends it to the third.
    if (!c0 && (x > 0 || n < 2 || (x == 0 && n <= 2))) {
      chosen = 0;
    } else if (c1 || (x >= 0 && n > 2)) {
      chosen = c2 ? 3 : 2;
    } else {
      chosen = 1;
      // For "[>100]0;0" the number -5 fails the condition, whose limit is above 0, so the flag is
      // false and the minus stays. For a plain "0;0" it is true.
      signFlag = n == 2 && c0 ? conditions[0].SignWhenComplement : true;
    }
  } else if (conditions[static_cast<size_t>(chosen)].Complement) {
    // Guards the agreement with ReadCondition, which sets Complement to the opposite of holds.
    throw EAssertionFailed(u"Selected section can not be a complement");
  }
  // The fallback can point past the last section: "[>100]0" has nothing for 50.
  if (chosen >= n) return false;
  index = chosen;
  return true;
}

bool TFormatSections::SectionTextFor(double x, bool& signFlag, std::u16string& text) const {
  int32_t index = 0;
  text.clear();
  if (!SectionIndexFor(x, index, signFlag)) return false;
  text = sections_[static_cast<size_t>(index)].Text;
  return true;
}

bool TFormatSections::FormatsText() const {
  // A fourth section that is exactly "@" shows text unchanged, so it does not count as formatting.
  if (count_ >= 4) return sections_[3].Text != u"@";
  if (count_ == 1) {
    const std::u16string& text = sections_[0].Text;
    return text != u"@" && text.find(u'@') != std::u16string::npos;
  }
  return false;
}

}  // namespace Vexilo
