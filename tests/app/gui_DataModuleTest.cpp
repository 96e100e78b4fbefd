// The data module's dialogs and splash screen under the offscreen platform: each dialog is answered
// by a timer the way a user would, and what the service hands back is checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <functional>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "DialogAnswer.h"
#include "TempFolder.h"
#include "gui/DMGen.h"
#include "gui/QtText.h"
#include "gui/SmoothMessageDialog.h"
#include "gui/SplashScreen.h"
#include "gui/TaskDialog.h"

using namespace Tabrovik;
using TabrovikTest::Answer;
using TabrovikTest::TTempFolder;

namespace {

// Searches all descendants and returns the first button whose caption matches exactly, letter case
// included: the input dialogs carry "OK", the smooth message "Ok". With no match it records a
// failure without ending the test and returns null.
QPushButton* ButtonNamed(QWidget* dialog, const QString& caption) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  ADD_FAILURE() << "no button " << caption.toStdString();
  return nullptr;
}

// A data module that records the files it would open.
class TRecordingDMGen : public TDMGen {
 public:
  // Recording in place of the real opening keeps the export test from starting another program,
  // and the list shows how many times a file was handed over.
  void OpenDocument(const std::u16string& fileName) override { opened.push_back(fileName); }
  std::vector<std::u16string> opened;
};

}  // namespace

TEST(DataModuleWindows, SevenSplashMessagesLeaveSixLinesAndTheBarAtSeven) {
  TDMGen dmGen;
  dmGen.resetSplScreen();
  dmGen.setSplScreenProgressBarMax(10);
  // The bar counts messages, not the lines still shown: after seven it stands at 7 of 10, hence
  // "70%", while the oldest line, "rida 1", has been pushed out and "rida 2" leads.
  for (int i = 1; i <= 7; ++i) dmGen.addSplScreenMessage(u"<i>rida " + Vexilo::FromUtf8(std::to_string(i)) + u"</i>");
  const TSplashScreen* splash = dmGen.SplashScreen();
  ASSERT_EQ(splash->Lines().size(), 6);
  EXPECT_EQ(splash->Lines().front(), QStringLiteral("<i>rida 2</i>"));
  EXPECT_EQ(splash->Bar()->value(), 7);
  EXPECT_EQ(splash->Bar()->text(), QStringLiteral("70%"));
  EXPECT_FALSE(splash->Bar()->isHidden());
  // Clearing empties and hides but must keep the splash object alive, since the pointer taken
  // before it is read again below.
  dmGen.clearSplScreen();
  EXPECT_TRUE(splash->Lines().isEmpty());
  EXPECT_TRUE(splash->Bar()->isHidden());
}

TEST(DataModuleWindows, InputDialogsHandBackOnlyWhatOkConfirms) {
  TDMGen dmGen;
  std::u16string text = u"vana";
  bool verify = false;
  // The answer is set up before the call that shows the dialog, because that call returns only
  // once the dialog has been closed.
  Answer([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("Input")->setText(QStringLiteral("uus"));
    dialog->findChild<QCheckBox*>("Verification")->setChecked(true);
    ButtonNamed(dialog, QStringLiteral("OK"))->click();
  });
  EXPECT_TRUE(dmGen.GetInputEditValue(u"Pealkiri", u"Sisesta nimi", u"", u"Juhised", u"Jäta meelde", text, verify));
  EXPECT_EQ(text, u"uus");
  EXPECT_TRUE(verify);

  // The typed text differs from the "uus" left by the first dialog, so a cancelled dialog that
  // still wrote its input back would be noticed.
  Answer([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("Input")->setText(QStringLiteral("tühistatud"));
    ButtonNamed(dialog, QStringLiteral("Cancel"))->click();
  });
  EXPECT_FALSE(dmGen.GetInputEditValue(u"Pealkiri", u"Sisesta nimi", u"", u"", text));
  EXPECT_EQ(text, u"uus");

  // Combo indexes count from 0, so index 2 of et, en, ru is "ru"; what comes back is the item's
  // text, not its index.
  Answer([](QWidget* dialog) {
    dialog->findChild<QComboBox*>("Input")->setCurrentIndex(2);
    ButtonNamed(dialog, QStringLiteral("OK"))->click();
  });
  EXPECT_TRUE(dmGen.GetInputComboListValue(u"Keel", u"Vali keel", u"", u"", {u"et", u"en", u"ru"}, text));
  EXPECT_EQ(text, u"ru");

  // The whole part counts days and the fraction is the time of day: .75 of 24 hours is 18:00.
  double date = 45284.75;  // 24 December 2023, 18:00
  Answer([](QWidget* dialog) {
    auto* edit = dialog->findChild<QDateTimeEdit*>("Input");
    // Adding a day to what the editor already shows also proves that the initial value reached it:
    // 45284.75 becomes 45285.75 only if both the date and the time went in and came back.
    edit->setDateTime(edit->dateTime().addDays(1));
    ButtonNamed(dialog, QStringLiteral("OK"))->click();
  });
  EXPECT_TRUE(dmGen.GetInputDateValue(u"Kuupäev", u"Vali päev", u"", u"", u"", date, verify));
  EXPECT_DOUBLE_EQ(date, 45285.75);
}

