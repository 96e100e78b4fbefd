#pragma once
// The workbook's named styles, sorted by name (ASCII case ignored) and found by name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/text/Hashing.h"
#include "Core/text/OrdinalStringComparer.h"
#include "Core/collections/UDictionary.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class TXFRecordList;

std::unique_ptr<TStyleRecord> CreateBuiltInStyleRecord(int32_t id, int32_t styleXF, int32_t level);
std::unique_ptr<TStyleRecord> CreateUserStyleRecord(std::u16string name, int32_t styleXF, bool hidden);
// Built-in (named by its number) when builtInId >= 0, else the user style named name.
std::unique_ptr<TStyleRecord> CreateStyleRecord(std::u16string name, int32_t styleXF, int32_t builtInId, bool custom,
                                                bool hidden, int32_t level);

class TStyleRecordList : public TBaseRecordList<TStyleRecord> {
 public:
  TStyleRecordList();

  TStyleRecord* NormalStyle() const { return normalStyle_; }
  bool TryGetStyle(std::u16string_view name, TStyleRecord*& record) const;
  bool HasStyle(std::u16string_view name) const;
  // VxlErr 143 (with the index) outside the list.
  std::u16string GetStyleName(int32_t index) const;
  int32_t GetStyleXF(int32_t index) const;
  // "Normal"'s name for XF 0, else the last style in list order with that style XF; empty when none.
  std::u16string GetStyleNameOfXF(int32_t xf) const;
  // The style XF of the style with the name, -1 for none (or a bad name).
  int32_t FindStyleXF(std::u16string_view name) const;

  // Adds the style or points the existing one at another style XF.
  void SetStyle(std::u16string_view name, int32_t styleXF);
  // VxlErr 144 when new exists, 143 when old does not, 145 for a built-in name or style.
  void RenameStyle(std::u16string_view oldName, std::u16string_view newName);
  // VxlErr 143 / 146; the style XF stays and the cell XFs that used it fall back to style XF 0.
  void DeleteStyle(std::u16string_view name, TXFRecordList& cellXFs);
  // Placeholders (not saved) for the outline styles the workbook lacks, pointing at style XFs
  // 1..14, only where such a style XF exists.
  void AddOutlineStyles(int32_t styleXFCount);
  // Hidden, custom and category (and the properties) from a STYLEEXT whose built-in name, or else
  // whose stored name, matches exactly.
  void ApplyStyleEx(const TStyleExRecord& ext);

 protected:
  void OnAdd(TStyleRecord* record, int32_t index) override;
  void OnDelete(TStyleRecord* record, int32_t index) override;

 private:
  // The position of the style with the name (binary search), or the insertion position.
  bool FindByName(std::u16string_view name, int32_t& index);
  TStyleRecord* Named(std::u16string_view name) const;
  TStyleRecord* CheckedItem(int32_t index) const;

  TStyleRecord* normalStyle_ = nullptr;
  TuDictionary<std::u16string, TStyleRecord*, TComparerRef<TVxlOrdinalStringComparer>> names_;
};

}  // namespace Vexilo
