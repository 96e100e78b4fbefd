#pragma once
// How defined-name indexes move when names are deleted. A deletion runs in two passes over every
// formula of the workbook: the marking pass records which names are still referred to (a name used
// by a name that is used counts too), then, once the unused names are gone, the shifting pass lowers
// every name reference by the number of deleted names before it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace Vexilo {

class TParsedTokenList;
class TDeletedRanges;

// The formulas of the names themselves, for the marking of names used by names.
class IDeletedNameFormulas {
 public:
  virtual ~IDeletedNameFormulas() = default;
  // The 0-based index of the workbook-level name with that text, -1 when there is none.
  virtual int32_t IndexOfGlobalName(std::u16string_view text) const = 0;
  // Marks the names used by the formula of the name at the 0-based index.
  virtual void MarkNamesUsedByName(int32_t index, TDeletedRanges& deleted) = 0;
};

class TCoreDeletedRanges {
 public:
  virtual ~TCoreDeletedRanges() = default;
};

class TDeletedRanges : public TCoreDeletedRanges {
 public:
  // count names, none marked, no shifts; names may be null (names used by names are then not followed).
  TDeletedRanges(int32_t count, IDeletedNameFormulas* names);

  int32_t Count() const { return int32_t(deleted_.size()); }
  // In the marking pass "deleted" reads as "referred to": the flag of a name some formula uses.
  bool IsDeleted(int32_t index) const;
  void MarkDeleted(int32_t index);
  // Adds 1 to the shift of every name from index to the end.
  void IncShiftFrom(int32_t index);
  int32_t GetShift(int32_t index) const;
  // Some name before the last one was removed (false for no names).
  bool AnyShift() const { return !shifts_.empty() && shifts_.back() != 0; }
  // Set once the marking pass is over: formulas are renumbered from then on.
  bool Applied = false;
  IDeletedNameFormulas* Names;

  // Names marked whose own formulas are still to be walked; a work list, so that a long chain of
  // names that use names needs no deep recursion.
  std::vector<int32_t> PendingNames;
  bool Walking = false;

 private:
  std::vector<bool> deleted_;
  std::vector<int32_t> shifts_;
};

// Walks the formula from its end. Marking pass: every name of this workbook it refers to is marked
// (and, the first time, the names that name's formula uses); a call of a newer function marks the
// "_xlfn." name it is stored through. Shifting pass: name references are lowered by their shift; a
// reference to a name that was removed is an internal error.
// isLocalBook tells whether an EXTERNSHEET entry is one of this workbook (null: every entry is).
class IExternSheetBook {
 public:
  virtual ~IExternSheetBook() = default;
  virtual bool IsLocalExternSheet(int32_t externSheet) const = 0;
};
void UpdateNameRefsForDeletedRanges(TParsedTokenList& tokens, TDeletedRanges& deleted,
                                    const IExternSheetBook* books);
// The marking pass alone, which reads the tokens (nothing in the shifting pass).
void MarkNamesOfTokens(const TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books);

}  // namespace Vexilo
