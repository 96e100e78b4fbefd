// A saved workbook is read back before it replaces the file it is saved over: the engine's readers
// must find its compound file and records, or its zip entries, whole. Damaged copies of files the
// engine saved are refused with a message that names the file; a refused check leaves the file that
// was there untouched and no temporary file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/facade/FileReplace.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/WorkbookFileStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::DrawingRecordsAt;
using testing::WithWorkbookStream;
using testing::WorkbookStreamOf;
using testing::ReadText;
using testing::TTempFolder;

// The bytes of a workbook of two sheets with a text and a number, saved in the format.
Bytes SavedWorkbook(TFileFormats format) {
  TXlsFile book(true);
  book.NewFile(2, 0);
  book.SetCellValue(1, 1, TCellValue::CreateString(u"Tere"), -1);
  book.SetCellValue(2, 3, TCellValue::CreateNumber(4.5), -1);
  TMemoryStream saved;
  book.SaveStream(saved, format);
  return saved.Bytes();
}

// The offset of the first record of the id in a workbook stream (that starts at from or after it).
size_t FirstRecordAt(const Bytes& stream, uint16_t id, size_t from = 0) {
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + GetUInt16At(stream, at + 2))
    if (at >= from && GetUInt16At(stream, at) == id) return at;
  return stream.size();
}

// The end of the last EOF record: what comes after it is padding.
size_t EndOfLastSection(const Bytes& stream) {
  size_t end = 0;
  for (size_t at = 0; at + 4 <= stream.size() && GetUInt16At(stream, at) != 0; at += 4 + GetUInt16At(stream, at + 2))
    end = at + 4 + GetUInt16At(stream, at + 2);
  return end;
}

// The check of the bytes as a file of the format passes ("read back"), or fails with a message that
// names the file and holds the reason expected.
void ExpectChecked(const Bytes& bytes, TFileFormats format, const std::string& expected,
                   const std::u16string& password = {}) {
  TMemoryStream stream(bytes);
  try {
    CheckSavedWorkbook(stream, format, u"raamat.xls", password);
  } catch (const EVexiloException& e) {
    const std::string message = ToUtf8(e.Message());
    EXPECT_NE(message.find("\"raamat.xls\" could not be read back"), std::string::npos) << message;
    EXPECT_NE(message.find(expected), std::string::npos) << message;
    return;
  }
  EXPECT_EQ(expected, "read back");
}

