/*
 * Keeps a sheet's data-validation rules: the settings, two formulas and the ranges they apply to.
 * Rules arrive from the file through the record classes at the end, or through SetValidation,
 * which builds a rule, clears the block and then joins an equal rule or adds a new one. Saving
 * first asks the rules how many records they need, because the list's header states the total, and
 * then lets them write. A rule with TooLongForBinary set stays in memory but writes a report
 * instead of records, so the counting, sizing and writing methods all test it.
 */
#include "XlsAdapter/sheets/DataValidation.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/FormulaParsingWorkbook.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// The IME mode is kept in Open XML's numbering, where "off" is 1 and "on" 2; the DV field has them
// the other way round. Every other mode has the same number in both.
int32_t SwapOnOff(int32_t mode) { return mode == 1 ? 2 : mode == 2 ? 1 : mode; }

// A text of the rule: on file an empty one is one zero character.
std::u16string ReadRuleText(TRecordReader& reader) {
  std::u16string text = reader.ReadString(2);
  return text == std::u16string(1, u'\0') ? std::u16string() : text;
}

void AppendRuleText(TBytes& out, const std::u16string& text, int32_t limit) {
  // The limit counts UTF-16 units and cuts the text silently. It is a parameter because titles and
  // messages have limits of their own.
  const std::u16string written = text.empty() ? std::u16string(1, u'\0') : text.substr(0, size_t(limit));
  const std::vector<uint8_t> bytes = Biff8StringBytes(written);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The formula's length and kept word, then its tokens and the extra data after them: the position
// moves past both, so the next formula is read where it starts.
void ReadFormula(TRecordReader& reader, TKeptFormula& formula) {
  const uint16_t length = reader.ReadUInt16();
  formula.Extra = reader.ReadUInt16();
  // The kept word has been stored by now, so it is written back even for a formula without tokens.
  if (length == 0) return;
  reader.Skip(formula.Read(reader.Body(), reader.Position(), length));
}

void AppendFormula(TBytes& out, const TKeptFormula& formula, bool report, std::u16string_view range) {
  // The description is filled in just for a real save, not when the bytes are built to be
  // measured.
  const TBiff8FormulaBytes bytes = formula.Biff8(TFormulaKind::Validation, report ? u"data validation" : u"", range);
  // The length counts the tokens alone, so the extra data that may follow them is not included in
  // it.
  AppendUInt16(out, uint16_t(bytes.TokenLength));
  AppendUInt16(out, formula.Extra);
  out.insert(out.end(), bytes.Data.begin(), bytes.Data.end());
}

// What a type and operator need: a first formula for every type but "any value", a second one for
// "between" and "not between" of the comparing types.
void CheckFormulas(const TDataValidation& rule) {
  // For example, type 1 with condition 0 and a first formula alone raises the second error, while
  // with condition 2 it passes. Types 3 and 7 need no second formula whatever the condition.
  if (!rule.FirstFormula.IsSet() && rule.DataType != 0) RaiseXlsError(XlsErr::ValidationFormula1Null);
  if (!rule.SecondFormula.IsSet() && rule.DataType != 0 && rule.DataType != 3 && rule.DataType != 7 &&
      (rule.Condition == 0 || rule.Condition == 1))
    RaiseXlsError(XlsErr::ValidationFormula2Null);
}

}  // namespace

std::unique_ptr<TParsedTokenList> ParseRuleFormula(const std::u16string& text, IFormulaParsingWorkbook* workbook,
                                                   bool relative, int32_t baseRow, int32_t baseCol) {
  // A null result stands for "no formula" and leaves the kept formula unset, which CheckFormulas
  // tests.
  if (text.empty()) return nullptr;
  TFormulaConvertTextToInternal parser(workbook, workbook ? workbook->GetActiveSheet() : -1, text);
  if (relative) {
    parser.SetExternalNameMode();
    // A negative base row or column means there is no base cell, and the references are then
    // parsed without relative mode. The modes have to be set before Parse runs.
    if (baseRow >= 0 && baseCol >= 0) {
      parser.SetRelativeMode(true);
      parser.SetBaseCell(baseRow, baseCol);
    }
  }
  parser.Parse();
  // A rule read from a file that names a table keeps its text until the workbook's tables are read,
  // as a cell formula naming one does: then its table references become tokens.
  if (relative && parser.MetTableReference) return KeptTextFormula(text.starts_with(u'=') ? text.substr(1) : text);
  return parser.GetParsedTokens();
}

