#pragma once
// The record loader of Pocket Excel files: one plain stream of records with a one-byte id and no
// length (the size of each record's fixed part is known by id and file version; texts follow it).
// Each record becomes the BIFF8 record the engine knows, so that the workbook loads as from a BIFF8
// stream. Version 1 (BOF version 9) stores texts as bytes, version 2 (0x010E, 0x010F) as UTF-16.
// A record cut short is XlsErr 4, an unknown id XlsErr 59, a known one without a conversion or a
// BOF of another version XlsErr 58, a password-protected file XlsErr 5.

#include <array>
#include <cstdint>

#include "XlsAdapter/biff/Biff5FormulaConverter.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"

namespace Vexilo {

class TStream;

class TPxlRecordLoader final : public TBinRecordLoader {
 public:
  // The stream is not owned; xfOffset is added to every XF index the file holds.
  TPxlRecordLoader(TStream& stream, TSST* sst, int32_t xfOffset = 0);

  // Reads the first 5 bytes: a Pocket Excel globals BOF (id 9, version 9, 0x010E or 0x010F, type
  // 5). They are the start of the first record.
  bool IsPxlStream();

  bool IsBiff8() const override { return false; }
  bool Eof() const override;
  std::unique_ptr<TBaseRecord> LoadRecordEx(TRCX* rcx, bool inGlobals) override;
  std::unique_ptr<TxBaseRecord> ReadUnsupportedRecord() override;
  void ReadHeader() override;
  void SwitchToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) override;
  void AfterGlobalsLoaded(TWorkbookGlobals& globals) override;

  int32_t Version() const { return version_; }

 private:
  void Read(uint8_t* buffer, int64_t count);
  TBytes ReadBytes(int64_t count);
  // A text of count characters after the fixed part: bytes in version 1, UTF-16LE in version 2.
  std::u16string ReadText(int64_t count);
  std::unique_ptr<TBaseRecord> Convert(int32_t id, const TBytes& body, TRCX* rcx);
  TBytes CellHeader(const TBytes& body, TRCX* rcx) const;
  TBytes ConvertTokens(int64_t count, uint16_t& tokenSize);
  std::unique_ptr<TBaseRecord> ConvertName(const TBytes& body);
  std::unique_ptr<TBaseRecord> ConvertXF(const TBytes& body);
  std::unique_ptr<TBaseRecord> ConvertColInfo(const TBytes& body);

  TStream& stream_;
  int64_t size_;
  int32_t xfOffset_;
  std::array<uint8_t, 5> probe_{};
  bool probePending_ = false;
  int32_t version_ = 0;
  int32_t nextFormat_ = 233;
  int32_t previousId_ = -1;
  TExternSheetList externSheets_;
};

}  // namespace Vexilo
