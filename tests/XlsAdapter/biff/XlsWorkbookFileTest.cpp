#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "support/PeerProgram.h"

namespace Vexilo {
namespace {

using testing::XlsErrorOf;
using Bytes = std::vector<uint8_t>;

std::string Real(const std::string& name) { return std::string(VEXILO_FIXTURES_DIR) + "/real/" + name; }


std::unique_ptr<TEncryptionData> WithPassword(std::u16string password,
                                              TEncryptionData::TPasswordEvent event = nullptr) {
  return std::make_unique<TEncryptionData>(std::move(password), std::move(event));
}

void Load(const Bytes& file, TWorkbook& workbook, std::unique_ptr<TEncryptionData> encryption = nullptr) {
  TMemoryStream stream(file);
  LoadXlsWorkbook(stream, workbook, std::move(encryption));
}

// The record stream the workbook writes without encryption: two loads that agree write the same.
Bytes Written(TWorkbook& workbook) {
  MemOle2 out;
  TSaveData save;
  workbook.SaveToStream(out, save);
  return out.GetBytes();
}

Bytes Save(TWorkbook& workbook, const Bytes& templateFile, std::u16string_view password, int32_t type = 1) {
  TMemoryStream source(templateFile);
  TMemoryStream target;
  SaveXlsWorkbook(workbook, source, target, password, type);
  return target.Bytes();
}

// Runs Python with xlrd (and msoffcrypto-tool) over a file: the script sees the path as sys.argv[1].
std::string RunPython(const Bytes& file, const std::string& script) {
  const std::string data = testing::ProcessTempName("vexilo_biff_") + ".xls";
  const std::string code = data + ".py";
  std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::ofstream(code) << "import sys, io, xlrd, msoffcrypto\n" << script << "\n";
  const std::string output = testing::RunCommand("/usr/bin/python3 " + code + " " + data + " 2>&1");
  std::remove(data.c_str());
  std::remove(code.c_str());
  return output;
}

// Every cell of every sheet as xlrd reads it, from a file decrypted first when a password is given.
std::string XlrdCells(const Bytes& file, const std::string& password = {}) {
  std::string script;
  if (!password.empty())
    script += "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\nf.load_key(password='" + password +
              "')\nout = io.BytesIO()\nf.decrypt(out)\nbook = xlrd.open_workbook(file_contents=out.getvalue())\n";
  else
    script += "book = xlrd.open_workbook(sys.argv[1])\n";
  script +=
      "for s in book.sheets():\n"
      "    print(s.name, s.nrows, s.ncols)\n"
      "    for r in range(s.nrows):\n"
      "        print(r, [(c.ctype, c.value) for c in s.row(r)])\n";
  return RunPython(file, script);
}

const char* const kBiff8Fixtures[] = {"xlrd/Formate.xls", "xlrd/formula_test_names.xls", "xlrd/formula_test_sjmachin.xls",
                         "xlrd/issue20.xls", "xlrd/namesdemo.xls", "xlrd/picture_in_cell.xls", "xlrd/profiles.xls",
                         "xlrd/ragged.xls", "xlrd/xf_class.xls", "msoffcrypto/plain.xls",
                         "msoffcrypto/decrypted-xor_password_123456789012345_plain.xls",
                         "msoffcrypto/decrypted-rc4cryptoapi_password_plain.xls"};

TEST(XlsWorkbookFile, EveryBiff8FixtureOpensAndSavesAsXlrdReadsIt) {
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    const Bytes file = Testing::ReadFileBytes(Real(name));
    TWorkbook workbook;
    ASSERT_NO_THROW(Load(file, workbook));
    EXPECT_GT(workbook.SheetCount(), 0);
    const Bytes saved = Save(workbook, file, u"");
    const std::string expected = XlrdCells(file);
    ASSERT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
    EXPECT_EQ(XlrdCells(saved), expected);
    // olefile finds the template's streams in the saved compound file.
    const std::string streams = "import olefile\nprint(sorted('/'.join(e) for e in olefile.OleFileIO(sys.argv[1]).listdir()))";
    EXPECT_EQ(RunPython(saved, streams), RunPython(file, streams));
  }
}

// The two damaged files of the fixtures, which xlrd refuses, open: one whose formula names what the
// file does not hold saves and opens again the same; one whose compound file uses sectors twice
// (xlrd: "Workbook corruption") opens with its nine sheets and saves as a file xlrd reads.
TEST(XlsWorkbookFile, FixturesXlrdRefusesOpenAndSave) {
  const Bytes invalidFormula = Testing::ReadFileBytes(Real("xlrd/invalid_formula.xls"));
  TWorkbook workbook;
  ASSERT_NO_THROW(Load(invalidFormula, workbook));
  const Bytes written = Written(workbook);
  TWorkbook again;
  ASSERT_NO_THROW(Load(Save(workbook, invalidFormula, u""), again));
  EXPECT_EQ(Written(again), written);

  const Bytes corruptedFile = Testing::ReadFileBytes(Real("xlrd/corrupted_error.xls"));
  TWorkbook corrupted;
  ASSERT_NO_THROW(Load(corruptedFile, corrupted));
  EXPECT_EQ(corrupted.SheetCount(), 9);
  const std::string cells = XlrdCells(Save(corrupted, corruptedFile, u""));
  EXPECT_EQ(cells.rfind("ERROR", 0), std::string::npos) << cells;
}

// The "Workbook" stream of a compound file.
Bytes WorkbookStream(const Bytes& file) {
  TMemoryStream memory(file);
  TOle2File ole(memory);
  ole.SelectStream(u"Workbook");
  Bytes stream(size_t(ole.StreamSize()));
  ole.Read(stream.data(), int64_t(stream.size()));
  return stream;
}

// A protection record of a section with the records around it (protection records skipped).
struct TPlacedRecord {
  int32_t Section, Id;
  Bytes Body;
  int32_t Before, After;
  bool operator==(const TPlacedRecord&) const = default;
};

bool IsProtectionId(int32_t id) {
  switch (id) {
    case 0x0012: case 0x0013: case 0x0019: case 0x005B: case 0x005C: case 0x0063: case 0x0086:
    case 0x00DD: case 0x01AF: case 0x01BC: return true;
    default: return false;
  }
}

// The protection records of each section (the globals are section 0) in stream order, embedded
// charts left out; with dropOff, the sheets' PROTECT, OBJPROTECT and PASSWORD that protect nothing.
std::vector<TPlacedRecord> ProtectionRecords(const Bytes& stream, bool dropOff) {
  std::vector<std::pair<int32_t, Bytes>> records;
  std::vector<int32_t> sections;
  int32_t depth = 0, section = -1;
  for (size_t p = 0; p + 4 <= stream.size();) {
    const int32_t id = GetUInt16At(stream, p), size = GetUInt16At(stream, p + 2);
    if (id == 0 && depth == 0 && section >= 0) break;  // the padding after the last EOF
    Bytes body(stream.begin() + ptrdiff_t(p + 4), stream.begin() + ptrdiff_t(p + 4 + size));
    p += 4 + size_t(size);
    if (id == 0x0809 && depth++ == 0) ++section;
    if (depth == 1 && id != 0x003C) records.emplace_back(id, std::move(body)), sections.push_back(section);
    if (id == 0x000A) --depth;
  }
  const auto isProtection = [&](size_t i) {
    const auto& [id, body] = records[i];
    if (sections[i] > 0 && id == 0x0867) return body.size() > 13 && body[12] == 2;
    return IsProtectionId(id);
  };
  // Neighbours are the records a writer keeps in the format's order; drawings and comments (kept
  // at the end of the sheet until their holders come), merged cells (written where the format puts
  // them, not where some writers do), PHONETIC and the cell indexes (written anew or dropped) are
  // passed over.
  const auto isNeighbour = [&](size_t i) {
    switch (records[i].first) {
      case 0x00EC: case 0x005D: case 0x01B6: case 0x001C: case 0x00E5: case 0x00EF: case 0x00D7: case 0x020B:
        return false;
      default: return !isProtection(i);
    }
  };
  std::vector<TPlacedRecord> placed;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!isProtection(i)) continue;
    const auto& [id, body] = records[i];
    const bool sheetFlag = id == 0x0012 || id == 0x0063 || id == 0x0013;
    if (dropOff && sections[i] > 0 && sheetFlag && GetUInt16At(body, 0) == 0) continue;
    size_t before = i, after = i;
    while (before > 0 && !isNeighbour(before)) --before;
    while (after + 1 < records.size() && !isNeighbour(after)) ++after;
    placed.push_back({sections[i], id, body, records[before].first, records[after].first});
  }
  return placed;
}