TEST(SavedFileCheck, DamagedBinaryWorkbooksAreNotReadBack) {
  const Bytes file = SavedWorkbook(TFileFormats::Xls), good = WorkbookStreamOf(file);
  const size_t end = EndOfLastSection(good), boundSheet = FirstRecordAt(good, 0x0085);
  ASSERT_LT(boundSheet, good.size());
  struct TCase {
    const char* Name;
    std::function<Bytes()> File;
    std::string Expected;  // "read back", or the reason in the message (with its place)
  } cases[] = {
      {"as saved", [&] { return WithWorkbookStream(file, good); }, "read back"},
      {"without its padding", [&] { return WithWorkbookStream(file, Bytes(good.begin(), good.begin() + int64_t(end))); }, "read back"},
      // The compound file pads a short stream with zeros, so the last section loses its whole EOF.
      {"last record cut", [&] { return WithWorkbookStream(file, Bytes(good.begin(), good.begin() + int64_t(end) - 4)); },
       " of sheet 2: the stream ends before the EOF of its last section)"},
      {"a record after the last sheet", [&] {
         Bytes stream(good.begin(), good.begin() + int64_t(end));
         testing::AppendRecord(stream, 0x0203, testing::NumberCell(0, 0, 1));
         return WithWorkbookStream(file, stream);
       }, "Error reading Excel records. File invalid (record 0x0203 at byte " + std::to_string(end) +
          " of sheet 2: a record stands where a section's BOF must start it)"},
      {"a sheet offset beside its BOF", [&] {
         Bytes stream = good;
         PutUInt32At(stream, boundSheet + 4, GetUInt32At(stream, boundSheet + 4) + 4);
         return WithWorkbookStream(file, stream);
       }, "Error reading Excel records. File invalid (record 0x0085 at byte " + std::to_string(boundSheet) +
          " of the workbook globals: it points at byte " + std::to_string(GetUInt32At(good, boundSheet + 4) + 4) +
          ", where no sheet's BOF starts)"},
      {"a record longer than the format allows", [&] {
         Bytes stream(good.begin(), good.begin() + int64_t(end) - 4);
         testing::AppendRecord(stream, 0x003C, Bytes(8225, 0));
         testing::AppendRecord(stream, 0x000A, {});
         return WithWorkbookStream(file, stream);
       }, "Error reading Excel records. File invalid (record 0x003C at byte " + std::to_string(end - 4) +
          " of sheet 2: its length of 8225 bytes is past the 8224 a record may hold)"},
      {"no workbook stream", [&] {
         TMemoryStream book;
         WriteNewOle2File(book, {{u"Book", false, good}});
         return book.Bytes();
       }, "The file format is not xls 5 or up."},
      {"no compound file", [&] { return good; }, "The file format is not xls 5 or up."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectChecked(c.File(), TFileFormats::Xls, c.Expected);
  }
}

// What the engine raises opening the bytes as a workbook ("none" when they open).
std::string OpenError(const Bytes& bytes, const std::u16string& password = {}) {
  return testing::EngineErrorOf([&] {
    TMemoryStream stream(bytes);
    TXlsFile workbook;
    workbook.GetProtection().OpenPassword = password;
    workbook.OpenStream(stream, TFileFormats::Xls);
  });
}

// The place a refusal names: the first record of the id in the stream after the first record of
// another id (after: 0 from the start), in the section named.
std::string PlaceOfFirst(const Bytes& stream, uint16_t id, uint16_t after, const char* section = "sheet 1") {
  const size_t from = after == 0 ? 0 : FirstRecordAt(stream, after) + 1;
  char place[96];
  std::snprintf(place, sizeof place, "record 0x%04X at byte %zu of %s", id, FirstRecordAt(stream, id, from), section);
  return place;
}

// The formula records (an array formula's ARRAY after its FORMULA) and the drawing records (a
// picture's shape container and its OBJ) of files the engine saved, damaged where an open refuses
// them, or saved from a damaged file whose save an open refuses: the check reads them as the open
// does and refuses the same files, naming what is wrong and the record where it is. An encrypted
// save (RC4 and XOR, each kind the writer offers) is read decrypted, with the password it was saved
// with; its bodies are damaged through the cipher: flipping a bit of an RC4 body flips the same bit
// of what it decrypts to, and XOR obfuscation turns each byte three bits to the left after the XOR,
// so bit 5 of the stored byte is bit 0 of the plain one (the records' headers are never encrypted).
TEST(SavedFileCheck, FormulaAndDrawingRecordsAreReadAsAnOpenReadsThem) {
  // The first drawing record of the type in the stream's first MSODRAWING retyped.
  const auto retype = [](uint16_t type, uint16_t newType) {
    return [=](Bytes& stream) {
      const size_t record = FirstRecordAt(stream, 0x00EC);
      const Bytes body(stream.begin() + int64_t(record) + 4,
                       stream.begin() + int64_t(record) + 4 + GetUInt16At(stream, record + 2));
      PutUInt16At(stream, record + 4 + DrawingRecordsAt(body, type).at(0) + 2, newType);
    };
  };
  // The lowest bit of the first ARRAY's first row flipped, through the save's encryption: the
  // block no longer starts at the FORMULA before it.
  const auto arrayRowFlipped = [](std::optional<TEncryptionType> encryption) {
    return [=](Bytes& stream) {
      stream[FirstRecordAt(stream, 0x0221) + 4] ^= encryption == TEncryptionType::Xor ? 0x20 : 0x01;
    };
  };
  // An ARRAY after a number instead of its FORMULA (a header, in clear in every kind).
  const auto arrayAfterNumber = [](Bytes& stream) { PutUInt16At(stream, FirstRecordAt(stream, 0x0006), 0x0203); };
  const auto none = [](Bytes&) {};
  const char* const kArrayAway = "Error reading Excel records. File invalid (%s: its block does not start at the cell of its formula)";
  const char* const kNoFormula = "Error reading Excel records. File invalid (%s: it completes no record before it)";
  const char* const kDrawing = "The file has an unsupported drawing record (%s)";
  struct TCase {
    const char* Name;
    const char* Fixture;
    bool BeforeOpen;  // the fixture damaged before it is opened and saved, else the saved file
    std::function<void(Bytes& stream)> Damage;
    uint16_t Named;        // the record the refusal names (its first in the stream after the record
    uint16_t After;        // of this id, if any); 0 read back
    const char* Expected;  // the reason, with %s for the record's place
  };
  const std::optional<TEncryptionType> kinds[] = {std::nullopt, TEncryptionType::Standard, TEncryptionType::Xor};
  for (const std::optional<TEncryptionType> encryption : kinds) {
    const TCase cases[] = {
        {"array formula as saved", "xlrd/invalid_formula.xls", false, none, 0, 0, ""},
        {"array block beside its formula", "xlrd/invalid_formula.xls", false, arrayRowFlipped(encryption), 0x0221, 0,
         kArrayAway},
        {"array after a number", "xlrd/invalid_formula.xls", false, arrayAfterNumber, 0x0221, 0, kNoFormula},
        {"picture as saved", "xlrd/picture_in_cell.xls", false, none, 0, 0, ""},
        // The shape's client anchor retyped as client data opens (the OBJ goes to it); its save
        // ends the first MSODRAWING with that client data, and the open meets the next MSODRAWING
        // where the client data's OBJ should be.
        {"saved from a picture whose anchor became client data", "xlrd/picture_in_cell.xls", true,
         retype(0xF010, 0xF011), 0x00EC, 0x00EC, kDrawing},
        {"saved from a picture whose shape record became client data", "xlrd/picture_in_cell.xls", true,
         retype(0xF00A, 0xF011), 0x00EC, 0x00EC, kDrawing},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (encryption ? encryption == TEncryptionType::Xor ? ", XOR" : ", RC4" : ""));
      const std::u16string password = encryption ? u"salasõna" : u"";
      const Bytes fixture = testing::ReadFileBytes(testing::RealFixture(c.Fixture));
      Bytes opened = WorkbookStreamOf(fixture);
      if (c.BeforeOpen) c.Damage(opened);
      TMemoryStream input(WithWorkbookStream(fixture, opened)), saved;
      TXlsFile workbook(true);
      workbook.OpenStream(input, TFileFormats::Xls);
      if (encryption) {
        workbook.GetProtection().OpenPassword = password;
        workbook.GetProtection().EncryptionType = *encryption;
      }
      workbook.SaveStream(saved, TFileFormats::Xls);
      Bytes stream = WorkbookStreamOf(saved.Bytes());
      ASSERT_EQ(FirstRecordAt(stream, 0x002F) < stream.size(), encryption.has_value());
      if (!c.BeforeOpen) c.Damage(stream);
      const Bytes file = WithWorkbookStream(saved.Bytes(), stream);
      std::string expected = "read back";
      if (c.Named != 0) {
        char reason[256];
        std::snprintf(reason, sizeof reason, c.Expected, PlaceOfFirst(stream, c.Named, c.After).c_str());
        expected = reason;
      }
      ExpectChecked(file, TFileFormats::Xls, expected, password);
      EXPECT_EQ(OpenError(file, password) == "none", c.Named == 0);
      // Checked with a password that does not open it, an encrypted save is refused at its FILEPASS.
      if (encryption && c.Named == 0)
        ExpectChecked(file, TFileFormats::Xls,
                      "Invalid password to open or create a file. (" + PlaceOfFirst(stream, 0x002F, 0, "the workbook globals") + ")",
                      u"väär");
    }
  }
}

