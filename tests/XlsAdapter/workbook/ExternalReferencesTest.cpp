// External references: encoded file paths, SUPBOOK and EXTERNNAME records, the EXTERNSHEET table
// with its CONTINUE records, entries that follow inserted and deleted sheets, references found or
// added for other workbooks and add-ins, copies between workbooks, and the texts formulas print.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/workbook/GlobalsBook.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::SplitRecords;
using testing::TGlobalsBook;

// Runs the call and compares the error code it throws. A call that returns normally reaches
// ADD_FAILURE, so a missing error cannot pass unnoticed; an exception of an unrelated type is not
// caught here and fails the test itself.
template <class TCall>
void ExpectXlsError(XlsErr code, TCall call) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(code));
  }
}

// The literals are cut after an escape because \x takes all the hex digits that follow it: written
// in one piece, \x0003 before Book1 would swallow the B.
TEST(ExternalReferences, FilePathsEncodeAndDecode) {
  const struct {
    std::u16string Path, Encoded;
    bool DecodesBack;
  } cases[] = {
      {u"C:\\Data\\Book1.xls", u"\x0001\x0001" u"CData\x0003" u"Book1.xls", true},
      {u"\\\\server\\share\\a.xls", u"\x0001\x0001@server\x0003share\x0003" u"a.xls", true},
      {u"..\\a.xls", u"\x0001\x0004" u"a.xls", true},
      {u"\\Data\\a.xls", u"\x0001\x0002" u"Data\x0003" u"a.xls", true},
      {u"Book1.xls", u"\x0001" u"Book1.xls", true},
      {u"C:/Data/b.xls", u"\x0001\x0001" u"CData\x0003" u"b.xls", false},
      {u"#REF!", u"#REF!", false},
      // An address is a long volume: its length, then the address as it is.
      {u"file:///C:/dir/Book.xlsx", u"\x0001\x0005\x0018" u"file:///C:/dir/Book.xlsx", true},
      {u"   ", u"", false},
  };
  // Decoding gets the text after the leading \x0001, hence substr(1). The flag also keeps the
  // blank path away from it: its encoded text is empty, and substr(1) on an empty string throws.
  // The path with forward slashes encodes like one with backslashes, so its own spelling cannot
  // come back. In the address row, \x0018 is 24, the length of the address.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeVirtualPath(c.Path), c.Encoded);
    if (c.DecodesBack) {
      EXPECT_EQ(DecodeVirtualPath(c.Encoded.substr(1)), c.Path);
    }
  }
  EXPECT_EQ(DecodeVirtualPath(u"\x0001" u"D\x0005x.xls"), u"D:\\x.xls");  // other control characters drop
  // The length word says 64 characters but 14 follow; decoding takes what is there instead of
  // failing.
  EXPECT_EQ(DecodeVirtualPath(u"\x0005\x0040" u"http://h/a.xls"), u"http://h/a.xls");  // a volume cut at the end
}

// An entry takes 6 bytes and the count 2, so 1370 entries fill 8222 bytes, and one more would pass
// the 8224 bytes a BIFF8 record body may hold. The four sizes give 1, 1, 2 and 3 records.
TEST(ExternalReferences, ExternSheetTablesSplitAfter1370Entries) {
  for (int32_t n : {1, 1370, 1371, 2741}) {
    TExternRefList list;
    // The values depend on i, so the last entry read back shows whether anything shifted where the
    // records split: for n = 1371 it must be book 1370 % 3 = 2 with last sheet 1371.
    for (int32_t i = 0; i < n; ++i) list.Add({i % 3, i, i + 1});
    MemOle2 out;
    list.SaveToStream(out);
    const Bytes written = out.GetBytes();
    EXPECT_EQ(int64_t(written.size()), list.TotalSize()) << n;
    const auto records = SplitRecords(written);
    // Adding 1369 before dividing rounds up: 1370 gives 2739 / 1370 = 1, and 1371 gives 2740 /
    // 1370 = 2.
    ASSERT_EQ(records.size(), size_t((n + 1369) / 1370)) << n;
    EXPECT_EQ(records[0].first, kExternSheetRecordId);
    EXPECT_EQ(records[0].second.size(), size_t(2 + 6 * std::min(n, 1370)));
    for (size_t r = 1; r < records.size(); ++r) EXPECT_EQ(records[r].first, 0x003C);

    // A single LoadRecord call must bring the CONTINUE records along, since the list is filled
    // from that one record and still has to count n entries.
    TRecordStreamLoader loader(written, true);
    loader.ReadHeader();
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(true);
    TExternRefList again;
    again.LoadFromRecord(static_cast<const TxBaseRecord&>(*record));
    ASSERT_EQ(again.Count(), n);
    EXPECT_EQ(again.GetItem(n - 1).SupBook, (n - 1) % 3);
    EXPECT_EQ(again.GetItem(n - 1).LastSheet, n);
  }
  TExternRefList one;
  for (int32_t i = 0; i < 1371; ++i) one.Add({0, 0, 0});
  // The first record is 4 + 2 + 1370 * 6 = 8226 bytes; the CONTINUE has a header and one entry but
  // no count, 4 + 6 = 10.
  EXPECT_EQ(one.TotalSize(), 8236);
  EXPECT_EQ(TExternRefList().TotalSize(), 0);
  // A count the record cannot hold is refused before anything is read.
  TExternRefList damaged;
  // The count claims 65535 entries while the 6 bytes after it have room for one.
  EXPECT_THROW(damaged.LoadFromRecord(TxBaseRecord(kExternSheetRecordId, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0})),
               EVexiloXlsAdapterException);
}

