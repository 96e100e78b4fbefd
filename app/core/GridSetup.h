#pragma once
// How a data grid view is set up: the switches a window asks for and the options of the view that
// follow from them and from whether the view is read-only.

#include <string>
#include <string_view>

namespace Tabrovik {

struct TDxGridSetup {
  bool CanIns = false;
  bool CanDel = false;
  bool CanGroup = false;
  bool BandHeaders = false;
  bool Navigator = false;
  bool FilterRowVisible = false;
  bool Customization = false;
  bool Indicator = false;
  std::u16string Infotext;
  bool newitemRow = false;
  bool NavButRefresh = false;
  bool NavButSaveBmrk = false;
  bool NavButGotoBmrk = false;
  bool NavButFilter = false;
  bool ColumnFiltering = false;
};

struct TGridViewOptions {
  bool postPendingEdits = false;  // a read-only view first posts what is being edited
  bool columnFiltering = false;
  bool groupingBox = false;
  bool bandHeaders = false;
  bool navigator = false;
  std::u16string navigatorInfo;  // "[RecordIndex] / [RecordCount]"
  bool appending = false;
  bool inserting = false;
  bool deleting = false;
  bool editing = false;
  std::u16string noDataText;
  bool indicator = false;
  bool enterMovesToNextCell = false;
  bool incrementalSearch = false;
  bool filterRow = false;
  std::u16string filterRowHint;
  bool quickCustomization = false;
  bool newItemRow = false;
  std::u16string newItemRowHint;
  bool navRefresh = false;
  bool navSaveBookmark = false;
  bool navGotoBookmark = false;
  bool navFilter = false;
  bool immediatePost = true;
  bool localeSort = true;
};

TGridViewOptions SetupGridView(bool readOnly, const TDxGridSetup& setup);

// A column's alternate caption: "column (band)"; the column's caption when the band has none.
std::u16string BandAlternateCaption(std::u16string_view columnCaption, std::u16string_view bandCaption);

}  // namespace Tabrovik
