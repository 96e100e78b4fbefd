#pragma once
// The PALETTE record (0x0092): the 56 colours behind colour indexes 8..63, kept as the record's body
// with ready ARGB and Lab tables for nearest-colour searches.

#include <array>
#include <cstdint>
#include <memory>

#include "Core/colors/LabColor.h"
#include "Core/collections/UDictionary.h"
#include "Core/colors/UIColor.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kPaletteRecordId = 0x0092;
constexpr int32_t PaletteColorCount = 56;

class TPaletteRecord : public TxBaseRecord {
 public:
  // A body shorter than 226 bytes, or one counting fewer than 56 colours, is completed with the
  // default colours of the missing entries.
  TPaletteRecord(int32_t id, TBytes data);
  TPaletteRecord(const TPaletteRecord& other);

  // The stored value of entry 0..55, red in the low byte; XlsErr 31 outside.
  uint32_t GetRgb(int32_t entry) const;
  TUIColor GetColor(int32_t entry) const;
  const TLabColor& GetColorRecord(int32_t entry) const;
  // XlsErr 1 outside 0..55. Advances the process-wide palette-change counter.
  void SetColor(int32_t entry, TUIColor color);
  // Whether any entry holds the colour (alpha ignored).
  bool HasColor(TUIColor color) const;
  bool IsDefault() const;
  // The entry 0..55 nearest to the colour.
  int32_t NearestColorEntry(TUIColor color) const;

  std::unique_ptr<TBaseRecord> Clone() const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }

 private:
  void CheckEntry(int32_t entry) const;
  void BuildTables();
  void Enter(uint32_t argb);
  void Leave(uint32_t argb);

  // How many entries hold each colour: a colour two entries share stays while one still holds it.
  TuDictionary<uint32_t, int32_t> colorCounts_;
  std::array<TUIColor, PaletteColorCount> colors_{};
  std::array<TLabColor, PaletteColorCount> labColors_{};
};

std::unique_ptr<TPaletteRecord> CreateDefaultPaletteRecord();
// The process-wide default palette.
const TPaletteRecord& DefaultPaletteRecord();
// Changes with every SetColor of any palette.
int32_t PaletteChangeCounter();

}  // namespace Vexilo
