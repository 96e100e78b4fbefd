/*
 * Reads, edits and writes the bodies of the protection records in place: flags, verifiers and user
 * names have no copy outside Data, so a getter decodes the bytes and a setter overwrites them. The
 * constructors do the checking: a body too short for its fixed words is refused, and an unreadable
 * user name is replaced by an empty one after a report. Getters and setters of the flags and
 * verifiers therefore index Data with no length test of their own. The CreateNew functions go
 * through the same constructors, so they must supply a body that already passes.
 */
#include "XlsAdapter/sheets/settings/ProtectionRecords.h"

#include <algorithm>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/SaveData.h"

namespace Vexilo {

namespace {

// DumpFlags bit of the repeatable dump that leaves WRITEACCESS out.
constexpr uint8_t kDumpLeavesOutWriteAccess = 0x01;
// Counted in UTF-16 units. It applies to WRITEACCESS only; FILESHARING stores the name at the
// length given.
constexpr size_t kMaxUserNameLength = 31;

// A BIFF8 string with a 16-bit count: count, flags (bit 0: 16-bit characters), characters.
TBytes Biff8String(std::u16string_view text) {
  // One character that needs 16 bits makes the whole string wide. Three narrow characters take 3 +
  // 3 = 6 bytes, three wide ones 3 + 6 = 9.
  const bool wide = IsWideString(text);
  TBytes bytes(3 + text.size() * (wide ? 2 : 1));
  // The count is in characters, not bytes, in both forms.
  PutUInt16At(bytes, 0, uint16_t(text.size()));
  bytes[2] = wide ? 1 : 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (wide) PutUInt16At(bytes, 3 + 2 * i, uint16_t(text[i]));
    else bytes[3 + i] = uint8_t(text[i]);
  }
  return bytes;
}

std::u16string ReadUserName(const TBytes& data, int64_t position) {
  std::u16string text;
  // A body that ends exactly at the position also counts as having no name, so this case is not
  // reported as damage.
  if (int64_t(data.size()) <= position) return text;  // a record that stops before its user name has none
  int64_t size = 0;
  ReadBiff8String(2, data, position, size, text);
  return text;
}

// Whether the record's user name can be read; one cut short is reported as left out (the caller
// stores an empty name in its place, the record keeps its other fields).
bool UserNameReadable(const TBytes& data, int64_t position, std::u16string_view record) {
  // A trial read whose text is thrown away. Only the library's own exceptions count as a damaged
  // name; others, such as a failed allocation, pass through to the caller.
  try {
    (void)ReadUserName(data, position);
    return true;
  } catch (const EVexiloException& e) {
    ReportValueMended(u"The user name of the " + std::u16string(record) + u" record could not be read and was left out: " +
                          DamageReason(e) + u".",
                      std::u16string(record));
    return false;
  }
}

uint16_t VerifierOrZero(std::u16string_view password) { return password.empty() ? 0 : PasswordVerifier(password); }

// Up to 4 hexadecimal digits; anything else stores no verifier.
uint16_t HashFromText(std::u16string_view text) {
  // Four digits fill the 16 bits exactly, so the shift below never loses one.
  if (text.empty() || text.size() > 4) return 0;
  uint16_t value = 0;
  for (char16_t c : text) {
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else return 0;
    // "1aF" goes 0x1, 0x1A, 0x1AF; upper and lower case may be mixed.
    value = uint16_t(value << 4 | digit);
  }
  return value;
}

// The records' fixed words are read whenever they are asked for or written: a body too short for
// them is refused when it is read.
TBytes WithWords(TBytes data, size_t words) {
  // Runs on the argument of the base constructor, so a refused body never becomes a record.
  if (data.size() < 2 * words) RaiseShortBody(u"protection", data.size(), 2 * words);
  return data;
}

}  // namespace

std::unique_ptr<TWriteProtRecord> TWriteProtRecord::CreateNew() {
  return std::make_unique<TWriteProtRecord>(kWriteProtRecordId, TBytes());
}

