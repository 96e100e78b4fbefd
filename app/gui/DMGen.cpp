/*
 * Gathers messages, input dialogs, file choosers, the splash screen and data file calls behind one
 * object. A corner notification passes a gate, is listed in notifications_ and slides in at once,
 * or waits in held_ until the event filter sees its window shown. The modal dialogs live on the
 * stack with mainForm_ as their parent, so SetMainForm has to come first if they are to have an
 * owner; the input dialogs write the caller's values back after OK. Splash calls change splash_
 * and then hand its whole state to a screen made on first use. The file calls mostly forward to
 * core functions, while the XML document and the bank list are kept here between calls.
 */
#include "gui/DMGen.h"

#include <cmath>
#include <utility>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QUrl>

#include "Core/base/VexiloException.h"
#include "core/DataArchive.h"
#include "core/ExeInfo.h"
#include "gui/QtText.h"
#include "gui/SmartNotification.h"
#include "gui/SmoothMessageDialog.h"
#include "gui/SplashScreen.h"
#include "gui/TaskDialog.h"

namespace Tabrovik {

namespace {

// QColor::fromRgb(QRgb) ignores the top byte, so a plain 0xRRGGBB value gives an opaque colour.
QColor Rgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// The palette is read at the time of the call, so a notification or dialog made after a change of
// theme gets the new tooltip colour.
QColor Background(const TMessageColors& colors) {
  return colors.systemTooltipColor ? QApplication::palette().color(QPalette::ToolTipBase) : Rgb(colors.color);
}

}  // namespace

TDMGen::TDMGen(QObject* parent) : QObject(parent) { setObjectName("DMGen"); }

// This is the case of a splash screen made before SetMainForm, when mainForm_ was still null. One
// that has a parent is left to that parent, and one already destroyed reads as null through the
// QPointer.
TDMGen::~TDMGen() {
  if (splashScreen_ && !splashScreen_->parent()) delete splashScreen_.data();
}

// Entries are QPointers because a notification can be destroyed by its parent window while it is
// still listed; those read as null and are skipped.
QList<TSmartNotification*> TDMGen::VisibleNotifications() const {
  QList<TSmartNotification*> visible;
  for (const auto& notification : notifications_)
    if (notification && notification->isVisible()) visible.push_back(notification);
  return visible;
}

QList<TSmartNotification*> TDMGen::HeldNotifications() const {
  QList<TSmartNotification*> held;
  for (const auto& notification : held_)
    if (notification) held.push_back(notification);
  return held;
}

// The window is kept in a QPointer, so when it is destroyed MessageWindow() falls back to the main
// form without a further call. The result may be null; passing it back in restores the state
// before.
QWidget* TDMGen::SetMessageWindow(QWidget* window) {
  QWidget* previous = messageWindow_;
  messageWindow_ = window;
  return previous;
}

// Runs in a fixed order: the gate decides on the message, stale entries are dropped, the new
// notification is listed, and it is then either held or presented. It has to be listed in
// notifications_ even when held, because that list is what stacking and the check for the last
// message look at.
void TDMGen::ShowSmartMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                              TMessageIntensity intensity) {
  // A held notification counts as on screen although it is not visible yet, so the gate treats a
  // message waiting for its window like one being shown. The test for an empty list comes first
  // because back() needs an element, and the entry itself may be null.
  const bool lastOnScreen = !notifications_.isEmpty() && notifications_.back() &&
                            (notifications_.back()->isVisible() || held_.contains(notifications_.back()));
  if (!gate_.Admit(title, message, lastOnScreen)) return;
  const TMessageColors colors = GetMessageColors(type, intensity);
  QWidget* window = MessageWindow();
  auto* notification = new TSmartNotification(Q(SmartMessageHtml(title, message)), Background(colors),
                                              Rgb(colors.colorTo), Rgb(colors.text), window);
  // Prunes entries that were destroyed or have been hidden, so the list does not grow with each
  // message. Held ones are invisible as well but still due, hence the second test.
  notifications_.removeIf([this](const QPointer<TSmartNotification>& n) {
    return n.isNull() || (!n->isVisible() && !held_.contains(n));
  });
  notifications_.push_back(notification);
  if (window && !window->isVisible()) {
    // Shown now, it would appear before its window and end up behind it.
    held_.push_back(notification);
    // Qt does not install the same filter twice on an object, it only moves it to the front.
    // Several messages held for one window therefore need a single removal in eventFilter.
    window->installEventFilter(this);
    return;
  }
  Present(notification);
}

