#pragma once
// Date and time functions over the serials of the workbook's date system (the thread's 1904 flag):
// 1900 system serial 1 is 1 January 1900 and serial 60 the 29 February 1900 that did not exist
// (shown as 28 February); 1904 system serial 0 is 1 January 1904. A serial outside 1 January 100
// .. 31 December 9999 is #N/A; a date that cannot be made (a year beyond 9999, a day the month
// does not have) is #NUM!.

#include "Core/functions/TextFunctions.h"

namespace Vexilo {

VEXILO_NUMBERS_FUNCTION(TDateToken);
VEXILO_NUMBERS_FUNCTION(TTimeToken);
VEXILO_NUMBERS_FUNCTION(TWeekDayToken);
VEXILO_ONE_NUMBER_FUNCTION(TDayToken);
VEXILO_ONE_NUMBER_FUNCTION(TMonthToken);
VEXILO_ONE_NUMBER_FUNCTION(TYearToken);
VEXILO_ONE_NUMBER_FUNCTION(THourToken);
VEXILO_ONE_NUMBER_FUNCTION(TMinuteToken);
VEXILO_ONE_NUMBER_FUNCTION(TSecondToken);
VEXILO_ONE_TEXT_FUNCTION(TDateValueToken);
VEXILO_ONE_TEXT_FUNCTION(TTimeValueToken);
VEXILO_EVALUATING_FUNCTION(TNowToken);
VEXILO_EVALUATING_FUNCTION(TTodayToken);
VEXILO_EVALUATING_FUNCTION(TDays360Token);
VEXILO_ELEMENTWISE_FUNCTION(TDateDifToken);

}  // namespace Vexilo
