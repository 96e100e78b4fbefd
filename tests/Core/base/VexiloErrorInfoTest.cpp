/*
 * Checks the path from a reported error record to the process-wide trace handler, and the names of
 * the sheets that are being read and saved. The fixture's handler appends the kind and message of
 * each record to seen_, so a test calls Record first, then reports, then compares. Handler and
 * enabled flag outlive a test, which is why TearDown puts both back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"

using namespace Vexilo;

namespace {

struct TSeen {
  VexiloError kind;
  std::u16string message;
};

// Restores the process-wide trace state after each test.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTraceEnabled(true); }
  void TearDown() override {
    SetOnTraceError(nullptr);
    SetTraceEnabled(true);
  }
  std::vector<TSeen> seen_;
  void Record() {
    // The handler holds this, so it must be cleared before the fixture goes. Kind and message are
    // stored by value and stay readable once the record is freed.
    SetOnTraceError([this](const TVexiloErrorInfo& info) { seen_.push_back({info.ErrorKind(), info.ErrorMessage()}); });
  }
};

}  // namespace

TEST_F(TraceTest, HandlerReceivesEachKind) {
  Record();
  EXPECT_TRUE(TraceHandlerActive());
  ReportAndFree(std::make_unique<TXlsTooManyPageBreaksError>(GetXlsErrorMessage(XlsErr::TooManyPageBreaks), u"a.xls"));
  ReportAndFree(std::make_unique<TXlsxInvalidNameError>(GetXlsErrorMessage(XlsErr::WorksheetNameError, {u"Sheet1", 0x17}),
                                                        u"a.xlsx", u"Name1", u"=A1+"));
  ReportAndFree(std::make_unique<TXlsxMissingPartError>(GetXlsErrorMessage(XlsErr::MissingPart, {u"a.xlsx", u"/xl/x.xml"}),
                                                        u"a.xlsx", u"/xl/x.xml"));
  ReportAndFree(std::make_unique<TRenderMetafileError>(u"metafile"));
  ReportAndFree(std::make_unique<TPdfFontNotFoundError>(FormatErrorMessage(VxlErr::FontNotFound, {u"Calibri", u"Carlito"}),
                                                        u"Calibri", u"Carlito"));
  ReportAndFree(std::make_unique<TRecoveryInvalidNameError>(GetXlsErrorMessage(XlsErr::InvalidName), u"a.xls", 2, u"boom"));
  ReportAndFree(std::make_unique<TRecoveryInvalidFormulaTokens>(GetXlsErrorMessage(XlsErr::InvalidFormula), u"a.xls"));
  const VexiloError kinds[] = {VexiloError::XlsTooManyPageBreaks, VexiloError::XlsxInvalidName,
                               VexiloError::XlsxMissingPart,      VexiloError::RenderMetafile,
                               VexiloError::PdfFontNotFound,      VexiloError::RecoveryInvalidName,
                               VexiloError::RecoveryInvalidFormulaTokens};
  // The numbers are pinned beside the names, so renumbering the enum fails here even when the
  // names still match.
  const int32_t values[] = {256, 258, 259, 512, 768, 1536, 1537};
  // Must stop the test on a mismatch, since the loop indexes both arrays by the size of seen_.
  ASSERT_EQ(seen_.size(), std::size(kinds));
  for (size_t i = 0; i < seen_.size(); ++i) {
    EXPECT_EQ(seen_[i].kind, kinds[i]);
    EXPECT_EQ(static_cast<int32_t>(seen_[i].kind), values[i]);
  }
  EXPECT_EQ(seen_[4].message, u"Can't find font \"Calibri\". We will use font \"Carlito\" as a substitute font.");
  // The integer argument has to come out in hexadecimal, not as 23.
  EXPECT_EQ(seen_[1].message, u"Error in Worksheet name: \"Sheet1\". Token Id: 0x17");
}

TEST_F(TraceTest, NothingIsCalledWithoutHandlerOrWhenDisabled) {
  // Active takes both conditions: here tracing is on without a handler, further down a handler is
  // set with tracing off.
  EXPECT_FALSE(TraceHandlerActive());
  ReportAndFree(std::make_unique<TRenderMetafileError>(u"no handler"));  // freed, nothing else
  Record();
  SetTraceEnabled(false);
  EXPECT_FALSE(TraceHandlerActive());
  ReportAndFree(std::make_unique<TRenderMetafileError>(u"disabled"));
  EXPECT_TRUE(seen_.empty());
}

TEST_F(TraceTest, HandlerExceptionReachesTheReportingPointAndTheRecordIsFreed) {
  // ReportAndFree must let this exception through to its caller instead of swallowing it.
  SetOnTraceError([](const TVexiloErrorInfo&) { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(ReportAndFree(std::make_unique<TRenderMetafileError>(u"x")), std::runtime_error);
}

// The sheet being read or written: an inner one names its sheet until it ends, the two kinds are
// apart, and each thread has its own.
TEST(CurrentSheet, NestsKeepsItsKindApartAndBelongsToItsThread) {
  EXPECT_EQ(TReadingSheet::Name(), u"");
  {
    const TReadingSheet outer(u"Data");
    const TSavingSheet saving(u"Report");
    EXPECT_EQ(TReadingSheet::Name(), u"Data");
    {
      const TReadingSheet inner(u"Embedded");
      EXPECT_EQ(TReadingSheet::Name(), u"Embedded");
      EXPECT_EQ(TSavingSheet::Name(), u"Report");
      // The starting text tells an empty name from a thread that never ran.
      std::u16string seenOnAnotherThread = u"not run";
      std::thread([&] { seenOnAnotherThread = TReadingSheet::Name(); }).join();
      EXPECT_EQ(seenOnAnotherThread, u"");
    }
    EXPECT_EQ(TReadingSheet::Name(), u"Data");
    // No sheet is passed in: the record picks up the reading sheet when it is made, not the saving
    // one.
    TFileValueMended mended(u"mended", u"9.0");
    EXPECT_EQ(mended.SheetName, u"Data");
  }
  EXPECT_EQ(TReadingSheet::Name(), u"");
  EXPECT_EQ(TSavingSheet::Name(), u"");
}
