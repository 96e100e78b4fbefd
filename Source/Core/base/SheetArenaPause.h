#pragma once
// A pause of the thread's sheet arena: while it lives, the objects the arena's classes make are
// heap allocations of their own, whatever load is going on. For objects that outlive every load
// (the tokens the whole process shares), which would otherwise keep a load's block alive.

namespace Vexilo {

class TSheetArenaScope;

class TSheetArenaPause {
 public:
  TSheetArenaPause();
  ~TSheetArenaPause();
  TSheetArenaPause(const TSheetArenaPause&) = delete;
  TSheetArenaPause& operator=(const TSheetArenaPause&) = delete;

 private:
  TSheetArenaScope* paused_;  // the scope that goes on when the pause ends
};

}  // namespace Vexilo
