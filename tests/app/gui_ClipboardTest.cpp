// The older reading component's clipboard over Qt's, as the application registers it (offscreen):
// a block copied leaves its workbook form and its text on the clipboard, and another workbook pastes
// it with its values and formats; text another program put there pastes as cells.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "Core/base/Utf.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "gui/QtClipboard.h"
#include "gui/QtText.h"

using namespace Tabrovik;
using namespace Vexilo;

namespace {

std::string Text(const TVariant& value) { return ToUtf8(UVxlMessages::VariantToText(value)); }

}  // namespace

TEST(QtClipboard, ABlockTravelsThroughTheDesktopClipboardBetweenWorkbooks) {
  TXLSXAdapter adapter;
  TVexiloImport source;
  source.SetAdapter(&adapter);
  source.NewFile(1);
  source.SetCellValue(1, 1, TVariant::FromDouble(42));
  UVxlFormats::TVxlFormat percent;
  source.GetDefaultFormat(percent);
  percent.Format = u"0.0%";
  source.GetWorkbook()->SetCellValueX(1, 2, {TVariant::FromDouble(0.25), source.AddFormat(percent), false});
  UVxlMessages::TXlsCellRange range;
  range.Top = range.Bottom = range.Left = 1;
  range.Right = 2;
  source.CopyToClipboard(range);

  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(TQtClipboard::kBiff8MimeType));
  EXPECT_TRUE(data->text().contains(QStringLiteral("42\t")));

  TVexiloImport target;
  target.SetAdapter(&adapter);
  target.NewFile(1);
  target.PasteFromClipboard(3, 3);
  EXPECT_EQ(Text(target.CellValue(3, 3)), "42");
  EXPECT_EQ(Text(target.CellValue(3, 4)), "0.25");
  EXPECT_EQ(target.FormatList(target.CellFormat(3, 4)).Format, u"0.0%");

  QGuiApplication::clipboard()->setText(QStringLiteral("7\tseven"));  // as another program leaves it
  target.PasteFromClipboard(10, 1);
  EXPECT_EQ(Text(target.CellValue(10, 1)), "7");
  EXPECT_EQ(Text(target.CellValue(10, 2)), "seven");
}
