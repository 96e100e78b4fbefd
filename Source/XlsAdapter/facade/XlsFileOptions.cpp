// Workbook options of the workbook object: the date system, reference style, calculation settings
// and the small option records of the globals. Every setter needs an open workbook.

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The file keeps the iteration count in 16 bits and knows three calculation modes.
constexpr int32_t kMaxIterationCount = 32767;
// Accepted modes run from 0 up to this value, so 0, 1 and 2 pass the check and 3 does not.
constexpr int32_t kMaxCalcMode = 2;

}  // namespace

bool TXlsFile::GetOptions1904Dates() const { return Globals().Date1904; }

// Changes only the flag and converts no cell values here. The same stored number then stands for
// another day: serial 1 is 1 January 1900 in the 1900 system but 2 January 1904 in the 1904
// system.
void TXlsFile::SetOptions1904Dates(bool value) {
  CheckOpen();
  Globals().Date1904 = value;
}

bool TXlsFile::GetOptionsIterate() const {
  CheckOpen();
  return Globals().CalcOptions.Iterate;
}

void TXlsFile::SetOptionsIterate(bool value) {
  CheckOpen();
  Globals().CalcOptions.Iterate = value;
}

int32_t TXlsFile::GetOptionsIterateCount() const {
  CheckOpen();
  return Globals().CalcOptions.IterationCount;
}

void TXlsFile::SetOptionsIterateCount(int32_t value) {
  CheckOpen();
  // The check comes before the assignment, so a refused count such as 0 or 32768 leaves the former
  // one in place.
  CheckParameterRange(value, 1, kMaxIterationCount, VxlParam::IterationCount);
  Globals().CalcOptions.IterationCount = value;
}

double TXlsFile::GetOptionsIterateDelta() const {
  CheckOpen();
  return Globals().CalcOptions.MaxChange;
}

void TXlsFile::SetOptionsIterateDelta(double value) {
  CheckOpen();
  Globals().CalcOptions.MaxChange = value;
}

bool TXlsFile::GetOptionsPrecisionAsDisplayed() const { return Globals().PrecisionAsDisplayed; }

void TXlsFile::SetOptionsPrecisionAsDisplayed(bool value) {
  CheckOpen();
  Globals().PrecisionAsDisplayed = value;
}

bool TXlsFile::GetOptionsR1C1() const {
  CheckOpen();
  // The globals keep the opposite flag, A1 mode, so the value is negated here and in the setter.
  // Both negations must stay together, or a value would read back reversed.
  return !Globals().CalcOptions.A1RefMode;
}

void TXlsFile::SetOptionsR1C1(bool value) {
  CheckOpen();
  Globals().CalcOptions.A1RefMode = !value;
}

bool TXlsFile::GetOptionsSaveExternalLinkValues() const {
  CheckOpen();
  return Globals().GetSaveExternalLinkValues();
}

// This option and the recalculation, compression and compatibility ones below go through methods
// of the globals, while the date, iteration, backup and mode options are assigned directly.
void TXlsFile::SetOptionsSaveExternalLinkValues(bool value) {
  CheckOpen();
  Globals().SetSaveExternalLinkValues(value);
}

int32_t TXlsFile::GetOptionsMultithreadRecalc() const {
  CheckOpen();
  return Globals().GetCalcThreadCount();
}

void TXlsFile::SetOptionsMultithreadRecalc(int32_t value) {
  CheckOpen();
  Globals().SetCalcThreadCount(value);
}

bool TXlsFile::GetOptionsForceFullRecalc() const {
  CheckOpen();
  return Globals().GetForceFullCalculation();
}

void TXlsFile::SetOptionsForceFullRecalc(bool value) {
  CheckOpen();
  Globals().SetForceFullCalculation(value);
}

bool TXlsFile::GetOptionsAutoCompressPictures() const {
  CheckOpen();
  return Globals().GetCompressPictures();
}

void TXlsFile::SetOptionsAutoCompressPictures(bool value) {
  CheckOpen();
  Globals().SetCompressPictures(value);
}

bool TXlsFile::GetOptionsCheckCompatibility() const {
  CheckOpen();
  return Globals().GetCheckCompatibility();
}

void TXlsFile::SetOptionsCheckCompatibility(bool value) {
  CheckOpen();
  Globals().SetCheckCompatibility(value);
}

bool TXlsFile::GetOptionsBackupFile() const {
  CheckOpen();
  return Globals().Backup;
}

void TXlsFile::SetOptionsBackupFile(bool value) {
  CheckOpen();
  Globals().Backup = value;
}

int32_t TXlsFile::GetOptionsCalcMode() const {
  CheckOpen();
  return Globals().CalcOptions.CalcMode;
}

void TXlsFile::SetOptionsCalcMode(int32_t value) {
  CheckOpen();
  // As with the iteration count, a value out of range, such as -1 or 3, must be stopped before it
  // reaches CalcOptions.
  CheckParameterRange(value, 0, kMaxCalcMode, VxlParam::CalcMode);
  Globals().CalcOptions.CalcMode = value;
}

}  // namespace Vexilo
