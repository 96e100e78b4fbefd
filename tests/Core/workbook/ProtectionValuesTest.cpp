// The option values of workbook and sheet protection and the custom document properties.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/workbook/DocumentProperties.h"
#include "Core/workbook/Protection.h"

namespace Vexilo {
namespace {

TEST(ProtectionOptions, EmptyValuesHaveEveryFlagOff) {
  const TWorkbookProtectionOptions workbook = EmptyWordValue();
  EXPECT_FALSE(workbook.Window);
  EXPECT_FALSE(workbook.Structure);
  EXPECT_FALSE(EmptyByteValue().SharingWithTrackChanges);

  TSheetProtectionOptions sheet;
  // Pointers to the flags let the loops below treat them alike and name the position of none.
  bool* const flags[] = {&sheet.Contents,         &sheet.Objects,          &sheet.Scenarios,
                         &sheet.CellFormatting,   &sheet.ColumnFormatting, &sheet.RowFormatting,
                         &sheet.InsertColumns,    &sheet.InsertRows,       &sheet.InsertHyperlinks,
                         &sheet.DeleteColumns,    &sheet.DeleteRows,       &sheet.SelectLockedCells,
                         &sheet.SortCellRange,    &sheet.EditAutoFilters,  &sheet.EditPivotTables,
                         &sheet.SelectUnlockedCells};
  // A further bool in the struct changes its size and stops the build here, a reminder to extend
  // the list of pointers above.
  static_assert(sizeof(TSheetProtectionOptions) == 16 * sizeof(bool));
  // Setting one flag at a time shows that the comparison notices it and that clearing resets it;
  // with all flags set together, one ignored by the comparison would go unnoticed.
  for (bool* flag : flags) {
    *flag = true;
    EXPECT_NE(sheet, TSheetProtectionOptions{});
    ClearSheetProtectionOptions(sheet);
    EXPECT_FALSE(*flag);
  }
  for (bool* flag : flags) *flag = true;
  ClearSheetProtectionOptions(sheet);
  EXPECT_EQ(sheet, TSheetProtectionOptions{});
}

TEST(DocumentCustomProperty, CreatedClearedAndOrderedByPropertyId) {
  // Create takes no type name and leaves TypeName empty; CreateFull, used below, takes it as the
  // last argument.
  const TDocumentCustomProperty text =
      TDocumentCustomProperty::Create(u"Client", u"", 10, TDocumentCustomPropertyType::Text, u"ACME", u"ClientCell");
  EXPECT_EQ(text.Name, u"Client");
  EXPECT_EQ(text.FormatId, u"");
  EXPECT_EQ(text.PropertyId, 10);
  EXPECT_EQ(text.Type, TDocumentCustomPropertyType::Text);
  EXPECT_EQ(text.Value, u"ACME");
  EXPECT_EQ(text.LinkTarget, u"ClientCell");
  EXPECT_EQ(text.TypeName, u"");

  TDocumentCustomProperty other = TDocumentCustomProperty::CreateFull(
      u"Blob", u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}", 2, TDocumentCustomPropertyType::Other, u"AAEC", u"", u"blob");
  EXPECT_EQ(other.TypeName, u"blob");
  EXPECT_EQ(other.FormatId, u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");

  const TDocumentCustomPropertyComparer comparer;
  // Compare returns exactly -1, 0 or 1, here for the ids 2 and 10.
  EXPECT_EQ(comparer.Compare(other, text), -1);
  EXPECT_EQ(comparer.Compare(text, other), 1);
  EXPECT_EQ(comparer.Compare(text, text), 0);
  std::vector<TDocumentCustomProperty> properties = {
      text, other, TDocumentCustomProperty::Create(u"Flag", u"", 3, TDocumentCustomPropertyType::Boolean, u"true", u"")};
  // The same comparer object serves std::sort as a less-than test, so it must stay a strict
  // ordering. Ids sort as numbers: 2, 3, 10, where text order would put 10 first.
  std::sort(properties.begin(), properties.end(), comparer);
  EXPECT_EQ(properties[0].PropertyId, 2);
  EXPECT_EQ(properties[1].PropertyId, 3);
  EXPECT_EQ(properties[2].PropertyId, 10);

  other.Clear();
  // Joining the five texts checks them at once, since the sum is empty only if each part is.
  EXPECT_EQ(other.Name + other.FormatId + other.LinkTarget + other.TypeName + other.Value, u"");
  EXPECT_EQ(other.PropertyId, 0);
  EXPECT_EQ(other.Type, TDocumentCustomPropertyType::Other);

  EXPECT_TRUE(IsPropertyKindOne(1));
  // The test is for the value 1 itself, so 2 is rejected like 0 and not taken as merely non-zero.
  EXPECT_FALSE(IsPropertyKindOne(0));
  EXPECT_FALSE(IsPropertyKindOne(2));
}

}  // namespace
}  // namespace Vexilo
