/*
 * Turns a defined name from BIFF8 bytes into fields and formula tokens, adjusts it when sheets,
 * rows or columns change, and writes it back. Reading takes two steps: the constructor parses the
 * fixed fields and the name and parks the remaining bytes in rawTail_, and ReadFormula later
 * converts them into formula_ and the four texts. A non-empty rawTail_ therefore means that
 * formula_ does not hold the definition: edits skip it and NameBody writes the bytes back as they
 * are. Save, the size methods and SaveToStream all build on NameBody, so layout changes belong
 * there and in the constructor together.
 */
#include "XlsAdapter/workbook/NameRecord.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/workbook/References.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

// The fixed fields fill 14 bytes: options 2, shortcut 1, name length 1, formula size 2, reserved
// 2, sheet 2 and four text lengths of 1 each.
constexpr size_t kNameRecordTextOffset = 14;
// The NAME body stores each text length in one byte, so 255 is the largest that fits.
constexpr size_t kMaxTextLength = 255;

// A text stored as an option byte and its characters, with its count elsewhere: nothing when empty.
int64_t UncountedStringSize(std::u16string_view text) {
  // An empty text has no option byte either. Three characters take 1 + 3 = 4 bytes when narrow and
  // 1 + 6 = 7 when wide.
  if (text.empty()) return 0;
  return 1 + int64_t(text.size()) * (IsWideString(text) ? 2 : 1);
}

// Must write exactly the bytes that UncountedStringSize counts, because the callers size the body
// with it beforehand and nothing here checks the end.
void PutUncountedString(TBytes& body, size_t& at, std::u16string_view text) {
  if (text.empty()) return;
  const bool wide = IsWideString(text);
  body[at++] = wide ? 1 : 0;
  for (char16_t c : text) {
    body[at++] = uint8_t(c & 0xFF);
    if (wide) body[at++] = uint8_t(c >> 8);
  }
}

// A text of count characters at position, moving position past it.
std::u16string ReadUncountedString(std::span<const uint8_t> data, size_t& position, int32_t count) {
  std::u16string text;
  int64_t size = 0;
  // size comes back as the bytes the text took, so moving position by it lets the next call start
  // at the following text.
  ReadBiff8String(0, data, int64_t(position), size, text, count, true);
  position += size_t(size);
  return text;
}

void CheckTextLength(std::u16string_view text) {
  if (text.size() > kMaxTextLength) RaiseCoreError(VxlErr::NameTooLong, {int32_t(kMaxTextLength)});
}

uint8_t ShortcutByte(std::u16string_view shortcut) {
  // Only a single ASCII letter is stored; anything else gives 0, which the constructor reads as no
  // shortcut.
  if (shortcut.size() != 1) return 0;
  const char16_t c = shortcut[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ? uint8_t(c) : 0;
}

}  // namespace

TNameRecord::TNameRecord(int32_t id, TBytes body) : RecordId(id) {
  TRecordReader reader(body);
  OptionFlags = reader.ReadUInt16();
  if (const uint8_t shortcut = reader.ReadByte(); shortcut != 0) KeyboardShortcut = std::u16string(1, char16_t(shortcut));
  const uint8_t nameLength = reader.ReadByte();
  rawTokenSize_ = reader.ReadUInt16();
  reader.Skip(2);
  // The file counts sheets from 1 and uses 0 for the workbook: 0 becomes -1 and 3 becomes 2.
  NameSheetIndex = int32_t(reader.ReadUInt16()) - 1;
  for (uint8_t& length : rawTextLengths_) length = reader.ReadByte();
  size_t position = kNameRecordTextOffset;
  // An empty name is stored without an option byte, so reading one here would swallow the first
  // byte of the formula.
  if (nameLength != 0) Name = ReadUncountedString(body, position, nameLength);
  // Bytes after the name are a formula, texts or both. With none left, pending_ stays false and
  // the name simply has an empty formula.
  if (position < body.size()) {
    rawTail_.assign(body.begin() + std::ptrdiff_t(position), body.end());
    pending_ = true;
  }
}

