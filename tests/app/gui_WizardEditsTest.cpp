// The wizard's window over the viewer and the demo files the build writes, driven by keys and clicks as a user
// drives it: a translation typed into the preview is kept however the step is left, and the copy the viewer saves
// holds it (openpyxl reads it back).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

#include "AppDoubles.h"
#include "DemoFiles.h"
#include "RealWorkbooks.h"
#include "TempFolder.h"
#include "WindowKeys.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "core/CmdLine.h"
#include "core/ExcelViewer.h"
#include "core/ImportDictionaryBook.h"
#include "core/XlsWorkbook.h"
#include "gui/FormRegistry.h"
#include "gui/FormTolge.h"
#include "gui/QtText.h"
#include "gui/StepBar.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

class WizardEditsTest : public ::testing::Test {
 protected:
  void SetUp() override { CopyDemoFiles(temp_); }

  // The viewer on the demo copy runs its translate command; its wizard is the program's window, reading the
  // dictionary as the program does, shown active and handed to `drive`. The wizard's result lines come back.
  std::u16string Translate(const std::function<void(TFormTolge&)>& drive) {
    std::u16string results;
    auto runWizard = [&](TTolge& tolge) {
      std::unique_ptr<TFormTolge> form(qobject_cast<TFormTolge*>(FindFormClass(QStringLiteral("TFormTolge"))(nullptr)));
      form->SetupWizard(
          tolge, [] { return std::make_unique<TImportDictionaryBook>(std::make_unique<Vexilo::TXLSXAdapter>()); },
          messages_);
      ShowActive(form.get());
      drive(*form);
      results = U(form->findChild<QPlainTextEdit*>(QStringLiteral("MemoTulemused"))->toPlainText());
      return form->result() == QDialog::Accepted;
    };
    TExcelViewer viewer(messages_, [] { return std::make_unique<TXlsWorkbook>(); }, runWizard);
    const std::u16string command = u"tabrovik Tabrovik " + QuoteCmdParam(temp_.Text("data/Näidis.xlsx")) + u" " +
                                   QuoteCmdParam(temp_.Text("seaded.ini")) + u" " + QuoteCmdParam(temp_.Text("exp")) +
                                   u" fifth";
    EXPECT_TRUE(viewer.Start(TCommandLine(command, u"/opt/tabrovik/tabrovik"), u"/opt/tabrovik/tabrovik"));
    viewer.TranslateCommand();
    for (const auto& shown : messages_.shown) ADD_FAILURE() << Vexilo::ToUtf8(shown.title + u": " + shown.message);
    return results;
  }

  // Column A's cell of the copy as openpyxl reads it.
  std::string CopyCell(const std::string& cell) {
    const auto lines = PythonLines("import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['Hinnakiri'][sys.argv[2]].value)\n",
                                   "'" + (temp_.Path() / "exp/Tõlked/Näidis.xlsx").string() + "' " + cell);
    return lines.size() == 1 ? lines[0] : "?";
  }

  TTempFolder temp_;
  TRecordingMessages messages_;
};

// From the wizard's first step to its preview of column A in the first language, by keys alone.
void KeysToPreview(TFormTolge& form) {
  form.FileNameEdit()->setFocus();
  QTest::keyClick(form.FileNameEdit(), Qt::Key_PageDown, Qt::ControlModifier);  // the language step
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
  form.ColumnList()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form.ColumnList(), Qt::Key_Space);  // the focus came to the first choice, column A
  QTest::keyClick(form.ColumnList(), Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_EQ(StepShown(form), "cxtsEelvaade 3");
}

// Whether a cell of the grid is being edited: its editor shows.
bool Editing(QTableView* grid) {
  for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
    if (editor->isVisible()) return true;
  return false;
}

// The preview's row of a text.
int RowOf(QTableView* grid, const QString& text) {
  for (int row = 0; row < grid->model()->rowCount(); ++row)
    if (grid->model()->index(row, 0).data().toString() == text) return row;
  return -1;
}

// The editor of the preview's translation of "Tee" (row 6, which the dictionary does not know) opened as a user
// opens it, "Tea" typed into it and not yet written: the editor is still open. By keys, the arrow from the row's
// text onto its translation opens the editor (the grid edits the cell it comes to) and the keys type into it.
enum class TOpen { Keys, DoubleClick };
void TypeTea(TFormTolge& form, TOpen open) {
  QTableView* grid = form.PreviewGrid();
  const int row = RowOf(grid, QStringLiteral("Tee"));
  ASSERT_GE(row, 0);
  const QModelIndex cell = grid->model()->index(row, 1);
  ASSERT_EQ(cell.data().toString(), QString());
  if (open == TOpen::DoubleClick) {
    grid->scrollTo(cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  } else {
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  }
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no editor opened";
  ASSERT_TRUE(grid->isAncestorOf(editor));
  ASSERT_EQ(grid->currentIndex(), cell);
  QTest::keyClicks(editor, "Tea");
  ASSERT_EQ(editor->text(), QStringLiteral("Tea"));
  ASSERT_TRUE(Editing(grid));
}

void ClickStep(TFormTolge& form, int step) {
  QTest::mouseClick(form.StepBar(), Qt::LeftButton, {}, form.StepBar()->StepRect(step).center());
}

void KeyOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

}  // namespace

