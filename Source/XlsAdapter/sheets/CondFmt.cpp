/*
 * Reads, evaluates, changes and writes the conditional formats of a binary sheet: a CONDFMT block
 * of cell ranges followed by its CF rules. TCondFmtRecord::LoadIntoSheet builds a TCondFmt, which
 * pulls its rules from the loader, and a rule decodes its format blocks and up to two formulas.
 * Format bytes that were read are kept and written back unchanged; BuildFormat makes them for
 * rules that have none. For display, ApplyFirstMatch tries the rules in order and lays the first
 * match over the cell's format. Range operations move the ranges first, then rewrite the formulas,
 * then renew Bounds.
 */
#include "XlsAdapter/sheets/CondFmt.h"

#include <algorithm>
#include <cmath>

#include "Core/cells/CellValue.h"
#include "Core/cells/FormulaValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// Format flags: a set bit leaves that part of the cell's format alone.
constexpr uint32_t kLeftBorderKept = 1u << 10, kRightBorderKept = 1u << 11, kTopBorderKept = 1u << 12,
                   kBottomBorderKept = 1u << 13, kPatternKept = 1u << 16, kForegroundKept = 1u << 17,
                   kBackgroundKept = 1u << 18, kHasFont = 1u << 26, kHasBorder = 1u << 28, kHasPattern = 1u << 29;
// Alignment and protection, the diagonals and bits 19-21: always left alone.
constexpr uint32_t kAlwaysKept = 0x3FF | 0xC000 | 0x380000;
// Fixed sizes in bytes. The blocks carry no marks of their own, so a wrong size would shift
// whatever is read after it.
constexpr size_t kFontBlock = 118, kBorderBlock = 8, kPatternBlock = 4;

TVxlFontStyles With(TVxlFontStyles set, TVxlFontStyles style, bool on) {
  return on ? (set | style) : TVxlFontStyles(uint16_t(set) & ~uint16_t(style));
}

// Sets an Apply flag just for the parts the block changes; def is expected to start with those
// flags off. The block must be the full 118 bytes, as the offsets are not checked here.
void ReadFontBlock(std::span<const uint8_t> block, TConditionalFormatDefStandard& def) {
  const int32_t height = int32_t(GetUInt32At(block, 64));
  const uint32_t style = GetUInt32At(block, 68), unchanged = GetUInt32At(block, 88);
  // All bits set, which is -1 here, means that the rule leaves the size alone; the colour below
  // follows the same convention.
  if (height != -1) def.ApplySize = true, def.Size20 = height;
  TVxlFontStyles styles = TVxlFontStyles::None;
  // One bit stands for bold and italic together, so a rule sets both or neither. A set bit means
  // unchanged.
  if (!(unchanged & 0x02)) {
    def.ApplyBoldAndItalic = true;
    // The weight is a number, not a flag: 700 counts as bold, 400 does not.
    styles = With(styles, TVxlFontStyles::Bold, GetUInt16At(block, 72) > 600);
    styles = With(styles, TVxlFontStyles::Italic, style & 0x02);
  }
  if (!(unchanged & 0x80)) def.ApplyStrikeOut = true, styles = With(styles, TVxlFontStyles::StrikeOut, style & 0x80);
  // Zero means that the rule does set the script; the underline's word works the same way.
  if (GetUInt32At(block, 92) == 0) {
    def.ApplyScript = true;
    // 1 is superscript and 2 subscript; with 0 neither style is set while ApplyScript is, so the
    // rule takes raised or lowered text back to normal.
    const uint16_t escapement = GetUInt16At(block, 74);
    styles = With(styles, TVxlFontStyles::Superscript, escapement == 1);
    styles = With(styles, TVxlFontStyles::Subscript, escapement == 2);
  }
  // Styles whose Apply flag is off are left out here, which does no harm because ApplyFormat
  // copies style bits by group.
  def.FontStyle = styles;
  if (GetUInt32At(block, 96) == 0) def.ApplyUnderline = true, def.Underline = UnderlineFromBiff(block[76]);
  const int32_t color = int32_t(GetUInt32At(block, 80));
  if (color != -1) def.ApplyFontColor = true, def.FontColor = TExcelColor::FromBiffIndex(uint16_t(color));
}

