// Defined names of the workbook object: read as named-range records (1-based bounds, sheets and
// scopes), added, replaced and deleted through the globals' name list. The object lists the user's
// names: a name added only because a formula or a control uses it (TNameRecord::AddedForUse) keeps
// its place in the globals' list, where formulas point at it, but has no index here.

#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/CoreErrors.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/NameRecordList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

int32_t UserNameCount(const TNameRecordList& names) {
  int32_t count = 0;
  for (int32_t i = 0; i < names.Count(); ++i) count += names[i]->AddedForUse ? 0 : 1;
  return count;
}

// The list position of the user's name at the 0-based index; the list's count past the last one.
int32_t UserNamePosition(const TNameRecordList& names, int32_t index) {
  if (index < 0) return index;
  for (int32_t i = 0; i < names.Count(); ++i)
    if (!names[i]->AddedForUse && index-- == 0) return i;
  return names.Count();
}

// The 0-based index among the user's names of the name at the list position.
int32_t UserNameIndex(const TNameRecordList& names, int32_t position) {
  int32_t index = 0;
  for (int32_t i = 0; i < position; ++i) index += names[i]->AddedForUse ? 0 : 1;
  return index;
}

}  // namespace

int32_t TXlsFile::GetNamedRangeCount() const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return UserNameCount(Globals().Names);
}

// The record of the name at the 0-based position: its formula as text (as it reads on the
// active sheet), and its bounds when the formula is one block of one sheet of this workbook.
TXlsNamedRange TXlsFile::NamedRangeAt(int32_t position) const {
  const TNameRecord& name = *Globals().Names[position];
  TXlsNamedRange range;
  range.Name = name.Name;
  range.NameSheetIndex = name.NameSheetIndex + 1;
  range.OptionFlags = name.OptionFlags;
  range.Comment = name.Comment;
  TFormulaTextOptions options;
  options.WithoutEquals = true;
  options.Globals = this;
  if (activeSheet_ > 0) options.Cells = &SheetAt(activeSheet_).Cells.TextCells();
  try {
    range.RangeFormula = TokensToFormulaText(name.Formula(), 0, 0, options);
  } catch (const EVexiloException&) {
    return range;  // a formula that cannot be written has no bounds either
  }
  if (range.RangeFormula.empty() || activeSheet_ < 1) return range;
  std::vector<TCellAddressRange> blocks;
  try {
    blocks = const_cast<TXlsFile*>(this)->EvaluateFormulaAsRanges(u"=" + range.RangeFormula, false, activeSheet_,
                                                                   1, 1);
  } catch (const EVexiloException&) {
    return range;
  }
  if (blocks.size() != 1) return range;
  const TCellAddressRange& block = blocks[0];
  const int32_t sheet = block.TopLeft.Sheet.empty() ? activeSheet_ : FindSheetIndex(block.TopLeft.Sheet, false);
  if (sheet < 1 || (!block.BottomRight.Sheet.empty() && FindSheetIndex(block.BottomRight.Sheet, false) != sheet))
    return range;
  range.SheetIndex = sheet;
  range.Top = block.TopLeft.Row;
  range.Left = block.TopLeft.Col;
  range.Bottom = block.BottomRight.Row;
  range.Right = block.BottomRight.Col;
  if (OmitRangeNameFormulaText) range.RangeFormula.clear();
  return range;
}

TXlsNamedRange TXlsFile::GetNamedRange(int32_t index) const {
  CheckParameterRange(index, 1, GetNamedRangeCount(), VxlParam::NamedRangeIndex);
  return NamedRangeAt(UserNamePosition(Globals().Names, index - 1));
}

TXlsNamedRange TXlsFile::GetNamedRangeByName(std::u16string_view name, int32_t rangeSheet) const {
  return FindNamedRangeRecord(name, rangeSheet, nullptr);
}

TXlsNamedRange TXlsFile::GetNamedRangeByNameInScope(std::u16string_view name, int32_t rangeSheet,
                                                    int32_t scope) const {
  return FindNamedRangeRecord(name, rangeSheet, &scope);
}

int32_t TXlsFile::FindNamedRangeIndex(std::u16string_view name, int32_t rangeSheet, const int32_t* scope) const {
  const TNameRecordList& names = Globals().Names;
  const std::u16string wanted = UpperCaseMode(std::u16string(name), true);
  for (int32_t i = 0; i < names.Count(); ++i) {
    const TNameRecord& record = *names[i];
    if (record.AddedForUse) continue;
    if (scope != nullptr && record.NameSheetIndex + 1 != *scope) continue;
    if (UpperCaseMode(record.Name, true) != wanted) continue;
    if (rangeSheet > 0 && NamedRangeAt(i).SheetIndex != rangeSheet) continue;
    return i;
  }
  return -1;
}

TXlsNamedRange TXlsFile::FindNamedRangeRecord(std::u16string_view name, int32_t rangeSheet,
                                              const int32_t* scope) const {
  const int32_t index = FindNamedRangeIndex(name, rangeSheet, scope);
  return index >= 0 ? NamedRangeAt(index) : TXlsNamedRange();
}

int32_t TXlsFile::AddNamedRange(const TXlsNamedRange& range) {
  CheckOpen();
  SetInvalidateFormulas(true);
  const int32_t position = Globals().Names.SetNamedRange(range, *this);
  return UserNameIndex(Globals().Names, position) + 1;
}

void TXlsFile::SetNamedRange(int32_t index, const TXlsNamedRange& range) {
  CheckOpen();
  Globals().Names.ModifyNamedRange(UserNamePosition(Globals().Names, index - 1), range, *this);
  SetInvalidateFormulas(true);
}

void TXlsFile::DeleteNamedRange(int32_t index) {
  CheckParameterRange(index, 1, GetNamedRangeCount(), VxlParam::NamedRangeIndex);
  Globals().DeleteNamedRange(UserNamePosition(Globals().Names, index - 1));
  SetInvalidateFormulas(true);
}

std::vector<bool> TXlsFile::GetUsedNamedRanges() const {
  const TNameRecordList& names = Globals().Names;
  std::vector<bool> flags;
  flags.reserve(size_t(GetNamedRangeCount()));
  TDeletedRanges used = Globals().Names.MarkUsedNames(-1, 0, Globals().NameUsers);
  for (int32_t i = 0; i < names.Count(); ++i)
    if (!names[i]->AddedForUse) flags.push_back(used.IsDeleted(i));
  return flags;
}

}  // namespace Vexilo
