#pragma once
// The analysis-pack functions: worksheet functions that are no formula tokens but user-defined
// functions of the process's add-in list, called through function 255 by name. Each reads its
// arguments with the readers of TUserDefinedFunction and answers bad input with an error value.

#include <cstdint>
#include <vector>

#include "Core/formula/UserDefinedFunction.h"

namespace Vexilo {

// Fills AddInFunctionList() once; later calls do nothing.
void CreateAddinFunctionList();

#define VEXILO_ADDIN_FUNCTION(Name)                                                                        \
  class Name final : public TUserDefinedFunction {                                                         \
   public:                                                                                                 \
    using TUserDefinedFunction::TUserDefinedFunction;                                                      \
    TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override; \
  }

// The conversions between binary, octal, decimal and hexadecimal (a radix of 10 is a number).
class TBaseBinHexImpl final : public TUserDefinedFunction {
 public:
  TBaseBinHexImpl(std::u16string name, int32_t sourceRadix, int32_t targetRadix)
      : TUserDefinedFunction(std::move(name)), sourceRadix_(sourceRadix), targetRadix_(targetRadix) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override;

 private:
  int32_t sourceRadix_, targetRadix_;
};

VEXILO_ADDIN_FUNCTION(TIsOddImpl);
VEXILO_ADDIN_FUNCTION(TIsEvenImpl);
VEXILO_ADDIN_FUNCTION(TDeltaImpl);
VEXILO_ADDIN_FUNCTION(TGeStepImpl);
VEXILO_ADDIN_FUNCTION(TDollarDeImpl);
VEXILO_ADDIN_FUNCTION(TDollarFrImpl);
VEXILO_ADDIN_FUNCTION(TEffectImpl);
VEXILO_ADDIN_FUNCTION(TNominalImpl);
VEXILO_ADDIN_FUNCTION(TFactDoubleImpl);
VEXILO_ADDIN_FUNCTION(TMultinomialImpl);
VEXILO_ADDIN_FUNCTION(TQuotientImpl);
VEXILO_ADDIN_FUNCTION(TMRoundImpl);
VEXILO_ADDIN_FUNCTION(TRandBetweenImpl);
VEXILO_ADDIN_FUNCTION(TSeriesSumImpl);
VEXILO_ADDIN_FUNCTION(TSqrtPiImpl);
VEXILO_ADDIN_FUNCTION(TGcdImpl);
VEXILO_ADDIN_FUNCTION(TLcmImpl);
// Months, week numbers and working days.
VEXILO_ADDIN_FUNCTION(TEDateImpl);
VEXILO_ADDIN_FUNCTION(TEOMonthImpl);
VEXILO_ADDIN_FUNCTION(TWeekNumImpl);
// NETWORKDAYS and WORKDAY, and with international set their .INTL forms, whose third argument is
// the weekend and whose files store them as "_xlfn." names.
class TBaseWorkDaysImpl : public TUserDefinedFunction {
 public:
  TBaseWorkDaysImpl(bool international, const std::u16string& baseName);
  bool International() const { return international_; }

 private:
  bool international_;
};
class TNetWorkDaysImpl final : public TBaseWorkDaysImpl {
 public:
  explicit TNetWorkDaysImpl(bool international) : TBaseWorkDaysImpl(international, u"NETWORKDAYS") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override;
};
class TWorkDayImpl final : public TBaseWorkDaysImpl {
 public:
  explicit TWorkDayImpl(bool international) : TBaseWorkDaysImpl(international, u"WORKDAY") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override;
};
// The date moved by months on the same day of the month, or the month's last day when that day is
// missing or lastDay is set; false when it leaves the calendar.
bool AddMonthsToDate(double date, int64_t months, bool lastDay, double& moved);

// Bonds and day counts.
enum class TCouponKind { DaysBeforeSettlement, PeriodDays, DaysToNext, NextDate, Count, PreviousDate };
class TCouponImpl final : public TUserDefinedFunction {
 public:
  TCouponImpl(std::u16string name, TCouponKind kind) : TUserDefinedFunction(std::move(name)), kind_(kind) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override;

 private:
  TCouponKind kind_;
};
// DURATION, and with modified set MDURATION.
class TDurationImpl final : public TUserDefinedFunction {
 public:
  TDurationImpl(std::u16string name, bool modified) : TUserDefinedFunction(std::move(name)), modified_(modified) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override;

 private:
  bool modified_;
};
VEXILO_ADDIN_FUNCTION(TYearFracImpl);
// CONVERT: a measurement from one unit to another.
VEXILO_ADDIN_FUNCTION(TConvertImpl);
// Cash flows at dates.
VEXILO_ADDIN_FUNCTION(TXIRRImpl);
VEXILO_ADDIN_FUNCTION(TXNPVImpl);

#undef VEXILO_ADDIN_FUNCTION

}  // namespace Vexilo
