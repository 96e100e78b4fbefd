#pragma once
// The records behind a workbook's EXTERNSHEET table. A SUPBOOK (0x01AE) is the workbook itself
// (sheet count, 0x0401), the add-in functions (0x0001, 0x3A01), an external workbook (sheet count,
// encoded file name, sheet names) or a DDE or OLE link (count 0, application 0x0003 topic); it owns
// the EXTERNNAME records (0x0023) that follow it, which formulas address by 1-based position. An
// EXTERNSHEET entry names a SUPBOOK and a range of its sheets (0xFFFE both: the whole book; 0xFFFF:
// a deleted sheet); the EXTERNSHEET record is only read and written, the entries live in a list.
//
// File names are stored encoded: 0x0001 starts them, 0x0001 + letter is "X:\", 0x0001 + "@" the
// two backslashes of a UNC path, 0x0002 the root of the drive, 0x0003 a separator, 0x0004 "..\".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TSupBookRecord;
class TWorkbookGlobals;

constexpr int32_t kSupBookRecordId = 0x01AE;
constexpr int32_t kExternNameRecordId = 0x0023;
constexpr int32_t kExternNameRecordId2 = 0x0223;
constexpr int32_t kExternSheetRecordId = 0x0017;
constexpr int32_t kXctRecordId = 0x0059;
constexpr int32_t kCrnRecordId = 0x005A;
// The sheet values of an EXTERNSHEET entry for the whole book and for a deleted sheet.
constexpr int32_t kWholeBookSheet = 0xFFFE;
constexpr int32_t kDeletedSheet = 0xFFFF;

std::u16string EncodeVirtualPath(std::u16string_view path);
// The text after the leading 0x0001.
std::u16string DecodeVirtualPath(std::u16string_view encoded);

// A cell or an area on sheets of an external book, as the formula of a name of that book holds it:
// 0-based sheets of the book, rows and columns; a part marked relative keeps its stored number.
struct TExternNameArea {
  int32_t FirstSheet = 0;
  int32_t LastSheet = 0;
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t LastRow = 0;
  int32_t LastCol = 0;
  bool FirstRowAbsolute = true;
  bool FirstColAbsolute = true;
  bool LastRowAbsolute = true;
  bool LastColAbsolute = true;
  bool IsArea = false;  // false: one cell (the last corner is the first)
};

class TExternNameRecord final : public TxBaseRecord {
 public:
  TExternNameRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}

  uint16_t GetOptions() const;
  bool IsPlainName() const { return (GetOptions() & 0x0010) == 0; }
  // The 1-based sheet of the external book the name belongs to, 0 for a workbook-level name.
  int32_t GetSheetIndex() const;
  std::u16string GetName() const;

  // What a name of an Open XML external book refers to in that book (its refersTo, "=Sheet1!$A$1"),
  // kept as read and written back there: other programs read the name's value through it from
  // the book's cached cells. Empty when the file gave none.
  std::u16string XlsxRefersTo;

  // What the name refers to in its book, as a package writes it: XlsxRefersTo when the package gave
  // one, else the text of the formula the record holds (a cell or an area on sheets of the book, or
  // an error value); empty for a record without such a formula.
  std::u16string RefersToText(const TSupBookRecord& book) const;
  // What the name refers to when its formula is one cell or one area on sheets of the book; false
  // for any other formula (a constant, an invalid reference, none).
  bool BookArea(const TSupBookRecord& book, TExternNameArea& area) const;
  // Gives a name of a book the formula a binary file holds for a refersTo text: a cell or an area on
  // one sheet of the book, the sheets stored as the book's sheet numbers; #REF! for any other text,
  // as a name it cannot express. An empty text, or a record of a DDE or OLE item, keeps its body.
  void SetFormulaOfRefersTo(std::u16string_view refersTo, const TSupBookRecord& book);

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TExternNameRecord>(*this); }
  // Joins the SUPBOOK read last (XlsErr 4 without one).
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

std::unique_ptr<TExternNameRecord> CreateAddInExternName(std::u16string_view name);
std::unique_ptr<TExternNameRecord> CreateSheetExternName(int32_t sheet, std::u16string_view name);
std::unique_ptr<TExternNameRecord> CreateOleExternName(std::u16string_view name, bool icon, bool advise,
                                                       bool preferPicture);
std::unique_ptr<TExternNameRecord> CreateDdeExternName(std::u16string_view name, bool ole, bool advise,
                                                       bool preferPicture);

class TExternNameRecordList : public TBaseRecordList<TExternNameRecord> {};

// XCT (a sheet of the external book and the number of CRN records after it) and CRN (the values of
// a run of cells of one row of that sheet): what the book held when the file was saved, which
// formulas show while the book is not open. Kept as read with the SUPBOOK they follow.
class TExternCacheRecord final : public TxBaseRecord {
 public:
  TExternCacheRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TExternCacheRecord>(*this); }
  // Joins the SUPBOOK read last; without one there is no book it caches and it is dropped.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

