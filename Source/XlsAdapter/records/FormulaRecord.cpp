#include "XlsAdapter/records/FormulaRecord.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <optional>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/cells/CellAddress.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaBounds.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/RepeatedFormulas.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/numberformat/FormatSections.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/SheetIndexes.h"
#include "XlsAdapter/records/TableRecord.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

// Bytes of the FORMULA body before the token bytes: row, column, XF, result, options, reserved.
constexpr int32_t kFixedSize = 20;
constexpr size_t kResultEnd = 14;  // row, column, XF and the 8-byte result
constexpr int32_t kCellHeadSize = 6;  // row, column and XF
// The STRING record of a text result: its first piece holds this many body bytes, every CONTINUE
// the option byte and this many more.
constexpr int32_t kFirstStringPiece = 8219;
constexpr int32_t kNextStringPiece = 8218;
// The most characters the STRING record's count can say.
constexpr size_t kMaxResultLength = 65535;

bool IsKnownErrorCode(int32_t code) {
  switch (code) {
    case 0: case 7: case 15: case 23: case 29: case 36: case 42: return true;
    default: return false;
  }
}

constexpr uint16_t kSharedOption = 0x0008;

// ptgExp or ptgTbl alone: a member of a block whose first cell holds the formula.
bool IsBlockPointer(std::span<const uint8_t> tokenBytes) {
  return tokenBytes.size() >= 7 && GetUInt16At(tokenBytes, 0) == 5 && (tokenBytes[2] == 0x01 || tokenBytes[2] == 0x02);
}

// The 8-byte result field as read.
TSingleFormulaValue ReadResult(std::span<const uint8_t> field) {
  if (field[6] != 0xFF || field[7] != 0xFF) {
    TRecordReader reader(field);
    return TSingleFormulaValue::CreateNumber(reader.ReadDouble());
  }
  switch (field[0]) {
    case 0:
    case 3: return TSingleFormulaValue::CreateString(u"");
    case 1: return TSingleFormulaValue::CreateBoolean(field[2] == 1);
    case 2: return IsKnownErrorCode(field[2]) ? TSingleFormulaValue::CreateError(field[2]) : TSingleFormulaValue();
    default: return {};
  }
}

// The 8 bytes of a FORMULA record that hold its last result.
std::array<uint8_t, 8> ResultField(const TSingleFormulaValue& result) {
  std::array<uint8_t, 8> field = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  switch (result.Kind) {
    case TFormulaValueKind::StringValue: field[0] = result.Text.empty() ? 3 : 0; break;
    case TFormulaValueKind::Boolean: field[0] = 1, field[2] = result.Number != 0 ? 1 : 0; break;
    case TFormulaValueKind::Error: field[0] = 2, field[2] = uint8_t(result.Number); break;
    default: {
      const double number = result.Kind == TFormulaValueKind::Number || result.Kind == TFormulaValueKind::DateTime
                                ? result.Number
                                : 0;
      const uint64_t bits = std::bit_cast<uint64_t>(number);
      for (int i = 0; i < 8; ++i) field[size_t(i)] = uint8_t(bits >> (8 * i));
    }
  }
  return field;
}

void WriteResult(IDataStream& stream, const TSingleFormulaValue& result) {
  const std::array<uint8_t, 8> field = ResultField(result);
  stream.WriteMem(field, 8);
}

// The bytes of a text as a BIFF8 string with a 16-bit count: count, option byte, characters.
std::vector<uint8_t> StringBytes(std::u16string_view text) {
  text = text.substr(0, kMaxResultLength);
  const bool wide = IsWideString(text);
  std::vector<uint8_t> bytes;
  bytes.reserve(3 + text.size() * (wide ? 2 : 1));
  bytes.push_back(uint8_t(text.size()));
  bytes.push_back(uint8_t(text.size() >> 8));
  bytes.push_back(wide ? 1 : 0);
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c));
    if (wide) bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}

// The record that holds a result alone, for a formula written as its value: its id and its body
// after the cell's row, column and XF (a text as LABEL, at most 255 characters).
std::pair<uint16_t, std::vector<uint8_t>> ValueRecord(const TSingleFormulaValue& result) {
  switch (result.Kind) {
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime: {
      std::vector<uint8_t> body(8);
      PutInt64At(body, 0, std::bit_cast<int64_t>(result.Number));
      return {0x0203, body};
    }
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::Error:
      return {0x0205, {uint8_t(result.Number), uint8_t(result.Kind == TFormulaValueKind::Error ? 1 : 0)}};
    case TFormulaValueKind::StringValue: return {0x0204, StringBytes(std::u16string_view(result.Text).substr(0, 255))};
    default: return {0x0201, {}};
  }
}

// The STRING record and its CONTINUE records: the first holds the count, the option byte and the
// first characters; each CONTINUE repeats the option byte before the next characters.
int64_t WriteStringRecords(IDataStream* stream, std::u16string_view text) {
  const std::vector<uint8_t> bytes = StringBytes(text);
  const uint8_t option = bytes[2];
  size_t position = std::min(bytes.size(), size_t(kFirstStringPiece));
  if (stream) {
    stream->WriteHeader(TFormulaRecord::kStringId, uint16_t(position));
    stream->WriteMem(std::span<const uint8_t>(bytes.data(), position), int64_t(position));
  }
  int64_t total = 4 + int64_t(position);
  while (position < bytes.size()) {
    const size_t piece = std::min(bytes.size() - position, size_t(kNextStringPiece));
    if (stream) {
      stream->WriteHeader(0x003C, uint16_t(piece + 1));
      stream->WriteMem(std::span<const uint8_t>(&option, 1), 1);
      stream->WriteMem(std::span<const uint8_t>(bytes.data() + position, piece), int64_t(piece));
    }
    total += 5 + int64_t(piece);
    position += piece;
  }
  return total;
}

}  // namespace

