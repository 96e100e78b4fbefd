// SUBTOTAL and AGGREGATE over a range with a hidden row and an error cell. SUBTOTAL is checked by
// the engine and by gnumeric; gnumeric lacks AGGREGATE, which the engine alone evaluates.

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using SubtotalFunctions = FunctionTest;


// A1:A5 1, 2, 4, 8, 16 with row 3 hidden; B1:B5 10, #DIV/0!, 30, 20, 50.
const std::vector<TDataCell> kSubtotalData = {
    {1, 1, Num(1)},  {2, 1, Num(2)},  {3, 1, Num(4)},  {4, 1, Num(8)},  {5, 1, Num(16)},
    {1, 2, Num(10)}, {2, 2, TCellValue::CreateError(kErrorDiv0)}, {3, 2, Num(30)}, {4, 2, Num(20)},
    {5, 2, Num(50)},
};
const std::vector<int32_t> kHidden = {3};

TEST_F(SubtotalFunctions, FunctionNumbersAndHiddenRows) {
  ExpectCasesWithGnumeric(Book, kSubtotalData, {
      {u"=SUBTOTAL(9,A1:A5)", "31"},                // the hidden row counts
      {u"=SUBTOTAL(1,A1:A5)", "6.2"},
      {u"=SUBTOTAL(2,A1:A5)", "5"},
      {u"=SUBTOTAL(4,A1:A5)", "16"},
      {u"=SUBTOTAL(5,A1:A5)", "1"},
      {u"=SUBTOTAL(6,A1:A5)", "1024"},
      {u"=SUBTOTAL(7,A1:A5)", "6.099180272790763"},
      {u"=SUBTOTAL(10,A1:A5)", "37.2"},
      {u"=SUBTOTAL(9,A1:A2,A4:A5)", "27"},
      {u"=SUBTOTAL(9,B1:B5)", "#DIV/0!"},
      {u"=SUBTOTAL(1.9,A1:A2)", "1.5"},             // truncated to AVERAGE
      {u"=SUBTOTAL(4,C1:C3)", "0"},
      {u"=SUBTOTAL(#N/A,A1)", "#N/A"},
  }, kHidden);
  // By the engine alone: gnumeric lacks 101 to 111 and gives #NUM! for numbers outside the list.
  ExpectCases(Book, {
      {u"=SUBTOTAL(109,A1:A5)", "27"},              // hidden rows are passed over from 101 on
      {u"=SUBTOTAL(101,A1:A5)", "6.75"},
      {u"=SUBTOTAL(103,A1:A5)", "4"},
      {u"=SUBTOTAL(106,A1:A5)", "256"},
      {u"=SUBTOTAL(108,A1:A5)", "5.973901572674261"},
      {u"=SUBTOTAL(111,A1:A5)", "35.6875"},
      {u"=SUBTOTAL(12,A1:A5)", "#VALUE!"},          // SUBTOTAL stops at 11
      {u"=SUBTOTAL(0,A1)", "#VALUE!"},
      {u"=SUBTOTAL(100,A1)", "#VALUE!"},
      {u"=SUBTOTAL(-1,A1)", "#VALUE!"},
  });
}

TEST_F(SubtotalFunctions, AggregateOptions) {
  FillBook(Book, kSubtotalData, kHidden);
  ExpectCases(Book, {
      {u"=AGGREGATE(4,6,B1:B5)", "50"},             // the error cell is passed over
      {u"=AGGREGATE(4,4,B1:B5)", "#DIV/0!"},
      {u"=AGGREGATE(14,6,B1:B5,2)", "30"},
      {u"=AGGREGATE(14,7,B1:B5,2)", "20"},          // the hidden 30 too
      {u"=AGGREGATE(14,6,B1:B5)", "#VALUE!"},       // LARGE wants k
      {u"=AGGREGATE(15,6,B1:B5,{1,2})", "{10,20}"},
      {u"=AGGREGATE(12,6,B1:B5)", "25"},
      {u"=AGGREGATE(13,6,A1:A5,A1:A5)", "1"},
      {u"=AGGREGATE(16,6,B1:B5,0.5)", "25"},
      {u"=AGGREGATE(17,6,B1:B5,1)", "17.5"},
      {u"=AGGREGATE(18,6,B1:B5,0.5)", "25"},
      {u"=AGGREGATE(19,6,B1:B5,1)", "12.5"},
      {u"=AGGREGATE(1,8,A1:A3)", "#VALUE!"},        // options stop at 7
      {u"=AGGREGATE(20,0,A1:A3)", "#VALUE!"},
      {u"=AGGREGATE(0,0,A1:A3)", "#VALUE!"},
      {u"=AGGREGATE(9,,A1:A3)", "7"},               // a missing option is 0
      {u"=AGGREGATE(9,5,A1:A5)", "27"},
      {u"=AGGREGATE(9,3,A1:B5)", "107"},
      {u"=AGGREGATE(2,6,B1:B5)", "4"},
      {u"=AGGREGATE(7,6,B1:B5)", "17.07825127659933"},
  });
}

TEST_F(SubtotalFunctions, FunctionNumbersOutsideTheListsAreReported) {
  ExpectCases(Book, {{u"=SUBTOTAL(0,A1)", "#VALUE!"}, {u"=AGGREGATE(0,0,A1)", "#VALUE!"}});
  ASSERT_EQ(Book.Unsupported.size(), 2u);
  EXPECT_EQ(Book.Unsupported[0], std::make_pair(kUnsupportedFunctionNumber, std::u16string(u"SUBTOTAL")));
  EXPECT_EQ(Book.Unsupported[1], std::make_pair(kUnsupportedFunctionNumber, std::u16string(u"AGGREGATE")));
}

}  // namespace