// Copies the raw bytes and pending_ along with the fields, so a copy of an unread or unreadable
// name behaves like its source. A new member must be added to this list by hand, or copies will
// lose it.
TNameRecord::TNameRecord(const TNameRecord& other)
    : TBaseRecord(other),
      RecordId(other.RecordId),
      Name(other.Name),
      OptionFlags(other.OptionFlags),
      KeyboardShortcut(other.KeyboardShortcut),
      NameSheetIndex(other.NameSheetIndex),
      CustomMenu(other.CustomMenu),
      Description(other.Description),
      HelpTopic(other.HelpTopic),
      StatusBar(other.StatusBar),
      Comment(other.Comment),
      AddedForUse(other.AddedForUse),
      formula_(other.formula_.Clone(false, nullptr)),
      rawTail_(other.rawTail_),
      rawTokenSize_(other.rawTokenSize_),
      pending_(other.pending_) {
  // An array member cannot be copied from another array in the initialiser list.
  std::copy(std::begin(other.rawTextLengths_), std::end(other.rawTextLengths_), std::begin(rawTextLengths_));
}

std::unique_ptr<TNameRecord> TNameRecord::CreateFromData(int32_t id, TBytes body, TExcelFile* workbook,
                                                         const INameRecordList* names, TFunctionCache* cache) {
  auto record = std::make_unique<TNameRecord>(id, std::move(body));
  record->ReadFormula(workbook, names, cache);
  return record;
}

// Runs at most once to the end: later calls return on pending_. If the converter throws, pending_
// is still true and the bytes are untouched.
void TNameRecord::ReadFormula(TExcelFile* workbook, const INameRecordList* names, TFunctionCache* cache) {
  if (!pending_) return;
  TFormulaConvertBiff8ToInternal converter;
  converter.Names = names;
  TBiff8FormulaTokens read =
      converter.Convert(workbook, -1, -1, cache, false, true, rawTail_, 0, rawTokenSize_);
  pending_ = false;
  // With pending_ false and rawTail_ filled, FormulaUnreadable turns true, and the four texts stay
  // unread inside those bytes.
  if (read.Unreadable) return;  // rawTail_ stays, texts and all
  formula_ = std::move(read.Tokens);
  // ConsumedLength covers the tokens and their extra data, so it can be larger than rawTokenSize_,
  // which counts the tokens alone. Starting at the latter would read array data as text.
  size_t position = size_t(read.ConsumedLength);
  std::u16string* texts[] = {&CustomMenu, &Description, &HelpTopic, &StatusBar};
  for (int i = 0; i < 4; ++i) {
    // A text of length 0 has no bytes in the file, so position must not move for it. The array
    // order is the order of the file.
    if (position >= rawTail_.size() || rawTextLengths_[i] == 0) continue;
    *texts[i] = ReadUncountedString(rawTail_, position, rawTextLengths_[i]);
  }
  // From here formula_ is the definition; leftover bytes would make NameBody and Rewrite treat the
  // name as unreadable.
  rawTail_.clear();
}

std::unique_ptr<TNameRecord> TNameRecord::CreateNew(TNameRecordFields fields) {
  auto record = std::make_unique<TNameRecord>();
  record->RecordId = fields.RecordId;
  record->Comment = std::move(fields.Comment);
  record->StatusBar = std::move(fields.StatusBar);
  record->HelpTopic = std::move(fields.HelpTopic);
  record->Description = std::move(fields.Description);
  record->CustomMenu = std::move(fields.CustomMenu);
  record->NameSheetIndex = fields.Scope;
  record->KeyboardShortcut = std::move(fields.KeyboardShortcut);
  record->Name = std::move(fields.Name);
  record->OptionFlags = fields.OptionFlags;
  // A null Formula leaves formula_ as the default empty list.
  if (fields.Formula) record->formula_ = std::move(*fields.Formula);
  return record;
}

// A named range on sheet 3 gets scope 2, and one with sheet 0 gets -1, the workbook scope.
std::unique_ptr<TNameRecord> TNameRecord::CreateFromNamedRange(const TXlsNamedRange& range,
                                                               IFormulaParsingWorkbook& workbook) {
  // The named range counts sheets from 1 and gives the workbook scope as 0.
  return CreateNew({.Name = range.Name,
                    .Scope = range.NameSheetIndex - 1,
                    .OptionFlags = uint16_t(range.OptionFlags),
                    .Formula = TXlsNamedRange::ToTokens(range, workbook, 1),
                    .Comment = range.Comment});
}

