/*
 * Clears, copies and tests folders, keeps the state of a splash list, gathers system and version
 * texts, and writes a grid to an xls workbook. Both deleting functions hand a file test to one
 * shared loop, and folder names become filesystem paths before use. Folder work reports trouble
 * mainly through error codes turned into a bool. The version lines can take their first entry from
 * the os-release reader, which answers "?" when it finds no name. Only the splash list holds state
 * between calls.
 */
#include "core/DataServices.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "core/ExeInfo.h"
#include "core/PathText.h"

namespace Tabrovik {

namespace fs = std::filesystem;
using Vexilo::FromUtf8;

namespace {

// Deletes the folder's plain files that pass the test; true when each went.
template <class TTest>
bool DeleteFiles(const std::u16string& directory, TTest test) {
  const fs::path folder = PathFromText(directory);
  std::error_code error;
  if (!fs::is_directory(folder, error)) return false;
  bool all = true;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    // The check follows symbolic links, so a link to a plain file passes too; the removal then
    // takes the link, not its target.
    if (!entry.is_regular_file() || !test(entry.path())) continue;
    std::error_code removed;
    // A failure is remembered but does not stop the loop. A file that has already gone when its
    // turn comes also counts as a failure, because remove returns false for it.
    if (!fs::remove(entry.path(), removed)) all = false;
  }
  return all && !error;
}

// The value of a key of an os-release file, without its quotes.
std::string OsReleaseValue(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto found = values.find(key);
  if (found == values.end()) return {};
  std::string value = found->second;
  // The length check keeps a lone quote character from being taken as both the opening and the
  // closing one. The eight characters "Debian" with their quotes become the six between them;
  // unpaired quotes stay.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

bool ClearDirectory(const std::u16string& directory) {
  return DeleteFiles(directory, [](const fs::path&) { return true; });
}

bool DeleteFormDirectory(const std::u16string& directory, const std::u16string& extension) {
  // The extension must include its dot, as the path's own extension does: ".TXT" matches "a.txt",
  // while "txt" matches nothing. Only the last part of a name counts, so "a.tar.gz" is tested as
  // ".gz".
  const std::u16string wanted = Vexilo::LowerCaseMode(extension, false);
  return DeleteFiles(directory, [&](const fs::path& file) {
    return Vexilo::LowerCaseMode(TextFromPath(file.extension()), false) == wanted;
  });
}

bool CopyDirectoryToDir(const std::u16string& sourceDirectory, const std::u16string& destinationDirectory,
                        bool filesOnly) {
  const fs::path source = PathFromText(sourceDirectory);
  const fs::path target = PathFromText(destinationDirectory);
  std::error_code error;
  if (!fs::is_directory(source, error)) return false;
  fs::create_directories(target, error);
  if (error) return false;
  fs::copy_options options = fs::copy_options::overwrite_existing;
  if (!filesOnly) options |= fs::copy_options::recursive;
  for (const auto& entry : fs::directory_iterator(source, error)) {
    if (filesOnly && !entry.is_regular_file()) continue;
    // The entry's name is added to the target because copying a folder onto an existing folder
    // would pour its contents straight into it. The first failure ends the work, and what was
    // copied before stays.
    fs::copy(entry.path(), target / entry.path().filename(), options, error);
    if (error) return false;
  }
  return !error;
}

bool DirectoryIsEmpty(const std::u16string& directory) {
  std::error_code error;
  // Subfolders do not count as content. A folder that cannot be opened gives no entries, so the
  // answer is true.
  for (const auto& entry : fs::directory_iterator(PathFromText(directory), error))
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) return false;
  return true;
}

std::u16string StringsToHtmlText(const std::vector<std::u16string>& lines) {
  std::u16string html;
  for (size_t i = 0; i < lines.size(); ++i) html += (i ? u"<br>" : u"") + lines[i];
  return html;
}

// The lines stay; only the bar goes back to its start.
void TSplashList::Reset() {
  position_ = 0;
  maximum_ = 0;
  barVisible_ = false;
}

void TSplashList::Clear() {
  Reset();
  lines_.clear();
}

void TSplashList::SetProgressBarMax(int32_t max) {
  position_ = 0;
  maximum_ = max;
  barVisible_ = true;
}

void TSplashList::AddMessage(const std::u16string& html) {
  // The position counts every message, also those whose lines have dropped out: after eight
  // messages from a cleared list it is 8, and the lines are the third to the eighth.
  ++position_;
  if (int32_t(lines_.size()) >= kMaxLines) lines_.erase(lines_.begin());
  lines_.push_back(html);
}

std::u16string GetWindowsCaption(const std::string& osRelease) {
  std::ifstream file(osRelease);
  if (!file) return u"?";
  std::map<std::string, std::string> values;
  // The split is at the first "=", so later ones stay in the value. Lines without one are skipped,
  // and a repeated key keeps its last value.
  for (std::string line; std::getline(file, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  const std::string name = OsReleaseValue(values, "NAME");
  if (name.empty()) return u"?";
  return FromUtf8(name + " " + OsReleaseValue(values, "VERSION"));
}

std::vector<std::u16string> ExeInfoLines(const TExeInfo& info, bool withSystem) {
  std::vector<std::u16string> lines;
  if (withSystem) lines.push_back(GetWindowsCaption());
  lines.push_back(u"Programmi versioon: " + info.ProductVersion);
  lines.push_back(u"Faili versioon: " + info.FileVersion);
  lines.push_back(u"Faili kuupäev: " +
                  Vexilo::DateTimeToText(info.FileCreation, Vexilo::CurrentFormatSettings().Settings()));
  return lines;
}

void ExportGridToXls(const TGridContent& grid, const std::u16string& fileName) {
  Vexilo::TXlsFile workbook(true);
  workbook.NewFile(1, 0);
  // Captions are stored as strings outright, so a caption like "2024" stays text, unlike the row
  // texts below.
  for (size_t col = 0; col < grid.Captions.size(); ++col)
    workbook.SetCellValueKeepFormat(1, int32_t(col + 1), Vexilo::TCellValue::CreateString(grid.Captions[col]));
  for (size_t row = 0; row < grid.Rows.size(); ++row)
    for (size_t col = 0; col < grid.Rows[row].size(); ++col)
      if (!grid.Rows[row][col].empty())
        workbook.SetCellFromText(int32_t(row + 2), int32_t(col + 1), grid.Rows[row][col]);
  workbook.SaveFile(fileName, Vexilo::TFileFormats::Xls);
}

}  // namespace Tabrovik