// Every way of leaving the preview with an editor open, the editor opened by keys and by a double click: the text typed is the row's translation. Forward to the result step it is counted (6 rows
// translated, not 5), back to the column step and forward again it is still in the preview; the copy saved once
// the wizard closes with OK holds "Tea" in A6.
TEST_F(WizardEditsTest, ATranslationTypedIntoTheOpenEditorIsKeptHoweverThePreviewIsLeft) {
  const struct {
    const char* way;
    std::function<void(TFormTolge&)> leave;  // from the editor, the step after which is then shown
    const char* shown;
  } ways[] = {
      {"Alt+Right", [](TFormTolge&) { KeyOnFocus(Qt::Key_Right, Qt::AltModifier); }, "cxtsTulemus 4"},
      {"Ctrl+PageDown", [](TFormTolge&) { KeyOnFocus(Qt::Key_PageDown, Qt::ControlModifier); }, "cxtsTulemus 4"},
      {"a click on step 5", [](TFormTolge& form) { ClickStep(form, 4); }, "cxtsTulemus 4"},
      {"Return, then Return",
       [](TFormTolge&) {
         KeyOnFocus(Qt::Key_Return);
         QApplication::processEvents();  // the editor writes its text once its own Return is done
         KeyOnFocus(Qt::Key_Return);
       },
       "cxtsTulemus 4"},
      {"Alt+Left", [](TFormTolge&) { KeyOnFocus(Qt::Key_Left, Qt::AltModifier); }, "cxtsveerg 2"},
      {"Ctrl+PageUp", [](TFormTolge&) { KeyOnFocus(Qt::Key_PageUp, Qt::ControlModifier); }, "cxtsveerg 2"},
      {"a click on step 3", [](TFormTolge& form) { ClickStep(form, 2); }, "cxtsveerg 2"},
  };
  for (const auto& way : ways)
    for (TOpen open : {TOpen::Keys, TOpen::DoubleClick}) {
      SCOPED_TRACE(std::string(way.way) + ", editor opened by " + (open == TOpen::Keys ? "keys" : "a double click"));
      std::filesystem::remove_all(temp_.Path() / "exp");
      const std::u16string results = Translate([&](TFormTolge& form) {
        KeysToPreview(form);
        TypeTea(form, open);
        way.leave(form);
        EXPECT_EQ(StepShown(form), way.shown);
        if (StepShown(form) == "cxtsveerg 2") {
          KeyOnFocus(Qt::Key_Right, Qt::AltModifier);
          ASSERT_EQ(StepShown(form), "cxtsEelvaade 3");
          QTableView* grid = form.PreviewGrid();
          EXPECT_EQ(grid->model()->index(RowOf(grid, QStringLiteral("Tee")), 1).data().toString(), QStringLiteral("Tea"));
          KeyOnFocus(Qt::Key_Right, Qt::AltModifier);
        }
        ASSERT_EQ(StepShown(form), "cxtsTulemus 4");
        form.findChild<QWidget*>(QStringLiteral("MemoTulemused"))->setFocus(Qt::TabFocusReason);
        KeyOnFocus(Qt::Key_Return);  // closes with OK
      });
      EXPECT_NE(results.find(u"Tõlgiti 6 rea sisu"), std::u16string::npos) << Vexilo::ToUtf8(results);
      EXPECT_EQ(CopyCell("A6"), "Tea");
    }
}

// On the preview the keyboard reaches the button that copies the texts without a match: Tab and Shift+Tab move
// between the grid's cells (a translation's cell opens its editor, which keeps the focus in the grid), Ctrl+Tab
// leaves the grid for the button, from the grid and from an open editor alike, Space presses it, and Shift+Tab
// comes back.
TEST_F(WizardEditsTest, CtrlTabLeavesThePreviewForTheCopyButton) {
  Translate([](TFormTolge& form) {
    KeysToPreview(form);
    QTableView* grid = form.PreviewGrid();
    const auto inGrid = [grid] { return QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()); };
    for (bool editing : {false, true}) {
      SCOPED_TRACE(editing ? "from an editor" : "from the grid");
      grid->setFocus(Qt::TabFocusReason);
      grid->setCurrentIndex(grid->model()->index(1, 0));
      KeyOnFocus(Qt::Key_Tab);
      EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
      EXPECT_TRUE(inGrid());
      if (!editing) {
        KeyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
        EXPECT_TRUE(inGrid());
      } else {
        ASSERT_TRUE(Editing(grid));
      }
      QApplication::clipboard()->clear();
      KeyOnFocus(Qt::Key_Tab, Qt::ControlModifier);
      ASSERT_EQ(QApplication::focusWidget(), form.CopyButton());
      EXPECT_FALSE(Editing(grid));
      KeyOnFocus(Qt::Key_Space);
      EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Tee\r\nJuust\r\nKringel\r\nSisemine märkus"));
      KeyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_TRUE(inGrid());
    }
    form.reject();
  });
}