TEST(DataModuleWindows, ConfirmationsAndCommandLinksGiveTheButtonPressed) {
  TDMGen dmGen;
  bool verify = false;
  Answer([](QWidget* dialog) {
    // The cast is unchecked, so this answer fits only a call whose dialog is a TTaskDialog.
    EXPECT_EQ(static_cast<TTaskDialog*>(dialog)->Icon(), TTaskDialog::TIcon::Warning);
    dialog->findChild<QCheckBox*>("Verification")->setChecked(true);
    ButtonNamed(dialog, QStringLiteral("Jah"))->click();
  });
  EXPECT_TRUE(dmGen.getConfirm(u"Kustuta", u"Kas kustutada?", u"Ära küsi enam", false, verify));
  EXPECT_TRUE(verify);
  Answer([](QWidget* dialog) { ButtonNamed(dialog, QStringLiteral("Ei"))->click(); });
  EXPECT_FALSE(dmGen.getConfirm(u"Kustuta", u"Kas kustutada?", true));

  Answer([](QWidget* dialog) {
    const auto links = dialog->findChildren<QCommandLinkButton*>();
    // The count is asserted before indexing; a failed ASSERT here leaves only the lambda, not the
    // test around it.
    ASSERT_EQ(links.size(), 3);
    EXPECT_TRUE(links[1]->isDefault());
    links[2]->click();
  });
  // A link's result is kFirstCommandLink plus its 0-based position. The last argument names the
  // default the same way: + 1 marks "Salvesta", and clicking "Sulge" gives + 2.
  EXPECT_EQ(dmGen.executeCommandLinks(u"Valik", u"Mida teha?", {u"Ava", u"Salvesta", u"Sulge"}, kFirstCommandLink + 1),
            kFirstCommandLink + 2);
  Answer([](QWidget* dialog) { ButtonNamed(dialog, QStringLiteral("Cancel"))->click(); });
  EXPECT_EQ(dmGen.executeCommandLinks(u"Valik", u"Mida teha?", {u"Ava"}, kFirstCommandLink), kResultCancel);
}

TEST(DataModuleWindows, TheSmoothMessageTaskButtonEndsItWithSix) {
  TDMGen dmGen;
  Answer([](QWidget* dialog) {
    auto* task = dialog->findChild<QPushButton*>("TaskButton");
    EXPECT_EQ(task->text(), QStringLiteral("Ava kaust"));
    EXPECT_TRUE(task->isEnabled());
    task->click();
  });
  EXPECT_EQ(dmGen.ShowSmoothMessage(u"Valmis", u"Fail on <b>salvestatud</b>", u"Ava kaust",
                                    TMessageType::msgInformation, TMessageIntensity::msgLow),
            6);
  Answer([](QWidget* dialog) {
    EXPECT_FALSE(dialog->findChild<QPushButton*>("TaskButton")->isEnabled());  // "Tegevus", with no task
    ButtonNamed(dialog, QStringLiteral("Ok"))->click();
  });
  EXPECT_EQ(dmGen.ShowSmoothMessage(u"Valmis", u"Tehtud", u"", TMessageType::msgInformation,
                                    TMessageIntensity::msgLow),
            QDialog::Accepted);
  // An empty message gives 0 at once, even with a task caption, so no answer is prepared for this
  // call.
  EXPECT_EQ(dmGen.ShowSmoothMessage(u"Valmis", u"", u"Ava", TMessageType::msgInformation, TMessageIntensity::msgLow),
            0);  // nothing to show
}

TEST(DataModuleWindows, TheGridExportAsksForAFileWritesItAndOpensIt) {
  TTempFolder temp;
  TRecordingDMGen dmGen;
  Answer([&](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    files->selectFile(QString::fromStdString((temp.Path() / "eksport").string()));
    // QFileDialog declares accept as protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(files, "accept");
  });
  std::u16string folder, file;
  EXPECT_TRUE(dmGen.SaveCxExcel({{u"Nimi"}, {{u"Õun"}}}, temp.Text(), folder, file));
  // The name was chosen without an extension and ".xls" was added to it. The file comes back
  // without its path, which is handed back separately as the folder.
  EXPECT_EQ(file, u"eksport.xls");
  EXPECT_EQ(folder, temp.Text());
  ASSERT_EQ(dmGen.opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(temp.Path() / "eksport.xls"));
}