void ReadBorderBlock(std::span<const uint8_t> block, uint32_t flags, TConditionalFormatDefStandard& def) {
  // Two seven-bit colour indexes share a word: 0x0409 holds 9 for the left side in the low bits
  // and 8 for the right side after shifting by 7.
  const uint16_t colors1 = GetUInt16At(block, 2), colors2 = GetUInt16At(block, 4);
  struct TSide {
    uint32_t Kept;
    bool TConditionalFormatDefStandard::*Apply;
    TVxlOneBorder TConditionalFormatDefStandard::*Border;
    int32_t Style;
    uint16_t Color;
  } sides[] = {
      {kLeftBorderKept, &TConditionalFormatDefStandard::ApplyLeftBorder, &TConditionalFormatDefStandard::LeftBorder,
       block[0] & 0x0F, uint16_t(colors1 & 0x7F)},
      {kRightBorderKept, &TConditionalFormatDefStandard::ApplyRightBorder, &TConditionalFormatDefStandard::RightBorder,
       block[0] >> 4, uint16_t(colors1 >> 7 & 0x7F)},
      {kTopBorderKept, &TConditionalFormatDefStandard::ApplyTopBorder, &TConditionalFormatDefStandard::TopBorder,
       block[1] & 0x0F, uint16_t(colors2 & 0x7F)},
      {kBottomBorderKept, &TConditionalFormatDefStandard::ApplyBottomBorder, &TConditionalFormatDefStandard::BottomBorder,
       block[1] >> 4, uint16_t(colors2 >> 7 & 0x7F)},
  };
  // The block has bytes for all four sides even when the rule sets one, so the flags and not the
  // styles decide which sides are taken.
  for (const TSide& side : sides) {
    if (flags & side.Kept) continue;
    def.*side.Apply = true;
    def.*side.Border = TVxlOneBorder::Create(TVxlBorderStyle(side.Style), TExcelColor::FromBiffIndex(side.Color));
  }
}

void ReadPatternBlock(std::span<const uint8_t> block, uint32_t flags, TConditionalFormatDefStandard& def) {
  const uint16_t colors = GetUInt16At(block, 2);
  // The pattern number sits in the upper six bits and is one less than the enum's value: a byte of
  // 0x04 gives 1, stored as 2. BuildFormat subtracts the one again.
  if (!(flags & kPatternKept)) def.ApplyPattern = true, def.Pattern = TVxlPatternStyle((block[1] >> 2) + 1);
  if (!(flags & kForegroundKept))
    def.ApplyPatternColor = true, def.PatternColor = TExcelColor::FromBiffIndex(colors & 0x7F);
  if (!(flags & kBackgroundKept))
    def.ApplyBackgroundColor = true, def.BackgroundColor = TExcelColor::FromBiffIndex(colors >> 7 & 0x7F);
}

// Cut to seven bits because two indexes are packed into one word; a larger value would spill into
// its neighbour.
uint16_t ColorIndex(const TExcelColor& color, IColorContext* workbook) {
  return uint16_t(color.ToBiffIndex(workbook, 0) & 0x7F);
}

}  // namespace

// The flags and blocks of a format definition.
TBytes BuildFormat(const TConditionalFormatDefStandard& def, IColorContext* workbook) {
  // Starts with the parts no rule here can set, then marks as kept whatever the definition does
  // not apply.
  uint32_t flags = kAlwaysKept;
  if (!def.ApplyLeftBorder) flags |= kLeftBorderKept;
  if (!def.ApplyRightBorder) flags |= kRightBorderKept;
  if (!def.ApplyTopBorder) flags |= kTopBorderKept;
  if (!def.ApplyBottomBorder) flags |= kBottomBorderKept;
  if (!def.ApplyPattern) flags |= kPatternKept;
  if (!def.ApplyPatternColor) flags |= kForegroundKept;
  if (!def.ApplyBackgroundColor) flags |= kBackgroundKept;
  // These three bits tell a reader which blocks follow, so they must use the same conditions as
  // the blocks appended below, which must stay in the order font, border, pattern.
  if (def.HasFontFormat()) flags |= kHasFont;
  if (def.HasBorderFormat()) flags |= kHasBorder;
  if (def.HasFillFormat()) flags |= kHasPattern;
  TBytes out;
  AppendUInt32(out, flags);
  // Fills the flags up to the six bytes a reader skips before the first block.
  AppendUInt16(out, 0);
  if (def.HasFontFormat()) {
    TBytes font(kFontBlock, 0);
    // All bits set leave the size alone, matching the test for -1 in ReadFontBlock.
    PutUInt32At(font, 64, def.ApplySize ? uint32_t(def.Size20) : 0xFFFFFFFF);
    const bool italic = HasStyle(def.FontStyle, TVxlFontStyles::Italic);
    const bool strike = HasStyle(def.FontStyle, TVxlFontStyles::StrikeOut);
    PutUInt32At(font, 68, (italic ? 0x02u : 0) | (strike ? 0x80u : 0));
    // The two weights lie on either side of the 600 that ReadFontBlock tests, so bold survives
    // writing and reading.
    PutUInt16At(font, 72, HasStyle(def.FontStyle, TVxlFontStyles::Bold) ? 700 : 400);
    PutUInt16At(font, 74, HasStyle(def.FontStyle, TVxlFontStyles::Superscript) ? 1
                          : HasStyle(def.FontStyle, TVxlFontStyles::Subscript) ? 2 : 0);
    font[76] = uint8_t(UnderlineToBiff(def.Underline));
    PutUInt32At(font, 80, def.ApplyFontColor ? ColorIndex(def.FontColor, workbook) : 0xFFFFFFFF);
    // Here a set bit means unchanged, so the bits for bold with italic and for strikeout are the
    // reverse of the Apply flags.
    PutUInt32At(font, 88, 0x18u | (def.ApplyBoldAndItalic ? 0 : 0x02u) | (def.ApplyStrikeOut ? 0 : 0x80u));
    // Again reversed: 0 applies the script and 1 leaves it alone.
    PutUInt32At(font, 92, def.ApplyScript ? 0 : 1);
    PutUInt32At(font, 96, def.ApplyUnderline ? 0 : 1);
    PutUInt16At(font, 116, 1);
    out.insert(out.end(), font.begin(), font.end());
  }
  if (def.HasBorderFormat()) {
    TBytes border(kBorderBlock, 0);
    // Left goes into the low four bits and right into the high four; the next byte does the same
    // for top and bottom.
    border[0] = uint8_t((int32_t(def.LeftBorder.Style) & 0x0F) | (int32_t(def.RightBorder.Style) & 0x0F) << 4);
    border[1] = uint8_t((int32_t(def.TopBorder.Style) & 0x0F) | (int32_t(def.BottomBorder.Style) & 0x0F) << 4);
    // Left index 9 and right index 8 give 9 + 8 * 128 = 1033, or 0x0409, which ReadBorderBlock
    // takes apart again.
    PutUInt16At(border, 2, uint16_t(ColorIndex(def.LeftBorder.Color, workbook) | ColorIndex(def.RightBorder.Color, workbook) << 7));
    PutUInt16At(border, 4, uint16_t(ColorIndex(def.TopBorder.Color, workbook) | ColorIndex(def.BottomBorder.Color, workbook) << 7));
    out.insert(out.end(), border.begin(), border.end());
  }
  if (def.HasFillFormat()) {
    TBytes pattern(kPatternBlock, 0);
    // The enum runs one above the stored number. The floor of 0 keeps a pattern value of 0 from
    // going negative, so values 0 and 1 are both stored as 0.
    pattern[1] = uint8_t(std::max(int32_t(def.Pattern) - 1, 0) << 2);
    PutUInt16At(pattern, 2, uint16_t(ColorIndex(def.PatternColor, workbook) | ColorIndex(def.BackgroundColor, workbook) << 7));
    out.insert(out.end(), pattern.begin(), pattern.end());
  }
  return out;
}