TEST(ExternalReferences, DeletedSheetsMarkAndShiftTheWorkbooksOwnEntries) {
  TReferences references;
  references.AddSupBook(TSupBookRecord::CreateLocal(5));
  references.AddSupBook(CreateExternalSupBook(u"C:\\x.xls", u"S"));
  const TExternRef before[] = {{0, 1, 3}, {0, 4, 4}, {0, 0, 0}, {0, kWholeBookSheet, kWholeBookSheet}, {1, 1, 3}};
  const TExternRef after[] = {{0, kDeletedSheet, 1}, {0, 2, 2}, {0, 0, 0}, {0, kWholeBookSheet, kWholeBookSheet},
                              {1, 1, 3}};
  for (const TExternRef& e : before) references.ExternRefs.Add(e);
  // A negative count deletes: sheets 1 and 2 (0-based) go. In {0, 1, 3} the first sheet is among
  // them and gets the deleted mark, while the last moves from 3 to 1. Whole-book entries and those
  // of book 1, the external one, stay as they are.
  references.InsertSheets(1, -2);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(references.ExternRefs.GetItem(i).FirstSheet, after[i].FirstSheet) << i;
    EXPECT_EQ(references.ExternRefs.GetItem(i).LastSheet, after[i].LastSheet) << i;
  }
  EXPECT_EQ(references.SupBooks[0]->GetSheetCount(), 3);
  // This builds on the state left by the deletion: the entry for sheet 0 moves to 1 and the count
  // goes from 3 to 4.
  references.InsertSheets(0, 1);
  EXPECT_EQ(references.ExternRefs.GetItem(2).FirstSheet, 1);
  EXPECT_EQ(references.SupBooks[0]->GetSheetCount(), 4);
  // Four sheets and 65530 more would make 65534, which must already be refused.
  ExpectXlsError(XlsErr::TooManySheets, [&] { references.InsertSheets(0, 65530); });
  // The second SUPBOOK describes another workbook, so changing its sheet count along with this
  // one's is an error.
  ExpectXlsError(XlsErr::ErrorReadingRecords, [&] { references.SupBooks[1]->ChangeSheetCount(1); });
}

