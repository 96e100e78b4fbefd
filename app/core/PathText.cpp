/*
 * Converts between the application's UTF-16 names and filesystem paths by way of UTF-8, and joins
 * or splits names as plain text. The text operations look only for kPathDelimiter and never touch
 * the disk, while the checks and ForceDirectories go through PathFromText first.
 */
#include "core/PathText.h"

#include <system_error>

#include "Core/base/Utf.h"

namespace Tabrovik {

std::filesystem::path PathFromText(std::u16string_view text) {
  return std::filesystem::path(Vexilo::ToUtf8(text));
}

std::u16string TextFromPath(const std::filesystem::path& path) { return Vexilo::FromUtf8(path.string()); }

std::u16string IncludeTrailingPathDelimiter(std::u16string_view folder) {
  std::u16string out(folder);
  if (out.empty() || out.back() != kPathDelimiter) out += kPathDelimiter;
  return out;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  return IncludeTrailingPathDelimiter(folder) + std::u16string(name);
}

std::u16string ExtractFileName(std::u16string_view path) {
  // Without a delimiter the whole text is the name; a text ending in one gives an empty name.
  const size_t slash = path.find_last_of(kPathDelimiter);
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string ExtractFilePath(std::u16string_view path) {
  const size_t slash = path.find_last_of(kPathDelimiter);
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash + 1));
}

bool FileExists(std::u16string_view path) {
  std::error_code ec;
  // With an error_code a failed lookup counts as false instead of throwing.
  return !path.empty() && std::filesystem::is_regular_file(PathFromText(path), ec);
}

bool DirectoryExists(std::u16string_view path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(PathFromText(path), ec);
}

void ForceDirectories(std::u16string_view folder) {
  if (DirectoryExists(folder)) return;
  // The overload without an error_code raises the filesystem_error that callers are promised.
  std::filesystem::create_directories(PathFromText(folder));
}

}  // namespace Tabrovik