// The records of an encrypted save as msoffcrypto-tool decrypts them, against those of the same
// workbook saved in clear (argv 2), both read with olefile: FILEPASS (which msoffcrypto-tool blanks)
// and the zero padding left out, and the fields that hold stream offsets, which the FILEPASS record
// moves (a BOUNDSHEET's first four bytes, INDEX and EXTSST), blanked; then each sheet's cells as
// xlrd reads both files. Last a line of what the file holds: its FORMULA, MSODRAWING and chart
// records.
const char* const kDecryptedAsSavedInClear = R"(import io, struct, olefile, msoffcrypto
office = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))
office.load_key(password=sys.argv[3])
decrypted = io.BytesIO()
office.decrypt(decrypted)
clear = open(sys.argv[2], 'rb').read()
def records(data):
    stream = olefile.OleFileIO(io.BytesIO(data)).openstream('Workbook').read()
    at, found = 0, []
    while at + 4 <= len(stream):
        rid, size = struct.unpack_from('<HH', stream, at)
        body = stream[at + 4:at + 4 + size]
        at += 4 + size
        if rid in (0, 0x2F):
            continue
        if rid == 0x85:
            body = body[4:]
        if rid in (0x20B, 0xFF):
            body = b''
        found.append((rid, body))
    return found
mine, theirs = records(clear), records(decrypted.getvalue())
holds = [any(rid == 0x06 for rid, _ in theirs), any(rid == 0xEC for rid, _ in theirs),
         any(rid == 0x809 and struct.unpack_from('<H', body, 2)[0] == 0x20 for rid, body in theirs)]
