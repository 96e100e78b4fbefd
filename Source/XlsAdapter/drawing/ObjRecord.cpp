/*
 * Splits the body of a BIFF8 OBJ record into sub-records, edits them and joins them again into
 * bytes. The constructor parses the first sub-record of a formula type into tokens where it can
 * and keeps everything else as raw bytes. Control state, 3-D look and embedded-object data are
 * then read and changed at fixed offsets inside those bytes, with lookups by type. When cells are
 * inserted, moved or copied, the record passes the change to its sub-records, and those with a
 * formula rewrite their tokens. Saving has each sub-record append itself in list order, some
 * computing their size word on the way.
 */
#include "XlsAdapter/drawing/ObjRecord.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/SaveData.h"

namespace Vexilo {

namespace {

constexpr size_t kSubrecordHeader = 4;  // ft and cb
constexpr size_t kMaxRecordBody = 8224;

// Where each type stands in a record; types missing here go in front when inserted.
int32_t OrderOf(uint16_t ft) {
  // Indexed by the ft number; the value is the rank in the record. ftCmo is entry 21 with rank 0,
  // so it comes first, while ftGboData is entry 15 with rank 17. An ft past the end of the table
  // gets -1 like the unranked ones.
  static constexpr int32_t kOrder[] = {
      /* ftEnd */ -1, -1, -1, -1, /* ftMacro */ 8, /* ftButton */ -1, /* ftGmo */ 1, /* ftCf */ 2,
      /* ftPioGrbit */ 3, /* ftPictFmla */ 9, /* ftCbls */ 4, /* ftRbo */ 5, /* ftSbs */ 6, /* ftNts */ 7,
      /* ftSbsFmla */ 11, /* ftGboData */ 17, /* ftEdoData */ 15, /* ftRboData */ 14, /* ftCblsData */ 12,
      /* ftLbsData */ 16, /* ftCblsFmla */ 10, /* ftCmo */ 0};
  return ft < std::size(kOrder) ? kOrder[ft] : -1;
}

bool IsFormulaType(uint16_t ft) {
  return ft == kFtMacro || ft == kFtPictFmla || ft == kFtSbsFmla || ft == kFtCblsFmla || ft == kFtLbsData;
}

TBytes Slice(std::span<const uint8_t> data, size_t from, size_t to) { return TBytes(data.begin() + int64_t(from), data.begin() + int64_t(to)); }

// A formula sub-record at `at`; nothing when its tokens cannot be read (it is then kept as bytes).
// `end` is where the sub-record ends by its cb (the record's end for ftLbsData).
std::optional<TFmlaObjSubrecord> ReadFormulaSubrecord(std::span<const uint8_t> body, size_t at, size_t end,
                                                      TFunctionCache* cache, const INameRecordList* names) {
  const uint16_t ft = GetUInt16At(body, at);
  // ftMacro, ftSbsFmla and ftCblsFmla: cb is the formula's own cbFmla.
  const bool withHeader = ft == kFtPictFmla || ft == kFtLbsData;
  // For ftPictFmla and ftLbsData the formula's own size word comes after ft and cb, so reading
  // starts 4 bytes in. For the others cb is that size word, so reading starts at byte 2 and the
  // header stays empty, or the word would be written twice.
  size_t position = at + (withHeader ? kSubrecordHeader : 2);
  TBytes header = withHeader ? Slice(body, at + 2, at + 4) : TBytes();
  std::optional<TObjFormula> formula = TObjFormula::Read(body, position, end, cache, names);
  if (!formula) return std::nullopt;
  // Read has moved the position past the formula, so the slice up to the end is what follows it: a
  // picture's storage id or a list's lines and options. It must be taken after Read.
  return TFmlaObjSubrecord(ft, std::move(header), std::move(*formula), Slice(body, position, end));
}

// A spin value in order: the minimum within 0..0x7FFF, the maximum between it and 0x7FFF, the
// value between the two; a list box's page is the lines its height holds.
void PutSpinValuesInOrder(TBytes& sbs, double listBoxHeight) {
  constexpr size_t kValue = 8, kMin = 10, kMax = 12, kPage = 16;
  // Offsets count from the ft word, so the page word at 16 needs 18 bytes. Shorter data is left as
  // it is.
  if (sbs.size() < kPage + 2) return;
  uint16_t min = GetUInt16At(sbs, kMin), max = GetUInt16At(sbs, kMax), value = GetUInt16At(sbs, kValue);
  if (min > 0x7FFF) min = 0;
  // The order of these steps keeps min <= max <= 0x7FFF, which std::clamp requires. With min
  // 0x8000, max 5 and value 9, min becomes 0, max stays 5 and value becomes 5.
  if (max < min) max = min;
  if (max > 0x7FFF) max = 0x7FFF;
  value = std::clamp(value, min, max);
  PutUInt16At(sbs, kMin, min);
  PutUInt16At(sbs, kMax, max);
  PutUInt16At(sbs, kValue, value);
  // A height of 1000 gives floor(5.18) = 5. The cap at 65535 keeps the conversion to 16 bits in
  // range; a height of 0 leaves the stored page alone.
  if (listBoxHeight > 0) PutUInt16At(sbs, kPage, uint16_t(std::min(std::floor(listBoxHeight / 193), 65535.0)));
}

// Changes only the bits of the mask: 0x0301 with mask 0x0008 on becomes 0x0309. There is no bounds
// check here, so the caller must know that offset + 2 bytes exist.
void SetBits(TBytes& data, size_t offset, uint16_t mask, bool on) {
  const uint16_t word = GetUInt16At(data, offset);
  PutUInt16At(data, offset, on ? uint16_t(word | mask) : uint16_t(word & ~mask));
}

// The word after the formula of ftLbsData: fUseCB (bit 0), no 3-D (bit 3), the list control type
// in the high byte.
constexpr size_t kLbsOptions = 4;

}  // namespace

// ---- TxObjSubrecord

void TxObjSubrecord::Write(TBytes& out, size_t, const TObjSaveContext& context) const {
  if (GetFt() != kFtSbs) {
    out.insert(out.end(), data_.begin(), data_.end());
    return;
  }
  // The values are put in order on a copy, so saving does not change the record in memory.
  TBytes sbs = data_;
  PutSpinValuesInOrder(sbs, context.ListBoxHeight);
  out.insert(out.end(), sbs.begin(), sbs.end());
}

// The offset counts from the start of the sub-record, ft and cb included.
void TxObjSubrecord::SetWordBits(size_t offset, uint16_t mask, bool on) { SetBits(data_, offset, mask, on); }

// ---- TFmlaObjSubrecord

void TFmlaObjSubrecord::Write(TBytes& out, size_t offset, const TObjSaveContext& context) const {
  // Only the length of header_ matters for ftPictFmla and ftLbsData: their size word is computed
  // here, and TotalSize counts header_ for it, so it must be 2 bytes long for the two to agree.
  AppendUInt16(out, ft_);
  if (ft_ == kFtPictFmla) {
    // cb covers the formula with its own size word and pad, plus the trailing bytes.
    AppendUInt16(out, uint16_t(formula_.TotalSize() + int64_t(trailing_.size())));
  } else if (ft_ == kFtLbsData) {
    // The room the record has left after this sub-record's header.
    const size_t used = offset + kSubrecordHeader;
    // A list starting at byte 46 of the body uses 50 bytes up to here and gets 8224 - 50 = 8174.
    // From byte 8220 on the word is 0 rather than wrapping round.
    AppendUInt16(out, uint16_t(used < kMaxRecordBody ? kMaxRecordBody - used : 0));
  } else {
    out.insert(out.end(), header_.begin(), header_.end());
  }
  formula_.Write(out, context.Names);
  out.insert(out.end(), trailing_.begin(), trailing_.end());
}

int64_t TFmlaObjSubrecord::TotalSize() const {
  return 2 + int64_t(header_.size()) + formula_.TotalSize() + int64_t(trailing_.size());
}

// The copy constructor of TObjFormula clones the tokens, so rewriting references in the copy
// leaves this one unchanged. The sheet is not used.
std::unique_ptr<TObjSubrecord> TFmlaObjSubrecord::CopyTo(const TSheetInfo*) const {
  return std::make_unique<TFmlaObjSubrecord>(*this);
}

bool TFmlaObjSubrecord::HasExternRefs() const { return HasSheetRefTokens(formula_.Tokens(), false); }

void TFmlaObjSubrecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                           bool onOwnSheet, const IChangedSheetTest* sheets) {
  if (formula_.Tokens().IsEmpty()) return;
  InsertRowsColsInTokens(formula_.Tokens(), range, rowCount, colCount, RewriteContextAt(-1, -1, onOwnSheet, sheets));
}