TEST(ExternalReferences, SupBooksOfOtherWorkbooks) {
  auto book = CreateExternalSupBook(u"C:\\Data\\Book1.xls", u"Jan");
  EXPECT_EQ(book->GetFileName(), u"C:\\Data\\Book1.xls");
  EXPECT_TRUE(book->HasExternalLink());
  EXPECT_EQ(book->IndexOfSheet(u"JAN"), 0);
  EXPECT_EQ(book->IndexOfSheet(u""), kWholeBookSheet);
  // Looking up an unknown name is not a pure query: Feb is appended after Jan, and the count below
  // becomes 2. An empty name, as above, means the whole book and adds nothing.
  EXPECT_EQ(book->IndexOfSheet(u"Feb"), 1);
  EXPECT_EQ(book->GetSheetCount(), 2);
  EXPECT_EQ(book->GetSheetName(1, nullptr), u"Feb");
  EXPECT_EQ(book->GetSheetName(2, nullptr), u"#REF!");
  // A new link replaces the file name and leaves the sheet names in place, as Jan at index 0
  // shows.
  book->SetLink(u"D:\\Other.xls");
  EXPECT_EQ(book->GetFileName(), u"D:\\Other.xls");
  EXPECT_EQ(book->GetSheetName(0, nullptr), u"Jan");
  ExpectXlsError(XlsErr::StringNullOrEmpty, [&] { book->SetLink(u""); });
  ExpectXlsError(XlsErr::StringTooLong, [&] { book->SetLink(u"C:\\" + std::u16string(300, u'a')); });

  auto self = TSupBookRecord::CreateLocal(3);
  const Bytes body = self->Data;
  // The workbook's own SUPBOOK has no file to point to, so SetLink must leave its bytes untouched
  // rather than turn it into an external one.
  self->SetLink(u"C:\\x.xls");
  EXPECT_EQ(self->Data, body);
  EXPECT_TRUE(self->IsLocal());
  EXPECT_FALSE(self->HasExternalLink());
  EXPECT_TRUE(CreateAddInSupBook()->IsAddIn());
  EXPECT_EQ(CreateAddInSupBook()->GetFileName(), u"");

  auto link = CreateLinkSupBook(u"Excel", u"C:\\a.xls");
  EXPECT_EQ(link->GetDdeOleLink(), u"Excel\x0003" u"C:\\a.xls");
  EXPECT_TRUE(link->HasExternalLink());

  // The sheet count is a 16-bit word: a book with 65535 sheets takes no further one.
  Bytes full = {0xFF, 0xFF, 1, 0, 0, 'b'};  // the count, then the file name "b"
  // These four bytes are one sheet name: a two-byte length of 1, a zero flag for 8-bit characters,
  // then the character. All the names are equal, so the lookup of S below must return the first
  // match.
  for (int32_t i = 0; i < 0xFFFF; ++i) full.insert(full.end(), {1, 0, 0, 's'});
  TSupBookRecord crowded(kSupBookRecordId, full);
  EXPECT_EQ(crowded.IndexOfSheet(u"S"), 0);
  // The name is not found, so the lookup would append it; it has to throw before changing the
  // count, which is checked next.
  ExpectXlsError(XlsErr::TooManySheets, [&] { crowded.IndexOfSheet(u"new"); });
  EXPECT_EQ(crowded.GetSheetCount(), 0xFFFF);
}

TEST(ExternalReferences, EntriesForOtherBooksAndAddInsAreFoundOrAdded) {
  TReferences references;
  const int32_t entry = references.AddExternalRef(u"C:\\Data\\Book1.xls", u"Jan", u"Mar");
  ASSERT_EQ(references.SupBooks.Count(), 1);
  const TSupBookRecord& book = *references.SupBooks[0];
  EXPECT_EQ(book.GetSheetName(0, nullptr), u"Jan");
  EXPECT_EQ(book.GetSheetName(1, nullptr), u"Mar");
  EXPECT_EQ(references.ExternRefs.GetItem(entry).FirstSheet, 0);
  EXPECT_EQ(references.ExternRefs.GetItem(entry).LastSheet, 1);
  // Path and sheet match whatever their case, so no second SUPBOOK appears, but the range Mar to
  // Mar is new and gets its own entry. Repeating Jan to Mar below returns the first entry instead.
  const int32_t second = references.AddExternalRef(u"c:\\data\\book1.xls", u"MAR", u"MAR");
  EXPECT_EQ(references.SupBooks.Count(), 1);
  EXPECT_EQ(references.ExternRefs.GetItem(second).FirstSheet, 1);
  EXPECT_EQ(references.ExternRefs.GetItem(second).LastSheet, 1);
  EXPECT_EQ(references.AddExternalRef(u"C:\\Data\\Book1.xls", u"Jan", u"Mar"), entry);

  int32_t addInEntry = -1, nameIndex = -1, againEntry = -1, againName = -1;
  references.AddAddInFunction(u"myFunc", addInEntry, nameIndex);
  // The second spelling must find the function added by the first. Just one name is stored, in
  // upper case although it was added as myFunc.
  references.AddAddInFunction(u"MYFUNC", againEntry, againName);
  EXPECT_EQ(addInEntry, againEntry);
  EXPECT_EQ(nameIndex, againName);
  EXPECT_EQ(references.SupBooks.Count(), 2);
  EXPECT_TRUE(references.IsAddInRef(addInEntry));
  EXPECT_EQ(references.SupBooks[1]->ExternNames.Count(), 1);
  EXPECT_EQ(references.SupBooks[1]->ExternNames[0]->GetName(), u"MYFUNC");
  EXPECT_EQ(references.ExternRefs.GetItem(addInEntry).FirstSheet, kWholeBookSheet);

  const int32_t janOnly = references.AddExternalRef(u"C:\\Data\\Book1.xls", u"Jan", u"Jan");
  const int32_t name = references.AddExternSheetName(janOnly, u"Rate");
  EXPECT_EQ(references.AddExternSheetName(janOnly, u"RATE"), name);
  std::u16string text, file;
  int32_t sheet = 0;
  // AddExternSheetName returns a 0-based index while this call takes a 1-based one, hence the + 1.
  // The sheet comes back 1-based too: Jan is index 0 in its book and is reported as 1.
  references.GetExternNameInfo(janOnly, name + 1, text, sheet, file);
  EXPECT_EQ(text, u"RATE");
  EXPECT_EQ(sheet, 1);
  EXPECT_EQ(file, u"C:\\Data\\Book1.xls");
  EXPECT_THROW(references.AddExternSheetName(entry, u"x"), EAssertionFailed);  // a sheet range

  ExpectXlsError(XlsErr::PropertyIndexOutOfRange, [&] { references.IsLocalRef(99); });
  // An EXTERNNAME belongs to the SUPBOOK before it, so an empty table has nowhere to put one.
  ExpectXlsError(XlsErr::ErrorReadingRecords,
                 [] { TReferences().AddExternNameRecord(CreateSheetExternName(0, u"x")); });
}

