#pragma once
// The viewer's settings record: the command-line values and the folders read from the ini file.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tabrovik {

struct TRecTabrovikSeaded {
  bool Loaded = false;
  std::u16string SeadedXMLFail;
  std::u16string VeldataXMLFail;
  std::u16string MainformCaption;  // command line, position 1; kept, not shown
  std::u16string VarukoopiaKaust;
  std::u16string DropboxKaust;
  std::u16string KoopiaJuurKaust;
  std::u16string TihendKoopiaKaust;
  std::u16string SystemIni;  // command line, position 3
  std::u16string AppPath;    // the program's folder, with a trailing delimiter
  int32_t MeilimisMeetod = 0;
  std::u16string XLSFail;  // command line, position 2: the workbook to open at start
  std::u16string LogJuurKaust;
  std::u16string vigadekaust;  // error folder: the exception log goes here
  std::u16string abikaust;
  std::u16string tempKaust;
  std::u16string expImpKaust;  // command line position 4, always replaced from the ini file
  std::u16string suvanditekaust;  // options folder: the dictionary workbook lies here
  std::u16string tolgeteKaust;
};

// The user's temporary folder, with a trailing delimiter.
std::u16string GetTempFolder();

// Fills the record's folders from the ini file named in SystemIni. A missing file or key takes its
// default. The error folder and the temporary folder (with `subfolder` appended) are created when
// missing; a folder that cannot be created raises std::filesystem::filesystem_error.
void LoadSeaded(TRecTabrovikSeaded& seaded, std::u16string_view subfolder);

// The folder of translated copies, "Tõlked" under the export folder, with a trailing delimiter;
// created with its parents when `create` is set.
std::u16string TranslationsFolder(const TRecTabrovikSeaded& seaded, bool create);

// The exception log's path in the error folder.
std::u16string ErrorLogPath(const TRecTabrovikSeaded& seaded);

}  // namespace Tabrovik
