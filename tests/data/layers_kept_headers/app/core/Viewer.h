#pragma once
// The viewer reaches a sheet section through the workbook object's header, and includes a record folder.
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