TWriteAccessRecord::TWriteAccessRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  // An empty body counts as readable and stays empty. Otherwise, on a bad name, the body must
  // first have the 3 bytes an empty string takes, or SetUserName would throw; a longer body keeps
  // its length and is blanked with spaces after the string.
  if (UserNameReadable(Data, 0, u"WRITEACCESS")) return;
  if (Data.size() < 3) Data.resize(3);
  SetUserName(u"");
}

std::u16string TWriteAccessRecord::GetUserName() const { return ReadUserName(Data, 0); }

void TWriteAccessRecord::SetUserName(std::u16string_view name) {
  // The name is cut before it is encoded, so only the kept characters decide whether it is wide. A
  // full 31 characters need 34 bytes narrow and 65 wide.
  const TBytes text = Biff8String(name.substr(0, std::min(name.size(), kMaxUserNameLength)));
  // Tested before anything is copied, so a refused name leaves the old one whole.
  if (text.size() > Data.size()) throw ERangeError(u"Range check error");
  std::copy(text.begin(), text.end(), Data.begin());
  // Also wipes the tail of a longer earlier name.
  std::fill(Data.begin() + ptrdiff_t(text.size()), Data.end(), uint8_t(0x20));
}

void TWriteAccessRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  // Without save data the record is written.
  if (saveData && (saveData->DumpFlags & kDumpLeavesOutWriteAccess)) return;
  TxBaseRecord::SaveToStream(stream, saveData, arg);
}

std::unique_ptr<TFileSharingRecord> TFileSharingRecord::CreateNew(bool readOnlyRecommended, bool passwordIsHash,
                                                                  std::u16string_view userName,
                                                                  std::u16string_view password) {
  // Room for the flag and the verifier, which are filled in once the record exists; the name
  // follows them at 4.
  TBytes body(4, 0);
  const TBytes name = Biff8String(userName);
  body.insert(body.end(), name.begin(), name.end());
  auto record = std::make_unique<TFileSharingRecord>(kFileSharingRecordId, std::move(body));
  record->SetReadOnlyRecommended(readOnlyRecommended);
  // A hash goes into the verifier word as it is; passing it to SetPassword would hash it a second
  // time.
  if (passwordIsHash) PutUInt16At(record->Data, 2, HashFromText(password));
  else record->SetPassword(password);
  return record;
}

TFileSharingRecord::TFileSharingRecord(int32_t id, TBytes data) : TxBaseRecord(id, WithWords(std::move(data), 2)) {
  if (UserNameReadable(Data, 4, u"FILESHARING")) return;
  // Drops the damaged name but keeps the two words before it; with the 3 bytes of an empty string
  // the body ends up 7 bytes long.
  Data.resize(4);
  const TBytes empty = Biff8String(u"");
  Data.insert(Data.end(), empty.begin(), empty.end());
}

// Only the exact value 1 means on; another nonzero word reads as off.
bool TFileSharingRecord::GetReadOnlyRecommended() const { return GetUInt16At(Data, 0) == 1; }
void TFileSharingRecord::SetReadOnlyRecommended(bool value) { PutUInt16At(Data, 0, value ? 1 : 0); }
uint16_t TFileSharingRecord::GetPasswordHash() const { return GetUInt16At(Data, 2); }
void TFileSharingRecord::SetPassword(std::u16string_view password) { PutUInt16At(Data, 2, VerifierOrZero(password)); }
std::u16string TFileSharingRecord::GetUserName() const { return ReadUserName(Data, 4); }

TBaseProtectRecord::TBaseProtectRecord(int32_t id, TBytes data) : TxBaseRecord(id, WithWords(std::move(data), 1)) {}

// As with the read-only flag, a word other than 1 reads as not protected.
bool TBaseProtectRecord::GetProtected() const { return GetUInt16At(Data, 0) == 1; }
void TBaseProtectRecord::SetProtected(bool value) { PutUInt16At(Data, 0, value ? 1 : 0); }

