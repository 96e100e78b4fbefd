#pragma once
// The sheets of a workbook by index and the sheets references reach through EXTERNSHEET entries and
// linked workbooks, as formulas evaluate 3-D and external references. Sheets are 1-based.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

class IEvaluationWorkbook;

class IEvaluationSheets {
 public:
  virtual int32_t GetSheetCount() const = 0;
  // The 1-based index of the sheet with that name (ignoring case); -1 when there is none, or
  // VxlErr 9 when raiseIfMissing is set.
  virtual int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const = 0;
  virtual void SetActiveSheet(int32_t /*sheet*/) {}
  // The sheets of an EXTERNSHEET entry (0-based; negative for a sheet that was deleted) and, for an
  // entry into another workbook, isExternal and that workbook's file name; false when the workbook
  // has no entry with that index.
  virtual bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName,
                                  bool& isExternal, int32_t& lastSheet) const = 0;
  // The open workbook with that file name in this workbook's workspace, or nullptr.
  virtual IEvaluationWorkbook* GetLinkedFile(std::u16string_view fileName) const = 0;
  // What this workbook keeps of the cells of the other workbook an EXTERNSHEET entry names (the
  // values its file saved of them), as a workbook of those values, read while that workbook is not
  // open; nullptr when it keeps none.
  virtual IEvaluationWorkbook* GetCachedLinkedFile(int32_t /*externSheet*/) const { return nullptr; }

 protected:
  ~IEvaluationSheets() = default;
};

}  // namespace Vexilo
