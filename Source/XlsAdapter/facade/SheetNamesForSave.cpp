#include "XlsAdapter/facade/SheetNamesForSave.h"

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/SheetNameList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

constexpr size_t kMaxSheetName = 31;

// The valid name nearest to the name: characters a name cannot hold replaced, cut to its length,
// "Sheet" or "Chart" with the sheet's number for an empty one; " (2)", " (3)" ... after it while
// another sheet has it (the text cut to leave room).
std::u16string ValidSheetName(const TWorkbookGlobals& globals, int32_t sheet, std::u16string_view name, bool chart) {
  std::u16string base = TSheetNameList::MakeValidSheetName(name);
  if (!base.empty() && base.front() == u'\'') base.front() = u'_';
  if (base.find_first_not_of(u' ') == std::u16string::npos)
    base = (chart ? u"Chart" : u"Sheet") + IntToString(sheet + 1);
  const auto free = [&](const std::u16string& candidate) {
    const int32_t owner = globals.BoundSheets.Names.IndexOf(candidate);
    return owner < 0 || owner == sheet;
  };
  if (free(base)) return base;
  for (int32_t n = 2;; ++n) {
    const std::u16string suffix = u" (" + IntToString(n) + u")";
    std::u16string candidate = base.substr(0, kMaxSheetName - suffix.size()) + suffix;
    if (free(candidate)) return candidate;
  }
}

}  // namespace

bool TSheetNamesForSave::IsValidSheetName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxSheetName || name.front() == u'\'' || name.back() == u'\'') return false;
  return name.find_first_of(u":\\/?*[]") == std::u16string_view::npos;
}

TSheetNamesForSave::TSheetNamesForSave(TWorkbook& workbook) : workbook_(workbook) {
  TWorkbookGlobals& globals = workbook.Globals();
  try {
    for (int32_t s = 0; s < workbook.SheetCount() && s < globals.BoundSheets.Count(); ++s) {
      const std::u16string name = globals.GetSheetName(s);
      if (IsValidSheetName(name)) continue;
      const std::u16string valid = ValidSheetName(globals, s, name, workbook.Sheets[s]->IsChart());
      globals.BoundSheets.SetSheetName(s, valid);
      renamed_.emplace_back(s, name);
      ReportLeftOut(std::make_unique<TSheetRenamedOnSave>(
          u"The sheet name \"" + name + u"\" cannot be saved in the file; the sheet was saved as \"" + valid + u"\".",
          name, valid));
    }
  } catch (...) {
    Restore();
    throw;
  }
}

TSheetNamesForSave::~TSheetNamesForSave() { Restore(); }

void TSheetNamesForSave::Restore() noexcept {
  TWorkbookGlobals& globals = workbook_.Globals();
  for (auto it = renamed_.rbegin(); it != renamed_.rend(); ++it) {
    try {
      globals.BoundSheets.SetSheetName(it->first, it->second);
    } catch (...) {  // the name was the sheet's before the save
    }
  }
  renamed_.clear();
}

}  // namespace Vexilo
