/*
 * Files each loss with this thread's innermost live report; reports link through outer_ and must
 * end in reverse order.
 */
#include "Core/base/SaveReport.h"

namespace Vexilo {

namespace {

thread_local TSaveReport* currentReport = nullptr;

}  // namespace

TSaveReport::TSaveReport() : outer_(currentReport) { currentReport = this; }

TSaveReport::~TSaveReport() { currentReport = outer_; }

void ReportLeftOut(std::unique_ptr<TVexiloErrorInfo> info) {
  if (!info) return;
  if (currentReport == nullptr) {
    ReportAndFree(std::move(info));
    return;
  }
  currentReport->losses_.push_back(std::move(info));
  // Refers to the record, not its slot, so growth of losses_ leaves it valid.
  const TVexiloErrorInfo& kept = *currentReport->losses_.back();
  ReportRecord(kept);
}

}  // namespace Vexilo
