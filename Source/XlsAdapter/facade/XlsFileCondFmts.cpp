// The workbook object's conditional formats in a save of the other file form: a package's rules go
// into a binary file as blocks built for the save alone (the package keeps its own elements for the
// next package save), a binary workbook's blocks go into a package through the package writer, and
// the rules either form has no place for are reported sheet by sheet.
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxCondFmts.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kRulesLeftOut = u"Conditional-format rules the file format cannot hold were left out of the save.";

void ReportRulesLeftOut(const std::u16string& sheetName, int32_t count) {
  if (count > 0) ReportAndFree(std::make_unique<TConditionalFormatsLeftOut>(std::u16string(kRulesLeftOut), sheetName, count));
}

}  // namespace

void TXlsFile::ReportCondFmtsLeftOut(TFileFormats format) const {
  if (!TraceHandlerActive() || (format != TFileFormats::Xlsx && format != TFileFormats::Xlsm)) return;
  const std::vector<std::u16string> names = workbook_->SheetNames();
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i) ReportRulesLeftOut(names[size_t(i)], BinaryOnlyRuleCount(*workbook_->Sheets[i]));
}

std::vector<int32_t> TXlsFile::AddPackageCondFmts() {
  const std::vector<std::u16string> names = workbook_->SheetNames();
  std::vector<int32_t> added(size_t(workbook_->SheetCount()), 0);
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i) {
    TSheet& sheet = *workbook_->Sheets[i];
    if (sheet.XlsxConditionalFormats.empty() && sheet.XlsxFutureStorage.empty()) continue;
    TBinaryCondFmts converted = BinaryCondFmts(sheet.XlsxConditionalFormats, sheet.XlsxFutureStorage, Globals().XlsxDxfs, this);
    ReportRulesLeftOut(names[size_t(i)], converted.RulesLeftOut);
    if (converted.FormatsCut > 0)
      ReportAndFree(std::make_unique<TConditionalFormatPartsLeftOut>(
          u"Conditional-format rules were saved without parts of their formats the file format cannot hold.",
          names[size_t(i)], converted.FormatsCut));
    for (auto& block : converted.Blocks) sheet.ConditionalFormats.Add(std::move(block));
    added[size_t(i)] = int32_t(converted.Blocks.size());
  }
  return added;
}

void TXlsFile::RemovePackageCondFmts(const std::vector<int32_t>& added) noexcept {
  for (size_t i = 0; i < added.size() && i < size_t(workbook_->SheetCount()); ++i) {
    auto& blocks = workbook_->Sheets[int32_t(i)]->ConditionalFormats;
    for (int32_t n = 0; n < added[i] && blocks.Count() > 0; ++n) blocks.Delete(blocks.Count() - 1);
  }
}

}  // namespace Vexilo