void TFmlaObjSubrecord::ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) {
  if (formula_.Tokens().IsEmpty()) return;
  // As a cell's formula copied that far: relative references follow the copy, $-references stay.
  TReferenceCopy copy;
  copy.RowOffset = rowOffset;
  copy.ColOffset = colOffset;
  copy.KeepAbsoluteOutside = true;
  // The range ends before it starts and so holds no cells, which leaves every reference outside
  // it. Copied down 2 rows, A1 becomes A3 and $A$1 stays.
  OffsetTokensForCopy(formula_.Tokens(), TXlsCellRange::Create(0, 0, -1, -1), copy, RewriteContextAt(-1, -1, true, nullptr));
}

void TFmlaObjSubrecord::UpdateSheetReferences(ISheetCopyTargets& targets) {
  if (!formula_.Tokens().IsEmpty()) UpdateSheetRefsInTokens(formula_.Tokens(), targets);
}

void TFmlaObjSubrecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset,
                                         bool onOwnSheet, const IChangedSheetTest* sheets) {
  if (formula_.Tokens().IsEmpty()) return;
  // The rewriter takes the new top left corner, not the distance: a range with Top 4 moved by 3
  // rows goes to row 7.
  MoveRangeInTokens(formula_.Tokens(), range, range.Top + rowOffset, range.Left + colOffset,
                    RewriteContextAt(-1, -1, onOwnSheet, sheets));
}

