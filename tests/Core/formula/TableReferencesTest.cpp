// Table references inside formula texts as packages store them: which pieces of a text are table
// references and what each takes, and the renaming of a column inside them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/formula/TableReferences.h"

using namespace Vexilo;

namespace {

// Each reference as "table|rows|first:last@start-end", joined by spaces.
std::string Found(std::u16string_view text) {
  std::string out;
  for (const TTableReference& r : FindTableReferences(text)) {
    if (!out.empty()) out += ' ';
    out += ToUtf8(r.Table) + "|" + std::to_string(r.Rows) + "|" + ToUtf8(r.FirstColumn) + ":" + ToUtf8(r.LastColumn) +
           "@" + std::to_string(r.Start) + "-" + std::to_string(r.End);
  }
  return out;
}

TEST(TableReferences, FindsEachReferenceWithItsRowsAndColumns) {
  struct TCase {
    const char16_t* Text;
    const char* Expected;
  } cases[] = {
      {u"SUM(Sales[Amount])", "Sales|0|Amount:Amount@4-17"},
      {u"Sales[[#This Row],[Amount]]*2", "Sales|16|Amount:Amount@0-27"},
      {u"Sales[@Amount]+Sales[@[Unit Price]]", "Sales|16|Amount:Amount@0-14 Sales|16|Unit Price:Unit Price@15-35"},
      {u"SUM(Sales[@[Amount]:[Tax]])", "Sales|16|Amount:Tax@4-26"},
      {u"COUNTA(Sales[[#Headers],[#Data],[Amount]:[Tax]])", "Sales|6|Amount:Tax@7-47"},
      {u"ROWS(Sales[#All])+ROWS(Sales[])", "Sales|1|:@5-16 Sales|0|:@23-30"},
      {u"SUBTOTAL(109,[Sales])", "|0|Sales:Sales@13-20"},                  // in a totals row: no table name
      {u"SUM(T_1[ [#Totals] , [a'[1']] ])", "T_1|8|a[1]:a[1]@4-31"},    // spaces, escaped brackets
      {u"T[it''s]&T['#n]", "T|0|it's:it's@0-8 T|0|#n:#n@9-15"},
      // None: a book index, a quoted sheet, a string, a name qualified by its book.
      {u"[1]Sheet1!A1+'[2]My Sheet'!B2", ""},
      {u"\"Sales[Amount]\"&Book.xlsx!Sales[Amount]", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(Found(c.Text), c.Expected) << ToUtf8(c.Text);
}

TEST(TableReferences, RenamingAColumnRewritesTheReferencesThatNameIt) {
  struct TCase {
    const char16_t* Text;
    bool InTable;
    const char16_t* NewName;
    const char16_t* Expected;  // nullptr: the text stays
  } cases[] = {
      {u"SUM(Sales[Amount])", false, u"Total", u"SUM(Sales[Total])"},
      // Names compare without regard to case; other tables and columns stay.
      {u"sales[[#This Row],[AMOUNT]]*Other[Amount]", false, u"Net", u"sales[[#This Row],[Net]]*Other[Amount]"},
      {u"SUM(Sales[[Amount]:[Tax]])+Sales[@Tax]", false, u"Sum", u"SUM(Sales[[Sum]:[Tax]])+Sales[@Tax]"},
      // The characters special inside the brackets are escaped.
      {u"Sales[Amount]", false, u"Sum [€] #1 'x'", u"Sales[Sum '[€'] '#1 ''x'']"},
      {u"SUBTOTAL(109,[Amount])", true, u"Sum", u"SUBTOTAL(109,[Sum])"},
      {u"SUBTOTAL(109,[Amount])", false, u"Sum", nullptr},  // the formula stands outside the table
      {u"Sales[Tax]+\"Sales[Amount]\"", false, u"Sum", nullptr},
      // A name with a space at either end keeps its own brackets: spaces just inside the outer
      // ones are no part of a name.
      {u"SUM(Sales[Amount])", false, u"Gender ", u"SUM(Sales[[Gender ]])"},
      {u"SUM(Sales[Amount])", false, u" Column4 ", u"SUM(Sales[[ Column4 ]])"},
  };
  for (const TCase& c : cases) {
    const std::optional<std::u16string> renamed = RenameTableColumnInFormula(c.Text, u"Sales", c.InTable, u"Amount", c.NewName);
    if (c.Expected == nullptr) {
      EXPECT_FALSE(renamed.has_value()) << ToUtf8(c.Text);
    } else {
      ASSERT_TRUE(renamed.has_value()) << ToUtf8(c.Text);
      EXPECT_EQ(ToUtf8(*renamed), ToUtf8(c.Expected));
      // The renamed text reads back with the new name.
      const std::vector<TTableReference> references = FindTableReferences(*renamed);
      ASSERT_FALSE(references.empty());
      EXPECT_EQ(ToUtf8(references[0].FirstColumn), ToUtf8(c.NewName));
    }
  }
}

// A deleted table leaves #REF! for every reference to it, bracketed or its name alone, and a
// renamed one (a copied sheet's table given a free name) its new name, the brackets kept as written;
// nothing else changes: other tables, names it is a part of, texts and qualified names stay.
TEST(TableReferences, DeletingOrRenamingATableRewritesEveryReferenceToIt) {
  struct TCase {
    const char16_t* Table;
    const char16_t* Text;
    const char16_t* Deleted;  // nullptr: the text stays
    const char16_t* Renamed;  // to the name with 3 appended; nullptr: the text stays
  } cases[] = {
      {u"Sales", u"ROWS(Sales)+SUM(Sales[Amount])", u"ROWS(#REF!)+SUM(#REF!)", u"ROWS(Sales3)+SUM(Sales3[Amount])"},
      {u"Sales", u"VLOOKUP(\"c\",sales,3,FALSE)", u"VLOOKUP(\"c\",#REF!,3,FALSE)", u"VLOOKUP(\"c\",Sales3,3,FALSE)"},
      {u"Sales", u"Sales[[#This Row],[Amount]]*0.2+COLUMNS(sales[[#Headers],[Amount]:[Tax]])",
       u"#REF!*0.2+COLUMNS(#REF!)", u"Sales3[[#This Row],[Amount]]*0.2+COLUMNS(Sales3[[#Headers],[Amount]:[Tax]])"},
      {u"Sales", u"SUM(Sales2)+Other[Sales]+SalesTax+[Amount]", nullptr, nullptr},
      {u"Sales", u"\"Sales\"&'Sales'!A1&Book.xlsx!Sales", nullptr, nullptr},
      // A table named as a cell (a package may hold one): alone the name is the cell, as Excel reads it.
      {u"T2", u"ROWS(T2)+SUM(T2[Qty])", u"ROWS(T2)+SUM(#REF!)", u"ROWS(T2)+SUM(T23[Qty])"},
      {u"T_2", u"ROWS(T_2)", u"ROWS(#REF!)", u"ROWS(T_23)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    const std::u16string table = c.Table;
    const std::optional<std::u16string> deleted = DeleteTableInFormula(c.Text, table);
    const std::optional<std::u16string> renamed = RenameTableInFormula(c.Text, table, table + u"3");
    for (const auto& [result, expected] : {std::pair{&deleted, c.Deleted}, std::pair{&renamed, c.Renamed}}) {
      if (expected == nullptr) EXPECT_FALSE(result->has_value());
      else EXPECT_EQ(ToUtf8(result->value_or(u"")), ToUtf8(expected));
    }
  }
}

// A copied sheet's formulas kept as package text name the copy where they name the sheet copied
// from ("Data" copied as "My copy"), as Excel writes them; the same name behind another book's
// index ("[1]Data!A1"), inside a string, a table's brackets or a longer name is another thing.
TEST(TableReferences, RenamingASheetRewritesOnlyReferencesThroughIt) {
  const struct {
    const char16_t* Text;
    const char16_t* Renamed;  // nullptr: the text stays
  } cases[] = {
      {u"Data!$B2>15", u"'My copy'!$B2>15"},
      {u"'Data'!A1+data!B1:C2", u"'My copy'!A1+'My copy'!B1:C2"},
      {u"SUM([1]Data!A1:A3)+Data!A1", u"SUM([1]Data!A1:A3)+'My copy'!A1"},
      {u"'[1]Data'!A1+[1]!Data", nullptr},
      {u"\"Data!A1\"&Sales[Data]&OldData!A1&Sales[[#All],[Data]]", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    const std::optional<std::u16string> renamed = RenameSheetInFormula(c.Text, u"Data", u"My copy");
    if (c.Renamed == nullptr) EXPECT_FALSE(renamed.has_value()) << ToUtf8(renamed.value_or(u""));
    else EXPECT_EQ(ToUtf8(renamed.value_or(u"")), ToUtf8(c.Renamed));
  }
}

}  // namespace
