// Real workbooks with drawings: the drawing group is read into its record tree and a saved file
// carries the same MSODRAWINGGROUP and CONTINUE records (as olefile reads them); each sheet's
// MSODRAWING records, read into the record model with their OBJ and TXO records kept as client
// data, are written back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TSheetDrawing;
using testing::TTempFolder;

// The drawing-group records of the workbook stream (MSODRAWINGGROUP and the CONTINUE records after
// it), header and body in hex, one record a line; and the number of those records.
const std::string kDrawingGroupRecords = kXlsRecordsImport + R"(
group = [r for r in xls.records(sys.argv[1]) if r.sheet == 0 and r.of == 0xEB]
for r in group:
    print((struct.pack('<HH', r.id, len(r.body)) + r.body).hex())
print(len(group), 'records')
)";

TEST(DrawingRoundTrip, SavedWorkbooksKeepTheirDrawingGroupRecordsByteForByte) {
  for (const std::string& path : testing::WorkbooksWithDrawings()) {
    SCOPED_TRACE(path);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    const TDrawingGroup& group = book.Workbook().Globals().DrawingGroup;
    ASSERT_NE(group.Container(), nullptr) << "the drawing group is read into its tree";
    EXPECT_EQ(group.Container()->Id, 0xF000);
    EXPECT_GT(group.Container()->Children.GetCount(), 0);
    const std::string saved = folder.File("saved.xls");
    book.Save(FromUtf8(saved));
    const std::string original = RunPython(path, kDrawingGroupRecords);
    EXPECT_EQ(original.find("0 records"), std::string::npos);
    EXPECT_EQ(RunPython(saved, kDrawingGroupRecords), original);
  }
}

// The drawings of a record stream: each one's records as read, and as the record model writes them.
struct TDrawingBytes {
  Bytes Original, Written;
  int64_t SizeQuery = 0;
  int32_t ClientData = 0;
  std::vector<std::u16string> Names;  // the shapes' names
};

std::vector<TDrawingBytes> SheetDrawings(const Bytes& stream) {
  std::vector<TDrawingBytes> drawings;
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  while (!loader.Eof()) {
    const int64_t start = loader.HeaderOffset();
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
    if (record->GetId() != 0x00EC) continue;
    TSheetDrawing drawing;
    drawing.Load(loader, std::move(record));
    const int64_t end = loader.Eof() ? int64_t(stream.size()) : loader.HeaderOffset();
    TDrawingBytes bytes;
    bytes.Original.assign(stream.begin() + start, stream.begin() + end);
    bytes.Written = drawing.Write(&bytes.SizeQuery);
    bytes.ClientData = drawing.DwgCache.ObjCache->Count();
    for (int32_t i = 0; i < drawing.DwgCache.AnchorCache->Count(); ++i) {
      const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(drawing.DwgCache.AnchorCache->GetItem(i)->Parent);
      if (shape && shape->OPT) bytes.Names.push_back(shape->OPT->GetShapeName());
    }
    drawings.push_back(std::move(bytes));
  }
  return drawings;
}

// Encrypted saves write the drawing group piece by piece through the stream's cipher: decrypted,
// the records are those of the source.
TEST(DrawingRoundTrip, EncryptedSavesKeepTheDrawingGroupRecords) {
  const std::string source = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/pictures.xls";
  const std::string original = RunPython(source, kDrawingGroupRecords);
  for (const TEncryptionType type : {TEncryptionType::Standard, TEncryptionType::Xor}) {
    SCOPED_TRACE(int(type));
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    book.GetProtection().OpenPassword = u"secret";
    book.GetProtection().EncryptionType = type;
    const std::string encrypted = folder.File("encrypted.xls");
    book.Save(FromUtf8(encrypted));
    if (type == TEncryptionType::Standard) {
      // msoffcrypto-tool decrypts it; the records are read from the decrypted stream.
      const std::string decrypt = std::string("import io, msoffcrypto\n") +
                                  "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
                                  "f.load_key(password='secret')\n"
                                  "f.decrypt(open(sys.argv[1] + '.plain.xls', 'wb'))\n";
      RunPython(encrypted, decrypt);
      EXPECT_EQ(RunPython(encrypted + ".plain.xls", kDrawingGroupRecords), original);
    }
    TXlsFile reopened(true);
    reopened.GetProtection().OpenPassword = u"secret";
    reopened.Open(FromUtf8(encrypted));
    const std::string plain = folder.File("plain.xls");
    reopened.GetProtection().OpenPassword = u"";
    reopened.Save(FromUtf8(plain));
    EXPECT_EQ(RunPython(plain, kDrawingGroupRecords), original);
  }
}

TEST(DrawingRoundTrip, SheetDrawingsReadIntoTheRecordModelWriteTheSameRecords) {
  int32_t drawings = 0, clientData = 0;
  for (const std::string& path : testing::WorkbooksWithDrawings()) {
    SCOPED_TRACE(path);
    for (const TDrawingBytes& drawing : SheetDrawings(testing::WorkbookStreamOf(path))) {
      EXPECT_EQ(drawing.SizeQuery, int64_t(drawing.Written.size())) << "the size query agrees with the write";
      ++drawings;
      clientData += drawing.ClientData;
      // objects.xls: its writer gives some array properties the length of their elements without
      // the array's header; they are written with the whole length (below).
      if (path.ends_with("objects.xls")) continue;
      EXPECT_EQ(drawing.Written, drawing.Original);
    }
  }
  EXPECT_GE(drawings, 15);
  EXPECT_GE(clientData, 15) << "OBJ and TXO records travel as client data";
}

TEST(DrawingRoundTrip, ArrayPropertiesWithShortLengthsAreReadByTheirHeadersAndWrittenWhole) {
  const std::vector<TDrawingBytes> drawings =
      SheetDrawings(testing::WorkbookStreamOf(std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls"));
  ASSERT_FALSE(drawings.empty());
  const TDrawingBytes& sheet = drawings.front();
  // The text box's name follows its arrays: it reads right only when their lengths are.
  EXPECT_NE(std::find(sheet.Names.begin(), sheet.Names.end(), u"TextBox 2"), sheet.Names.end());
  EXPECT_NE(sheet.Written, sheet.Original);
  const std::vector<TDrawingBytes> again = SheetDrawings(sheet.Written);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Written, sheet.Written) << "written whole, the drawing reads and writes the same";
  EXPECT_EQ(again[0].Names, sheet.Names);
  EXPECT_EQ(again[0].ClientData, sheet.ClientData);
}

}  // namespace
}  // namespace Vexilo