// Protection records are written back with their bodies, in their sections, between the records
// that stood around them; the sheets leave out the records that protect nothing (PROTECT and
// OBJPROTECT holding 0, PASSWORD without a verifier).
TEST(XlsWorkbookFile, ProtectionRecordsAreWrittenBackInPlace) {
  int32_t compared = 0;
  std::vector<std::string> names(std::begin(kBiff8Fixtures), std::end(kBiff8Fixtures));
  names.insert(names.end(), {"xlrd/invalid_formula.xls", "xlrd/corrupted_error.xls"});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bytes file = Testing::ReadFileBytes(Real(name));
    TWorkbook workbook;
    Load(file, workbook);
    const std::vector<TPlacedRecord> expected = ProtectionRecords(WorkbookStream(file), true);
    const std::vector<TPlacedRecord> saved = ProtectionRecords(WorkbookStream(Save(workbook, file, u"")), false);
    ASSERT_EQ(saved.size(), expected.size());
    for (size_t i = 0; i < saved.size(); ++i) {
      EXPECT_EQ(saved[i].Section, expected[i].Section) << i;
      EXPECT_EQ(saved[i].Id, expected[i].Id) << i;
      EXPECT_EQ(saved[i].Body, expected[i].Body) << i;
      EXPECT_EQ(saved[i].Before, expected[i].Before) << "before " << saved[i].Id;
      EXPECT_EQ(saved[i].After, expected[i].After) << "after " << saved[i].Id;
    }
    compared += int32_t(saved.size());
  }
  EXPECT_GT(compared, 60);
}