std::unique_ptr<TNameRecord> CreateEmptyNameRecord(std::u16string name, int32_t scope) {
  return TNameRecord::CreateNew({.Name = std::move(name), .Scope = scope});
}

std::unique_ptr<TNameRecord> CreateMacroFunctionName(std::u16string name, bool unknownFunction) {
  std::unique_ptr<TParsedTokenList> formula;
  if (unknownFunction) {
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(new TErrDataToken(kErrorName));
    formula = std::make_unique<TParsedTokenList>(std::move(tokens));
  }
  // 0x000B is Hidden, Function and Procedure; 0x000E is Function, VbaMacro and Procedure. Both
  // hold the two bits that IsVbaFunction tests.
  const uint16_t options = unknownFunction ? 0x000B : 0x000E;
  return TNameRecord::CreateNew(
      {.Name = std::move(name), .Scope = -1, .OptionFlags = options, .Formula = std::move(formula)});
}

void TNameRecord::SetFormula(TParsedTokenList formula) {
  formula_ = std::move(formula);
  // Without dropping the old bytes NameBody would write them instead of the new formula, and with
  // pending_ still set ReadFormula would try to convert again.
  rawTail_.clear();
  pending_ = false;
}

bool TNameRecord::HasExternRefs(const IExternalBookTest& references) const {
  return HasExternalBookRefs(formula_, references);
}

void TNameRecord::Rename(std::u16string_view text) {
  // Renaming "Tax" to "TAX" keeps "Tax"; renaming it to "Taxes" takes the new text.
  if (UpperCaseAscii(text) != UpperCaseAscii(Name)) Name = text;
}

void TNameRecord::ArrangeInsertSheets(int32_t firstSheet, int32_t delta) {
  // Workbook-level names (-1) stay put. With one sheet inserted at 2, scope 1 stays 1 and scope 2
  // becomes 3.
  if (NameSheetIndex < 0 || NameSheetIndex >= 0xFFFF || NameSheetIndex < firstSheet) return;
  const int32_t scope = NameSheetIndex + delta;
  // Checked before the assignment, so a name that raises the error keeps its old scope.
  if (scope > 0xFFFB) RaiseXlsError(XlsErr::TooManySheets, {scope, 0xFFFB});
  NameSheetIndex = scope;
}

// The common path of the methods that edit the formula. Token errors are raised again as a
// workbook error that carries the name, since the token code cannot tell which name it was working
// on.
template <class TRewrite>
void TNameRecord::Rewrite(TRewrite rewrite) {
  if (!rawTail_.empty()) return;  // bytes not converted are not rewritten
  try {
    rewrite(formula_);
  } catch (const ETokenException& e) {
    RaiseXlsError(XlsErr::WorksheetNameError, {Name, e.ErrorCode()});
  }
}

void TNameRecord::ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                     bool onChangedSheet, const IChangedSheetTest* sheets) {
  Rewrite([&](TParsedTokenList& tokens) {
    InsertRowsColsInTokens(tokens, block, -1, -1, rowCount, colCount, onChangedSheet, sheets);
  });
}

void TNameRecord::ArrangeMoveRange(const TXlsCellRange& block, int32_t destRow, int32_t destCol, bool onChangedSheet,
                                   const IChangedSheetTest* sheets) {
  Rewrite([&](TParsedTokenList& tokens) {
    MoveRangeInTokens(tokens, block, -1, -1, destRow, destCol, onChangedSheet, sheets);
  });
}

void TNameRecord::ArrangePermuteLines(const TLinePermutation& lines, bool onChangedSheet,
                                      const IChangedSheetTest* sheets) {
  Rewrite([&](TParsedTokenList& tokens) {
    PermuteLinesInTokens(tokens, lines, RewriteContextAt(-1, -1, onChangedSheet, sheets));
  });
}

// The scope is set last, so it stays as it was if rewriting the references raises an error. It is
// also set when the formula is unread and its rewrite is skipped.
void TNameRecord::ArrangeSheetRefs(ISheetCopyTargets& targets, int32_t scope) {
  Rewrite([&](TParsedTokenList& tokens) { UpdateSheetRefsInTokens(tokens, targets); });
  NameSheetIndex = scope;
}

