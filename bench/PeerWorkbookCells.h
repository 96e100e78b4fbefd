#ifndef TABROVIK_BENCH_PEER_WORKBOOK_CELLS_H
#define TABROVIK_BENCH_PEER_WORKBOOK_CELLS_H
/* The cells of the workbook scripts/bench-peers.sh writes and opens with the engine and with other
 * spreadsheet libraries: 100,000 rows x 10 columns, on one sheet or split over sheets. Plain C, so
 * that the libxlsxwriter program (C) and the engine's program (C++) write the same values.
 *
 * Columns: A a number; B one of 1,000 repeated texts; C a text of its own; D a date; E a boolean;
 * F a whole number; G =A*2+F and H =IF(E,A,F/4), each with its result; I a percentage; J a number
 * shown with two decimals. row is the row's index over the whole workbook (0-based), sheetRow its
 * 1-based row on its sheet (the formulas refer to it). */

#include <stdio.h>

enum { kPeerRows = 100000, kPeerCols = 10 };

static const char* const kPeerDateFormat = "yyyy-mm-dd";
static const char* const kPeerPercentFormat = "0.00%";
static const char* const kPeerDecimalFormat = "#,##0.00";

static inline double PeerNumber(int row) { return row * 1.25; }
static inline int PeerBoolean(int row) { return row % 3 == 0; }
static inline double PeerWhole(int row) { return (double)((row * 37) % 10007); }
static inline double PeerDate(int row) { return 40000 + row % 3650; }
static inline double PeerPercent(int row) { return (row % 1000) / 1000.0; }
static inline double PeerDecimal(int row) { return row * 0.37; }
static inline double PeerFormulaG(int row) { return PeerNumber(row) * 2 + PeerWhole(row); }
static inline double PeerFormulaH(int row) { return PeerBoolean(row) ? PeerNumber(row) : PeerWhole(row) / 4; }

/* UTF-8 texts into buf. */
static inline void PeerRepeatedText(int row, char* buf, size_t size) {
  snprintf(buf, size, "T\xC3\xB5lge %d", (int)(((long long)row * 7919) % 1000));
}
static inline void PeerUniqueText(int row, char* buf, size_t size) { snprintf(buf, size, "M\xC3\xA4rkus %d", row); }
static inline void PeerFormulaGText(int sheetRow, char* buf, size_t size) {
  snprintf(buf, size, "=A%d*2+F%d", sheetRow, sheetRow);
}
static inline void PeerFormulaHText(int sheetRow, char* buf, size_t size) {
  snprintf(buf, size, "=IF(E%d,A%d,F%d/4)", sheetRow, sheetRow, sheetRow);
}

#endif