struct TFormulaRecord::TExtras {
  std::vector<uint8_t> TokenBytes;  // cce, the tokens and their extra data, as read
  uint8_t Reserved[4] = {0, 0, 0, 0};  // the reserved field as read, when not zeros
  std::vector<std::unique_ptr<TxBaseRecord>> Following;
  std::unique_ptr<TArrayRecord> Array;
  std::unique_ptr<TTableRecord> Table;
  std::unique_ptr<TFormulaBounds> Bounds;
  std::u16string Damage;  // why the stored tokens could not be read, when they could not
};

// A sheet of a million formulas holds a million of these.
static_assert(sizeof(void*) != 8 || sizeof(TFormulaRecord) <= 88, "a formula record packs into 88 bytes");

TFormulaRecord::TExtras& TFormulaRecord::Extras() {
  if (!extras_) extras_ = std::make_unique<TExtras>();
  return *extras_;
}

std::span<const uint8_t> TFormulaRecord::TokenBytes() const {
  return extras_ ? std::span<const uint8_t>(extras_->TokenBytes) : std::span<const uint8_t>();
}
TArrayRecord* TFormulaRecord::ExtraArray() const { return extras_->Array.get(); }
TTableRecord* TFormulaRecord::TableRecord() const { return extras_ ? extras_->Table.get() : nullptr; }
const TFormulaBounds* TFormulaRecord::Bounds() const { return extras_ ? extras_->Bounds.get() : nullptr; }

TFormulaRecord::TCellResult& TFormulaRecord::TCellResult::operator=(const TCellResult& other) {
  if (this == &other) return *this;
  if (!other.HoldsText()) {
    SetNumber(other.Kind(), other.number_);
    return *this;
  }
  std::u16string* text = other.text_ != nullptr ? new std::u16string(*other.text_) : nullptr;
  ReleaseText();
  kind_ = other.kind_;
  text_ = text;
  return *this;
}
TFormulaRecord::TCellResult& TFormulaRecord::TCellResult::operator=(TSingleFormulaValue&& value) {
  if (value.Kind != TFormulaValueKind::StringValue) {
    SetNumber(value.Kind, value.Number);
    return *this;
  }
  if (HoldsText() && text_ != nullptr && !value.Text.empty()) {
    *text_ = std::move(value.Text);
    return *this;
  }
  std::u16string* text = value.Text.empty() ? nullptr : new std::u16string(std::move(value.Text));
  ReleaseText();
  kind_ = uint8_t(TFormulaValueKind::StringValue);
  text_ = text;
  return *this;
}
TSingleFormulaValue TFormulaRecord::TCellResult::Get() const {
  if (HoldsText()) return TSingleFormulaValue::CreateString(std::u16string(Text()));
  TSingleFormulaValue value;
  value.Kind = Kind();
  value.Number = number_;
  return value;
}

TFormulaRecord::TFormulaRecord(int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                               const TSingleFormulaValue& result, uint16_t options)
    : TFormulaCacheNode(TNodeKind::CellFormula), options_(options), col_(uint16_t(col)), row_(row) {
  SetCalcFlags(kCalculated);
  SetTokens(std::move(tokens));
  SetCachedValue(result);
  storedResult_ = result.Kind != TFormulaValueKind::Empty;
}

TFormulaRecord::TFormulaRecord() : TFormulaCacheNode(TNodeKind::CellFormula) {}

TFormulaRecord::~TFormulaRecord() = default;

std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFromData(std::span<const uint8_t> body, INameRecordList* names,
                                                               TRepeatedFormulas* repeats) {
  std::unique_ptr<TFormulaRecord> record(new TFormulaRecord());
  TRecordReader reader(body);
  record->row_ = reader.ReadUInt16();
  record->col_ = reader.ReadUInt16();
  reader.Skip(2);  // the XF: the cell list's
  record->result_ = ReadResult(reader.ReadBytes(8));
  record->storedResult_ = true;
  record->noResult_ = record->result_.Kind() == TFormulaValueKind::Empty;
  if (reader.Remaining() < size_t(kFixedSize + 2) - kResultEnd) {
    // Cut short after its result: no options or tokens to read, the cell keeps its value.
    record->KeepDamagedTokens({}, u"The FORMULA record ends after " + IntToString(int32_t(body.size())) +
                                      u" bytes, before its token count", IntToString(int32_t(body.size())));
    return record;
  }
  record->options_ = reader.ReadUInt16();
  const auto reserved = reader.ReadBytes(4);
  if (std::any_of(reserved.begin(), reserved.end(), [](uint8_t byte) { return byte != 0; }))
    std::copy(reserved.begin(), reserved.end(), record->Extras().Reserved);
  const uint16_t cce = reader.ReadUInt16();
  const std::span<const uint8_t> tokenBytes = body.subspan(kFixedSize);
  if (cce > reader.Remaining()) {
    record->KeepDamagedTokens(tokenBytes,
                              u"The token count (" + IntToString(cce) + u" bytes) runs past the FORMULA record (" +
                                  IntToString(int32_t(reader.Remaining())) + u" bytes of tokens stored)",
                              IntToString(cce));
    return record;
  }
  if (repeats != nullptr) {
    if (std::unique_ptr<TParsedTokenList> tokens = repeats->ByteTokens(record->row_, record->col_, tokenBytes)) {
      record->SetTokens(std::move(tokens));
      record->KeepLoadedResult();
      return record;
    }
  }
  try {
    TFormulaConvertBiff8ToInternal converter;
    converter.Names = converter.NewFunctionNames = names;
    TRowNumberRecord rowNumbers;
    if (repeats != nullptr) converter.RowNumbers = &rowNumbers;
    TParsedTokenList tokens =
        converter.Convert(nullptr, record->row_, record->col_, nullptr, false, false, tokenBytes, 2, cce).Tokens;
    if (repeats != nullptr) repeats->KeepBytes(record->row_, record->col_, tokenBytes, std::move(rowNumbers), tokens);
    record->SetTokens(std::move(tokens));
    record->KeepLoadedResult();
    return record;
  } catch (const EVexiloException&) {
    // Bytes the converter cannot read are kept: the formula keeps its result and its bytes.
  }
  // cce, the tokens and whatever extra data (array constants) follows them.
  record->Extras().TokenBytes.assign(tokenBytes.begin(), tokenBytes.end());
  return record;
}