int32_t TNameRecord::GetRangeSheet(const TReferences& references) const {
  // A name that names a range holds one reference: Sheet1!$A$1 or Sheet1!$A$1:$C$9.
  if (formula_.Count() != 1) return -1;
  const TBaseParsedToken& token = formula_.GetToken(0);
  const int32_t baseId = token.GetBaseTokenId();
  // 0x3A is a 3-D cell reference and 0x3B a 3-D area. The base id ignores the token class, so
  // reference, value and array variants all match.
  if (baseId != 0x3A && baseId != 0x3B) return -1;
  const int32_t entry = token.GetExternSheet();
  // The entry comes from the formula, so it is checked against the table before being used as an
  // index.
  if (entry < 0 || entry >= references.ExternRefCount()) return -1;
  return references.GetLocalSheet(entry);
}

void TNameRecord::ArrangeDeleteRanges(TDeletedRanges& deleted) {
  Rewrite([&](TParsedTokenList& tokens) { UpdateNameRefsForDeletedRanges(tokens, deleted, nullptr); });
}

std::unique_ptr<TNameRecord> TNameRecord::CopyWithoutFormula() const {
  // The copy constructor is private, which rules out make_unique. SetFormula then also drops raw
  // bytes that came along with the copy.
  auto copy = std::unique_ptr<TNameRecord>(new TNameRecord(*this));
  copy->SetFormula(TParsedTokenList());
  return copy;
}

TBytes TNameRecord::StoredFormula(const INameRecordList* names) const {
  return ConvertTokensToBiff8(names, formula_, TFormulaKind::Name).Data;
}

// Computes the full size first, then fills the body in file order. Name "Tax" with a 7-byte
// formula and no texts gives 14 + 4 + 7 = 25 bytes.
TBytes TNameRecord::NameBody(const INameRecordList* names, bool report) const {
  CheckTextLength(Name);
  const bool raw = !rawTail_.empty();
  const std::u16string_view texts[] = {CustomMenu, Description, HelpTopic, StatusBar};
  for (std::u16string_view text : texts) CheckTextLength(text);
  TBiff8FormulaBytes formula;
  // The raw tail already ends with the stored texts, so it goes out whole with the token size from
  // the file.
  if (raw) formula.Data = rawTail_, formula.TokenLength = rawTokenSize_;
  else formula = ConvertTokensToBiff8(names, formula_, TFormulaKind::Name);
  if (report) ReportReplacedTokens(formula, Name);
  int64_t size = int64_t(kNameRecordTextOffset) + UncountedStringSize(Name) + int64_t(formula.Data.size());
  for (std::u16string_view text : texts) size += UncountedStringSize(text);
  TBytes body(size_t(size), 0);
  PutUInt16At(body, 0, OptionFlags);
  body[2] = ShortcutByte(KeyboardShortcut);
  body[3] = uint8_t(Name.size());
  // This is the size of the tokens only; formula.Data may be longer by the extra data of array
  // constants.
  PutUInt16At(body, 4, uint16_t(formula.TokenLength));
  PutUInt16At(body, 8, uint16_t(NameSheetIndex + 1));
  // Raw bytes contain their own texts, so the lengths must be those read with them and not those
  // of the text fields.
  for (int i = 0; i < 4; ++i) body[10 + i] = raw ? rawTextLengths_[i] : uint8_t(texts[i].size());
  size_t at = kNameRecordTextOffset;
  PutUncountedString(body, at, Name);
  std::copy(formula.Data.begin(), formula.Data.end(), body.begin() + std::ptrdiff_t(at));
  at += formula.Data.size();
  for (std::u16string_view text : texts) PutUncountedString(body, at, text);
  return body;
}

TBytes TNameRecord::CommentBody() const {
  CheckTextLength(Name);
  CheckTextLength(Comment);
  // The 16 fixed bytes start with the record id again and end with the two text lengths; the bytes
  // between stay 0.
  TBytes body(size_t(16 + UncountedStringSize(Name) + UncountedStringSize(Comment)), 0);
  PutUInt16At(body, 0, uint16_t(kNameCmtRecordId));
  PutUInt16At(body, 12, uint16_t(Name.size()));
  PutUInt16At(body, 14, uint16_t(Comment.size()));
  size_t at = 16;
  PutUncountedString(body, at, Name);
  PutUncountedString(body, at, Comment);
  return body;
}

