#pragma once
#include "XlsAdapter/records/CellList.h"
