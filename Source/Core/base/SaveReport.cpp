#include "Core/base/SaveReport.h"

namespace Vexilo {

namespace {

thread_local TSaveReport* currentReport = nullptr;
thread_local TSavingSheet* currentSheet = nullptr;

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
  const TVexiloErrorInfo& kept = *currentReport->losses_.back();
  ReportRecord(kept);
}

TSavingSheet::TSavingSheet(std::u16string name) : name_(std::move(name)), outer_(currentSheet) { currentSheet = this; }

TSavingSheet::~TSavingSheet() { currentSheet = outer_; }

std::u16string SavingSheetName() { return currentSheet ? currentSheet->name_ : std::u16string(); }

}  // namespace Vexilo