void TNameRecord::Save(IDataStream& stream, const INameRecordList* names) const {
  // Only a real save asks for replaced tokens to be reported; the size methods build the same body
  // silently.
  const TBytes body = NameBody(names, true);
  stream.WriteHeader(uint16_t(RecordId), uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
  // The comment record directly follows its name, and a name without a comment gets none.
  if (Comment.empty()) return;
  const TBytes comment = CommentBody();
  stream.WriteHeader(uint16_t(kNameCmtRecordId), uint16_t(comment.size()));
  stream.WriteMem(comment, int64_t(comment.size()));
}

std::unique_ptr<TBaseRecord> TNameRecord::DoCopyTo(const TSheetInfo*) const { return Clone(); }

std::unique_ptr<TBaseRecord> TNameRecord::Clone() const { return std::unique_ptr<TNameRecord>(new TNameRecord(*this)); }

// Every check comes before the first write, so a name that is left out leaves no partial record in
// the stream.
void TNameRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  if (!saveData || !saveData->Formulas || FormulaUnreadable() || Name.size() > 255) return;
  const TBiff8FormulaBytes biff8 = ConvertTokensToBiff8(saveData->Names, formula_, TFormulaKind::Name);
  // A formula that lost tokens on the way to BIFF8 would mean something else, so the name is left
  // out.
  if (biff8.ReplacedTokens > 0) return;
  const std::optional<TBytes> converted = saveData->Formulas->ToPxl(biff8.Data);
  if (!converted || converted->size() > 0xFFFF) return;
  stream.WriteByte(uint8_t(kNameRecordId));
  stream.WriteWord(OptionFlags & NameOptions::Hidden);
  stream.WriteByte(uint8_t(Name.size()));
  stream.WriteWord(uint16_t(converted->size()));
  stream.WriteWord(NameSheetIndex < 0 ? 0xFFFF : uint16_t(NameSheetIndex + 1));
  // Each character takes two bytes here, with no option byte in front.
  for (char16_t c : Name) stream.WriteWord(uint16_t(c));
  stream.WriteBytes(*converted, 0, int64_t(converted->size()));
}

void TNameRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  TWorkbookGlobals* globals =
      saveData != nullptr && saveData->Globals != nullptr ? TWorkbookGlobals::Of(*saveData->Globals) : nullptr;
  Save(stream, globals != nullptr ? &globals->Names : nullptr);
}

// Builds the whole body just to measure it, so it costs as much as writing and raises the same
// error for long texts.
int64_t TNameRecord::TotalSizeNoHeaders() const { return int64_t(NameBody(nullptr).size()); }

int64_t TNameRecord::TotalSize() const {
  // Each record header adds 4 bytes, 2 for the id and 2 for the length, so a name with a comment
  // counts 8.
  const int64_t size = TotalSizeNoHeaders() + 4;
  return Comment.empty() ? size : size + 4 + int64_t(CommentBody().size());
}

void TNameRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section, TWorkbookLoader&) {
  LoadIntoGlobals<TNameRecord>(self, section,
                               [](TWorkbookGlobals& globals, auto record) { globals.Names.Add(std::move(record)); });
}

TNameCmtRecord::TNameCmtRecord(int32_t, TBytes body) {
  TRecordReader reader(body);
  // Skips the 12 header bytes to reach the two lengths; the texts then begin at 12 + 2 + 2 = 16.
  reader.Skip(12);
  const uint16_t nameLength = reader.ReadUInt16();
  const uint16_t commentLength = reader.ReadUInt16();
  size_t position = 16;
  Name = ReadUncountedString(body, position, nameLength);
  Comment = ReadUncountedString(body, position, commentLength);
}

void TNameCmtRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section, TWorkbookLoader&) {
  // A comment outside the globals belongs to no name; either way the record is freed.
  if (TWorkbookGlobals* globals = TWorkbookGlobals::Of(section))
    globals->Names.ApplyNameComment(static_cast<const TNameCmtRecord*>(self.get()));
  // Destroys this very object, so nothing may touch its members after this line.
  self.reset();
}

}  // namespace Vexilo