// A token count that runs past the record, or a record that ends before its tokens: the tokens
// cannot be told from whatever follows them, so none is read. The cell loses only its formula: it
// keeps the result the file stored, and the bytes as read, which the saves write as that value.
void TFormulaRecord::KeepDamagedTokens(std::span<const uint8_t> tokenBytes, std::u16string damage,
                                       const std::u16string& stored) {
  TExtras& extras = Extras();
  extras.TokenBytes.assign(tokenBytes.begin(), tokenBytes.end());
  extras.Damage = std::move(damage);
  ReportValueMended(u"The formula in R" + IntToString(row_ + 1) + u"C" + IntToString(col_ + 1) +
                        u" could not be read and was left out, the cell keeps its value: " + extras.Damage + u".",
                    stored);
}

void TFormulaRecord::LeaveOutFormula(std::u16string damage) {
  SetTokens(std::unique_ptr<TParsedTokenList>());
  KeepDamagedTokens({}, std::move(damage), u"");
}

std::u16string_view TFormulaRecord::Damage() const { return extras_ ? std::u16string_view(extras_->Damage) : u""; }

bool TFormulaRecord::PointsToMaster(int32_t& row, int32_t& col) const {
  if (hasTokens_) {
    if (tokens_.Count() != 1) return false;
    // Asked of every formula of one token at each calculation: a failed cast costs, the id does not.
    const TBaseParsedToken& token = tokens_.GetToken(0);
    if (token.GetTokenId() != TExp_Token::kTokenId) return false;
    const auto* pointer = dynamic_cast<const TExp_Token*>(&token);
    if (pointer == nullptr) return false;
    row = pointer->Row;
    col = pointer->Col;
    return true;
  }
  const std::span<const uint8_t> bytes = TokenBytes();
  if (!IsBlockPointer(bytes) || bytes[2] != 0x01) return false;
  row = GetUInt16At(bytes, 3);
  col = GetUInt16At(bytes, 5);
  return true;
}

bool TFormulaRecord::IsArrayMember() const {
  int32_t row = 0, col = 0;
  return PointsToMaster(row, col);
}

bool TFormulaRecord::IsTableMember() const {
  return hasTokens_ && tokens_.Count() == 1 && dynamic_cast<const TTableToken*>(&tokens_.GetToken(0));
}

const TParsedTokenList* TFormulaRecord::HeldTokens(int32_t& rowOffset, int32_t& colOffset) const {
  rowOffset = colOffset = 0;
  if (!hasTokens_) return nullptr;
  if (tokens_.SharesTokens()) {
    rowOffset = row_ - tokens_.SharedBaseRow();
    colOffset = col_ - tokens_.SharedBaseCol();
  }
  return &tokens_;
}

const TParsedTokenList* TFormulaRecord::FormulaTokens() const {
  if (TArrayRecord* array = ArrayRecord()) return array->Tokens();
  return Tokens();
}

void TFormulaRecord::SetArrayRecord(std::unique_ptr<TArrayRecord> array) { Extras().Array = std::move(array); }

void TFormulaRecord::SetTableRecord(std::unique_ptr<TTableRecord> table) { Extras().Table = std::move(table); }

void TFormulaRecord::ClearCalculated() {
  TFormulaCacheNode::ClearCalculated();
  if (TArrayRecord* array = ArrayRecord()) array->ClearCalculated();
}

void TFormulaRecord::SetSharedTokens(TParsedTokenList tokens) {
  SetTokens(std::move(tokens));
  if (extras_) extras_->TokenBytes.clear();
  KeepLoadedResult();
  options_ &= uint16_t(~kSharedOption);
}

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo(const TSheetInfo*) const {
  std::unique_ptr<TFormulaRecord> copy(new TFormulaRecord());
  if (hasTokens_) copy->SetTokens(tokens_.SharesTokens() ? tokens_.ShareTokens() : tokens_.Clone(false, nullptr));

  copy->options_ = options_;
  copy->row_ = row_;
  copy->col_ = col_;
  copy->result_ = result_;
  copy->storedResult_ = storedResult_;
  copy->noResult_ = noResult_;
  if (extras_) {
    TExtras& extras = copy->Extras();
    extras.TokenBytes = extras_->TokenBytes;
    extras.Damage = extras_->Damage;
    std::copy(std::begin(extras_->Reserved), std::end(extras_->Reserved), extras.Reserved);
    if (extras_->Array) extras.Array = extras_->Array->Clone();
    if (extras_->Table) extras.Table = extras_->Table->Clone();
    for (const auto& record : extras_->Following) extras.Following.push_back(std::make_unique<TxBaseRecord>(*record));
  }
  return copy;
}