if mine == theirs:
    print('records as in clear')
else:
    at = next((i for i, (a, b) in enumerate(zip(mine, theirs)) if a != b), min(len(mine), len(theirs)))
    print('record %d of %d/%d differs' % (at, len(mine), len(theirs)))
def cells(data):
    try:
        book = xlrd.open_workbook(file_contents=data)
    except Exception as e:
        return 'xlrd refuses: %s' % e
    return [(s.name, [[repr(c.value) for c in s.row(r)] for r in range(s.nrows)]) for s in book.sheets()]
mine, theirs = cells(clear), cells(decrypted.getvalue())
print('cells differ' if mine != theirs else mine if isinstance(mine, str) else 'cells as in clear')
print(*holds)
)";

// The workbook as gnumeric reads it (ssconvert into its own XML), the encrypted save's (argv 1)
// against the one saved in clear (argv 2): gnumeric decrypts a file saved with the default password
// without being given one. Last a line of what gnumeric found: cells with formulas, charts, pictures.
const char* const kGnumericAsInClear = R"(import gzip, re, subprocess
def gnumeric(path):
    subprocess.run(['ssconvert', '-T', 'Gnumeric_XmlIO:sax', path, path + '.gnumeric'], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return gzip.open(path + '.gnumeric').read().decode()
theirs, mine = gnumeric(sys.argv[1]), gnumeric(sys.argv[2])
print('gnumeric reads it as saved in clear' if theirs == mine else 'gnumeric reads another workbook')
print(bool(re.search('<gnm:Cell [^>]*>=', theirs)), '<gnm:SheetObjectGraph' in theirs, '<gnm:SheetObjectImage' in theirs)
)";

