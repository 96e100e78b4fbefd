/* Writes the peer workbook (PeerWorkbookCells.h, one sheet) with libxlsxwriter, for
 * scripts/bench-peers.sh: its input .xlsx (shared strings, as Excel writes them) and, with
 * --constant-memory, the streaming writer the engine's save is timed against (rows go to a
 * temporary file as they are written, texts inline).
 *
 *   peer_libxlsxwriter FILE.xlsx [--constant-memory]
 */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

#include "PeerWorkbookCells.h"

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && strcmp(argv[2], "--constant-memory") != 0) || argc > 3) {
    fprintf(stderr, "usage: %s FILE.xlsx [--constant-memory]\n", argv[0]);
    return 2;
  }
  lxw_workbook_options options = {0};
  options.constant_memory = argc == 3 ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(argv[1], &options);
  if (book == NULL) return 1;
  lxw_worksheet* sheet = workbook_add_worksheet(book, NULL);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, kPeerDateFormat);
  lxw_format* percent = workbook_add_format(book);
  format_set_num_format(percent, kPeerPercentFormat);
  lxw_format* decimal = workbook_add_format(book);
  format_set_num_format(decimal, kPeerDecimalFormat);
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
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR) {
    fprintf(stderr, "libxlsxwriter: %s\n", lxw_strerror(error));
    return 1;
  }
  return 0;
}
