/* Writes the peer workbook (PeerWorkbookCells.h, one sheet) with libxlsxwriter, for
 * scripts/bench-peers.sh: its input .xlsx (shared strings, as Excel writes them) and, with
 * --constant-memory, the streaming writer the engine's save is timed against (rows go to a
 * temporary file as they are written, texts inline).
 *
 *   peer_libxlsxwriter FILE.xlsx [--constant-memory]
 */
#include <stdio.h>
#include <string.h>

#include "PeerWorkbookXlsxwriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && strcmp(argv[2], "--constant-memory") != 0) || argc > 3) {
    fprintf(stderr, "usage: %s FILE.xlsx [--constant-memory]\n", argv[0]);
    return 2;
  }
  const lxw_error error = PeerWriteXlsx(argv[1], argc == 3);
  if (error != LXW_NO_ERROR) {
    fprintf(stderr, "libxlsxwriter: %s\n", lxw_strerror(error));
    return 1;
  }
  return 0;
}
