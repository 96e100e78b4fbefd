#pragma once
// Real workbooks with damaged formulas, for the tests of reading and showing such cells, most of them
// copies of xlrd's formula_test_names.xls, whose B2 (= -7) and B3 (= 4) are formulas of five token
// bytes naming names. The damage is written with python3-olefile into the copy's Workbook stream (the
// sizes stay, so the compound file keeps its layout).
// - WriteDamagedFormulaXls: B2's tokens made five additions of nothing and B3's name token naming
//   name 200 of the file's 7.
// - WriteFormulaPastItsRecordXls: B2's token count (cce) made 255, past the 5 bytes its record holds.
// - WriteFormulaCutAfterItsResultXls: B2's record cut after its result (14 bytes: no options, token
//   count or tokens); the 13 bytes it gave up are a record the engine reads and drops (0x00EF).
// - WriteSharedFormulaMasterCutXls (a copy of readxl's deaths.xls): the FORMULA record a shared
//   formula's cells point to cut the same way.
// - WriteSharedFormulaRangeMovedXls: that shared formula's range made to start left of or above the
//   anchor's cell, the anchor cut or not.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/PeerProgram.h"

namespace Vexilo::testing {

// Copies the real workbook (a path under tests/data/real) to `path` and runs `edit` (Python) over
// its Workbook stream d, which is then written back; "ok\n" when done, else what Python said.
inline std::string EditWorkbookStreamCopy(const std::string& realFile, const std::string& path, const std::string& edit) {
  std::filesystem::copy_file(std::string(VEXILO_FIXTURES_DIR) + "/real/" + realFile, path,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string script = ProcessTempName("vexilo_damage_") + ".py";
  std::ofstream(script) << "import sys, struct, olefile\n"
                           "ole = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
                           "d = bytearray(ole.openstream('Workbook').read())\n"
                        << edit
                        << "ole.write_stream('Workbook', bytes(d))\n"
                           "ole.close()\n"
                           "print('ok')\n";
  const std::string output = RunCommand("/usr/bin/python3 " + script + " " + path + " 2>&1");
  std::remove(script.c_str());
  return output;
}

// Copies formula_test_names.xls to `path` and runs `edit` (Python) for each FORMULA record of B2
// and B3 of its first sheet, with the stream d, the record's offset p and its row.
inline std::string WriteDamagedFormulaCopy(const std::string& path, const std::string& edit) {
  return EditWorkbookStreamCopy("xlrd/formula_test_names.xls", path,
                                "edited = 0\n"
                                "p = 0\n"
                                "while p + 4 <= len(d):\n"
                                "    rid, size = struct.unpack_from('<HH', d, p)\n"
                                "    if rid == 6 and struct.unpack_from('<HH', d, p + 4) in ((1, 1), (2, 1)):\n"
                                "        row = struct.unpack_from('<H', d, p + 4)[0]\n"
                                "        assert struct.unpack_from('<H', d, p + 24)[0] == 5\n" +
                                    edit +
                                    "        edited += 1\n"
                                    "    p += 4 + size\n"
                                    "assert edited == 2\n");
}

inline std::string WriteDamagedFormulaXls(const std::string& path) {
  return WriteDamagedFormulaCopy(path,
                                 "        d[p + 26:p + 31] = {1: b'\\x03' * 5, 2: b'\\x43\\xc8\\x00\\x00\\x00'}[row]\n");
}

inline std::string WriteFormulaPastItsRecordXls(const std::string& path) {
  return WriteDamagedFormulaCopy(path, "        if row == 1: struct.pack_into('<H', d, p + 24, 255)\n");
}

inline std::string WriteFormulaCutAfterItsResultXls(const std::string& path) {
  return WriteDamagedFormulaCopy(path, "        if row == 1: struct.pack_into('<H', d, p + 2, 14); struct.pack_into('<HH', d, p + 18, 0xEF, 9)\n");
}

// Python over deaths.xls's Workbook stream d: finds the first SHRFMLA (at p) and the FORMULA just
// before it (at m, of size bytes), C6 of "arts" with its SHRFMLA covering C6:C15.
inline const std::string kFindFirstSharedFormula =
    "p, master = 0, None\n"
    "while p + 4 <= len(d):\n"
    "    rid, size = struct.unpack_from('<HH', d, p)\n"
    "    if rid == 0x04BC:\n"
    "        break\n"
    "    master = (p, size) if rid == 6 else None\n"
    "    p += 4 + size\n"
    "m, size = master\n"
    "assert struct.unpack_from('<HH', d, m + 4) == (5, 2) and struct.unpack_from('<HHBB', d, p + 4) == (5, 14, 2, 2)\n";

// Python: the FORMULA at m cut after its result, the bytes it gave up made a record the engine reads
// and drops (0x00EF).
inline const std::string kCutSharedFormulaAnchor =
    "struct.pack_into('<H', d, m + 2, 14)\n"
    "struct.pack_into('<HH', d, m + 18, 0xEF, size - 18)\n";

// A copy of readxl's deaths.xls (saved by Excel) whose FORMULA record anchoring the first shared
// formula (C6 of "arts", its SHRFMLA covering C6:C15) is cut after its result; with
// sharedTokensDamaged, the SHRFMLA's first token byte is made 0xFF, which no token has. "ok\n" when
// done, else what Python said.
inline std::string WriteSharedFormulaMasterCutXls(const std::string& path, bool sharedTokensDamaged) {
  return EditWorkbookStreamCopy("readxl/deaths.xls", path,
                                kFindFirstSharedFormula + kCutSharedFormulaAnchor +
                                    (sharedTokensDamaged ? "d[p + 14] = 0xFF\n" : ""));
}

// A copy of readxl's deaths.xls whose SHRFMLA after C6 of "arts" covers a range starting elsewhere
// than C6, as Excel writes some: its first row and column made firstRow and firstCol (0-based; the
// range still ends at C15, so C6 lies inside it, not first), the anchor FORMULA of C6 cut after its
// result when cutMaster. "ok\n" when done, else what Python said.
inline std::string WriteSharedFormulaRangeMovedXls(const std::string& path, int firstRow, int firstCol, bool cutMaster) {
  return EditWorkbookStreamCopy("readxl/deaths.xls", path,
                                kFindFirstSharedFormula + "struct.pack_into('<H', d, p + 4, " + std::to_string(firstRow) +
                                    ")\nd[p + 8] = " + std::to_string(firstCol) + "\n" +
                                    (cutMaster ? kCutSharedFormulaAnchor : ""));
}

}  // namespace Vexilo::testing
