#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Vexilo {

namespace {

// The body: the column (2 bytes), the flags (2), two conditions of 10 bytes each, then the texts of
// the text conditions in their order, each a flags byte (bit 0: 16-bit characters) and its
// characters, whose count the condition holds.
constexpr size_t kFlagsAt = 2, kConditionsAt = 4, kConditionSize = 10, kTextsAt = 24;
constexpr uint16_t kOrJoin = 0x0003, kSimple1 = 0x0004, kSimple2 = 0x0008, kTop10 = 0x0010, kTop = 0x0020,
                   kPercent = 0x0040;
constexpr int32_t kTopCountShift = 7;
constexpr size_t kMaxTextLength = 255;

bool KnownKind(uint8_t kind) {
  return kind == 0 || kind == 2 || kind == 4 || kind == 6 || kind == 8 || kind == 0x0C || kind == 0x0E;
}

// An RK number: 30 bits of an integer or of a double's high bits, bit 0 dividing by 100.
double RkValue(uint32_t rk) {
  double value = 0;
  if (rk & 2) {
    value = double(int32_t(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

}  // namespace

bool TAutoFilterCriteria::FromBody(std::span<const uint8_t> body, TAutoFilterCriteria& criteria) {
  if (body.size() < kTextsAt) return false;
  criteria = TAutoFilterCriteria{};
  criteria.Column = GetUInt16At(body, 0);
  const uint16_t flags = GetUInt16At(body, kFlagsAt);
  criteria.Or = (flags & kOrJoin) != 0;
  criteria.Top10 = (flags & kTop10) != 0;
  criteria.Top = (flags & kTop) != 0;
  criteria.Percent = (flags & kPercent) != 0;
  criteria.TopCount = flags >> kTopCountShift;
  size_t textAt = kTextsAt;
  for (int i = 0; i < 2; ++i) {
    const size_t at = kConditionsAt + kConditionSize * size_t(i);
    TFilterCondition& condition = criteria.Conditions[i];
    const uint8_t kind = body[at], sign = body[at + 1];
    if (!KnownKind(kind)) return false;
    condition.Simple = (flags & (i == 0 ? kSimple1 : kSimple2)) != 0;
    condition.Operator = sign >= 1 && sign <= 6 ? TFilterOperator(sign) : TFilterOperator::Equal;
    condition.Kind = kind == 2 ? TFilterValueKind::Number : TFilterValueKind(kind);
    if (kind == 2) condition.Number = RkValue(GetUInt32At(body, at + 2));
    if (kind == 4) condition.Number = GetDoubleAt(body, at + 2);
    if (kind == 8) condition.BoolErr = body[at + 2], condition.IsError = body[at + 3] != 0;
    if (kind != 6) continue;
    const size_t count = body[at + 6];
    if (textAt >= body.size()) return false;
    const bool wide = (body[textAt] & 1) != 0;
    const size_t size = count * (wide ? 2 : 1);
    if (body.size() - textAt - 1 < size) return false;
    for (size_t k = 0; k < count; ++k)
      condition.Text += wide ? char16_t(GetUInt16At(body, textAt + 1 + 2 * k)) : char16_t(body[textAt + 1 + k]);
    textAt += 1 + size;
  }
  return true;
}

TBytes TAutoFilterCriteria::ToBody() const {
  TBytes body(kTextsAt, 0);
  PutUInt16At(body, 0, uint16_t(Column));
  uint16_t flags = Or ? 1 : 0;
  if (Conditions[0].Simple) flags |= kSimple1;
  if (Conditions[1].Simple) flags |= kSimple2;
  if (Top10) {
    flags |= kTop10 | (Top ? kTop : 0) | (Percent ? kPercent : 0);
    flags |= uint16_t(std::clamp(TopCount, 1, MaxTopCount) << kTopCountShift);
  }
  PutUInt16At(body, kFlagsAt, flags);
  for (int i = 0; i < 2; ++i) {
    const TFilterCondition& condition = Conditions[i];
    const size_t at = kConditionsAt + kConditionSize * size_t(i);
    body[at] = uint8_t(condition.Kind);
    if (condition.Kind == TFilterValueKind::None) continue;
    body[at + 1] = uint8_t(condition.Operator);
    if (condition.Kind == TFilterValueKind::Number) {
      const TBytes number = Int64ToBytes(std::bit_cast<int64_t>(condition.Number));
      std::copy(number.begin(), number.end(), body.begin() + ptrdiff_t(at + 2));
    } else if (condition.Kind == TFilterValueKind::BoolErr) {
      body[at + 2] = condition.BoolErr;
      body[at + 3] = condition.IsError ? 1 : 0;
    } else if (condition.Kind == TFilterValueKind::Text) {
      const size_t length = std::min(condition.Text.size(), kMaxTextLength);
      body[at + 6] = uint8_t(length);
    }
  }
  // The texts in the order of their conditions, in 16-bit characters.
  for (const TFilterCondition& condition : Conditions) {
    if (condition.Kind != TFilterValueKind::Text) continue;
    const size_t length = std::min(condition.Text.size(), kMaxTextLength);
    body.push_back(1);
    for (size_t k = 0; k < length; ++k) {
      body.push_back(uint8_t(condition.Text[k]));
      body.push_back(uint8_t(condition.Text[k] >> 8));
    }
  }
  return body;
}

}  // namespace Vexilo