int64_t TFormulaRecord::TotalSizeNoHeaders() const {
  if (!TokenBytes().empty()) return kFixedSize + int64_t(TokenBytes().size());
  if (!hasTokens_) RaiseCoreError(VxlErr::InternalError);
  // The size does not depend on which name a newer function is stored through.
  return kFixedSize + 2 + int64_t(ConvertTokensToBiff8(nullptr, *CellTokens(), TFormulaKind::Cell).Data.size());
}

void TFormulaRecord::AddFollowingRecord(const TxBaseRecord& record, INameRecordList* names) {
  if (record.Continue == nullptr && record.Id == TArrayRecord::kId && ArrayRecord() == nullptr) {
    Extras().Array = TArrayRecord::CreateFromData(record.Data, row_, col_, names);
    return;
  }
  if (record.Continue == nullptr && record.Id == TTableRecord::kId && TableRecord() == nullptr) {
    Extras().Table = TTableRecord::CreateFromData(record.Data);
    return;
  }
  Extras().Following.push_back(std::make_unique<TxBaseRecord>(record));
}

bool TFormulaRecord::SavesAsValue(int32_t row, int32_t col) const {
  if (extras_ && !extras_->Damage.empty()) return true;
  return extras_ && extras_->Array && !extras_->Array->ReadsBack(row, col);
}

int64_t TFormulaRecord::TotalSize() const {
  if (SavesAsValue(row_, col_)) return 4 + kCellHeadSize + int64_t(ValueRecord(result_.Get()).second.size());
  int64_t total = TotalSizeNoHeaders() + 4;
  if (extras_) {
    if (extras_->Array) total += extras_->Array->TotalSize();
    if (extras_->Table) total += extras_->Table->TotalSize();
    for (const auto& record : extras_->Following) total += record->TotalSize();
  }
  return total + (HasStringResult() ? WriteStringRecords(nullptr, result_.Text()) : 0);
}

void TFormulaRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  SaveCell(stream, saveData, row_, col_, 0);
}

void TFormulaRecord::SaveCell(IDataStream& stream, TSaveData* saveData, int32_t row, int32_t col,
                              int32_t biffXF) const {
  if (SavesAsValue(row, col)) {
    const auto [id, body] = ValueRecord(result_.Get());
    stream.WriteHeader(id, uint16_t(kCellHeadSize + body.size()));
    stream.WriteRow(row);
    stream.WriteCol(col);
    stream.Write16(uint16_t(biffXF));
    stream.WriteMem(body, int64_t(body.size()));
    ReportLeftOut(std::make_unique<TFormulasSavedAsValues>(
        extras_->Damage.empty() ? u"An array formula whose tokens the file could not read back was saved as its value."
                                : u"A formula whose tokens were damaged in the file it was read from was saved as its value.",
        SavingSheetName(),
        ColumnLetters(col + 1) + IntToString(row + 1), 1));
    return;
  }
  TBiff8FormulaBytes converted;
  const std::span<const uint8_t> tokenBytes = TokenBytes();
  if (tokenBytes.empty()) {
    if (!hasTokens_) RaiseCoreError(VxlErr::InternalError);
    converted = ConvertTokensToBiff8(saveData != nullptr ? saveData->Names : nullptr, *CellTokens(), TFormulaKind::Cell);
    if (converted.ReplacedTokens > 0) ReportReplacedTokens(converted, ColumnLetters(col + 1) + IntToString(row + 1));
  }
  // The size TotalSizeNoHeaders gives, from the tokens just converted rather than converting them again.
  stream.WriteHeader(kId, uint16_t(tokenBytes.empty() ? kFixedSize + 2 + int64_t(converted.Data.size())
                                                      : TotalSizeNoHeaders()));
  stream.WriteRow(row);
  stream.WriteCol(col);
  stream.Write16(uint16_t(biffXF));
  // A formula that has no result yet is written with an empty text as its cache and marked to be
  // calculated, so that the next reader calculates it rather than showing 0.
  WriteResult(stream, noResult_ ? TSingleFormulaValue::CreateString(u"") : result_.Get());
  stream.Write16(uint16_t((options_ | (noResult_ ? kAlwaysCalc : 0)) & ~0x0002));  // bit 1 is reserved
  const bool calculated = IsCalculated() && hasTokens_;
  const uint8_t zeros[4] = {0, 0, 0, 0};
  stream.WriteMem(calculated || !extras_ ? zeros : extras_->Reserved, 4);
  if (tokenBytes.empty()) {
    stream.Write16(uint16_t(converted.TokenLength));
    stream.WriteMem(converted.Data, int64_t(converted.Data.size()));
  } else {
    stream.WriteMem(tokenBytes, int64_t(tokenBytes.size()));
  }
  if (extras_) {
    if (extras_->Array)
      extras_->Array->Write(stream, saveData != nullptr ? saveData->Names : nullptr, row, col, Generation());
    if (extras_->Table) extras_->Table->SaveToStream(stream);
    for (const auto& record : extras_->Following) record->SaveToStream(stream, nullptr, 0);
  }
  if (HasStringResult()) WriteStringRecords(&stream, result_.Text());
}