TEST(ExternalReferences, TablesWriteOnlyWhatTheyHold) {
  TReferences none;
  MemOle2 empty;
  none.SaveToStream(empty, nullptr);
  EXPECT_TRUE(empty.GetBytes().empty());
  EXPECT_EQ(none.TotalSize(), 0);

  TReferences books;
  books.AddSupBook(TSupBookRecord::CreateLocal(2));
  books.SupBooks[0]->AddExternName(CreateSheetExternName(1, u"N"));
  MemOle2 onlyBooks;
  books.SaveToStream(onlyBooks, nullptr);
  const auto records = SplitRecords(onlyBooks.GetBytes());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, kSupBookRecordId);
  EXPECT_EQ(records[1].first, kExternNameRecordId);
  EXPECT_EQ(int64_t(onlyBooks.GetBytes().size()), books.TotalSize());
  // Called for its side effect: it adds the first entry, so the next save also writes an
  // EXTERNSHEET, after the books and their names.
  books.GetLocalRef(2, 1);
  MemOle2 withEntries;
  books.SaveToStream(withEntries, nullptr);
  EXPECT_EQ(SplitRecords(withEntries.GetBytes()).back().first, kExternSheetRecordId);
  EXPECT_EQ(int64_t(withEntries.GetBytes().size()), books.TotalSize());

  // A copy owns its own external names.
  std::unique_ptr<TBaseRecord> copy = books.SupBooks[0]->Clone();
  // The name is added to the original after cloning; a copy that shared the list would now count
  // two.
  books.SupBooks[0]->AddExternName(CreateSheetExternName(1, u"M"));
  EXPECT_EQ(static_cast<TSupBookRecord&>(*copy).ExternNames.Count(), 1);
}

