/*
 * Derives the options of a grid view from the requested switches and the read-only flag. Most
 * switches are copied straight across, while read-only turns off appending, inserting, deleting
 * and editing whatever was asked for. Options not assigned here, such as immediatePost and
 * localeSort, keep their defaults.
 */
#include "core/GridSetup.h"

#include "core/Konstandid.h"

namespace Tabrovik {

TGridViewOptions SetupGridView(bool readOnly, const TDxGridSetup& setup) {
  TGridViewOptions options;
  options.postPendingEdits = readOnly;
  options.columnFiltering = setup.ColumnFiltering;
  options.groupingBox = setup.CanGroup;
  options.bandHeaders = setup.BandHeaders;
  options.navigator = setup.Navigator;
  options.navigatorInfo = u"[RecordIndex] / [RecordCount]";
  options.appending = !readOnly && setup.CanIns;
  // CanIns governs both ways of adding a row, so the two options cannot differ.
  options.inserting = options.appending;
  options.deleting = !readOnly && setup.CanDel;
  options.editing = !readOnly;
  options.noDataText = setup.Infotext;
  options.indicator = setup.Indicator;
  options.enterMovesToNextCell = !readOnly;
  // Incremental search is on exactly where editing is off.
  options.incrementalSearch = readOnly;
  options.filterRow = setup.FilterRowVisible;
  options.filterRowHint = Konstandid::kFilterRowHint;
  options.quickCustomization = setup.Customization;
  options.newItemRow = setup.newitemRow;
  options.newItemRowHint = setup.Infotext;
  options.navRefresh = setup.NavButRefresh;
  options.navSaveBookmark = setup.NavButSaveBmrk;
  options.navGotoBookmark = setup.NavButGotoBmrk;
  options.navFilter = setup.NavButFilter;
  return options;
}

std::u16string BandAlternateCaption(std::u16string_view columnCaption, std::u16string_view bandCaption) {
  std::u16string caption(columnCaption);
  // Column "Price" in band "2024" gives "Price (2024)".
  if (!bandCaption.empty()) caption += u" (" + std::u16string(bandCaption) + u")";
  return caption;
}

}  // namespace Tabrovik