void TFormulaRecord::SaveToPxlCell(TPxlStream& stream, TPxlSaveData* saveData, int32_t row, int32_t col,
                                   int32_t xf) const {
  std::optional<TBytes> converted;
  if (hasTokens_ && saveData && saveData->Formulas) {
    const TBiff8FormulaBytes biff8 = ConvertTokensToBiff8(saveData->Names, *CellTokens(), TFormulaKind::Cell);
    if (biff8.ReplacedTokens == 0) converted = saveData->Formulas->ToPxl(biff8.Data);
  }
  const auto writeHead = [&](uint8_t id) {
    stream.WriteByte(id);
    stream.WriteWord(uint16_t(row));
    stream.WriteByte(uint8_t(col));
    stream.WriteWord(uint16_t(TPxlSaveData::ValidXF(saveData, xf)));
  };
  const TSingleFormulaValue result = result_.Get();
  const bool text = result.Kind == TFormulaValueKind::StringValue;
  if (!converted || converted->size() > 0xFFFF) {
    // No Pocket Excel form: the cell keeps its value.
    switch (result.Kind) {
      case TFormulaValueKind::Boolean:
      case TFormulaValueKind::Error:
        writeHead(5);
        stream.WriteByte(uint8_t(result.Number));
        stream.WriteByte(result.Kind == TFormulaValueKind::Error ? 1 : 0);
        return;
      case TFormulaValueKind::StringValue:
        if (result.Text.empty()) return;
        writeHead(4);
        stream.WriteWideString(std::u16string_view(result.Text).substr(0, 255));
        return;
      default:
        writeHead(3);
        stream.WriteDouble(result.Kind == TFormulaValueKind::Number || result.Kind == TFormulaValueKind::DateTime
                               ? result.Number
                               : 0);
        return;
    }
  }
  writeHead(6);
  const std::array<uint8_t, 8> field = ResultField(result);
  stream.WriteBytes(field, 0, 8);
  stream.WriteByte(uint8_t(options_ & kAlwaysCalc));
  stream.WriteWord(uint16_t(converted->size()));
  stream.WriteBytes(*converted, 0, int64_t(converted->size()));
  if (text && !result.Text.empty()) {
    stream.WriteByte(7);
    stream.WriteWideString(std::u16string_view(result.Text).substr(0, 255));
  }
}

TCellValue TFormulaRecord::GetValue() const {
  TCellValue value;
  value.Kind = TCellValueKind::Formula;
  value.Result = result_.Get();
  return value;
}

namespace {

// A result as a formula cell holds it: number, date-time, text, boolean or error.
TSingleFormulaValue CellResult(TSingleFormulaValue value) {
  switch (value.Kind) {
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime:
    case TFormulaValueKind::StringValue:
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::Error: return value;
    case TFormulaValueKind::Empty:
    case TFormulaValueKind::MissingArg: return TSingleFormulaValue::CreateNumber(0);
    default: return TSingleFormulaValue::CreateError(kErrorNA);
  }
}

}  // namespace

void TFormulaRecord::SetCachedValue(TSingleFormulaValue value) {
  result_ = CellResult(std::move(value));
  storedResult_ = true;
  noResult_ = value.Kind == TFormulaValueKind::Empty;
}

void TFormulaRecord::SetStringResult(std::u16string text) {
  result_ = TSingleFormulaValue::CreateString(std::move(text));
  noResult_ = false;
}

bool TFormulaRecord::HasStringResult() const {
  return result_.Kind() == TFormulaValueKind::StringValue && !result_.Text().empty();
}

void TFormulaRecord::ReplaceTokens(std::unique_ptr<TParsedTokenList> tokens) {
  if (tokens) SetTokens(std::move(tokens));
}

void TFormulaRecord::SetTokens(std::unique_ptr<TParsedTokenList> tokens) {
  if (tokens) {
    SetTokens(std::move(*tokens));
    return;
  }
  tokens_.Clear();
  hasTokens_ = false;
  callsSubtotal_ = false;
}

void TFormulaRecord::SetTokens(TParsedTokenList tokens) {
  tokens_ = std::move(tokens);
  hasTokens_ = true;
  callsSubtotal_ = CallsSubtotalOrAggregate(tokens_);
}

void TFormulaRecord::ReportCell(IEvaluationWorkbook& workbook) const {
  const int32_t sheet = Cache != nullptr ? Cache->Sheet : 0;
  workbook.SetUnsupportedFormulaCell(workbook.GetSheetName(sheet), row_ + 1, col_ + 1);
}

void TFormulaRecord::MeetAgain(TCalcState& calcState) {
  IEvaluationWorkbook* const workbook = Cache != nullptr ? Cache->Workbook : nullptr;
  const bool iterate = workbook != nullptr && workbook->GetOptionsIterate();
  if (!iterate) {
    // The cell shows #REF! from now on, and both saves write that as its result.
    result_ = TSingleFormulaValue::CreateError(kErrorRef);
    storedResult_ = false;
    noResult_ = false;
    if (workbook != nullptr) {
      if (workbook->IsCollectingUnsupportedFormulas()) ReportCell(*workbook);
      workbook->AddUnsupportedFormula(3, u"");
    }
    SetCalcFlags(uint8_t((CalcFlags() | kCalculated) & ~kInCalculation));
  }
  calcState.CircularReference = iterate || (workbook != nullptr && workbook->IsCollectingUnsupportedFormulas());
}

void TFormulaRecord::PlaceEvaluation(TWorkbookInfo& info) const {
  if (!tokens_.SharesTokens()) return;
  // Shared tokens read as they were read for their base cell, moved to this one by the offsets.
  info.Row = tokens_.SharedBaseRow();
  info.Col = tokens_.SharedBaseCol();
  info.RowOffset = row_ - info.Row;
  info.ColOffset = col_ - info.Col;
  info.OffsetsToOwnCell = true;
}

