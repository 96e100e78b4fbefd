/*
 * Holds the descriptions of the worksheet functions and answers lookups by name and by number. The
 * rows of Functions become heap entries owned by a name dictionary, and an array by number and a
 * map of name views point to those same entries. These are built once, on the first call that
 * reaches FunctionTables(), and only read afterwards. A number with kMacroCommandBit set is passed
 * on to the macro-command table. A number found in neither place can still get a placeholder entry
 * through GetFunctionDataLocked, the one lookup here that takes a mutex.
 */
#include "Core/formula/FunctionTable.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/MacroFunctionTable.h"

namespace Vexilo {

namespace {

// One row of the table below, made of literals and plain numbers so that the whole table can be
// constexpr. The fields are filled by position: a new field or a changed order has to be carried
// through all the rows, and two neighbours of the same type, such as the argument counts or the
// last three flags, would change places without a compile error.
struct TFunctionRow {
  // Serves as the index into the array by number, so it has to be unique and lie in 0 to
  // kFunctionIdSlots - 1; the highest one here is 556. The numbers have gaps, such as 103, 104 and
  // 368 to 479, so the position of a row says nothing about its number.
  int32_t Id;
  // The key of the lookup by name. It has to be unique, not empty and spelled just as it is
  // searched for: in capitals, with the dots of names such as STDEV.S, and without the "_xlfn."
  // prefix.
  const char16_t* Name;
  // The fewest arguments a call may have. 0 covers functions without parameters, such as PI (0 to
  // 0), as well as those whose arguments can all be left out, such as ROW (0 to 1).
  int32_t MinArgs;
  // Equal to MinArgs where the count is fixed, as for ROUND with 2 and 2. 255 is the largest value
  // in the table and stands on functions that take a list, such as SUM; the placeholder entries
  // use it too.
  int32_t MaxArgs;
  // True for functions such as NOW, RAND, OFFSET and INDIRECT, whose result can change although no
  // cell named in the call has changed. The factories take the opposite flag, so EntryOf passes it
  // on negated.
  bool Volatile;
  // 0 on functions that give a plain value such as SUM, 1 on those that can give a reference, such
  // as INDEX, CHOOSE, OFFSET and INDIRECT, and 2 on those that give an array, such as LINEST,
  // TRANSPOSE and MMULT.
  int32_t ReturnClass;
  // The classes of the parameters in order, a letter for each: R for a reference, V for a value, A
  // for an array. The text can be shorter than the argument list: SUM has a single R for up to 255
  // arguments. Round brackets enclose a group that repeats, so RRV(RV) for SUMIFS fits a call with
  // five arguments as R, R, V, R, V. Functions such as PI and NOW, which take nothing, have a
  // dash.
  const char16_t* ParamClasses;
  // Selects the factory in EntryOf. It is set on TYPE and on two runs of macro-sheet functions, 87
  // to 96 and 149 to 161, and on none of the rows that have IsFuture.
  bool KeepArrayArgs;
  // Set on the rows from 480 on and on no others. EntryOf makes these entries with CreateFuture.
  bool IsFuture;
  // Has an effect only together with IsFuture. The rows 480 to 484, IFERROR to AVERAGEIFS, have
  // IsFuture alone, while those from 512 on have both, and this difference is what decides about
  // the prefix in Open XML text.
  bool IsFutureInXlsx;
};

// The built-in worksheet functions by number. Numbers from 480 on are newer than the BIFF8 list;
// those from 512 on are written with the "_xlfn." prefix in Open XML text too.
constexpr TFunctionRow Functions[] = {
    {0, u"COUNT", 0, 255, false, 0, u"R", false, false, false},
    {1, u"IF", 2, 3, false, 1, u"VRR", false, false, false},
    {2, u"ISNA", 1, 1, false, 0, u"V", false, false, false},
    {3, u"ISERROR", 1, 1, false, 0, u"V", false, false, false},
    {4, u"SUM", 0, 255, false, 0, u"R", false, false, false},
    {5, u"AVERAGE", 1, 255, false, 0, u"R", false, false, false},
    {6, u"MIN", 1, 255, false, 0, u"R", false, false, false},
    {7, u"MAX", 1, 255, false, 0, u"R", false, false, false},
    {8, u"ROW", 0, 1, false, 0, u"R", false, false, false},
    {9, u"COLUMN", 0, 1, false, 0, u"R", false, false, false},
    {10, u"NA", 0, 0, false, 0, u"-", false, false, false},
    {11, u"NPV", 2, 255, false, 0, u"VR", false, false, false},
    {12, u"STDEV", 1, 255, false, 0, u"R", false, false, false},
    {13, u"DOLLAR", 1, 2, false, 0, u"VV", false, false, false},
    {14, u"FIXED", 1, 3, false, 0, u"VVV", false, false, false},
    {15, u"SIN", 1, 1, false, 0, u"V", false, false, false},
    {16, u"COS", 1, 1, false, 0, u"V", false, false, false},
    {17, u"TAN", 1, 1, false, 0, u"V", false, false, false},
    {18, u"ATAN", 1, 1, false, 0, u"V", false, false, false},
    {19, u"PI", 0, 0, false, 0, u"-", false, false, false},
    {20, u"SQRT", 1, 1, false, 0, u"V", false, false, false},
    {21, u"EXP", 1, 1, false, 0, u"V", false, false, false},
    {22, u"LN", 1, 1, false, 0, u"V", false, false, false},
    {23, u"LOG10", 1, 1, false, 0, u"V", false, false, false},
    {24, u"ABS", 1, 1, false, 0, u"V", false, false, false},
    {25, u"INT", 1, 1, false, 0, u"V", false, false, false},
    {26, u"SIGN", 1, 1, false, 0, u"V", false, false, false},
    {27, u"ROUND", 2, 2, false, 0, u"VV", false, false, false},
    {28, u"LOOKUP", 2, 3, false, 0, u"VRR", false, false, false},
    {29, u"INDEX", 2, 4, false, 1, u"RVVV", false, false, false},
    {30, u"REPT", 2, 2, false, 0, u"VV", false, false, false},
    {31, u"MID", 3, 3, false, 0, u"VVV", false, false, false},
    {32, u"LEN", 1, 1, false, 0, u"V", false, false, false},
    {33, u"VALUE", 1, 1, false, 0, u"V", false, false, false},
    {34, u"TRUE", 0, 0, false, 0, u"-", false, false, false},
    {35, u"FALSE", 0, 0, false, 0, u"-", false, false, false},
    {36, u"AND", 1, 255, false, 0, u"R", false, false, false},
    {37, u"OR", 1, 255, false, 0, u"R", false, false, false},
    {38, u"NOT", 1, 1, false, 0, u"V", false, false, false},
    {39, u"MOD", 2, 2, false, 0, u"VV", false, false, false},
    {40, u"DCOUNT", 3, 3, false, 0, u"RRR", false, false, false},
    {41, u"DSUM", 3, 3, false, 0, u"RRR", false, false, false},
    {42, u"DAVERAGE", 3, 3, false, 0, u"RRR", false, false, false},
    {43, u"DMIN", 3, 3, false, 0, u"RRR", false, false, false},
    {44, u"DMAX", 3, 3, false, 0, u"RRR", false, false, false},
    {45, u"DSTDEV", 3, 3, false, 0, u"RRR", false, false, false},
    {46, u"VAR", 1, 255, false, 0, u"R", false, false, false},
    {47, u"DVAR", 3, 3, false, 0, u"RRR", false, false, false},
    {48, u"TEXT", 2, 2, false, 0, u"VV", false, false, false},
    {49, u"LINEST", 1, 4, false, 2, u"RRVV", false, false, false},
    {50, u"TREND", 1, 4, false, 2, u"RRRV", false, false, false},
    {51, u"LOGEST", 1, 4, false, 2, u"RRVV", false, false, false},
    {52, u"GROWTH", 1, 4, false, 2, u"RRRV", false, false, false},
    {53, u"GOTO", 1, 1, false, 0, u"R", false, false, false},
    {54, u"HALT", 0, 1, false, 0, u"V", false, false, false},
    {55, u"RETURN", 0, 1, false, 0, u"V", false, false, false},
    {56, u"PV", 3, 5, false, 0, u"VVVVV", false, false, false},
    {57, u"FV", 3, 5, false, 0, u"VVVVV", false, false, false},
    {58, u"NPER", 3, 5, false, 0, u"VVVVV", false, false, false},
    {59, u"PMT", 3, 5, false, 0, u"VVVVV", false, false, false},
    {60, u"RATE", 3, 6, false, 0, u"VVVVVV", false, false, false},
    {61, u"MIRR", 3, 3, false, 0, u"RVV", false, false, false},
    {62, u"IRR", 1, 2, false, 0, u"RV", false, false, false},
    {63, u"RAND", 0, 0, true, 0, u"-", false, false, false},
    {64, u"MATCH", 2, 3, false, 0, u"VRR", false, false, false},
    {65, u"DATE", 3, 3, false, 0, u"VVV", false, false, false},
    {66, u"TIME", 3, 3, false, 0, u"VVV", false, false, false},
    {67, u"DAY", 1, 1, false, 0, u"V", false, false, false},
    {68, u"MONTH", 1, 1, false, 0, u"V", false, false, false},
    {69, u"YEAR", 1, 1, false, 0, u"V", false, false, false},
    {70, u"WEEKDAY", 1, 2, false, 0, u"VV", false, false, false},
    {71, u"HOUR", 1, 1, false, 0, u"V", false, false, false},
    {72, u"MINUTE", 1, 1, false, 0, u"V", false, false, false},
    {73, u"SECOND", 1, 1, false, 0, u"V", false, false, false},
    {74, u"NOW", 0, 0, true, 0, u"-", false, false, false},
    {75, u"AREAS", 1, 1, false, 0, u"R", false, false, false},
    {76, u"ROWS", 1, 1, false, 0, u"R", false, false, false},
    {77, u"COLUMNS", 1, 1, false, 0, u"R", false, false, false},
    {78, u"OFFSET", 3, 5, true, 1, u"RVVVV", false, false, false},
    {79, u"ABSREF", 2, 2, false, 1, u"RVV", false, false, false},
    {80, u"RELREF", 2, 2, false, 1, u"RVV", false, false, false},
    {81, u"ARGUMENT", 1, 3, false, 1, u"V", false, false, false},
    {82, u"SEARCH", 2, 3, false, 0, u"VVV", false, false, false},
    {83, u"TRANSPOSE", 1, 1, false, 2, u"A", false, false, false},
    {84, u"ERROR", 0, 2, false, 0, u"V", false, false, false},
    {85, u"STEP", 0, 0, false, 0, u"V", false, false, false},
    {86, u"TYPE", 1, 1, false, 0, u"V", true, false, false},
    {87, u"ECHO", 0, 1, false, 0, u"V", true, false, false},
    {88, u"SET.NAME", 1, 2, false, 0, u"VR", true, false, false},
    {89, u"CALLER", 0, 0, false, 0, u"V", true, false, false},
    {90, u"DEREF", 1, 1, false, 0, u"R", true, false, false},
    {91, u"WINDOWS", 0, 2, false, 0, u"VV", true, false, false},
    {92, u"SERIES", 4, 5, false, 0, u"V", true, false, false},
    {93, u"DOCUMENTS", 0, 2, false, 0, u"VV", true, false, false},
    {94, u"ACTIVE.CELL", 0, 0, false, 0, u"V", true, false, false},
    {95, u"SELECTION", 0, 0, false, 0, u"V", true, false, false},
    {96, u"RESULT", 0, 1, false, 0, u"V", true, false, false},
    {97, u"ATAN2", 2, 2, false, 0, u"VV", false, false, false},
    {98, u"ASIN", 1, 1, false, 0, u"V", false, false, false},
    {99, u"ACOS", 1, 1, false, 0, u"V", false, false, false},
    {100, u"CHOOSE", 2, 255, false, 1, u"VR", false, false, false},
    {101, u"HLOOKUP", 3, 4, false, 0, u"VRRV", false, false, false},
    {102, u"VLOOKUP", 3, 4, false, 0, u"VRRV", false, false, false},
    {105, u"ISREF", 1, 1, false, 0, u"R", false, false, false},
    {106, u"GET.FORMULA", 1, 1, false, 0, u"V", false, false, false},
    {107, u"GET.NAME", 1, 2, false, 0, u"V", false, false, false},
    {108, u"SET.VALUE", 2, 2, false, 0, u"RV", false, false, false},
    {109, u"LOG", 1, 2, false, 0, u"VV", false, false, false},
    {111, u"CHAR", 1, 1, false, 0, u"V", false, false, false},
    {112, u"LOWER", 1, 1, false, 0, u"V", false, false, false},
    {113, u"UPPER", 1, 1, false, 0, u"V", false, false, false},
    {114, u"PROPER", 1, 1, false, 0, u"V", false, false, false},
    {115, u"LEFT", 1, 2, false, 0, u"VV", false, false, false},
    {116, u"RIGHT", 1, 2, false, 0, u"VV", false, false, false},
    {117, u"EXACT", 2, 2, false, 0, u"VV", false, false, false},
    {118, u"TRIM", 1, 1, false, 0, u"V", false, false, false},
    {119, u"REPLACE", 4, 4, false, 0, u"VVVV", false, false, false},
    {120, u"SUBSTITUTE", 3, 4, false, 0, u"VVVV", false, false, false},
    {121, u"CODE", 1, 1, false, 0, u"V", false, false, false},
    {124, u"FIND", 2, 3, false, 0, u"VVV", false, false, false},
    {125, u"CELL", 1, 2, true, 0, u"VR", false, false, false},
    {126, u"ISERR", 1, 1, false, 0, u"V", false, false, false},
    {127, u"ISTEXT", 1, 1, false, 0, u"V", false, false, false},
    {128, u"ISNUMBER", 1, 1, false, 0, u"V", false, false, false},
    {129, u"ISBLANK", 1, 1, false, 0, u"V", false, false, false},
    {130, u"T", 1, 1, false, 0, u"R", false, false, false},
    {131, u"N", 1, 1, false, 0, u"R", false, false, false},
    {140, u"DATEVALUE", 1, 1, false, 0, u"V", false, false, false},
    {141, u"TIMEVALUE", 1, 1, false, 0, u"V", false, false, false},
    {142, u"SLN", 3, 3, false, 0, u"VVV", false, false, false},
    {143, u"SYD", 4, 4, false, 0, u"VVVV", false, false, false},
    {144, u"DDB", 4, 5, false, 0, u"VVVVV", false, false, false},
    {148, u"INDIRECT", 1, 2, true, 1, u"VV", false, false, false},
    {149, u"REGISTER", 1, 32, false, 0, u"V", true, false, false},
    {150, u"CALL", 1, 32, false, 0, u"V", true, false, false},
    {151, u"ADD.BAR", 0, 1, false, 0, u"V", true, false, false},
    {152, u"ADD.MENU", 2, 4, false, 0, u"V", true, false, false},
    {153, u"ADD.COMMAND", 3, 5, false, 0, u"V", true, false, false},
    {154, u"ENABLE.COMMAND", 4, 5, false, 0, u"V", true, false, false},
    {155, u"CHECK.COMMAND", 4, 5, false, 0, u"V", true, false, false},
    {156, u"RENAME.COMMAND", 4, 5, false, 0, u"V", true, false, false},
    {157, u"SHOW.BAR", 0, 1, false, 0, u"V", true, false, false},
    {158, u"DELETE.MENU", 2, 3, false, 0, u"V", true, false, false},
    {159, u"DELETE.COMMAND", 3, 4, false, 0, u"V", true, false, false},
    {160, u"GET.CHART.ITEM", 1, 3, false, 0, u"V", true, false, false},
    {161, u"DIALOG.BOX", 1, 1, false, 0, u"V", true, false, false},
    {162, u"CLEAN", 1, 1, false, 0, u"V", false, false, false},
    {163, u"MDETERM", 1, 1, false, 0, u"A", false, false, false},
    {164, u"MINVERSE", 1, 1, false, 2, u"A", false, false, false},
    {165, u"MMULT", 2, 2, false, 2, u"AA", false, false, false},
    {167, u"IPMT", 4, 6, false, 0, u"VVVVVV", false, false, false},
    {168, u"PPMT", 4, 6, false, 0, u"VVVVVV", false, false, false},
    {169, u"COUNTA", 0, 255, false, 0, u"R", false, false, false},
    {170, u"CANCEL.KEY", 1, 2, true, 0, u"V", false, false, false},
    {171, u"FOR", 3, 4, true, 0, u"V", false, false, false},
    {172, u"WHILE", 1, 1, true, 0, u"V", false, false, false},
    {173, u"BREAK", 0, 0, true, 0, u"V", false, false, false},
    {174, u"NEXT", 0, 0, true, 0, u"V", false, false, false},
    {175, u"INITIATE", 2, 2, true, 0, u"V", false, false, false},
    {176, u"REQUEST", 2, 2, true, 0, u"V", false, false, false},
    {177, u"POKE", 3, 3, true, 0, u"V", false, false, false},
    {178, u"EXECUTE", 2, 2, true, 0, u"V", false, false, false},
    {179, u"TERMINATE", 1, 1, true, 0, u"V", false, false, false},
    {180, u"RESTART", 0, 1, true, 0, u"V", false, false, false},
    {181, u"HELP", 0, 1, true, 0, u"V", false, false, false},
    {182, u"GET.BAR", 0, 4, true, 0, u"V", false, false, false},
    {183, u"PRODUCT", 0, 255, false, 0, u"R", false, false, false},
    {184, u"FACT", 1, 1, false, 0, u"V", false, false, false},
    {185, u"GET.CELL", 1, 2, true, 0, u"VR", false, false, false},
    {186, u"GET.WORKSPACE", 1, 1, true, 0, u"V", false, false, false},
    {187, u"GET.WINDOW", 1, 2, true, 0, u"VV", false, false, false},
    {188, u"GET.DOCUMENT", 1, 2, true, 0, u"VV", false, false, false},
    {189, u"DPRODUCT", 3, 3, false, 0, u"RRR", false, false, false},
    {190, u"ISNONTEXT", 1, 1, false, 0, u"V", false, false, false},
    {191, u"GET.NOTE", 0, 3, false, 0, u"V", false, false, false},
    {192, u"NOTE", 0, 4, false, 0, u"V", false, false, false},
    {193, u"STDEVP", 1, 255, false, 0, u"R", false, false, false},
    {194, u"VARP", 1, 255, false, 0, u"R", false, false, false},
    {195, u"DSTDEVP", 3, 3, false, 0, u"RRR", false, false, false},
    {196, u"DVARP", 3, 3, false, 0, u"RRR", false, false, false},
    {197, u"TRUNC", 1, 2, false, 0, u"VV", false, false, false},
    {198, u"ISLOGICAL", 1, 1, false, 0, u"V", false, false, false},
    {199, u"DCOUNTA", 3, 3, false, 0, u"RRR", false, false, false},
    {200, u"DELETE.BAR", 1, 1, false, 0, u"V", false, false, false},
    {201, u"UNREGISTER", 1, 1, false, 0, u"V", false, false, false},
    {204, u"USDOLLAR", 1, 2, false, 0, u"VV", false, false, false},
    {205, u"FINDB", 2, 3, false, 0, u"VVV", false, false, false},
    {206, u"SEARCHB", 2, 3, false, 0, u"VVV", false, false, false},
    {207, u"REPLACEB", 4, 4, false, 0, u"VVVV", false, false, false},
    {208, u"LEFTB", 1, 2, false, 0, u"VV", false, false, false},
    {209, u"RIGHTB", 1, 2, false, 0, u"VV", false, false, false},
    {210, u"MIDB", 3, 3, false, 0, u"VVV", false, false, false},
    {211, u"LENB", 1, 1, false, 0, u"V", false, false, false},
    {212, u"ROUNDUP", 2, 2, false, 0, u"VV", false, false, false},
    {213, u"ROUNDDOWN", 2, 2, false, 0, u"VV", false, false, false},
    {214, u"ASC", 1, 1, false, 0, u"V", false, false, false},
    {215, u"DBSC", 1, 1, false, 0, u"V", false, false, false},
    {216, u"RANK", 2, 3, false, 0, u"VRV", false, false, false},
    {219, u"ADDRESS", 2, 5, false, 0, u"VVVVV", false, false, false},
    {220, u"DAYS360", 2, 3, false, 0, u"VVV", false, false, false},
    {221, u"TODAY", 0, 0, true, 0, u"-", false, false, false},
    {222, u"VDB", 5, 7, false, 0, u"VVVVVVV", false, false, false},
    {223, u"ELSE", 0, 0, true, 0, u"-", false, false, false},
    {224, u"ELSE.IF", 1, 1, true, 0, u"V", false, false, false},
    {225, u"END.IF", 0, 0, true, 0, u"V", false, false, false},
    {226, u"FOR.CELL", 1, 3, true, 0, u"V", false, false, false},
    {227, u"MEDIAN", 1, 255, false, 0, u"R", false, false, false},
    {228, u"SUMPRODUCT", 1, 255, false, 0, u"A", false, false, false},
    {229, u"SINH", 1, 1, false, 0, u"V", false, false, false},
    {230, u"COSH", 1, 1, false, 0, u"V", false, false, false},
    {231, u"TANH", 1, 1, false, 0, u"V", false, false, false},
    {232, u"ASINH", 1, 1, false, 0, u"V", false, false, false},
    {233, u"ACOSH", 1, 1, false, 0, u"V", false, false, false},
    {234, u"ATANH", 1, 1, false, 0, u"V", false, false, false},
    {235, u"DGET", 3, 3, false, 0, u"RRR", false, false, false},
    {236, u"CREATE.OBJECT", 2, 11, false, 0, u"V", false, false, false},
    {237, u"VOLATILE", 0, 1, false, 0, u"V", false, false, false},
    {238, u"LAST.ERROR", 0, 0, false, 0, u"V", false, false, false},
    {239, u"CUSTOM.UNDO", 0, 2, false, 0, u"V", false, false, false},
    {240, u"CUSTOM.REPEAT", 0, 3, false, 0, u"V", false, false, false},
    {241, u"FORMULA.CONVERT", 1, 5, false, 0, u"V", false, false, false},
    {242, u"GET.LINK.INFO", 2, 4, false, 0, u"V", false, false, false},
    {243, u"TEXT.BOX", 1, 4, false, 0, u"V", false, false, false},
    {244, u"INFO", 1, 1, false, 0, u"V", false, false, false},
    {245, u"GROUP", 0, 0, false, 0, u"V", false, false, false},
    {246, u"GET.OBJECT", 1, 5, false, 0, u"V", false, false, false},
    {247, u"DB", 4, 5, false, 0, u"VVVVV", false, false, false},
    {248, u"PAUSE", 0, 1, false, 0, u"V", false, false, false},
    {251, u"RESUME", 0, 1, false, 0, u"V", false, false, false},
    {252, u"FREQUENCY", 2, 2, false, 2, u"RR", false, false, false},
    {253, u"ADD.TOOLBAR", 1, 2, false, 0, u"V", false, false, false},
    {254, u"DELETE.TOOLBAR", 1, 1, false, 0, u"V", false, false, false},
    {255, u"USER.DEFINED", 0, 255, false, 0, u"R", false, false, false},
    {256, u"RESET.TOOLBAR", 0, 1, false, 0, u"V", false, false, false},
    {257, u"EVALUATE", 1, 1, false, 0, u"V", false, false, false},
    {258, u"GET.TOOLBAR", 1, 2, false, 0, u"V", false, false, false},
    {259, u"GET.TOOL", 3, 3, false, 0, u"V", false, false, false},
    {260, u"SPELLING.CHECK", 1, 3, false, 0, u"V", false, false, false},
    {261, u"ERROR.TYPE", 1, 1, false, 0, u"V", false, false, false},
    {262, u"APP.TITLE", 0, 1, false, 0, u"V", false, false, false},
    {263, u"WINDOW.TITLE", 0, 1, false, 0, u"V", false, false, false},
    {264, u"SAVE.TOOLBAR", 0, 2, false, 0, u"V", false, false, false},
    {265, u"ENABLE.TOOL", 2, 3, false, 0, u"V", false, false, false},
    {266, u"PRESS.TOOL", 2, 3, false, 0, u"V", false, false, false},
    {267, u"REGISTER.ID", 2, 3, false, 0, u"V", false, false, false},
    {268, u"GET.WORKBOOK", 1, 2, false, 0, u"V", false, false, false},
    {269, u"AVEDEV", 1, 255, false, 0, u"R", false, false, false},
    {270, u"BETADIST", 3, 5, false, 0, u"VVVVV", false, false, false},
    {271, u"GAMMALN", 1, 1, false, 0, u"V", false, false, false},
    {272, u"BETAINV", 3, 5, false, 0, u"VVVVV", false, false, false},
    {273, u"BINOMDIST", 4, 4, false, 0, u"VVVV", false, false, false},
    {274, u"CHIDIST", 2, 2, false, 0, u"VV", false, false, false},
    {275, u"CHIINV", 2, 2, false, 0, u"VV", false, false, false},
    {276, u"COMBIN", 2, 2, false, 0, u"VV", false, false, false},
    {277, u"CONFIDENCE", 3, 3, false, 0, u"VVV", false, false, false},
    {278, u"CRITBINOM", 3, 3, false, 0, u"VVV", false, false, false},
    {279, u"EVEN", 1, 1, false, 0, u"V", false, false, false},
    {280, u"EXPONDIST", 3, 3, false, 0, u"VVV", false, false, false},
    {281, u"FDIST", 3, 3, false, 0, u"VVV", false, false, false},
    {282, u"FINV", 3, 3, false, 0, u"VVV", false, false, false},
    {283, u"FISHER", 1, 1, false, 0, u"V", false, false, false},
    {284, u"FISHERINV", 1, 1, false, 0, u"V", false, false, false},
    {285, u"FLOOR", 2, 2, false, 0, u"VV", false, false, false},
    {286, u"GAMMADIST", 4, 4, false, 0, u"VVVV", false, false, false},
    {287, u"GAMMAINV", 3, 3, false, 0, u"VVV", false, false, false},
    {288, u"CEILING", 2, 2, false, 0, u"VV", false, false, false},
    {289, u"HYPGEOMDIST", 4, 4, false, 0, u"VVVV", false, false, false},
    {290, u"LOGNORMDIST", 3, 3, false, 0, u"VVV", false, false, false},
    {291, u"LOGINV", 3, 3, false, 0, u"VVV", false, false, false},
    {292, u"NEGBINOMDIST", 3, 3, false, 0, u"VVV", false, false, false},
    {293, u"NORMDIST", 4, 4, false, 0, u"VVVV", false, false, false},
    {294, u"NORMSDIST", 1, 1, false, 0, u"V", false, false, false},
    {295, u"NORMINV", 3, 3, false, 0, u"VVV", false, false, false},
    {296, u"NORMSINV", 1, 1, false, 0, u"V", false, false, false},
    {297, u"STANDARDIZE", 3, 3, false, 0, u"VVV", false, false, false},
    {298, u"ODD", 1, 1, false, 0, u"V", false, false, false},
    {299, u"PERMUT", 2, 2, false, 0, u"VV", false, false, false},
    {300, u"POISSON", 3, 3, false, 0, u"VVV", false, false, false},
    {301, u"TDIST", 3, 3, false, 0, u"VVV", false, false, false},
    {302, u"WEIBULL", 4, 4, false, 0, u"VVVV", false, false, false},
    {303, u"SUMXMY2", 2, 2, false, 0, u"AA", false, false, false},
    {304, u"SUMX2MY2", 2, 2, false, 0, u"AA", false, false, false},
    {305, u"SUMX2PY2", 2, 2, false, 0, u"AA", false, false, false},
    {306, u"CHITEST", 2, 2, false, 0, u"AA", false, false, false},
    {307, u"CORREL", 2, 2, false, 0, u"AA", false, false, false},
    {308, u"COVAR", 2, 2, false, 0, u"AA", false, false, false},
    {309, u"FORECAST", 3, 3, false, 0, u"VAA", false, false, false},
    {310, u"FTEST", 2, 2, false, 0, u"AA", false, false, false},
    {311, u"INTERCEPT", 2, 2, false, 0, u"AA", false, false, false},
    {312, u"PEARSON", 2, 2, false, 0, u"AA", false, false, false},
    {313, u"RSQ", 2, 2, false, 0, u"AA", false, false, false},
    {314, u"STEYX", 2, 2, false, 0, u"AA", false, false, false},
    {315, u"SLOPE", 2, 2, false, 0, u"AA", false, false, false},
    {316, u"TTEST", 4, 4, false, 0, u"AAVV", false, false, false},
    {317, u"PROB", 3, 4, false, 0, u"AAVV", false, false, false},
    {318, u"DEVSQ", 1, 255, false, 0, u"R", false, false, false},
    {319, u"GEOMEAN", 1, 255, false, 0, u"R", false, false, false},
    {320, u"HARMEAN", 1, 255, false, 0, u"R", false, false, false},
    {321, u"SUMSQ", 0, 255, false, 0, u"R", false, false, false},
    {322, u"KURT", 1, 255, false, 0, u"R", false, false, false},
    {323, u"SKEW", 1, 255, false, 0, u"R", false, false, false},
    {324, u"ZTEST", 2, 3, false, 0, u"RVV", false, false, false},
    {325, u"LARGE", 2, 2, false, 0, u"RV", false, false, false},
    {326, u"SMALL", 2, 2, false, 0, u"RV", false, false, false},
    {327, u"QUARTILE", 2, 2, false, 0, u"RV", false, false, false},
    {328, u"PERCENTILE", 2, 2, false, 0, u"RV", false, false, false},
    {329, u"PERCENTRANK", 2, 3, false, 0, u"RVV", false, false, false},
    {330, u"MODE", 1, 255, false, 0, u"A", false, false, false},
    {331, u"TRIMMEAN", 2, 2, false, 0, u"RV", false, false, false},
    {332, u"TINV", 2, 2, false, 0, u"VV", false, false, false},
    {336, u"CONCATENATE", 0, 255, false, 0, u"V", false, false, false},
    {337, u"POWER", 2, 2, false, 0, u"VV", false, false, false},
    {338, u"PIVOT.ADD.DATA", 0, 9, false, 0, u"V", false, false, false},
    {339, u"GET.PIVOT.TABLE", 1, 2, false, 0, u"V", false, false, false},
    {340, u"GET.PIVOT.FIELD", 0, 3, false, 0, u"V", false, false, false},
    {341, u"GET.PIVOT.ITEM", 1, 4, false, 0, u"V", false, false, false},
    {342, u"RADIANS", 1, 1, false, 0, u"V", false, false, false},
    {343, u"DEGREES", 1, 1, false, 0, u"V", false, false, false},
    {344, u"SUBTOTAL", 2, 255, false, 0, u"VR", false, false, false},
    {345, u"SUMIF", 2, 3, false, 0, u"RVR", false, false, false},
    {346, u"COUNTIF", 2, 2, false, 0, u"RV", false, false, false},
    {347, u"COUNTBLANK", 1, 1, false, 0, u"R", false, false, false},
    {348, u"SCENARIO.GET", 1, 2, false, 0, u"V", false, false, false},
    {349, u"OPTIONS.LISTS.GET", 1, 1, false, 0, u"V", false, false, false},
    {350, u"ISPMT", 4, 4, false, 0, u"VVVV", false, false, false},
    {351, u"DATEDIF", 3, 3, false, 0, u"VVV", false, false, false},
    {352, u"DATESTRING", 1, 1, false, 0, u"V", false, false, false},
    {353, u"NUMBERSTRING", 2, 2, false, 0, u"VV", false, false, false},
    {354, u"ROMAN", 1, 2, false, 0, u"VV", false, false, false},
    {355, u"OPEN.DIALOG", 0, 4, false, 0, u"V", false, false, false},
    {356, u"SAVE.DIALOG", 0, 5, false, 0, u"V", false, false, false},
    {357, u"VIEW.GET", 1, 2, false, 0, u"V", false, false, false},
    {358, u"GETPIVOTDATA", 2, 255, false, 0, u"V", false, false, false},
    {359, u"HYPERLINK", 1, 2, false, 0, u"VV", false, false, false},
    {360, u"PHONETIC", 1, 1, false, 0, u"R", false, false, false},
    {361, u"AVERAGEA", 1, 255, false, 0, u"R", false, false, false},
    {362, u"MAXA", 1, 255, false, 0, u"R", false, false, false},
    {363, u"MINA", 1, 255, false, 0, u"R", false, false, false},
    {364, u"STDEVPA", 1, 255, false, 0, u"R", false, false, false},
    {365, u"VARPA", 1, 255, false, 0, u"R", false, false, false},
    {366, u"STDEVA", 1, 255, false, 0, u"R", false, false, false},
    {367, u"VARA", 1, 255, false, 0, u"R", false, false, false},
    {480, u"IFERROR", 2, 2, false, 0, u"VV", false, true, false},
    {481, u"COUNTIFS", 2, 255, false, 0, u"(RV)", false, true, false},
    {482, u"SUMIFS", 3, 255, false, 0, u"RRV(RV)", false, true, false},
    {483, u"AVERAGEIF", 2, 3, false, 0, u"RVR", false, true, false},
    {484, u"AVERAGEIFS", 3, 255, false, 0, u"RRV(RV)", false, true, false},
    {512, u"CEILING.PRECISE", 1, 2, false, 0, u"VV", false, true, true},
    {513, u"FLOOR.PRECISE", 1, 2, false, 0, u"VV", false, true, true},
    {514, u"ISO.CEILING", 1, 2, false, 0, u"VV", false, true, true},
    {515, u"AGGREGATE", 3, 255, false, 0, u"VVR", false, true, true},
    {516, u"PERCENTILE.EXC", 2, 2, false, 0, u"RV", false, true, true},
    {517, u"QUARTILE.EXC", 2, 2, false, 0, u"RV", false, true, true},
    {518, u"BETA.DIST", 4, 6, false, 0, u"VVVVVV", false, true, true},
    {519, u"BETA.INV", 3, 5, false, 0, u"VVVVV", false, true, true},
    {520, u"BINOM.DIST", 4, 4, false, 0, u"VVVV", false, true, true},
    {521, u"BINOM.INV", 3, 3, false, 0, u"VVV", false, true, true},
    {522, u"CHISQ.DIST.RT", 2, 2, false, 0, u"VV", false, true, true},
    {523, u"CHISQ.INV.RT", 2, 2, false, 0, u"VV", false, true, true},
    {524, u"CHISQ.TEST", 2, 2, false, 0, u"AA", false, true, true},
    {525, u"CONFIDENCE.NORM", 3, 3, false, 0, u"VVV", false, true, true},
    {526, u"COVARIANCE.P", 2, 2, false, 0, u"AA", false, true, true},
    {527, u"EXPON.DIST", 3, 3, false, 0, u"VVV", false, true, true},
    {528, u"F.DIST.RT", 3, 3, false, 0, u"VVV", false, true, true},
    {529, u"F.INV.RT", 3, 3, false, 0, u"VVV", false, true, true},
    {530, u"F.TEST", 2, 2, false, 0, u"AA", false, true, true},
    {531, u"GAMMA.DIST", 4, 4, false, 0, u"VVVV", false, true, true},
    {532, u"GAMMA.INV", 3, 3, false, 0, u"VVV", false, true, true},
    {533, u"HYPGEOM.DIST", 5, 5, false, 0, u"VVVVV", false, true, true},
    {534, u"LOGNORM.DIST", 4, 4, false, 0, u"VVVV", false, true, true},
    {535, u"LOGNORM.INV", 3, 3, false, 0, u"VVV", false, true, true},
    {536, u"MODE.SNGL", 1, 255, false, 0, u"A", false, true, true},
    {537, u"NEGBINOM.DIST", 4, 4, false, 0, u"VVVV", false, true, true},
    {538, u"NORM.DIST", 4, 4, false, 0, u"VVVV", false, true, true},
    {539, u"NORM.INV", 3, 3, false, 0, u"VVV", false, true, true},
    {540, u"NORM.S.DIST", 2, 2, false, 0, u"VV", false, true, true},
    {541, u"NORM.S.INV", 1, 1, false, 0, u"V", false, true, true},
    {542, u"PERCENTILE.INC", 2, 2, false, 0, u"RV", false, true, true},
    {543, u"QUARTILE.INC", 2, 2, false, 0, u"RV", false, true, true},
    {544, u"PERCENTRANK.INC", 2, 3, false, 0, u"RVV", false, true, true},
    {545, u"POISSON.DIST", 3, 3, false, 0, u"VVV", false, true, true},
    {546, u"RANK.EQ", 2, 3, false, 0, u"VRV", false, true, true},
    {547, u"STDEV.P", 1, 255, false, 0, u"R", false, true, true},
    {548, u"STDEV.S", 1, 255, false, 0, u"R", false, true, true},
    {549, u"T.DIST.2T", 2, 2, false, 0, u"VV", false, true, true},
    {550, u"T.DIST.RT", 2, 2, false, 0, u"VV", false, true, true},
    {551, u"T.INV.2T", 2, 2, false, 0, u"VV", false, true, true},
    {552, u"T.TEST", 4, 4, false, 0, u"AAVV", false, true, true},
    {553, u"VAR.P", 1, 255, false, 0, u"R", false, true, true},
    {554, u"VAR.S", 1, 255, false, 0, u"R", false, true, true},
    {555, u"WEIBULL.DIST", 4, 4, false, 0, u"VVVV", false, true, true},
    {556, u"Z.TEST", 2, 3, false, 0, u"RVV", false, true, true},
};

// Picks the factory by the flags of the row and copies the other fields over. The order of the
// tests matters for a row with both KeepArrayArgs and IsFuture: it would take the first branch and
// lose its future flags, so a row may set only one of the two. The factories' flag after the
// argument counts means "not volatile": NOW has true in its row and passes false, SUM has false
// and passes true.
TCellFunctionData EntryOf(const TFunctionRow& row) {
  if (row.KeepArrayArgs)
    return TCellFunctionData::CreateWithFlag(row.Id, row.Name, row.MinArgs, row.MaxArgs, !row.Volatile,
                                             row.ReturnClass, row.ParamClasses, true);
  // The first flag after the classes is the same for all future rows, the second separates the two
  // groups: IFERROR ends in true, false and AGGREGATE in true, true.
  if (row.IsFuture)
    return TCellFunctionData::CreateFuture(row.Id, row.Name, row.MinArgs, row.MaxArgs, !row.Volatile,
                                           row.ReturnClass, row.ParamClasses, true, row.IsFutureInXlsx);
  // The plain case, for rows such as SUM. IsFutureInXlsx is not looked at here, so setting it
  // without IsFuture changes nothing.
  return TCellFunctionData::Create(row.Id, row.Name, row.MinArgs, row.MaxArgs, !row.Volatile, row.ReturnClass,
                                   row.ParamClasses);
}

// The tables of the process. Everything but the unknown-number dictionary is complete before the
// first lookup and read without a lock.
struct TFunctionTables {
  // Owns the entries that ById and ByNameView point to. As the first member it is filled before
  // the constructor body runs and destroyed after the two indexes. Each entry is a heap object of
  // its own, so its address does not depend on how the dictionary stores its pairs.
  std::unique_ptr<TCellFunctionDataDictionary> ByName = BuildFunctionTable();
  // Indexed by function number, with null where no row has the number, as at 103.
  TFunctionTableById ById{};
  // The same entries by a view of their names: formula parsing looks names up without copying them.
  std::unordered_map<std::u16string_view, const TCellFunctionData*> ByNameView;
  std::mutex UnknownLock;
  // Placeholders for numbers that neither table knows, keyed by the full number with
  // kMacroCommandBit still in it. Entries are added but not removed, so a reference handed out
  // stays valid, and they are not entered in the two indexes above.
  TFVDictionary<int32_t, TCellFunctionData> Unknown;

