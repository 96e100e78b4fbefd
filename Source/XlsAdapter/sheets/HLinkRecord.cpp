/*
 * Parses a hyperlink object into a link type and texts, and builds its bytes again when they are
 * needed. A link's constructor reads the cell range and ReadObject takes the rest apart field by
 * field; GetLinkData is the inverse, and the sizes, the saving and the shape factory at the end go
 * through it, so a change of layout has to be made on both sides. Loading a link into a sheet also
 * consumes the tooltip records behind it. An object with an unrecognised moniker is not rebuilt:
 * its bytes stay in keptObject_ until SetProperties clears them.
 */
#include "XlsAdapter/sheets/HLinkRecord.h"

#include <algorithm>
#include <array>

#include "Core/base/EngineLimits.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

using TClassId = std::array<uint8_t, 16>;
// {79EAC9D0-BAF9-11CE-8C82-00AA004BA90B}, {79EAC9E0-BAF9-11CE-8C82-00AA004BA90B} and
// {00000303-0000-0000-C000-000000000046} in their stored byte order.
constexpr TClassId kStdLinkClass = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                    0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr TClassId kUrlMonikerClass = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                       0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr TClassId kFileMonikerClass = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Hyperlink object flags.
constexpr uint32_t kHasMoniker = 0x01, kAbsolute = 0x02, kSiteGaveDisplayName = 0x04, kHasLocation = 0x08,
                   kHasDisplayName = 0x10, kHasFrameName = 0x80, kMonikerSavedAsString = 0x100;
constexpr size_t kMaxTooltip = 255;
const std::u16string kParent = u"..\\";

