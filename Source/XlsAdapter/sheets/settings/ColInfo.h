#pragma once
// The runs of a sheet's column list: column settings (width, XF, options), autofit requests and the
// keep-together levels of printing. Widths are in 1/256 of the default font's character width.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/RleItem.h"

namespace Vexilo {

// COLINFO option bits.
namespace ColInfoOptions {
constexpr int32_t Hidden = 0x0001;
constexpr int32_t CustomWidth = 0x0002;  // the width was set by the user
constexpr int32_t BestFit = 0x0004;
constexpr int32_t Phonetic = 0x0008;
constexpr int32_t OutlineLevelMask = 0x0700;
constexpr int32_t Collapsed = 0x1000;
}  // namespace ColInfoOptions

// The width of 8 characters of the default font.
inline constexpr int32_t kDefaultColumnWidth = 2340;

class TColInfo : public TRleItem {
 public:
  // Without keepOptions the width counts as set by the user.
  TColInfo(int32_t first, int32_t last, int32_t width, int32_t xf, int32_t options, bool keepOptions);

  int32_t Width;
  int32_t XF;
  int32_t Options;

  bool SameValue(const TRleItem* other) const override;
  std::unique_ptr<TRleItem> Clone() const override { return std::make_unique<TColInfo>(*this); }

  // Not set by the user and 8 characters wide: such a run shows the sheet's current default width.
  bool IsDefaultWidth() const { return !(Options & ColInfoOptions::CustomWidth) && Width == kDefaultColumnWidth; }
  bool IsHidden() const { return Options & ColInfoOptions::Hidden; }
  int32_t GetOutlineLevel() const { return (Options & ColInfoOptions::OutlineLevelMask) >> 8; }
  void SetOutlineLevel(int32_t level);
  // A run whose width is not its own takes the new default width (follow) or keeps its width as its own.
  void FollowDefaultWidth(int32_t newWidth, bool follow);
};

class TColAutofitInfo : public TRleItem {
 public:
  TColAutofitInfo(int32_t first, int32_t last) : TRleItem(first, last) {}
  uint8_t Flag = 0;
  uint8_t SecondFlag = 0;
  double Factor = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Value3 = 0;

  bool SameValue(const TRleItem* other) const override;
  std::unique_ptr<TRleItem> Clone() const override { return std::make_unique<TColAutofitInfo>(*this); }
};

class TKeepTogetherInfo : public TRleItem {
 public:
  TKeepTogetherInfo(int32_t first, int32_t last, int32_t level) : TRleItem(first, last), Level(level) {}
  int32_t Level;

  bool SameValue(const TRleItem* other) const override;
  std::unique_ptr<TRleItem> Clone() const override { return std::make_unique<TKeepTogetherInfo>(*this); }
};

}  // namespace Vexilo