namespace {

// The flags of a differential format's blocks: the size of the flags, the blocks of a number format,
// an alignment and a protection (the others' are kHasFont ... above), and (in the flags' last two
// bytes) a number format of the file's own rather than a built-in one.
constexpr size_t kFlagsSize = 6;
constexpr uint32_t kHasNumber = 1u << 25, kHasAlignment = 1u << 27, kHasProtection = 1u << 30;
constexpr uint16_t kUserNumber = 0x0001;

}  // namespace

// Gives either a built-in number in id or a format text with id -1. Returns false when the bytes
// have no number format or end too early. Reading can start right behind the flags because this
// block comes before all others.
bool ReadFormatNumber(std::span<const uint8_t> bytes, int32_t& id, std::u16string& text) {
  if (bytes.size() < kFlagsSize || !(GetUInt32At(bytes, 0) & kHasNumber)) return false;
  id = -1;
  text.clear();
  TRecordReader reader(bytes.subspan(kFlagsSize));
  try {
    // A built-in format takes two bytes, of which the second is its number; the other kind starts
    // with a two-byte size and then the text.
    if (!(GetUInt16At(bytes, 4) & kUserNumber)) {
      reader.Skip(1);  // unused
      id = reader.ReadByte();
      return true;
    }
    reader.Skip(2);  // the block's size
    text = reader.ReadString(2);
    return true;
  } catch (const EVexiloException&) {
    return false;  // the block runs past the bytes
  }
}

// Tells just that an alignment or protection block is there; ReadFormatBlocks steps over both
// without taking their contents into the definition.
bool FormatSetsLayout(std::span<const uint8_t> bytes) {
  return bytes.size() >= kFlagsSize && (GetUInt32At(bytes, 0) & (kHasAlignment | kHasProtection)) != 0;
}