// UTF-16 characters up to the first zero character.
std::u16string Utf16UpToZero(std::span<const uint8_t> bytes) {
  std::u16string text;
  // Characters are stored low byte first. The bound i + 1 drops an odd last byte instead of
  // reading past the span.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

// A count of characters with the terminating zero, then the characters. A count of 0 (no
// terminator either) is an empty text.
std::u16string ReadLinkString(TRecordReader& reader) {
  const uint32_t count = reader.ReadUInt32();
  // The count is widened before it is doubled, so that a large value does not wrap in 32 bits. The
  // whole counted block is consumed even when a zero comes early, which keeps the reader at the
  // start of the next field.
  return Utf16UpToZero(reader.ReadBytes(size_t(count) * 2));
}

// The inverse of ReadLinkString. The terminator is part of the count: "ab" gives the count 3 and
// then three 16-bit units, 10 bytes in all.
void PutLinkString(TBytes& out, std::u16string_view text) {
  AppendUInt32(out, uint32_t(text.size() + 1));
  for (char16_t c : text) AppendUInt16(out, c);
  AppendUInt16(out, 0);
}

// bytes must hold at least 16 bytes, because the comparison runs over the length of id and does
// not look at the span's size.
bool StartsWithClass(std::span<const uint8_t> bytes, const TClassId& id) {
  return std::equal(id.begin(), id.end(), bytes.begin());
}

// A path that names its drive or starts at a root.
bool IsRooted(std::u16string_view path) {
  if (!path.empty() && (path[0] == u'\\' || path[0] == u'/')) return true;
  // Setting bit 0x20 turns an ASCII capital into its small letter, so C: and c: both pass. The
  // size test comes first and protects the two index reads.
  return path.size() >= 2 && path[1] == u':' && ((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z');
}

// The file moniker: the count of leading "..\" taken off the path, the path as 8-bit characters,
// and, when a character does not fit, the path again in UTF-16.
void PutFileMoniker(TBytes& out, std::u16string_view text) {
  // For "..\..\a.xls" the loop leaves ups at 2 and the text at "a.xls", so the length written
  // below is 6 with its terminator.
  uint16_t ups = 0;
  while (text.substr(0, kParent.size()) == kParent) text.remove_prefix(kParent.size()), ++ups;
  AppendUInt16(out, ups);
  AppendUInt32(out, uint32_t(text.size() + 1));
  const size_t at = out.size();
  out.resize(at + text.size() + 1);
  // The 8-bit form is written in place even when characters are lost; the result only decides
  // whether the UTF-16 form has to follow.
  const bool narrow = CompressStringLossy(text, out, int64_t(at));
  AppendUInt32(out, 0xDEADFFFF);
  // These 20 zero bytes and the 4-byte marker before them are the 24 bytes that ReadFileMoniker
  // skips.
  out.resize(out.size() + 20);
  if (narrow) return AppendUInt32(out, 0);
  // The outer length covers the 4-byte inner length, the 2-byte value 3 and the characters. A
  // five-character path gives 16 here and 10 on the next line. No terminator is written in this
  // form.
  AppendUInt32(out, uint32_t(2 * text.size() + 6));
  AppendUInt32(out, uint32_t(2 * text.size()));
  AppendUInt16(out, 3);
  for (char16_t c : text) AppendUInt16(out, c);
}

std::u16string ReadFileMoniker(TRecordReader& reader) {
  const uint16_t ups = reader.ReadUInt16();
  const uint32_t narrowLength = reader.ReadUInt32();
  std::span<const uint8_t> narrow = reader.ReadBytes(narrowLength);
  // The stored length includes the terminator, so the text is cut at the first zero; without one
  // the whole block is kept.
  narrow = narrow.first(std::find(narrow.begin(), narrow.end(), 0) - narrow.begin());
  std::u16string path = CompressedBytesToString(narrow, 0, int64_t(narrow.size()));
  reader.Skip(24);
  // A nonzero length means a UTF-16 path follows, and it replaces the 8-bit one, which may have
  // lost characters.
  if (reader.ReadUInt32() != 0) {
    const uint32_t wideBytes = reader.ReadUInt32();
    reader.Skip(2);
    path = Utf16UpToZero(reader.ReadBytes(wideBytes));
  }
  std::u16string text;
  // Puts back the parent steps that PutFileMoniker counted and removed, so a relative path
  // survives reading and writing unchanged.
  for (uint16_t i = 0; i < ups; ++i) text += kParent;
  return text + path;
}

// value and max are zero-based, while the error arguments are one-based: index 256 against a
// maximum of 255 is reported as 257 and 256.
void CheckPlace(int64_t value, int32_t max, XlsErr code) {
  if (value < 0 || value > max) RaiseXlsError(code, {value + 1, int64_t(max) + 1});
}

}  // namespace

// ---- TScreenTipRecord

TScreenTipRecord::TScreenTipRecord(int32_t, const TBytes& body) {
  TRecordReader reader(body);
  // The body repeats the record id in its first two bytes; SaveToStream writes it there too.
  reader.Skip(2);
  FirstRow = reader.ReadUInt16();
  LastRow = reader.ReadUInt16();
  FirstCol = reader.ReadUInt16();
  LastCol = reader.ReadUInt16();
  Text = Utf16UpToZero(reader.ReadBytes(reader.Remaining()));
}

int64_t TScreenTipRecord::TotalSizeNoHeaders() const {
  // The 12 bytes are the repeated id (2), the four range fields (8) and the terminator (2), so
  // "Go" takes 16. This must agree with what SaveToStream writes, since the record header takes
  // its length from here.
  return Text.empty() ? 0 : 12 + 2 * int64_t(std::min(Text.size(), kMaxTooltip));
}

int64_t TScreenTipRecord::TotalSize() const { return Text.empty() ? 0 : 4 + TotalSizeNoHeaders(); }

void TScreenTipRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  if (Text.empty()) return;
  stream.WriteHeader(kScreenTipRecordId, uint16_t(TotalSizeNoHeaders()));
  stream.Write16(kScreenTipRecordId);
  stream.WriteRow(FirstRow);
  stream.WriteRow(LastRow);
  stream.WriteCol(FirstCol);
  stream.WriteCol(LastCol);
  for (size_t i = 0; i < std::min(Text.size(), kMaxTooltip); ++i) stream.Write16(Text[i]);
  stream.Write16(0);
}

void TScreenTipRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>&, TBaseSection&, TRCX*, TBaseRecordLoader&,
                                     TSheetLoadState&) {
  // THLinkRecord::LoadIntoSheet consumes the tooltips directly behind a link, so only one without
  // a link before it gets here.
  RaiseFileValueError(u"a HLINKTOOLTIP record follows no HLINK");
}

