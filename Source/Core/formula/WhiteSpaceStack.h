#pragma once
// White space met before a formula token, kept so that it can be written back as space tokens.
// The kinds are the attribute-space types of the binary formula: 0 spaces before a token, 1 line
// breaks before a token, 2/3 before "(", 4/5 before ")".

#include <cstdint>

#include <vector>

namespace Vexilo {

struct TWhiteSpace {
  uint8_t LineBreakCount = 0;
  int32_t LineBreakKind = 0;
  uint8_t SpaceCount = 0;
  int32_t SpaceKind = 0;

  void Clear() { *this = TWhiteSpace(); }
};

// The first records live in the stack object itself: a formula's parse allocates only for white
// space nested deeper than that.
class TWhiteSpaceStack {
 public:
  void Push(const TWhiteSpace& whiteSpace);
  // Returns and removes the top; an empty stack raises "Index out of bounds".
  TWhiteSpace Pop();
  // Makes the top entry white space before a token (line-break kind 1, space kind 0), counts kept;
  // an empty stack raises "Index out of bounds".
  void TrimTop();
  int32_t Count() const { return count_; }

 private:
  static constexpr int32_t kInline = 16;
  TWhiteSpace& Top();
  TWhiteSpace inline_[kInline];
  std::vector<TWhiteSpace> more_;
  int32_t count_ = 0;
};

}  // namespace Vexilo