  // Runs inside the initialisation of the static in FunctionTables(). Nothing called from here may
  // lead back to FunctionTables(), because entering that initialisation again on the same thread
  // is undefined behaviour. This is why the builders get the dictionary as an argument or return
  // it, instead of asking for the shared tables.
  TFunctionTables() {
    const TCellFunctionData* command = nullptr;
    // The lookup is made for its side effect alone: neither its return value nor command is read
    // afterwards.
    TryGetMacroFunction(0, command);  // builds the macro-command table after the functions
    // Both indexes copy plain pointers out of ByName, so it has to be complete at this point. An
    // entry added to it later would be found neither by number nor by view.
    ById = BuildFunctionTableById(*ByName);
    // The key is a view of the entry's own Name, not a copy, so a name must not be changed once it
    // is in this map: the stored hash would no longer fit it and the view could point to freed
    // text.
    for (auto& entry : *ByName) ByNameView.emplace(entry.Value->Name, entry.Value.get());
  }
};

// Gives the one set of tables and builds it on first use. The language lets a single thread run
// the constructor while others that arrive meanwhile wait, so whoever gets the reference sees
// finished tables. If the constructor raises an error, the static counts as not built: the error
// goes to the caller, and the next call starts again from the beginning.
TFunctionTables& FunctionTables() {
  static TFunctionTables tables;
  return tables;
}

}  // namespace

// Files the entry under its own name, so the key and Name are the same text when the entry goes
// in. The data moves into a heap object that the dictionary owns from then on.
void TCellFunctionDataDictionary::AddFunction(TCellFunctionData data) {
  // Copied out before data is moved from. Reading data.Name within the call below would depend on
  // the order in which the arguments are evaluated, and the key could come out empty.
  std::u16string name = data.Name;
  Add(name, std::make_unique<TCellFunctionData>(std::move(data)));
}

// Makes a separate set of entries at each call and gives it to the caller. It works from the
// constant rows and does not touch the shared tables, so it can run while those are still being
// built.
std::unique_ptr<TCellFunctionDataDictionary> BuildFunctionTable() {
  auto byName = std::make_unique<TCellFunctionDataDictionary>();
  for (const TFunctionRow& row : Functions) byName->AddFunction(EntryOf(row));
  // Checked on the finished entries, so that a row without a name is reported by its number. Such
  // a function could be neither found by name nor written into a formula text.
  for (auto& entry : *byName)
    if (entry.Value->Name.empty()) RaiseCoreError(VxlErr::FunctionIndexUndefined, {entry.Value->Id});
  return byName;
}

// Makes the index by number from pointers into byName. The array owns nothing, so byName has to
// outlive it and keep its entries.
TFunctionTableById BuildFunctionTableById(TCellFunctionDataDictionary& byName) {
  // The empty braces set the slots to null, which is how TryGetFunctionById later recognises a
  // number without a function.
  TFunctionTableById byId{};
  for (auto& entry : byName) {
    const int32_t id = entry.Value->Id;
    // Tested before the number is used as an index. A bad number at this place is a mistake in the
    // rows, not in a formula, so it is an internal error, unlike the range error that
    // GetFunctionById raises for its caller's number. The bound is exclusive: for 556 to fit,
    // kFunctionIdSlots must be at least 557.
    if (id < 0 || id >= kFunctionIdSlots) RaiseCoreError(VxlErr::InternalError);
    // Of two entries with the same number, the one visited last would keep the slot and the other
    // could be reached by name only. No error is raised for that, so whoever adds a row has to
    // pick a free number.
    byId[size_t(id)] = entry.Value.get();
  }
  return byId;
}

// Makes the tables now, so that the time they take and an error in the rows come up at this call
// instead of in some first lookup. Once they are built, a call has no effect.
void BuildFunctionTables() { FunctionTables(); }

// Finds a worksheet function by its exact name, or gives null. There is no case folding, so SUM is
// found and sum is not, and the caller has to bring the name to capitals first. Only the rows of
// Functions are searched, not the macro commands or the placeholders. The view is needed during
// the call only; the entry returned belongs to the tables and must not be freed.
const TCellFunctionData* FindFunctionByName(std::u16string_view name) {
  const auto& byName = FunctionTables().ByNameView;
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

// Serves two ranges of numbers that kMacroCommandBit tells apart, and reports an unknown number as
// false without raising an error. For a worksheet function the number is the array index: 4 gives
// SUM, while 103 meets an empty slot and gives false.
bool TryGetFunctionById(int32_t id, const TCellFunctionData*& data) {
  // Cleared first, so that the return for a number out of range does not leave the caller with an
  // old pointer.
  data = nullptr;
  // Tested before the range, since a marked number belongs to the macro commands whatever its
  // size. The mark is taken off for the lookup, as that table works with bare numbers; the
  // constructor above asks it for 0. A worksheet function must not get a number that contains this
  // bit, because its slot could not be reached from here.
  if ((id & kMacroCommandBit) != 0) return TryGetMacroFunction(id & ~kMacroCommandBit, data);
  // Keeps a negative or too large number from reading outside the array.
  if (id < 0 || id >= kFunctionIdSlots) return false;
  data = FunctionTables().ById[size_t(id)];
  // A number in range is not enough, because of the gaps between the rows; the pointer decides.
  return data != nullptr;
}

// For callers that cannot go on without the function: it gives a valid entry or raises an error,
// so the result needs no check.
const TCellFunctionData& GetFunctionById(int32_t id) {
  const TCellFunctionData* data = nullptr;
  // The text of the error gives the limits 0 to kFunctionIdSlots - 1, but a number between them
  // that no row uses, such as 103, ends here as well, and so does a macro command that is not
  // found.
  if (!TryGetFunctionById(id, data))
    RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Function id", id, 0, kFunctionIdSlots - 1});
  return *data;
}

// Gives an entry for an unknown number too, by making a placeholder the first time it is asked
// for. Later calls with that number return the same object, so callers may compare or keep its
// address as they do with the built-in entries.
const TCellFunctionData& GetFunctionDataLocked(int32_t id) {
  const TCellFunctionData* known = nullptr;
  // Known numbers leave here without touching the mutex, so threads wait for each other only over
  // unknown ones.
  if (TryGetFunctionById(id, known)) return *known;
  TFunctionTables& tables = FunctionTables();
  // Held from the search to the return. Without it, two threads asking for 103 could both miss it
  // and both add it, and one could read the dictionary while the other changes it.
  std::lock_guard<std::mutex> guard(tables.UnknownLock);
  TCellFunctionData* data = nullptr;
  if (tables.Unknown.TryGetValue(id, data)) return *data;
  // 103 becomes "Unknown103". With 0 to 255 arguments the entry fits the widest range that the
  // rows use, and the true after them means not volatile, as in EntryOf. The number is stored as
  // it came in, including kMacroCommandBit if it is set.
  auto made = std::make_unique<TCellFunctionData>(TCellFunctionData::Create(
      id, u"Unknown" + IntToString(id), 0, 255, true, 0, u"V"));
  // Taken before the move, because made is null afterwards. The object stays where it is on the
  // heap when its owner moves into the dictionary, so the pointer remains good after the add and
  // after later ones.
  data = made.get();
  tables.Unknown.Add(id, std::move(made));
  return *data;
}

}  // namespace Vexilo
