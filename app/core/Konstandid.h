#pragma once
// The fixed texts that the viewer shares between its units: ini sections and keys, file names,
// filters and the dictionary's sheet names.

namespace Tabrovik::Konstandid {

inline constexpr char16_t kIniSectionRoot[] = u"ROOT";
inline constexpr char16_t kIniSectionSys[] = u"SYS";
inline constexpr char16_t kIniKeySuvanditeKaust[] = u"suvanditekaust";
inline constexpr char16_t kIniKeyVigadeKaust[] = u"vigadekaust";
inline constexpr char16_t kIniKeyAbiJuur[] = u"abijuur";
inline constexpr char16_t kIniKeyLogJuur[] = u"logjuur";
inline constexpr char16_t kIniKeyKoopiaJuur[] = u"koopiajuur";
inline constexpr char16_t kIniKeyExpImpKaust[] = u"expimpkaust";
inline constexpr char16_t kIniKeyTempKaust[] = u"tempkaust";

// Subfolder of the temporary folder that belongs to the viewer.
inline constexpr char16_t kTempSubfolder[] = u"xls";

// Both workbook formats the engine opens (its format is detected from the contents).
inline constexpr char16_t kExcelFilter[] = u"Exceli failid|*.xls *.xlsx";
inline constexpr char16_t kExcelDefaultExt[] = u"xls";
inline constexpr char16_t kFilterRowHint[] = u"Sellel real sisesta filtreerimistingimusi";

inline constexpr char16_t kSheetKategooriad[] = u"Kategooriad";
inline constexpr char16_t kSheetKategoriseerimata[] = u"Kategoriseerimata";

inline constexpr char16_t kDictionaryFileName[] = u"Sõnastik.xlsx";
inline constexpr char16_t kTranslationsSubfolder[] = u"Tõlked";
inline constexpr char16_t kErrorLogFileName[] = u"xls_vead.txt";

}  // namespace Tabrovik::Konstandid
