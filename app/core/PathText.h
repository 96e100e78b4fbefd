#pragma once
// File and folder names as the application keeps them (UTF-16 text) and the small path operations
// it needs, with the platform's separator.

#include <filesystem>
#include <string>
#include <string_view>

namespace Tabrovik {

inline constexpr char16_t kPathDelimiter = static_cast<char16_t>(std::filesystem::path::preferred_separator);

std::filesystem::path PathFromText(std::u16string_view text);
std::u16string TextFromPath(const std::filesystem::path& path);

// The text with a path delimiter at its end (an empty text becomes a lone delimiter).
std::u16string IncludeTrailingPathDelimiter(std::u16string_view folder);
// The folder text followed by the name, with exactly one delimiter between them.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// The part after the last delimiter.
std::u16string ExtractFileName(std::u16string_view path);
// The part up to and including the last delimiter; empty when there is none.
std::u16string ExtractFilePath(std::u16string_view path);

bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);
// Creates the folder with all missing parents; raises std::filesystem::filesystem_error on failure.
void ForceDirectories(std::u16string_view folder);

}  // namespace Tabrovik
