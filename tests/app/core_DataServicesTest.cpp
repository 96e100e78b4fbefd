// The data module's services without windows, in temporary folders: zip archives (read back by
// python3's zipfile, and python3's archives read by us, hostile ones included), XML data files and
// the bank list, folder operations, the splash list, version lines and the grid export (read back by
// python3-xlrd).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/text/FormatSettings.h"
#include "TempFolder.h"
#include "core/DataArchive.h"
#include "core/DataFiles.h"
#include "core/DataServices.h"
#include "core/ExeInfo.h"
#include "core/XmlDocument.h"
#include "support/PeerProgram.h"

using namespace Tabrovik;
using TabrovikTest::TTempFolder;
using Vexilo::FromUtf8;
using Vexilo::ToUtf8;
namespace fs = std::filesystem;

namespace {

// What a python3 script printed; the folder is its argument.
std::string Python(const TTempFolder& folder, const std::string& script) {
  const fs::path code = folder.Path() / "script.py";
  // The stream is a temporary, so the script is written out and closed at the end of this
  // statement, before python3 starts. Each call overwrites the script of the call before, and the
  // change of folder lets scripts name their files relatively.
  std::ofstream(code) << "import sys, os, zipfile\nos.chdir(sys.argv[1])\n" << script << "\n";
  // Error output is joined to the printed text, so a python3 traceback lands in the compared
  // string: a script expected to print nothing then fails the test with its reason.
  return Vexilo::testing::RunCommand("/usr/bin/python3 " + code.string() + " " + folder.Path().string() + " 2>&1");
}

std::string ReadFile(const fs::path& path) {
  // A file that is missing reads as an empty string, so a comparison with content also proves that
  // the file exists.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(DataArchive, ArchivesStoreOrDeflateByExtensionAndExtractBack) {
  TTempFolder folder;
  folder.Write("in/notes.txt", std::string(2000, 'a'));
  // The content is no image, so storing it undeflated can only follow from the extension.
  folder.Write("in/photo.PNG", "not really a png");
  folder.Write("in/data.xml", "<a/>");
  folder.Write("in/skip.doc", "other");
  const std::u16string archive = folder.Text("out.zip");
  // The pattern "*.?ng" takes photo.PNG, so case does not count; data.xml and skip.doc match
  // neither pattern, which leaves 2 files.
  EXPECT_EQ(CreateZip(archive, folder.Text("in/*.txt"), folder.Text("in/*.?ng")), 2);
  EXPECT_EQ(CreateZip(archive, folder.Text("in/data.xml"), u""), 1);  // added to the archive there
  // In the zip format method 8 is deflate and 0 is stored. The three entries, in order of adding,
  // also show that the second call kept the first two, and that names are stored without their
  // folder.
  EXPECT_EQ(Python(folder, R"(for i in zipfile.ZipFile('out.zip').infolist():
  print(i.filename, i.compress_type, len(zipfile.ZipFile('out.zip').read(i.filename))))"),
            "notes.txt 8 2000\nphoto.PNG 0 16\ndata.xml 8 4\n");

  // The result counts the files written; the folder "back" does not exist before and is made by
  // the extraction.
  EXPECT_EQ(Unzip(archive, folder.Text("back")), 3);
  EXPECT_EQ(ReadFile(folder.Path() / "back/notes.txt"), std::string(2000, 'a'));
  EXPECT_EQ(ReadFile(folder.Path() / "back/photo.PNG"), "not really a png");
}

TEST(DataArchive, AnEmptyArchiveExtractsNothing) {
  TTempFolder folder;
  ASSERT_EQ(Python(folder, "zipfile.ZipFile('empty.zip', 'w').close()"), "");
  EXPECT_EQ(Unzip(folder.Text("empty.zip"), folder.Text("target")), 0);
  // With nothing to write, not even the target folder is made.
  EXPECT_FALSE(fs::exists(folder.Path() / "target"));
}

TEST(DataArchive, EntriesThatWouldLeaveTheFolderAreNotExtracted) {
  TTempFolder folder;
  fs::create_directories(folder.Path() / "target");
  fs::create_directories(folder.Path() / "outside");
  // A link inside the target that leads out of it.
  fs::create_directory_symlink(folder.Path() / "outside", folder.Path() / "target/link");
  // Each of the first five names leads out by another way: a parent step, an absolute path,
  // "sub/../../" that enters one folder and climbs two, a drive letter, and the link made above.
  // The two harmless names come last, so they arrive only if a refused entry is skipped and does
  // not end the extraction.
  ASSERT_EQ(Python(folder, R"(z = zipfile.ZipFile('evil.zip', 'w')
for name in ['../up.txt', '/abs.txt', 'sub/../../up2.txt', 'C:/drive.txt', 'link/through.txt', 'ok/in.txt', 'top.txt']:
  z.writestr(zipfile.ZipInfo(name), 'x')
z.close())"),
            "");
  // 2 of the 7 entries are written. This count is also what covers the drive letter name, which
  // has no check of its own below.
  EXPECT_EQ(Unzip(folder.Text("evil.zip"), folder.Text("target")), 2);
  EXPECT_TRUE(fs::exists(folder.Path() / "target/ok/in.txt"));
  EXPECT_TRUE(fs::exists(folder.Path() / "target/top.txt"));
  EXPECT_TRUE(fs::is_empty(folder.Path() / "outside"));
  // One step up from the target is the test's own folder, so both climbing names would land here.
  EXPECT_FALSE(fs::exists(folder.Path() / "up.txt"));
  EXPECT_FALSE(fs::exists(folder.Path() / "up2.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST(DataArchive, ExtractionStopsAtTheSizeCap) {
  TTempFolder folder;
  // Highly compressible entries: small in the archive, large once written.
  ASSERT_EQ(Python(folder, R"(z = zipfile.ZipFile('big.zip', 'w', zipfile.ZIP_DEFLATED)
z.writestr('one.bin', b'\0' * 30000)
z.writestr('two.bin', b'\0' * 30000)
z.close())"),
            "");
  // The cap holds for the sum of the bytes written, not for each file: both entries need 60000, so
  // 100000 lets both through, 50000 only the first, and 10000 is too little even for one.
  const struct {
    uint64_t cap;
    int32_t extracted;
  } cases[] = {{100000, 2}, {50000, 1}, {10000, 0}};
  for (const auto& c : cases) {
    // Files left by the case before would make the existence checks below pass wrongly.
    fs::remove_all(folder.Path() / "t");
    EXPECT_EQ(Unzip(folder.Text("big.zip"), folder.Text("t"), c.cap), c.extracted) << c.cap;
    EXPECT_EQ(fs::exists(folder.Path() / "t/one.bin"), c.extracted >= 1);
    EXPECT_EQ(fs::exists(folder.Path() / "t/two.bin"), c.extracted >= 2);  // no partial file stays
  }
}

TEST(DataFiles, DataFilesHoldTheirDatasetsAndKeepABackup) {
  TTempFolder folder;
  const std::u16string file = folder.Text("andmed.xml");
  // The name holds markup characters, quotes and a non-ASCII letter, so it comes back whole only
  // if attributes are escaped when written and unescaped when read.
  TDataSet people{u"dxmdInimesed", {u"Nimi", u"Vanus"}, {{u"Mari <& \"Jüri\">", u"31"}, {u"Jaan", u""}}};
  TDataSet empty{u"dxmdTühi", {u"X"}, {}};
  // Values and their attribute names are two lists paired by position, here "tallinn" for "linn".
  // The list of names gives the element tags, while the name attribute comes from the dataset
  // itself; a dataset without records still gets its element.
  ASSERT_TRUE(SaveDataToXml(file, u"Isikud", {u"tallinn"}, {u"linn"}, {u"Inimesed", u"Tyhi"}, {&people, &empty}, u"2"));
  // python3's own XML parser sees the root's attributes in their order and the records.
  EXPECT_EQ(Python(folder, R"(import xml.etree.ElementTree as ET
root = ET.parse('andmed.xml').getroot()
print(root.tag, list(root.attrib.items()))
for child in root:
  print(child.tag, child.get('name'), [dict(row.attrib) for row in child]))"),
            "DB [('name', 'Isikud'), ('version', '2'), ('linn', 'tallinn'), ('datasets', 'Inimesed;Tyhi;')]\n"
            "Inimesed dxmdInimesed [{'Nimi': 'Mari <& \"Jüri\">', 'Vanus': '31'}, {'Nimi': 'Jaan', 'Vanus': ''}]\n"
            "Tyhi dxmdTühi []\n");

  const std::string first = ReadFile(ToUtf8(file));
  // One record fewer makes the second file differ from the first, so the backup check below can
  // tell them apart.
  people.Records.pop_back();
  ASSERT_TRUE(SaveDataToXml(file, u"Isikud", {}, {}, {u"Inimesed"}, {&people}, u"3"));
  EXPECT_EQ(ReadFile(ToUtf8(file + u".bak")), first);  // the file before became the backup

  // Read with another version: the datasets are filled and the message says so.
  TDataSet loaded{u"x", {u"Vanus", u"Nimi"}, {{u"stale"}}};
  // The filler must be replaced by the attribute's value, not kept beside it.
  std::vector<std::u16string> values{u"?"};
  std::u16string message;
  // The backup has version 2 and 3 is asked for: the load still succeeds and only the message
  // tells the difference. The dataset is found by its tag "Inimesed", since its own name "x"
  // matches nothing in the file.
  EXPECT_TRUE(LoadDataFromXml(file + u".bak", u"Isikud", {u"linn"}, values, message, {u"Inimesed"}, {&loaded}, u"3"));
  EXPECT_EQ(message, u"Versioon erineb!");
  EXPECT_EQ(values, std::vector<std::u16string>{u"tallinn"});
  // Fields are matched by name, so the values follow the order of the loading dataset (Vanus,
  // Nimi) and not that of the file; the stale record is gone.
  EXPECT_EQ(loaded.Records, (std::vector<std::vector<std::u16string>>{{u"31", u"Mari <& \"Jüri\">"}, {u"", u"Jaan"}}));
  // The message still holds the version warning here, so a load with the matching version must
  // empty it.
  EXPECT_TRUE(LoadDataFromXml(file, u"Isikud", {}, values, message, {u"Inimesed"}, {&loaded}, u"3"));
  EXPECT_EQ(message, u"");
}

TEST(DataFiles, DataFilesOfAnotherKindAreRefusedWithTheirMessage) {
  TTempFolder folder;
  // Each file breaks one condition: another name, no datasets attribute, no element at all,
  // another root tag. The last has the right name, so it is refused only if the tag is checked as
  // well.
  folder.Write("other.xml", "<?xml version=\"1.0\"?><DB name=\"Muu\" version=\"1\" datasets=\"A;\"/>");
  folder.Write("nodatasets.xml", "<DB name=\"Isikud\" version=\"1\"/>");
  folder.Write("noroot.xml", "<?xml version=\"1.0\"?><!-- tühi -->");
  folder.Write("otherroot.xml", "<GRID name=\"Isikud\" version=\"1\" datasets=\"A;\"/>");
  const struct {
    const char* file;
    std::u16string message;
  } cases[] = {
      {"missing.xml", u"Andmete fail " + folder.Text("missing.xml") + u" puudub!"},
      {"other.xml", u"Fail " + folder.Text("other.xml") + u" ei ole õige andmete fail!"},
      {"otherroot.xml", u"Fail " + folder.Text("otherroot.xml") + u" ei ole õige andmete fail!"},
      {"nodatasets.xml", u"Andmekogumid kirjeldamata!"},
      {"noroot.xml", u"Fail " + folder.Text("noroot.xml") + u" ei ole andmete faili tüüpi!"},
  };
  for (const auto& c : cases) {
    // The dataset and the message are new for each file, so no text from an earlier case can
    // satisfy a later one.
    TDataSet dataset{u"d", {u"A"}, {}};
    std::vector<std::u16string> values;
    std::u16string message;
    EXPECT_FALSE(LoadDataFromXml(folder.Text(c.file), u"Isikud", {}, values, message, {u"A"}, {&dataset}, u"1"))
        << c.file;
    EXPECT_EQ(ToUtf8(message), ToUtf8(c.message));
  }
}

TEST(DataFiles, TheBankListTakesRowsWithACode) {
  // Rows are taken from both ROWS elements, but only as their direct children: EXTRA inside a row
  // is no bank although it has a code. A missing Kood2 and an empty one both drop the row.
  const std::vector<TBank> banks = ReadBanks(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GRID><COLS/><ROWS>\n"
      "<ROW Kood2=\"22\" Kood3=\"767\" Nimi=\"Swedbank\" BIC=\"HABAEE2X\" Veebileht=\"http://x\"/>\n"
      "<!-- a comment is no row -->\n<ROW Kood3=\"000\" Nimi=\"no code\"/>\n<ROW Kood2=\"\" Nimi=\"empty code\"/>\n"
      "<ROW Kood2=\"10\" Nimi=\"SEB &amp; Co\"><EXTRA Kood2=\"99\"/></ROW></ROWS><ROWS><ROW Kood2=\"77\"/></ROWS></GRID>");
  // Attributes that a row lacks become empty texts, and Veebileht is not taken into any field.
  const std::vector<TBank> expected = {{u"22", u"767", u"Swedbank", u"", u"", u"HABAEE2X"},
                                       {u"10", u"", u"SEB & Co", u"", u"", u""},
                                       {u"77", u"", u"", u"", u"", u""}};
  EXPECT_EQ(banks, expected);
  // The same rows under a root other than GRID give no banks, and no error is raised.
  EXPECT_TRUE(ReadBanks("<OTHER><ROWS><ROW Kood2=\"1\"/></ROWS></OTHER>").empty());
}

TEST(DataServices, SevenSplashMessagesLeaveSixLinesAndTheBarAtSeven) {
  TSplashList splash;
  splash.Reset();
  splash.SetProgressBarMax(10);
  // Seven messages against six kept lines: the oldest drops out, yet the position counts every
  // message and so reaches 7.
  for (int i = 1; i <= 7; ++i) splash.AddMessage(u"<b>samm " + FromUtf8(std::to_string(i)) + u"</b>");
  ASSERT_EQ(splash.Lines().size(), 6u);
  EXPECT_EQ(splash.Lines().front(), u"<b>samm 2</b>");
  EXPECT_EQ(splash.Lines().back(), u"<b>samm 7</b>");
  EXPECT_EQ(splash.Position(), 7);
  EXPECT_TRUE(splash.BarVisible());
  splash.SetProgressBarMax(3);  // a new maximum starts the count again
  EXPECT_EQ(splash.Position(), 0);
  splash.Clear();
  // Clearing also sets the maximum to 0 and hides the bar, while a new maximum only restarts the
  // count.
  EXPECT_TRUE(splash.Lines().empty());
  EXPECT_EQ(splash.Maximum(), 0);
  EXPECT_FALSE(splash.BarVisible());
}

TEST(DataServices, LinesJoinedAsHtml) {
  const struct {
    std::vector<std::u16string> lines;
    // The break stands between lines and not after the last one; the empty middle line still
    // counts, hence two breaks in a row.
    std::u16string html;
  } cases[] = {{{}, u""}, {{u"üks"}, u"üks"}, {{u"a", u"", u"b"}, u"a<br><br>b"}};
  for (const auto& c : cases) EXPECT_EQ(StringsToHtmlText(c.lines), c.html);
}

TEST(DataServices, FolderOperationsTouchOnlyWhatTheyName) {
  TTempFolder folder;
  // Each file holds its own relative path, so a copy shows which file it came from.
  for (const char* name : {"src/a.txt", "src/b.TXT", "src/c.xls", "src/sub/d.txt", "src/.hidden"}) folder.Write(name, name);
  EXPECT_FALSE(DirectoryIsEmpty(folder.Text("src")));
  // With true only the files directly in the folder are copied, with false the subfolders too.
  EXPECT_TRUE(CopyDirectoryToDir(folder.Text("src"), folder.Text("files"), true));
  EXPECT_TRUE(CopyDirectoryToDir(folder.Text("src"), folder.Text("all"), false));
  EXPECT_TRUE(fs::exists(folder.Path() / "files/c.xls"));
  EXPECT_FALSE(fs::exists(folder.Path() / "files/sub"));
  EXPECT_EQ(ReadFile(folder.Path() / "all/sub/d.txt"), "src/sub/d.txt");
  EXPECT_FALSE(CopyDirectoryToDir(folder.Text("missing"), folder.Text("x"), true));

  EXPECT_TRUE(DeleteFormDirectory(folder.Text("files"), u".txt"));
  EXPECT_FALSE(fs::exists(folder.Path() / "files/a.txt"));
  EXPECT_FALSE(fs::exists(folder.Path() / "files/b.TXT"));  // any case
  EXPECT_TRUE(fs::exists(folder.Path() / "files/c.xls"));
  EXPECT_TRUE(ClearDirectory(folder.Text("all")));
  EXPECT_TRUE(fs::exists(folder.Path() / "all/sub/d.txt"));  // folders stay
  // Only files count, so a folder that still holds a subfolder is reported as empty.
  EXPECT_TRUE(DirectoryIsEmpty(folder.Text("all")));         // a folder and no files
  EXPECT_FALSE(ClearDirectory(folder.Text("missing")));
}

TEST(DataServices, VersionLinesAndTheSystemCaption) {
  TTempFolder folder;
  // NAME and VERSION stand beside PRETTY_NAME so that taking the wrong key would show; the quotes
  // around the value are dropped.
  folder.Write("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n");
  EXPECT_EQ(GetWindowsCaption((folder.Path() / "os-release").string()), u"Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(GetWindowsCaption((folder.Path() / "missing").string()), u"?");

  Vexilo::TScopedSystemFormatSettings estonian("et-EE");
  TExeInfo info;
  info.ProductVersion = u"1.3";
  info.FileVersion = u"1.3.0.7";
  // The whole part counts days from 30 December 1899 and the fraction is the time: 0.75 of 24
  // hours is 18:00.
  info.FileCreation = 45284.75;  // 24 December 2023, 18:00
  const std::vector<std::u16string> lines = ExeInfoLines(info, false);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"Programmi versioon: 1.3");
  EXPECT_EQ(lines[1], u"Faili versioon: 1.3.0.7");
  // The label with its colon and blank is 15 characters long. After it only the year is looked
  // for, so the test does not depend on how the date is laid out.
  EXPECT_EQ(lines[2].substr(0, 15), u"Faili kuupäev: ");
  EXPECT_NE(lines[2].find(u"2023"), std::u16string::npos);
  EXPECT_EQ(ExeInfoLines(info, true).size(), 4u);
}

TEST(DataServices, AGridExportReadsBackInXlrd) {
  TTempFolder folder;
  // English settings make the point the decimal separator, which "12.5" needs to be read as a
  // number.
  Vexilo::TScopedSystemFormatSettings english("en-US");
  ExportGridToXls({{u"Nimi", u"Summa"}, {{u"Õun", u"12.5"}, {u"Pirn", u""}}}, folder.Text("grid.xls"));
  const std::string code = (folder.Path() / "read.py").string();
  std::ofstream(code) << "import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                      << "for r in range(s.nrows): print([s.cell_value(r, c) for c in range(s.ncols)])\n";
  // xlrd prints 12.5 without quotes, so the cell was written as a number and not as text; the
  // empty amount comes back as an empty text.
  EXPECT_EQ(Vexilo::testing::RunCommand("/usr/bin/python3 " + code + " " + ToUtf8(folder.Text("grid.xls")) + " 2>&1"),
            "['Nimi', 'Summa']\n['Õun', 12.5]\n['Pirn', '']\n");
}

TEST(DataFiles, AnXmlDocumentSelectsTheFirstElementOnAPathAsElementTreeFinds) {
  TTempFolder folder;
  folder.Write("doc.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DB name=\"Isikud\">\n"
               "  <Isikud name=\"esimene\"/>\n"
               "  <Isikud name=\"teine\">\n    <ROW Nimi=\"Mari\"/>\n    <ROW Nimi=\"Jaan\"/>\n  </Isikud>\n"
               "  <!-- a comment is no element -->\n"
               "  <Muu name=\"muu\"><Nimi name=\"nimi\">Mari &amp; J&#252;ri</Nimi><x:Kood xmlns:x=\"urn:x\" "
               "name=\"kood\">7</x:Kood></Muu>\n</DB>\n");
  const TXmlDocument document = TXmlDocument::Load(folder.Text("doc.xml"));
  ASSERT_NE(document.Root(), nullptr);
  EXPECT_EQ(document.Root()->Attribute(u"name"), u"Isikud");
  // python3's ElementTree finds the first element of a path below the document element the same way.
  const std::vector<std::string> paths = {"Isikud", "Isikud/ROW", "Muu/Nimi", "Muu", "Puudub", "DB", "Isikud/ROW/X"};
  std::string script = "import xml.etree.ElementTree as ET\nroot = ET.parse('doc.xml').getroot()\n";
  std::string ours;
  for (const std::string& path : paths) {
    // Both sides print one line for each path: tag, name (or Nimi when there is no name), and
    // text, with "-" for an empty text or for no element.
    script += "e = root.find('" + path + "')\nprint('-' if e is None else '%s %s %s' % (e.tag, e.get('name', e.get('Nimi')), "
              "(e.text or '').strip() or '-'))\n";
    const TXmlDocument::TNode* node = document.Select(FromUtf8(path));
    if (node == nullptr) {
      ours += "-\n";
      continue;
    }
    const std::u16string name = node->Attribute(u"name");
    ours += ToUtf8(node->Name) + " " + ToUtf8(name.empty() ? node->Attribute(u"Nimi") : name) + " " +
            (node->Text.empty() ? "-" : ToUtf8(node->Text)) + "\n";
  }
  EXPECT_EQ(ours, Python(folder, script));
  // The first two lines are also compared with fixed text, so the test does not rest on python3's
  // answer alone.
  EXPECT_EQ(ours.substr(0, ours.find('\n', ours.find('\n') + 1)), "Isikud esimene -\nROW Mari -") << "document order";
  // A prefixed name is selected as written; an empty path or one with an empty step selects nothing.
  ASSERT_NE(document.Select(u"Muu/x:Kood"), nullptr);
  // ElementTree would replace the prefix with its namespace, so this path is checked here and not
  // in the comparison above.
  EXPECT_EQ(document.Select(u"Muu/x:Kood")->Text, u"7");
  for (const char16_t* path : {u"", u"Muu/", u"/Muu", u"Muu//Nimi"}) EXPECT_EQ(document.Select(path), nullptr);

  // Nesting deeper than any stack: read and selected without recursion.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  deep += "<b>pohi</b>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  const TXmlDocument nested = TXmlDocument::Read(deep);
  std::u16string path;
  // The path starts below the document element, which is the first of the 200000 "a" elements, so
  // it has 199999 steps before "b".
  for (int i = 1; i < 200000; ++i) path += u"a/";
  ASSERT_NE(nested.Select(path + u"b"), nullptr);
  EXPECT_EQ(nested.Select(path + u"b")->Text, u"pohi");

  // A text without elements has no document element; a missing file raises.
  EXPECT_EQ(TXmlDocument::Read("<?xml version=\"1.0\"?><!-- tühi -->").Root(), nullptr);
  EXPECT_THROW(TXmlDocument::Load(folder.Text("missing.xml")), Vexilo::EReadError);
}