TParsedTokenList& TFormulaRecord::OwnTokens() const {
  if (tokens_.SharesTokens()) tokens_ = tokens_.CopyForCell(row_, col_);
  return tokens_;
}

TFormulaRecord::TCellTokens TFormulaRecord::CellTokens() const {
  if (!hasTokens_) return TCellTokens();
  if (!tokens_.SharesTokens()) return TCellTokens(&tokens_);
  return TCellTokens(std::make_unique<TParsedTokenList>(tokens_.CopyForCell(row_, col_)));
}

void TFormulaRecord::SetPosition(int32_t row, int32_t col) {
  // Shared tokens stand for the cell the record is in: a record that moves takes its own first.
  if (row != row_ || col != col_) OwnTokens();
  row_ = row;
  col_ = uint16_t(col);
}

void TFormulaRecord::CalculateFormula(TCalcState& calcState) {
  IEvaluationWorkbook* const workbook = Cache != nullptr ? Cache->Workbook : nullptr;
  const int32_t sheet = Cache != nullptr ? Cache->Sheet : 0;
  const TOwnFoldRulesScope ownFolds(calcState);
  SetCalcFlags(CalcFlags() | kInCalculation);
  TWorkbookInfo info(workbook, sheet, row_, col_, 0, 0, 0, 0, false);
  PlaceEvaluation(info);
  TFormulaValue result;
  const bool calledBefore = calcState.CalledFunctionWithoutEvaluator;
  calcState.CalledFunctionWithoutEvaluator = false;
  try {
    // Only a formula of one token can point into an array formula's block.
    if (tokens_.Count() != 1 || !EvaluateArrayMember(calcState, result))
      tokens_.EvaluateWithAggregate(info, &ErrorAggregate(), calcState, 0, result);
  } catch (const EMathError&) {
    result.SetError(kErrorNum);
  } catch (const EVexiloException&) {  // the engine's error: the formula's; any other passes as it is
    result.SetError(kErrorNA);
  }
  // What this formula called is its own: the formula whose evaluation read this cell goes on with
  // the result this cell holds.
  const bool unknownResult = calcState.CalledFunctionWithoutEvaluator;
  calcState.CalledFunctionWithoutEvaluator = calledBefore;
  ClearInCalculation();
  // A cell it read must be calculated first: this evaluation is repeated later, nothing is kept.
  if (calcState.Recalc != nullptr && calcState.Recalc->Abandoned()) return;
  // A formula that calls a function the engine cannot evaluate keeps the result it was saved with,
  // so that recalculating (and saving) a workbook loses no value and its dependents calculate from
  // it; without a stored result (none saved, or a file whose writer did not calculate) it shows what
  // the evaluation gave (#N/A for a function without evaluation, #NAME? for an unknown name), never
  // the 0 of an empty result.
  if (!IsCalculated() && !(unknownResult && storedResult_ && !noResult_)) StoreResult(result);
  if (!calcState.CircularReference) SetCalcFlags(CalcFlags() | kCalculated);
}

TSingleFormulaValue TFormulaRecord::EvaluateWhatIf(TCalcState& calcState) {
  // Data tables over long chains of formulas are computed for each table cell without a work
  // stack: the depth is bounded instead.
  constexpr int32_t kMaxWhatIfDepth = 256;
  if (!hasTokens_) return result_.Get();  // kept as bytes: the stored result is all there is
  if (InCalculation() || calcState.WhatIfDepth >= kMaxWhatIfDepth)
    return TSingleFormulaValue::CreateError(kErrorNA);
  IEvaluationWorkbook* const workbook = Cache != nullptr ? Cache->Workbook : nullptr;
  const int32_t sheet = Cache != nullptr ? Cache->Sheet : 0;
  TWorkbookInfo info(workbook, sheet, row_, col_, 0, 0, 0, 0, false);
  PlaceEvaluation(info);
  TFormulaValue result;
  const TOwnFoldRulesScope ownFolds(calcState);
  SetCalcFlags(CalcFlags() | kInCalculation);
  ++calcState.WhatIfDepth;
  try {
    if (!EvaluateWhatIfArrayMember(calcState, result))
      tokens_.EvaluateWithAggregate(info, &ErrorAggregate(), calcState, 0, result);
  } catch (const EMathError&) {
    result.SetError(kErrorNum);
  } catch (const EVexiloException&) {  // the engine's error: the formula's; any other passes as it is
    result.SetError(kErrorNA);
  }
  --calcState.WhatIfDepth;
  ClearInCalculation();
  return FormulaResultToSingle(result);
}

TArrayRecord* TFormulaRecord::FindArrayMaster(int32_t& masterRow, int32_t& masterCol) const {
  if (!PointsToMaster(masterRow, masterCol)) return nullptr;
  if (masterRow == row_ && masterCol == col_) return ArrayRecord();
  const IFormulaCellFinder* cells = Cache != nullptr ? Cache->Cells : nullptr;
  auto* master = cells != nullptr ? TFormulaRecord::OfNode(cells->FormulaAt(masterRow, masterCol)) : nullptr;
  return master != nullptr ? master->ArrayRecord() : nullptr;
}