// Stacks the notification on those already visible, with a gap of 6 pixels after each. With two
// showing, 60 and 80 high, the offset is 66 + 86 = 152. The new one is already in notifications_
// but not visible yet, so it does not add its own height.
void TDMGen::Present(TSmartNotification* notification) {
  int offset = 0;
  for (TSmartNotification* shown : VisibleNotifications()) offset += shown->height() + 6;
  notification->Present(offset);
  notification->raise();
}

void TDMGen::PresentHeld() {
  // held_ is emptied before anything is shown, so the loop works on its own copy and a second call
  // finds nothing to show again. The notifications come in the order they were raised, each
  // stacked on the ones before it.
  const QList<QPointer<TSmartNotification>> held = std::exchange(held_, {});
  for (const auto& notification : held)
    if (notification) Present(notification);
}

bool TDMGen::eventFilter(QObject* watched, QEvent* event) {
  // Once the window is on screen (after its own show has been handled), what waited for it slides in.
  if (event->type() == QEvent::Show && !held_.isEmpty()) {
    // One Show is enough, so the filter takes itself off before scheduling. If PresentHeld was
    // called earlier by hand, held_ is empty and the event passes through untouched. The event is
    // not consumed in either case, as the base class returns false.
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, &TDMGen::PresentHeld);
  }
  return QObject::eventFilter(watched, event);
}

// Blocks in exec until the dialog closes; an empty message shows nothing. Unlike the
// notifications, the dialog belongs to the main form even while another message window is set.
void TDMGen::ShowSmoothMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                               TMessageIntensity intensity) {
  if (message.empty()) return;
  const TMessageColors colors = GetMessageColors(type, intensity);
  TSmoothMessageDialog dialog(Q(title), Q(message), Background(colors), Rgb(colors.colorTo), Rgb(colors.text),
                              mainForm_);
  dialog.exec();
}

// Takes the parts in pairs and joins the results with ";;". "Tables|*.xls;*.xlsx|All|*.*" becomes
// "Tables (*.xls *.xlsx);;All (*.*)". A caption without a pattern after it is dropped, and text
// without any "|" gives an empty result.
QString TDMGen::QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString caption = parts[i].trimmed();
    const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the parentheses, so a caption that already has one goes in
    // unchanged and its own patterns count, not those of the pair's second part.
    filters << (caption.contains(QLatin1Char('(')) ? caption : caption + QStringLiteral(" (") + patterns + ")");
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

// The open dialog hands back the name typed into it as it stands: a file that does not exist and a
// folder are told by the viewer in its own words, not refused by the dialog in its language or
// entered as a folder to look into (a folder chosen from the list is still entered).
class TOpenFileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // Empty unless the dialog was ended by a typed folder name; ExecOpenDialog checks it before
  // looking at selectedFiles.
  const QString& TypedFolder() const { return typedFolder_; }

  // A typed name that is an existing folder ends the dialog here through done(), since
  // QFileDialog::accept would open the folder and stay up. Everything else, including an edit box
  // that cannot be found, takes the usual way.
  void accept() override {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text().trimmed() : QString();
    // Typed by the user: the dialog's own filling-in from the list leaves the box unmodified.
    if (!typed.isEmpty() && edit->isModified()) {
      // A relative name is resolved against the folder the dialog is showing, not the working
      // directory of the program: "old" typed in /data becomes /data/old. An absolute name is left
      // as it is by filePath.
      const QFileInfo info(QDir(directory()).filePath(typed));
      if (info.isDir()) {
        typedFolder_ = info.absoluteFilePath();
        done(QDialog::Accepted);
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  QString typedFolder_;
};

}  // namespace

// fileName is both the suggestion and the result, and it is left unchanged when the dialog is
// cancelled. On success it holds an absolute path, which may name a folder or a file that does not
// exist, so the caller has to check it.
bool TDMGen::ExecOpenDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                            const std::u16string& defExt, std::u16string& fileName) {
  const QFileInfo current(Q(fileName));
  // QFileInfo gives "." as the path of a bare name. "/data/a.xls" therefore starts in /data, while
  // "a.xls" or an empty name starts in iniDir.
  const QString startFolder = !fileName.empty() && current.path() != QStringLiteral(".") ? current.path() : Q(iniDir);
  TOpenFileDialog dialog(mainForm_, Q(title), startFolder, QtFileFilter(Q(filter)));
  // AnyFile lets a name through that does not exist; ExistingFile would make the dialog refuse it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(Q(defExt));
  if (!fileName.empty()) dialog.selectFile(current.fileName());
  if (dialog.exec() != QDialog::Accepted) return false;
  // This has to come before selectedFiles: the typed folder closed the dialog without going
  // through Qt's own selection.
  if (!dialog.TypedFolder().isEmpty()) {
    fileName = U(dialog.TypedFolder());
    return true;
  }
  if (dialog.selectedFiles().isEmpty()) return false;
  fileName = U(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
  return true;
}

void TDMGen::OpenDocument(const std::u16string& fileName) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(Q(fileName)));
}

