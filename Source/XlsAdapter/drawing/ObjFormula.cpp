#include "XlsAdapter/drawing/ObjFormula.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

namespace {
constexpr size_t kFormulaHeader = 6;  // cce and four unused bytes

// The length of the body after cbFmla: cce's header, tokens and extra bytes. A formula without
// tokens but with extra bytes (a cleared embedded-object link) still writes cce 0 and the unused
// bytes before them, and counts them.
size_t BodySize(size_t tokenBytes, size_t extraBytes) {
  return (tokenBytes > 0 || extraBytes > 0 ? tokenBytes + kFormulaHeader : 0) + extraBytes;
}
}  // namespace

TObjFormula::TObjFormula(const TObjFormula& other) : tokens_(other.tokens_.Clone(false, nullptr)), extra_(other.extra_) {}

TObjFormula& TObjFormula::operator=(const TObjFormula& other) {
  if (this != &other) *this = TObjFormula(other);
  return *this;
}

std::optional<TObjFormula> TObjFormula::Read(std::span<const uint8_t> data, size_t& at, size_t limit, TFunctionCache* cache,
                                              const INameRecordList* names) {
  limit = std::min(limit, data.size());
  if (at + 2 > limit) RaiseFileValueError(u"the OBJ record ends before a formula's size");
  const size_t size = GetUInt16At(data, at);
  at += 2;
  TObjFormula formula;
  if (size == 0) return formula;
  if (size < kFormulaHeader || at + size > limit)
    RaiseFileValueError(u"a formula of " + IntToString(int32_t(size)) +
                        u" bytes does not fit its place in the OBJ record");
  const size_t tokenBytes = GetUInt16At(data, at) & 0x7FFF;
  if (tokenBytes + kFormulaHeader > size)
    RaiseFileValueError(u"a formula's " + IntToString(int32_t(tokenBytes)) + u" token bytes run past its " +
                        IntToString(int32_t(size)) + u" bytes in the OBJ record");
  const size_t tokensAt = at + kFormulaHeader;
  size_t consumed = 0;
  if (tokenBytes > 0) {
    TFormulaConvertBiff8ToInternal converter;
    converter.Names = names;
    bool readable = true;
    try {
      // Array constants after the tokens belong to them; what follows is the sub-record's own.
      TBiff8FormulaTokens read = converter.Convert(nullptr, -1, -1, cache, true, false, data.subspan(0, at + size),
                                                   int32_t(tokensAt), int32_t(tokenBytes));
      formula.tokens_ = std::move(read.Tokens);
      consumed = std::max(tokenBytes, size_t(std::max(read.ConsumedLength, 0)));
    } catch (const EVexiloException&) {
      readable = false;
    } catch (const EPlatformError&) {
      readable = false;
    }
    if (!readable || tokensAt + consumed > at + size) {
      at += size;
      return std::nullopt;
    }
  }
  formula.extra_.assign(data.begin() + int64_t(tokensAt + consumed), data.begin() + int64_t(at + size));
  // The one zero byte that evens odd tokens out is the writer's pad, not the formula's: Write adds it
  // again while the tokens are odd, and leaves it out once they are not.
  if (formula.extra_.size() == 1 && formula.extra_[0] == 0 && (kFormulaHeader + consumed) % 2 == 1)
    formula.extra_.clear();
  at += size;
  return formula;
}

void TObjFormula::Write(TBytes& out, const INameRecordList* names) const {
  TBiff8FormulaBytes tokens;
  if (!tokens_.IsEmpty()) tokens = ConvertTokensToBiff8(names, tokens_, TFormulaKind::Cell);
  const size_t body = BodySize(tokens.Data.size(), extra_.size());
  const size_t pad = body & 1;
  if (body + pad > 0xFFFF) RaiseIntOverflow();
  AppendUInt16(out, uint16_t(body + pad));
  if (body == 0) return;
  AppendUInt16(out, uint16_t(tokens.TokenLength));
  out.insert(out.end(), 4, 0);
  out.insert(out.end(), tokens.Data.begin(), tokens.Data.end());
  out.insert(out.end(), extra_.begin(), extra_.end());
  if (pad) out.push_back(0);
}

int64_t TObjFormula::TotalSize() const {
  size_t tokenBytes = 0;
  if (!tokens_.IsEmpty()) tokenBytes = ConvertTokensToBiff8(nullptr, tokens_, TFormulaKind::Cell).Data.size();
  const size_t body = BodySize(tokenBytes, extra_.size());
  return int64_t(2 + body + (body & 1));
}

}  // namespace Vexilo
