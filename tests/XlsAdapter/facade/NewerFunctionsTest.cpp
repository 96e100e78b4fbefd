// Functions newer than the binary format's function list: a .xls stores a call of one as a call
// of function 255 through a "_xlfn." name. Reading a .xls gives the engine's own function again,
// whether the name is a defined name (as Excel writes it) or an add-in's external name (as other
// office programs write it); saving writes the "_xlfn." form back. gnumeric checks each saved file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::GnumericRecalculated;
using testing::RunPython;
using testing::TTempFolder;

struct TNewerCall {
  const char16_t* Formula;  // in B1 of a sheet whose column A holds 4, 7, "x", 9
  double Result;
};

// The newer functions of the binary format's era that the engine evaluates.
constexpr TNewerCall kNewerCalls[] = {
    {u"=IFERROR(1/0,5)", 5},
    {u"=COUNTIFS(A1:A4,\">5\")", 2},
    {u"=SUMIFS(A1:A4,A1:A4,\">5\")", 16},
    {u"=AVERAGEIF(A1:A4,\"<8\")", 5.5},
    {u"=AVERAGEIFS(A1:A4,A1:A4,\">1\",A1:A4,\"<9\")", 5.5},
};

void FillColumnA(TXlsFile& file) {
  file.SetCellValue(1, 1, TCellValue::CreateNumber(4), -1);
  file.SetCellValue(2, 1, TCellValue::CreateNumber(7), -1);
  file.SetCellFromText(3, 1, u"x");
  file.SetCellValue(4, 1, TCellValue::CreateNumber(9), -1);
}

std::string CsvNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

TEST(NewerFunctions, CallsSavedToXlsReadBackAsTheEnginesFunctions) {
  InitializeEngine();
  for (const TNewerCall& c : kNewerCalls) {
    SCOPED_TRACE(ToUtf8(c.Formula));
    TTempFolder folder;
    const std::string saved = folder.File("newer.xls");
    {
      TXlsFile file(true);
      file.NewFile(1, 0);
      FillColumnA(file);
      file.SetCellFromText(1, 2, c.Formula);
      file.RecalcForced();
      file.Save(FromUtf8(saved));
    }
    // Stored through a defined "_xlfn." name, which gnumeric reads as the function.
    const std::string name = "_xlfn." + ToUtf8(c.Formula).substr(1, ToUtf8(c.Formula).find('(') - 1);
    EXPECT_EQ(RunPython(saved, "print([n.name for n in xlrd.open_workbook(sys.argv[1]).name_obj_list])"),
              "['" + name + "']\n");
    EXPECT_EQ(GnumericRecalculated(saved), "4," + CsvNumber(c.Result) + "\n7,\nx,\n9,\n");

    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    EXPECT_EQ(reopened.GetCellValueOnly(1, 2).Text.ToString(), c.Formula);
    // Calculated again by the engine: A4 changed reaches the result wherever A4 counts.
    reopened.SetCellValue(4, 1, TCellValue::CreateNumber(9), -1);
    reopened.RecalcForced();
    EXPECT_EQ(reopened.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(c.Result));
  }
}

// Replaces every occurrence of a text in a file by another of the same length.
void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::string bytes = testing::ReadText(path);
  size_t replaced = 0;
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++replaced;
  }
  ASSERT_EQ(replaced, 1u);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(NewerFunctions, ACallThroughAnAddInsExternalNameIsTheEnginesFunction) {
  InitializeEngine();
  TTempFolder folder;
  // A call of an unknown function ZZZZZZZZZZZZZ is stored in a .xls as an add-in's external name;
  // renamed to "_xlfn.IFERROR" (as long) the file calls IFERROR the way other office programs
  // store it. The result stored, 0, is not the call's.
  const std::string source = folder.File("addin.xlsx");
  ASSERT_EQ(RunPython(source,
                      "import xlsxwriter\n"
                      "w = xlsxwriter.Workbook(sys.argv[1])\n"
                      "s = w.add_worksheet()\n"
                      "s.write('A1', 3)\n"
                      "s.write_formula('B1', '=ZZZZZZZZZZZZZ(A1,7)', None, 0)\n"
                      "w.close()\n"
                      "print('ok')"),
            "ok\n");
  const std::string addIn = folder.File("addin.xls");
  {
    TXlsFile file(true);
    file.Open(FromUtf8(source));
    file.Save(FromUtf8(addIn));
  }
  ReplaceInFile(addIn, "ZZZZZZZZZZZZZ", "_xlfn.IFERROR");

  TXlsFile file(true);
  file.Open(FromUtf8(addIn));
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Text.ToString(), u"=IFERROR(A1,7)");
  file.RecalcForced();
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(3));
  // Saved again: through the defined name Excel uses, which gnumeric reads.
  const std::string saved = folder.File("saved.xls");
  file.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, "print([n.name for n in xlrd.open_workbook(sys.argv[1]).name_obj_list])"),
            "['_xlfn.IFERROR']\n");
  EXPECT_EQ(GnumericRecalculated(saved), "3,3\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  EXPECT_EQ(reopened.GetCellValueOnly(1, 2).Text.ToString(), u"=IFERROR(A1,7)");
}

}  // namespace
}  // namespace Vexilo