// ---- TDataValidation

TDataValidation::TDataValidation() {
  // The other methods use the range list without a null check, so a rule has one from the start.
  RangeValuesList = std::make_unique<TRangeValuesList>(RangesPerRecord, true, true);
}

// LoadFromStream starts with this, and ReadFormula relies on it: for a zero length it leaves the
// tokens as they are.
void TDataValidation::Clear() {
  RangeValuesList->Clear();
  DataType = Condition = 0;
  FirstFormula = TKeptFormula();
  SecondFormula = TKeptFormula();
  AllowBlank = InCellDropDown = ExplicitList = ShowErrorBox = ShowInputBox = false;
  ErrorTitle.clear(), ErrorText.clear(), InputTitle.clear(), InputText.clear();
  ErrorIcon = 2;
  ImeMode = 0;
}

void TDataValidation::LoadFromStream(const TxBaseRecord& record) {
  Clear();
  TRecordReader reader(record.Data);
  // Body packs the same bits, so a change to one has to be made in the other. As an example,
  // 0x00100101 reads as type 1, empty cells allowed, drop-down shown and condition 1.
  const uint32_t flags = reader.ReadUInt32();
  DataType = int32_t(flags & 0x0F);
  ErrorIcon = int32_t(flags >> 4 & 0x07);
  ExplicitList = flags >> 7 & 1;
  AllowBlank = flags >> 8 & 1;
  // The file's bit says that the drop-down is hidden, so it is turned round here and again in
  // Body.
  InCellDropDown = !(flags >> 9 & 1);
  ImeMode = SwapOnOff(int32_t(flags >> 10 & 0xFF));
  ShowInputBox = flags >> 18 & 1;
  ShowErrorBox = flags >> 19 & 1;
  Condition = int32_t(flags >> 20 & 0x0F);
  // The order is both titles and then both texts, with the input box ahead of the error box each
  // time.
  InputTitle = ReadRuleText(reader);
  ErrorTitle = ReadRuleText(reader);
  InputText = ReadRuleText(reader);
  ErrorText = ReadRuleText(reader);
  ReadFormula(reader, FirstFormula);
  ReadFormula(reader, SecondFormula);
  // The ranges follow the second formula, so their start is known once everything before them has
  // been read.
  RangeValuesList->Load(record, int64_t(reader.Position()));
}

// The clone gets the settings and formulas and starts with an empty range list. A setting added to
// the class needs a line here, and one in SameRule if it makes rules differ.
std::unique_ptr<TRangeEntry> TDataValidation::Clone() const {
  auto copy = std::make_unique<TDataValidation>();
  copy->DataType = DataType, copy->Condition = Condition;
  copy->FirstFormula = FirstFormula, copy->SecondFormula = SecondFormula;
  copy->AllowBlank = AllowBlank, copy->InCellDropDown = InCellDropDown, copy->ExplicitList = ExplicitList;
  copy->ShowErrorBox = ShowErrorBox, copy->ErrorTitle = ErrorTitle, copy->ErrorText = ErrorText;
  copy->ShowInputBox = ShowInputBox, copy->InputTitle = InputTitle, copy->InputText = InputText;
  copy->ErrorIcon = ErrorIcon, copy->ImeMode = ImeMode;
  copy->TooLongForBinary = TooLongForBinary;
  return copy;
}