// Encrypted saves of real workbooks with formulas, pictures, drawings and charts pass the read-back
// check, which reads their formula and drawing records decrypted (a refusal fails the save), and
// other programs read them decrypted as the workbook saved in clear: msoffcrypto-tool decrypts the
// RC4 save into its records, and gnumeric reads the XOR save made with the default password (the
// password a workbook whose structure alone is protected is saved with; msoffcrypto-tool does not
// decrypt XOR obfuscation). An XOR save with a password of its own passes the check too.
TEST(SavedFileCheck, EncryptedSavesOfRealWorkbooksAreReadBackDecrypted) {
  struct TCase {
    const char* Fixture;
    const char* Cells;     // as xlrd reads the decrypted file and the one saved in clear
    const char* Records;   // formulas, drawings, charts in the decrypted records
    const char* Gnumeric;  // formulas, charts, pictures as gnumeric reads the XOR save
  } cases[] = {
      {"xlrd/Formate.xls", "cells as in clear", "False True True", "False True False"},
      {"xlrd/picture_in_cell.xls", "cells as in clear", "False True False", "False False True"},
      {"xlrd/profiles.xls", "cells as in clear", "True True False", "True False False"},
      {"xlrd/ragged.xls", "cells as in clear", "False True False", "False False False"},
      {"xlrd/formula_test_names.xls", "cells as in clear", "True True False", "True False False"},
      {"xlrd/formula_test_sjmachin.xls", "cells as in clear", "True False False", "True False False"},
      // xlrd cannot read its names, saved in clear or decrypted (the fault it is kept for).
      {"xlrd/invalid_formula.xls", "xlrd refuses: 'int' object has no attribute 'text'", "True False False",
       "True False False"},
      {"readxl/deaths.xls", "cells as in clear", "True False False", "True False False"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(testing::RealFixture(c.Fixture)));
    const std::string clear = folder.File("clear.xls");
    book.Save(FromUtf8(clear));
    const auto saveEncrypted = [&](TEncryptionType encryption, const std::u16string& password) {
      const std::string encrypted = folder.File(encryption == TEncryptionType::Xor ? "xor.xls" : "rc4.xls");
      book.GetProtection().OpenPassword = password;
      book.GetProtection().EncryptionType = encryption;
      EXPECT_EQ(testing::EngineErrorOf([&] { book.Save(FromUtf8(encrypted)); }), "none");
      return encrypted;
    };
    const std::string rc4 = saveEncrypted(TEncryptionType::Standard, u"salasõna");
    EXPECT_EQ(testing::RunPython(rc4 + " " + clear + " salasõna", kDecryptedAsSavedInClear),
              "records as in clear\n" + std::string(c.Cells) + "\n" + c.Records + "\n");
    saveEncrypted(TEncryptionType::Xor, u"salasõna");
    const std::string xorDefault = saveEncrypted(TEncryptionType::Xor, std::u16string(kDefaultOpenPassword));
    EXPECT_EQ(testing::RunPython(xorDefault + " " + clear, kGnumericAsInClear),
              "gnumeric reads it as saved in clear\n" + std::string(c.Gnumeric) + "\n");
  }
}

