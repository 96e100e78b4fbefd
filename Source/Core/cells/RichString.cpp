/*
 * Builds, compares, edits and serializes text whose formatting sits in a shared array of runs that
 * is never changed once stored. The factories that take runs end in CreateSharingRuns, which keeps
 * an array only when it holds something, so unformatted text has a null pointer. ReplaceEx and Add
 * leave their operands alone and wrap freshly built runs in a new string. The free functions at
 * the end convert runs to and from 4-byte records and copy slices of them.
 */
#include "Core/cells/RichString.h"

#include <algorithm>

#include "Core/cells/FontList.h"
#include "Core/text/Hashing.h"
#include "Core/text/StringUtils.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

// GetRuns hands out a reference to this list when a string has no runs, so it must live as long as
// a caller may hold that reference.
const TRTFRuns kNoRuns;

std::shared_ptr<const TRTFRuns> ShareRuns(TRTFRuns runs) {
  if (runs.empty()) return nullptr;
  return std::make_shared<const TRTFRuns>(std::move(runs));
}

// The runs of the replaced text, built segment by segment.
class TRunMover {
 public:
  explicit TRunMover(const TRTFRuns& oldRuns) : old_(oldRuns) {}

  // Moves the runs of the unchanged segment [start, end] by shift. A run starting exactly at end
  // (where an occurrence begins) belongs to the segment; runs before start began inside a replaced
  // occurrence and are dropped.
  void MoveSegment(int32_t start, int32_t end, int32_t shift) {
    // The cursor passes dropped runs too and never goes back, so segments must be given in
    // ascending order over runs sorted by first character.
    while (cursor_ < old_.size() && old_[cursor_].FirstChar <= end) {
      const TRTFRun& run = old_[cursor_++];
      if (run.FirstChar < start) continue;
      TRTFRun moved = run;
      moved.FirstChar = run.FirstChar + shift;
      // Two runs can land on one character when the new text is empty: deleting "XY" from "abXYcd"
      // puts the runs at 2 and 4 both at 2. The later one wins, because it formats the text that
      // follows. A run that would land before the last one is dropped, which keeps the result
      // strictly ascending.
      if (!result_.empty() && result_.back().FirstChar == moved.FirstChar) {
        result_.back() = std::move(moved);
      } else if (result_.empty() || result_.back().FirstChar < moved.FirstChar) {
        result_.push_back(std::move(moved));
      }
    }
  }
  TRTFRuns Result() { return std::move(result_); }

 private:
  const TRTFRuns& old_;
  size_t cursor_ = 0;
  TRTFRuns result_;
};

}  // namespace

TRichString TRichString::CreateWithRuns(std::u16string text, const TRTFRuns& runs) {
  return CreateSharingRuns(std::move(text), ShareRuns(runs));
}

TRichString TRichString::CreateSharingRuns(std::u16string text, std::shared_ptr<const TRTFRuns> runs) {
  TRichString result(std::move(text));
  if (runs && !runs->empty()) result.runs_ = std::move(runs);
  return result;
}

TRichString TRichString::CreateFromRunList(std::u16string text, const TRTFRuns* runs) {
  return runs ? CreateWithRuns(std::move(text), *runs) : TRichString(std::move(text));
}

TRichString TRichString::FromBiffRuns(std::u16string text, std::span<const uint8_t> runs, IFontList* workbook) {
  return CreateSharingRuns(std::move(text), ShareRuns(BiffRunsFromBytes(workbook, runs)));
}

TRTFRun TRichString::GetRun(int32_t index) const {
  if (index < 0 || index >= RunCount()) throw ERangeError(u"Range check error");
  return (*runs_)[size_t(index)];
}

const TRTFRuns& TRichString::GetRuns() const { return runs_ ? *runs_ : kNoRuns; }

