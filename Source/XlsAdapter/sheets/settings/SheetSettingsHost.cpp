/*
 * Finds the settings host behind a section and picks which page setup or auto filter, the sheet's
 * or a custom view's, a caller works on.
 */
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

#include <algorithm>

#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/sheets/settings/CustomView.h"

namespace Vexilo {

namespace {
bool IsEmpty(const TViewGuid& guid) {
  return std::all_of(guid.begin(), guid.end(), [](uint8_t b) { return b == 0; });
}
}  // namespace

// The pointer form of the cast yields nullptr for a section of another kind, where a reference
// cast would throw.
ISheetSettingsHost* ISheetSettingsHost::Of(TBaseSection& section) { return dynamic_cast<ISheetSettingsHost*>(&section); }

TPageSetup* ISheetSettingsHost::GetPageSetupForView(const TViewGuid& guid) {
  if (IsEmpty(guid)) return &PageSetup();
  TCustomView* view = CustomViews().TryGetView(guid);
  // The pointer leads into the view itself, so it must not outlive that view.
  return view ? &view->PageSetup : nullptr;
}

TAutoFilter* ISheetSettingsHost::GetAutoFilterForView(const TViewGuid& guid) {
  if (IsEmpty(guid)) return &SortAndFilter().AutoFilter;
  TCustomView* view = CustomViews().TryGetView(guid);
  return view ? &view->AutoFilter : nullptr;
}

TPageSetup& ISheetSettingsHost::PageSetupFor(const TSheetLoadState& loadState) {
  return loadState.CustomView ? loadState.CustomView->PageSetup : PageSetup();
}

}  // namespace Vexilo