// Builds the part of the record that stands before the ranges and is repeated in all records of
// one rule.
TBytes TDataValidation::Body(bool report) const {
  // A rule lacking a needed formula raises here, before any of its bytes reach the stream. The
  // size methods call Body too, so they raise as well.
  CheckFormulas(*this);
  uint32_t flags = uint32_t(DataType & 0x0F) | uint32_t(ErrorIcon & 0x07) << 4 | uint32_t(ExplicitList) << 7 |
                   uint32_t(AllowBlank) << 8 | uint32_t(!InCellDropDown) << 9 |
                   uint32_t(SwapOnOff(ImeMode) & 0xFF) << 10 | uint32_t(ShowInputBox) << 18 |
                   uint32_t(ShowErrorBox) << 19 | uint32_t(Condition & 0x0F) << 20;
  TBytes body;
  AppendUInt32(body, flags);
  AppendRuleText(body, InputTitle, MaxValidationPromptTitleLength());
  AppendRuleText(body, ErrorTitle, MaxValidationErrorTitleLength());
  AppendRuleText(body, InputText, MaxValidationPromptTextLength());
  AppendRuleText(body, ErrorText, MaxValidationErrorTextLength());
  // The first range tells the reader of a report which rule is meant.
  const std::u16string range = report && RangeValuesList->Count() > 0 ? RangeValuesList->GetItem(0)->A1Text() : u"";
  AppendFormula(body, FirstFormula, report, range);
  AppendFormula(body, SecondFormula, report, range);
  return body;
}

// Has to agree with WriteRecords on what gets written, since the list's header promises this
// number of records. A rule without ranges in the saved block, or one that is left out, counts as
// none.
int32_t TDataValidation::RecordCount(const TXlsCellRange* cellRange) const {
  if (!TooLongForBinary.empty()) return 0;
  const int32_t count = cellRange ? RangeValuesList->CountRangeRecords(*cellRange) : RangeValuesList->Count();
  return count == 0 ? 0 : RangeValuesList->RepeatCountR(count);
}

void TDataValidation::WriteRecords(IDataStream& stream, const TXlsCellRange* cellRange) const {
  const int32_t count = cellRange ? RangeValuesList->CountRangeRecords(*cellRange) : RangeValuesList->Count();
  // This comes before the test for a rule that is too long, so such a rule is not reported when
  // none of its ranges are being saved.
  if (count == 0) return;
  if (!TooLongForBinary.empty()) {
    // The count above is not zero, so there is a first range to name. One that starts at
    // zero-based row 4 and column 1 is named B5.
    const TXlsCellRange first = GetRanges(true).front();
    ReportLeftOut(std::make_unique<TXlsValidationLeftOut>(
        TooLongForBinary, ColumnLetters(first.Left) + IntToString(first.Top), SavingSheetName()));
    return;
  }
  // The ranges may need several records. They share this one body, and record k carries its own
  // part of the ranges.
  const TBytes body = Body(true);
  for (int32_t k = 0; k < RangeValuesList->RepeatCountR(count); ++k) {
    stream.WriteHeader(kDVRecordId, uint16_t(RangeValuesList->RecordSizeR(k, count, int32_t(body.size()))));
    stream.WriteMem(body, int64_t(body.size()));
    if (cellRange) RangeValuesList->SaveRangeToStreamR(stream, nullptr, *cellRange, count, k);
    else RangeValuesList->SaveToStreamR(stream, nullptr, k);
  }
}

void TDataValidation::SaveToStream(IDataStream& stream, TSaveData*) const { WriteRecords(stream, nullptr); }

void TDataValidation::SaveRangeToStream(IDataStream& stream, TSaveData*, const TXlsCellRange& cellRange) const {
  WriteRecords(stream, &cellRange);
}

int64_t TDataValidation::TotalSize() const {
  if (!TooLongForBinary.empty()) return 0;
  const int32_t count = RangeValuesList->Count();
  // The settings and formulas are built in full just to learn their length, so this costs about as
  // much as writing them.
  return count == 0 ? 0 : RangeValuesList->TotalSizeR(count, int32_t(Body().size()));
}

int64_t TDataValidation::TotalRangeSize(const TXlsCellRange& cellRange) const {
  if (!TooLongForBinary.empty()) return 0;
  const int32_t count = RangeValuesList->CountRangeRecords(cellRange);
  return count == 0 ? 0 : RangeValuesList->TotalSizeR(count, int32_t(Body().size()));
}

