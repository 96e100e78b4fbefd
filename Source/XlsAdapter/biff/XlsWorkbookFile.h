#pragma once
// Opening and saving a binary workbook: the BIFF8 stream of a compound file read into the workbook
// container through the record loader, and the container written into a new compound file that
// keeps every other stream of a template file (the file it was opened from), encrypted when a
// password is set.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/biff/TextEncoding.h"
#include "XlsAdapter/crypto/EncryptionData.h"

namespace Vexilo {

class TEncryptionEngine;
class TSaveData;
class TStream;
struct TXlsCellRange;
class TWorkbook;
class TWorkbookGlobals;

// The encryption kinds a save can ask for.
enum class TXlsEncryptionType : int32_t { Xor = 0, Rc4 = 1 };

// Reads the "Workbook" stream (or a "Book" stream holding BIFF8 or Excel 95 records) of the
// compound file into the workbook. The encryption data carries the password and password event for
// encrypted files; an Excel 95 file's texts are read in the encoding given, else in its code page.
// Every failure is an engine error (a damaged file is XlsErr 4 also where a record meets a field
// that is not there).
void LoadXlsWorkbook(TStream& file, TWorkbook& workbook, std::unique_ptr<TEncryptionData> encryptionData = nullptr,
                     std::optional<TTextEncoding> excel95Encoding = std::nullopt);

// Reads back the record structure of a saved binary workbook as a reader meets it: a compound
// file whose "Workbook" stream is whole records of at most 8224 bytes, starting with a BOF and
// ending with the EOF that closes it (zeros may pad it), whose BOUNDSHEET records point at the BOFs
// of the sheets. XlsErr 7 without the stream, XlsErr 4 for any other fault of the structure. The
// formula and drawing records are read as an open reads them (TSavedXlsContentCheck), refused with
// the open's error and the record's place; other bodies are not interpreted. An encrypted stream's
// are decrypted with the password it was saved with (headers, BOF and INTERFACEHDR bodies and sheet
// offsets are never encrypted); XlsErr 52 when that password does not open it.
void CheckXlsFileStructure(TStream& file, std::u16string_view password = {});

// Reads a Pocket Excel stream into the workbook; false (nothing read) when the stream does not start
// as one. A damaged stream raises the engine's errors.
bool LoadPxlWorkbook(TStream& file, TWorkbook& workbook);
// Writes the workbook as a Pocket Excel stream.
void SavePxlWorkbook(TWorkbook& workbook, TStream& target);

// The engine a save encrypts with: none without a password, unless the workbook structure carries a
// password (then the default password, so the file opens without one). XlsErr 53 above 15
// characters; XlsErr 54 for an encryption type other than XOR or RC4.
std::unique_ptr<TEncryptionEngine> CreateSaveEngine(std::u16string_view password, int32_t encryptionType,
                                                    const TWorkbookGlobals& globals);

// Writes the workbook as the "Workbook" stream of a new compound file made from the template's other
// streams; prepared: what the caller made ready for the save (records built in place of some read).
void SaveXlsWorkbook(TWorkbook& workbook, TStream& templateFile, TStream& target, std::u16string_view password = {},
                     int32_t encryptionType = int32_t(TXlsEncryptionType::Rc4), const TSaveData* prepared = nullptr);

// Writes a block of one sheet (0-based block and sheet) as the "Workbook" stream of a new compound
// file made from the template's other streams: the globals and that sheet alone, holding the cells,
// merged blocks, rules, validations and hyperlinks inside the block (the form a copied block takes
// on the clipboard). Never encrypted. XlsErr 34 for a sheet outside the workbook.
void SaveXlsRange(TWorkbook& workbook, TStream& templateFile, TStream& target, const TXlsCellRange& range,
                  int32_t sheetIndex);

// The deterministic dump of a workbook, whose bytes depend only on the workbook's content, for
// comparing two workbooks: an ASCII header; each stream of the template's compound file that a save
// keeps (full paths in ordinal order, each after "*VXL" + path + "*"; property sets and the VBA
// project's "PROJECT" left out, as they change with every save); "*VXLWORKBOOK*"; then the
// workbook's BIFF8 records without a compound file around them, shared strings sorted and the
// records whose bits are set in excludedRecords left out (1 WRITEACCESS, 2 SELECTION, 4 WINDOW1,
// 8 BOF). Nothing is encrypted. An empty template writes no streams.
void SaveXlsRepeatable(TWorkbook& workbook, const std::vector<uint8_t>& templateFile, TStream& target,
                       uint8_t excludedRecords);

}  // namespace Vexilo