TEST(SavedFileCheck, DamagedPackagesAreNotReadBack) {
  const Bytes good = SavedWorkbook(TFileFormats::Xlsx);
  // The data of the first entry: its local header is at 0.
  const size_t dataStart = 30 + GetUInt16At(good, 26) + GetUInt16At(good, 28);
  const auto renamed = [&] {
    // Both headers of the content types part name another part.
    const std::string name = "[Content_Types].xml";
    Bytes bytes = good;
    int32_t found = 0;
    for (size_t at = 0; at + name.size() <= bytes.size(); ++at)
      if (std::equal(name.begin(), name.end(), bytes.begin() + int64_t(at))) bytes[at + 1] = 'X', ++found;
    EXPECT_EQ(found, 2);
    return bytes;
  };
  struct TCase {
    const char* Name;
    std::function<Bytes()> File;
    const char* Expected;
  } cases[] = {
      {"as saved", [&] { return good; }, "read back"},
      {"cut before its directory", [&] { return Bytes(good.begin(), good.end() - 30); }, "Invalid zip file"},
      {"a byte of a part changed", [&] {
         Bytes bytes = good;
         bytes[dataStart + 2] ^= 0x55;
         return bytes;
       }, "zip"},
      {"no content types", renamed, "Invalid zip file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectChecked(c.File(), TFileFormats::Xlsx, c.Expected);
  }
}

// The local headers of a package's entries, in the order written (which is the directory's).
std::vector<size_t> LocalHeaders(const Bytes& package) {
  std::vector<size_t> headers;
  for (size_t at = 0; at + 30 <= package.size(); at += 30 + GetUInt16At(package, at + 26) + GetUInt16At(package, at + 28) +
                                                      GetUInt32At(package, at + 18)) {
    if (GetUInt32At(package, at) != 0x04034B50) break;
    headers.push_back(at);
  }
  return headers;
}

// A package's entries are inflated side by side when the saved bytes are in memory and one after
// the other when they are not: each damaged entry is found either way, and with two damaged
// entries the fault reported is the first one's, whichever thread met which entry first.
TEST(SavedFileCheck, EveryDamagedEntryIsFoundAndTheFirstFaultReported) {
  const Bytes good = SavedWorkbook(TFileFormats::Xlsx);
  const std::vector<size_t> headers = LocalHeaders(good);
  ASSERT_GE(headers.size(), 6u);
  const auto dataDamaged = [&](Bytes& bytes, size_t entry) {
    const size_t at = headers[entry];
    const size_t data = at + 30 + GetUInt16At(bytes, at + 26) + GetUInt16At(bytes, at + 28);
    bytes[data + GetUInt32At(bytes, at + 18) / 2] ^= 0x55;
  };
  const auto headerDamaged = [&](Bytes& bytes, size_t entry) { bytes[headers[entry]] = 'X'; };
  const auto messageOf = [](const Bytes& bytes, bool inMemory) {
    TMemoryStream held(bytes);
    TReadOnlyMemoryStream streamed(bytes.data(), int64_t(bytes.size()));
    try {
      CheckSavedWorkbook(inMemory ? static_cast<TStream&>(held) : static_cast<TStream&>(streamed), TFileFormats::Xlsx,
                         u"raamat.xlsx");
    } catch (const EVexiloException& e) {
      return ToUtf8(e.Message());
    }
    return std::string("read back");
  };
  // Each names the entry and what is wrong with it.
  const std::string badData = "(Invalid zip file. (/", badHeader = "(Invalid local header in the zip file. (/";
  for (size_t entry = 0; entry < headers.size(); ++entry) {
    SCOPED_TRACE(entry);
    Bytes one = good;
    dataDamaged(one, entry);
    Bytes two = good;
    headerDamaged(two, entry);
    if (entry + 1 < headers.size()) dataDamaged(two, headers.size() - 1);
    for (const bool inMemory : {true, false}) {
      EXPECT_NE(messageOf(one, inMemory).find(badData), std::string::npos) << messageOf(one, inMemory);
      EXPECT_NE(messageOf(two, inMemory).find(badHeader), std::string::npos) << messageOf(two, inMemory);
    }
  }
  EXPECT_EQ(messageOf(good, true), "read back");
  EXPECT_EQ(messageOf(good, false), "read back");
}

// A saved file is read back as it lies on the disk: a package (or any file but a compound file)
// mapped whole, so that its entries are checked side by side, a compound file in blocks as an open
// reads it; either way the stream reads the file's bytes, and an empty file reads as empty.
TEST(SavedFileCheck, ASavedFileIsReadBackWithItsOwnBytes) {
  TTempFolder folder;
  struct TCase {
    const char* Name;
    Bytes Content;
    bool HeldWhole;
  };
  const TCase cases[] = {
      {"book.xlsx", SavedWorkbook(TFileFormats::Xlsx), true},
      {"book.xls", SavedWorkbook(TFileFormats::Xls), false},
      {"book.csv", {'a', ',', '1', '\n'}, true},
      {"empty.xlsx", {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder.File(c.Name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.Content.data()),
                                                std::streamsize(c.Content.size()));
    const std::unique_ptr<TStream> stream = OpenSavedFileStream(FromUtf8(path));
    EXPECT_EQ(!stream->HeldBytes().empty(), c.HeldWhole);
    if (c.HeldWhole) {
      EXPECT_TRUE(std::equal(c.Content.begin(), c.Content.end(), stream->HeldBytes().begin()));
    }
    Bytes read(c.Content.size() + 1);
    stream->SetPosition(0);
    EXPECT_EQ(stream->Read(read.data(), int64_t(read.size())), int64_t(c.Content.size()));
    read.pop_back();
    EXPECT_EQ(read, c.Content);
  }
  EXPECT_THROW(OpenSavedFileStream(FromUtf8(folder.File("missing.xlsx"))), EFileOpenError);
}

// A check that fails leaves the file that was there and no temporary file; the check reads the
// bytes that were written, in the target's folder.
TEST(SavedFileCheck, AFailedCheckLeavesTheTargetUntouched) {
  TTempFolder folder;
  const std::string target = folder.File("book.xls");
  std::ofstream(target) << "precious";
  const Bytes bytes = {1, 2, 3, 4, 5};
  std::string seen;
  EXPECT_THROW(WriteFileReplacing(FromUtf8(target), bytes, true, [&](const std::string& written) {
                 seen = ReadText(written);
                 EXPECT_EQ(std::filesystem::path(written).parent_path(), std::filesystem::path(target).parent_path());
                 throw EVexiloException(u"not read back");
               }),
               EVexiloException);
  EXPECT_EQ(seen, std::string("\1\2\3\4\5"));
  EXPECT_EQ(ReadText(target), "precious");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"book.xls"});
  // A check that passes lets the file take the target's place.
  WriteFileReplacing(FromUtf8(target), bytes, true, [](const std::string&) {});
  EXPECT_EQ(ReadText(target), std::string("\1\2\3\4\5"));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"book.xls"});
}

