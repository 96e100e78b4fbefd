#pragma once
// The sheet a reader or a writer is at, for reporting points that know only their place on it (a
// cell, a rule): while a TCurrentSheet lives, it names the current sheet of its kind on this thread.
// They nest: a sheet read or written inside another's (a workbook embedded in a sheet) names its own
// until it ends, then the outer one is current again. Each thread reads and writes its own workbooks.

#include <string>
#include <utility>

namespace Vexilo {

template <class Kind>
class TCurrentSheet {
 public:
  explicit TCurrentSheet(std::u16string name) : outer_(std::exchange(current, std::move(name))) {}
  ~TCurrentSheet() { current = std::move(outer_); }
  TCurrentSheet(const TCurrentSheet&) = delete;
  TCurrentSheet& operator=(const TCurrentSheet&) = delete;

  // The name of the current sheet of this kind; empty outside every sheet.
  static const std::u16string& Name() { return current; }

 private:
  std::u16string outer_;
  static thread_local inline std::u16string current;
};

// The sheet a file's reader is reading: the values it mends name it.
using TReadingSheet = TCurrentSheet<struct TReadingSheetKind>;
// The sheet a save is writing: what it leaves out names it.
using TSavingSheet = TCurrentSheet<struct TSavingSheetKind>;

}  // namespace Vexilo