void TDataValidation::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                                         int32_t colCount) {
  TRangeEntry::ArrangeInsertRange(range, rowCount, sheetInfo, colCount);
  // The base class has dealt with the ranges. The formulas need the same insertion, or their
  // references would go on naming the old places of the cells that moved.
  for (TKeptFormula* formula : {&FirstFormula, &SecondFormula})
    formula->Change([&](TParsedTokenList& tokens) {
      InsertRowsColsInTokens(tokens, range, -1, -1, rowCount, colCount, true, nullptr);
    });
}

void TDataValidation::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                                         int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                                         int32_t destCol) {
  TRangeEntry::InsertAndCopyRange(sourceRange, destRow, sheetInfo, insertMode, copyMode, colCount, rowCount, destCol);
  // In copy mode 2 the rule is not extended to the destination.
  if (copyMode == 2) return;
  // The call needs a range to pass along; its value is not used afterwards.
  TXlsCellRange bounds = TXlsCellRange::CreateNull();
  RangeValuesList->InsertAndCopyRange(sourceRange, destRow, bounds, colCount, rowCount, destCol);
}

void TDataValidation::MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo,
                                int32_t destCol) {
  TRangeEntry::MoveRange(range, destRow, sheetInfo, destCol);
  // A move may touch the cells that the formulas refer to even when it touches none of the rule's
  // own, so both formulas are adjusted in any case.
  for (TKeptFormula* formula : {&FirstFormula, &SecondFormula})
    formula->Change([&](TParsedTokenList& tokens) {
      MoveRangeInTokens(tokens, range, -1, -1, destRow, destCol, true, nullptr);
    });
}

// Takes zero-based positions, as the list stores them, and does not check for overlap with ranges
// already there.
void TDataValidation::AddRange(const TXlsCellRange& range) {
  RangeValuesList->Add(std::make_unique<TExcelRange>(range.Top, range.Left, range.Bottom, range.Right));
}

// The row and column are zero-based, but the range given back is one-based. A stored range of rows
// 4 to 9 in column 1, asked for row 6 and column 1, comes back as rows 5 to 10 in column 2. The
// search runs backwards, so the range added last wins where ranges overlap.
bool TDataValidation::FindRange(int32_t row, int32_t col, TXlsCellRange& range) const {
  for (int32_t i = RangeValuesList->Count() - 1; i >= 0; --i) {
    const TExcelRange& r = *RangeValuesList->GetItem(i);
    if (r.R1 <= row && row <= r.R2 && r.C1 <= col && col <= r.C2) {
      range = TXlsCellRange::Create(r.R1 + 1, r.C1 + 1, r.R2 + 1, r.C2 + 1);
      return true;
    }
  }
  // A miss resets the caller's range, so it does not keep an earlier answer.
  range = TXlsCellRange::CreateNull();
  return false;
}

std::vector<TXlsCellRange> TDataValidation::GetRanges(bool oneBased) const {
  std::vector<TXlsCellRange> ranges;
  const int32_t shift = oneBased ? 1 : 0;
  for (int32_t i = 0; i < RangeValuesList->Count(); ++i) {
    const TExcelRange& r = *RangeValuesList->GetItem(i);
    ranges.push_back(TXlsCellRange::Create(r.R1 + shift, r.C1 + shift, r.R2 + shift, r.C2 + shift));
  }
  return ranges;
}

// The ranges are left out of the comparison on purpose of use: SetValidation looks for a rule that
// can take another block, and its ranges naturally differ.
bool TDataValidation::SameRule(const TDataValidation& o) const {
  return DataType == o.DataType && Condition == o.Condition && AllowBlank == o.AllowBlank &&
         InCellDropDown == o.InCellDropDown && ExplicitList == o.ExplicitList && ErrorIcon == o.ErrorIcon &&
         ImeMode == o.ImeMode && ShowErrorBox == o.ShowErrorBox && ErrorTitle == o.ErrorTitle &&
         ErrorText == o.ErrorText && ShowInputBox == o.ShowInputBox && InputTitle == o.InputTitle &&
         InputText == o.InputText && FirstFormula.SameAs(o.FirstFormula) &&
         SecondFormula.SameAs(o.SecondFormula);
}