bool TRichString::operator==(const TRichString& other) const {
  if (Value != other.Value || RunCount() != other.RunCount()) return false;
  // A shared array needs no comparison of its runs.
  if (runs_ == other.runs_) return true;
  const TRTFRuns& a = GetRuns();
  const TRTFRuns& b = other.GetRuns();
  for (size_t i = a.size(); i-- > 0;) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// Fonts stay out of the hash, so strings that differ only in formatting collide and operator== has
// to separate them.
int32_t TRichString::GetHashCode() const { return HashValues({Value, RunCount()}); }

TRichString TRichString::ReplaceEx(std::u16string_view oldText, std::u16string_view newText,
                                   bool ignoreCase) const {
  if (Value.empty()) return Empty();
  // Upper-casing keeps the length, so indexes found in the copies are valid in Value.
  const std::u16string sought = ignoreCase ? StrUpperMode(oldText, 1) : std::u16string(oldText);
  const std::u16string searched = ignoreCase ? StrUpperMode(Value, 1) : Value;
  const int32_t oldLength = int32_t(oldText.size());
  const int32_t delta = int32_t(newText.size()) - oldLength;
  std::u16string text;
  TRunMover runs(GetRuns());
  // Replacing "one" by "three" in "one two" moves a run at 0 with shift 0, then sets start to 3
  // and shift to 2, so a run at 4 ends up at 6.
  int32_t start = 0, shift = 0;
  for (;;) {
    const int32_t found = StrIndexOfFrom(searched, sought, start, 4);
    if (found < 0) break;
    // Copied from Value and not from searched, which may be upper-cased.
    text.append(Value, size_t(start), size_t(found - start));
    text.append(newText);
    // Must come before shift and start change: the text ahead of this occurrence moves only by the
    // earlier replacements.
    runs.MoveSegment(start, found, shift);
    shift += delta;
    start = found + oldLength;
  }
  if (start < Length()) {
    text.append(Value, size_t(start));
    runs.MoveSegment(start, Length(), shift);
  }
  return CreateWithRuns(std::move(text), runs.Result());
}

TRichString TRichString::Add(const TRichString& other) const {
  // An empty side returns the other string whole, so runs held by the empty side are lost.
  if (Value.empty()) return other;
  if (other.Value.empty()) return *this;
  TRTFRuns runs = GetRuns();
  for (TRTFRun run : other.GetRuns()) {
    run.FirstChar += Length();
    runs.push_back(std::move(run));
  }
  return CreateWithRuns(Value + other.Value, runs);
}

TBytes RunsToBiffRuns(IFontList* workbook, const TRTFRuns& runs) {
  TRTFRuns sorted = runs;
  // Stable, so that of several runs at one character the last one given is the one written.
  std::stable_sort(sorted.begin(), sorted.end(), RTFFirstCharComparer());
  // Going backwards keeps the indexes still to be visited valid after an erase. Removing the
  // earlier of two equal neighbours leaves the last one given.
  for (size_t i = sorted.size(); i-- > 1;) {
    if (sorted[i - 1].FirstChar == sorted[i].FirstChar) sorted.erase(sorted.begin() + ptrdiff_t(i - 1));
  }
  TBytes bytes;
  bytes.reserve(sorted.size() * 4);
  for (const TRTFRun& run : sorted) {
    // The record has 16 bits for each number, low byte first, so only the low 16 bits of a larger
    // position or font index are written.
    const uint16_t first = uint16_t(run.FirstChar);
    const uint16_t font = uint16_t(workbook->AddFont(run.Font));
    for (uint16_t v : {first, font}) {
      bytes.push_back(uint8_t(v));
      bytes.push_back(uint8_t(v >> 8));
    }
  }
  return bytes;
}

TRTFRuns BiffRunsFromBytes(IFontList* workbook, std::span<const uint8_t> bytes) {
  TRTFRuns runs(bytes.size() / 4);
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].FirstChar = GetUInt16At(bytes, i * 4);
    runs[i].Font = workbook->GetFont(GetUInt16At(bytes, i * 4 + 2));
  }
  return runs;
}

TRTFRuns CopyRunArray(const TRTFRuns& runs, int32_t highIndex) {
  return CopyRunRange(runs, highIndex, 0, highIndex + 1);
}

TRTFRuns CopyRunRange(const TRTFRuns& runs, int32_t highIndex, int32_t start, int32_t count) {
  if (count <= 0) return {};
  // The 64-bit sum keeps start + count from overflowing. The range must fit both the caller's
  // highIndex and the real size of the vector.
  if (start < 0 || int64_t(start) + count > int64_t(highIndex) + 1 || size_t(start) + size_t(count) > runs.size()) {
    throw EAssertionFailed(u"Assertion failure");
  }
  return TRTFRuns(runs.begin() + start, runs.begin() + start + count);
}

}  // namespace Vexilo
