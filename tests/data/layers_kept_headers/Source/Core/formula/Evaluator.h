#pragma once
// The formula engine sees the workbook through its narrow interface, and here the whole workbook too.
#include "Core/workbook/EvaluationWorkbook.h"
#include "Core/workbook/ExcelFile.h"