// ---- THLinkRecord

THLinkRecord::THLinkRecord(int32_t, const TBytes& body) {
  TRecordReader reader(body);
  FirstRow = reader.ReadUInt16();
  LastRow = reader.ReadUInt16();
  FirstCol = reader.ReadUInt16();
  LastCol = reader.ReadUInt16();
  // ReadObject starts its own reader at the beginning of the body and skips the range again.
  ReadObject(body);
}

// Written out because the tooltip is held by a unique_ptr and needs a deep copy. A new member must
// be added to this list as well, or copies will silently take its default.
THLinkRecord::THLinkRecord(const THLinkRecord& other)
    : TBaseRecord(other),
      LinkType(other.LinkType),
      Description(other.Description),
      TargetFrame(other.TargetFrame),
      TextMark(other.TextMark),
      Text(other.Text),
      FirstRow(other.FirstRow),
      FirstCol(other.FirstCol),
      LastRow(other.LastRow),
      LastCol(other.LastCol),
      Tooltip(other.Tooltip ? std::make_unique<TScreenTipRecord>(*other.Tooltip) : nullptr),
      keptObject_(other.keptObject_) {}

void THLinkRecord::ReadObject(const TBytes& body) {
  TRecordReader reader(body);
  reader.Skip(8 + 16 + 4);  // range, class id, version
  // Only the low 16 bits are considered. The fields carry no offsets, so they have to be read in
  // exactly the order in which GetLinkData writes them.
  const uint32_t flags = reader.ReadUInt32() & 0xFFFF;
  if (flags & kHasDisplayName) Description = ReadLinkString(reader);
  if (flags & kHasFrameName) TargetFrame = ReadLinkString(reader);
  LinkType = THyperLinkType::hl_CurrentWorkbook;
  // Tested before the general moniker case because such an object sets both bits, and a plain
  // string stands where a class id would.
  if ((flags & kHasMoniker) && (flags & kMonikerSavedAsString)) {
    LinkType = THyperLinkType::hl_UNC;
    Text = ReadLinkString(reader);
  } else if (flags & kHasMoniker) {
    const std::span<const uint8_t> classId = reader.ReadBytes(16);
    if (StartsWithClass(classId, kUrlMonikerClass)) {
      LinkType = THyperLinkType::hl_URL;
      // The length covers the text's terminator and any optional fields after it.
      Text = Utf16UpToZero(reader.ReadBytes(reader.ReadUInt32()));
    } else if (StartsWithClass(classId, kFileMonikerClass)) {
      LinkType = THyperLinkType::hl_LocalFile;
      Text = ReadFileMoniker(reader);
    } else {
      // Where this moniker ends is not known, so neither is the location: keep the object.
      keptObject_.assign(body.begin() + 8, body.end());
      return;
    }
  }
  if (flags & kHasLocation) TextMark = ReadLinkString(reader);
}

std::unique_ptr<THLinkRecord> THLinkRecord::CreateForRange(const TXlsCellRange& range, const THyperLink& link) {
  // 32 bytes are the range (8), class id (16), version (4) and flags (4). With all flags zero
  // ReadObject finds no optional field, and SetCellRange and SetProperties then fill in the rest.
  TBytes empty(32);
  auto record = std::make_unique<THLinkRecord>(kHLinkRecordId, empty);
  record->SetCellRange(range);
  record->SetProperties(link);
  return record;
}