// The offset counts from the first byte after the formula, unlike in a raw sub-record, where it
// counts from ft.
void TFmlaObjSubrecord::SetWordBits(size_t offset, uint16_t mask, bool on) { SetBits(trailing_, offset, mask, on); }

// ---- TObjRecord

TObjRecord::TObjRecord(std::span<const uint8_t> body, TFunctionCache* cache, const INameRecordList* names) {
  size_t at = 0;
  // Each pass returns or moves to the end of the current sub-record, which lies beyond its start,
  // so the loop ends even when cb is 0.
  while (at < body.size()) {
    // ftEnd, or bytes too few for a sub-record's header, takes the rest of the record as it is.
    if (body.size() - at < kSubrecordHeader || GetUInt16At(body, at) == kFtEnd) {
      Append(std::make_unique<TxObjSubrecord>(Slice(body, at, body.size())));
      return;
    }
    const uint16_t ft = GetUInt16At(body, at);
    // Lookups by type find the first match only, so a second sub-record of a formula type is not
    // parsed and goes back out as the bytes it came in.
    const bool repeated = IndexOf(ft) >= 0;
    // A list's cb is not its size: its data runs to the end of the record.
    const size_t end = ft == kFtLbsData ? body.size() : at + kSubrecordHeader + GetUInt16At(body, at + 2);
    // Must come before anything is sliced or parsed, since both take the end as lying within the
    // body.
    if (end > body.size())
      RaiseFileValueError(u"the sub-record " + RecordIdText(ft) + u" at byte " + IntToString(int32_t(at)) +
                          u" runs past the OBJ record's " + IntToString(int32_t(body.size())) + u" bytes");
    if (IsFormulaType(ft) && !repeated) {
      // Tokens that cannot be read give nothing, and the sub-record falls through to be kept as
      // bytes. A formula whose sizes do not fit raises an error instead.
      if (std::optional<TFmlaObjSubrecord> formula = ReadFormulaSubrecord(body, at, end, cache, names)) {
        Append(std::make_unique<TFmlaObjSubrecord>(std::move(*formula)));
        at = end;
        continue;
      }
    }
    TBytes bytes = Slice(body, at, end);
    // ftCmo's reserved fields after the type, id and flags are written as zeros.
    if (ft == kFtCmo) std::fill(bytes.begin() + std::min<int64_t>(int64_t(bytes.size()), 10), bytes.end(), 0);
    // Append keeps the order and the repeated types of the file, which AddSubrecord would
    // rearrange or refuse.
    Append(std::make_unique<TxObjSubrecord>(std::move(bytes)));
    at = end;
  }
}