// Returns how many bytes the format takes, or 0 when they end too early. Blocks read before the
// end was met have already changed def, so a caller should not use def after a 0.
size_t ReadFormatBlocks(std::span<const uint8_t> bytes, TConditionalFormatDefStandard& def) {
  constexpr size_t kAlignmentBlock = 8, kProtectionBlock = 2;
  if (bytes.size() < kFlagsSize) return 0;
  const uint32_t flags = GetUInt32At(bytes, 0);
  size_t at = kFlagsSize;
  // Moves on by the block's size even when it runs past the end, and gives an empty span then.
  // Blocks that are skipped are not tested for that, which is why the end is compared once more on
  // return.
  const auto block = [&](size_t size) {
    const std::span<const uint8_t> part = at + size <= bytes.size() ? bytes.subspan(at, size) : std::span<const uint8_t>();
    at += size;
    return part;
  };
  // A number format of the file's own counts its bytes, the count's two among them; one of the
  // built-in ones is its number in two bytes.
  if (flags & kHasNumber) {
    // A count of 20 takes 20 bytes in all. A count below 2 is raised to 2, since the count's own
    // bytes have to be passed in any case.
    size_t size = 2;
    if ((GetUInt16At(bytes, 4) & kUserNumber) && at + 2 <= bytes.size()) size = std::max<size_t>(GetUInt16At(bytes, at), 2);
    block(size);
  }
  if (flags & kHasFont) {
    const auto font = block(kFontBlock);
    if (font.empty()) return 0;
    ReadFontBlock(font, def);
  }
  if (flags & kHasAlignment) block(kAlignmentBlock);
  if (flags & kHasBorder) {
    const auto border = block(kBorderBlock);
    if (border.empty()) return 0;
    ReadBorderBlock(border, flags, def);
  }
  if (flags & kHasPattern) {
    const auto pattern = block(kPatternBlock);
    if (pattern.empty()) return 0;
    ReadPatternBlock(pattern, flags, def);
  }
  if (flags & kHasProtection) block(kProtectionBlock);
  // Catches a skipped number, alignment or protection block that reached past the end.
  return at <= bytes.size() ? at : 0;
}

namespace {

// A cell value as a formula value; false for an error, which no comparison matches.
bool CellAsFormulaValue(const TCellValue& cell, TFormulaValue& value) {
  // Dates compare as plain numbers and a formula by its result. An empty cell falls to the default
  // and still returns true, so it is compared as an empty value instead of being ruled out.
  switch (cell.Kind) {
    case TCellValueKind::Number:
    case TCellValueKind::DateTime: value.SetNumber(cell.Number); return true;
    case TCellValueKind::StringValue: value.SetString(cell.Text.Value); return true;
    case TCellValueKind::Boolean: value.SetBoolean(cell.Number != 0); return true;
    case TCellValueKind::Error: return false;
    case TCellValueKind::Formula:
      if (cell.Result.Kind == TFormulaValueKind::Error) return false;
      value.SetSingle(cell.Result);
      return true;
    default: value.Clear(); return true;
  }
}

TFormulaValue EvaluateRuleFormula(const TParsedTokenList& tokens, IEvaluationWorkbook* workbook, int32_t sheet,
                                  int32_t row, int32_t col) {
  TWorkbookInfo info(workbook, sheet, row, col, 0, 0, row, col, false);
  TCalcState calcState;
  TFormulaValue result;
  // A formula that throws becomes #N/A, which callers take as no match, so one bad rule does not
  // stop the formatting of the cell.
  try {
    const_cast<TParsedTokenList&>(tokens).EvaluateWithAggregate(info, &ErrorAggregate(), calcState, 0, result);
  } catch (const std::exception&) {
    result.SetError(kErrorNA);
  }
  TFormulaValue single;
  // A formula may yield an array of a single cell; unwrapping it lets callers test the kind of a
  // plain value.
  UnwrapOneByOneArray(result, single);
  return single;
}

// The sign of (formula value - cell value); false when either is an error or they do not compare.
bool CompareWithCell(const TKeptFormula& formula, const TFormulaValue& cell, IEvaluationWorkbook* workbook,
                     int32_t sheet, int32_t row, int32_t col, int32_t& sign) {
  // A rule without this formula is treated like one that fails to calculate, so it does not match.
  const TFormulaValue value = formula.IsSet() ? EvaluateRuleFormula(*formula.Tokens, workbook, sheet, row, col)
                                              : TFormulaValue::FromError(kErrorNA);
  if (value.ValueKind() == TFormulaValueKind::Error) return false;
  TFormulaValue compared;
  CompareFormulaValues(value, cell, compared);
  // Values that do not compare yield something other than a number, and the rule then does not
  // match.
  if (compared.ValueKind() != TFormulaValueKind::Number) return false;
  const double c = compared.AsNumber();
  // Reduced to -1, 0 or 1 so that Evaluate can multiply two signs without regard to their size.
  sign = c < 0 ? -1 : c > 0 ? 1 : 0;
  return true;
}

}  // namespace

// ---- TCFRecord

TCFRecord::TCFRecord(int32_t id) : Id(id), Format(std::make_unique<TConditionalFormatDefStandard>()) {}

