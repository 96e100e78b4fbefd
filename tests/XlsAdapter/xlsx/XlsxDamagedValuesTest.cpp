// A sweep over the attribute values of a real package: every numeric value of every XML part, and
// every id that names another element or part, damaged one at a time (negative, huge and
// non-numeric numbers, indexes past their lists, ids that name nothing). Each damaged package either
// opens, saves as .xls and .xlsx (in memory) into bytes the engine's saved-file check passes, and
// opens again from them, or is refused at the open with the engine's own error; a platform error (a
// conversion or range error, a dictionary's key error) or a save that fails is a fault. The cases
// it found are the tables of the unusual-packages tests.
//
// VEXILO_SWEEP=name.xlsx,other.xlsx (packages of tests/data/real/xlsxwriter) sweeps those packages
// with more values instead, for a longer run by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::ZipEntries;
using testing::ZipOf;

class XlsxDamagedValues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

// "" when the package opens, saves in both formats and each saved file opens again, or when the
// open is refused with an engine error; else what went wrong and where.
std::string OutcomeOf(const TBytes& package) {
  TXlsFile book(true);
  try {
    TMemoryStream stream(package);
    book.OpenStream(stream, TFileFormats::Xlsx);
  } catch (const EVexiloException&) {
    return "";
  } catch (const std::exception& e) {
    return "open: " + std::string(e.what());
  }
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    const std::string step = format == TFileFormats::Xls ? "xls" : "xlsx";
    try {
      TMemoryStream saved;
      book.SaveStream(saved, format);
      CheckSavedWorkbook(saved, format, u"saved");
      saved.SetPosition(0);
      TXlsFile again(true);
      again.OpenStream(saved, format);
    } catch (const EVexiloXlsAdapterException& e) {
      // A sheet whose content lies past the rows or columns of a .xls file (a page break after row
      // 65,536 is a package's own value, no damage) is refused by that save with the sheet named.
      const bool pastTheBinaryGrid =
          e.ErrorCode() == int32_t(XlsErr::TooManyRows) || e.ErrorCode() == int32_t(XlsErr::TooManyColumns);
      if (format != TFileFormats::Xls || !pastTheBinaryGrid) return "save as " + step + ": " + e.what();
    } catch (const std::exception& e) {
      return "save as " + step + ": " + e.what();
    }
  }
  return "";
}

// The attribute values of an XML text: where each value starts and ends, and its attribute's name.
struct TAttributeValue {
  size_t Start;
  size_t End;
  std::string Name;
};
std::vector<TAttributeValue> AttributeValues(const std::string& xml) {
  std::vector<TAttributeValue> values;
  for (size_t at = xml.find("=\""); at != std::string::npos; at = xml.find("=\"", at + 2)) {
    size_t nameStart = at;
    while (nameStart > 0 && xml[nameStart - 1] != ' ' && xml[nameStart - 1] != '\n' && xml[nameStart - 1] != '\t')
      --nameStart;
    const std::string name = xml.substr(nameStart, at - nameStart);
    const size_t end = xml.find('"', at + 2);
    if (end == std::string::npos) break;
    if (!name.starts_with("xmlns") && name != "version" && name != "encoding" && name != "standalone")
      values.push_back({at + 2, end, name});
  }
  return values;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// Every numeric attribute of every XML part of the package, and every id that names another
// part or element, damaged one at a time with each of the values; the faults, one a line.
std::string SweepFaults(const TBytes& package, const std::string& label, bool thorough) {
  static const std::vector<std::string> kShort = {"-1", "4294967296", "x", "255"};
  static const std::vector<std::string> kLong = {"-1", "-2147483649", "4294967296", "99999999999999999999",
                                                 "1e308", "x", "", "2147483647", "65536", "255"};
  const std::vector<std::string>& kNumbers = thorough ? kLong : kShort;
  const std::map<std::string, std::string> entries = ZipEntries(package);
  std::string faults;
  for (const auto& [name, xml] : entries) {
    if (!name.ends_with(".xml") && !name.ends_with(".rels") && !name.ends_with(".vml")) continue;
    for (const TAttributeValue& value : AttributeValues(xml)) {
      const std::string old = xml.substr(value.Start, value.End - value.Start);
      std::vector<std::string> damages;
      if (IsNumber(old)) damages = kNumbers;
      else if (value.Name.ends_with("id") || value.Name.ends_with("Id")) damages = {"rId999", ""};
      for (const std::string& damage : damages) {
        std::map<std::string, std::string> damaged = entries;
        damaged[name] = xml.substr(0, value.Start) + damage + xml.substr(value.End);
        const std::string outcome = OutcomeOf(ZipOf(damaged));
        if (!outcome.empty())
          faults += label + " " + name + " " + value.Name + "=\"" + old + "\" -> \"" + damage + "\": " + outcome + "\n";
      }
    }
  }
  return faults;
}

TBytes RealPackage(const std::string& name) {
  return testing::FileBytes(std::string(VEXILO_FIXTURES_DIR) + "/real/xlsxwriter/" + name);
}

TEST_F(XlsxDamagedValues, EveryDamagedValueOpensAndSavesOrIsRefusedWithTheEnginesError) {
  const char* only = std::getenv("VEXILO_SWEEP");
  std::vector<std::string> names = {"format01.xlsx"};
  if (only) {
    names.clear();
    std::string list = only;
    for (size_t at = 0; at <= list.size();) {
      const size_t comma = std::min(list.find(',', at), list.size());
      names.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
  }
  std::string faults;
  for (const std::string& name : names) faults += SweepFaults(RealPackage(name), name, only != nullptr);
  EXPECT_EQ(faults, "");
}

}  // namespace
}  // namespace Vexilo
