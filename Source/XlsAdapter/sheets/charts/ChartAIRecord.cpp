/*
 * Keeps a chart link as field bytes in Data plus, for a readable formula, its tokens in formula_.
 * The constructor parses the bytes and SetDefinition replaces them; the Arrange methods rewrite
 * the tokens as cells, sheets and names change. On saving, WrittenAsRead decides between the bytes
 * as they stand and a fresh conversion of the tokens, and the size methods follow the same choice.
 * bounds_ caches where the formula reaches, so that an insertion elsewhere can be skipped.
 */
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/workbook/FormulaParsingWorkbook.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/charts/ChartRangeFormula.h"
#include "XlsAdapter/sheets/charts/ChartRecordCatalogue.h"

namespace Vexilo {

namespace {

constexpr size_t kFieldBytes = 6;    // link id, reference type, options, number format
constexpr size_t kFormulaStart = 8;  // after cce

// The tokens of the formula bytes, nil when the reader refuses them: such a formula is kept as read.
std::unique_ptr<TParsedTokenList> ReadTokens(const TBytes& data, int32_t length, const INameRecordList* names,
                                             TFunctionCache* cache) {
  try {
    TFormulaConvertBiff8ToInternal converter;
    converter.Names = names;
    TBiff8FormulaTokens read =
        converter.Convert(nullptr, -1, -1, cache, false, false, data, int32_t(kFormulaStart), length);
    // The converter can refuse a formula by this flag or by an exception; both end as nil.
    if (read.Unreadable) return nullptr;
    return std::make_unique<TParsedTokenList>(std::move(read.Tokens));
  } catch (const EVexiloException&) {
    return nullptr;
  } catch (const EPlatformError&) {
    return nullptr;
  }
}

// A chart's formula has no plain names: each reaches its name through an EXTERNSHEET entry of the
// workbook, a sheet-level name through its sheet's, a workbook-level one through the workbook's as
// a whole, as the file format wants. A name the workbook gives no entry for stays plain.
void NamesThroughEntries(TParsedTokenList& list, IFormulaParsingWorkbook& workbook) {
  const INameRecordList* names = workbook.GetNameRecordList();
  if (!names) return;
  // The list is rebuilt from its tokens below, so the text length is carried over by hand.
  const int32_t textLength = list.TextLength;
  std::vector<TTokenPtr> tokens = list.TakeTokens();
  for (TTokenPtr& token : tokens) {
    auto* name = dynamic_cast<TNameToken*>(token.get());
    // A token that already goes through an entry is left alone, and so is an index outside 1 to
    // Count().
    if (!name || dynamic_cast<TNameXToken*>(name) || name->NameIndex < 1 || name->NameIndex > names->Count()) continue;
    // Name tokens count from 1 and the name list from 0, while GetLocalRef counts sheets from 1:
    // index 3 with scope 1 looks up name 2 and asks for sheet 2. A negative scope is a
    // workbook-level name.
    const int32_t scope = names->GetNameSheet(name->NameIndex - 1);
    const int32_t entry = scope >= 0 ? workbook.GetLocalRef(scope + 1) : workbook.GetWorkbookRef();
    if (entry < 0) continue;
    constexpr int32_t kName = 0x03, kNameX = 0x19;  // the ids without their class bits
    // The subtraction keeps the class bits: 0x23 becomes 0x39 and 0x43 becomes 0x59. The new token
    // is built before reset destroys the old one that name points to.
    token.reset(new TNameXToken(name->TokenId - kName + kNameX, name->NameIndex, entry));
  }
  list = TParsedTokenList(std::move(tokens));
  list.TextLength = textLength;
}

}  // namespace

std::unique_ptr<TChartBaseRecord> CreateSeriesTextRecord(std::u16string_view text) {
  // The count is stored in one byte, so 255 UTF-16 units is the most it can hold.
  if (text.size() > 255) RaiseXlsError(XlsErr::InvalidString);
  TBytes data{0, 0, uint8_t(text.size()), 1};
  for (char16_t c : text) data.insert(data.end(), {uint8_t(c), uint8_t(c >> 8)});
  return NewChartRecord(kChartSeriesTextRecordId, std::move(data), {});
}

std::u16string GetSeriesText(const TxBaseRecord& record) {
  const TBytes& d = record.Data;
  if (d.size() < 4) return {};
  const size_t count = d[2];
  const bool wide = d[3] & 1;
  std::u16string text;
  // Stops at the stored count or at the end of the data, whichever comes first: a count of 5 with
  // wide characters in 10 bytes reads at 4, 6 and 8 and gives three.
  for (size_t i = 0, at = 4; i < count && at + (wide ? 2 : 1) <= d.size(); ++i, at += wide ? 2 : 1)
    text.push_back(wide ? char16_t(GetUInt16At(d, at)) : char16_t(d[at]));
  return text;
}

TChartAIRecord::TChartAIRecord(int32_t id, TBytes data, const INameRecordList* names, TFunctionCache* cache)
    : TChartBaseRecord(id, std::move(data)) {
  // Each early return here leaves formula_ unset and Data whole, so the record is written back
  // from its bytes.
  if (Data.size() < kFormulaStart) return;
  const int32_t length = GetUInt16At(Data, kFieldBytes);
  if (length == 0 || kFormulaStart + size_t(length) > Data.size()) return;
  formula_.Tokens = ReadTokens(Data, length, names, cache);
  if (!formula_.Tokens) return;
  // Takes all that follows cce, extra data included. With cce 7 in 20 bytes, Stored has 12 bytes,
  // of which StoredTokenLength marks the first 7 as tokens.
  formula_.Stored.assign(Data.begin() + kFormulaStart, Data.end());
  formula_.StoredTokenLength = length;
}

// bounds_ starts as nil in the copy; the next insertion or move computes it.
TChartAIRecord::TChartAIRecord(const TChartAIRecord& other) : TChartBaseRecord(other), formula_(other.formula_) {}

std::unique_ptr<TChartAIRecord> TChartAIRecord::CreateNew(IFormulaParsingWorkbook* workbook, int32_t linkId,
                                                          std::u16string_view definition, const TChartCachePtr& cache) {
  // Eight zero bytes mean no reference and cce 0, so the constructor returns before it would use
  // the nil names and cache.
  TBytes data(kFormulaStart, 0);
  data[0] = uint8_t(linkId);
  auto record = std::make_unique<TChartAIRecord>(kChartAIRecordId, std::move(data), nullptr, nullptr);
  record->SetDefinition(workbook, definition, cache);
  return record;
}

void TChartAIRecord::SetByte(size_t offset, uint8_t value) {
  if (Data.size() < kFormulaStart) Data.resize(kFormulaStart, 0);
  Data[offset] = value;
}

void TChartAIRecord::SetDefinition(IFormulaParsingWorkbook* workbook, std::u16string_view text,
                                   const TChartCachePtr& cache) {
  // Runs backwards because a deletion shifts the records after it.
  if (TChartRecordList* children = Children())
    for (int32_t i = children->Count() - 1; i >= 0; --i)
      if (children->GetItem(i)->GetId() == kChartSeriesTextRecordId) children->Delete(i);
  // The bytes as read go: the record is written from its fields and formula from now on.
  formula_ = TKeptFormula();
  bounds_.reset();
  Continue.reset();
  // The link becomes a valid empty one first, and the type turns to 1 or 2 only after the new
  // content is in place. If the text is too long or the parser raises, type 0 with cce 0 remains.
  SetByte(1, 0);
  Data.resize(kFormulaStart);
  PutUInt16At(Data, kFieldBytes, 0);
  if (text.empty()) return;
  if (text[0] != u'=') {
    // Created before the child list is touched, so text that is too long raises without adding a
    // child.
    std::unique_ptr<TChartBaseRecord> literal = CreateSeriesTextRecord(text);
    CreateChildList(cache).Add(std::move(literal));
    SetByte(1, 1);
    return;
  }
  TFormulaConvertTextToInternal parser(workbook, workbook ? workbook->GetActiveSheet() : -1, text);
  if (workbook) parser.SetSheetMode(workbook->GetSheetName(workbook->GetActiveSheet()));
  parser.SetFormulaClass(1);  // a link refers to cells: its references keep their reference class
  parser.Parse();
  formula_.Tokens = parser.GetParsedTokens();
  if (workbook) NamesThroughEntries(*formula_.Tokens, *workbook);
  SetByte(1, 2);
}

namespace {

const TxBaseRecord* LastSeriesText(const TChartRecordList* list) {
  return list ? dynamic_cast<const TxBaseRecord*>(list->Last(kChartSeriesTextRecordId)) : nullptr;
}

}  // namespace

std::u16string TChartAIRecord::GetFormulaText(const IFormulaTextGlobals* globals, const TChartRecordList* list) const {
  if (ReferenceType() == 1) {
    // With no list given, the link's own children are searched; GetValues has no such fallback.
    const TxBaseRecord* text = LastSeriesText(list ? list : Children());
    return text ? GetSeriesText(*text) : std::u16string();
  }
  // A formula kept only as bytes has no tokens to print and gives empty text, like a link without
  // a definition.
  if (ReferenceType() != 2 || !formula_.IsSet()) return {};
  TFormulaTextOptions options;
  options.Globals = globals;
  return TokensToFormulaText(*formula_.Tokens, 0, 0, options);
}

void TChartAIRecord::GetValues(TExcelFile& workbook, std::vector<TCellValue>& values,
                               std::vector<std::u16string>* formats, const TChartRecordList* list, int32_t sheet) const {
  // Cleared ahead of the early returns, so the caller never sees values from a previous call.
  values.clear();
  if (formats) formats->clear();
  if (ReferenceType() == 1) {
    if (const TxBaseRecord* text = LastSeriesText(list)) values.push_back(TCellValue::CreateString(GetSeriesText(*text)));
    return;
  }
  if (ReferenceType() != 2 || !formula_.IsSet()) return;
  bool alongRows = true;
  EvaluateChartRangeFormula(*formula_.Tokens, workbook, sheet, values, alongRows, false, formats);
}

// The four field readers give 0 when the record is too short to hold their field.
int32_t TChartAIRecord::LinkId() const { return Data.size() > 0 ? Data[0] : 0; }
int32_t TChartAIRecord::ReferenceType() const { return Data.size() > 1 ? Data[1] : 0; }
int32_t TChartAIRecord::Options() const { return Data.size() >= 4 ? GetUInt16At(Data, 2) : 0; }
int32_t TChartAIRecord::NumberFormatIndex() const { return Data.size() >= 6 ? GetUInt16At(Data, 4) : 0; }

// Without tokens, Data is all there is to write. With tokens, the bytes count only while Stored
// has them; after SetDefinition it is empty and the tokens must be converted.
bool TChartAIRecord::WrittenAsRead() const { return !formula_.IsSet() || !formula_.Stored.empty(); }

void TChartAIRecord::AddContinue(std::unique_ptr<TContinueRecord> record) {
  // Dropping the formula makes WrittenAsRead true and turns the Arrange methods that rewrite
  // references into no-ops for this record.
  TChartBaseRecord::AddContinue(std::move(record));
  // A formula split over a CONTINUE record is kept as its bytes.
  formula_ = TKeptFormula();
}

TBytes TChartAIRecord::FormulaBytes(const INameRecordList* names) const {
  // cce counts the tokens alone, while Data may go on with their extra data, so the two lengths
  // can differ.
  TBiff8FormulaBytes converted = ConvertTokensToBiff8(names, *formula_.Tokens, TFormulaKind::Chart);
  TBytes bytes = UInt16ToBytes(uint16_t(converted.TokenLength));
  bytes.insert(bytes.end(), converted.Data.begin(), converted.Data.end());
  return bytes;
}

void TChartAIRecord::SaveOwnToStream(IDataStream& stream, TSaveData* saveData) const {
  if (WrittenAsRead()) return TChartBaseRecord::SaveOwnToStream(stream, saveData);
  // Only the six field bytes come from Data. Its own cce is not used, as SetDefinition leaves it
  // at 0; FormulaBytes supplies the real one.
  TBytes bytes(Data.begin(), Data.begin() + kFieldBytes);
  const TBytes formula = FormulaBytes(saveData ? saveData->Names : nullptr);
  bytes.insert(bytes.end(), formula.begin(), formula.end());
  SaveDataToStream(stream, bytes);
}

int64_t TChartAIRecord::OwnSize() const {
  // The 4 is the record header, two bytes of id and two of length.
  return WrittenAsRead() ? TxBaseRecord::TotalSize() : OwnSizeNoHeaders() + 4;
}

int64_t TChartAIRecord::OwnSizeNoHeaders() const {
  if (WrittenAsRead()) return TxBaseRecord::TotalSizeNoHeaders();
  // Converts the whole formula at each call. Tokens of 7 bytes without extra data give 6 + 2 + 7 =
  // 15, or 19 with the header. It must agree with what SaveOwnToStream writes.
  return int64_t(kFieldBytes + FormulaBytes(nullptr).size());
}

std::unique_ptr<TChartBaseRecord> TChartAIRecord::CopyRecord(const TSheetInfo* sheetInfo) const {
  // The index is patched in the copy's Data, which serves both ways of writing, since the field
  // bytes come from there in either case. The test makes sure bytes 4 and 5 exist.
  auto copy = std::make_unique<TChartAIRecord>(*this);
  // The link's own number format, in another workbook under that workbook's index.
  if (Data.size() >= kFieldBytes) CopyNumberFormatIndex(copy->Data, 4, sheetInfo);
  return copy;
}

void TChartAIRecord::ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) {
  if (!formula_.IsSet()) return;
  // Old bounds would describe the references before the shift and could make ArrangeInsertRange
  // skip a change that does reach them.
  bounds_.reset();
  formula_.Change([&](TParsedTokenList& tokens) {
    TReferenceCopy copy;
    copy.RowOffset = rowOffset;
    copy.ColOffset = colOffset;
    copy.CopiedRange = true;
    // The copied range given is the whole grid, so no reference falls outside it by its position.
    OffsetTokensForCopy(tokens, TXlsCellRange::Create(0, 0, TCellList::MaxRow, TCellList::MaxCol), copy,
                        RewriteContextAt(-1, -1, true, nullptr));
  });
}

void TChartAIRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                        const IChangedSheetTest* sheets) {
  if (!formula_.IsSet()) return;
  // The chart's formulas reach cells only through 3-D references: they have no sheet of their own.
  if (bounds_ && sheets &&
      bounds_->IsUnaffectedBy(range, sheets->ChangedSheetIndex(), -1, rowCount == 0, colCount == 0))
    return;
  // The rewrite refills the cleared bounds through the context, ready for the test above at the
  // next insertion.
  if (!bounds_) bounds_ = std::make_unique<TFormulaBounds>();
  bounds_->Clear();
  formula_.Change([&](TParsedTokenList& tokens) {
    InsertRowsColsInTokens(tokens, range, rowCount, colCount, RewriteContextAt(-1, -1, false, sheets, bounds_.get()));
  });
}

void TChartAIRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                      const IChangedSheetTest* sheets) {
  if (!formula_.IsSet()) return;
  // A move is not skipped on known bounds, but it recomputes them so that a later insertion is
  // tested against the moved references.
  if (!bounds_) bounds_ = std::make_unique<TFormulaBounds>();
  bounds_->Clear();
  formula_.Change([&](TParsedTokenList& tokens) {
    MoveRangeInTokens(tokens, range, newRow, newCol, RewriteContextAt(-1, -1, false, sheets, bounds_.get()));
  });
}

void TChartAIRecord::ArrangeCopySheet(ISheetCopyTargets& targets) {
  if (!formula_.IsSet()) return;
  // The sheet references are about to change, so bounds computed with the old ones no longer hold.
  bounds_.reset();
  formula_.Change([&](TParsedTokenList& tokens) { UpdateSheetRefsInTokens(tokens, targets); });
}

void TChartAIRecord::ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) {
  if (formula_.IsSet()) {
    formula_.Change([&](TParsedTokenList& tokens) { UpdateNameRefsForDeletedRanges(tokens, deleted, books); });
    return;
  }
  // Formula bytes the engine cannot read may use any name: every name counts as used.
  if (!deleted.Applied && ReferenceType() == 2 && Data.size() > kFormulaStart)
    for (int32_t i = 0; i < deleted.Count(); ++i) deleted.MarkDeleted(i);
}

// Answers from the tokens, so a formula kept only as bytes gives false.
bool TChartAIRecord::HasExternRefs() const { return formula_.IsSet() && HasSheetRefTokens(*formula_.Tokens, false); }

}  // namespace Vexilo
