#pragma once
// The EXTERNSHEET table of a workbook: its SUPBOOK records (each with its EXTERNNAMEs) and its
// entries. Formulas store entry indexes and 1-based external-name indexes, so SUPBOOKs, names and
// entries are only ever appended; inserted and deleted sheets change only the sheet numbers of the
// entries of the workbook itself and the self-reference's sheet count. All indexes are 0-based.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"

namespace Vexilo {

class TWorkbookGlobals;
class TSheetInfo;

class TCoreReferences {
 public:
  virtual ~TCoreReferences() = default;
};

class TReferences : public TCoreReferences, public IExternalBookTest {
 public:
  TSupBookRecordList SupBooks;
  TExternRefList ExternRefs;
  int32_t LocalSupBook = -1;

  // Loading.
  void AddSupBook(std::unique_ptr<TSupBookRecord> supBook);
  void AddExternSheetRecord(const TxBaseRecord& record) { ExternRefs.LoadFromRecord(record); }
  // XlsErr 4 before any SUPBOOK.
  void AddExternNameRecord(std::unique_ptr<TExternNameRecord> name);
  void EnsureLocalSupBook(int32_t sheetCount);
  int32_t EnsureAddInSupBook();

  // Entries (XlsErr 31 "Sheet Reference" for an entry past the count).
  int32_t ExternRefCount() const { return ExternRefs.Count(); }
  bool IsLocalSupBook(int32_t supBook) const;
  bool IsAddInSupBook(int32_t supBook) const;
  bool IsLocalRef(int32_t entry) const { return IsLocalSupBook(Entry(entry).SupBook); }
  bool IsAddInRef(int32_t entry) const { return IsAddInSupBook(Entry(entry).SupBook); }
  // The one sheet of an entry of this workbook; -1 for a range, a deleted sheet or another book.
  int32_t GetLocalSheet(int32_t entry) const;
  int32_t GetSupBookIndex(int32_t entry) const { return Entry(entry).SupBook; }
  // An entry of another workbook file; an add-in's function names are no link to a file, and an
  // entry that is not there points nowhere.
  bool IsOtherBook(int32_t entry) const override;
  std::u16string GetSupBookFileName(int32_t supBook) const;
  // The 1-based number of a SUPBOOK among those with an external link: the "[n]" of stored formulas
  // and the order of a package's external link parts.
  int32_t ExternalLinkNumber(int32_t supBook) const;
  // The SUPBOOK of the n-th external link; -1 when there is none.
  int32_t FindExternalLink(int64_t number) const;
  // False for an entry that is not there. Sheets of this workbook: 0-based, negative when deleted.
  bool GetExternSheetInfo(int32_t entry, int32_t& firstSheet, std::u16string& fileName, bool& isExternal,
                          int32_t& lastSheet) const;
  int32_t FindExternRef(int32_t supBook, int32_t first, int32_t last) const;

  // Entries found or added.
  int32_t GetLocalRef(int32_t sheetCount, int32_t sheet) { return AddLocalRef(sheetCount, sheet, sheet); }
  int32_t AddLocalRef(int32_t sheetCount, int32_t first, int32_t last);
  int32_t AddExternalRef(std::u16string_view fileName, std::u16string_view firstSheet, std::u16string_view lastSheet);
  int32_t FindExternalBook(std::u16string_view fileName, std::u16string_view firstSheet,
                           std::u16string_view lastSheet, int32_t& first, int32_t& last);
  // The add-in entry and the 0-based index of the function's name in the add-in SUPBOOK.
  void AddAddInFunction(std::u16string_view name, int32_t& entry, int32_t& nameIndex);
  // The 0-based index of a name of the entry's external book (the entry's one sheet), added when missing.
  int32_t AddExternSheetName(int32_t entry, std::u16string_view name);

  // Sheets inserted (delta > 0) or deleted at firstSheet.
  void InsertSheets(int32_t firstSheet, int32_t delta);

  // A reference of the source workbook's formula in this workbook (sheet copies between
  // workbooks): a reference to the copied sheet follows the copy, the source as a whole becomes
  // this workbook as a whole, a local sheet range finds the sheets of the same names
  // (case-sensitive) in order, -1 when it cannot; other books are copied.
  int32_t CopyRefFrom(const TReferences& source, int32_t entry, const TWorkbookGlobals& sourceGlobals,
                      const TWorkbookGlobals& destGlobals, int32_t sourceSheet, int32_t destSheet);
  int32_t CopySupBookFrom(const TReferences& source, int32_t sourceEntry);
  // The entry for an external name of the source (1-based nameIndex, updated to this workbook's).
  int32_t CopyExternNameFrom(const TReferences& source, int32_t sourceEntry, int32_t& nameIndex);

  // Formula texts. nameIndex is 0-based.
  std::u16string GetNameText(int32_t entry, int32_t nameIndex, bool builtInAsText, const TWorkbookGlobals& globals) const;
  std::u16string GetNameSheetName(int32_t entry, int32_t nameIndex, const TWorkbookGlobals& globals) const;
  // The sheet part of a 3-D reference with its "!" ("Sheet1!", "'[1]Sheet1'!", "'Sheet 1:Sheet3'!").
  std::u16string GetSheetRefText(int32_t entry, const TWorkbookGlobals& globals, bool bookLevel, bool indexForm) const;
  std::u16string AddBookPrefix(int32_t supBook, std::u16string_view sheetText, bool indexForm,
                               const TWorkbookGlobals& globals) const;
  // The text of external name nameIndex (1-based) of the entry's book; empty when the entry or the
  // name is not there.
  std::u16string GetExternNameText(int32_t entry, int32_t nameIndex) const;
  // The book, the 1-based sheet there (0: the workbook) and the text of a name of another book.
  void GetExternNameInfo(int32_t entry, int32_t nameIndex, std::u16string& name, int32_t& sheet,
                         std::u16string& fileName) const;

  // Every SUPBOOK with its EXTERNNAMEs, then, with SUPBOOKs and entries, the EXTERNSHEET table.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  int64_t TotalSize() const;

 private:
  const TExternRef& Entry(int32_t entry) const;
  const TSupBookRecord& SupBookOf(int32_t entry) const;
  int32_t FindOrAddRef(int32_t supBook, int32_t first, int32_t last);
};

}  // namespace Vexilo
