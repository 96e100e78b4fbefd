// Packages whose few compressed megabytes expand into texts far longer than a cell holds, into
// one cell written millions of times, or into a picture larger than a part may be. Each opens in a
// child process whose heap is measured: what it keeps must stay small however far the package
// expands, and a large picture it keeps is held once.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator interface (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "support/DrawingPackage.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;

const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A one-sheet package whose sheet part (and shared strings part, when given) is written by the
// callers in pieces, so that no expanded text is held whole.
using TPartWriter = std::function<void(TStream&)>;

using testing::PicturePackage;
using testing::WritePackageText;

// Writes `unit` `times` times, a megabyte at a time.
void WriteRepeated(TStream& stream, const std::string& unit, int64_t times) {
  const int64_t perChunk = std::max<int64_t>(1, (1 << 20) / int64_t(unit.size()));
  std::string chunk;
  for (int64_t i = 0; i < perChunk; ++i) chunk += unit;
  for (int64_t left = times; left > 0; left -= perChunk)
    WriteStreamBuffer(stream, chunk.data(), int64_t(unit.size()) * std::min(left, perChunk));
}

TBytes ExpandingPackage(const TPartWriter& sheetData, const TPartWriter& sharedStrings = nullptr) {
  TMemoryStream out;
  TZippyWriter zip;
  zip.Open(out);
  const auto part = [&](const char* name, const std::string& text) { testing::AddPackageText(zip, name, text); };
  part("[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  part("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + kRelNs +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  part("xl/workbook.xml", "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                              "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  part("xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + kRelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "</Relationships>");
  TStream& sheet = zip.AddEntryUndated(u"xl/worksheets/sheet1.xml", 8);
  WritePackageText(sheet, "<worksheet xmlns=\"" + kMainNs + "\"><sheetData>");
  sheetData(sheet);
  WritePackageText(sheet, "</sheetData></worksheet>");
  zip.FinishEntry();
  if (sharedStrings) {
    TStream& strings = zip.AddEntryUndated(u"xl/sharedStrings.xml", 8);
    WritePackageText(strings, "<sst xmlns=\"" + kMainNs + "\">");
    sharedStrings(strings);
    WritePackageText(strings, "</sst>");
    zip.FinishEntry();
  }
  zip.Close();
  return out.Bytes();
}

// The heap the child's allocations hold at most, counted from when the action starts.
std::atomic<int64_t> g_live{0}, g_peak{0};

#if defined(__SANITIZE_ADDRESS__)
void CountMalloc(const volatile void*, size_t size) {
  const int64_t live = g_live.fetch_add(int64_t(size)) + int64_t(size);
  int64_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}
void CountFree(const volatile void* p) { g_live.fetch_sub(int64_t(__sanitizer_get_allocated_size(p))); }
#endif

struct TChildResult {
  std::string Outcome;  // what the action printed, or why the child failed
  int64_t PeakBytes = -1;
};

// Runs the action in a child process. Under the address sanitizer the child counts its heap through
// the allocator's hooks; elsewhere the child's address space is limited to the bound, so that an
// action needing more fails with std::bad_alloc.
TChildResult RunInChild(const std::function<std::string()>& action, int64_t bound) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {"no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string outcome;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_install_malloc_and_free_hooks(CountMalloc, CountFree);
    (void)bound;  // the caller compares the counted peak with it
#else
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    long pages = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r")) {
      if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
      fclose(statm);
    }
    limit.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + bound);
    setrlimit(RLIMIT_AS, &limit);
#endif
    try {
      outcome = action();
    } catch (const std::bad_alloc&) {
      outcome = "bad_alloc";
    } catch (const std::exception& e) {
      outcome = std::string("exception ") + e.what();
    }
    const std::string report = std::to_string(g_peak.load()) + " " + outcome;
    if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) return {"child failed: " + report};
  const size_t space = report.find(' ');
  TChildResult result{report.substr(space + 1), std::stoll(report.substr(0, space))};
  if (result.PeakBytes == 0) result.PeakBytes = -1;  // counted nothing: no hooks
  return result;
}