TPasswordRecord::TPasswordRecord(int32_t id, TBytes data) : TxBaseRecord(id, WithWords(std::move(data), 1)) {}

std::unique_ptr<TPasswordRecord> TPasswordRecord::CreateNew() { return CreateWithHash(0); }

// For a verifier that is already known. The two zero bytes satisfy the constructor's length check
// before the value is put over them.
std::unique_ptr<TPasswordRecord> TPasswordRecord::CreateWithHash(uint16_t verifier) {
  auto record = std::make_unique<TPasswordRecord>(kPasswordRecordId, TBytes(2, 0));
  PutUInt16At(record->Data, 0, verifier);
  return record;
}

void TPasswordRecord::SetPassword(std::u16string_view password) { PutUInt16At(Data, 0, VerifierOrZero(password)); }
uint16_t TPasswordRecord::GetHash() const { return GetUInt16At(Data, 0); }

std::unique_ptr<TProt4RevPassRecord> TProt4RevPassRecord::CreateNew() {
  return std::make_unique<TProt4RevPassRecord>(kProt4RevPassRecordId, TBytes(2, 0));
}

namespace {

constexpr size_t kFeatureOffset = 12;
constexpr size_t kOptionOffset = 19;
constexpr uint8_t kProtectionFeature = 2;

}  // namespace

TSheetProtectRecord::TSheetProtectRecord(int32_t id, TBytes data) : TFeatHdrRecord(id, std::move(data)) {
  // Must be asked before the body grows, since afterwards every body reaches the options. A body
  // of 20 bytes passes and keeps its own option byte, one of 19 does not.
  const bool reachesOptions = Data.size() > kOptionOffset;
  if (Data.size() < kBodySize) Data.resize(kBodySize, 0);
  if (!reachesOptions) Data[kOptionOffset] = 0x44;
  // These fields are overwritten whatever was read. The four bytes from 15 end at 18, just before
  // the options at 19.
  PutUInt16At(Data, 0, uint16_t(kFeatHdrRecordId));
  Data[11] = 0;
  PutUInt32At(Data, 15, 0xFFFFFFFFu);
}

// Sets only what the constructor does not: the record id at 0 and the 0xFFFFFFFF at 15 are filled
// in there.
std::unique_ptr<TSheetProtectRecord> TSheetProtectRecord::CreateNew() {
  TBytes body(kBodySize, 0);
  body[kFeatureOffset] = kProtectionFeature;
  body[14] = 1;
  body[kOptionOffset] = 0x44;
  return std::make_unique<TSheetProtectRecord>(kFeatHdrRecordId, std::move(body));
}

bool TSheetProtectRecord::GetOption(int32_t option) const {
  if (option < 0 || option > 14) throw ERangeError(u"Range check error");
  return (GetUInt16At(Data, kOptionOffset) >> option) & 1;
}

// Changes one bit and leaves the others: switching option 3 on turns 0x0044 into 0x004C, and
// switching it off again gives 0x0044 back.
void TSheetProtectRecord::SetOption(int32_t option, bool value) {
  if (option < 0 || option > 14) throw ERangeError(u"Range check error");
  uint16_t bits = GetUInt16At(Data, kOptionOffset);
  bits = value ? uint16_t(bits | 1u << option) : uint16_t(bits & ~(1u << option));
  PutUInt16At(Data, kOptionOffset, bits);
}

std::unique_ptr<TxBaseRecord> CreateFeatHdrRecord(int32_t id, TBytes data) {
  // The length is tested first, so byte 12 is not read beyond a short body. Other features must
  // not become a TSheetProtectRecord, whose constructor would overwrite parts of their body.
  if (data.size() > 13 && data[kFeatureOffset] == kProtectionFeature)
    return std::make_unique<TSheetProtectRecord>(id, std::move(data));
  return std::make_unique<TFeatHdrRecord>(id, std::move(data));
}

}  // namespace Vexilo