void TDataValidation::GetInfo(const TFormulaTextOptions& textOptions, bool relative, TDataValidationInfo& info) const {
  info.Init();
  info.ValidationType = DataType;
  info.Condition = Condition;
  info.IgnoreEmptyCells = AllowBlank;
  info.InCellDropDown = InCellDropDown;
  info.ExplicitList = ExplicitList;
  info.ShowErrorBox = ShowErrorBox;
  info.ErrorBoxCaption = ErrorTitle;
  info.ErrorBoxText = ErrorText;
  info.ShowInputBox = ShowInputBox;
  info.InputBoxCaption = InputTitle;
  info.InputBoxText = InputText;
  info.ErrorIcon = ErrorIcon;
  info.ImeMode = ImeMode;
  int32_t row = 0, col = 0;
  // Relative texts are written as seen from the top left corner of the rule's ranges. Without
  // ranges, or when absolute texts are asked for, they are written as seen from the first cell.
  if (!relative || !RangeValuesList->GetTopLeftCorner(row, col)) row = col = 0;
  // A formula that is not set keeps the value Init gave it.
  if (FirstFormula.IsSet()) info.FirstFormula = TokensToFormulaText(*FirstFormula.Tokens, row, col, textOptions);
  if (SecondFormula.IsSet()) info.SecondFormula = TokensToFormulaText(*SecondFormula.Tokens, row, col, textOptions);
}

std::unique_ptr<TDataValidation> CreateDataValidation(const TDataValidationInfo& info,
                                                      IFormulaParsingWorkbook* workbook, bool relative,
                                                      int32_t baseRow, int32_t baseCol) {
  auto rule = std::make_unique<TDataValidation>();
  for (const auto& [text, code] : {std::pair{&info.FirstFormula, XlsErr::ValidationFormula1TooLong},
                                   std::pair{&info.SecondFormula, XlsErr::ValidationFormula2TooLong}}) {
    // A text of 255 characters passes and one of 256 does not. A rule set by the caller is refused
    // at once, while one read in relative mode is kept with the message for the save's report.
    // When both formulas are too long, the first one's message stays.
    if (text->size() < 256 || !rule->TooLongForBinary.empty()) continue;
    if (!relative) RaiseXlsError(code, {*text});
    rule->TooLongForBinary = GetXlsErrorMessage(code, {*text});
  }
  rule->DataType = info.ValidationType;
  rule->Condition = info.Condition;
  rule->AllowBlank = info.IgnoreEmptyCells;
  rule->InCellDropDown = info.InCellDropDown;
  rule->ExplicitList = info.ExplicitList;
  rule->ShowErrorBox = info.ShowErrorBox;
  rule->ErrorTitle = info.ErrorBoxCaption;
  rule->ErrorText = info.ErrorBoxText;
  rule->ShowInputBox = info.ShowInputBox;
  rule->InputTitle = info.InputBoxCaption;
  rule->InputText = info.InputBoxText;
  rule->ErrorIcon = info.ErrorIcon;
  rule->ImeMode = info.ImeMode;
  rule->FirstFormula.Tokens = ParseRuleFormula(info.FirstFormula, workbook, relative, baseRow, baseCol);
  rule->SecondFormula.Tokens = ParseRuleFormula(info.SecondFormula, workbook, relative, baseRow, baseCol);
  // In relative mode a missing formula does not stop the rule from being made; the same check then
  // waits until Body builds its record.
  if (!relative) CheckFormulas(*rule);
  return rule;
}

// ---- TDataValidationList

TDataValidation& TDataValidationList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return *rules_[size_t(index)];
}

int32_t TDataValidationList::Add(std::unique_ptr<TDataValidation> rule) {
  rules_.push_back(std::move(rule));
  return Count() - 1;
}

// Keeps the rules before the given index. An index outside the list, the count itself included,
// changes nothing.
void TDataValidationList::RemoveFrom(int32_t first) {
  if (first >= 0 && first < Count()) rules_.erase(rules_.begin() + first, rules_.end());
}

void TDataValidationList::Clear() {
  rules_.clear();
  DValData.reset();
}

