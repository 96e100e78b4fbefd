/*
 * Holds the value comparisons and edits of column runs. The comparisons look at what a run says
 * and leave out the columns it covers, so runs in different places can be equal.
 */
#include "XlsAdapter/sheets/settings/ColInfo.h"

namespace Vexilo {

TColInfo::TColInfo(int32_t first, int32_t last, int32_t width, int32_t xf, int32_t options, bool keepOptions)
    : TRleItem(first, last), Width(width), XF(xf), Options(keepOptions ? options : options | ColInfoOptions::CustomWidth) {}

bool TColInfo::SameValue(const TRleItem* other) const {
  const auto* info = dynamic_cast<const TColInfo*>(other);
  return info && info->Width == Width && info->XF == XF && info->Options == Options;
}

void TColInfo::SetOutlineLevel(int32_t level) {
  // Only three bits are kept: level 3 becomes 0x0300, and level 8 wraps to 0.
  Options = (Options & ~ColInfoOptions::OutlineLevelMask) | ((level & 7) << 8);
}

// Once a run has kept its width as its own, the CustomWidth bit makes later calls leave it alone.
void TColInfo::FollowDefaultWidth(int32_t newWidth, bool follow) {
  if (Options & ColInfoOptions::CustomWidth) return;
  if (follow) Width = newWidth;
  else Options |= ColInfoOptions::CustomWidth;
}

bool TColAutofitInfo::SameValue(const TRleItem* other) const {
  const auto* info = dynamic_cast<const TColAutofitInfo*>(other);
  return info && info->Flag == Flag && info->SecondFlag == SecondFlag && info->Factor == Factor &&
         info->Value1 == Value1 && info->Value2 == Value2 && info->Value3 == Value3;
}

bool TKeepTogetherInfo::SameValue(const TRleItem* other) const {
  const auto* info = dynamic_cast<const TKeepTogetherInfo*>(other);
  return info && info->Level == Level;
}

}  // namespace Vexilo
