#pragma once
// The workbook object may hold sheet sections; what includes it reaches them too.
#include "XlsAdapter/sheets/Sheet.h"
