#pragma once
// A workbook's sheets and cells as text, from the workbook object (as the viewer walks them) and
// from xlrd and openpyxl reading a file, in one form so that the three compare line by line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo::testing {

// Text as Python's json.dumps writes it (ASCII only).
inline std::string Json(const std::u16string& text) {
  std::string out = "\"";
  char buffer[8];
  for (char16_t c : text) {
    switch (c) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      case u'\b': out += "\\b"; break;
      case u'\f': out += "\\f"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += char(c);
        } else {
          std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
          out += buffer;
        }
    }
  }
  return out + "\"";
}

inline std::string Number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// One cell as "kind value": s text, n number, b boolean, e error code, blank.
inline std::string CellText(const TCellValue& value) {
  switch (value.Kind) {
    case TCellValueKind::StringValue: return "s " + Json(value.Text.ToString());
    case TCellValueKind::Number:
    case TCellValueKind::DateTime: return "n " + Number(value.Number);
    case TCellValueKind::Boolean: return "b " + std::to_string(value.AsBoolean() ? 1 : 0);
    case TCellValueKind::Error: return "e " + std::to_string(value.AsError());
    case TCellValueKind::Formula: return CellText(TCellValue::FromSingleFormulaValue(value.Result));
    case TCellValueKind::Empty: return "blank ";
  }
  return "?";
}

// Every sheet: its name, its stored cells in the viewer's walk, and its row records.
inline std::string Dump(TXlsFile& workbook, bool withRows = true) {
  std::string out;
  for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
    workbook.SetActiveSheet(sheet);
    out += "sheet " + Json(workbook.GetActiveSheetName()) + "\n";
    for (int32_t row = 1; row <= workbook.GetRowCount(); ++row) {
      for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index) {
        const int32_t col = workbook.GetColFromIndex(row, index);
        EXPECT_EQ(workbook.GetIndexFromCol(row, col), index);
        int32_t xf = -1;
        out += std::to_string(row - 1) + " " + std::to_string(col - 1) + " " +
               CellText(workbook.GetCellValue(row, col, xf)) + "\n";
      }
    }
    const TCellList& cells = workbook.Workbook().Sheets[sheet - 1]->Cells;
    for (int32_t row = 1; withRows && row <= workbook.GetRowCount(); ++row) {
      if (!cells.GetRowRecord(row - 1)) continue;
      out += "row " + std::to_string(row - 1) + " " + std::to_string(workbook.GetRowHeight(row)) + " " +
             std::to_string(workbook.GetRowHidden(row) ? 1 : 0) + "\n";
    }
  }
  return out;
}

inline const char* const kXlrdDump = R"(import json
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
kinds = {1: 's', 2: 'n', 3: 'n', 4: 'b', 5: 'e', 6: 'blank'}
for s in book.sheets():
    print('sheet', json.dumps(s.name))
    for r in range(s.nrows):
        for c in range(s.row_len(r)):
            cell = s.cell(r, c)
            k = kinds.get(cell.ctype)
            if k is None:
                continue
            v = cell.value
            if k == 's':
                v = json.dumps(v)
            elif k == 'n':
                v = '%.17g' % v
            elif k in ('b', 'e'):
                v = str(int(v))
            else:
                v = ''
            print(r, c, k, v)
    for r in sorted(s.rowinfo_map):
        info = s.rowinfo_map[r]
        print('row', r, info.height, int(info.hidden)))";

inline std::string XlrdDump(const std::string& path) { return RunPython(path, kXlrdDump); }

// The cells of a saved package as openpyxl reads them (cached results of formulas, dates as
// serials), in the form of AsOpenpyxlSees.
inline const char* const kOpenpyxlDump = R"(import json, openpyxl
from openpyxl.utils.datetime import to_excel
book = openpyxl.load_workbook(sys.argv[1], data_only=True)
for ws in book.worksheets:
    print('sheet', json.dumps(ws.title))
    for row in ws.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if cell.data_type == 'e':
                print(cell.row - 1, cell.column - 1, 'e')
            elif isinstance(v, bool):
                print(cell.row - 1, cell.column - 1, 'b', int(v))
            elif isinstance(v, str):
                print(cell.row - 1, cell.column - 1, 's', json.dumps(v))
            else:
                if not isinstance(v, (int, float)):
                    v = to_excel(v)
                print(cell.row - 1, cell.column - 1, 'n', '%.10g' % v))";

// Dump's cells as openpyxl can tell them: no blank cells and no empty texts (both read as
// nothing), errors without their code, numbers to ten digits (dates come back through calendar
// times rounded to the microsecond).
inline std::string AsOpenpyxlSees(const std::string& dump) {
  std::string out;
  size_t start = 0;
  for (size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = dump.substr(start, end - start);
    if (line.find(" blank ") != std::string::npos || line.ends_with(" s \"\"")) continue;
    if (const size_t e = line.find(" e "); e != std::string::npos) line.resize(e + 2);
    if (const size_t n = line.find(" n "); n != std::string::npos) {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.10g", std::stod(line.substr(n + 3)));
      line = line.substr(0, n + 3) + buffer;
    }
    out += line + "\n";
  }
  return out;
}

// The formulas of a package's cells and its defined names other than the built-in ones, as openpyxl
// reads them.
inline const char* const kOpenpyxlFormulas = R"(import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for ws in book.worksheets:
    for row in ws.iter_rows():
        for cell in row:
            if cell.data_type == 'f':
                print(ws.title, cell.coordinate, cell.value)
for name in sorted(n.name + ' ' + n.attr_text for n in book.defined_names.definedName):
    if not name.startswith('_xlnm.'):
        print('name', name))";

}  // namespace Vexilo::testing
