#pragma once
// The data module's general services that need no window: folder clearing, deleting and copying,
// the splash screen's message list, version lines, the system's caption, and the grid export to a
// binary workbook. The dialogs they go with are behind IDialogServices, which the windows implement.

#include <cstdint>
#include <string>
#include <vector>

namespace Tabrovik {

class TExeInfo;

// Deletes the plain files of the folder (not its subfolders); nothing when it does not exist. True
// when every file was deleted.
bool ClearDirectory(const std::u16string& directory);
// Deletes the folder's plain files with the extension (".txt", any case); nothing without the folder.
bool DeleteFormDirectory(const std::u16string& directory, const std::u16string& extension);
// Copies the folder's files, and with filesOnly false its subfolders too, into the destination
// (made when missing), overwriting files. False when the source is missing or a copy fails.
bool CopyDirectoryToDir(const std::u16string& sourceDirectory, const std::u16string& destinationDirectory,
                        bool filesOnly);
// True when the folder holds no plain file that is not hidden (a name starting with a dot).
bool DirectoryIsEmpty(const std::u16string& directory);

// The lines joined with "<br>" between them.
std::u16string StringsToHtmlText(const std::vector<std::u16string>& lines);

// The splash screen's state: a list of at most six lines and a progress bar.
class TSplashList {
 public:
  static constexpr int32_t kMaxLines = 6;
  void Reset();
  void Clear();
  void SetProgressBarMax(int32_t max);
  // One step of the bar and a line at the end; the first line goes when there are more than six.
  void AddMessage(const std::u16string& html);

  const std::vector<std::u16string>& Lines() const { return lines_; }
  int32_t Position() const { return position_; }
  int32_t Maximum() const { return maximum_; }
  bool BarVisible() const { return barVisible_; }

 private:
  std::vector<std::u16string> lines_;
  int32_t position_ = 0;
  int32_t maximum_ = 0;
  bool barVisible_ = false;
};

// The operating system's name and version ("%s %s"), from /etc/os-release (or the file given);
// "?" when it cannot be read.
std::u16string GetWindowsCaption(const std::string& osRelease = "/etc/os-release");
// The version lines of the program: the system's caption first when withSystem, then the product
// version, the file version and the file date in the program's format settings.
std::vector<std::u16string> ExeInfoLines(const TExeInfo& info, bool withSystem);

// What a grid shows: captions and rows of texts.
struct TGridContent {
  std::vector<std::u16string> Captions;
  std::vector<std::vector<std::u16string>> Rows;
};
// Writes the grid as a binary workbook: captions in row 1, then the rows, each text typed into its
// cell (numbers and dates are recognised).
void ExportGridToXls(const TGridContent& grid, const std::u16string& fileName);

}  // namespace Tabrovik