void TDataValidationList::ClearObjectId() {
  // The object id sits at byte 10, and 0xFFFFFFFF stands for no object, as in a header made by
  // EnsureDValData.
  if (DValData) PutUInt32At(*DValData, 10, 0xFFFFFFFF);
}

void TDataValidationList::CopyFrom(const TDataValidationList& other, const TSheetInfo* sheetInfo) {
  // Copying a list into itself would add to the vector while the loop below walks it.
  if (&other == this) RaiseXlsError(XlsErr::InternalError);
  // The header is replaced, while the copied rules are added after those already here.
  DValData = other.DValData;
  for (const auto& rule : other.rules_)
    rules_.emplace_back(static_cast<TDataValidation*>(TRangeEntry::CopyTo(rule.get(), sheetInfo).release()));
}

void TDataValidationList::RemoveEmpty() {
  // Goes backwards so that erasing a rule does not shift the ones still to be looked at.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (rules_[size_t(i)]->IsEmpty()) rules_.erase(rules_.begin() + i);
}

void TDataValidationList::SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* cellRange) const {
  // DVAL counts the DV records that follow, which a rule with many ranges repeats.
  int32_t records = 0;
  for (const auto& rule : rules_) records += rule->RecordCount(cellRange);
  // Without records the header is left out too, even when one was kept from the file.
  if (records > 0) {
    // With no kept header the block is zeros with no object id, the same as EnsureDValData makes.
    std::array<uint8_t, DValDataSize> data{};
    if (DValData) data = *DValData;
    else PutUInt32At(data, 10, 0xFFFFFFFF);
    stream.WriteHeader(kDValRecordId, DValDataSize + 4);
    stream.WriteMem(data, DValDataSize);
    stream.Write32(uint32_t(records));
  }
  // A rule left out writes nothing but its report, also when no other rule is written.
  for (const auto& rule : rules_)
    cellRange ? rule->SaveRangeToStream(stream, saveData, *cellRange) : rule->SaveToStream(stream, saveData);
}

int64_t TDataValidationList::TotalSize(const TXlsCellRange* cellRange) const {
  int64_t size = 0;
  for (const auto& rule : rules_) size += cellRange ? rule->TotalRangeSize(*cellRange) : rule->TotalSize();
  // The rules' sizes are joined by the header record's own: 4 bytes of record header, the fixed
  // block and the 4-byte record count. This has to match what SaveToStream writes, which for no
  // records is nothing.
  return size == 0 ? 0 : size + 4 + DValDataSize + 4;
}

void TDataValidationList::ClearRange(const TXlsCellRange& block, bool dropHeader) {
  bool cut = false;
  // The call stands before the "or" so that it runs for all rules; the other way round, the first
  // cut would stop the rest from being cleared.
  for (const auto& rule : rules_) cut = rule->ClearRange(block) || cut;
  if (cut) RemoveEmpty();
  // The header goes when no rules are left, whether or not this call removed any.
  if (dropHeader && rules_.empty()) DValData.reset();
}

void TDataValidationList::SetValidation(const TXlsCellRange& block, const TDataValidationInfo& info,
                                        IFormulaParsingWorkbook* workbook, int32_t baseRow, int32_t baseCol,
                                        bool relative, bool dropHeader) {
  // The rule is built before anything is cleared, so a formula that cannot be accepted raises
  // while the sheet's rules are still untouched.
  std::unique_ptr<TDataValidation> rule = CreateDataValidation(info, workbook, relative, baseRow, baseCol);
  // Clearing first takes the block away from the rules that held it, so its cells do not end up
  // under two rules.
  ClearRange(block, dropHeader);
  for (const auto& existing : rules_)
    if (existing->SameRule(*rule)) return existing->AddRange(block);
  // Comes after the clearing, which may just have dropped the header.
  EnsureDValData();
  rules_.push_back(std::move(rule));
  rules_.back()->AddRange(block);
}

