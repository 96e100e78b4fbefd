// The defined names of the real workbooks, loaded through the workbook globals: the list holds what
// an independent reader (python3-xlrd) finds (text, options, sheet), and every NAME record writes
// back to the bytes it came from or to bytes that read to the same name and tokens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/formats/RealWorkbooks.h"
#include "XlsAdapter/workbook/XlrdNames.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/workbook/GlobalsBook.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "support/PeerProgram.h"

namespace Vexilo {
namespace {

using testing::Bytes;

struct TXlrdName {
  std::string Name;
  int32_t Options = 0;
  int32_t Itab = 0;
};

std::string FixturePath(const std::string& file) {
  for (const char* folder : {"/real/xlrd/", "/real/msoffcrypto/"}) {
    const std::string path = std::string(VEXILO_FIXTURES_DIR) + folder + file;
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

// False when xlrd could not read the file.
bool XlrdNames(const std::string& path, std::vector<TXlrdName>& names) {
  std::istringstream lines(testing::RunCommandOutput("/usr/bin/python3 " VEXILO_TEST_DATA_DIR
                                                     "/workbook/xlrd_name_list.py '" + path + "' 2>/dev/null")
                               .Text);
  bool complete = false;
  for (std::string text; std::getline(lines, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    complete = text == "end";
    const size_t tab1 = text.find('\t'), tab2 = text.rfind('\t');
    if (tab1 == std::string::npos || tab2 == tab1) continue;  // the reader's own chatter
    names.push_back({text.substr(0, tab1), std::stoi(text.substr(tab1 + 1, tab2 - tab1 - 1)),
                     std::stoi(text.substr(tab2 + 1))});
  }
  return complete;
}

// The name as xlrd prints it: built-in names without the "_xlnm." prefix, characters outside
// printable ASCII escaped as Python escapes them.
std::string AsXlrdPrints(const TNameRecord& name) {
  std::u16string text = name.IsBuiltIn() ? BuiltInNameToText(name.Name) : name.Name;
  if (name.IsBuiltIn() && text.rfind(u"_xlnm.", 0) == 0) text = text.substr(6);
  std::string out;
  char buffer[8];
  for (char16_t c : text) {
    if (c == u'\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out += char(c);
    else {
      std::snprintf(buffer, sizeof buffer, c <= 0xFF ? "\\x%02x" : "\\u%04x", unsigned(c));
      out += buffer;
    }
  }
  return out;
}

struct TLoaded {
  std::unique_ptr<TWorkbookGlobals> Globals;
  std::vector<Bytes> NameBodies;  // the NAME records of the file, in order
  Bytes ReferenceRecords;         // SUPBOOK, EXTERNNAME, XCT, CRN and EXTERNSHEET as stored, continuations included
};

const std::set<int32_t> kReferenceIds = {kSupBookRecordId, kExternNameRecordId, kExternNameRecordId2,
                                         kXctRecordId, kCrnRecordId, kExternSheetRecordId};


TLoaded LoadGlobals(const Bytes& stream) {
  TLoaded loaded;
  TRecordStreamLoader raw(stream, true);
  raw.ReadHeader();
  while (!raw.Eof()) {
    std::unique_ptr<TBaseRecord> record = raw.LoadRecord(true);
    const auto& x = static_cast<const TxBaseRecord&>(*record);
    if (x.Id == kNameRecordId) loaded.NameBodies.push_back(x.Data);
    // An EXTERNSHEET without entries is not written again.
    if (x.Id == kExternSheetRecordId && x.DataSize() >= 2 && GetUInt16At(x.Data, 0) == 0) continue;
    if (kReferenceIds.count(x.Id)) {
      MemOle2 out;
      x.SaveToStream(out, nullptr, 0);
      const Bytes bytes = out.GetBytes();
      loaded.ReferenceRecords.insert(loaded.ReferenceRecords.end(), bytes.begin(), bytes.end());
    }
    if (x.Id == 0x000A) break;
  }
  loaded.Globals = std::make_unique<TWorkbookGlobals>();
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
  loaded.Globals->LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
  return loaded;
}

class RealNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
  }
};

TEST_F(RealNames, TheListHoldsWhatXlrdFinds) {
  int32_t compared = 0;
  for (const auto& [file, stream] : testing::RealWorkbookStreams()) {
    SCOPED_TRACE(file);
    std::vector<TXlrdName> expected;
    if (!XlrdNames(FixturePath(file), expected)) continue;  // xlrd refuses some damaged files
    const TLoaded loaded = LoadGlobals(stream);
    const TNameRecordList& names = loaded.Globals->Names;
    ASSERT_EQ(names.Count(), int32_t(expected.size()));
    for (int32_t i = 0; i < names.Count(); ++i) {
      const TNameRecord& name = *names[i];
      EXPECT_EQ(AsXlrdPrints(name), expected[size_t(i)].Name) << i;
      EXPECT_EQ(name.OptionFlags, expected[size_t(i)].Options) << i;
      EXPECT_EQ(name.NameSheetIndex + 1, expected[size_t(i)].Itab) << i;
      EXPECT_FALSE(name.FormulaPending());
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
}

TEST_F(RealNames, EveryNameRecordWritesBack) {
  int32_t exact = 0, normalised = 0;
  for (const auto& [file, stream] : testing::RealWorkbookStreams()) {
    SCOPED_TRACE(file);
    const TLoaded loaded = LoadGlobals(stream);
    const TNameRecordList& names = loaded.Globals->Names;
    MemOle2 out;
    names.SaveToStream(out);
    EXPECT_EQ(int64_t(out.GetBytes().size()), names.TotalSize());
    std::vector<Bytes> written;
    for (const auto& [id, body] : testing::SplitRecords(out.GetBytes()))
      if (id == kNameRecordId) written.push_back(body);
    ASSERT_EQ(written.size(), loaded.NameBodies.size());
    for (size_t i = 0; i < written.size(); ++i) {
      // The reserved word at offset 6 is written as 0; some writers store the sheet there too.
      Bytes original = loaded.NameBodies[i];
      if (original.size() >= 8) PutUInt16At(original, 6, 0);
      if (written[i] == original) {
        ++exact;
        continue;
      }
      // Else the name is stored with 8-bit characters where the file had 16-bit ones.
      ++normalised;
      EXPECT_TRUE(original.size() > 14 && original[3] != 0 && (original[14] & 1) != 0) << i;
      const auto before = TNameRecord::CreateFromData(kNameRecordId, loaded.NameBodies[i], nullptr, &names, nullptr);
      const auto after = TNameRecord::CreateFromData(kNameRecordId, written[i], nullptr, &names, nullptr);
      EXPECT_EQ(after->Name, before->Name) << i;
      EXPECT_EQ(after->OptionFlags, before->OptionFlags) << i;
      EXPECT_EQ(after->NameSheetIndex, before->NameSheetIndex) << i;
      EXPECT_TRUE(after->Formula().SameTokens(before->Formula())) << i;
    }
  }
  std::printf("names: %d written back exactly, %d normalised\n", exact, normalised);
  EXPECT_GT(exact, 0);
}

TEST_F(RealNames, ExternalReferencesWriteBackByteForByte) {
  int32_t withReferences = 0;
  for (const auto& [file, stream] : testing::RealWorkbookStreams()) {
    SCOPED_TRACE(file);
    const TLoaded loaded = LoadGlobals(stream);
    const TReferences& references = loaded.Globals->References;
    MemOle2 out;
    references.SaveToStream(out, nullptr);
    EXPECT_EQ(out.GetBytes(), loaded.ReferenceRecords);
    EXPECT_EQ(int64_t(out.GetBytes().size()), references.TotalSize());
    withReferences += references.SupBooks.Count() > 0 ? 1 : 0;
  }
  EXPECT_GT(withReferences, 0);
}

// Names print through the workbook's own names and references as xlrd decompiles them.
TEST_F(RealNames, NamesPrintThroughTheWorkbooksReferencesAsXlrdDecompilesThem) {
  int32_t compared = 0;
  for (const auto& [file, stream] : testing::RealWorkbookStreams()) {
    SCOPED_TRACE(file);
    const std::map<std::string, std::string> expected = testing::XlrdNameTexts(FixturePath(file));
    if (expected.empty()) continue;
    const TLoaded loaded = LoadGlobals(stream);
    testing::TGlobalsBook book(*loaded.Globals);
    TFormulaTextOptions options;
    options.Globals = &book;
    const TNameRecordList& names = loaded.Globals->Names;
    for (int32_t i = 0; i < names.Count(); ++i) {
      const auto it = expected.find(AsXlrdPrints(*names[i]));
      if (it == expected.end() || names[i]->NameSheetIndex >= 0) continue;  // xlrd keys names by text
      // xlrd writes whole numbers as 3.0 and leaves out the blanks a formula stores.
      const std::string theirs = std::regex_replace(it->second, std::regex(R"((\d)\.0\b)"), "$1");
      const std::string ours = ToUtf8(TokensToFormulaText(names[i]->Formula(), 0, 0, options));
      // Relative references of a name count from the cell that uses it: xlrd counts them in the
      // binary file's 65536 rows and 256 columns, this engine in the sheet's.
      if (ours != ToUtf8(TokensToFormulaText(names[i]->Formula(), 5, 5, options))) continue;
      EXPECT_EQ(std::regex_replace(ours, std::regex(", "), ","), "=" + theirs) << it->first;
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace Vexilo