// The body is the type, the operator and two formula sizes (six bytes), then the flags and their
// blocks, then the two formulas back to back. The sizes come first, but the formulas can be found
// only after the blocks have been passed.
TCFRecord::TCFRecord(int32_t id, const TBytes& body) : TCFRecord(id) {
  TRecordReader reader(body);
  const uint8_t type = reader.ReadByte();
  const uint8_t op = reader.ReadByte();
  const uint16_t size1 = reader.ReadUInt16(), size2 = reader.ReadUInt16();
  const uint32_t flags = reader.ReadUInt32();
  // The last two of the six flag bytes.
  reader.Skip(2);
  if (flags & kHasFont) ReadFontBlock(reader.ReadBytes(kFontBlock), *Format);
  if (flags & kHasBorder) ReadBorderBlock(reader.ReadBytes(kBorderBlock), flags, *Format);
  if (flags & kHasPattern) ReadPatternBlock(reader.ReadBytes(kPatternBlock), flags, *Format);
  const size_t formulas = reader.Position();
  // Keeps everything from the flags to the first formula, so that parts Format does not model are
  // written back too. With a font block alone that is bytes 6 to 129, and the formulas start at
  // 130.
  KeptFormat.assign(body.begin() + 6, body.begin() + int64_t(formulas));
  // The formulas have no extra data of their own: each takes exactly its size.
  reader.ReadBytes(size_t(size1) + size_t(size2));
  // The span ends where this formula ends, so its reading cannot run on into the second one.
  if (size1 > 0) FirstFormula.Read(std::span<const uint8_t>(body).first(formulas + size1), formulas, size1);
  // Type 1 compares the cell's value through the operator and may use both formulas; type 2
  // matches on the result of the first formula, so the operator and a second formula are not taken
  // from the record.
  if (type == 1) {
    Operator = op;
    if (size2 > 0) SecondFormula.Read(std::span<const uint8_t>(body).first(formulas + size1 + size2), formulas + size1, size2);
  } else if (type == 2) {
    FormulaCondition = true;
  }
}

// Format is copied in depth, so changing the rule of a copied block leaves the original's format
// as it was.
TCFRecord::TCFRecord(const TCFRecord& other)
    : TBaseRecord(other),
      Id(other.Id),
      FormulaCondition(other.FormulaCondition),
      Operator(other.Operator),
      FirstFormula(other.FirstFormula),
      SecondFormula(other.SecondFormula),
      Format(std::make_unique<TConditionalFormatDefStandard>(*other.Format)),
      KeptFormat(other.KeptFormat) {}

// Builds the record's whole body, for measuring as well as saving. A place for messages is passed
// when report is set; measuring passes an empty one.
TBytes TCFRecord::Body(bool report, std::u16string_view range) const {
  const std::u16string_view where = report ? u"conditional format" : u"";
  const TBiff8FormulaBytes first = FirstFormula.Biff8(TFormulaKind::ConditionalFormat, where, range);
  // The formulas are converted before the header is put together because their sizes stand in
  // front of the format.
  const TBiff8FormulaBytes second =
      FormulaCondition ? TBiff8FormulaBytes{} : SecondFormula.Biff8(TFormulaKind::ConditionalFormat, where, range);
  TBytes body = {uint8_t(FormulaCondition ? 2 : 1), uint8_t(FormulaCondition ? 0 : Operator)};
  AppendUInt16(body, uint16_t(first.Data.size()));
  AppendUInt16(body, uint16_t(second.Data.size()));
  // Built without a workbook at this point; SaveRule puts in the palette's indexes afterwards.
  const TBytes format = KeptFormat.empty() ? BuildFormat(*Format, nullptr) : KeptFormat;
  body.insert(body.end(), format.begin(), format.end());
  body.insert(body.end(), first.Data.begin(), first.Data.end());
  body.insert(body.end(), second.Data.begin(), second.Data.end());
  return body;
}

// Measured by building the body, so the size includes the formulas as they would be written now,
// after any change to them.
int64_t TCFRecord::TotalSizeNoHeaders() const { return int64_t(Body().size()); }

void TCFRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const { SaveRule(stream, saveData, {}); }

