#pragma once
// The small records of workbook, sheet and file protection. Each keeps its body as read; passwords
// are never stored, only their 16-bit verifier (PasswordVerifier). Loaded records place themselves
// through the sections' tables (globals slots, the sheet's protection records).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

enum : int32_t {
  kProtectRecordId = 0x0012,
  kPasswordRecordId = 0x0013,
  kWindowProtectRecordId = 0x0019,
  kFileSharingRecordId = 0x005B,
  kWriteAccessRecordId = 0x005C,
  kObjProtectRecordId = 0x0063,
  kWriteProtRecordId = 0x0086,
  kScenProtectRecordId = 0x00DD,
  kProt4RevRecordId = 0x01AF,
  kProt4RevPassRecordId = 0x01BC,
  kFeatHdrRecordId = 0x0867,
};

// WRITEPROT: an empty body.
class TWriteProtRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TWriteProtRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWriteProtRecord>(*this); }
};

// WRITEACCESS: the user name as a BIFF8 string (16-bit count) at 0, the rest of the body spaces.
class TWriteAccessRecord final : public TxBaseRecord {
 public:
  // A user name cut short is left out (reported): the name becomes empty.
  TWriteAccessRecord(int32_t id, TBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWriteAccessRecord>(*this); }
  std::u16string GetUserName() const;
  // Names of 32 or more characters keep their first 31; the body keeps its length and everything
  // after the string becomes spaces. A body too short for the string is a range error.
  void SetUserName(std::u16string_view name);
  // Nothing when the save leaves the user name out (the repeatable dump).
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
};

// FILESHARING: read-only recommended (word 0), password verifier (word 2), user name at 4.
class TFileSharingRecord final : public TxBaseRecord {
 public:
  // A body without the two words is a damaged file (XlsErr 4); a user name cut short is left out
  // (reported): the name becomes empty, the flag and verifier stay.
  TFileSharingRecord(int32_t id, TBytes data);
  // With passwordIsHash the password is the verifier as up to 4 hexadecimal digits (anything else: 0).
  static std::unique_ptr<TFileSharingRecord> CreateNew(bool readOnlyRecommended, bool passwordIsHash,
                                                       std::u16string_view userName, std::u16string_view password);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFileSharingRecord>(*this); }
  bool GetReadOnlyRecommended() const;
  void SetReadOnlyRecommended(bool value);
  uint16_t GetPasswordHash() const;
  // The verifier of the password, 0 for an empty one (XlsErr 53 above 15 characters).
  void SetPassword(std::u16string_view password);
  std::u16string GetUserName() const;
};

// The records that hold one protection flag (word 0, 1 = protected).
class TBaseProtectRecord : public TxBaseRecord {
 public:
  // A body without the flag word is a damaged file (XlsErr 4).
  TBaseProtectRecord(int32_t id, TBytes data);
  bool GetProtected() const;
  void SetProtected(bool value);
};

template <int32_t RecordId>
class TProtectFlagRecord final : public TBaseProtectRecord {
 public:
  using TBaseProtectRecord::TBaseProtectRecord;
  static constexpr int32_t kId = RecordId;
  static std::unique_ptr<TProtectFlagRecord> CreateNew() { return CreateWithValue(false); }
  static std::unique_ptr<TProtectFlagRecord> CreateWithValue(bool value) {
    auto record = std::make_unique<TProtectFlagRecord>(RecordId, TBytes(2, 0));
    record->SetProtected(value);
    return record;
  }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TProtectFlagRecord>(*this); }
};

using TWindowProtectRecord = TProtectFlagRecord<kWindowProtectRecordId>;
using TProtectRecord = TProtectFlagRecord<kProtectRecordId>;
using TProt4RevRecord = TProtectFlagRecord<kProt4RevRecordId>;
using TScenProtectRecord = TProtectFlagRecord<kScenProtectRecordId>;
using TObjProtectRecord = TProtectFlagRecord<kObjProtectRecordId>;

// PASSWORD and PROT4REVPASS: a 16-bit password verifier, 0 for none.
class TPasswordRecord : public TxBaseRecord {
 public:
  // A body without the verifier is a damaged file (XlsErr 4).
  TPasswordRecord(int32_t id, TBytes data);
  static std::unique_ptr<TPasswordRecord> CreateNew();
  static std::unique_ptr<TPasswordRecord> CreateWithHash(uint16_t verifier);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPasswordRecord>(*this); }
  // The verifier of the password, 0 for an empty one (XlsErr 53 above 15 characters).
  void SetPassword(std::u16string_view password);
  uint16_t GetHash() const;
  bool HasPassword() const { return GetHash() != 0; }
};

class TProt4RevPassRecord final : public TPasswordRecord {
 public:
  using TPasswordRecord::TPasswordRecord;
  static std::unique_ptr<TProt4RevPassRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TProt4RevPassRecord>(*this); }
};

// FEATHDR of any feature, kept as read.
class TFeatHdrRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFeatHdrRecord>(*this); }
};

// FEATHDR of the protection feature: the future-record header, feature 2, and at 19 the option bits
// of the enhanced protection (objects, scenarios, format cells, format columns, format rows, insert
// columns, insert rows, insert hyperlinks, delete columns, delete rows, select locked cells, sort,
// auto-filter, pivot tables, select unlocked cells).
class TSheetProtectRecord final : public TFeatHdrRecord {
 public:
  static constexpr size_t kBodySize = 23;
  // Shorter bodies are extended to 23 bytes (zeros, the option word 0x44 when the body does not reach
  // it); the header fields are set to their fixed values.
  TSheetProtectRecord(int32_t id, TBytes data);
  // Option word 0x0044.
  static std::unique_ptr<TSheetProtectRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSheetProtectRecord>(*this); }
  // Options 0..14; only the low 16 bits of the option field are used.
  bool GetOption(int32_t option) const;
  void SetOption(int32_t option, bool value);
};

// A TSheetProtectRecord when the body is longer than 13 bytes and its byte 12 is 2, else a FEATHDR.
std::unique_ptr<TxBaseRecord> CreateFeatHdrRecord(int32_t id, TBytes data);

}  // namespace Vexilo
