#pragma once
// Zip archives of the data module: files added to an archive, and an archive extracted into a folder.
// Compression is the engine's own zip writer and reader.

#include <cstdint>
#include <string>
#include <vector>

namespace Tabrovik {

// Extensions (lower case, without the dot) of files that are already compressed: stored as they are.
const std::vector<std::u16string>& StoredZipExtensions();
// True when the file name's extension is one of StoredZipExtensions (any case).
bool IsStoredInZip(const std::u16string& fileName);

// Adds the files to the archive: `addFile` and, when not empty, `otherFiles`, each a path whose file
// name may hold the wildcards * and ?. An entry is named after its file (no folder); the entries of
// an existing archive stay, except those a new file of the same name replaces. The number of files
// added.
int32_t CreateZip(const std::u16string& zipFileName, const std::u16string& addFile, const std::u16string& otherFiles);

// The largest total of bytes that one extraction writes.
inline constexpr uint64_t kUnzipSizeCap = uint64_t(1) << 30;
// Extracts every entry into the folder, overwriting files; the number of files extracted. An entry
// whose name would leave the folder (a ".." part, an absolute path or drive, a link inside the folder
// leading out) is not extracted; once the bytes written reach `sizeCap` the extraction stops, the
// file being written removed. An archive without entries extracts nothing and gives 0.
int32_t Unzip(const std::u16string& zipFileName, const std::u16string& extractBaseDir,
              uint64_t sizeCap = kUnzipSizeCap);

}  // namespace Tabrovik