// "Ava" hands back what is typed: a missing file and a folder reach the viewer, which tells them in
// its own words, instead of the dialog refusing the one in English and entering the other.
TEST(DataModuleWindows, TheOpenDialogHandsBackATypedMissingFileOrFolder) {
  TTempFolder temp;
  std::filesystem::create_directories(temp.Path() / "kaust");
  const struct {
    const char* typed;
    // Both names are typed relative to the starting folder and come back as full paths. "kaust"
    // stays as typed, with no ".xls" added although the call passes that extension.
    std::u16string expected;
  } cases[] = {{"puudub.xls", temp.Text("puudub.xls")}, {"kaust", temp.Text("kaust")}};
  for (const auto& c : cases) {
    TRecordingDMGen dmGen;
    Answer([&](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromUtf8(c.typed));
      // setText clears the modified flag, so it has to be set after the text, not before.
      edit->setModified(true);  // as typing leaves it
      QMetaObject::invokeMethod(files, "accept");
    });
    std::u16string chosen;
    EXPECT_TRUE(dmGen.ExecOpenDialog(u"Vali Exceli fail", temp.Text(), u"Exceli failid|*.xls *.xlsx", u"xls", chosen))
        << c.typed;
    EXPECT_EQ(Vexilo::ToUtf8(chosen), Vexilo::ToUtf8(c.expected)) << c.typed;
  }
}

TEST(DataModuleWindows, ACustomInputIsTheCallersControlBeforeAndAfterTheDialog) {
  TDMGen dmGen;
  // The control lives on the stack and has no parent. The dialog must release it before being
  // destroyed, because a Qt parent deletes its children.
  QSpinBox amount;
  amount.setObjectName("Amount");
  amount.setValue(3);
  for (const bool ok : {true, false}) {
    // Only compared with null afterwards, never dereferenced, as the dialog need not exist any
    // more once the call has returned.
    QWidget* created = nullptr;
    Answer([&amount, ok](QWidget* dialog) {
      EXPECT_EQ(dialog->findChild<QSpinBox*>("Amount"), &amount) << "the control is the dialog's input";
      EXPECT_TRUE(amount.isVisible());
      // Each round adds 4 to what the one before left: 3 becomes 7 with OK, then 11 with Cancel.
      // Cancel changes the result of the call, not the control's value.
      amount.setValue(amount.value() + 4);
      ButtonNamed(dialog, ok ? QStringLiteral("OK") : QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(dmGen.GetInputCustomValue(u"Kogus", u"Mitu?", u"", u"", &amount,
                                        [&created](TTaskDialog& dialog) { created = &dialog; }),
              ok);
    EXPECT_NE(created, nullptr) << "the caller's event ran with the dialog";
    EXPECT_EQ(amount.parentWidget(), nullptr) << "the control is the caller's again";
    EXPECT_FALSE(amount.isVisible());
  }
  EXPECT_EQ(amount.value(), 11);  // the caller reads what was entered, also after Cancel
}

TEST(DataModuleWindows, TheXmlDocumentIsSelectedFromUntilItIsClosed) {
  TTempFolder temp;
  temp.Write("a.xml", "<DB><Isikud><ROW Nimi=\"Mari\"/></Isikud></DB>");
  temp.Write("b.xml", "<DB><Muu/></DB>");
  TDMGen dmGen;
  // With no document open a selection gives null instead of throwing. Paths start below the root
  // element, so "DB" is not part of them.
  EXPECT_EQ(dmGen.XMLSelect(u"Isikud"), nullptr);
  dmGen.openXMLDoc(temp.Text("a.xml"));
  ASSERT_NE(dmGen.XMLSelect(u"Isikud/ROW"), nullptr);
  EXPECT_EQ(dmGen.XMLSelect(u"Isikud/ROW")->Attribute(u"Nimi"), u"Mari");
  dmGen.openXMLDoc(temp.Text("b.xml"));  // replaces the one before
  EXPECT_EQ(dmGen.XMLSelect(u"Isikud"), nullptr);
  EXPECT_NE(dmGen.XMLSelect(u"Muu"), nullptr);
  // The exception does not bring back b.xml: the document open before the failed call is gone as
  // well.
  EXPECT_THROW(dmGen.openXMLDoc(temp.Text("missing.xml")), Vexilo::EReadError);
  EXPECT_EQ(dmGen.XMLSelect(u"Muu"), nullptr) << "a failed open leaves no document";
  // Opened again so that the null after closeXMLDoc comes from closing and not from the failed
  // open above.
  dmGen.openXMLDoc(temp.Text("b.xml"));
  dmGen.closeXMLDoc();
  EXPECT_EQ(dmGen.XMLSelect(u"Muu"), nullptr);
}
