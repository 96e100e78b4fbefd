#pragma once
// The record loader of Excel 95 workbooks (BIFF5, the "Book" stream): it reads the stream as the
// BIFF8 loader does and turns each record into the BIFF8 record the engine keeps. Texts stored as
// bytes in a code page become Unicode (the caller's encoding, else the file's CODEPAGE, else 1252;
// a cell's text in the code page of its font's character set), formulas are converted token by
// token, and the BIFF5-only layouts (NAME, BOUNDSHEET, WINDOW2, page breaks, labels) are rebuilt as
// BIFF8 bodies. A picture (an OBJ record followed by its IMDATA) becomes a picture of the sheet's
// drawing, a cell's note (NOTE) a comment with a box beside its cell, and the column-width flags
// (GCW) mark the columns of standard width. Records it does not convert (other objects, charts,
// pivot tables) are dropped; encrypted files are refused
// (XlsErr 54). Every field is bounds-checked: a record cut short is
// XlsErr 4, a formula that cannot be read XlsErr 10.

#include <cstdint>
#include <optional>
#include <vector>

#include "XlsAdapter/biff/Biff5FormulaConverter.h"
#include "XlsAdapter/biff/MsObj95.h"
#include "XlsAdapter/biff/TextEncoding.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"

namespace Vexilo {

class TNoteRecord;
class TWorkbookGlobals;

class TXls95RecordLoader final : public TXlsRecordLoader {
 public:
  // The file has "Book" selected; the globals are those being loaded (fonts and XFs give the cells'
  // character sets). With an encoding the file's CODEPAGE records are ignored.
  TXls95RecordLoader(TOle2File& file, TWorkbookGlobals& globals, std::optional<TTextEncoding> encoding);

  bool IsBiff8() const override { return false; }
  // A BOF converted, an EOF, nothing else.
  std::unique_ptr<TxBaseRecord> ReadUnsupportedRecord() override;
  // Registers the sheet ranges of the converted 3-D references with the workbook's references, so
  // that the XTI indexes the tokens carry name them.
  void AfterGlobalsLoaded(TWorkbookGlobals& globals) override;

  const TTextEncoding& Encoding() const { return encoding_; }
  // The comment the NOTE record just before made, which NOTE records going on with its text add
  // to; none once another record came between.
  TNoteRecord* LastNote() const { return lastNote_; }
  void SetLastNote(TNoteRecord* note) { lastNote_ = note; }
  const TExternSheetList& ExternSheets() const { return externSheets_; }

 protected:
  std::unique_ptr<TBaseRecord> CreateRecord(int32_t id, TBytes body, bool inGlobals) override;
  // A LABEL or STRING whose byte text is longer than its record: the text runs on into the CONTINUE
  // records after it, as gnumeric's writer makes it (a count up to 32,767, 2,072 characters in the
  // LABEL itself).
  bool JoinsContinueBodies(int32_t id, const TBytes& body) const override;
  void AttachEngine(TBytes body) override;
  // A record of the formats before Excel 95 is dropped wherever it stands: the old ARRAY (0x0021)
  // completes no formula of this version, so it may follow any record.
  bool MayFollow(int32_t id, int32_t previous) const override;

 private:
  // A byte text at offset (countSize 1 or 2 bytes of count); offset moves past it. While the loader
  // has no encoding of its own (a BIFF8 globals BOF), BIFF8 strings. With upToEnd a byte text
  // longer than the body is read as far as the body goes.
  std::u16string ReadText(const TBytes& body, size_t& offset, int32_t countSize, const TTextEncoding& encoding,
                          bool upToEnd = false) const;
  // The encoding of a cell's text: the code page of the character set of the font of the XF whose
  // file index is at xfOffset, or the loader's.
  const TTextEncoding& CellEncoding(const TBytes& body, size_t xfOffset);
  // The tokens whose count word is at countOffset converted; the count then excludes the array data.
  TBytes ConvertFormulaAt(const TBytes& body, size_t countOffset, const TTextEncoding& encoding);
  std::unique_ptr<TBaseRecord> ConvertName(const TBytes& body);
  std::unique_ptr<TBaseRecord> ConvertNote(const TBytes& body);
  std::unique_ptr<TBaseRecord> ConvertText(int32_t id, const TBytes& body);

  TWorkbookGlobals& globals_;
  TTextEncoding encoding_;
  bool callerEncoding_ = false;
  bool biff8Strings_ = false;  // a BIFF8 globals BOF dropped the loader's own encoding
  TExternSheetList externSheets_;
  std::vector<int16_t> xfCharsets_;  // per file XF: 0 not looked up, else its font's character set + 1
  int32_t lastCharset_ = -1;
  TTextEncoding lastCharsetEncoding_;
  // The OBJ record of a picture, until the next record: the IMDATA with its bytes takes it.
  std::unique_ptr<TMsObj95> pendingPicture_;
  TNoteRecord* lastNote_ = nullptr;
};

}  // namespace Vexilo
