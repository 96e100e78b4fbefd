/*
 * Keeps the workbook's styles reachable by name and by style XF, and creates, renames, deletes and
 * annotates them. Beside the sorted list stand a dictionary from name to record and a pointer to
 * the style on style XF 0; OnAdd and OnDelete keep both in step as records come and go. Code that
 * changes the name or the style XF of a listed style has to update them itself, as RenameStyle and
 * SetStyle do. The editing methods check names before they touch the list, so a refused name
 * leaves it unchanged.
 */
#include "XlsAdapter/formats/StyleRecordList.h"

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/XFRecordList.h"

namespace Vexilo {

namespace {
// Seven row levels and seven column levels.
constexpr int32_t kOutlineStyles = 14;
}

std::unique_ptr<TStyleRecord> CreateBuiltInStyleRecord(int32_t id, int32_t styleXF, int32_t level) {
  return TStyleRecord::CreateNew(GetBuiltInStyleName(uint8_t(id), level), BuiltInStyleCategory(id), false, false, level,
                                 id, styleXF);
}

std::unique_ptr<TStyleRecord> CreateUserStyleRecord(std::u16string name, int32_t styleXF, bool hidden) {
  return TStyleRecord::CreateNew(std::move(name), 0, false, hidden, -1, -1, styleXF);
}

std::unique_ptr<TStyleRecord> CreateStyleRecord(std::u16string name, int32_t styleXF, int32_t builtInId, bool custom,
                                                bool hidden, int32_t level) {
  if (builtInId < 0) return TStyleRecord::CreateNew(std::move(name), 0, custom, hidden, level, -1, styleXF);
  return TStyleRecord::CreateNew(GetBuiltInStyleName(uint8_t(builtInId), level), BuiltInStyleCategory(builtInId), custom,
                                 hidden, level, builtInId, styleXF);
}

TStyleRecordList::TStyleRecordList() : names_(0, TComparerRef<TVxlOrdinalStringComparer>(IgnoreCaseStringComparer())) {}

void TStyleRecordList::OnAdd(TStyleRecord* record, int32_t) {
  if (!record) return;
  if (record->StyleXF == 0) normalStyle_ = record;
  // A later record with an equal name takes the entry over.
  names_.SetItem(record->Name, record);
}

void TStyleRecordList::OnDelete(TStyleRecord* record, int32_t) {
  if (!record) return;
  if (record == normalStyle_) normalStyle_ = nullptr;
  // The entry goes only while it still points at this record; a namesake added later may own it by
  // now.
  if (TStyleRecord** named = names_.Find(record->Name); named && *named == record) names_.Remove(record->Name);
}

TStyleRecord* TStyleRecordList::Named(std::u16string_view name) const {
  TStyleRecord* const* record = names_.Find(std::u16string(name));
  return record ? *record : nullptr;
}

bool TStyleRecordList::TryGetStyle(std::u16string_view name, TStyleRecord*& record) const {
  record = Named(name);
  return record != nullptr;
}

bool TStyleRecordList::HasStyle(std::u16string_view name) const { return Named(name) != nullptr; }

TStyleRecord* TStyleRecordList::CheckedItem(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseCoreError(VxlErr::StyleNotFound, {index});
  return GetItem(index);
}

std::u16string TStyleRecordList::GetStyleName(int32_t index) const { return CheckedItem(index)->Name; }

int32_t TStyleRecordList::GetStyleXF(int32_t index) const { return CheckedItem(index)->StyleXF; }

std::u16string TStyleRecordList::GetStyleNameOfXF(int32_t xf) const {
  if (xf == 0) return normalStyle_ ? normalStyle_->Name : std::u16string();
  // An outline placeholder names a style XF only when no style of the file does: a user style on
  // style XF 1 stays the parent its cells show.
  const TStyleRecord* placeholder = nullptr;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TStyleRecord* style = GetItem(i);
    if (!style || style->StyleXF != xf) continue;
    if (!style->NotSaved) return style->Name;
    if (!placeholder) placeholder = style;
  }
  return placeholder ? placeholder->Name : std::u16string();
}

int32_t TStyleRecordList::FindStyleXF(std::u16string_view name) const {
  if (CheckStyleName(name, false).empty()) return -1;
  const TStyleRecord* record = Named(name);
  return record ? record->StyleXF : -1;
}

bool TStyleRecordList::FindByName(std::u16string_view name, int32_t& index) {
  // Find compares records, so the name travels in a throwaway one, whose creation raises for a bad
  // name.
  const std::unique_ptr<TStyleRecord> probe = CreateUserStyleRecord(std::u16string(name), 0, false);
  return Find(probe.get(), index);
}