// Sub-records are owned through unique_ptr, so each one is copied; no target sheet is given.
TObjRecord::TObjRecord(const TObjRecord& other) : TBaseRecord(other) {
  for (const auto& subrecord : other.subrecords_) subrecords_.push_back(subrecord->CopyTo(nullptr));
}

std::unique_ptr<TBaseRecord> TObjRecord::DoCopyTo(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TObjRecord>();
  for (const auto& subrecord : subrecords_) copy->Append(subrecord->CopyTo(sheetInfo));
  return copy;
}

std::unique_ptr<TBaseRecord> TObjRecord::Clone() const { return std::make_unique<TObjRecord>(*this); }

TBytes TObjRecord::Body(const TObjSaveContext& context) const {
  TBytes body;
  // The size of the body so far is the offset at which the sub-record starts, which a list needs
  // to compute its cb.
  for (const auto& subrecord : subrecords_) subrecord->Write(body, body.size(), context);
  return body;
}

void TObjRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  TObjSaveContext context;
  context.Names = saveData ? saveData->Names : nullptr;
  const TBytes body = Body(context);
  // The record header holds a 16-bit length, so a larger body would be cut short by the cast
  // below.
  if (body.size() > 0xFFFF) RaiseIntOverflow();
  stream.WriteHeader(uint16_t(GetId()), uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

// Must agree with the length Body gives, so a change to how a sub-record is written needs the same
// change in its TotalSize.
int64_t TObjRecord::TotalSizeNoHeaders() const {
  int64_t size = 0;
  for (const auto& subrecord : subrecords_) size += subrecord->TotalSize();
  return size;
}

int32_t TObjRecord::IndexOf(uint16_t ft) const {
  for (size_t i = 0; i < subrecords_.size(); ++i)
    if (subrecords_[i]->GetFt() == ft) return int32_t(i);
  return -1;
}

TObjSubrecord* TObjRecord::GetSubrecord(uint16_t ft) const {
  const int32_t index = IndexOf(ft);
  return index < 0 ? nullptr : subrecords_[size_t(index)].get();
}

// Null when the type is absent and also when it is held as a formula sub-record, so null alone
// does not prove that the type is missing.
TxObjSubrecord* TObjRecord::GetRawSubrecord(uint16_t ft) const { return dynamic_cast<TxObjSubrecord*>(GetSubrecord(ft)); }

TFmlaObjSubrecord* TObjRecord::GetFmlaSubrecord(uint16_t ft) const {
  return dynamic_cast<TFmlaObjSubrecord*>(GetSubrecord(ft));
}

// Puts the sub-record before the first one that ranks at or after it, and always before ftEnd.
// Into ftCmo, ftCf, ftPioGrbit, ftEnd (ranks 0, 2, 3), an ftPictFmla of rank 9 goes in at index 3.
// A type already there, in raw form too, is refused with an exception.
void TObjRecord::AddSubrecord(std::unique_ptr<TObjSubrecord> subrecord) {
  const uint16_t ft = subrecord->GetFt();
  if (IndexOf(ft) >= 0) throw EAssertionFailed(u"Assertion failure");
  const int32_t order = OrderOf(ft);
  size_t at = 0;
  for (; at < subrecords_.size(); ++at) {
    const uint16_t existing = subrecords_[at]->GetFt();
    const bool behind = ft == kFtEnd || (existing != kFtEnd && order >= 0 && OrderOf(existing) < order);
    if (!behind) break;
  }
  subrecords_.insert(subrecords_.begin() + int64_t(at), std::move(subrecord));
}

void TObjRecord::SetFormula(uint16_t ft, TParsedTokenList tokens) {
  if (TFmlaObjSubrecord* existing = GetFmlaSubrecord(ft)) {
    // Only the tokens are replaced; the extra and trailing bytes stay, so a list keeps its
    // selection and options.
    existing->Formula().SetTokens(std::move(tokens));
    return;
  }
  TBytes header, trailing;
  if (ft == kFtPictFmla) header = TBytes(2, 0);
  if (ft == kFtLbsData) {
    // Write puts a computed size in place of these two bytes; they have to be there for TotalSize.
    // The options word at offset 4 of the trailing bytes is 0x0008, so a new list has no 3-D look
    // and is no system drop-down.
    header = {0xEE, 0x1F};
    // No lines, nothing selected, no 3-D, no edit box; a drop-down's options, 8 lines, width 0.
    trailing = {0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
  }
  AddSubrecord(std::make_unique<TFmlaObjSubrecord>(ft, std::move(header), TObjFormula(std::move(tokens)),
                                                   std::move(trailing)));
}

// Clearing drops the tokens alone: the sub-record keeps its place and its extra and trailing
// bytes. The index is looked up again for the erase because GetFmlaSubrecord returns only a
// pointer.
void TObjRecord::DeleteFormula(uint16_t ft) {
  TFmlaObjSubrecord* existing = GetFmlaSubrecord(ft);
  if (!existing) return;
  if (existing->IsEmpty()) subrecords_.erase(subrecords_.begin() + IndexOf(ft));
  else existing->Formula().Clear();
}

namespace {
// ftCmo's words: type at 4, id at 6, flags at 8.
constexpr size_t kCmoType = 4, kCmoId = 6, kCmoFlags = 8;
}  // namespace

// -1 means that there is no ftCmo or that it is too short; the id and the flags give 0 in that
// case.
int32_t TObjRecord::GetObjType() const {
  const TxObjSubrecord* cmo = GetRawSubrecord(kFtCmo);
  return cmo && cmo->Data().size() >= kCmoType + 2 ? cmo->GetWord(kCmoType) : -1;
}

int32_t TObjRecord::GetObjId() const {
  const TxObjSubrecord* cmo = GetRawSubrecord(kFtCmo);
  return cmo && cmo->Data().size() >= kCmoId + 2 ? cmo->GetWord(kCmoId) : 0;
}

void TObjRecord::SetObjId(int32_t id) {
  TxObjSubrecord* cmo = GetRawSubrecord(kFtCmo);
  // Keeps the low 16 bits, so 65537 is stored as 1. Without a usable ftCmo nothing happens.
  if (cmo && cmo->Data().size() >= kCmoId + 2) cmo->SetWord(kCmoId, uint16_t(id));
}

int32_t TObjRecord::GetCmoFlags() const {
  const TxObjSubrecord* cmo = GetRawSubrecord(kFtCmo);
  return cmo && cmo->Data().size() >= kCmoFlags + 2 ? cmo->GetWord(kCmoFlags) : 0;
}

namespace {
constexpr size_t kCheckState = 4;
}

int32_t TObjRecord::GetCheckState() const {
  const TxObjSubrecord* data = GetRawSubrecord(kFtCblsData);
  // Without a readable state word the answer is 2, the same as for a stored value above 1.
  if (!data || data->Data().size() < kCheckState + 2) return 2;
  const uint16_t state = data->GetWord(kCheckState);
  return state <= 1 ? state : 2;
}

bool TObjRecord::SetCheckState(int32_t state) {
  TxObjSubrecord* data = GetRawSubrecord(kFtCblsData);
  if (!data || data->Data().size() < kCheckState + 2) return false;
  const uint16_t stored = state == 0 || state == 1 ? uint16_t(state) : 2;
  // The result tells whether the stored word changed. It is compared as stored, not as
  // GetCheckState reports it: a word of 7 reads as 2, yet setting 2 rewrites it and returns true.
  if (data->GetWord(kCheckState) == stored) return false;
  data->SetWord(kCheckState, stored);
  return true;
}

namespace {
// Where each control keeps its no-3-D flag (bit 0 of the word; bit 3 for a list).
struct TNo3D {
  uint16_t Ft;
  // Counted from ft in a raw sub-record, and from the end of the formula in a formula sub-record.
  size_t Offset;
  uint16_t Mask;
};
constexpr TNo3D kNo3D[] = {{kFtCblsData, 10, 0x0001}, {kFtGboData, 8, 0x0001}, {kFtLbsData, kLbsOptions, 0x0008}};

// The word of a raw or formula sub-record at its offset; false when it has none there.
bool WordOf(const TObjSubrecord* subrecord, size_t offset, uint16_t& word) {
  if (const auto* raw = dynamic_cast<const TxObjSubrecord*>(subrecord); raw && raw->Data().size() >= offset + 2) {
    word = raw->GetWord(offset);
    return true;
  }
  if (const auto* fmla = dynamic_cast<const TFmlaObjSubrecord*>(subrecord); fmla && fmla->Trailing().size() >= offset + 2) {
    word = fmla->GetWord(offset);
    return true;
  }
  return false;
}
}  // namespace

bool TObjRecord::GetShading3D() const {
  for (const TNo3D& place : kNo3D) {
    uint16_t word = 0;
    // The first of these types present decides, and the rest are not looked at. The flag means no
    // 3-D, hence the negation; a sub-record too short to hold the word counts as shaded.
    if (GetSubrecord(place.Ft)) return !(WordOf(GetSubrecord(place.Ft), place.Offset, word) && (word & place.Mask));
  }
  return true;
}

void TObjRecord::SetShading3D(bool shading) {
  for (const TNo3D& place : kNo3D) {
    TObjSubrecord* subrecord = GetSubrecord(place.Ft);
    uint16_t word = 0;
    // Unlike the getter, this goes on to each place that has the word. The check also makes the
    // unchecked cast below valid, because WordOf succeeds only for the two classes handled here.
    if (!WordOf(subrecord, place.Offset, word)) continue;
    if (auto* raw = dynamic_cast<TxObjSubrecord*>(subrecord)) raw->SetWordBits(place.Offset, place.Mask, !shading);
    else static_cast<TFmlaObjSubrecord*>(subrecord)->SetWordBits(place.Offset, place.Mask, !shading);
  }
}

bool TObjRecord::IsAutoFilterDropDown() const {
  uint16_t options = 0;
  // An options word of 0x0301 passes: bit 0 is set and the high byte is 3.
  return WordOf(GetSubrecord(kFtLbsData), kLbsOptions, options) && (options & 1) && options >> 8 == 3;
}

std::optional<TEmbeddedObjectInfo> TObjRecord::EmbeddedObject() const {
  // Picture flags: fDde 0x02 (a link), fCtl 0x10 (a control), fPrstm 0x20 (data in the controls
  // stream), fCamera 0x80.
  constexpr uint16_t kNotEmbedded = 0x02 | 0x10 | 0x20 | 0x80;
  constexpr int32_t kPicture = 8;
  // A value comes back only when all the tests hold: object type 8, none of the flags above, 4
  // trailing bytes for the storage id, and a formula of exactly one table-object token. A missing
  // ftPioGrbit does not rule the object out.
  if (GetObjType() != kPicture) return std::nullopt;
  const TxObjSubrecord* flags = GetRawSubrecord(kFtPioGrbit);
  if (flags && flags->Data().size() >= 6 && (flags->GetWord(4) & kNotEmbedded)) return std::nullopt;
  const TFmlaObjSubrecord* picture = GetFmlaSubrecord(kFtPictFmla);
  if (!picture || picture->Trailing().size() < 4) return std::nullopt;
  const TParsedTokenList& tokens = picture->Formula().Tokens();
  if (tokens.Count() != 1 || !AsTableObjToken(&tokens.GetToken(0))) return std::nullopt;
  TEmbeddedObjectInfo info;
  info.StorageId = GetUInt32At(picture->Trailing(), 0);
  // The class name follows the tokens: 0x03, its length in characters, a reserved byte, then the
  // characters as a string without count (a flag byte, then 8- or 16-bit characters).
  const TBytes& extra = picture->Formula().Extra();
  if (extra.size() >= 4 && extra[0] == 0x03) {
    const size_t length = extra[1];
    const bool wide = extra[3] & 1;
    // Five wide characters need 4 + 10 = 14 bytes. If the bytes fall short, the name stays empty
    // and the storage id is still returned.
    if (4 + length * (wide ? 2 : 1) <= extra.size())
      for (size_t i = 0; i < length; ++i)
        info.ClassName += wide ? char16_t(GetUInt16At(extra, 4 + 2 * i)) : char16_t(extra[4 + i]);
  }
  return info;
}

// The record must not have an ftPictFmla yet, or AddSubrecord throws. The object type is not set
// here, and EmbeddedObject finds the result only when ftCmo holds type 8.
void TObjRecord::SetEmbeddedObject(const TEmbeddedObjectInfo& info) {
  // Zeroing the word clears every flag that EmbeddedObject rejects. The new sub-record is ft, a cb
  // of 2 and a zero word, low bytes first.
  if (TxObjSubrecord* flags = GetRawSubrecord(kFtPioGrbit); flags && flags->Data().size() >= 6) flags->SetWord(4, 0);
  else if (!flags) AddSubrecord(std::make_unique<TxObjSubrecord>(TBytes{kFtPioGrbit, 0, 2, 0, 0, 0}));
  // The class name in 8-bit characters when it has no others; at most 255 characters.
  const std::u16string name = info.ClassName.substr(0, 255);
  // One character above 0xFF makes the whole name 16-bit, since a single flag byte covers all
  // characters.
  const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
  TBytes extra = {0x03, uint8_t(name.size()), 0, uint8_t(wide ? 1 : 0)};
  for (const char16_t c : name) {
    extra.push_back(uint8_t(c));
    if (wide) extra.push_back(uint8_t(c >> 8));
  }
  std::vector<TTokenPtr> table;
  table.push_back(TTokenPtr(new TTableObjToken(0, 0)));
  TBytes storage(4);
  PutUInt32At(storage, 0, info.StorageId);
  // The class name goes in the formula's extra bytes, inside cbFmla, and the storage id in the
  // trailing bytes after it, where EmbeddedObject reads them. The two zero header bytes only hold
  // the place of cb, which Write computes.
  AddSubrecord(std::make_unique<TFmlaObjSubrecord>(kFtPictFmla, TBytes{0, 0},
                                                   TObjFormula(TParsedTokenList(std::move(table)), std::move(extra)),
                                                   std::move(storage)));
}

bool TObjRecord::IsSystemDropDown() const {
  uint16_t options = 0;
  // Any nonzero type in the high byte will do, so whatever passes IsAutoFilterDropDown passes here
  // too.
  return WordOf(GetSubrecord(kFtLbsData), kLbsOptions, options) && (options & 1) && options >> 8 != 0;
}

bool TObjRecord::HasExternRefs() const {
  return std::any_of(subrecords_.begin(), subrecords_.end(), [](const auto& s) { return s->HasExternRefs(); });
}

void TObjRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                                    const IChangedSheetTest* sheets) {
  // The sheet arguments go on unchanged; a formula sub-record uses them to build the context for
  // its reference rewriting.
  for (const auto& subrecord : subrecords_) subrecord->ArrangeInsertRange(range, rowCount, colCount, onOwnSheet, sheets);
}

void TObjRecord::UpdateSheetReferences(ISheetCopyTargets& targets) {
  for (const auto& subrecord : subrecords_) subrecord->UpdateSheetReferences(targets);
}

void TObjRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                                  const IChangedSheetTest* sheets) {
  for (const auto& subrecord : subrecords_) subrecord->ArrangeMoveRange(range, rowOffset, colOffset, onOwnSheet, sheets);
}

void TObjRecord::ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) {
  for (const auto& subrecord : subrecords_) subrecord->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

}  // namespace Vexilo
