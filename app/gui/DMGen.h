#pragma once
// The shared services of the windows: corner notifications, the modal message, the open dialog and
// the desktop's "open" of a file.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/DataFiles.h"
#include "core/DataServices.h"
#include "core/DialogServices.h"
#include "core/MessageServices.h"
#include "core/MessageStyle.h"
#include "core/XmlDocument.h"

class QWidget;

namespace Tabrovik {

class TSmartNotification;
class TSplashScreen;
class TTaskDialog;

class TDMGen : public QObject, public IMessageServices, public IDialogServices {
  Q_OBJECT
 public:
  explicit TDMGen(QObject* parent = nullptr);
  // A splash screen without an owner window goes with the data module.
  ~TDMGen() override;

  // The window whose bottom right corner the notifications slide into, and that owns the dialogs.
  void SetMainForm(QWidget* mainForm) { mainForm_ = mainForm; }
  // The window that notifications belong to while it is up (the wizard over the main window); none:
  // the main form. Returns the previous one.
  QWidget* SetMessageWindow(QWidget* window);

  // A notification raised while its window is not yet on screen (the window is still being set up)
  // waits for it: it slides in above that window once the window is shown.
  QList<TSmartNotification*> HeldNotifications() const;
  // Shows what is held now, whether or not its window is shown (the window will not show).
  void PresentHeld();

  void ShowSmartMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                        TMessageIntensity intensity) override;
  void ShowSmoothMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                         TMessageIntensity intensity) override;
  bool ExecOpenDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                      const std::u16string& defExt, std::u16string& fileName) override;
  void OpenDocument(const std::u16string& fileName) override;

  // ---- the dialogs of the data module ----
  bool ExecSaveDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                      const std::u16string& defExt, std::u16string& fileName) override;
  bool ExecFolderDialog(const std::u16string& caption, const std::u16string& title,
                        std::u16string& folderName) override;
  bool GetInputEditValue(const std::u16string& title, const std::u16string& instruction, const std::u16string& content,
                         const std::u16string& expandedText, const std::u16string& verifText, std::u16string& inputText,
                         bool& verifyResult) override;
  bool GetInputEditValue(const std::u16string& title, const std::u16string& instruction, const std::u16string& content,
                         const std::u16string& expandedText, std::u16string& inputText);
  bool GetInputComboListValue(const std::u16string& title, const std::u16string& instruction,
                              const std::u16string& content, const std::u16string& expandedText,
                              const std::vector<std::u16string>& values, std::u16string& inputText) override;
  bool GetInputDateValue(const std::u16string& title, const std::u16string& instruction, const std::u16string& content,
                         const std::u16string& expandedText, const std::u16string& verifText, double& input,
                         bool& verifyResult) override;
  // The caller's own control as the input; `dialogCreated` runs with the dialog once it is made,
  // before it shows. True when the dialog ends with OK; the caller reads its control, which is its
  // own again afterwards.
  bool GetInputCustomValue(const std::u16string& title, const std::u16string& instruction,
                           const std::u16string& content, const std::u16string& expandedText, QWidget* inputControl,
                           const std::function<void(TTaskDialog&)>& dialogCreated);
  bool GetInputVerifyValue(const std::u16string& title, const std::u16string& instruction,
                           const std::u16string& content, const std::u16string& expandedText,
                           const std::u16string& verifText, bool& verifyResult) override;
  bool getConfirm(const std::u16string& title, const std::u16string& instruction, const std::u16string& verifyText,
                  bool isQuestion, bool& verifyResult) override;
  bool getConfirm(const std::u16string& title, const std::u16string& instruction, bool isQuestion);
  int32_t executeCommandLinks(const std::u16string& title, const std::u16string& instruction,
                              const std::vector<std::u16string>& links, int32_t defBtnIdx,
                              const std::u16string& verifText, bool& verifyResult) override;
  int32_t executeCommandLinks(const std::u16string& title, const std::u16string& instruction,
                              const std::vector<std::u16string>& links, int32_t defBtnIdx);
  int32_t ShowSmoothMessage(const std::u16string& title, const std::u16string& message, const std::u16string& task,
                            TMessageType type, TMessageIntensity intensity) override;
  // Hides the notifications on screen; forgets the last one, so that an equal one shows again.
  void StopSmartMessage();
  void resetSmartMessage();

  // ---- the splash screen ----
  void resetSplScreen();
  void clearSplScreen();
  void setSplScreenProgressBarMax(int32_t max);
  void addSplScreenMessage(const std::u16string& msg);
  TSplashScreen* SplashScreen();
  const TSplashList& SplashList() const { return splash_; }

  // ---- archives, data files, the bank list, version lines and the grid export ----
  int32_t createZip(const std::u16string& zipFileName, const std::u16string& addFile, const std::u16string& otherFiles);
  int32_t unzip(const std::u16string& zipFileName, const std::u16string& extractBaseDir);
  void LoadPangad(const std::u16string& fileName);
  // The XML document of XMLSelect: loaded from a file (replacing the one before; what cannot be read
  // raises the reader's error and leaves none), released by closeXMLDoc.
  void openXMLDoc(const std::u16string& fileName);
  // The first element the path selects below the document element (TXmlDocument::Select); none
  // without a document.
  const TXmlDocument::TNode* XMLSelect(const std::u16string& query) const;
  void closeXMLDoc();
  const std::vector<TBank>& Pangad() const { return pangad_; }
  bool SaveDataToOmniXML(const std::u16string& fileName, const std::u16string& dataName,
                         const std::vector<std::u16string>& attributeValues,
                         const std::vector<std::u16string>& attributeNames,
                         const std::vector<std::u16string>& datasetNames, const std::vector<const TDataSet*>& datasets,
                         const std::u16string& version);
  bool LoadDataFromOmniXML(const std::u16string& fileName, const std::u16string& dataName,
                           const std::vector<std::u16string>& attributeNames,
                           std::vector<std::u16string>& attributeValues, std::u16string& message,
                           const std::vector<std::u16string>& datasetNames, const std::vector<TDataSet*>& datasets,
                           const std::u16string& version);
  void loadExeInfo(std::vector<std::u16string>& htmlText, bool winInc);
  void loaWineInfo(std::vector<std::u16string>& htmlText);
  // Asks for an .xls name in defFolder, writes the grid there and opens it; false when cancelled or
  // when no file was made (a file that cannot be created is told in a notification).
  bool SaveCxExcel(const TGridContent& grid, const std::u16string& defFolder, std::u16string& outFolder,
                   std::u16string& outFile);

  // The notifications on screen, newest last.
  QList<TSmartNotification*> VisibleNotifications() const;

  // A file filter written as "caption|pattern|caption|pattern" in Qt's form.
  static QString QtFileFilter(const QString& filter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MessageWindow() const { return messageWindow_ ? messageWindow_.data() : mainForm_.data(); }
  void Present(TSmartNotification* notification);

  QPointer<QWidget> mainForm_;
  QPointer<QWidget> messageWindow_;
  QList<QPointer<TSmartNotification>> notifications_;
  QList<QPointer<TSmartNotification>> held_;
  TSmartMessageGate gate_;
  TSplashList splash_;
  QPointer<TSplashScreen> splashScreen_;
  std::vector<TBank> pangad_;
  std::optional<TXmlDocument> xmlDoc_;
};

}  // namespace Tabrovik