void TCFRecord::SaveRule(IDataStream& stream, TSaveData* saveData, std::u16string_view range) const {
  TBytes body = Body(true, range);
  // Kept bytes already hold indexes from the file and are left as they are.
  if (KeptFormat.empty() && saveData && saveData->Workbook) {
    // Colour indexes through the workbook's palette.
    const TBytes format = BuildFormat(*Format, saveData->Workbook);
    // Overwrites in place behind the type, operator and two sizes. This works because the workbook
    // changes colour values but not which blocks exist, so both builds have the same length.
    std::copy(format.begin(), format.end(), body.begin() + 6);
  }
  stream.WriteHeader(uint16_t(Id), uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

// Row and col count from 0. Errors, missing formulas and values that do not compare all mean that
// the rule does not match.
bool TCFRecord::Evaluate(IEvaluationWorkbook* workbook, int32_t sheet, int32_t row, int32_t col) const {
  if (FormulaCondition) {
    if (!FirstFormula.IsSet()) return false;
    const TFormulaValue value = EvaluateRuleFormula(*FirstFormula.Tokens, workbook, sheet, row, col);
    // An empty result is turned away before the conversion, like an error, so a formula that
    // yields nothing does not colour the cell.
    if (value.Kind() == int32_t(TFormulaValueKind::Empty) || value.ValueKind() == TFormulaValueKind::Error)
      return false;
    bool flag = false;
    try {
      return TryGetBoolean(value, flag) && flag;
    } catch (const std::exception&) {
      return false;
    }
  }
  // A comparison needs the cell's own value, which just the workbook can give.
  if (!workbook) return false;
  TCellValue cell;
  TCalcState calcState;
  // The workbook counts rows and columns from 1.
  workbook->GetCellValueRecalculating(sheet, row + 1, col + 1, cell, 0, calcState);
  TFormulaValue value;
  if (!CellAsFormulaValue(cell, value)) return false;
  int32_t c1 = 0, c2 = 0;
  if (!CompareWithCell(FirstFormula, value, workbook, sheet, row, col, c1)) return false;
  // Between and not between need a second bound; for the other operators c2 stays 0 and is not
  // looked at.
  const bool twoValues = Operator == 1 || Operator == 2;
  if (twoValues && !CompareWithCell(SecondFormula, value, workbook, sheet, row, col, c2)) return false;
  switch (Operator) {
    // The signs are those of bound minus cell. For bounds 3 and 10, cell 5 gives -1 and 1, product
    // -1, so it lies between; cell 3 gives 0 and counts as between too; cell 12 gives -1 and -1,
    // product 1, so it lies outside. Swapped bounds give the same product.
    case 1: return c1 * c2 <= 0;
    case 2: return c1 * c2 > 0;
    case 3: return c1 == 0;
    case 4: return c1 != 0;
    // Since the sign is formula minus cell, a negative one means that the cell is greater: cell 12
    // against 10 gives -1 and matches here. The three cases below read the same way.
    case 5: return c1 < 0;
    case 6: return c1 > 0;
    case 7: return c1 <= 0;
    case 8: return c1 >= 0;
    default: return false;
  }
}

// Changes just the parts whose Apply flag is set and leaves the rest of the cell's format as the
// caller passed it in.
void TCFRecord::ApplyFormat(TVxlFormat& format) const {
  const TConditionalFormatDefStandard& d = *Format;
  TVxlFont& font = format.Font;
  if (d.ApplySize) font.Size20 = d.Size20;
  // Within a group the rule's styles replace the cell's: a rule that sets bold without italic
  // turns an italic cell bold and upright, while its strikeout stays if that group is not applied.
  for (const auto& [apply, styles] : {std::pair{d.ApplyBoldAndItalic, TVxlFontStyles::Bold | TVxlFontStyles::Italic},
                                      std::pair{d.ApplyStrikeOut, TVxlFontStyles::StrikeOut},
                                      std::pair{d.ApplyScript, TVxlFontStyles::Superscript | TVxlFontStyles::Subscript}})
    if (apply) font.Style = (font.Style & TVxlFontStyles(~uint16_t(styles))) | (d.FontStyle & styles);
  if (d.ApplyUnderline) font.Underline = d.Underline;
  if (d.ApplyFontColor) font.Color = d.FontColor;
  if (d.ApplyLeftBorder) format.Borders.Left = d.LeftBorder;
  if (d.ApplyRightBorder) format.Borders.Right = d.RightBorder;
  if (d.ApplyTopBorder) format.Borders.Top = d.TopBorder;
  if (d.ApplyBottomBorder) format.Borders.Bottom = d.BottomBorder;
  TVxlFillPattern& fill = format.FillPattern;
  // The pattern is settled before the colours, because the test below has to see the cell's own
  // fill.
  if (d.ApplyPattern) {
    fill.Pattern = d.Pattern;
  } else if ((d.ApplyPatternColor || d.ApplyBackgroundColor) &&
             (fill.Pattern == TVxlPatternStyle(0) || fill.Pattern == TVxlPatternStyle::None)) {
    // Colours without a pattern colour the cell: over a cell without a fill that is a solid fill.
    fill.Pattern = TVxlPatternStyle::Solid;
  }
  if (d.ApplyPatternColor) fill.FgColor = d.PatternColor;
  if (d.ApplyBackgroundColor) fill.BgColor = d.BackgroundColor;
}

// ---- TCondFmt

TCondFmt::TCondFmt() { RangeValuesList = std::make_unique<TRangeValuesList>(RangesPerRecord, true, true); }

void TCondFmt::Clear() {
  RangeValuesList->Clear();
  Rules.clear();
}

// Makes Bounds the smallest box around all ranges: A1:B3 and D10:D12 give A1:D12. Without ranges
// the old Bounds stay.
void TCondFmt::RecalcBounds() {
  for (int32_t i = 0; i < RangeValuesList->Count(); ++i) {
    const TExcelRange& r = *RangeValuesList->GetItem(i);
    if (i == 0) {
      Bounds = TExcelRange(r.R1, r.C1, r.R2, r.C2);
      continue;
    }
    Bounds.R1 = std::min(Bounds.R1, r.R1), Bounds.C1 = std::min(Bounds.C1, r.C1);
    Bounds.R2 = std::max(Bounds.R2, r.R2), Bounds.C2 = std::max(Bounds.C2, r.C2);
  }
}

std::u16string TCondFmt::RangesA1() const {
  std::u16string text;
  for (int32_t i = 0; i < RangeValuesList->Count(); ++i)
    text += (i == 0 ? u"" : u" ") + RangeValuesList->GetItem(i)->A1Text();
  return text;
}

// Returns an empty text when the block was read, otherwise what is wrong with it; the block is
// then empty and its CF records are used up. cells names the block's place for a message, as far
// as it could be read.
std::u16string TCondFmt::LoadFromStream(TBaseRecordLoader& loader, const TxBaseRecord& record, std::u16string& cells) {
  Clear();
  cells.clear();
  uint16_t ruleCount = 0;
  std::u16string damage;
  try {
    TRecordReader reader(record.Data);
    ruleCount = reader.ReadUInt16();
    Options = reader.ReadUInt16();
    Bounds.Load(reader.ReadBytes(8), true);
    // Set early from the stored box, so that a message can still name the cells if the ranges
    // cannot be read.
    cells = Bounds.A1Text();
    // The ranges start behind the rule count, the options and the eight bytes of bounds: 2 + 2 + 8
    // = 12.
    RangeValuesList->Load(record, 12);
    // With ranges present, the box worked out from them replaces the stored one.
    RecalcBounds();
  } catch (const EVexiloException& e) {
    damage = FileValueWhat(e);
    // An empty damage text would count as success, so the exception's own message stands in.
    if (damage.empty()) damage = e.Message();
  }
  if (RangeValuesList->Count() > 0) cells = RangesA1();
  // The rules are the CF records right after the block; a record of any other kind ends them.
  const auto nextIsRule = [&] { return !loader.Eof() && loader.Header.Id() == kCFRecordId; };
  // Stops at the announced number of rules, at the first other record or at the end of the stream,
  // whichever comes first.
  while (damage.empty() && Rules.size() < ruleCount && nextIsRule()) {
    std::unique_ptr<TBaseRecord> next = loader.LoadRecord(false);
    auto* rule = dynamic_cast<TCFRecord*>(next.get());
    if (rule == nullptr) break;
    // Ownership passes from the base pointer to the rule pointer, which goes straight into the
    // list.
    next.release();
    Rules.emplace_back(rule);
  }
  if (damage.empty() && Rules.size() < ruleCount)
    damage = u"it names " + IntToString(ruleCount) + u" rules where " + IntToString(int32_t(Rules.size())) +
             u" CF records follow it";
  if (damage.empty()) return damage;
  // Drops the rules already taken, and the loop after it reads past the remaining CF records, so
  // that they do not reach the sheet without the block they belong to.
  Clear();
  while (nextIsRule()) loader.LoadRecord(false);
  return damage;
}

// The rules are copied in depth but the ranges are not: the copy has Bounds and an empty range
// list, which the caller has to fill.
std::unique_ptr<TRangeEntry> TCondFmt::Clone() const {
  auto copy = std::make_unique<TCondFmt>();
  copy->Options = Options;
  copy->Bounds = Bounds;
  for (const auto& rule : Rules) copy->Rules.push_back(std::make_unique<TCFRecord>(*rule));
  return copy;
}

void TCondFmt::WriteRecords(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* cellRange) const {
  const int32_t count = cellRange ? RangeValuesList->CountRangeRecords(*cellRange) : RangeValuesList->Count();
  // A block with no range to write leaves no record, and Size answers 0 for the same case.
  if (count == 0) return;
  uint8_t bounds[8];
  Bounds.Save(true, bounds);
  // When the ranges need more than one record, the block is repeated: a repeat has its own share
  // of the ranges, while the bounds and all the rules are written again with it.
  for (int32_t k = 0; k < RangeValuesList->RepeatCountR(count); ++k) {
    // The 12 bytes are those written below ahead of the ranges: count, options and bounds.
    stream.WriteHeader(kCondFmtRecordId, uint16_t(RangeValuesList->RecordSizeR(k, count, 12)));
    stream.Write16(uint16_t(Rules.size()));
    stream.Write16(Options);
    stream.WriteMem(bounds, 8);
    if (cellRange) RangeValuesList->SaveRangeToStreamR(stream, saveData, *cellRange, count, k);
    else RangeValuesList->SaveToStreamR(stream, saveData, k);
    // The first range serves as the place named in messages about a rule's formulas.
    const std::u16string range = RangeValuesList->Count() > 0 ? RangeValuesList->GetItem(0)->A1Text() : u"";
    for (const auto& rule : Rules) rule->SaveRule(stream, saveData, range);
  }
}

int64_t TCondFmt::Size(const TXlsCellRange* cellRange) const {
  const int32_t count = cellRange ? RangeValuesList->CountRangeRecords(*cellRange) : RangeValuesList->Count();
  if (count == 0) return 0;
  int64_t rules = 0;
  for (const auto& rule : Rules) rules += rule->TotalSize();
  // The rules are multiplied by the number of repeats because WriteRecords writes them after each
  // one; the two have to stay in step.
  return RangeValuesList->TotalSizeR(count, 12) + int64_t(RangeValuesList->RepeatCountR(count)) * rules;
}

void TCondFmt::SaveToStream(IDataStream& stream, TSaveData* saveData) const { WriteRecords(stream, saveData, nullptr); }
void TCondFmt::SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange) const {
  WriteRecords(stream, saveData, &cellRange);
}
int64_t TCondFmt::TotalSize() const { return Size(nullptr); }
int64_t TCondFmt::TotalRangeSize(const TXlsCellRange& cellRange) const { return Size(&cellRange); }

// Runs the change over both formulas of the rules. Bounds are renewed last, after the change has
// used the corner its caller saved.
void TCondFmt::ChangeFormulas(const std::function<void(TParsedTokenList&)>& change) {
  for (const auto& rule : Rules)
    for (TKeptFormula* formula : {&rule->FirstFormula, &rule->SecondFormula}) formula->Change(change);
  RecalcBounds();
}

void TCondFmt::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                                  int32_t colCount) {
  // Saved before the base class moves the ranges: the formulas are relative to the corner they had
  // until now, and a corner that had already moved would shift their references wrongly.
  const int32_t row = Bounds.R1, col = Bounds.C1;
  TRangeEntry::ArrangeInsertRange(range, rowCount, sheetInfo, colCount);
  ChangeFormulas([&](TParsedTokenList& tokens) {
    InsertRowsColsInTokens(tokens, range, row, col, rowCount, colCount, true, nullptr);
  });
}

