/*
 * Checks the messages and exceptions of the Excel file layer. RaiseXlsError fills the text of a
 * code and throws an EVexiloXlsAdapterException, while GetXlsErrorMessage returns the text without
 * throwing, either as stored or filled with arguments. The last test shows that an ETokenException
 * can be handled as an ordinary error of this layer.
 */
#include <gtest/gtest.h>

#include "Core/errors/XlsErrors.h"

using namespace Vexilo;

TEST(XlsErrors, RaisedErrorsCarryCodeAndFilledMessage) {
  struct Case {
    XlsErr code;
    std::vector<TFormatArg> args;
    const char16_t* expected;
  };
  // The prefix 0x belongs to the stored text and the argument supplies just the digits, so 0x1234
  // is passed as a number and comes out as 0x1234 again.
  const Case cases[] = {
      {XlsErr::SheetNameExists, {u"Data"}, u"Sheet name already exists: \"Data\""},
      {XlsErr::InvalidRecordId, {0x1234}, u"Record with ID 0x1234 is invalid"},
      {XlsErr::FormulaNotSupported, {5, 6}, u"The formula at row 5, column 6 is not supported."},
      {XlsErr::ErrorReadingRecords, {}, u"Error reading Excel records. File invalid"},
      {XlsErr::InvalidSheetNumber, {7, 1, 3}, u"Sheet number \"7\" invalid. Must be between 1 and 3"},
      {XlsErr::StringTooLong, {u"abc", 255},
       u"The string \"abc\" is longer than the maximum allowed by Excel (255 characters)."},
      {XlsErr::InvalidPxlToken, {0xAB}, u"The Pocket Excel file (pxl) is not in a format Vexilo can understand. Unknown token: \"0xAB\"."},
      // Read as a user reads them: no stray quote or blank at the end, no words astray.
      {XlsErr::FileFormatNotSupported, {},
       u"The file is not in any of the formats supported by Vexilo (Excel 5 or newer, pxl, text or xlsx)."},
      {XlsErr::HeaderFooterTooLong, {u"&CTitle", 255},
       u"The header or footer \"&CTitle\" is longer than the maximum allowed by Excel (255 characters)."},
      {XlsErr::StringNullOrEmpty, {u"SetCellComment"}, u"The string in method \"SetCellComment\" can't be null or empty."},
      {XlsErr::NoVisibleSheets, {}, u"There are no visible sheets in the file."},
      {XlsErr::CannotChangePartOfArrayFormula, {}, u"Cannot change part of an array formula."},
      {XlsErr::TooManyCellFormats, {}, u"There are too many cell formats in this file."},
  };
  for (const auto& c : cases) {
    try {
      RaiseXlsError(c.code, TFormatArgs(c.args));
      // Reached if the call returns. It records a failure without leaving the loop, so the
      // remaining codes are still tried.
      ADD_FAILURE() << "not raised";
    } catch (const EVexiloException& e) {
      // Caught by the base class, so the cast is needed to read ErrorCode and also confirms the
      // thrown type.
      const auto* xls = dynamic_cast<const EVexiloXlsAdapterException*>(&e);
      ASSERT_NE(xls, nullptr);
      EXPECT_EQ(xls->ErrorCode(), static_cast<int32_t>(c.code));
      EXPECT_EQ(e.Message(), c.expected);
    }
  }
}

TEST(XlsErrors, MessagesWithoutArgumentsAreKeptAsStored) {
  // Without arguments the placeholder and its format stay in the text; the same code raised above
  // with 0x1234 has them filled.
  EXPECT_EQ(GetXlsErrorMessage(XlsErr::InvalidRecordId), u"Record with ID 0x{0:X} is invalid");
  EXPECT_EQ(GetXlsErrorMessage(XlsErr::SheetNameBase), u"Sheet");
  EXPECT_EQ(GetXlsErrorMessage(XlsErr::ObjectPathNotFound), u"Can't find the ObjectPath \"{0}\".");
  EXPECT_EQ(GetXlsErrorMessage(XlsErr::InvalidCustomPropertyId),
            u"The id \"{0}\" for the custom property \"{1}\" is invalid. It must be greater than 1.");
  // Relies on the codes running from 0 to XlsErrCount - 1, so a code added without a text fails
  // here and prints its number.
  for (int32_t code = 0; code < XlsErrCount; ++code) {
    EXPECT_FALSE(GetXlsErrorMessage(static_cast<XlsErr>(code)).empty()) << code;
  }
  // A value outside the range gets a general text rather than an empty one.
  EXPECT_EQ(GetXlsErrorMessage(static_cast<XlsErr>(90)), u"Vexilo: Internal Error");
}

TEST(XlsErrors, TokenExceptionIsAFileLayerException) {
  try {
    // The text is filled first, with the token number in hex, and then handed to the exception
    // together with the code 10.
    throw ETokenException(GetXlsErrorMessage(XlsErr::FormulaTokenNotSupported, {0x3F}), 10);
  } catch (const EVexiloXlsAdapterException& e) {
    // The handler names the base class, so code that catches errors of the file layer also gets
    // this one, with its own code and text intact.
    EXPECT_EQ(e.ErrorCode(), 10);
    EXPECT_EQ(e.Message(), u"Error reading formula, Token Id: 0x3F is not supported");
  }
}
