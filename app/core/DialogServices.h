#pragma once
// The dialogs of the data module that no window of the program calls yet: file save, folder choice,
// task dialogs asking for a value, a confirmation or a choice among command links, and the modal
// message with a task button. The windows implement them; the result of each tells whether the user
// went on (the in-and-out values are only changed then).

#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageServices.h"

namespace Tabrovik {

// The results of task dialogs: the buttons' identifiers.
inline constexpr int32_t kResultOk = 1;
inline constexpr int32_t kResultCancel = 2;
inline constexpr int32_t kResultYes = 6;
inline constexpr int32_t kResultNo = 7;
// A command link's identifier: this plus its position among the links (from 0).
inline constexpr int32_t kFirstCommandLink = 100;

class IDialogServices {
 public:
  virtual ~IDialogServices() = default;

  virtual bool ExecSaveDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                              const std::u16string& defExt, std::u16string& fileName) = 0;
  virtual bool ExecFolderDialog(const std::u16string& caption, const std::u16string& title,
                                std::u16string& folderName) = 0;
  // An edit line; a verification text adds a check box whose state comes back in verifyResult.
  virtual bool GetInputEditValue(const std::u16string& title, const std::u16string& instruction,
                                 const std::u16string& content, const std::u16string& expandedText,
                                 const std::u16string& verifText, std::u16string& inputText, bool& verifyResult) = 0;
  virtual bool GetInputComboListValue(const std::u16string& title, const std::u16string& instruction,
                                      const std::u16string& content, const std::u16string& expandedText,
                                      const std::vector<std::u16string>& values, std::u16string& inputText) = 0;
  // A date and time (days since 1899-12-30) shown and read in the program's format settings.
  virtual bool GetInputDateValue(const std::u16string& title, const std::u16string& instruction,
                                 const std::u16string& content, const std::u16string& expandedText,
                                 const std::u16string& verifText, double& input, bool& verifyResult) = 0;
  virtual bool GetInputVerifyValue(const std::u16string& title, const std::u16string& instruction,
                                   const std::u16string& content, const std::u16string& expandedText,
                                   const std::u16string& verifText, bool& verifyResult) = 0;
  // Yes or no; true for yes, and only then is the check box state handed back.
  virtual bool getConfirm(const std::u16string& title, const std::u16string& instruction,
                          const std::u16string& verifyText, bool isQuestion, bool& verifyResult) = 0;
  // The identifier of the button pressed: kFirstCommandLink + the link's position, or kResultCancel.
  virtual int32_t executeCommandLinks(const std::u16string& title, const std::u16string& instruction,
                                      const std::vector<std::u16string>& links, int32_t defBtnIdx,
                                      const std::u16string& verifText, bool& verifyResult) = 0;
  // The modal message with a second button named `task`: kResultYes when it was pressed. An empty
  // message shows nothing (0).
  virtual int32_t ShowSmoothMessage(const std::u16string& title, const std::u16string& message,
                                    const std::u16string& task, TMessageType type, TMessageIntensity intensity) = 0;
};

}  // namespace Tabrovik
