// Document properties through the workbook object: read as olefile reads the property sets of
// binary files and openpyxl the properties of packages, set and saved in both formats (read back by
// those programs), carried from one format to the other, custom properties, and removing them all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// The text goes out as lower-case hex, the form Python's bytes.hex() gives, so that both sides
// compare as plain ASCII whatever characters or line breaks a value has: "Ü" is the bytes C3 9C
// and becomes "c39c".
std::string Hex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The loop variable has to be unsigned: with a signed char a byte such as 0xC3 would be negative
  // and c >> 4 would index before the digits.
  for (unsigned char c : text) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// The standard properties the peers and the engine are compared on, as "key = hex of UTF-8" lines,
// and the creation time as "created = yyyy-mm-dd hh:mm:ss" (UTC).
struct TCompared {
  // The label both sides print at the start of the line; it has no meaning to the engine or the
  // peers.
  const char* Key;
  // Ids up to 65535 are those of the summary information set. The document summary set follows as
  // 65535 plus its own id: category is 2 there, so 65537.
  TPropertyId Id;
  // Attribute of olefile's metadata object, looked up with getattr.
  const char* Olefile;
  // Attribute of openpyxl's properties object; its names differ for the author, the comments and
  // the last author.
  const char* Openpyxl;
};
// The order of the rows is the order of the lines on each side, so engine and peer outputs compare
// as whole strings. The creation time is not a row because it needs its own formatting and is
// appended last.
constexpr TCompared kCompared[] = {
    {"title", 2, "title", "title"},           {"subject", 3, "subject", "subject"},
    {"author", 4, "author", "creator"},       {"keywords", 5, "keywords", "keywords"},
    {"comments", 6, "comments", "description"}, {"lastauthor", 8, "last_saved_by", "lastModifiedBy"},
    {"category", 65537, "category", "category"},
};

// Builds the text the two Python readers print, so every detail must agree with them: the blanks
// around "=", the empty hex of a property without a value, and the created line at the end.
std::string EngineProperties(const TXlsFile& file) {
  std::string lines;
  for (const TCompared& c : kCompared) lines += std::string(c.Key) + " = " + Hex(ToUtf8(file.GetDocumentProperty(c.Id))) + "\n";
  std::string created = ToUtf8(file.GetDocumentProperty(12));
  // The engine gives the time as "2001-02-03T04:05:06Z", 20 characters. The first 10 are the date,
  // the T at index 10 is skipped and 8 characters from index 11 are the time, which also drops the
  // Z. Text of another length is passed on as it is and shows up in the comparison.
  if (created.size() == 20) created = created.substr(0, 10) + " " + created.substr(11, 8);
  // "None" is what Python prints for a missing date.
  return lines + "created = " + (created.empty() ? "None" : created) + "\n";
}

// Writes the Python list of (label, attribute) pairs for one peer, chosen by a pointer to the
// member of TCompared: for openpyxl the author row becomes ('author', 'creator'). The names go in
// unescaped, so none may have a quote or a backslash; the comma after the last pair is valid
// Python.
std::string PythonKeys(const char* TCompared::*peer) {
  std::string keys = "keys = [";
  for (const TCompared& c : kCompared) keys += "('" + std::string(c.Key) + "', '" + (c.*peer) + "'), ";
  return keys + "]\n";
}

// olefile's metadata, 8-bit strings decoded in the set's code page (65001 stored as -535).
std::string OlefileProperties(const std::string& path) {
  // The scripts use sys without importing it, so they depend on RunPython to supply it along with
  // the path as sys.argv[1]. Python's % gives a result of 0 or more here, which turns -535 into
  // 65001; a set without a code page is read as 1252.
  return RunPython(path, "import olefile\n" + PythonKeys(&TCompared::Olefile) +
                             "m = olefile.OleFileIO(sys.argv[1]).get_metadata()\n"
                             "def text(v, cp):\n"
                             "    if v is None: return ''\n"
                             "    if isinstance(v, bytes):\n"
                             "        cp = (cp or 1252) % 65536\n"
                             "        return v.decode('utf-8' if cp == 65001 else 'cp%d' % cp)\n"
                             "    return str(v).rstrip('\\x00')\n"
                             "for key, a in keys:\n"
                             "    print(key, '=', text(getattr(m, a), m.codepage).encode('utf-8').hex())\n"
                             "print('created', '=', m.create_time)");
}

