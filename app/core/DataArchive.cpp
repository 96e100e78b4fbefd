#include "core/DataArchive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/Wildcards.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "core/PathText.h"

namespace Tabrovik {

namespace fs = std::filesystem;

namespace {

// A file name against a pattern of * and ? in any case, as file systems of the archive's users match;
// a "~" in a file name is an ordinary character, not the spreadsheet wildcards' escape.
bool MatchesPattern(const std::u16string& name, const std::u16string& pattern) {
  std::u16string literalTildes;
  for (const char16_t c : pattern) {
    if (c == u'~') literalTildes += u'~';
    literalTildes += c;
  }
  return Vexilo::WildcardMatches(Vexilo::UpperCaseMode(literalTildes, false), Vexilo::UpperCaseMode(name, false));
}

// The plain files a path names, its last part perhaps a pattern of * and ?, in name order.
std::vector<fs::path> FilesOf(const std::u16string& pathOrPattern) {
  const fs::path path = PathFromText(pathOrPattern);
  const std::u16string pattern = TextFromPath(path.filename());
  if (pattern.find_first_of(u"*?") == std::u16string::npos)
    return fs::is_regular_file(path) ? std::vector<fs::path>{path} : std::vector<fs::path>{};
  std::vector<fs::path> files;
  std::error_code error;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && MatchesPattern(TextFromPath(entry.path().filename()), pattern))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

Vexilo::TBytes ReadFileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Vexilo::EReadError(u"Cannot open file \"" + TextFromPath(path) + u"\"");
  return Vexilo::TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An archive of no entries is only its end record, which the package reader does not take for an
// archive (a package always has parts).
bool IsEmptyArchive(const Vexilo::TBytes& bytes) {
  return bytes.size() >= 22 && bytes[0] == 0x50 && bytes[1] == 0x4B && bytes[2] == 0x05 && bytes[3] == 0x06 &&
         bytes[10] == 0 && bytes[11] == 0;
}

// The entries of an existing archive, by name in their order.
std::vector<std::pair<std::u16string, Vexilo::TBytes>> ExistingEntries(const fs::path& archive) {
  std::vector<std::pair<std::u16string, Vexilo::TBytes>> entries;
  if (!fs::is_regular_file(archive)) return entries;
  Vexilo::TBytes content = ReadFileBytes(archive);
  if (IsEmptyArchive(content)) return entries;
  Vexilo::TMemoryStream bytes(std::move(content));
  Vexilo::TZippyReader reader;
  reader.Open(bytes);
  for (int32_t i = 0; i < reader.Entries().Count(); ++i) {
    const Vexilo::TZipFileInfo& info = reader.Entries().GetItem(i);
    std::unique_ptr<Vexilo::TStream> data = reader.OpenEntryStream(info);
    Vexilo::TBytes content(info.UncompressedSize);
    if (!content.empty()) Vexilo::ReadStreamBuffer(*data, content.data(), int64_t(content.size()));
    entries.emplace_back(info.Name, std::move(content));
  }
  return entries;
}

// Where an entry goes inside the folder, or empty when its name leaves the folder.
fs::path TargetOf(const fs::path& base, const std::u16string& name) {
  const fs::path relative = PathFromText(name);
  if (name.empty() || relative.is_absolute() || name.find(u':') != std::u16string::npos) return {};
  for (const fs::path& part : relative)
    if (part == "..") return {};
  const fs::path target = base / relative;
  // A link already inside the folder could lead out of it: the resolved parent must stay inside.
  std::error_code error;
  const fs::path parent = fs::weakly_canonical(target.parent_path(), error);
  const fs::path root = fs::weakly_canonical(base, error);
  const auto [rootEnd, parentAt] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
  if (error || rootEnd != root.end() || fs::is_symlink(target)) return {};
  return target;
}

}  // namespace

const std::vector<std::u16string>& StoredZipExtensions() {
  static const std::vector<std::u16string> extensions = {
      u"gif", u"png", u"z", u"zip", u"zoo", u"arc", u"lzh", u"arj", u"taz", u"tgz", u"lha", u"rar", u"ace",
      u"cab", u"gz", u"gzip", u"jar", u"jpg", u"jpeg", u"7z", u"mp3", u"wmv", u"wma", u"dvr", u"avi"};
  return extensions;
}

bool IsStoredInZip(const std::u16string& fileName) {
  const size_t dot = fileName.rfind(u'.');
  if (dot == std::u16string::npos || fileName.find(u'/', dot) != std::u16string::npos) return false;
  const std::u16string extension = Vexilo::LowerCaseMode(fileName.substr(dot + 1), false);
  const auto& stored = StoredZipExtensions();
  return std::find(stored.begin(), stored.end(), extension) != stored.end();
}

int32_t CreateZip(const std::u16string& zipFileName, const std::u16string& addFile, const std::u16string& otherFiles) {
  std::vector<fs::path> files = FilesOf(addFile);
  if (!otherFiles.empty())
    for (const fs::path& file : FilesOf(otherFiles)) files.push_back(file);
  auto entries = ExistingEntries(PathFromText(zipFileName));
  int32_t added = 0;
  for (const fs::path& file : files) {
    Vexilo::TBytes content;
    try {
      content = ReadFileBytes(file);
    } catch (const Vexilo::EPlatformError&) {
      continue;  // a file that cannot be read is not added
    }
    const std::u16string name = TextFromPath(file.filename());
    std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
    entries.emplace_back(name, std::move(content));
    ++added;
  }
  // Written beside the archive first, so that a failure leaves the old archive as it was.
  Vexilo::TMemoryStream archive;
  Vexilo::TZippyWriter writer;
  writer.Open(archive);
  for (const auto& [name, content] : entries) {
    Vexilo::TStream& data =
        writer.AddEntryUndated(name, IsStoredInZip(name) ? Vexilo::kZipStored : Vexilo::kZipDeflated);
    if (!content.empty()) Vexilo::WriteStreamBuffer(data, content.data(), int64_t(content.size()));
  }
  writer.Close();
  std::ofstream out(PathFromText(zipFileName), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(archive.Bytes().data()), std::streamsize(archive.Bytes().size()));
  out.close();
  if (!out) throw Vexilo::EWriteError(u"Cannot write file \"" + zipFileName + u"\"");
  return added;
}

int32_t Unzip(const std::u16string& zipFileName, const std::u16string& extractBaseDir, uint64_t sizeCap) {
  Vexilo::TBytes content = ReadFileBytes(PathFromText(zipFileName));
  if (IsEmptyArchive(content)) return 0;
  Vexilo::TMemoryStream bytes(std::move(content));
  Vexilo::TZippyReader reader;
  reader.Open(bytes);
  if (reader.Entries().Count() == 0) return 0;
  const fs::path base = PathFromText(extractBaseDir);
  fs::create_directories(base);
  int32_t extracted = 0;
  uint64_t written = 0;
  for (int32_t i = 0; i < reader.Entries().Count(); ++i) {
    const Vexilo::TZipFileInfo& info = reader.Entries().GetItem(i);
    const bool folder = !info.Name.empty() && info.Name.back() == u'/';
    const fs::path target = TargetOf(base, folder ? info.Name.substr(0, info.Name.size() - 1) : info.Name);
    if (target.empty()) continue;
    if (folder) {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    std::unique_ptr<Vexilo::TStream> data = reader.OpenEntryStream(info);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buffer[65536];
    bool capped = false;
    for (int64_t n; (n = data->Read(buffer, sizeof buffer)) > 0;) {
      // The sizes the archive states are not trusted: the bytes written count.
      if (written + uint64_t(n) > sizeCap) {
        capped = true;
        break;
      }
      written += uint64_t(n);
      out.write(buffer, n);
    }
    out.close();
    if (capped) {
      fs::remove(target);
      break;
    }
    if (out) ++extracted;
  }
  return extracted;
}

}  // namespace Tabrovik