TEST(XlsWorkbookFile, FilesOfOtherVersionsAndKindsAreRefused) {
  TWorkbook workbook;
  EXPECT_EQ(XlsErrorOf([&] { Load(Testing::ReadFileBytes(Real("xlrd/biff4_no_format_no_window2.xls")), workbook); }), 7);
  EXPECT_EQ(XlsErrorOf([&] { Load(Testing::ReadFileBytes(Real("xlrd/sample.xlsx")), workbook); }), 7);
  // RC4 with CryptoAPI keys is not read, whatever the password.
  TWorkbook cryptoApi;
  EXPECT_EQ(XlsErrorOf([&] {
              Load(Testing::ReadFileBytes(Real("msoffcrypto/rc4cryptoapi_password.xls")), cryptoApi, WithPassword(u"Password1234_"));
            }),
            54);
}

TEST(XlsWorkbookFile, TheXorFixtureOpensWithItsPasswordAsItsDecryptedCopy) {
  const Bytes encrypted = Testing::ReadFileBytes(Real("msoffcrypto/xor_password_123456789012345.xls"));
  TWorkbook plain;
  Load(Testing::ReadFileBytes(Real("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls")), plain);
  TWorkbook opened;
  Load(encrypted, opened, WithPassword(u"123456789012345"));
  EXPECT_EQ(Written(opened), Written(plain));

  TWorkbook wrong;
  EXPECT_EQ(XlsErrorOf([&] { Load(encrypted, wrong, WithPassword(u"12345678901234")); }), 52);
  TWorkbook none;
  EXPECT_EQ(XlsErrorOf([&] { Load(encrypted, none); }), 52);

  // The password event is asked once, after the given password and the default one failed.
  int asked = 0;
  const auto event = [&](std::u16string& password, intptr_t) {
    ++asked;
    password = u"123456789012345";
    return true;
  };
  TWorkbook byEvent;
  Load(encrypted, byEvent, WithPassword(u"guess", event));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Written(byEvent), Written(plain));
}

TEST(XlsWorkbookFile, EncryptedSavesOpenWithTheirPasswordOnly) {
  const Bytes file = Testing::ReadFileBytes(Real("xlrd/profiles.xls"));
  TWorkbook workbook;
  Load(file, workbook);
  const Bytes plainWritten = Written(workbook);
  struct TCase {
    std::u16string password;
    int32_t type;
  };
  const TCase cases[] = {{u"Secret_1", 1}, {u"123456789012345", 1}, {u"Secret_1", 0}, {u"123456789012345", 0}};
  for (const TCase& c : cases) {
    const Bytes saved = Save(workbook, file, c.password, c.type);
    TWorkbook again;
    Load(saved, again, WithPassword(c.password));
    EXPECT_EQ(Written(again), plainWritten);
    TWorkbook wrong;
    EXPECT_EQ(XlsErrorOf([&] { Load(saved, wrong, WithPassword(u"other")); }), 52);
  }
  TWorkbook tooLong;
  EXPECT_EQ(XlsErrorOf([&] { Save(workbook, file, u"1234567890123456"); }), 53);
  EXPECT_EQ(XlsErrorOf([&] { Save(workbook, file, u"pw", 2); }), 54);
}

TEST(XlsWorkbookFile, AnRc4SaveIsDecryptedByMsoffcryptoAndReadByXlrd) {
  const Bytes file = Testing::ReadFileBytes(Real("xlrd/profiles.xls"));
  TWorkbook workbook;
  Load(file, workbook);
  const Bytes saved = Save(workbook, file, u"Secret_1");
  const std::string expected = XlrdCells(file);
  ASSERT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
  EXPECT_EQ(XlrdCells(saved, "Secret_1"), expected);
}

}  // namespace
}  // namespace Vexilo