class TSupBookRecord final : public TxBaseRecord {
 public:
  TSupBookRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  TSupBookRecord(const TSupBookRecord& other);  // deep: body and external names
  static std::unique_ptr<TSupBookRecord> CreateLocal(int32_t sheetCount);

  TExternNameRecordList ExternNames;
  // The XCT and CRN records of the external book's cached values, as read; written after the names.
  TMiscRecordList CachedValues;
  // Children of an Open XML external link part the engine does not interpret (after its book or
  // link), kept as their XML text and written back after it.
  std::vector<std::u16string> XlsxFutureStorage;
  // The cached cell values of an Open XML external book (its sheetDataSet), kept as XML text and
  // written back in the book: other programs show them while the book is not open.
  std::vector<std::u16string> XlsxCachedValues;
  // The book was named in a formula by its address in quotes inside the brackets, as some programs
  // write a package's link that has no external link part (['file:///dir/Book.xlsx']Sheet1!A1): its
  // references show so. Not part of the record's body.
  bool NamedByQuotedAddress = false;

  bool IsLocal() const;
  bool IsAddIn() const;
  int32_t GetSheetCount() const;
  // The decoded file name of an external book; empty for the workbook itself and the add-ins.
  std::u16string GetFileName() const;
  // application 0x0003 topic of a DDE or OLE link, the topic decoded; empty otherwise.
  std::u16string GetDdeOleLink() const;
  // Another workbook or a DDE or OLE link: what gets an external link part in a package and a
  // number "[n]" in the formulas stored there (neither the workbook itself nor the add-ins).
  bool HasExternalLink() const;
  // "#REF!" outside the sheets; the workbook's own sheet name for the self-reference.
  std::u16string GetSheetName(int32_t sheet, const TWorkbookGlobals* globals) const;
  // The 0-based sheet of an external book, appended when missing; an empty name is the whole book.
  // XlsErr 51 when the sheet count would pass 65535.
  int32_t IndexOfSheet(std::u16string_view name);
  void AddSheetNames(const std::vector<std::u16string>& names);
  // The self-reference's sheet count; XlsErr 4 for another SUPBOOK, XlsErr 51 outside 0..65530.
  void ChangeSheetCount(int32_t delta);
  // Replaces the file name of an external book: XlsErr 61 for an empty one, 60 when it is too long.
  void SetLink(std::u16string_view fileName);
  void AddExternName(std::unique_ptr<TExternNameRecord> name) { ExternNames.Add(std::move(name)); }

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSupBookRecord>(*this); }
  // The body, then its EXTERNNAMEs, then its cached values.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  // The strings after the sheet count: the file name first, then the sheet names.
  std::vector<std::u16string> StoredStrings(size_t count) const;
  void SetSheetCount(int32_t count);
};

std::unique_ptr<TSupBookRecord> CreateAddInSupBook();
// sheetName may be empty (no sheet).
std::unique_ptr<TSupBookRecord> CreateExternalSupBook(std::u16string_view fileName, std::u16string_view sheetName);
std::unique_ptr<TSupBookRecord> CreateLinkSupBook(std::u16string_view application, std::u16string_view topic);

class TSupBookRecordList : public TBaseRecordList<TSupBookRecord> {};

// One EXTERNSHEET entry (sheets 0-based).
struct TExternRef {
  int32_t SupBook = 0;
  int32_t FirstSheet = 0;
  int32_t LastSheet = 0;
};

class TExternRefList {
 public:
  int32_t Add(TExternRef entry);
  int32_t Count() const { return int32_t(entries_.size()); }
  const TExternRef& GetItem(int32_t index) const { return entries_.at(size_t(index)); }
  TExternRef& GetItem(int32_t index) { return entries_.at(size_t(index)); }
  // The count word, then 6 bytes per entry, across the record's CONTINUE records; a count the
  // record cannot hold is XlsErr 4.
  void LoadFromRecord(const TxBaseRecord& record);
  // Nothing for no entries; else EXTERNSHEET with at most 1370 entries and CONTINUEs for the rest.
  void SaveToStream(IDataStream& stream) const;
  int64_t TotalSize() const;
  // Sheets inserted (delta > 0) or deleted at firstSheet in the entries of the workbook itself.
  void InsertSheets(int32_t firstSheet, int32_t delta, const TSupBookRecordList& supBooks);

 private:
  std::vector<TExternRef> entries_;
};

// EXTERNSHEET as read: hands its entries to the references and is freed.
class TExternSheetRecord final : public TxBaseRecord {
 public:
  TExternSheetRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TExternSheetRecord>(*this); }
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

}  // namespace Vexilo