// A folder moved away while a file is saved into it: the save fails and names the file, the file
// that was there stays as it was in the folder's new place, and the temporary file is gone from it
// too (the save removes it through the folder it holds open, not by its old path).
TEST(SavedFileCheck, AFolderMovedDuringTheSaveKeepsItsFileAndNoTemporaryFile) {
  for (const bool replacing : {true, false}) {
    SCOPED_TRACE(replacing ? "over a file" : "a new file");
    TTempFolder folder;
    std::filesystem::create_directory(folder.File("data"));
    const std::string target = folder.File("data/book.xls");
    if (replacing) std::ofstream(target) << "precious";
    try {
      WriteFileReplacing(FromUtf8(target), Bytes(200000, 7), replacing, [&](const std::string&) {
        std::filesystem::rename(folder.File("data"), folder.File("moved"));
      });
      ADD_FAILURE() << "the save went through";
    } catch (const EFileCreateError& e) {
      const std::string message = ToUtf8(e.Message());
      EXPECT_NE(message.find("data/book.xls\""), std::string::npos) << message;
      EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("moved")))
      left.push_back(entry.path().filename());
    EXPECT_EQ(left, replacing ? std::vector<std::string>{"book.xls"} : std::vector<std::string>{});
    if (replacing) {
      EXPECT_EQ(ReadText(folder.File("moved/book.xls")), "precious");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("data")));
  }
}

// A workbook with a picture on its sheet and one in its header, saved: its picture store
// (MSODRAWINGGROUP), the sheet's drawing (MSODRAWING) and the header's (HFPicture).
Bytes WorkbookWithPictures(const TTempFolder& folder) {
  const std::string png = folder.File("red.png");
  testing::RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (6, 4), 'red').save('" + png +
                      "')\"");
  const Bytes red = testing::ReadFileBytes(png);
  TXlsFile book(true);
  book.NewFile(1, 0);
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = 2, anchor.Col1 = 1, anchor.Row2 = 4, anchor.Col2 = 2;
  book.AddImage(red, TXlsImgType::Png, CreateImageProperties(anchor, u""));
  IHeaderOrFooterImageProperties header = CreateHeaderOrFooterImageProperties();
  header->SetAnchor(InitObjectExtent(100, 50));
  book.SetHeaderFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderLeft, red, TXlsImgType::Png,
                            header);
  TMemoryStream saved;
  book.SaveStream(saved, TFileFormats::Xls);
  return saved.Bytes();
}