std::string OpenpyxlProperties(const std::string& path) {
  // openpyxl gives None for an absent property; "or ''" makes that the empty hex EngineProperties
  // writes. A datetime without fractions prints as "yyyy-mm-dd hh:mm:ss", the form of the created
  // line.
  return RunPython(path, "import openpyxl\n" + PythonKeys(&TCompared::Openpyxl) +
                             "p = openpyxl.load_workbook(sys.argv[1]).properties\n"
                             "for key, a in keys:\n"
                             "    print(key, '=', (getattr(p, a) or '').encode('utf-8').hex())\n"
                             "print('created', '=', p.created)");
}

// The extended properties of a package and the custom part's properties, as zipfile finds them
// (openpyxl 3.0 reads neither).
std::string PackagePart(const std::string& path, const std::string& part) {
  // An absent part prints "missing" instead of raising an error, so a caller's search for an
  // element fails with a readable value. The part name is pasted into Python literals and must not
  // contain a quote.
  return RunPython(path, "import zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "print(z.read('" + part + "').decode('utf-8') if '" + part + "' in z.namelist() else 'missing')");
}

// The peer reads the same fixture in each run, so no expected values are written out for the first
// loop; the table after it covers properties that kCompared does not have or that need an exact
// value.
TEST(XlsFileProperties, BinaryFilesReadAsOlefileReadsThem) {
  // Code page 1252 with a non-ASCII last author; 65001 stored as -535; UTF-16 strings.
  for (const char* name : {"msoffcrypto/decrypted-xor_password_123456789012345_plain.xls", "xlrd/Formate.xls",
                           "xlrd/invalid_formula.xls"}) {
    TXlsFile file;
    file.OpenFile(FromUtf8(RealFixture(name)), TFileFormats::Automatic);
    EXPECT_EQ(EngineProperties(file), OlefileProperties(RealFixture(name))) << name;
  }
  TXlsFile file;
  file.OpenFile(FromUtf8(RealFixture("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls")),
                TFileFormats::Automatic);
  const struct {
    // 65549 is the manager and 65550 the company, 14 and 15 in the document summary set.
    TPropertyId Id;
    std::u16string Text;
  } cases[] = {
      {8, u"\u00a0"},  {65537, u"The Pen is Mightyer"}, {65549, u"Of Space and Time"}, {65550, u"kept in stiches"},
      {65535 + 16, u"FALSE"},  // links dirty, a Boolean
      {9, u""},        {99, u""},
  };
  // An id the file has no value for gives an empty string, not an error, as the last two cases
  // show.
  for (const auto& c : cases) EXPECT_EQ(file.GetDocumentProperty(c.Id), c.Text) << c.Id;
}

// What openpyxl reads from the fixture is the one expected text for the whole chain: package
// opened, saved as a package and as a binary file, the binary file opened again and saved as a
// package. A value lost in one step therefore fails at that step.
TEST(XlsFileProperties, PackagesReadAsOpenpyxlReadsThemAlsoAfterSavesInBothFormats) {
  TTempFolder folder;
  const std::string fixture = RealFixture("xlsxwriter/properties01.xlsx");
  TXlsFile file(true);
  file.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
  const std::string expected = OpenpyxlProperties(fixture);
  EXPECT_EQ(EngineProperties(file), expected);
  // Equal texts alone would also pass if both sides found nothing, so one known title is looked
  // for.
  EXPECT_NE(expected.find("title = " + Hex("This is an example spreadsheet")), std::string::npos) << expected;
  // The company is checked by itself because it is an extended property, which the openpyxl
  // comparison does not cover.
  EXPECT_EQ(file.GetDocumentProperty(65550), u"of Wolves");

  file.SaveFile(FromUtf8(folder.File("a.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(OpenpyxlProperties(folder.File("a.xlsx")), expected);
  // The same object is saved a second time, now in the other format, so this also shows that the
  // package save left its properties as they were.
  file.SaveFile(FromUtf8(folder.File("a.xls")), TFileFormats::Automatic);
  EXPECT_EQ(OlefileProperties(folder.File("a.xls")), expected);
  // This only shows that company and manager are not both missing from the binary file; the
  // company's exact text is checked after the file is opened again.
  EXPECT_NE(RunPython(folder.File("a.xls"), "import olefile\nm = olefile.OleFileIO(sys.argv[1]).get_metadata()\n"
                                            "print(m.company, m.manager)"),
            "None None\n");

  // Back from the .xls: the property sets are the properties now.
  TXlsFile again(true);
  again.OpenFile(FromUtf8(folder.File("a.xls")), TFileFormats::Automatic);
  EXPECT_EQ(EngineProperties(again), expected);
  EXPECT_EQ(again.GetDocumentProperty(65550), u"of Wolves");
  again.SaveFile(FromUtf8(folder.File("b.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(OpenpyxlProperties(folder.File("b.xlsx")), expected);
  // The company has to be looked up in the raw part, since it is not among the values openpyxl
  // prints.
  EXPECT_NE(PackagePart(folder.File("b.xlsx"), "docProps/app.xml").find("<Company>of Wolves</Company>"),
            std::string::npos);
}

// Goes the opposite way to the package test: binary file, package, binary file. The expected text
// comes from the engine here, and BinaryFilesReadAsOlefileReadsThem is what ties it to olefile's
// reading of the same fixture.
TEST(XlsFileProperties, ABinaryFileSavedAsPackageKeepsItsPropertiesAndBack) {
  TTempFolder folder;
  const std::string fixture = RealFixture("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls");
  TXlsFile file(true);
  file.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
  const std::string expected = EngineProperties(file);
  file.SaveFile(FromUtf8(folder.File("p.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(OpenpyxlProperties(folder.File("p.xlsx")), expected);
  // A new object opens the package, so what reaches p.xls can only have come through p.xlsx and
  // not from the sets of the first file.
  TXlsFile package(true);
  package.OpenFile(FromUtf8(folder.File("p.xlsx")), TFileFormats::Automatic);
  package.SaveFile(FromUtf8(folder.File("p.xls")), TFileFormats::Automatic);
  EXPECT_EQ(OlefileProperties(folder.File("p.xls")), expected);
}

// Changes some properties of an opened binary file and checks three groups after the saves: those
// set, those of the file that were not touched, and those the workbook has no setter value for but
// which stay in the set.
TEST(XlsFileProperties, SetPropertiesAreSavedInBothFormatsKeepingTheOtherValuesOfARreadSet) {
  TTempFolder folder;
  TXlsFile file(true);
  file.OpenFile(FromUtf8(RealFixture("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls")),
                TFileFormats::Automatic);
  // Cyrillic does not fit code page 1252, the one this file's set uses, so the title survives only
  // if the save writes the strings in another encoding that olefile can decode.
  file.SetDocumentProperty(2, u"Новый заголовок");
  file.SetDocumentProperty(8, u"Ülle");
  // An empty text removes the property: the manager comes out as None in the saved file below, not
  // as an empty string.
  file.SetDocumentProperty(65549, u"");
  // The core properties were made from the values shown: the subject is still the file's.
  EXPECT_EQ(file.GetDocumentProperty(3), u"Crack-a-plz");
  EXPECT_EQ(file.GetDocumentProperty(2), u"Новый заголовок");
  // Taken after the changes, so it is the expected text for both saves.
  const std::string expected = EngineProperties(file);
  // Ties the expected text to the new title itself. Hex works on the bytes of a narrow literal, so
  // this needs the source compiled with UTF-8 as the execution character set.
  EXPECT_NE(expected.find("title = " + Hex("Новый заголовок")), std::string::npos);

  file.SaveFile(FromUtf8(folder.File("s.xls")), TFileFormats::Automatic);
  EXPECT_EQ(OlefileProperties(folder.File("s.xls")), expected);
  // What the workbook does not hold stays as the file had it; an emptied property is gone.
  EXPECT_EQ(RunPython(folder.File("s.xls"), "import olefile\nm = olefile.OleFileIO(sys.argv[1]).get_metadata()\n"
                                            "print(*(str(v).rstrip('\\x00') for v in (m.creating_application, m.security, m.manager, m.company)))"),
            "Microsoft Excel 1 None kept in stiches\n");
  // Saved from the same object after the binary save, which must not have used up or altered the
  // changed properties.
  file.SaveFile(FromUtf8(folder.File("s.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(OpenpyxlProperties(folder.File("s.xlsx")), expected);

  // A new workbook has no properties until one is set.
  TXlsFile created(true);
  created.NewFile(1, 1);
  // The flag is false, so nothing is filtered out: the list is empty because a new workbook really
  // holds no properties.
  EXPECT_EQ(created.GetDocumentPropertyIds(false), std::vector<TPropertyId>{});
  created.SetDocumentProperty(4, u"Mari");
  created.SetDocumentProperty(65550, u"Firma OÜ");
  created.SaveFile(FromUtf8(folder.File("n.xls")), TFileFormats::Automatic);
  // The title was never set and must come out as None, so an unset property is left out of the set
  // instead of being written empty. Author and company are in two different sets, so both must
  // have been created.
  EXPECT_EQ(RunPython(folder.File("n.xls"), "import olefile\nm = olefile.OleFileIO(sys.argv[1]).get_metadata()\n"
                                            "print(*(str(v).rstrip('\\x00') for v in (m.author, m.company, m.title)))"),
            "Mari Firma OÜ None\n");
}

// The vectors are compared element by element, so the order of the ids is part of what is checked.
TEST(XlsFileProperties, PropertyIdsListThoseWithValues) {
  TXlsFile binary;
  binary.OpenFile(FromUtf8(RealFixture("xlrd/Formate.xls")), TFileFormats::Automatic);
  // Author, last author, revision, editing time, times printed, created and saved; the revision
  // and the times no caller can set are left out with the flag.
  EXPECT_EQ(binary.GetDocumentPropertyIds(false),
            (std::vector<TPropertyId>{1, 4, 8, 9, 10, 11, 12, 13, 65535 + 1}));
  // Of the nine ids above, 1, 9, 10, 11, 13 and 65536 drop out with the flag. Ids 1 and 65536 are
  // the code pages of the two sets, 65536 being 65535 + 1.
  EXPECT_EQ(binary.GetDocumentPropertyIds(true), (std::vector<TPropertyId>{4, 8, 12}));

  TXlsFile package;
  package.OpenFile(FromUtf8(RealFixture("xlsxwriter/properties01.xlsx")), TFileFormats::Automatic);
  // A package does not list its ids in ascending order as the binary file does: the manager and
  // company (65549, 65550) come last, after the ids of the core properties.
  EXPECT_EQ(package.GetDocumentPropertyIds(true),
            (std::vector<TPropertyId>{65537, 65562, 4, 8, 6, 5, 3, 2, 12, 65549, 65550}));
}

// Covers the life of custom properties in a package: set, replaced and removed by name, written
// with their ids as pid, read back, and the ids checked when saving.
TEST(XlsFileProperties, CustomPropertiesAreAddedReplacedRemovedAndWrittenByPropertyId) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  // An unknown name is no error; the property returned is marked by the type Other.
  EXPECT_EQ(file.GetCustomDocumentProperty(u"missing").Type, TDocumentCustomPropertyType::Other);
  // The last argument is the property id, which becomes the pid in the file. The values are passed
  // as text for each type and given their type only by the third-last argument.
  file.SetCustomDocumentProperty(u"Checked by", TDocumentCustomPropertyType::Text, u"Adam & Eve", 4);
  file.SetCustomDocumentProperty(u"Amount", TDocumentCustomPropertyType::Double, u"12.5", 3);
  file.SetCustomDocumentProperty(u"Done", TDocumentCustomPropertyType::Boolean, u"true", 5);
  file.SetCustomDocumentProperty(u"Temporary", TDocumentCustomPropertyType::Int32, u"7", 6);
  file.SetCustomDocumentProperty(u"temporary", TDocumentCustomPropertyType::Int32, u"", 0);  // names ignore case
  // Replaces Amount completely, not just its value: the spelling of the name, the type (Double to
  // Int32) and the id (3 to 2) all become the new ones, as the XML below shows.
  file.SetCustomDocumentProperty(u"AMOUNT", TDocumentCustomPropertyType::Int32, u"13", 2);
  // AMOUNT was set last but is listed first, so the list does not follow the order in which
  // properties were added.
  EXPECT_EQ(file.GetCustomDocumentPropertyNames(), (std::vector<std::u16string>{u"AMOUNT", u"Checked by", u"Done"}));
  EXPECT_EQ(file.GetCustomDocumentProperty(u"checked BY").Value, u"Adam & Eve");
  file.SaveFile(FromUtf8(folder.File("c.xlsx")), TFileFormats::Automatic);
  const std::string custom = PackagePart(folder.File("c.xlsx"), "docProps/custom.xml");
  // Cuts off the XML declaration and the root element. The blank and the small p keep the search
  // from stopping at "<Properties". If the part is missing, find gives npos and substr throws,
  // which fails the test.
  const std::string properties = custom.substr(custom.find("<property "));
  // The pids 2, 4 and 5 are the ids given to the setter, with a gap where no property has the id 3
  // any more. The ampersand of the value must be escaped.
  EXPECT_EQ(properties,
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"AMOUNT\"><vt:i4>13</vt:i4>"
            "</property><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Checked by\">"
            "<vt:lpwstr>Adam &amp; Eve</vt:lpwstr></property><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" "
            "pid=\"5\" name=\"Done\"><vt:bool>true</vt:bool></property></Properties>\n");

  TXlsFile back;
  back.OpenFile(FromUtf8(folder.File("c.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(back.GetCustomDocumentProperty(u"Checked by").Value, u"Adam & Eve");
  // The type is restored from the element name vt:i4, not guessed from the text "13".
  EXPECT_EQ(back.GetCustomDocumentProperty(u"AMOUNT").Type, TDocumentCustomPropertyType::Int32);

  // Ids 0 and 1 belong to the property set itself; every property needs an id of its own.
  const struct {
    int32_t FirstId, SecondId;
    // "none" is what EngineErrorOf gives when the call raises no error.
    std::string Error;
  } cases[] = {{1, 3, "Xls 89"}, {3, 3, "Xls 88"}, {2, 3, "none"}};
  for (const auto& c : cases) {
    TXlsFile ids(true);
    ids.NewFile(1, 1);
    ids.SetCustomDocumentProperty(u"one", TDocumentCustomPropertyType::Text, u"1", c.FirstId);
    ids.SetCustomDocumentProperty(u"two", TDocumentCustomPropertyType::Text, u"2", c.SecondId);
    // Only the save is inside EngineErrorOf: the setters accept ids 1 and a repeated 3, and the
    // check comes when the part is written. So {1, 3} gives the error for a reserved id, {3, 3}
    // the one for a duplicate, and {2, 3} saves.
    EXPECT_EQ(EngineErrorOf([&] { ids.SaveFile(FromUtf8(folder.File("ids.xlsx")), TFileFormats::Automatic); }), c.Error)
        << c.FirstId << " " << c.SecondId;
  }
}

TEST(XlsFileProperties, RemovingAllLeavesNoPropertySetsInASave) {
  TTempFolder folder;
  TXlsFile file(true);
  file.OpenFile(FromUtf8(RealFixture("xlrd/Formate.xls")), TFileFormats::Automatic);
  // The custom property makes sure that there is something in the custom list as well, so the
  // empty list checked below is the result of the removal.
  file.SetCustomDocumentProperty(u"x", TDocumentCustomPropertyType::Text, u"y", 2);
  file.RemoveAllDocumentProperties();
  // Covers ids of both sets, including 65536, the code page of the second one.
  for (TPropertyId id : {2u, 4u, 8u, 12u, 65536u}) EXPECT_EQ(file.GetDocumentProperty(id), u"") << id;
  EXPECT_EQ(file.GetCustomDocumentPropertyNames(), std::vector<std::u16string>{});
  file.SaveFile(FromUtf8(folder.File("r.xls")), TFileFormats::Automatic);
  // Neither of the two summary information streams may be left, not even as an empty set.
  EXPECT_EQ(RunPython(folder.File("r.xls"), "import olefile\nprint(sorted(olefile.OleFileIO(sys.argv[1]).listdir()))"),
            "[['\\x01CompObj'], ['\\x01Ole'], ['Workbook']]\n");
  // The workbook itself must still open with its sheets after its property streams are gone.
  EXPECT_EQ(RunPython(folder.File("r.xls"), "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "4\n");

  TXlsFile closed;
  // Changing properties needs an open workbook; without one both calls give the engine error "Vxl
  // 2".
  EXPECT_EQ(EngineErrorOf([&] { closed.SetDocumentProperty(2, u"x"); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { closed.RemoveAllDocumentProperties(); }), "Vxl 2");
}

// A package save writes the creation date held only when it is to be preserved: always for the
// date of an opened file, for one set on new properties once asked for; else the time of the save.
TEST(XlsFileProperties, ACreationDateIsWrittenWhenPreserved) {
  const std::string created = "import openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).properties.created)";
  TTempFolder folder;
  TXlsFile closed;
  EXPECT_FALSE(closed.GetPreserveCreationDate());  // no core properties, and no open-file check

  TXlsFile file(true);
  file.NewFile(1, 1);
  EXPECT_FALSE(file.GetPreserveCreationDate());
  // Setting the date does not switch the flag on, so the first save writes its own time although
  // the workbook holds 2001.
  file.SetDocumentProperty(12, u"2001-02-03T04:05:06Z");
  EXPECT_FALSE(file.GetPreserveCreationDate());
  file.SaveFile(FromUtf8(folder.File("new.xlsx")), TFileFormats::Automatic);
  EXPECT_NE(RunPython(folder.File("new.xlsx"), created), "2001-02-03 04:05:06\n");
  // Only the flag changes here. The date set earlier is still held, as the save in between did not
  // overwrite it, and now reaches the file.
  file.SetPreserveCreationDate(true);
  EXPECT_TRUE(file.GetPreserveCreationDate());
  file.SaveFile(FromUtf8(folder.File("kept.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("kept.xlsx"), created), "2001-02-03 04:05:06\n");

  // Setting the flag makes the core properties from the values shown.
  TXlsFile binary(true);
  binary.OpenFile(FromUtf8(RealFixture("xlrd/Formate.xls")), TFileFormats::Automatic);
  const std::u16string title = binary.GetDocumentProperty(2);
  binary.SetPreserveCreationDate(false);
  EXPECT_FALSE(binary.GetPreserveCreationDate());
  // Making the core properties must carry over what the file showed before, so the title read in
  // advance has to be unchanged.
  EXPECT_EQ(binary.GetDocumentProperty(2), title);

  // An opened package's date stays through saves.
  const std::string fixture = RealFixture("xlsxwriter/properties01.xlsx");
  TXlsFile package(true);
  package.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
  EXPECT_TRUE(package.GetPreserveCreationDate());
  package.SaveFile(FromUtf8(folder.File("again.xlsx")), TFileFormats::Automatic);
  // Both files are read with the same script, so the test needs no date written out and depends
  // only on the two being equal.
  EXPECT_EQ(RunPython(folder.File("again.xlsx"), created), RunPython(fixture, created));
}

// The user-defined set of a .xls as the test reads it from the stream olefile gives: one line
// "id name type value" per named property, by id, the dictionary's names in the set's code page
// (UTF-16 padded to four bytes under 1200); link targets as "link id target"; "none" without the set.
std::string UserDefinedSet(const std::string& path) {
  // Section entries start at byte 28, 20 bytes each: a 16-byte format id and an offset. The id
  // searched for is the fmtid of custom.xml in stored order, its first three fields little-endian.
  // Offsets in a section count from the section's start. Property 1 is the code page and must be
  // read before any 8-bit string; property 0 is the dictionary. Under 1200 lengths count
  // characters: 3 take 6 bytes plus 2 of padding. A date counts 100 ns units from 1601, hence //
  // 10 for microseconds.
  return RunPython(path, R"(import olefile, struct, datetime
ole = olefile.OleFileIO(sys.argv[1])
if not ole.exists('\x05DocumentSummaryInformation'): print('none'); sys.exit()
d = ole.openstream('\x05DocumentSummaryInformation').read()
start = None
for i in range(struct.unpack_from('<I', d, 24)[0]):
    if d[28 + 20 * i:44 + 20 * i].hex() == '05d5cdd59c2e1b10939708002b2cf9ae': start = struct.unpack_from('<I', d, 44 + 20 * i)[0]
if start is None: print('none'); sys.exit()
s = d[start:]
offsets = {}
for j in range(struct.unpack_from('<I', s, 4)[0]):
    pid, offset = struct.unpack_from('<II', s, 8 + 8 * j)
    offsets[pid] = offset
def value(o):
    t = struct.unpack_from('<I', s, o)[0]
    if t == 2: return t, struct.unpack_from('<h', s, o + 4)[0]
    if t == 3: return t, struct.unpack_from('<i', s, o + 4)[0]
    if t == 5: return t, repr(struct.unpack_from('<d', s, o + 4)[0])
    if t == 11: return t, struct.unpack_from('<H', s, o + 4)[0] != 0
    if t == 20: return t, struct.unpack_from('<q', s, o + 4)[0]
    if t == 30:
        n = struct.unpack_from('<I', s, o + 4)[0]
        return t, s[o + 8:o + 8 + n].rstrip(b'\0').decode('cp%d' % codepage)
    if t == 31:
        n = struct.unpack_from('<I', s, o + 4)[0]
        return t, s[o + 8:o + 8 + 2 * n].decode('utf-16-le').rstrip('\0')
    if t == 64:
        ft = struct.unpack_from('<q', s, o + 4)[0]
        return t, (datetime.datetime(1601, 1, 1) + datetime.timedelta(microseconds=ft // 10)).isoformat()
    return t, '?'
codepage = value(offsets[1])[1] % 65536
o = offsets[0] + 4
names = {}
for _ in range(struct.unpack_from('<I', s, offsets[0])[0]):
    pid, n = struct.unpack_from('<II', s, o)
    o += 8
    if codepage == 1200:
        names[pid] = s[o:o + 2 * n].decode('utf-16-le').rstrip('\0')
        o += 2 * n + (-(2 * n)) % 4
    else:
        names[pid] = s[o:o + n].rstrip(b'\0').decode('cp%d' % codepage)
        o += n
for pid in sorted(names):
    print(pid, names[pid], *value(offsets[pid]))
for pid in sorted(offsets):
    if pid & 0x01000000: print('link', pid & 0xFFFFFF, value(offsets[pid])[1])
)");
}

// The custom properties gnumeric reads from a workbook, as "name = value" lines in the order it
// writes them into the .xlsx it makes (its own "gsf:" and "msole:" entries left out).
std::string GnumericCustomProperties(const std::string& path, const std::string& folder) {
  const std::string converted = folder + "/gnumeric.xlsx";
  // Tests convert several files into the same folder, so the result of an earlier call is deleted
  // first; otherwise it could be read as the result of this one.
  std::remove(converted.c_str());
  // Needs ssconvert on the PATH and a shell that understands the redirections. The paths stand in
  // single quotes and must not contain one. A failed conversion returns "ERROR", which matches no
  // expected text.
  if (std::system(("ssconvert '" + path + "' '" + converted + "' >/dev/null 2>&1").c_str()) != 0) return "ERROR";
  return RunPython(converted, R"(import zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('docProps/custom.xml'))
for p in root:
    if not p.get('name').startswith(('gsf:', 'msole:')): print(p.get('name'), '=', p[0].text))");
}

// One line per property: id, name, type number, type name, value, link target. Empty fields keep
// their separators, so without a type name there are two blanks before the value and without a
// link target one blank ends the line, as in "3 Summa 1  12.5 ".
std::string EngineCustomProperties(const TXlsFile& file) {
  std::string lines;
  for (const std::u16string& name : file.GetCustomDocumentPropertyNames()) {
    const TDocumentCustomProperty property = file.GetCustomDocumentProperty(name);
    lines += std::to_string(property.PropertyId) + " " + ToUtf8(name) + " " + std::to_string(int32_t(property.Type)) +
             " " + ToUtf8(property.TypeName) + " " + ToUtf8(property.Value) + " " + ToUtf8(property.LinkTarget) + "\n";
  }
  return lines;
}

// Follows one set of custom properties through a binary save, a second save after an unrelated
// change, a package and back, and finally the id errors and the removal of every property.
TEST(XlsFileProperties, CustomPropertiesReachABinarySaveAndAreReadFromIt) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  using enum TDocumentCustomPropertyType;
  // The ids are given out of order, and names and values have letters outside ASCII, so the
  // dictionary and the strings both need a proper encoding.
  file.SetCustomDocumentProperty(u"Kontrollis", Text, u"Ülle Õunapuu", 7);
  file.SetCustomDocumentProperty(u"Summa", Double, u"12.5", 3);
  file.SetCustomDocumentProperty(u"Lehti", Int32, u"-7", 4);
  file.SetCustomDocumentProperty(u"Valmis", Boolean, u"true", 5);
  file.SetCustomDocumentProperty(u"Tähtaeg", DateTime, u"2024-01-31T08:05:09Z", 6);
  file.SetCustomDocumentProperty(u"Märkus", Double, u"not a number", 8);  // written as the text it is
  file.SaveFile(FromUtf8(folder.File("c.xls")), TFileFormats::Automatic);
  // The number after each name is the type stored in the set: 5 for a Double, 3 for an Int32, 11
  // for a Boolean, 64 for a date and 31 for UTF-16 text. Märkus was declared a Double but is
  // stored as 31.
  const std::string expected =
      "3 Summa 5 12.5\n4 Lehti 3 -7\n5 Valmis 11 True\n6 Tähtaeg 64 2024-01-31T08:05:09\n7 Kontrollis 31 Ülle Õunapuu\n"
      "8 Märkus 31 not a number\n";
  EXPECT_EQ(UserDefinedSet(folder.File("c.xls")), expected);
  EXPECT_EQ(GnumericCustomProperties(folder.File("c.xls"), folder.File("")),
            "Kontrollis = Ülle Õunapuu\nLehti = -7\nMärkus = not a number\nSumma = 12.5\nTähtaeg = 2024-01-31T08:05:09Z\n"
            "Valmis = true\n");

  // Opened again they are the workbook's custom properties; a save without changes keeps the set.
  TXlsFile again(true);
  again.OpenFile(FromUtf8(folder.File("c.xls")), TFileFormats::Automatic);
  // These are the engine's own type numbers: 0 text, 1 Double, 2 Int32, 3 Boolean, 4 DateTime.
  // Märkus comes back as 0, since its declared type was lost when it was written as text.
  EXPECT_EQ(EngineCustomProperties(again),
            "3 Summa 1  12.5 \n4 Lehti 2  -7 \n5 Valmis 3  true \n6 Tähtaeg 4  2024-01-31T08:05:09Z \n"
            "7 Kontrollis 0  Ülle Õunapuu \n8 Märkus 0  not a number \n");
  // A standard property is changed so that the save has to write property sets anew, while the
  // user-defined set must come out the same.
  again.SetDocumentProperty(2, u"Pealkiri");
  again.SaveFile(FromUtf8(folder.File("d.xls")), TFileFormats::Automatic);
  EXPECT_EQ(UserDefinedSet(folder.File("d.xls")), expected);

  // Through a package and back, with a link target and a 64-bit integer of another value type.
  again.SetCustomDocumentProperty(u"Lehti", Text, u"", 0);
  again.SetCustomDocumentProperty(u"Viide", Text, u"B2", 9);
  again.SaveFile(FromUtf8(folder.File("e.xlsx")), TFileFormats::Automatic);
  TXlsFile package(true);
  package.OpenFile(FromUtf8(folder.File("e.xlsx")), TFileFormats::Automatic);
  package.SaveFile(FromUtf8(folder.File("e.xls")), TFileFormats::Automatic);
  // Lehti was removed, so id 4 is missing here; the other ids are not renumbered.
  EXPECT_EQ(UserDefinedSet(folder.File("e.xls")),
            "3 Summa 5 12.5\n5 Valmis 11 True\n6 Tähtaeg 64 2024-01-31T08:05:09\n7 Kontrollis 31 Ülle Õunapuu\n"
            "8 Märkus 31 not a number\n9 Viide 31 B2\n");
  // Viide already has id 9. The setter accepts the repeated id without an error, and only the save
  // that follows reports it, just as for a package.
  EXPECT_EQ(EngineErrorOf([&] { package.SetCustomDocumentProperty(u"Summa", Text, u"x", 9); }), "none");
  EXPECT_EQ(EngineErrorOf([&] { package.SaveFile(FromUtf8(folder.File("f.xls")), TFileFormats::Automatic); }), "Xls 88");
  package.SetCustomDocumentProperty(u"Summa", Text, u"x", 1);
  EXPECT_EQ(EngineErrorOf([&] { package.SaveFile(FromUtf8(folder.File("f.xls")), TFileFormats::Automatic); }), "Xls 89");
  package.SetCustomDocumentProperty(u"Summa", Text, u"", 1);
  package.SetCustomDocumentProperty(u"Kontrollis", Text, u"", 1);
  package.SetCustomDocumentProperty(u"Valmis", Text, u"", 1);
  package.SetCustomDocumentProperty(u"Tähtaeg", Text, u"", 1);
  package.SetCustomDocumentProperty(u"Märkus", Text, u"", 1);
  package.SetCustomDocumentProperty(u"Viide", Text, u"", 1);
  package.SaveFile(FromUtf8(folder.File("g.xls")), TFileFormats::Automatic);
  // With the last custom property removed, the user-defined section must be gone altogether, not
  // left behind with an empty dictionary.
  EXPECT_EQ(UserDefinedSet(folder.File("g.xls")), "none\n");
}

TEST(XlsFileProperties, CustomPropertiesOfBinaryFilesReadAsGnumericReadsThem) {
  TTempFolder folder;
  // Code page 1252 with texts, a date, Booleans and a number; code page 1200 with UTF-16 names
  // padded to four bytes.
  const struct {
    const char* Name;
    // Expected lines in the form of EngineCustomProperties, including its double blanks and the
    // blank at the end of each line.
    std::string Engine;
  } cases[] = {
      {"msoffcrypto/decrypted-xor_password_123456789012345_plain.xls",
       "2 Checked by 0  Female Body Inspector \n3 Date completed 4  1970-01-01T04:00:00Z \n"
       "4 Destination 3  true \n5 Editor 3  false \n6 Group 1  1.23456789012345e+69 \n"},
      {"xlrd/invalid_formula.xls",
       "2 ICV 0  859A7B7E04EF4229AD7228AD53E5E8B4_13 \n3 KSOProductBuildVer 0  2052-12.1.0.17900 \n"
       "4 KSOReadingLayout 3  true \n"},
  };
  for (const auto& c : cases) {
    TXlsFile file(true);
    file.OpenFile(FromUtf8(RealFixture(c.Name)), TFileFormats::Automatic);
    EXPECT_EQ(EngineCustomProperties(file), c.Engine) << c.Name;
    const std::string gnumeric = GnumericCustomProperties(RealFixture(c.Name), folder.File(""));
    // Each property is searched for as "name = value" instead of comparing whole texts, because
    // gnumeric's order need not be the engine's.
    for (const std::u16string& name : file.GetCustomDocumentPropertyNames())
      EXPECT_NE(gnumeric.find(ToUtf8(name) + " = " + ToUtf8(file.GetCustomDocumentProperty(name).Value) + "\n"),
                std::string::npos)
          << gnumeric;

    // Changing one rewrites the set with the others as they were.
    file.SetCustomDocumentProperty(u"Added", TDocumentCustomPropertyType::Int32, u"42", 40);
    file.SaveFile(FromUtf8(folder.File("changed.xls")), TFileFormats::Automatic);
    TXlsFile again(true);
    again.OpenFile(FromUtf8(folder.File("changed.xls")), TFileFormats::Automatic);
    // Id 40 is higher than those in both files, so the new property is expected after the
    // unchanged lines.
    EXPECT_EQ(EngineCustomProperties(again), c.Engine + "40 Added 2  42 \n") << c.Name;
    EXPECT_NE(GnumericCustomProperties(folder.File("changed.xls"), folder.File("")).find("Added = 42\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace Vexilo