// ---- the dialogs of the data module ----

namespace {

// The dialog's own widgets, so that they look and answer the same on every desktop.
constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::DontUseNativeDialog;

// Date-times are days since 1899-12-30.
QDateTime DateTimeOfSerial(double serial) {
  // A serial of 1.5 is 129600000 ms, a day and a half after the start. Rounding to the nearest
  // millisecond keeps a binary fraction such as 0.1 from falling one short.
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(serial * 86400000.0)));
}

// The inverse of DateTimeOfSerial, with the time of day as the fraction: 129600000 ms after the
// start gives 1.5.
double SerialOfDateTime(const QDateTime& value) {
  return double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(value)) / 86400000.0;
}

QStringList QtLines(const std::vector<std::u16string>& lines) {
  QStringList list;
  for (const std::u16string& line : lines) list << Q(line);
  return list;
}

}  // namespace

// Picks the start folder and returns the result as ExecOpenDialog does, but through a plain
// QFileDialog in save mode. Qt's question before an existing file is chosen stays on, as the
// options set here do not turn it off.
bool TDMGen::ExecSaveDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                            const std::u16string& defExt, std::u16string& fileName) {
  const QFileInfo current(Q(fileName));
  const QString startFolder = !fileName.empty() && current.path() != QStringLiteral(".") ? current.path() : Q(iniDir);
  QFileDialog dialog(mainForm_, Q(title), startFolder, QtFileFilter(Q(filter)));
  // Qt wants the choice of a non-native dialog made before other properties are set, so this line
  // stays ahead of the rest.
  dialog.setOptions(kFileDialogOptions);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(Q(defExt));
  if (!fileName.empty()) dialog.selectFile(current.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = U(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
  return true;
}

// The caption is the window's title and the title labels the folder box; without a caption the
// title serves as both. folderName gives the start folder and, after acceptance, the chosen one.
bool TDMGen::ExecFolderDialog(const std::u16string& caption, const std::u16string& title, std::u16string& folderName) {
  QFileDialog dialog(mainForm_, Q(caption.empty() ? title : caption), Q(folderName));
  dialog.setOptions(kFileDialogOptions | QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setLabelText(QFileDialog::LookIn, Q(title));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // The folder comes back with the platform's separators, whereas the file dialogs return Qt's
  // forward slashes. Code that joins or compares the two has to allow for that.
  folderName = U(QDir::toNativeSeparators(dialog.selectedFiles().front()));
  return true;
}

// inputText and verifyResult fill the dialog and take its answer. Any result other than kResultOk
// returns false with both unchanged, so the caller can go on using its old values.
bool TDMGen::GetInputEditValue(const std::u16string& title, const std::u16string& instruction,
                               const std::u16string& content, const std::u16string& expandedText,
                               const std::u16string& verifText, std::u16string& inputText, bool& verifyResult) {
  TTaskDialog dialog(Q(title), Q(instruction), Q(content), Q(expandedText), mainForm_);
  dialog.SetIcon(TTaskDialog::TIcon::Question);
  dialog.SetInput(TTaskDialog::TInput::Edit, Q(inputText));
  dialog.SetVerification(Q(verifText), verifyResult);
  dialog.AddButton(QStringLiteral("OK"), kResultOk, true);
  dialog.AddButton(QStringLiteral("Cancel"), kResultCancel, false);
  if (dialog.exec() != kResultOk) return false;
  inputText = U(dialog.InputText());
  verifyResult = dialog.Verified();
  return true;
}

// For callers with no use for a verification box: the flag is a local that is dropped on return.
bool TDMGen::GetInputEditValue(const std::u16string& title, const std::u16string& instruction,
                               const std::u16string& content, const std::u16string& expandedText,
                               std::u16string& inputText) {
  bool verify = false;
  return GetInputEditValue(title, instruction, content, expandedText, u"", inputText, verify);
}

// The values are offered in the order given, with inputText passed along as the starting value; it
// is replaced only after OK.
bool TDMGen::GetInputComboListValue(const std::u16string& title, const std::u16string& instruction,
                                    const std::u16string& content, const std::u16string& expandedText,
                                    const std::vector<std::u16string>& values, std::u16string& inputText) {
  TTaskDialog dialog(Q(title), Q(instruction), Q(content), Q(expandedText), mainForm_);
  dialog.SetIcon(TTaskDialog::TIcon::Question);
  dialog.SetInput(TTaskDialog::TInput::List, Q(inputText), QtLines(values));
  dialog.AddButton(QStringLiteral("OK"), kResultOk, true);
  dialog.AddButton(QStringLiteral("Cancel"), kResultCancel, false);
  if (dialog.exec() != kResultOk) return false;
  inputText = U(dialog.InputText());
  return true;
}

// The date travels to and from the dialog as ISO text: 2.5 goes in as "1900-01-01T12:00:00" and
// the same text comes back as 2.5. Qt::ISODate carries whole seconds, so a finer part of the
// serial is not kept after OK.
bool TDMGen::GetInputDateValue(const std::u16string& title, const std::u16string& instruction,
                               const std::u16string& content, const std::u16string& expandedText,
                               const std::u16string& verifText, double& input, bool& verifyResult) {
  TTaskDialog dialog(Q(title), Q(instruction), Q(content), Q(expandedText), mainForm_);
  dialog.SetIcon(TTaskDialog::TIcon::Question);
  dialog.SetInput(TTaskDialog::TInput::Date, DateTimeOfSerial(input).toString(Qt::ISODate));
  dialog.SetVerification(Q(verifText), verifyResult);
  dialog.AddButton(QStringLiteral("OK"), kResultOk, true);
  dialog.AddButton(QStringLiteral("Cancel"), kResultCancel, false);
  if (dialog.exec() != kResultOk) return false;
  input = SerialOfDateTime(QDateTime::fromString(dialog.InputText(), Qt::ISODate));
  verifyResult = dialog.Verified();
  return true;
}

bool TDMGen::GetInputCustomValue(const std::u16string& title, const std::u16string& instruction,
                                 const std::u16string& content, const std::u16string& expandedText,
                                 QWidget* inputControl, const std::function<void(TTaskDialog&)>& dialogCreated) {
  TTaskDialog dialog(Q(title), Q(instruction), Q(content), Q(expandedText), mainForm_);
  dialog.SetIcon(TTaskDialog::TIcon::Question);
  dialog.SetCustomInput(inputControl);
  dialog.AddButton(QStringLiteral("OK"), kResultOk, true);
  dialog.AddButton(QStringLiteral("Cancel"), kResultCancel, false);
  // The callback comes after the control and the buttons are in place, so it sees the complete
  // dialog. It may be empty, and calling an empty std::function would throw.
  if (dialogCreated) dialogCreated(dialog);
  return dialog.exec() == kResultOk;
}

// A notice with a check box and no input field. Cancel returns false and leaves verifyResult
// alone, so a changed tick counts only together with OK.
bool TDMGen::GetInputVerifyValue(const std::u16string& title, const std::u16string& instruction,
                                 const std::u16string& content, const std::u16string& expandedText,
                                 const std::u16string& verifText, bool& verifyResult) {
  TTaskDialog dialog(Q(title), Q(instruction), Q(content), Q(expandedText), mainForm_);
  dialog.SetIcon(TTaskDialog::TIcon::Information);
  dialog.SetVerification(Q(verifText), verifyResult);
  dialog.AddButton(QStringLiteral("OK"), kResultOk, true);
  dialog.AddButton(QStringLiteral("Cancel"), kResultCancel, false);
  if (dialog.exec() != kResultOk) return false;
  verifyResult = dialog.Verified();
  return true;
}

// Yes is the default button. Answering no, or closing the dialog in another way, returns false and
// discards a change made to the check box.
bool TDMGen::getConfirm(const std::u16string& title, const std::u16string& instruction,
                        const std::u16string& verifyText, bool isQuestion, bool& verifyResult) {
  TTaskDialog dialog(Q(title), Q(instruction), {}, {}, mainForm_);
  dialog.SetIcon(isQuestion ? TTaskDialog::TIcon::Question : TTaskDialog::TIcon::Warning);
  dialog.SetVerification(Q(verifyText), verifyResult);
  dialog.AddButton(QStringLiteral("Jah"), kResultYes, true);
  dialog.AddButton(QStringLiteral("Ei"), kResultNo, false);
  if (dialog.exec() != kResultYes) return false;
  verifyResult = dialog.Verified();
  return true;
}

bool TDMGen::getConfirm(const std::u16string& title, const std::u16string& instruction, bool isQuestion) {
  bool verify = false;
  return getConfirm(title, instruction, u"", isQuestion, verify);
}

// Link i returns kFirstCommandLink + i, so the third link gives kFirstCommandLink + 2. defBtnIdx
// is compared with these result codes, not with positions in links; kResultCancel makes Cancel the
// default, and a value that matches nothing leaves no default.
int32_t TDMGen::executeCommandLinks(const std::u16string& title, const std::u16string& instruction,
                                    const std::vector<std::u16string>& links, int32_t defBtnIdx,
                                    const std::u16string& verifText, bool& verifyResult) {
  TTaskDialog dialog(Q(title), Q(instruction), {}, {}, mainForm_);
  dialog.SetIcon(TTaskDialog::TIcon::Question);
  dialog.SetVerification(Q(verifText), verifyResult);
  for (size_t i = 0; i < links.size(); ++i)
    dialog.AddCommandLink(Q(links[i]), kFirstCommandLink + int32_t(i), kFirstCommandLink + int32_t(i) == defBtnIdx);
  dialog.AddButton(QStringLiteral("Cancel"), kResultCancel, defBtnIdx == kResultCancel);
  const int32_t result = dialog.exec();
  // The check box is read back for a positive result; at zero or below the caller's flag stays as
  // it was.
  if (result > 0) verifyResult = dialog.Verified();
  return result;
}

int32_t TDMGen::executeCommandLinks(const std::u16string& title, const std::u16string& instruction,
                                    const std::vector<std::u16string>& links, int32_t defBtnIdx) {
  bool verify = false;
  return executeCommandLinks(title, instruction, links, defBtnIdx, u"", verify);
}

// Returns the dialog's result, or 0 without showing anything when the message is empty. The last
// constructor argument tells the dialog whether the task text came from the caller or is the
// stand-by "Tegevus".
int32_t TDMGen::ShowSmoothMessage(const std::u16string& title, const std::u16string& message,
                                  const std::u16string& task, TMessageType type, TMessageIntensity intensity) {
  if (message.empty()) return 0;
  const TMessageColors colors = GetMessageColors(type, intensity);
  TSmoothMessageDialog dialog(Q(title), Q(message), Background(colors), Rgb(colors.colorTo), Rgb(colors.text),
                              mainForm_, task.empty() ? QStringLiteral("Tegevus") : Q(task), !task.empty());
  return dialog.exec();
}

// Held notifications are not visible and so are not touched: they still slide in once their window
// is shown. The loop runs over a copy of the list, so hiding does not disturb it.
void TDMGen::StopSmartMessage() {
  for (TSmartNotification* notification : VisibleNotifications()) notification->hide();
}

// A fresh gate has no memory of earlier messages. Notifications on screen stay there.
void TDMGen::resetSmartMessage() { gate_ = TSmartMessageGate(); }

// ---- the splash screen ----

TSplashScreen* TDMGen::SplashScreen() {
  // The screen belongs to the main form of the moment it is made. If that form is destroyed and
  // takes the screen along, the QPointer turns null and the next call makes a new one; splash_
  // keeps the contents meanwhile.
  if (!splashScreen_) splashScreen_ = new TSplashScreen(mainForm_);
  return splashScreen_;
}

void TDMGen::resetSplScreen() {
  splash_.Reset();
  SplashScreen()->ShowState(splash_);
}

void TDMGen::clearSplScreen() {
  splash_.Clear();
  SplashScreen()->ShowState(splash_);
}

void TDMGen::setSplScreenProgressBarMax(int32_t max) {
  splash_.SetProgressBarMax(max);
  SplashScreen()->ShowState(splash_);
}

void TDMGen::addSplScreenMessage(const std::u16string& msg) {
  splash_.AddMessage(msg);
  SplashScreen()->ShowState(splash_);
}

// ---- archives, data files, the bank list, version lines and the grid export ----

int32_t TDMGen::createZip(const std::u16string& zipFileName, const std::u16string& addFile,
                          const std::u16string& otherFiles) {
  return CreateZip(zipFileName, addFile, otherFiles);
}

int32_t TDMGen::unzip(const std::u16string& zipFileName, const std::u16string& extractBaseDir) {
  return Unzip(zipFileName, extractBaseDir);
}

void TDMGen::openXMLDoc(const std::u16string& fileName) {
  // Released before loading: if Load throws, the assignment is never reached and the previous
  // document would otherwise stay selectable.
  xmlDoc_.reset();
  xmlDoc_ = TXmlDocument::Load(fileName);
}

// The element belongs to the loaded document, so the pointer must not be used after openXMLDoc or
// closeXMLDoc.
const TXmlDocument::TNode* TDMGen::XMLSelect(const std::u16string& query) const {
  return xmlDoc_ ? xmlDoc_->Select(query) : nullptr;
}

void TDMGen::closeXMLDoc() { xmlDoc_.reset(); }

void TDMGen::LoadPangad(const std::u16string& fileName) {
  // Cleared first so that a failing load leaves an empty list and not the banks of the file
  // before.
  pangad_.clear();
  pangad_ = LoadBanks(fileName);
}

bool TDMGen::SaveDataToOmniXML(const std::u16string& fileName, const std::u16string& dataName,
                               const std::vector<std::u16string>& attributeValues,
                               const std::vector<std::u16string>& attributeNames,
                               const std::vector<std::u16string>& datasetNames,
                               const std::vector<const TDataSet*>& datasets, const std::u16string& version) {
  return SaveDataToXml(fileName, dataName, attributeValues, attributeNames, datasetNames, datasets, version);
}

bool TDMGen::LoadDataFromOmniXML(const std::u16string& fileName, const std::u16string& dataName,
                                 const std::vector<std::u16string>& attributeNames,
                                 std::vector<std::u16string>& attributeValues, std::u16string& message,
                                 const std::vector<std::u16string>& datasetNames,
                                 const std::vector<TDataSet*>& datasets, const std::u16string& version) {
  return LoadDataFromXml(fileName, dataName, attributeNames, attributeValues, message, datasetNames, datasets,
                         version);
}

void TDMGen::loadExeInfo(std::vector<std::u16string>& htmlText, bool winInc) {
  TExeInfo info(U(QApplication::applicationFilePath()));
  htmlText = ExeInfoLines(info, winInc);
}

void TDMGen::loaWineInfo(std::vector<std::u16string>& htmlText) { htmlText = {GetWindowsCaption()}; }

// Chains the save dialog, the export and the opening of the file. outFolder and outFile are set on
// the last step alone, so a false result leaves both as the caller had them.
bool TDMGen::SaveCxExcel(const TGridContent& grid, const std::u16string& defFolder, std::u16string& outFolder,
                         std::u16string& outFile) {
  std::u16string fileName;
  // fileName is still empty here, so the dialog starts in defFolder with no name suggested.
  if (!ExecSaveDialog(u"", defFolder, u"Exceli formaadis failid *.xls|*.xls", u"xls", fileName)) return false;
  try {
    ExportGridToXls(grid, fileName);
  } catch (const Vexilo::EPlatformError& e) {
    // Only platform errors are turned into a notification; other exceptions go on to the caller.
    ShowSmartMessage(u"Faili loomine ebaõnnestus!", e.Message(), TMessageType::msgError, TMessageIntensity::msgMedium);
    return false;
  }
  // Made after the export, so that exists() asks about the file just written. For /data/out/r.xls
  // the caller gets /data/out and r.xls.
  const QFileInfo saved(Q(fileName));
  if (!saved.exists()) return false;
  OpenDocument(fileName);
  outFolder = saved.path().isEmpty() ? defFolder : U(QDir::toNativeSeparators(saved.path()));
  outFile = U(saved.fileName());
  return true;
}

}  // namespace Tabrovik