// What opening the package gives: the first cell's text length and value kind, and the reports.
std::string OpenAndDescribe(const TBytes& package) {
  TXlsFile workbook;
  std::string failure;
  const std::vector<std::string> reports = testing::ReportsDuring(
      [&] {
        failure = EngineErrorOf([&] {
          TMemoryStream stream(package);
          workbook.OpenStream(stream, TFileFormats::Automatic);
        });
      },
      [](const TVexiloErrorInfo& info) { return info.ErrorKind() == VexiloError::XlsxCellTextCut ? "cut" : "other"; });
  if (failure != "none") return failure;
  int32_t xf = 0;
  const TCellValue value = workbook.GetCellValue(1, 1, xf);
  const std::string kind = value.IsFormula() ? "formula" : value.IsString() ? "text" : "number";
  const std::u16string text = value.ToString().ToString();  // a formula shows its result
  return kind + " of " + std::to_string(text.size()) + " characters, " + std::to_string(std::count(reports.begin(), reports.end(), "cut")) + " cut";
}

constexpr int64_t kBound = 48 << 20;            // far below what the expanded texts would take
constexpr int64_t kExpanded = 40'000'000;        // characters of each long text (80 MB as UTF-16)

TEST(ExpandingPackages, TextsLongerThanACellHoldsStopAtTheLimitAndAreReported) {
  struct TCase {
    const char* What;
    TPartWriter Sheet, Strings;
    const char* Expected;
  } cases[] = {
      {"an inline string",
       [](TStream& s) {
         WritePackageText(s, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>");
         WriteRepeated(s, "a", kExpanded);
         WritePackageText(s, "</t></is></c></row>");
       },
       nullptr, "text of 32767 characters, 1 cut"},
      {"an inline string in runs",
       [](TStream& s) {
         WritePackageText(s, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>");
         WriteRepeated(s, "<r><t>abcdefghij</t></r>", kExpanded / 10);
         WritePackageText(s, "</is></c></row>");
       },
       nullptr, "text of 32767 characters, 1 cut"},
      {"a formula's text result",
       [](TStream& s) {
         WritePackageText(s, "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"x\"</f><v>");
         WriteRepeated(s, "b", kExpanded);
         WritePackageText(s, "</v></c></row>");
       },
       nullptr, "formula of 32767 characters, 1 cut"},
      {"a shared string",
       [](TStream& s) { WritePackageText(s, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"); },
       [](TStream& s) {
         WritePackageText(s, "<si><t>");
         WriteRepeated(s, "c", kExpanded);
         WritePackageText(s, "</t></si>");
       },
       "text of 32767 characters, 1 cut"},
      {"a formula text", [](TStream& s) {
         WritePackageText(s, "<row r=\"1\"><c r=\"A1\"><f>");
         WriteRepeated(s, "1+", kExpanded / 2);
         WritePackageText(s, "1</f></c></row>");
       },
       // Far past the longest formula the parser takes: kept as the text read (no further than the
       // parser takes), the formula opens with no stored result and, calculated at open as a
       // formula the engine cannot evaluate, shows #NAME?.
       nullptr, "formula of 6 characters, 0 cut"},
  };
  for (const TCase& c : cases) {
    const TBytes package = ExpandingPackage(c.Sheet, c.Strings);
    EXPECT_LT(package.size(), size_t(4 << 20)) << c.What;
    const TChildResult result = RunInChild([&] { return OpenAndDescribe(package); }, kBound);
    EXPECT_EQ(result.Outcome, c.Expected) << c.What;
    EXPECT_LT(result.PeakBytes, kBound) << c.What;
  }
}

// A part that writes one cell millions of times keeps one cell; so do cells written again and
// again out of order.
TEST(ExpandingPackages, ACellWrittenMillionsOfTimesKeepsOnlyItsLastValue) {
  constexpr int64_t kWrites = 4'000'000;  // 64 MB of cell entries if each were kept
  struct TCase {
    const char* What;
    TPartWriter Sheet;
    const char* Expected;
  } cases[] = {
      {"the same cell",
       [](TStream& s) {
         WritePackageText(s, "<row r=\"1\">");
         WriteRepeated(s, "<c r=\"A1\"><v>7</v></c>", kWrites);
         WritePackageText(s, "<c r=\"A1\" t=\"inlineStr\"><is><t>last</t></is></c></row>");
       },
       "text of 4 characters, 0 cut"},
      {"two cells in turn",
       [](TStream& s) {
         WritePackageText(s, "<row r=\"1\">");
         WriteRepeated(s, "<c r=\"B1\"><v>1</v></c><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>", kWrites / 2);
         WritePackageText(s, "</row>");
       },
       "text of 1 characters, 0 cut"},
  };
  for (const TCase& c : cases) {
    const TBytes package = ExpandingPackage(c.Sheet);
    EXPECT_LT(package.size(), size_t(4 << 20)) << c.What;
    const TChildResult result = RunInChild([&] { return OpenAndDescribe(package); }, kBound);
    EXPECT_EQ(result.Outcome, c.Expected) << c.What;
    EXPECT_LT(result.PeakBytes, kBound) << c.What;
  }
}

const std::string kPngSignature = "\x89PNG\r\n\x1A\n";

// What opening the package gives: the engine error, or how many pictures the sheet shows and how
// many bytes the first one has.
std::string OpenPictures(const TBytes& package) {
  TXlsFile workbook;
  const std::string failure = EngineErrorOf([&] {
    TMemoryStream stream(package);
    workbook.OpenStream(stream, TFileFormats::Automatic);
  });
  if (failure != "none") return failure;
  TMemoryStream picture;
  if (workbook.GetImageCount() > 0) workbook.GetImage(1, picture);
  return std::to_string(workbook.GetImageCount()) + " picture of " + std::to_string(picture.GetSize()) + " bytes";
}

// A picture part that inflates past what one part may (256 MiB) is refused with the engine's error
// before it is inflated: the heap stays far below the part's size. A picture of the same kind just
// under the limit is no picture the engine refuses.
TEST(ExpandingPackages, APicturePastThePartLimitIsRefusedBeforeItIsInflated) {
  const auto zeros = [](int64_t size) {
    return [size](TStream& s) {
      WritePackageText(s, kPngSignature);
      WriteRepeated(s, std::string(1, '\0'), size - int64_t(kPngSignature.size()));
    };
  };
  const TBytes oversized = PicturePackage(zeros((int64_t(256) << 20) + 1), true);
  EXPECT_LT(oversized.size(), size_t(1 << 20));
  const TChildResult refused = RunInChild([&] { return OpenPictures(oversized); }, kBound);
  EXPECT_EQ(refused.Outcome, "Xls 4");
  EXPECT_LT(refused.PeakBytes, kBound);

  const TBytes small = PicturePackage(zeros(1 << 20), true);
  EXPECT_EQ(OpenPictures(small), "1 picture of 1048576 bytes");
}

// A picture of tens of megabytes is read once and stored once: opening the package holds the
// package's bytes (as a file opened is held), the picture read and the picture's entry in the store,
// and little more, where the picture was once held four to five times over while it was read and
// stored. The picture then saves unchanged, as Pillow reads it.
TEST(ExpandingPackages, ALargePictureIsHeldOnceAndSavesUnchanged) {
  const testing::TTempFolder folder;
  const std::string made = folder.File("large.png");
  // Noise deflates to nothing smaller: a PNG of 3000 x 3000 pixels is some 27 MB.
  testing::RunCommand("/usr/bin/python3 -c \"import os; from PIL import Image; "
                      "Image.frombytes('RGB', (3000, 3000), os.urandom(27000000)).save('" + made + "')\"");
  std::ifstream in(made, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(png.size(), size_t(25'000'000));
  const TBytes package = PicturePackage([&](TStream& s) { WritePackageText(s, png); }, false);
  const int64_t size = int64_t(png.size());

  const TChildResult opened = RunInChild(
      [&] {
        TXlsFile workbook;
        TMemoryStream stream(package);
        workbook.OpenStream(stream, TFileFormats::Automatic);
        return std::to_string(workbook.GetImageCount()) + " picture";
      },
      6 * size);
  EXPECT_EQ(opened.Outcome, "1 picture");
  if (opened.PeakBytes > 0) {
    EXPECT_LT(opened.PeakBytes, size * 7 / 2);
  }

  EXPECT_EQ(OpenPictures(package), "1 picture of " + std::to_string(size) + " bytes");
  TXlsFile workbook;
  TMemoryStream stream(package);
  workbook.OpenStream(stream, TFileFormats::Automatic);
  workbook.Save(FromUtf8(folder.File("saved.xlsx")));
  // Pillow finds the saved picture whole: the same pixels, and the same bytes.
  const std::string check = testing::RunCommand(
      "cd '" + folder.File("") + "' && unzip -o -qq saved.xlsx 'xl/media/*' -d out && /usr/bin/python3 -c \""
      "import glob; from PIL import Image; f = glob.glob('out/xl/media/*'); a = Image.open(f[0]); a.load(); "
      "b = Image.open('large.png'); print(len(f), a.size, a.tobytes() == b.tobytes(), "
      "open(f[0], 'rb').read() == open('large.png', 'rb').read())\" 2>&1");
  EXPECT_EQ(check, "1 (3000, 3000) True True\n");
}

}  // namespace
}  // namespace Vexilo
