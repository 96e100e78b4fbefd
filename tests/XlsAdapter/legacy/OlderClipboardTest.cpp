// The clipboard of the older reading component over a fake system clipboard: a block copied from one
// workbook and pasted into another keeps its values, formulas and formats (the pasted workbook saved
// and read back by python3-openpyxl); text alone pastes as tab-separated cells; a copy that fails
// leaves the clipboard as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"
#include "XlsAdapter/legacy/SystemClipboard.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;
using Vexilo::testing::PythonOver;
using Vexilo::testing::Range;

namespace {

// Holds what was set, each form only when it was set.
class TFakeClipboard final : public ISystemClipboard {
 public:
  void SetBlock(const std::vector<uint8_t>& biff8, const std::u16string& text) override {
    Biff8 = biff8;
    Text = text;
    HasBiff8 = HasText = true;
  }
  bool GetBiff8(std::vector<uint8_t>& biff8) override {
    if (HasBiff8) biff8 = Biff8;
    return HasBiff8;
  }
  bool GetText(std::u16string& text) override {
    if (HasText) text = Text;
    return HasText;
  }

  std::vector<uint8_t> Biff8;
  std::u16string Text;
  bool HasBiff8 = false, HasText = false;
};

class OlderClipboardTest : public Vexilo::testing::TOlderComponentTest {
 protected:
  void SetUp() override {
    TOlderComponentTest::SetUp();
    SetSystemClipboard(&clipboard_);
  }
  void TearDown() override { SetSystemClipboard(nullptr); }

  TFakeClipboard clipboard_;
};

std::string Text(const TVariant& value) { return ToUtf8(UVxlMessages::VariantToText(value)); }

}  // namespace

TEST_F(OlderClipboardTest, ABlockPastedIntoAnotherWorkbookKeepsValuesFormulasAndFormats) {
  import_.NewFile(1);
  UVxlFormats::TVxlFormat money;
  import_.GetDefaultFormat(money);
  money.Format = u"#,##0.00";
  UVxlFormats::TVxlFormat bold;
  import_.GetDefaultFormat(bold);
  bold.Font.Style |= UVxlFormats::flsBold;
  import_.GetWorkbook()->SetCellValueX(2, 1, {TVariant::FromDouble(1234.5), import_.AddFormat(money), false});
  import_.GetWorkbook()->SetCellValueX(2, 2, {TVariant::FromString(u"bold"), import_.AddFormat(bold), false});
  import_.AssignCellFormulaX(3, 2, u"=A2*2", TVariant());
  import_.CopyToClipboard(Range(2, 1, 3, 2));
  EXPECT_NE(clipboard_.Text.find(u"bold"), std::u16string::npos);  // the text form goes along

  TVexiloImport other;
  other.SetAdapter(&adapter_);
  other.NewFile(1);
  other.PasteFromClipboard(5, 3);  // into C5: the block takes C5:D6
  EXPECT_EQ(Text(other.CellValue(5, 3)), "1234.5");
  EXPECT_EQ(Text(other.CellValue(5, 4)), "bold");
  EXPECT_EQ(other.CellFormula(6, 4), u"=C5*2");  // the reference moves with the block
  EXPECT_EQ(other.FormatList(other.CellFormat(5, 3)).Format, u"#,##0.00");
  EXPECT_TRUE(other.FormatList(other.CellFormat(5, 4)).Font.Style & UVxlFormats::flsBold);

  adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLSX));
  const std::string path = temp_.File("pasted.xlsx");
  other.Save(FromUtf8(path));
  EXPECT_EQ(PythonOver(path, R"(ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws['C5'].value, ws['C5'].number_format, ws['D5'].value, ws['D5'].font.b, ws['D6'].value, ws['A1'].value))"),
            "1234.5 #,##0.00 bold True =C5*2 None\n");
}

TEST_F(OlderClipboardTest, TheWholeSheetIsCopiedWithoutARange) {
  import_.NewFile(1);
  import_.SetCellValue(1, 1, TVariant::FromDouble(1));
  import_.SetCellValue(4, 3, TVariant::FromString(u"last"));
  import_.CopyToClipboard();
  TVexiloImport other;
  other.SetAdapter(&adapter_);
  other.NewFile(1);
  other.PasteFromClipboard(1, 1);
  EXPECT_EQ(Text(other.CellValue(1, 1)), "1");
  EXPECT_EQ(Text(other.CellValue(4, 3)), "last");
}

TEST_F(OlderClipboardTest, WithoutAWorkbookFormTheTextIsPasted) {
  import_.NewFile(1);
  const struct {
    bool hasText;
    std::u16string text;
    const char* cells;  // B2 C2 B3 C3
  } cases[] = {
      {true, u"1\tone\r\n2\ttwo", "1 one 2 two"},
      {true, u"", "   "},     // an empty text pastes nothing
      {false, u"7\tx", "   "},  // neither form: nothing
  };
  for (const auto& c : cases) {
    import_.ClearSheet();
    clipboard_.HasText = c.hasText;
    clipboard_.Text = c.text;
    import_.PasteFromClipboard(2, 2);
    EXPECT_EQ(Text(import_.CellValue(2, 2)) + " " + Text(import_.CellValue(2, 3)) + " " +
                  Text(import_.CellValue(3, 2)) + " " + Text(import_.CellValue(3, 3)),
              c.cells)
        << ToUtf8(c.text);
  }
}

TEST_F(OlderClipboardTest, ACopyThatFailsLeavesTheClipboardAsItWas) {
  clipboard_.HasText = true;
  clipboard_.Text = u"before";
  import_.NewFile(1);
  EXPECT_THROW(import_.CopyToClipboard(Range(0, 1, 2, 2)), EVexiloException);  // row 0
  EXPECT_FALSE(clipboard_.HasBiff8);
  EXPECT_EQ(clipboard_.Text, u"before");
  SetSystemClipboard(nullptr);
  EXPECT_NE(PlatformMessage([&] { import_.PasteFromClipboard(1, 1); }), u"(nothing raised)");
}