TBytes THLinkRecord::GetLinkData() const {
  if (!keptObject_.empty()) return keptObject_;
  // A URL or UNC link without an address has nothing to point at: no moniker at all, rather than
  // the moniker's flags with no data after them.
  const bool noAddress =
      Text.empty() && (LinkType == THyperLinkType::hl_URL || LinkType == THyperLinkType::hl_UNC);
  uint32_t flags = 0;
  switch (LinkType) {
    case THyperLinkType::hl_URL:
      flags = kHasMoniker | kAbsolute;
      break;
    case THyperLinkType::hl_LocalFile:
      // "C:\a.xls" and "\\srv\a.xls" count as absolute, "docs\a.xls" does not.
      flags = kHasMoniker | (IsRooted(Text) ? kAbsolute : 0);
      break;
    case THyperLinkType::hl_UNC:
      flags = kHasMoniker | kAbsolute | kMonikerSavedAsString;
      break;
    case THyperLinkType::hl_CurrentWorkbook:
      break;
    default:
      RaiseXlsError(XlsErr::InvalidHyperlinkType, {int32_t(LinkType)});
  }
  // This has to precede the lines that add the text flags, or it would wipe them too. Read back,
  // such a link has the type hl_CurrentWorkbook.
  if (noAddress) flags = 0;
  if (!Description.empty()) flags |= kSiteGaveDisplayName | kHasDisplayName;
  if (!TextMark.empty()) flags |= kHasLocation;
  if (!TargetFrame.empty()) flags |= kHasFrameName;

  TBytes out(kStdLinkClass.begin(), kStdLinkClass.end());
  AppendUInt32(out, 2);
  AppendUInt32(out, flags);
  if (!Description.empty()) PutLinkString(out, Description);
  if (!TargetFrame.empty()) PutLinkString(out, TargetFrame);
  if (flags & kHasMoniker) {
    if (LinkType == THyperLinkType::hl_UNC) {
      PutLinkString(out, Text);
    } else if (LinkType == THyperLinkType::hl_URL) {
      out.insert(out.end(), kUrlMonikerClass.begin(), kUrlMonikerClass.end());
      // The length is in bytes and includes the terminator: "ab" gives 6.
      AppendUInt32(out, uint32_t(2 * (Text.size() + 1)));
      for (char16_t c : Text) AppendUInt16(out, c);
      AppendUInt16(out, 0);
    } else {
      out.insert(out.end(), kFileMonikerClass.begin(), kFileMonikerClass.end());
      PutFileMoniker(out, Text);
    }
  }
  if (!TextMark.empty()) PutLinkString(out, TextMark);
  return out;
}

// Builds the whole object to measure it, so the size matches what SaveToStream writes for the same
// state.
int64_t THLinkRecord::TotalSizeNoHeaders() const { return 8 + int64_t(GetLinkData().size()); }

int64_t THLinkRecord::TotalSize() const { return 4 + TotalSizeNoHeaders() + (Tooltip ? Tooltip->TotalSize() : 0); }

void THLinkRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  const TBytes object = GetLinkData();
  stream.WriteHeader(kHLinkRecordId, uint16_t(8 + object.size()));
  stream.WriteRow(FirstRow);
  stream.WriteRow(LastRow);
  stream.WriteCol(FirstCol);
  stream.WriteCol(LastCol);
  stream.WriteMem(object, int64_t(object.size()));
  if (!Tooltip) return;
  // Offset and SetCellRange change only the link's range, not the tooltip's, so a temporary
  // tooltip takes over the current one. Its size depends on the text alone, which keeps TotalSize
  // correct.
  TScreenTipRecord tip(Tooltip->Text);
  tip.FirstRow = FirstRow, tip.LastRow = LastRow, tip.FirstCol = FirstCol, tip.LastCol = LastCol;
  tip.SaveToStream(stream, saveData, arg);
}

void THLinkRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                 TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  // The tooltip that follows is this link's (a second one replaces the first).
  while (!loader.Eof() && loader.Header.Id() == kScreenTipRecordId) {
    std::unique_ptr<TBaseRecord> tip = loader.LoadRecord(false);
    if (auto* screenTip = dynamic_cast<TScreenTipRecord*>(tip.get())) {
      // Ownership passes from the base pointer to Tooltip; without the release both would delete
      // the record.
      tip.release();
      Tooltip.reset(screenTip);
    }
  }
  // self gives up this record to the sheet's list, so the tooltip must be attached before this
  // point.
  target->Hyperlinks.Add(TakeRecord<THLinkRecord>(self));
}

