/*
 * Builds, loads, edits, copies and saves the OBJ record of a drawing object together with the
 * records that belong to it. A new object starts as template bytes and goes through the same
 * TObjRecord parsing as a loaded one. The accessors look up a sub-record first and get null when
 * it is missing or too short, so getters fall back to a default and setters do nothing. Cell
 * links, input ranges and macros pass as token lists, whose rows and columns count from 0 while
 * addresses count from 1. Loading fills at most one of the chart section and the list of following
 * records, and saving writes both after the OBJ.
 */
#include "XlsAdapter/drawing/MsObj.h"

#include "Core/drawing/ComboBoxProperties.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/BOFRecord.h"

namespace Vexilo {

namespace {
constexpr int32_t kImDataRecordId = 0x007F, kBOFId = 0x0809, kEOFId = 0x000A;
// ftRboData: the next button's id at 4, the first-in-group flag in bit 0 of the word at 6.
constexpr size_t kNextRadioId = 4, kRadioFlags = 6;

// A sub-record shorter than 8 bytes (the flags word at 6 plus its two bytes) counts as absent, so
// callers need only one null test before they touch either field. The object is const but the
// sub-record is not, because the setters write through this same lookup.
TxObjSubrecord* RadioData(const TObjRecord* obj) {
  TxObjSubrecord* data = obj ? obj->GetRawSubrecord(kFtRboData) : nullptr;
  return data && data->Data().size() >= kRadioFlags + 2 ? data : nullptr;
}
}  // namespace

// Walks the raw bytes without parsing them: each sub-record is a type word, a size word and that
// many bytes. Only an ftMacro with a non-zero size counts. The loop condition needs four bytes
// left, so a record that is cut short ends the walk instead of reading past its end.
bool ObjRecordHasMacroLink(const TxBaseRecord& obj) {
  for (size_t at = 0; at + 4 <= obj.Data.size();) {
    const uint16_t type = GetUInt16At(obj.Data, at), size = GetUInt16At(obj.Data, at + 2);
    if (type == kFtMacro) return size > 0;
    // A list's data has no size of its own to step over.
    if (type == kFtEnd || type == kFtLbsData) return false;
    // The size leaves out the four header bytes. An ftCmo of size 0x12 at offset 0 thus leads to
    // the next sub-record at 0 + 4 + 18 = 22.
    at += 4 + size_t(size);
  }
  return false;
}

namespace {

// The OBJ record a new object starts from: ftCmo (object type, id 1, flags, twelve reserved bytes)
// and the sub-records after it. A list's data (ftLbsData) runs to the end of the record: no ftEnd.
struct TObjTemplateBytes {
  // Create looks entries up by this value, so each kind needs one entry of its own in
  // ObjTemplates.
  TObjTemplate Kind;
  uint16_t Type, Flags;
  // These bytes land at offset 22 of the record, right after ftCmo, and must be whole sub-records
  // with their own type and size words.
  std::vector<uint8_t> After;
};

using TBytesList = std::initializer_list<std::vector<uint8_t>>;

// The parts are laid end to end in the order given, which becomes the order of the sub-records in
// the record.
std::vector<uint8_t> Joined(TBytesList parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ftSbs: value 0, minimum 0, the maximum, increment 1, the page, vertical, 16 wide, options 1.
std::vector<uint8_t> Sbs(uint8_t maximum, uint8_t page) {
  // Both arguments fill only the low byte of their word, so neither can exceed 255. Sbs(0x64,
  // 0x0A) gives a maximum of 100 and a page of 10. The size word 0x14 counts the 20 bytes after
  // the header, which makes 24 in all and satisfies the length test in ScrollData.
  return {0x0C, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          maximum, 0x00, 0x01, 0x00, page, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00};
}
// The size word 0x0C counts the twelve zero bytes after the four-byte header; a change to the
// payload length has to change both.
const std::vector<uint8_t> kCbls = {0x0A, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// ftCblsData: unchecked, no accelerator, no 3-D.
const std::vector<uint8_t> kCblsData = {0x12, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00};
// Type 0 and size 0: the terminator at which ObjRecordHasMacroLink stops. It must be the last part
// of a template that has no ftLbsData.
const std::vector<uint8_t> kEnd = {0x00, 0x00, 0x00, 0x00};

// The table is built once, on the first call. It copies kCbls, kCblsData and kEnd, so these must
// already be constructed by then.
const std::vector<TObjTemplateBytes>& ObjTemplates() {
  static const std::vector<TObjTemplateBytes> templates = {
      // ftCf (the picture's format: as the picture), ftPioGrbit (a linked picture flag).
      {TObjTemplate::Picture, 0x08, 0x6011, Joined({{0x07, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00}, kEnd})},
      {TObjTemplate::Shape, 0x1E, 0x6011, kEnd},
      {TObjTemplate::Chart, 0x05, 0x4011, kEnd},
      {TObjTemplate::Group, 0x00, 0x6011, Joined({{0x06, 0x00, 0x02, 0x00, 0x00, 0x00}, kEnd})},
      // ftNts: the GUID every new comment box carries, not shared, the unused field 16.
      {TObjTemplate::Note, 0x19, 0x4011,
       Joined({{0x0D, 0x00, 0x16, 0x00, 0x00, 0x12, 0x23, 0x8C, 0x6C, 0x50, 0x8B, 0x4D, 0xA8, 0xC5, 0x7B, 0x64, 0xFF, 0xA8,
                0xC5, 0xA3, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00},
               kEnd})},
      // ftLbsData of a drop-down of list type 3 (the application's own), 4 selected, 8 lines, 0x6C wide.
      {TObjTemplate::AutoFilter, 0x14, 0x2101,
       Joined({Sbs(0x64, 0x0A), {0x13, 0x00, 0xEE, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x03, 0x00, 0x00,
                                 0x02, 0x00, 0x08, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00}})},
      {TObjTemplate::ComboBox, 0x14, 0x0011,
       Joined({Sbs(0x00, 0x01), {0x13, 0x00, 0xEE, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}})},
      {TObjTemplate::ListBox, 0x12, 0x0011,
       Joined({Sbs(0x00, 0x01), {0x13, 0x00, 0xEE, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}})},
      {TObjTemplate::CheckBox, 0x0B, 0x0011, Joined({kCbls, kCblsData, kEnd})},
      // ftRbo and ftRboData: no next button, not first in a group (the drawing places it).
      {TObjTemplate::RadioButton, 0x0C, 0x0011,
       Joined({kCbls, {0x0B, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, kCblsData,
               {0x11, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}, kEnd})},
      {TObjTemplate::GroupBox, 0x13, 0x0011, Joined({{0x0F, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, kEnd})},
      {TObjTemplate::Button, 0x07, 0x4001, kEnd},
      {TObjTemplate::Label, 0x0E, 0x0011, kEnd},
      {TObjTemplate::Spinner, 0x10, 0x0011, Joined({Sbs(0x64, 0x01), kEnd})},
      {TObjTemplate::ScrollBar, 0x11, 0x0011, Joined({Sbs(0x64, 0x01), kEnd})},
  };
  return templates;
}

// The four header bytes of ftCmo, the type word and the id word come first: 4 + 2 + 2 = 8.
constexpr size_t kTemplateFlags = 8;  // offset of ftCmo's flags in the record

}  // namespace

// Lays out ftCmo by hand, appends the template's sub-records, overwrites the flags when properties
// are given, and only then parses the bytes. Any change to the raw layout has to happen before the
// TObjRecord is made. The caller's maxObjId moves on by one for each object created.
std::unique_ptr<TMsObj> TMsObj::Create(TObjTemplate kind, int32_t& maxObjId, const TBaseImageProperties* properties,
                                       bool withAutoFlags) {
  const TObjTemplateBytes* found = nullptr;
  for (const TObjTemplateBytes& entry : ObjTemplates())
    if (entry.Kind == kind) found = &entry;
  // Reached when a TObjTemplate value has no entry in the table, so a new enumerator needs its
  // template added as well.
  if (!found) RaiseXlsError(XlsErr::InternalError);
  std::vector<uint8_t> bytes = {0x15, 0x00, 0x12, 0x00, uint8_t(found->Type), uint8_t(found->Type >> 8), 0x01, 0x00,
                                uint8_t(found->Flags), uint8_t(found->Flags >> 8)};
  // Pads the ten bytes written above with twelve reserved zeros: four of header and 0x12 = 18 of
  // data make 22.
  bytes.resize(22, 0);
  bytes.insert(bytes.end(), found->After.begin(), found->After.end());
  if (properties) {
    const TBaseImageProperties& p = *properties;
    // The low byte is replaced whole, so nothing of the template's low flags survives. An object
    // that is locked and printed and nothing else gets 0x01 | 0x10 = 0x11.
    bytes[kTemplateFlags] = uint8_t((p.GetLocked() ? 0x01 : 0) | (p.GetDefaultSize() ? 0x04 : 0) | (p.GetPublished() ? 0x08 : 0) |
                               (p.GetPrint() ? 0x10 : 0) | (p.GetDisabled() ? 0x80 : 0));
    // In the high byte only the two automatic bits change and the rest of the template's stays. A
    // picture starts with 0x60 there; with automatic fill but no automatic line it becomes 0x20,
    // so the whole word reads 0x2011 when the low byte is 0x11.
    if (withAutoFlags)
      bytes[kTemplateFlags + 1] =
          uint8_t((bytes[kTemplateFlags + 1] & ~0x60) | (p.GetAutoFill() ? 0x20 : 0) | (p.GetAutoLine() ? 0x40 : 0));
  }
  auto obj = std::make_unique<TMsObj>();
  obj->obj_ = std::make_unique<TObjRecord>(bytes, nullptr, nullptr);
  // Replaces the placeholder id 1 that the template bytes carry.
  obj->ArrangeId(maxObjId);
  return obj;
}

// Copies only the OBJ and the records after it. The chart, the package chart and the kept graphic
// are left empty here because copying them needs the target's details, so CopyToDrawing adds them.
// The trailing drawing data is not copied either.
TMsObj::TMsObj(const TMsObj& other) : obj_(other.obj_ ? std::make_unique<TObjRecord>(*other.obj_) : nullptr) {
  following_.CopyFrom(&other.following_, nullptr);
}

int32_t TMsObj::GetId() const { return obj_ ? obj_->GetObjId() : 0; }

void TMsObj::SetId(int32_t id) {
  if (obj_) obj_->SetObjId(id);
}

// Increments first, so maxObjId is the highest id in use both before and after: with 7 passed in,
// this object gets 8 and the caller's counter is 8. The counter advances even when there is no OBJ
// to take the id.
void TMsObj::ArrangeId(int32_t& maxObjId) {
  ++maxObjId;
  SetId(maxObjId);
}

bool TMsObj::HasMacroLink() const {
  const TFmlaObjSubrecord* macro = obj_ ? obj_->GetFmlaSubrecord(kFtMacro) : nullptr;
  // A parsed formula settles the question by itself; the raw bytes are looked at only when no
  // parsed one exists.
  if (macro) return !macro->Formula().Tokens().IsEmpty();
  // A macro whose formula could not be read is kept as bytes.
  const TxObjSubrecord* kept = obj_ ? obj_->GetRawSubrecord(kFtMacro) : nullptr;
  // The word at 2 is the size in the sub-record's own header, so this agrees with the test
  // ObjRecordHasMacroLink makes on unparsed data.
  return kept && kept->Data().size() > 4 && kept->GetWord(2) > 0;
}

bool TMsObj::GetFirstInGroup() const {
  const TxObjSubrecord* data = RadioData(obj_.get());
  return data && (data->GetWord(kRadioFlags) & 1);
}

void TMsObj::SetFirstInGroup(bool first) {
  // Changes bit 0 alone and leaves the other bits of the flags word as they were.
  if (TxObjSubrecord* data = RadioData(obj_.get())) data->SetWordBits(kRadioFlags, 1, first);
}

int32_t TMsObj::GetNextRadioId() const {
  const TxObjSubrecord* data = RadioData(obj_.get());
  return data ? data->GetWord(kNextRadioId) : 0;
}

void TMsObj::SetNextRadioId(int32_t id) {
  // The field is 16 bits wide, so only the low word of the id is stored.
  if (TxObjSubrecord* data = RadioData(obj_.get())) data->SetWord(kNextRadioId, uint16_t(id));
}

namespace {
// ftSbs from the sub-record's start: iVal 8, iMin 10, iMax 12, dInc 14, dPage 16, fHoriz 18, dxScroll 20.
constexpr size_t kSpinValue = 8, kSpinMin = 10, kSpinMax = 12, kSpinIncr = 14, kSpinPage = 16, kSpinWidth = 20;

// Asks for 20 + 2 = 22 bytes, enough for the last field used here, the width. A shorter ftSbs
// counts as absent for every scroll accessor, HasSpinProperties included.
TxObjSubrecord* ScrollData(const TObjRecord* obj) {
  TxObjSubrecord* sbs = obj ? obj->GetRawSubrecord(kFtSbs) : nullptr;
  return sbs && sbs->Data().size() >= kSpinWidth + 2 ? sbs : nullptr;
}
}  // namespace

// The casts matter for negative limits: a stored 0xFFF6 comes back as -10 for the minimum or
// maximum, but as 65526 for the increment, page or width.
TSpinProperties TMsObj::GetSpinProperties() const {
  const TxObjSubrecord* sbs = ScrollData(obj_.get());
  if (!sbs) return {};
  // Minimum and maximum are signed in the file; increment, page and width are not.
  return CreateSpinProperties(int16_t(sbs->GetWord(kSpinMin)), int16_t(sbs->GetWord(kSpinMax)), sbs->GetWord(kSpinIncr),
                              sbs->GetWord(kSpinPage), sbs->GetWord(kSpinWidth));
}

void TMsObj::SetSpinProperties(const TSpinProperties& spin) {
  TxObjSubrecord* sbs = ScrollData(obj_.get());
  if (!sbs || SpinPropertiesIsEmpty(spin)) return;
  // Increment, page and width are written before the type test below, because they apply to lists
  // and drop-downs too.
  sbs->SetWord(kSpinIncr, uint16_t(spin.Incr));
  sbs->SetWord(kSpinPage, uint16_t(spin.Page));
  sbs->SetWord(kSpinWidth, uint16_t(spin.Width));
  // Objects other than spinners and scroll bars leave here with their stored minimum and maximum
  // untouched.
  if (const int32_t type = GetObjType(); type != kObjTypeSpinner && type != kObjTypeScrollBar) return;
  sbs->SetWord(kSpinMin, uint16_t(spin.Min));
  sbs->SetWord(kSpinMax, uint16_t(spin.Max));
}

int32_t TMsObj::GetSpinValue() const {
  const TxObjSubrecord* sbs = ScrollData(obj_.get());
  return sbs ? int16_t(sbs->GetWord(kSpinValue)) : 0;
}

// Stores the low 16 bits without comparing the value with the minimum or maximum. A value of -3 is
// kept as 0xFFFD and GetSpinValue turns it back into -3; values outside -32768..32767 do not
// survive the round trip.
void TMsObj::SetSpinValue(int32_t value) {
  if (TxObjSubrecord* sbs = ScrollData(obj_.get())) sbs->SetWord(kSpinValue, uint16_t(value));
}

bool TMsObj::HasSpinProperties() const { return ScrollData(obj_.get()) != nullptr; }

namespace {
// Accepts a formula only when it is exactly one token and that token is a valid reference. A sum
// of two cells, for example, holds three tokens and gives null. Callers cast the result on to a
// cell or an area, so the wrong shape of reference also ends as null there.
const TBaseParsedToken* SingleReference(const TObjRecord* obj, uint16_t ft) {
  const TFmlaObjSubrecord* formula = obj ? obj->GetFmlaSubrecord(ft) : nullptr;
  if (!formula || formula->Formula().Tokens().Count() != 1) return nullptr;
  const TBaseParsedToken& token = formula->Formula().Tokens().GetToken(0);
  const auto* reference = dynamic_cast<const TBaseRefToken*>(&token);
  return reference && !reference->IsInvalid() ? reference : nullptr;
}

// The name of the sheet a 3-D reference points to; empty for a plain reference. False when the
// entry is not a sheet of this workbook.
bool SheetOf(const TBaseParsedToken& token, TExcelFile& file, std::u16string& sheet) {
  sheet.clear();
  const int32_t externSheet = token.GetExternSheet();
  // A negative index marks a reference without a sheet. That is a success with an empty name,
  // unlike the false returned for an entry that cannot be resolved.
  if (externSheet < 0) return true;
  int32_t first = -1, last = -1;
  std::u16string fileName;
  bool external = false;
  if (!file.GetExternSheetInfo(externSheet, first, fileName, external, last) || external || first < 0 ||
      first >= file.GetSheetCount())
    return false;
  // The sheet index from the entry counts from 0 and GetSheetName counts from 1, hence the added
  // one.
  sheet = file.GetSheetName(first + 1);
  return true;
}

// Turns the 0-based position of a token into the 1-based one of an address: row 4, column 1
// becomes row 5, column 2, which is B5. CellAddressToTokens does the reverse.
TCellAddress AddressOf(std::u16string sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  return TCellAddress::CreateFull(std::move(sheet), row + 1, col + 1, rowAbsolute, colAbsolute);
}

// The common end of the three formula setters: an empty token list is the request to remove the
// formula. An object without an OBJ ignores both requests.
void SetOrDelete(TObjRecord* obj, uint16_t ft, TParsedTokenList tokens) {
  if (!obj) return;
  if (tokens.IsEmpty()) obj->DeleteFormula(ft);
  else obj->SetFormula(ft, std::move(tokens));
}

// The EXTERNSHEET entry of the sheet an address names; -1 for none.
int32_t ExternSheetOf(IFormulaParsingWorkbook& workbook, const std::u16string& sheet) {
  return sheet.empty() ? -1 : workbook.GetExternSheetIndex(QuoteSheetNameIfNeeded(sheet), false, false);
}

constexpr int32_t kPtgRef = 0x24, kPtgArea = 0x25, kPtgRef3d = 0x3A, kPtgArea3d = 0x3B;
}  // namespace

// The sub-record to read depends on the object type, so reading and SetLinkedCell both go through
// GetLinkFt and must keep doing so to meet at the same formula.
TCellAddress TMsObj::GetLinkedCell(TExcelFile& file) const {
  const auto* cell = dynamic_cast<const TRefToken*>(SingleReference(obj_.get(), GetLinkFt()));
  std::u16string sheet;
  if (!cell || !SheetOf(*cell, file, sheet)) return {};
  return AddressOf(std::move(sheet), cell->Row, cell->Col, cell->RowAbsolute, cell->ColAbsolute);
}

void TMsObj::SetLinkedCell(TParsedTokenList tokens) { SetOrDelete(obj_.get(), GetLinkFt(), std::move(tokens)); }

// Only an area token yields a range; a formula that is a single cell reference gives an empty one.
// Both corners receive the same sheet name, which is why it is copied into each and not moved.
TCellAddressRange TMsObj::GetInputRange(TExcelFile& file) const {
  const auto* area = dynamic_cast<const TAreaToken*>(SingleReference(obj_.get(), kFtLbsData));
  std::u16string sheet;
  TCellAddressRange range;
  if (!area || !SheetOf(*area, file, sheet)) return range;
  range.TopLeft = AddressOf(sheet, area->FirstRow, area->FirstCol, area->FirstRowAbsolute, area->FirstColAbsolute);
  range.BottomRight = AddressOf(sheet, area->LastRow, area->LastCol, area->LastRowAbsolute, area->LastColAbsolute);
  return range;
}

void TMsObj::SetInputRange(TParsedTokenList tokens) { SetOrDelete(obj_.get(), kFtLbsData, std::move(tokens)); }

// A macro kept only as raw bytes gives an empty text here although HasMacroLink answers true for
// it, so an empty text does not prove that there is no macro.
std::u16string TMsObj::GetMacroText(const IFormulaTextGlobals* globals) const {
  const TFmlaObjSubrecord* macro = obj_ ? obj_->GetFmlaSubrecord(kFtMacro) : nullptr;
  if (!macro || macro->Formula().Tokens().IsEmpty()) return {};
  TFormulaTextOptions options;
  options.Globals = globals;
  options.WithoutEquals = true;
  return TokensToFormulaText(macro->Formula().Tokens(), 0, 0, options);
}

void TMsObj::SetMacro(TParsedTokenList tokens) { SetOrDelete(obj_.get(), kFtMacro, std::move(tokens)); }

// An empty address becomes an empty token list, which SetLinkedCell takes as the order to remove
// the link. B5 without a sheet becomes a plain reference to row 4, column 1.
TParsedTokenList TMsObj::CellAddressToTokens(IFormulaParsingWorkbook& workbook, const TCellAddress& cell) {
  std::vector<TTokenPtr> tokens;
  if (cell.IsEmpty()) return TParsedTokenList(std::move(tokens));
  const int32_t externSheet = ExternSheetOf(workbook, cell.Sheet);
  if (externSheet >= 0)
    tokens.emplace_back(new TRef3dToken(kPtgRef3d, externSheet, cell.Row - 1, cell.Col - 1, cell.RowAbsolute, cell.ColAbsolute));
  else
    tokens.emplace_back(new TRefToken(kPtgRef, cell.Row - 1, cell.Col - 1, cell.RowAbsolute, cell.ColAbsolute));
  return TParsedTokenList(std::move(tokens));
}

TParsedTokenList TMsObj::CellRangeToTokens(IFormulaParsingWorkbook& workbook, const TCellAddressRange& range) {
  std::vector<TTokenPtr> tokens;
  if (range.IsEmpty()) return TParsedTokenList(std::move(tokens));
  const TCellAddress& first = range.TopLeft;
  // A range with only its top left corner set stands for that one cell: B2 alone gives rows 1 to 1
  // and columns 1 to 1.
  const TCellAddress& last = range.BottomRight.IsEmpty() ? range.TopLeft : range.BottomRight;
  if (!last.Sheet.empty() && !first.Sheet.empty() && last.Sheet != first.Sheet)
    RaiseXlsError(XlsErr::RangeSpansSheets, {first.Sheet, last.Sheet});
  // One named corner is enough to place the whole range on its sheet; the test above has already
  // refused two different names.
  const int32_t externSheet = ExternSheetOf(workbook, first.Sheet.empty() ? last.Sheet : first.Sheet);
  const TAreaBounds bounds{.FirstRow = first.Row - 1,
                           .FirstCol = first.Col - 1,
                           .LastRow = last.Row - 1,
                           .LastCol = last.Col - 1,
                           .FirstRowAbsolute = first.RowAbsolute,
                           .FirstColAbsolute = first.ColAbsolute,
                           .LastRowAbsolute = last.RowAbsolute,
                           .LastColAbsolute = last.ColAbsolute};
  if (externSheet >= 0)
    tokens.emplace_back(new TArea3dToken(kPtgArea3d, externSheet, bounds));
  else
    tokens.emplace_back(new TAreaToken(kPtgArea, bounds));
  return TParsedTokenList(std::move(tokens));
}

bool TMsObj::GetComboBoxProperties(TComboBoxProperties& combo) const {
  const TFmlaObjSubrecord* list = obj_ ? obj_->GetFmlaSubrecord(kFtLbsData) : nullptr;
  // Eight bytes cover the four words up to idEdit, which is all that a list box's data has after
  // its formula. The offsets used below count from the end of the formula, not from the start of
  // the sub-record.
  if (!list || list->Trailing().size() < 8) return false;
  combo.SelectedIndex = list->GetWord(2);
  combo.SelectionType = (list->GetWord(4) >> 4) & 3;
  // Only a drop-down has the two further words, style at 8 and lines at 10. For a list box
  // combo.DropLines keeps the value the caller put there.
  if (list->Trailing().size() >= 12) combo.DropLines = list->GetWord(10);
  return true;
}

void TMsObj::SetComboBoxProperties(const TComboBoxProperties& combo) {
  TFmlaObjSubrecord* list = obj_ ? obj_->GetFmlaSubrecord(kFtLbsData) : nullptr;
  // After the formula: cLines, iSel, the flags (selection type in bits 4-5), idEdit, and for a
  // drop-down its style and the lines it shows when dropped down.
  if (!list || list->Trailing().size() < 8) return;
  list->SetWord(2, uint16_t(combo.SelectedIndex));
  // Clears bits 4 and 5 before setting them, so the other flags stay. With 0x0308 stored and
  // selection type 2 the word becomes 0x0308 | 0x20 = 0x0328.
  list->SetWord(4, uint16_t((list->GetWord(4) & ~0x30) | (combo.SelectionType & 3) << 4));
  if (list->Trailing().size() >= 12) list->SetWord(10, uint16_t(combo.DropLines));
}

uint16_t TMsObj::GetLinkFt() const {
  const int32_t type = GetObjType();
  // The range 0x10 to 0x12 takes in spinner, scroll bar and list box. The group box, 0x13, lies
  // between them and the drop-down, 0x14, which is why that one is tested separately.
  return (type >= 0x10 && type <= 0x12) || type == 0x14 ? kFtSbsFmla : kFtCblsFmla;
}

// The target must be another object, because the formula is deleted from this one at the end in
// every case. When this object has no such formula, the target keeps its own.
void TMsObj::MoveFormula(uint16_t ft, TMsObj* target) {
  if (!obj_) return;
  TFmlaObjSubrecord* formula = obj_->GetFmlaSubrecord(ft);
  if (target && target->obj_ && formula) {
    target->obj_->SetFormula(ft, std::move(formula->Formula().Tokens()));
    // The tokens have just been moved out, so the formula is brought to a definite empty state
    // before DeleteFormula works on it.
    formula->Formula().Clear();
  }
  obj_->DeleteFormula(ft);
}

std::unique_ptr<TBaseClientData> TMsObj::CopyTo(const TSheetInfo* sheetInfo) const {
  TEscherCopyTarget target;
  target.SheetInfo = sheetInfo;
  return CopyToDrawing(target);
}

// Starts from the copy constructor and adds what that leaves out. Charts are copied in full, while
// the kept graphic is shared by pointer, which works because it is const. It gets its own copy
// only when source and destination workbooks differ, since its relationships then have to name
// other parts.
std::unique_ptr<TBaseClientData> TMsObj::CopyToDrawing(const TEscherCopyTarget& target) const {
  const TSheetInfo* sheetInfo = target.SheetInfo;
  auto copy = std::make_unique<TMsObj>(*this);
  if (chart_) {
    // The chart is copied as an operation of its own: the copies its records remember must not be
    // taken for those of the sheet's copy, whose stamp stays the caller's.
    TSheetInfo chartInfo = sheetInfo ? *sheetInfo : TSheetInfo();
    chartInfo.NewObjectStampGeneration();
    copy->chart_ = chart_->CopyChart(&chartInfo);
  }
  if (packageChart_)
    copy->packageChart_ = packageChart_->CopyPackageChart(target);
  copy->keptGraphic_ = keptGraphic_;
  if (keptGraphic_ && sheetInfo && sheetInfo->SourceGlobals != sheetInfo->DestGlobals) {
    // The parts the XML names go with it into the other workbook (without a store there, the XML
    // names nothing).
    auto graphic = std::make_shared<TKeptGraphicFrame>(*keptGraphic_);
    if (sheetInfo->DestKeptParts) {
      sheetInfo->DestKeptParts->CopyRelatedParts(graphic->Relationships);
    } else {
      for (TKeptRelationship& relationship : graphic->Relationships) relationship.Part = nullptr;
    }
    copy->keptGraphic_ = std::move(graphic);
  }
  return copy;
}

void TMsObj::Clear() {
  obj_.reset();
  following_.Clear();
  chart_.reset();
  packageChart_.reset();
  keptGraphic_.reset();
  trailing_.reset();
}

void TMsObj::LoadFromStream(TBaseRecordLoader& loader, IEmbeddedChartSource* charts,
                            std::unique_ptr<TxBaseRecord> first) {
  // Drops whatever an earlier load left, so no old chart, following record or trailing data can
  // mix with the new ones.
  Clear();
  // Without the workbook's names a newer function's call stays a call through its "_xlfn." name,
  // which is how it is written back.
  obj_ = std::make_unique<TObjRecord>(first->Data, loader.FunctionCache, nullptr);
  trailing_ = std::move(first->Continue);
  // HasChartDef reads the object type out of obj_, so this test has to come after the OBJ is
  // parsed.
  if (HasChartDef()) {
    if (loader.Eof() || loader.Header.Id() != kBOFId)
      RaiseFileValueError(u"the chart's OBJ is followed by no chart BOF");
    if (charts) {
      std::unique_ptr<IEmbeddedChart> chart = charts->NewEmbeddedChart();
      std::unique_ptr<TxBaseRecord> bof = loader.ReadUnsupportedRecord();
      if (!bof) RaiseFileValueError(u"the chart's BOF cannot be read");
      chart->LoadChart(loader, std::make_unique<TBOFRecord>(bof->Id, std::move(bof->Data)));
      // Data found right after the OBJ takes precedence; the chart is asked for its own only when
      // there was none.
      if (!trailing_) trailing_ = chart->TakeTrailingRecord();
      chart_ = std::move(chart);
      return;
    }
    // The sub-stream kept as read: BOF, its records, EOF (nested sub-streams too).
    int32_t level = 0;
    // The header test above makes the first record a BOF, so the level rises to 1 before the
    // condition is checked. A nested sub-stream takes it to 2 and back to 1 at its EOF, and the
    // outer EOF brings it to 0 and ends the loop.
    do {
      if (loader.Eof()) RaiseFileValueError(u"the stream ends inside an embedded section, before its EOF");
      std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
      if (!record) continue;
      if (record->Id == kBOFId) ++level;
      else if (record->Id == kEOFId) --level;
      // Kept byte for byte: not even a BOF's build fields are written anew.
      following_.Add(std::make_unique<TxBaseRecord>(record->Id, std::move(record->Data)));
    } while (level > 0);
    return;
  }
  // A picture's IMDATA, with the CONTINUE records of its picture.
  while (!loader.Eof() && loader.Header.Id() == kImDataRecordId) following_.Add(loader.LoadRecord(false));
}

// The order must match what LoadFromStream expects: the OBJ first, then its IMDATA records or the
// chart's sub-stream. The package chart, the kept graphic and the trailing drawing data are not
// written here.
void TMsObj::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (obj_) obj_->SaveToStream(stream, saveData, 0);
  following_.SaveToStream(stream, saveData, 0);
  if (chart_) chart_->SaveChart(stream, saveData);
}

// Adds up the same three parts that SaveToStream writes; a part added to one has to be added to
// the other.
int64_t TMsObj::TotalSize() const {
  return (obj_ ? obj_->TotalSize() : 0) + following_.TotalSize() + (chart_ ? chart_->ChartSize() : 0);
}

void TMsObj::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                                const IChangedSheetTest* sheets) {
  if (obj_) obj_->ArrangeInsertRange(range, rowCount, colCount, onOwnSheet, sheets);
}

void TMsObj::ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                              const IChangedSheetTest* sheets) {
  if (obj_) obj_->ArrangeMoveRange(range, rowOffset, colOffset, onOwnSheet, sheets);
}

void TMsObj::ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset, const TSheetInfo*) {
  if (obj_) obj_->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

// Searches from the last child backwards, so the first match is the last OBJ in the container, and
// client data of other kinds is passed over. The pointer belongs to the shape's record and is
// valid only as long as that record keeps its data.
const TMsObj* ShapeObj(const TEscherContainerRecord& shape) {
  for (int32_t i = shape.Children.GetCount() - 1; i >= 0; --i)
    if (const auto* record = dynamic_cast<const TEscherClientDataRecord*>(shape.Children.GetItem(i)))
      if (const auto* obj = dynamic_cast<const TMsObj*>(record->ClientData())) return obj;
  return nullptr;
}

}  // namespace Vexilo
