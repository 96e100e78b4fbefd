#pragma once
// How the application speaks to the user: a corner notification, a modal message with HTML text,
// the file-open dialog and the desktop's "open" of a file. The windows implement it; tests record.

#include <string>

namespace Tabrovik {

enum class TMessageType { msgHelp = 0, msgInformation = 1, msgWarning = 2, msgError = 3 };
enum class TMessageIntensity { msgLow = 0, msgMedium = 1, msgHigh = 2 };

class IMessageServices {
 public:
  virtual ~IMessageServices() = default;

  // Title and message are HTML: callers escape what they insert (file names, exception texts).
  virtual void ShowSmartMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                                TMessageIntensity intensity) = 0;
  virtual void ShowSmoothMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                                 TMessageIntensity intensity) = 0;
  // Asks for a file to open; false when cancelled (fileName unchanged).
  virtual bool ExecOpenDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                              const std::u16string& defExt, std::u16string& fileName) = 0;
  // Opens the file with the desktop's default program; the result is not reported.
  virtual void OpenDocument(const std::u16string& fileName) = 0;
};

}  // namespace Tabrovik