void TStyleRecordList::SetStyle(std::u16string_view name, int32_t styleXF) {
  CheckStyleName(name, true);
  int32_t index = 0;
  if (FindByName(name, index)) {
    TStyleRecord* style = GetItem(index);
    style->StyleXF = styleXF;
    // Properties left from the old format would still go out in a STYLEEXT.
    style->XFProps.clear();
    // An outline placeholder set by name becomes a real style and is saved from now on.
    style->NotSaved = false;
    if (styleXF == 0) normalStyle_ = style;
    return;
  }
  int32_t level = 0;
  const int32_t builtIn = FindBuiltInStyle(name, level);
  // The failed search left the insertion position in index, which keeps the list sorted.
  Insert(index, builtIn >= 0 ? CreateBuiltInStyleRecord(builtIn, styleXF, level)
                             : CreateUserStyleRecord(std::u16string(name), styleXF, false));
}

void TStyleRecordList::RenameStyle(std::u16string_view oldName, std::u16string_view newName) {
  CheckStyleName(oldName, true);
  CheckStyleName(newName, true);
  // Case is ignored here, so a new name that differs from the old one only in case counts as
  // existing.
  if (HasStyle(newName)) RaiseCoreError(VxlErr::StyleAlreadyExists, {newName});
  TStyleRecord* style = Named(oldName);
  if (!style) RaiseCoreError(VxlErr::StyleNotFound, {oldName});
  int32_t level = 0;
  if (FindBuiltInStyle(newName, level) >= 0) RaiseCoreError(VxlErr::BuiltInStyleRename, {newName});
  if (style->IsBuiltIn()) RaiseCoreError(VxlErr::BuiltInStyleRename, {oldName});
  // The entry has to go while the style still has its old name, its key; afterwards it would stay
  // behind under that name.
  names_.Remove(style->Name);
  style->SetName(std::u16string(newName));
  names_.SetItem(style->Name, style);
  Sorted = false;  // the name is the sort key
}

void TStyleRecordList::DeleteStyle(std::u16string_view name, TXFRecordList& cellXFs) {
  CheckStyleName(name, true);
  int32_t index = 0;
  if (!FindByName(name, index)) RaiseCoreError(VxlErr::StyleNotFound, {name});
  if (GetItem(index)->IsBuiltIn()) RaiseCoreError(VxlErr::BuiltInStyleDelete, {name});
  // Read before Delete, after which index no longer stands for this style.
  const int32_t styleXF = GetItem(index)->StyleXF;
  Delete(index);
  cellXFs.UpdateStyleUsers(styleXF, nullptr, true);
}

void TStyleRecordList::AddOutlineStyles(int32_t styleXFCount) {
  for (int32_t i = 1; i <= kOutlineStyles && i < styleXFCount; ++i) {
    // Odd positions are row levels, even ones column levels: style XF 1 is row level 0, 2 is
    // column level 0, 14 is column level 6.
    const int32_t id = i % 2 == 1 ? kRowLevelStyle : kColLevelStyle;
    const int32_t level = (i - 1) / 2;
    // A style already listed under the name is kept, whichever style XF it points at.
    if (FindStyleXF(GetBuiltInStyleName(uint8_t(id), level)) >= 0) continue;
    std::unique_ptr<TStyleRecord> placeholder = CreateBuiltInStyleRecord(id, i, level);
    placeholder->NotSaved = true;
    Add(std::move(placeholder));
  }
}

void TStyleRecordList::ApplyStyleEx(const TStyleExRecord& ext) {
  const std::u16string stored = ext.StoredName();
  const std::u16string name = ext.IsBuiltIn() ? GetBuiltInStyleName(ext.BuiltInNumber(), ext.Level()) : stored;
  // Named ignores case; the second comparison demands the same spelling.
  const auto namedExactly = [this](const std::u16string& n) {
    TStyleRecord* style = Named(n);
    return style && style->Name == n ? style : nullptr;
  };
  // A program in another language names its built-in styles in its language ("20% - Akzent1"):
  // the STYLE record carries that name, and so does the STYLEEXT that makes it built-in again.
  TStyleRecord* style = namedExactly(name);
  if (!style) style = namedExactly(stored);
  if (!style) return;
  style->Hidden = ext.Hidden();
  style->Custom = ext.Custom();
  style->Category = ext.Category();
  // Name stays as the STYLE record gave it, since the dictionary and the sort order rest on it.
  style->BuiltInId = ext.IsBuiltIn() ? ext.BuiltInNumber() : -1;
  style->XFProps = ext.Properties();
}

}  // namespace Vexilo
