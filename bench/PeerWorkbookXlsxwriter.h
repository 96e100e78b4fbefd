#ifndef TABROVIK_BENCH_PEER_WORKBOOK_XLSXWRITER_H
#define TABROVIK_BENCH_PEER_WORKBOOK_XLSXWRITER_H
/* The peer workbook (PeerWorkbookCells.h, one sheet) written by libxlsxwriter: with constantMemory
 * 0 its texts go to the shared strings part, as Excel keeps them; otherwise rows go to a temporary
 * file as they are written, texts inline (the streaming writer). Plain C, for the C program of
 * scripts/bench-peers.sh and the C++ benchmarks. */

#include <string.h>
#include <xlsxwriter.h>

#include "PeerWorkbookCells.h"

static inline lxw_format* PeerNumberFormat(lxw_workbook* book, const char* code) {
  lxw_format* format = workbook_add_format(book);
  format_set_num_format(format, code);
  return format;
}

static inline lxw_error PeerWriteXlsx(const char* file, int constantMemory) {
  lxw_workbook_options options;
  memset(&options, 0, sizeof options);
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(file, &options);
  if (book == NULL) return LXW_ERROR_CREATING_XLSX_FILE;
  lxw_worksheet* sheet = workbook_add_worksheet(book, NULL);
  lxw_format* date = PeerNumberFormat(book, kPeerDateFormat);
  lxw_format* percent = PeerNumberFormat(book, kPeerPercentFormat);
  lxw_format* decimal = PeerNumberFormat(book, kPeerDecimalFormat);
  char text[64];
  for (int row = 0; row < kPeerRows; ++row) {
    const lxw_row_t r = (lxw_row_t)row;
    worksheet_write_number(sheet, r, 0, PeerNumber(row), NULL);
    PeerRepeatedText(row, text, sizeof text);
    worksheet_write_string(sheet, r, 1, text, NULL);
    PeerUniqueText(row, text, sizeof text);
    worksheet_write_string(sheet, r, 2, text, NULL);
    worksheet_write_number(sheet, r, 3, PeerDate(row), date);
    worksheet_write_boolean(sheet, r, 4, PeerBoolean(row), NULL);
    worksheet_write_number(sheet, r, 5, PeerWhole(row), NULL);
    PeerFormulaGText(row + 1, text, sizeof text);
    worksheet_write_formula_num(sheet, r, 6, text, NULL, PeerFormulaG(row));
    PeerFormulaHText(row + 1, text, sizeof text);
    worksheet_write_formula_num(sheet, r, 7, text, NULL, PeerFormulaH(row));
    worksheet_write_number(sheet, r, 8, PeerPercent(row), percent);
    worksheet_write_number(sheet, r, 9, PeerDecimal(row), decimal);
  }
  return workbook_close(book);
}

#endif
