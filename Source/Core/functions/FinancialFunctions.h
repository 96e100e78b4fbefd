#pragma once
// Time value of money and depreciation: PV, FV, PMT, NPER, RATE, IPMT, PPMT, NPV, MIRR, IRR and SLN,
// SYD, DDB, DB, with the two secant solvers behind RATE and IRR (XIRR shares the IRR solver, giving
// a date per value). The closed formulas and the solvers are plain functions of doubles; a result
// that is no finite number, or a math fault inside them, is #NUM!.

#include <cstdint>
#include <vector>

#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// The annuity formulas; atStart: payments at the start of each period (type 1).
double PresentValueOf(bool atStart, double rate, double nper, double pmt, double fv);
double FutureValueOf(bool atStart, double rate, double nper, double pmt, double pv);
// PMT: #DIV/0! for nper 0 (in result, NaN answered).
double PaymentOf(bool atStart, double rate, double nper, double pv, double fv, TFormulaValue& result);
double InterestPaymentOf(bool atStart, double rate, double per, double nper, double pv, double fv,
                         TFormulaValue& result);

// RATE's solver: the rate or an error in result.
void SolveRate(bool atStart, double nper, double pmt, double pv, double fv, double guess, TFormulaValue& result);
// IRR's and XIRR's solver over values (and, when dates is not null, one serial date per value).
void SolveIrrRate(const std::vector<double>* dates, const std::vector<double>& values, double guess,
                  TFormulaValue& result);
// The net present value the IRR solver zeroes, at the first flow that is not 0.
double IrrNetPresentValue(const std::vector<double>* dates, const std::vector<double>& values, double rate);

// The numbers of the next operand taken as cash flows (formula order, areas row by row, texts,
// booleans and empty cells passed over): kNoError, or the error that ends the function.
int32_t ReadCashFlows(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                      std::vector<double>& flows);

VEXILO_KIND_ARGS_FUNCTION(TPVToken, "nnnnn");
VEXILO_KIND_ARGS_FUNCTION(TFVToken, "nnnnn");
VEXILO_KIND_ARGS_FUNCTION(TPMTToken, "nnnnn");
VEXILO_KIND_ARGS_FUNCTION(TNPerToken, "nnnnn");
VEXILO_KIND_ARGS_FUNCTION(TRateToken, "nnnnnn");
VEXILO_KIND_ARGS_FUNCTION(TIPMTToken, "nnnnnn");
VEXILO_KIND_ARGS_FUNCTION(TPPMTToken, "nnnnnn");
VEXILO_KIND_ARGS_FUNCTION(TSlnToken, "nnn");
VEXILO_KIND_ARGS_FUNCTION(TSydToken, "nnnn");
VEXILO_KIND_ARGS_FUNCTION(TDDBToken, "nnnnn");
VEXILO_KIND_ARGS_FUNCTION(TDBToken, "nnnni");

VEXILO_EVALUATING_FUNCTION(TNPVToken);
VEXILO_EVALUATING_FUNCTION(TMIRRToken);
VEXILO_EVALUATING_FUNCTION(TIRRToken);

}  // namespace Vexilo