bool TDataValidationList::GetValidationAt(int32_t row, int32_t col, const TFormulaTextOptions& textOptions,
                                          bool relative, TDataValidationInfo& info, TXlsCellRange& range) const {
  // Rules are asked in list order and the first one holding the cell answers. The position is
  // zero-based and the range given back one-based, as in FindRange.
  for (const auto& rule : rules_)
    if (rule->FindRange(row, col, range)) {
      rule->GetInfo(textOptions, relative, info);
      return true;
    }
  info.Init();
  range = TXlsCellRange::CreateNull();
  return false;
}

void TDataValidationList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow,
                                             const TSheetInfo* sheetInfo, int32_t insertMode, int32_t copyMode,
                                             int32_t colCount, int32_t rowCount, int32_t destCol) {
  for (const auto& rule : rules_)
    rule->InsertAndCopyRange(sourceRange, destRow, sheetInfo, insertMode, copyMode, colCount, rowCount, destCol);
}

void TDataValidationList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                                      int32_t colCount) {
  for (const auto& rule : rules_) rule->DeleteRange(range, rowCount, sheetInfo, colCount);
  // A deletion can take a rule's last range, and a rule without ranges applies to nothing.
  RemoveEmpty();
}

void TDataValidationList::MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo,
                                    int32_t destCol) {
  for (const auto& rule : rules_) rule->MoveRange(range, destRow, sheetInfo, destCol);
}

// The block holds the option bits at byte 0, the window's left at 2, its top at 6 and the object
// id at 10. Setters call this first because they write into the block; an existing one is kept as
// it is.
void TDataValidationList::EnsureDValData() {
  if (DValData) return;
  DValData.emplace();
  DValData->fill(0);
  PutUInt32At(*DValData, 10, 0xFFFFFFFF);
}

int32_t TDataValidationList::GetWindowLeft() const { return DValData ? int32_t(GetUInt32At(*DValData, 2)) : 0; }
int32_t TDataValidationList::GetWindowTop() const { return DValData ? int32_t(GetUInt32At(*DValData, 6)) : 0; }

namespace {
// The value is taken as 64 bits so that a large one is caught before it is narrowed: 65535 passes
// and 65536 raises.
void CheckWindowPosition(int64_t value) {
  if (value < 0 || value > 65535) RaiseCoreError(VxlErr::ParameterOutOfRange, {u"xyWindow", value, 0, 65535});
}
}  // namespace

void TDataValidationList::SetWindowLeft(int64_t value) {
  // Checked before the header is made, so a refused value does not leave a new header behind.
  CheckWindowPosition(value);
  EnsureDValData();
  PutUInt32At(*DValData, 2, uint32_t(value));
}

void TDataValidationList::SetWindowTop(int64_t value) {
  CheckWindowPosition(value);
  EnsureDValData();
  PutUInt32At(*DValData, 6, uint32_t(value));
}

// The state is the lowest bit of the first byte; a sheet without a header counts as not closed.
bool TDataValidationList::PromptBoxesClosed() const { return DValData && ((*DValData)[0] & 1); }

void TDataValidationList::SetPromptBoxesClosed(bool value) {
  // A header is made even when the value is false. The other bits of the byte are kept.
  EnsureDValData();
  (*DValData)[0] = uint8_t(value ? ((*DValData)[0] | 1) : ((*DValData)[0] & ~1));
}

// ---- the records as read

void TDValRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  // In a section that is not a sheet the record is left to the base class.
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  TRecordReader reader(Data);
  // Takes the fixed block alone. The record count after it is not kept, because SaveToStream
  // counts the records anew.
  const std::span<const uint8_t> data = reader.ReadBytes(TDataValidationList::DValDataSize);
  auto& kept = target->DataValidations.DValData.emplace();
  std::copy(data.begin(), data.end(), kept.begin());
  // The pointer owns this record, and the data read above lies inside it, so the copy has to be
  // done by now and nothing of the record may be used afterwards.
  self.reset();
}

void TDVRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                              TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  auto rule = std::make_unique<TDataValidation>();
  // The rule is read completely before it joins the list, so a record that fails to read does not
  // leave half a rule in the sheet.
  rule->LoadFromStream(*this);
  target->DataValidations.Add(std::move(rule));
  self.reset();
}

}  // namespace Vexilo
