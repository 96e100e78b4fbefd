/*
 * Holds the formula of an array block: reads it from the body of a BIFF8 ARRAY record, writes it
 * back, calculates it and picks the value of one cell from the result. CreateFromData converts the
 * bytes to tokens, or keeps the raw body when the engine cannot convert them. That choice, held in
 * readable_, decides how sizing, writing, the read-back test and calculation go. Only the block's
 * row and column counts are kept, so Write and ReadsBack are given the master cell. Calculate
 * keeps its result for a generation, and ArrayResultElement spreads such a result over the block.
 */
#include "XlsAdapter/records/ArrayRecord.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/MathError.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordReader.h"

namespace Vexilo {

namespace {

// Bytes of the ARRAY body before cce: the range, the options and the reserved bytes.
constexpr size_t kRangeAndOptions = 12;

}  // namespace

TArrayRecord::TArrayRecord(TParsedTokenList tokens, int32_t rowCount, int32_t colCount, uint16_t options)
    : tokens_(std::move(tokens)), rowCount_(rowCount), colCount_(colCount), options_(options) {}

std::unique_ptr<TArrayRecord> TArrayRecord::CreateFromData(std::span<const uint8_t> body, int32_t masterRow,
                                                           int32_t masterCol, INameRecordList* names) {
  TRecordReader reader(body);
  // Rows take two bytes each and columns one: with the options and the reserved bytes that makes
  // 12, so cce stands at offset 12 and the tokens start at 14.
  const int32_t firstRow = reader.ReadUInt16(), lastRow = reader.ReadUInt16();
  const int32_t firstCol = reader.ReadByte(), lastCol = reader.ReadByte();
  const uint16_t options = reader.ReadUInt16();
  const auto reserved = reader.ReadBytes(4);
  const uint16_t cce = reader.ReadUInt16();
  // The block starts at its master; a range that says otherwise, or runs backwards, is damage.
  if (firstRow != masterRow || firstCol != masterCol)
    RaiseFileValueError(u"its block does not start at the cell of its formula");
  if (lastRow < firstRow || lastCol < firstCol) RaiseFileValueError(u"its block runs backwards");
  // Both ends of the range are inclusive: rows 4 to 6 give a row count of 3.
  auto record = std::unique_ptr<TArrayRecord>(
      new TArrayRecord(TParsedTokenList(), lastRow - firstRow + 1, lastCol - firstCol + 1, options));
  std::copy(reserved.begin(), reserved.end(), record->reserved_);
  try {
    TFormulaConvertBiff8ToInternal converter;
    converter.Names = converter.NewFunctionNames = names;
    record->tokens_ = std::move(
        converter.Convert(nullptr, masterRow, masterCol, nullptr, false, false, body, int32_t(kRangeAndOptions + 2), cce)
            .Tokens);
  } catch (const EVexiloException&) {
    // Kept as read (as unreadable cell formulas are): written back unchanged.
    record->readable_ = false;
    // The whole body is copied, range and cce included, because the span belongs to the caller.
    record->body_.assign(body.begin(), body.end());
  }
  return record;
}

// The clone takes over the formula or the raw body, but not the calculated result or its
// generation.
std::unique_ptr<TArrayRecord> TArrayRecord::Clone() const {
  auto copy = std::unique_ptr<TArrayRecord>(new TArrayRecord(tokens_.Clone(false, nullptr), rowCount_, colCount_, options_));
  copy->body_ = body_;
  copy->readable_ = readable_;
  std::copy(std::begin(reserved_), std::end(reserved_), copy->reserved_);
  return copy;
}

// Must agree with the length Write puts in the record header: the raw body, or 14 fixed bytes plus
// the converted data.
int64_t TArrayRecord::TotalSizeNoHeaders() const {
  if (!readable_) return int64_t(body_.size());
  TParsedTokenList& tokens = const_cast<TParsedTokenList&>(tokens_);  // the conversion moves the list's position only
  return int64_t(kRangeAndOptions + 2 + ConvertTokensToBiff8(nullptr, tokens, TFormulaKind::Cell).Data.size());
}

void TArrayRecord::Write(IDataStream& stream, const INameRecordList* names, int32_t row, int32_t col,
                         uint32_t generation) const {
  if (!readable_) {
    stream.WriteHeader(kId, uint16_t(body_.size()));
    stream.WriteMem(body_, int64_t(body_.size()));
    return;
  }
  TParsedTokenList& tokens = const_cast<TParsedTokenList&>(tokens_);
  const TBiff8FormulaBytes converted = ConvertTokensToBiff8(names, tokens, TFormulaKind::Cell);
  stream.WriteHeader(kId, uint16_t(kRangeAndOptions + 2 + converted.Data.size()));
  stream.WriteRow(row);
  // The range is rebuilt from the given master cell, so a moved formula is written with its new
  // place: row 10 with 3 rows ends at row 12.
  stream.WriteRow(row + rowCount_ - 1);
  stream.WriteColByte(col);
  stream.WriteColByte(col + colCount_ - 1);
  stream.Write16(options_);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  // The reserved bytes go back as read only while the formula has not been calculated in this
  // generation; after that they are zeros.
  stream.WriteMem(IsCalculated(generation) ? zeros : reserved_, 4);
  // This field holds the token length alone, while the record header counts all of the converted
  // data.
  stream.Write16(uint16_t(converted.TokenLength));
  stream.WriteMem(converted.Data, int64_t(converted.Data.size()));
}

// Builds the body for the given master cell and runs it through CreateFromData, so a range that
// reading would refuse shows up before the save. A raw body keeps its old range and so fails here
// once its master cell has changed.
bool TArrayRecord::ReadsBack(int32_t row, int32_t col) const {
  // Past the binary file's rows or columns the save fails anyway, with its own error.
  if (row < 0 || row > 0xFFFF || col < 0 || col > 0xFF) return true;
  TBytes body = body_;
  if (readable_) {
    TParsedTokenList& tokens = const_cast<TParsedTokenList&>(tokens_);  // the conversion moves the list's position only
    const TBiff8FormulaBytes converted = ConvertTokensToBiff8(nullptr, tokens, TFormulaKind::Cell);
    body.assign(kRangeAndOptions + 2, 0);
    PutUInt16At(body, 0, uint16_t(row));
    // A block past the last row wraps here: row 65,535 with 2 rows ends at 65,536, stored as 0,
    // which CreateFromData refuses as running backwards. Columns wrap the same way at 256.
    PutUInt16At(body, 2, uint16_t(row + rowCount_ - 1));
    body[4] = uint8_t(col);
    body[5] = uint8_t(col + colCount_ - 1);
    PutUInt16At(body, kRangeAndOptions, uint16_t(converted.TokenLength));
    body.insert(body.end(), converted.Data.begin(), converted.Data.end());
  }
  try {
    CreateFromData(body, row, col);
    return true;
  } catch (const EVexiloException&) {
  } catch (const EPlatformError&) {
  }
  return false;
}

const TFormulaValue& TArrayRecord::Calculate(TWorkbookInfo& info, TCalcState& calcState, uint32_t generation) {
  if (IsCalculated(generation)) {
    // A kept result must raise the flag again, or the caller would learn of the missing evaluator
    // only on the first call.
    if (calledFunctionWithoutEvaluator_) calcState.CalledFunctionWithoutEvaluator = true;
    return result_;
  }
  TFormulaValue result;
  const bool calledBefore = calcState.CalledFunctionWithoutEvaluator;
  // Cleared so that the flag afterwards tells about this formula alone; the caller's earlier value
  // is merged back below. If it was set before and this formula does not set it, the record keeps
  // false and the state ends true.
  calcState.CalledFunctionWithoutEvaluator = false;
  if (!readable_) {
    // Bytes the engine could not read: the cells keep the results they were read with.
    result.SetError(kErrorNA);
    calcState.CalledFunctionWithoutEvaluator = true;
  } else {
    try {
      tokens_.Evaluate(info, calcState, 0, result);
    } catch (const EMathError&) {
      result.SetError(kErrorNum);
    } catch (const EVexiloException&) {  // the engine's error: the formula's; any other passes as it is
      result.SetError(kErrorNA);
    }
  }
  calledFunctionWithoutEvaluator_ = calcState.CalledFunctionWithoutEvaluator;
  calcState.CalledFunctionWithoutEvaluator = calledBefore || calledFunctionWithoutEvaluator_;
  // An abandoned recalculation hands out its value without marking it calculated for this
  // generation, so it does not pass for a finished result.
  if (calcState.Recalc != nullptr && calcState.Recalc->Abandoned()) return result_ = result;
  result_ = std::move(result);
  calculated_ = true;
  calculatedGeneration_ = generation;
  return result_;
}

// A one-row result repeats down the block and a one-column result repeats across it. For the
// single row {1, 2, 3}, offset (2, 1) reads row 0 and gives 2, while offset (0, 3) lies outside
// and gives #N/A.
TSingleFormulaValue ArrayResultElement(const TFormulaValue& result, int32_t rowOffset, int32_t colOffset) {
  if (rowOffset < 0 || colOffset < 0) return TSingleFormulaValue::CreateError(kErrorNA);
  if (!result.IsArray()) {
    // A single value fills the whole block.
    return result.ToSingle();
  }
  const TFormulaArrayPtr array = result.ToArray();
  const int32_t rows = int32_t(array->size());
  const int32_t cols = rows > 0 ? int32_t(array->front().size()) : 0;
  if (rows == 1) rowOffset = 0;
  if (cols == 1) colOffset = 0;
  // The row is tested first, so an empty array yields #N/A without being indexed; the column is
  // tested against the length of its own row.
  if (rowOffset >= rows || colOffset >= int32_t((*array)[size_t(rowOffset)].size()))
    return TSingleFormulaValue::CreateError(kErrorNA);
  return (*array)[size_t(rowOffset)][size_t(colOffset)];
}

}  // namespace Vexilo
