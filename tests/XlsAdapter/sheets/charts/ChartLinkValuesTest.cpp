// The values a chart's links give: the cells of a formula one value per data point (a point over
// several cells read as one text, its cells' texts from the last to the first), a literal's text,
// and the definition as text.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"

namespace Vexilo::testing {
namespace {

// Row 1: 1 to 5 (C1 with two decimals); A3:B5 the texts first1..first3 and second1..second3. The
// names Row (the workbook's: row 1) and Firsts (the sheet's: A3:A5).
void FillSheet(TXlsFile& file) {
  file.NewFile(1, 0);
  TVxlFormat twoDecimals = file.GetFormat(0);
  twoDecimals.Format = u"0.00";
  const int32_t xf = file.AddFormat(twoDecimals);
  for (int32_t col = 1; col <= 5; ++col) file.SetCellValue(1, col, TCellValue::CreateNumber(col), col == 3 ? xf : 0);
  for (int32_t row = 3; row <= 5; ++row) {
    file.SetCellValue(row, 1, TCellValue::CreateString(u"first" + FromUtf8(std::to_string(row - 2))), 0);
    file.SetCellValue(row, 2, TCellValue::CreateString(u"second" + FromUtf8(std::to_string(row - 2))), 0);
  }
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Row", 0, 0, u"=Sheet1!$A$1:$E$1"));
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Firsts", 1, 0, u"=Sheet1!$A$3:$A$5"));
}

std::string Texts(const std::vector<TCellValue>& values) {
  std::string text;
  for (const TCellValue& value : values)
    text += (text.empty() ? "" : "|") + ToUtf8(TVxlNumberFormat::FormatValueToString(value, u"General"));
  return text;
}

TEST(ChartLinkValues, FormulasGiveOneValuePerDataPoint) {
  InitializeEngine();
  TXlsFile file(true);
  FillSheet(file);
  struct Case {
    std::u16string definition;
    std::string values;
    std::string formats;  // the first format, then how many
    std::u16string text = {};  // the definition as text, when it is not the definition itself
  };
  const Case cases[] = {
      {u"=Sheet1!$A$1:$E$1", "1|2|3|4|5", "General 5"},  // one row: along the columns
      {u"=Sheet1!$C$1", "3", "0.00 1"},
      // Three rows of two cells: one value per row, the second cell's text first.
      {u"=Sheet1!$A$3:$B$5", "second1\n\nfirst1|second2\n\nfirst2|second3\n\nfirst3", "General 3"},
      {u"=Sheet1!$A$3:$A$5", "first1|first2|first3", "General 3"},
      // Names: the workbook's, and the active sheet's (named with its sheet).
      {u"=Row", "1|2|3|4|5", "General 5"},
      {u"=Firsts", "first1|first2|first3", "General 3", u"=Sheet1!Firsts"},
      {u"Literal", "Literal", " 0"},
      {u"", "", " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.definition));
    TChartDef chart;
    LoadChart(chart, RecordStream({{0x1002, {}}, {0x1033, {}}, {0x1051, AIBody(1, 0, {})}, {0x1034, {}}}));
    TChartAIRecord& link = *chart.GetChartCache()->AIRecords.GetItem(0);
    link.SetDefinition(&file, c.definition, chart.GetChartCache());
    EXPECT_EQ(link.GetFormulaText(&file), c.text.empty() ? c.definition : c.text);
    std::vector<TCellValue> values;
    std::vector<std::u16string> formats;
    link.GetValues(file, values, &formats, link.Children(), 1);
    EXPECT_EQ(Texts(values), c.values);
    const std::string first = formats.empty() ? "" : (formats[0].empty() ? "General" : ToUtf8(formats[0]));
    EXPECT_EQ(first + " " + std::to_string(formats.size()), c.formats);
  }
}

}  // namespace
}  // namespace Vexilo::testing