int THLinkRecord::CompareTo(const TBaseRecord& other) const {
  // The cast is unchecked: other must be a THLinkRecord.
  const auto& link = static_cast<const THLinkRecord&>(other);
  if (FirstRow != link.FirstRow) return FirstRow < link.FirstRow ? -1 : 1;
  if (FirstCol != link.FirstCol) return FirstCol < link.FirstCol ? -1 : 1;
  return 0;
}

void THLinkRecord::GetProperties(THyperLink& link) const {
  link.Init();
  link.LinkType = LinkType;
  link.Description = Description;
  link.TargetFrame = TargetFrame;
  link.Text = Text;
  link.TextMark = TextMark;
  link.Hint = Tooltip ? Tooltip->Text : u"";
}

void THLinkRecord::SetProperties(const THyperLink& link) {
  const bool cleared = link.Description.empty() && link.TargetFrame.empty() && link.TextMark.empty() &&
                       link.Text.empty() && link.Hint.empty();
  // When all five texts are empty the type passed in is ignored.
  LinkType = cleared ? THyperLinkType::hl_URL : link.LinkType;
  Description = link.Description;
  TargetFrame = link.TargetFrame;
  Text = link.Text;
  TextMark = link.TextMark;
  // While kept bytes exist GetLinkData returns them, and the new properties would not be written.
  keptObject_.clear();
  if (link.Hint.empty()) Tooltip.reset();
  else if (Tooltip) Tooltip->Text = link.Hint;
  else Tooltip = std::make_unique<TScreenTipRecord>(link.Hint);
}

void THLinkRecord::SetCellRange(const TXlsCellRange& range) {
  FirstRow = range.Top, FirstCol = range.Left, LastRow = range.Bottom, LastCol = range.Right;
}

void THLinkRecord::Offset(int32_t rows, int32_t cols) {
  // All four edges are checked before any of them changes, so a refused move leaves the range as
  // it was. The sums are made in 64 bits so that they cannot overflow.
  CheckPlace(int64_t(FirstRow) + rows, MaxRowIndex(), XlsErr::TooManyRows);
  CheckPlace(int64_t(LastRow) + rows, MaxRowIndex(), XlsErr::TooManyRows);
  CheckPlace(int64_t(FirstCol) + cols, MaxColumnIndex(), XlsErr::TooManyColumns);
  CheckPlace(int64_t(LastCol) + cols, MaxColumnIndex(), XlsErr::TooManyColumns);
  FirstRow += rows, LastRow += rows, FirstCol += cols, LastCol += cols;
}

}  // namespace Vexilo

namespace Vexilo {

namespace {

// How the drawing model reads and writes the hyperlink of a shape: the hyperlink object of an HLINK
// record. Registered when the engine starts.
class TBiffHLinkFactory final : public THLinkFactory {
 public:
  void CreateHyperLink(std::span<const uint8_t> body, THyperLink& link) override {
    // A shape stores the object without the cell range a record starts with.
    TBytes record(8, 0);
    record.insert(record.end(), body.begin(), body.end());
    THLinkRecord(kHLinkRecordId, record).GetProperties(link);
  }
  std::vector<uint8_t> CreateLinkData(const THyperLink& link) override {
    // The range is only a placeholder, since GetLinkData leaves it out. The hint is left out too,
    // because it lives in the tooltip record and not in the object.
    return THLinkRecord::CreateForRange(TXlsCellRange::Create(0, 0, 0, 0), link)->GetLinkData();
  }
};

// The constant exists for its initialiser, which registers the factory during static
// initialisation.
const bool kFactoryRegistered = [] {
  SetHLinkFactory(std::make_unique<TBiffHLinkFactory>());
  return true;
}();

}  // namespace

}  // namespace Vexilo
