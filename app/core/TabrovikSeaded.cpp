/*
 * Fills the settings record from the ini file and derives the translations folder and the error
 * log path from it. SystemIni must be set before LoadSeaded, and the two path functions use
 * folders that LoadSeaded reads.
 */
#include "core/TabrovikSeaded.h"

#include "core/IniFile.h"
#include "core/Konstandid.h"
#include "core/PathText.h"

namespace Tabrovik {

using namespace Konstandid;

std::u16string GetTempFolder() {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return IncludeTrailingPathDelimiter(ec ? u"/tmp" : TextFromPath(temp));
}

void LoadSeaded(TRecTabrovikSeaded& seaded, std::u16string_view subfolder) {
  // Stays false if creating a folder throws below, so a half-filled record is not marked as
  // loaded.
  seaded.Loaded = false;
  const TIniFile ini(seaded.SystemIni);
  const std::u16string temp = GetTempFolder();
  seaded.LogJuurKaust = ini.ReadString(kIniSectionRoot, kIniKeyLogJuur, u"");
  seaded.KoopiaJuurKaust = ini.ReadString(kIniSectionRoot, kIniKeyKoopiaJuur, u"");
  seaded.vigadekaust = ini.ReadString(kIniSectionRoot, kIniKeyVigadeKaust, temp);
  ForceDirectories(seaded.vigadekaust);
  seaded.abikaust = ini.ReadString(kIniSectionRoot, kIniKeyAbiJuur, u"");
  // The subfolder is appended to a configured folder as well as to the default one.
  seaded.tempKaust = JoinPath(ini.ReadString(kIniSectionSys, kIniKeyTempKaust, temp), subfolder);
  ForceDirectories(seaded.tempKaust);
  // Read after tempKaust because that folder, subfolder included, is the default here.
  seaded.expImpKaust = ini.ReadString(kIniSectionRoot, kIniKeyExpImpKaust, seaded.tempKaust);
  seaded.suvanditekaust = ini.ReadString(kIniSectionRoot, kIniKeySuvanditeKaust, u"");
  seaded.Loaded = true;
}

std::u16string TranslationsFolder(const TRecTabrovikSeaded& seaded, bool create) {
  const std::u16string folder = JoinPath(seaded.expImpKaust, kTranslationsSubfolder);
  if (create) ForceDirectories(folder);
  return IncludeTrailingPathDelimiter(folder);
}

std::u16string ErrorLogPath(const TRecTabrovikSeaded& seaded) {
  return JoinPath(seaded.vigadekaust, kErrorLogFileName);
}

}  // namespace Tabrovik