// Drawing and picture records damaged in their drawing data (a record length, a record header, the
// body cut or grown) open or are refused as they come; a save over the damaged file then either
// fails with an engine error and leaves the file as it was, or writes a file that the engine and
// xlrd open again.
TEST(SavedFileCheck, DamagedDrawingRecordsSaveWholeOrNotAtAll) {
  TTempFolder folder;
  const Bytes file = WorkbookWithPictures(folder);
  const std::vector<std::pair<int32_t, Bytes>> records = testing::SplitRecords(WorkbookStreamOf(file));
  // Where the drawing data starts in each body: HFPicture has 14 bytes of frame and flags first.
  const auto dataStart = [](int32_t id) { return id == 0x0866 ? size_t(14) : size_t(0); };
  struct TDamage {
    const char* Name;
    std::function<void(Bytes& body, size_t data)> Apply;
  } damages[] = {
      {"first length + 1", [](Bytes& b, size_t d) { PutUInt32At(b, d + 4, GetUInt32At(b, d + 4) + 1); }},
      {"first length - 1", [](Bytes& b, size_t d) { PutUInt32At(b, d + 4, GetUInt32At(b, d + 4) - 1); }},
      {"first length huge", [](Bytes& b, size_t d) { PutUInt32At(b, d + 4, 0x7FFFFFF0); }},
      {"first record not a container", [](Bytes& b, size_t d) { b[d] &= 0xF0; }},
      {"second length + 8", [](Bytes& b, size_t d) { PutUInt32At(b, d + 12, GetUInt32At(b, d + 12) + 8); }},
      {"body cut by 3", [](Bytes& b, size_t) { b.resize(b.size() - 3); }},
      {"body grown by 5", [](Bytes& b, size_t) { b.insert(b.end(), 5, 0x11); }},
  };
  std::vector<std::string> saved;
  int32_t refusedOnSave = 0;
  for (size_t r = 0; r < records.size(); ++r) {
    const int32_t id = records[r].first;
    if (id != 0x00EB && id != 0x00EC && id != 0x0866) continue;
    if (records[r].second.size() < dataStart(id) + 16) continue;
    for (const TDamage& damage : damages) {
      SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(r) + ": " + damage.Name);
      std::vector<std::pair<int32_t, Bytes>> changed = records;
      damage.Apply(changed[r].second, dataStart(id));
      Bytes stream;
      for (const auto& [recordId, body] : changed) testing::AppendRecord(stream, uint16_t(recordId), body);
      const Bytes damaged = WithWorkbookStream(file, stream);
      TXlsFile book(true);
      try {
        TMemoryStream source(damaged);
        book.OpenStream(source, TFileFormats::Automatic, u'\t', 1, 1, {}, {}, {}, true);
      } catch (const EVexiloException&) {
        continue;  // refused on open: nothing to save
      }
      const std::string target = folder.File("damaged-" + std::to_string(saved.size() + size_t(refusedOnSave)) + ".xls");
      testing::WriteFileBytes(target, damaged);
      try {
        book.Save(FromUtf8(target));
      } catch (const EVexiloException&) {
        ++refusedOnSave;
        EXPECT_EQ(testing::ReadFileBytes(target), damaged) << "the file saved over is untouched";
        continue;
      }
      TXlsFile reopened;
      EXPECT_NO_THROW(reopened.Open(FromUtf8(target)));
      saved.push_back(target);
    }
  }
  ASSERT_FALSE(saved.empty());
  // xlrd opens every file that was saved.
  std::string names, expected;
  for (const std::string& path : saved) names += path + "\n", expected += "ok\n";
  const std::string list = folder.File("saved.txt");
  std::ofstream(list) << names;
  EXPECT_EQ(testing::RunPython(list, "for path in open(sys.argv[1]).read().split():\n"
                                     "    try:\n"
                                     "        xlrd.open_workbook(path, formatting_info=True)\n"
                                     "        print('ok')\n"
                                     "    except Exception as e:\n"
                                     "        print(path, e)"),
            expected);
}

}  // namespace
}  // namespace Vexilo