void TCondFmt::ArrangeMoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo,
                                int32_t destCol) {
  // The corner is saved first here for the same reason as in ArrangeInsertRange.
  const int32_t row = Bounds.R1, col = Bounds.C1;
  TRangeEntry::ArrangeMoveRange(range, destRow, sheetInfo, destCol);
  ChangeFormulas([&](TParsedTokenList& tokens) {
    MoveRangeInTokens(tokens, range, row, col, destRow, destCol, true, nullptr);
  });
}

void TCondFmt::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                                  int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                                  int32_t destCol) {
  // Tested before the base class runs, because the insertion may move this block away from the
  // source range. The tests are inclusive, so sharing one edge row or column is enough.
  const bool touched = sourceRange.Top <= Bounds.R2 && sourceRange.Bottom >= Bounds.R1 &&
                       sourceRange.Left <= Bounds.C2 && sourceRange.Right >= Bounds.C1;
  TRangeEntry::InsertAndCopyRange(sourceRange, destRow, sheetInfo, insertMode, copyMode, colCount, rowCount, destCol);
  // A block outside the source has nothing to copy, and copy mode 2 adds no ranges here.
  if (!touched || copyMode == 2) return;
  TXlsCellRange grown = TXlsCellRange::CreateNull();
  RangeValuesList->InsertAndCopyRange(sourceRange, destRow, grown, colCount, rowCount, destCol);
  if (!grown.HasValue) return;
  // Widens the box to take in the added ranges; Bounds do not shrink here.
  Bounds.R1 = std::min(Bounds.R1, grown.Top), Bounds.C1 = std::min(Bounds.C1, grown.Left);
  Bounds.R2 = std::max(Bounds.R2, grown.Bottom), Bounds.C2 = std::max(Bounds.C2, grown.Right);
}

