/*
 * Checks how core error codes become messages, exceptions and captions. A code is either formatted
 * on its own with FormatErrorMessage or raised with RaiseCoreError, and CaughtCoreError turns the
 * raised exception into a value whose text and number a test can compare. Codes outside the known
 * range are tried as well, since callers can cast any integer to the enum.
 */
#include <gtest/gtest.h>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {

// The exception a call raises; fails the test when it raises nothing.
template <typename F>
EVexiloCoreException CaughtCoreError(F&& raise) {
  try {
    raise();
  } catch (const EVexiloCoreException& e) {
    // Returned as a copy, because the caught object is gone once the handler ends.
    return e;
  }
  // Records the failure and goes on; a fatal macro such as FAIL returns without a value, which
  // does not compile in a function that has a result.
  ADD_FAILURE() << "nothing was raised";
  return EVexiloCoreException(u"");
}

}  // namespace

TEST(CoreErrors, CodeWithoutArgumentsKeepsItsTextAsStored) {
  EXPECT_EQ(FormatErrorMessage(VxlErr::InvalidRow), u"Invalid row index: \"{0}\"");
  // The doubled brace shows that no placeholder filling has run: with arguments it would be
  // dropped along with {0}.
  EXPECT_EQ(FormatErrorMessage(VxlErr::FormulaMustStartWithEquals), u"Formula must start with \"=\" or \"{{=\": \"{0}\"");
  const auto e = CaughtCoreError([] { RaiseCoreError(VxlErr::NoOpenFile); });
  EXPECT_EQ(e.Message(), u"There is no open file.");
  EXPECT_EQ(e.ErrorCode(), 2);
}

TEST(CoreErrors, RaisedErrorsCarryCodeAndFilledMessage) {
  struct Case {
    VxlErr code;
    // A vector, since the codes take different numbers of arguments and mix integers, texts and
    // single characters.
    std::vector<TFormatArg> args;
    const char16_t* expected;
  };
  const Case cases[] = {
      {VxlErr::InvalidRow, {0}, u"Invalid row index: \"0\""},
      {VxlErr::InvalidColumn, {16385}, u"Invalid column index: \"16385\""},
      {VxlErr::ParameterOutOfRange, {u"ActiveSheet", 5, 1, 3},
       u"Invalid value for parameter \"ActiveSheet\": 5 is not in the range 1 - 3"},
      {VxlErr::ParameterListEmpty, {u"ActiveSheet", 5},
       u"Invalid value for parameter \"ActiveSheet\": 5. There are no elements in the list."},
      {VxlErr::FormulaUnexpectedCharacter, {u'#', 3, u"=A#1"}, u"Unexpected character \"#\" at pos 3 on formula: \"=A#1\""},
      {VxlErr::InvalidErrorCode, {u"#n/a"}, u"Invalid error code: \"#n/a\"."},
      {VxlErr::EndOfStream, {12}, u"End of stream reached with 12 bytes left to read"},
      // Quotes closed, none astray.
      {VxlErr::FormulaTooLong, {u"=A1"}, u"Formula too long: \"=A1\""},
      {VxlErr::FormulaStringTooLong, {u"abc", u"=\"abc\""},
       u"String constant \"abc\" in formula \"=\"abc\"\" is too long. (max 255 chars)"},
  };
  for (const auto& c : cases) {
    const auto e = CaughtCoreError([&] { RaiseCoreError(c.code, TFormatArgs(c.args)); });
    EXPECT_EQ(e.Message(), c.expected);
    EXPECT_EQ(e.ErrorCode(), static_cast<int32_t>(c.code));
  }
}

TEST(CoreErrors, IsCaughtAsTheEngineBase) {
  try {
    RaiseCoreError(VxlErr::SheetNotFound, {u"Sheet9"});
  } catch (const EVexiloException& e) {
    // The handler sees the base class, so the cast proves that the thrown object was not sliced to
    // it. ASSERT_NE ends the test before a null pointer is read.
    const auto* core = dynamic_cast<const EVexiloCoreException*>(&e);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->ErrorCode(), 9);
    EXPECT_STREQ(e.what(), "Sheet does not exist: \"Sheet9\"");
    // Leaves before FAIL, which is reached if nothing was thrown.
    return;
  }
  FAIL() << "not raised";
}

TEST(CoreErrors, EveryCodeHasTextAndUnknownCodesReportInternalError) {
  // Relies on the codes running from 0 to VxlErrCount - 1; a code added without a text shows up
  // here with its number.
  for (int32_t code = 0; code < VxlErrCount; ++code) {
    EXPECT_FALSE(FormatErrorMessage(static_cast<VxlErr>(code)).empty()) << code;
  }
  EXPECT_EQ(FormatErrorMessage(static_cast<VxlErr>(181)), u"Vexilo: Internal Error.");
  EXPECT_EQ(FormatErrorMessage(static_cast<VxlErr>(-1)), u"Vexilo: Internal Error.");
  const auto e = CaughtCoreError([] { RaiseCoreError(static_cast<VxlErr>(500)); });
  // The number is carried as given, even though no entry belongs to it.
  EXPECT_EQ(e.ErrorCode(), 500);
}

TEST(CoreErrors, CaptionsAndParameterNames) {
  EXPECT_EQ(GetMessageText(VxlMessage::Custom), u"Custom");
  EXPECT_EQ(GetMessageText(VxlMessage::Series), u"Series");
  EXPECT_EQ(GetMessageText(VxlMessage::AM), u"AM");
  EXPECT_EQ(GetMessageText(VxlMessage::PM), u"PM");
  EXPECT_EQ(VxlParamName(VxlParam::ActiveSheet), u"ActiveSheet");
  EXPECT_EQ(VxlParamName(VxlParam::IgnoreCase), u"IgnoreCase");
  EXPECT_EQ(VxlParamName(VxlParam::FirstSheetVisible), u"FirstSheetVisible");
  EXPECT_EQ(VxlParamName(VxlParam::CalcMode), u"CalcMode");
  // Outside the range a parameter name is empty, where an error code gets a general message.
  EXPECT_EQ(VxlParamName(static_cast<VxlParam>(27)), u"");
  EXPECT_EQ(VxlParamName(static_cast<VxlParam>(-1)), u"");
}
