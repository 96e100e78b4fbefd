#pragma once
// The report of what a save leaves out. A writer that leaves something out says so where it does,
// with ReportLeftOut: the save under way keeps the record in its report, which the caller of the
// save reads afterwards, and the trace handler sees it as it sees every other report. A save whose
// report is empty lost nothing.

#include <memory>
#include <string>
#include <vector>

#include "Core/base/VexiloErrorInfo.h"

namespace Vexilo {

using TSaveLosses = std::vector<std::unique_ptr<TVexiloErrorInfo>>;

// Keeps the record in the report of the save under way on this thread (outside a save only the
// trace handler sees it) and hands it to the trace handler. A handler that raises leaves the record
// in the report.
void ReportLeftOut(std::unique_ptr<TVexiloErrorInfo> info);

// The report of one save, collecting while it lives. A save made inside another (a workbook written
// into a workbook) collects in its own report.
class TSaveReport {
 public:
  TSaveReport();
  ~TSaveReport();
  TSaveReport(const TSaveReport&) = delete;
  TSaveReport& operator=(const TSaveReport&) = delete;

  const TSaveLosses& Losses() const noexcept { return losses_; }
  TSaveLosses TakeLosses() noexcept { return std::move(losses_); }

 private:
  friend void ReportLeftOut(std::unique_ptr<TVexiloErrorInfo> info);
  TSaveLosses losses_;
  TSaveReport* outer_;
};

// The name of the sheet the save under way on this thread is writing (a TSavingSheet names it);
// empty between sheets.
inline std::u16string SavingSheetName() { return TSavingSheet::Name(); }

}  // namespace Vexilo