// Asks the ranges and not Bounds, which also cover the gaps between them: with A1:B3 and D10:D12,
// cell C5 lies inside Bounds but in no range.
bool TCondFmt::Contains(int32_t row, int32_t col) const {
  for (int32_t i = 0; i < RangeValuesList->Count(); ++i) {
    const TExcelRange& r = *RangeValuesList->GetItem(i);
    if (r.R1 <= row && row <= r.R2 && r.C1 <= col && col <= r.C2) return true;
  }
  return false;
}

// The order of the rules is their priority: the first match ends the search and later rules add
// nothing. Whether the cell lies in the block is not tested here; Contains answers that.
bool TCondFmt::ApplyFirstMatch(TVxlFormat& format, IEvaluationWorkbook* workbook, int32_t row, int32_t col,
                               int32_t sheet) const {
  for (const auto& rule : Rules)
    if (rule->Evaluate(workbook, sheet, row, col)) {
      rule->ApplyFormat(format);
      return true;
    }
  return false;
}

void TCondFmtRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                   TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  // Taken now because reading the rules moves the loader on to later records.
  const int64_t offset = loader.RecordOffset;
  auto block = std::make_unique<TCondFmt>();
  std::u16string cells;
  const std::u16string damage = block->LoadFromStream(loader, *this, cells);
  // Frees this very record, so from here on just locals and parameters may be used; the block has
  // to be loaded from it before that.
  self.reset();
  if (!damage.empty()) {
    // A sheet does without a conditional format it cannot read: its cells show their own formats.
    const std::u16string place = offset >= 0 ? u" at byte " + IntToString(int32_t(offset)) : u"";
    ReportValueMended(u"The conditional format of the CONDFMT record" + place +
                          (cells.empty() ? u"" : u" over " + cells) + u" could not be read and was left out: " +
                          damage + u".",
                      place.empty() ? u"CONDFMT" : IntToString(int32_t(offset)), cells);
    return;
  }
  // Added once it has been read in full, so the sheet does not hold a block with part of its
  // rules.
  target->ConditionalFormats.Add(std::move(block));
}

}  // namespace Vexilo