bool TFormulaRecord::EvaluateWhatIfArrayMember(TCalcState& calcState, TFormulaValue& result) {
  int32_t masterRow = 0, masterCol = 0;
  if (!PointsToMaster(masterRow, masterCol)) return false;
  TArrayRecord* array = FindArrayMaster(masterRow, masterCol);
  if (array == nullptr || array->Tokens() == nullptr) {
    result.SetError(kErrorNA);
    return true;
  }
  IEvaluationWorkbook* const workbook = Cache != nullptr ? Cache->Workbook : nullptr;
  const int32_t sheet = Cache != nullptr ? Cache->Sheet : 0;
  TWorkbookInfo info(workbook, sheet, masterRow, masterCol, array->RowCount(), array->ColCount(), 0, 0, true);
  TFormulaValue whole;
  array->Tokens()->Evaluate(info, calcState, 0, whole);
  result.SetSingle(ArrayResultElement(whole, row_ - masterRow, col_ - masterCol));
  return true;
}

bool TFormulaRecord::EvaluateArrayMember(TCalcState& calcState, TFormulaValue& result) {
  int32_t masterRow = 0, masterCol = 0;
  if (!PointsToMaster(masterRow, masterCol)) return false;
  TArrayRecord* const master = FindArrayMaster(masterRow, masterCol);
  if (master == nullptr) {
    // A cell of a shared formula whose formula stayed with its master, or of a block that lost its
    // master: nothing to calculate from.
    result.SetError(kErrorNA);
    return true;
  }
  TArrayRecord& array = *master;
  IEvaluationWorkbook* const workbook = Cache != nullptr ? Cache->Workbook : nullptr;
  const int32_t sheet = Cache != nullptr ? Cache->Sheet : 0;
  TWorkbookInfo info(workbook, sheet, masterRow, masterCol, array.RowCount(), array.ColCount(), 0, 0, true);
  result.SetSingle(ArrayResultElement(array.Calculate(info, calcState, Generation()), row_ - masterRow, col_ - masterCol));
  return true;
}

void TFormulaRecord::StoreResult(const TFormulaValue& value) {
  IEvaluationWorkbook* const workbook = Cache != nullptr ? Cache->Workbook : nullptr;
  const auto kind = TFormulaValueKind(value.Kind());
  if ((kind == TFormulaValueKind::Number || kind == TFormulaValueKind::DateTime) &&
      (workbook == nullptr || !workbook->GetOptionsPrecisionAsDisplayed())) {
    // Most results: kept as they are.
    result_.SetNumber(kind, value.InlineNumber());
    storedResult_ = false;
    noResult_ = false;
    return;
  }
  TSingleFormulaValue single = FormulaResultToSingle(value);
  if (workbook != nullptr && single.Kind == TFormulaValueKind::Number && workbook->GetOptionsPrecisionAsDisplayed()) {
    const std::u16string code = workbook->GetCellEffectiveFormatCode(Cache->Sheet, row_ + 1, col_ + 1);
    single.Number = RoundToDisplayedPrecision(single.Number, code);
  }
  result_ = CellResult(std::move(single));
  storedResult_ = false;
  noResult_ = false;
}

TSingleFormulaValue FormulaResultToSingle(const TFormulaValue& value) {
  if (!value.IsArray()) return value.ToSingle();
  if (value.GetLength(0) < 1 || value.GetLength(1) < 1 || value.ToArray()->empty() || value.ToArray()->front().empty())
    return TSingleFormulaValue::CreateError(kErrorNA);
  return value.GetItem(0, 0);
}

namespace {

// What a number section shows of a value: its decimals (after the point of the mantissa for
// scientific sections), the percent signs that multiply it by 100 each, the commas after the last
// digit that divide it by 1,000 each. Quoted texts, escaped characters, fill and padding
// characters and bracketed parts ([Red], [$-409], conditions) show nothing of the value.
struct TShownDigits {
  bool HasDigits = false;
  bool Exact = false;  // dates, times, fractions and texts: shown otherwise than by decimals
  int32_t Decimals = 0;
  int32_t IntegerDigits = 0;
  int32_t Percents = 0;
  int32_t ScalingCommas = 0;
  bool Scientific = false;
};

TShownDigits ReadShownDigits(std::u16string_view section) {
  TShownDigits shown;
  bool afterPoint = false;
  int32_t commas = 0;  // commas since the last digit placeholder
  for (size_t i = 0; i < section.size(); ++i) {
    const char16_t c = section[i];
    switch (c) {
      case u'"': {
        const size_t close = section.find(u'"', i + 1);
        i = close == std::u16string_view::npos ? section.size() : close;
        break;
      }
      case u'\\': case u'_': case u'*': ++i; break;
      case u'[': {
        const size_t close = std::min(section.find(u']', i + 1), section.size());
        const std::u16string_view inside = section.substr(i + 1, close - i - 1);
        // [h], [mm], [ss]: elapsed time.
        if (!inside.empty() && inside.find_first_not_of(u"hHmMsS") == std::u16string_view::npos) shown.Exact = true;
        i = close;
        break;
      }
      case u'0': case u'#': case u'?':
        if (shown.Scientific) break;  // exponent digits
        shown.HasDigits = true;
        commas = 0;
        if (afterPoint) ++shown.Decimals;
        else ++shown.IntegerDigits;
        break;
      case u'.': afterPoint = afterPoint || !shown.Scientific; break;
      case u',': if (shown.HasDigits && !shown.Scientific) ++commas; break;
      case u'%': ++shown.Percents; break;
      case u'E': case u'e':
        if (i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
          shown.Scientific = true;
          ++i;
        } else {
          shown.Exact = true;  // an era year of a date
        }
        break;
      case u'/': case u'@': shown.Exact = true; break;
      default: {
        const char16_t lower = char16_t(c | 0x20);
        if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's' || lower == u'a')
          shown.Exact = true;
        break;
      }
    }
  }
  // Commas count as scaling only after the last placeholder (before it, they group thousands).
  if (!shown.Scientific) shown.ScalingCommas = commas;
  return shown;
}