TEST(ExternalReferences, FormulasPrintBookAndSheetPrefixes) {
  TWorkbookGlobals globals;
  globals.InsertSheets(0, 0, 3, u"Sheet");
  globals.SetSheetName(1, u"My Sheet");
  TGlobalsBook book(globals);
  TReferences& references = globals.References;
  // SUPBOOKs: self, book A, add-ins, book B: the links are numbered 1 and 2.
  references.AddSupBook(TSupBookRecord::CreateLocal(3));
  const int32_t a = references.AddExternalRef(u"C:\\Data\\A.xls", u"S1", u"S1");
  int32_t addIn = -1, function = -1;
  references.AddAddInFunction(u"F", addIn, function);
  const int32_t b = references.AddExternalRef(u"B.xls", u"S2", u"S2");
  const int32_t mine = references.AddLocalRef(3, 0, 1);
  const int32_t deleted = references.AddLocalRef(3, 2, 2);
  // The deletion comes after the entries are made, so the one for sheet 2 turns into #REF! while
  // the range over sheets 0 and 1 survives.
  references.InsertSheets(2, -1);
  const struct {
    int32_t Entry;
    bool FileMode;
    std::u16string Text;
  } cases[] = {{a, true, u"[1]S1!"},
               {b, true, u"[2]S2!"},
               {a, false, u"'C:\\Data\\[A.xls]S1'!"},
               {mine, false, u"'Sheet1:My Sheet'!"},
               {deleted, false, u"#REF!"}};
  for (const auto& c : cases) {
    std::u16string out;
    book.AppendSheetRefText(out, c.Entry, false, c.FileMode);
    EXPECT_EQ(out, c.Text);
  }
  // Book B is the fourth SUPBOOK but link 2, as the workbook itself and the add-ins are not
  // numbered. With no sheet name the prefix is quoted, unlike [2]S2! above.
  EXPECT_EQ(references.AddBookPrefix(references.GetSupBookIndex(b), u"", true, globals), u"'[2]'!");
  EXPECT_FALSE(book.ExternSheetHasSheet(deleted));

  // Sheet texts parsed into entries: this workbook's sheets, other books, unknown sheets.
  int32_t sheet = 0;
  bool isLocal = false;
  EXPECT_EQ(book.ParseExternSheetReference(u"Sheet1:My Sheet", true, sheet, isLocal, false, false), mine);
  EXPECT_TRUE(isLocal);
  EXPECT_EQ(book.ParseExternSheetReference(u"[1]S1", true, sheet, isLocal, false, true), a);
  EXPECT_FALSE(isLocal);
  EXPECT_THROW(book.GetExternSheetIndex(u"Nowhere", false, false), EVexiloException);
  int32_t first = 0, last = 0;
  std::u16string file;
  bool external = false;
  ASSERT_TRUE(book.GetExternSheetInfo(b, first, file, external, last));
  EXPECT_TRUE(external);
  EXPECT_EQ(file, u"B.xls");
  // A deleted sheet still gives true, with a negative first sheet as the sign, so callers must
  // check both. An entry outside the table gives false and does not throw, unlike IsLocalRef.
  ASSERT_TRUE(book.GetExternSheetInfo(deleted, first, file, external, last));
  EXPECT_LT(first, 0);
  EXPECT_FALSE(book.GetExternSheetInfo(99, first, file, external, last));
}

TEST(ExternalReferences, CopiedSheetsMapTheirReferencesByCaseSensitiveSheetNames) {
  TWorkbookGlobals source, dest, lowerDest;
  source.InsertSheets(0, 0, 3, u"Sheet");
  dest.InsertSheets(0, 0, 4, u"Sheet");
  dest.SetSheetName(0, u"Other");
  lowerDest.InsertSheets(0, 0, 2, u"Sheet");
  lowerDest.SetSheetName(1, u"sheet3");
  TReferences& from = source.References;
  const int32_t toSheet3 = from.AddLocalRef(3, 2, 2);
  const int32_t toCopied = from.AddLocalRef(3, 0, 0);
  const int32_t toOther = from.AddExternalRef(u"X.xls", u"A", u"A");

  // The last two arguments pair the copied sheet, 0 in the source, with its place 3 in the
  // destination. Sheet3 is not the copied one and is matched by name, at index 2.
  const int32_t mapped = dest.References.CopyRefFrom(from, toSheet3, source, dest, 0, 3);
  ASSERT_GE(mapped, 0);
  EXPECT_EQ(dest.References.GetLocalSheet(mapped), 2);
  // Sheet1 no longer exists in the destination, where it was renamed Other, yet the reference
  // resolves: it points to the copied sheet itself and follows it to index 3.
  EXPECT_EQ(dest.References.GetLocalSheet(dest.References.CopyRefFrom(from, toCopied, source, dest, 0, 3)), 3);
  const int32_t other = dest.References.CopyRefFrom(from, toOther, source, dest, 0, 3);
  EXPECT_EQ(dest.References.GetSupBookFileName(dest.References.GetSupBookIndex(other)), u"X.xls");
  // The destination has sheet3 but no Sheet3, and the result is -1 rather than a guess, so callers
  // must handle a reference that could not be mapped.
  EXPECT_EQ(lowerDest.References.CopyRefFrom(from, toSheet3, source, lowerDest, 0, 1), -1);
}

}  // namespace
}  // namespace Vexilo