// The value rounded half away from zero on the 15 significant digits the grid shows of it: to
// `count` decimals (negative: to tens, hundreds ...), or with significant set to `count`
// significant digits. Rounding the decimal digits, not the scaled double, keeps 0.12345 at
// 0.1235 with four decimals (0.12345 * 10000 is 1234.4999... as a double).
double RoundShownDigits(double value, int32_t count, bool significant) {
  char text[32];
  std::snprintf(text, sizeof text, "%.14e", std::fabs(value));  // d.dddddddddddddde+XX
  const char* mark = std::strchr(text, 'e');
  if (mark == nullptr) return value;
  const int32_t exponent = int32_t(std::strtol(mark + 1, nullptr, 10));
  const std::string digits = std::string(1, text[0]) + std::string(text + 2, size_t(mark - text - 2));
  const int32_t keep = significant ? count : exponent + count + 1;  // digits kept
  if (keep >= int32_t(digits.size())) return value;
  if (keep < 0) return std::copysign(0.0, value);
  int64_t kept = keep > 0 ? std::stoll(digits.substr(0, size_t(keep))) : 0;
  if (digits[size_t(keep)] >= '5') ++kept;
  const std::string rounded = std::to_string(kept) + "e" + std::to_string(exponent + 1 - keep);
  const double result = std::strtod(rounded.c_str(), nullptr);
  return std::isfinite(result) ? std::copysign(result, value) : value;
}

}  // namespace

double RoundToDisplayedPrecision(double value, std::u16string_view formatCode) {
  if (formatCode.empty() || !std::isfinite(value)) return value;
  const TFormatSections sections(formatCode);
  bool signFlag = false;
  std::u16string section;
  // A value no section takes keeps its full precision (it is shown with General, not rounded).
  if (!sections.SectionTextFor(value, signFlag, section)) return value;
  const TShownDigits shown = ReadShownDigits(section);
  if (!shown.HasDigits || shown.Exact) return value;
  if (shown.Scientific) {
    // One digit before the point: the mantissa keeps Decimals + 1 significant digits. Sections
    // with more digits before the point choose their exponent otherwise; they keep the value.
    if (shown.IntegerDigits != 1) return value;
    return RoundShownDigits(value, shown.Decimals + 1, true);
  }
  return RoundShownDigits(value, shown.Decimals + 2 * shown.Percents - 3 * shown.ScalingCommas, false);
}

}  // namespace Vexilo

namespace Vexilo {

void TFormulaRecord::RewriteTokens(
    const std::function<void(TParsedTokenList&, int32_t row, int32_t col, TFormulaBounds*)>& rewrite) {
  std::unique_ptr<TFormulaBounds>& bounds = Extras().Bounds;
  if (!bounds) bounds = std::make_unique<TFormulaBounds>();
  bounds->Clear();
  TArrayRecord* const array = ArrayRecord();
  try {
    if (hasTokens_) rewrite(OwnTokens(), row_, col_, bounds.get());
    if (array && array->Tokens()) rewrite(*array->Tokens(), row_, col_, bounds.get());
  } catch (const ETokenException&) {
    RaiseXlsError(XlsErr::FormulaNotSupported, {int64_t(row_) + 1, int64_t(col_) + 1});
  }
  // A formula kept as bytes cannot be followed: it is never skipped.
  if (!hasTokens_) bounds->MarkUnbounded();
}

void TFormulaRecord::SetBounds(std::unique_ptr<TFormulaBounds> bounds) {
  if (!bounds && !extras_) return;
  std::unique_ptr<TFormulaBounds>& kept = Extras().Bounds;
  kept = std::move(bounds);
  // A formula kept as bytes cannot be followed: it is never skipped.
  if (kept && !hasTokens_) kept->MarkUnbounded();
}

void TFormulaRecord::UpdateSheetReferences(ISheetCopyTargets& targets) {
  if (hasTokens_) UpdateSheetRefsInTokens(OwnTokens(), targets);
  TArrayRecord* const array = ArrayRecord();
  if (array && array->Tokens()) UpdateSheetRefsInTokens(*array->Tokens(), targets);
  // The bounds name sheets by index: they are collected again by the next rewrite.
  if (extras_) extras_->Bounds.reset();
}

void TFormulaRecord::ArrangeCopyRowsAndCols(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset) {
  const int32_t newRow = MovedRowIndex(row_, rowOffset), newCol = MovedColIndex(col_, colOffset);
  RewriteTokens([&](TParsedTokenList& tokens, int32_t row, int32_t col, TFormulaBounds* bounds) {
    const TRewriteContext context = RewriteContextAt(row, col, true, nullptr, bounds);
    TReferenceCopy copy;
    copy.RowOffset = rowOffset;
    copy.ColOffset = colOffset;
    // $-references outside the copied cells keep pointing where they did; inside, they follow the copy.
    copy.KeepAbsoluteOutside = true;
    copy.CopiedRange = true;
    OffsetTokensForCopy(tokens, range, copy, context);
  });
  if (TTableRecord* table = TableRecord()) table->OffsetBy(rowOffset, colOffset);
  row_ = newRow;
  col_ = uint16_t(newCol);
}

}  // namespace Vexilo
