#pragma once
// Helpers of the Open XML reader tests: small packages built in memory, the real workbooks of
// tests/data/real, error codes of what an action raises, and Python with openpyxl as the reference.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/colors/ExcelColor.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "support/PeerProgram.h"

namespace Vexilo::testing {

// A zip of the given entries (zip names, without a leading "/").
inline TBytes ZipOf(const std::map<std::string, std::string>& entries) {
  TMemoryStream stream;
  TZippyWriter zip;
  zip.Open(stream);
  for (const auto& [name, data] : entries) {
    TStream& entry = zip.AddEntryUndated(FromUtf8(name), TZippyWriter::kMethodByName);
    WriteStreamBuffer(entry, data.data(), int64_t(data.size()));
  }
  zip.Close();
  return stream.Bytes();
}

// The entries of a zip by name.
inline std::map<std::string, std::string> ZipEntries(const TBytes& zipBytes) {
  TMemoryStream stream(zipBytes);
  TZippyReader zip;
  zip.Open(stream);
  std::map<std::string, std::string> entries;
  for (int32_t i = 0; i < zip.Entries().Count(); ++i) {
    const TZipFileInfo& info = zip.Entries().GetItem(i);
    auto entry = zip.OpenEntryStream(info);
    std::string data(info.UncompressedSize, '\0');
    if (!data.empty()) entry->Read(data.data(), int64_t(data.size()));
    entries[ToUtf8(info.Name)] = std::move(data);
  }
  return entries;
}

inline const std::string kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook package: the workbook part at xl/workbook.xml and the given parts of the workbook,
// each related to it by the type given (the short name after ".../relationships/").
struct TTestPart {
  std::string Name;  // zip name
  std::string Type;  // empty: not related to the workbook
  std::string Xml;
};
inline TBytes WorkbookPackage(const std::vector<TTestPart>& parts, const std::string& workbookType =
                                  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml") {
  std::map<std::string, std::string> entries;
  entries["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + workbookType + "\"/></Types>";
  entries["_rels/.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNs + "\"><sheets/></workbook>";
  std::string rels = "<Relationships xmlns=\"" + kRelsNs + "\">";
  int id = 1;
  for (const TTestPart& part : parts) {
    entries[part.Name] = part.Xml;
    if (part.Type.empty()) continue;
    std::string target = part.Name.starts_with("xl/") ? part.Name.substr(3) : "/" + part.Name;
    rels += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + kRelTypes + part.Type + "\" Target=\"" +
            target + "\"/>";
  }
  entries["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  return ZipOf(entries);
}

// A package of one sheet "A" whose worksheet element holds the children given, with the sheet's
// relationships (Relationship elements), more parts (by name without the leading "/") and more
// content types (Default and Override elements).
inline std::map<std::string, std::string> SheetPackage(const std::string& sheetChildren, const std::string& sheetRelationships,
                                                const std::map<std::string, std::string>& parts = {},
                                                const std::string& types = "") {
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  std::map<std::string, std::string> entries = parts;
  entries["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>" + types + "</Types>";
  entries["_rels/.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + r +
                               "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  entries["xl/_rels/workbook.xml.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                          kRelTypes + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  entries["xl/worksheets/sheet1.xml"] =
      "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + r + "\">" + sheetChildren + "</worksheet>";
  entries["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"" + kRelsNs + "\">" + sheetRelationships + "</Relationships>";
  return entries;
}

// A package of one sheet "A" whose drawing part is the XML given, with the drawing's relationships
// (Relationship elements) and more parts (by name without the leading "/", with their overrides).
inline std::map<std::string, std::string> DrawingPackage(const std::string& drawing, const std::string& drawingRelationships,
                                                  const std::map<std::string, std::string>& parts = {},
                                                  const std::string& overrides = "") {
  std::map<std::string, std::string> entries = SheetPackage(
      "<sheetData/><drawing r:id=\"rIdD\"/>",
      "<Relationship Id=\"rIdD\" Type=\"" + kRelTypes + "drawing\" Target=\"../drawings/drawing1.xml\"/>", parts,
      "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>"
      "<Override PartName=\"/xl/drawings/drawing1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>" + overrides);
  entries["xl/drawings/drawing1.xml"] = drawing;
  entries["xl/drawings/_rels/drawing1.xml.rels"] =
      "<Relationships xmlns=\"" + kRelsNs + "\">" + drawingRelationships + "</Relationships>";
  return entries;
}

// A reader over a package held in memory (the bytes live as long as the reader).
struct TPackageUnderTest {
  explicit TPackageUnderTest(TBytes bytes, uint8_t errorActions = TOpenXmlReader::kMissingPartIsError,
                             bool ignoreMissing = false)
      : Stream(std::move(bytes)), Reader(Stream, true, u"test.xlsx", errorActions, ignoreMissing) {}
  TMemoryStream Stream;
  TOpenXmlReader Reader;
};

// A reader over a bare XML text, standing on its first tag.
struct TXmlUnderTest {
  explicit TXmlUnderTest(const std::string& xml) : Stream(TBytes(xml.begin(), xml.end())) {
    Reader = TOpenXmlReader::CreateForXml(Stream);
    Reader->NextTag();
  }
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
};

// The XlsErr code an action raises, the VxlErr code as 1000 + code, or -1 for none.
inline int32_t ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVexiloXlsAdapterException& e) {
    return e.ErrorCode();
  } catch (const EVexiloCoreException& e) {
    return 1000 + e.ErrorCode();
  }
  return -1;
}

// Cells of a sheet part: a text written inline, a number, a formula with its stored result.
inline std::string InlineTextCell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
inline std::string NumberCell(const std::string& ref, const std::string& value) {
  return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}
inline std::string FormulaCell(const std::string& ref, const std::string& formula, const std::string& value) {
  return "<c r=\"" + ref + "\"><f>" + formula + "</f><v>" + value + "</v></c>";
}

inline TBytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every .xlsx and .xlsm of the real workbooks (tests/data/real), in name order.
inline std::vector<std::filesystem::path> RealPackages() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VEXILO_FIXTURES_DIR) + "/real")) {
    const auto ext = entry.path().extension();
    if (ext == ".xlsx" || ext == ".xlsm") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Our side of a comparison over the real packages that are no encrypted ones: "== path" and then
// what read gives, for each; the packages read are appended for the reference script.
inline std::string ReadRealPackages(std::vector<std::filesystem::path>& packages,
                                    const std::function<std::string(TOpenXmlReader&)>& read) {
  std::string out;
  for (const auto& path : RealPackages()) {
    TMemoryStream stream(FileBytes(path));
    TOpenXmlReader reader(stream, true, FromUtf8(path.filename().string()));
    if (reader.NotAPackage()) continue;
    packages.push_back(path);
    out += "== " + path.string() + "\n" + read(reader);
  }
  return out;
}

// Runs a Python script with openpyxl over files (sys.argv[1:]) in one process; its output, or
// "ERROR" and the output when the script fails.
inline std::string RunOpenpyxl(const std::vector<std::filesystem::path>& files, const std::string& script) {
  const std::string code = testing::ProcessTempName("vexilo_xlsx_") + ".py";
  std::ofstream(code) << "import sys, re, openpyxl\n" << script << "\n";
  std::string command = "/usr/bin/python3 " + code;
  for (const auto& file : files) command += " '" + file.string() + "'";
  const std::string output = testing::RunCommand(command + " 2>&1");
  std::remove(code.c_str());
  return output;
}

// A colour as the reference scripts print it: "rgb:AARRGGBB", "theme:N", "idx:N" (the file's
// index), "auto" or "none", then the tint when it is not 0.
inline std::string ColorText(const TExcelColor& color, bool absent = false) {
  if (absent) return "none";
  char text[32];
  switch (color.Kind) {
    case TColorType::RGB: std::snprintf(text, sizeof text, "rgb:%08X", color.RgbValue.Argb); break;
    case TColorType::Theme: std::snprintf(text, sizeof text, "theme:%d", color.ThemeValue); break;
    case TColorType::Indexed: std::snprintf(text, sizeof text, "idx:%d", color.IndexValue + 7); break;
    default:
      // An index past the palette reads as the automatic colour it names, shown by that index.
      if (color.AutomaticKindValue != 0)
        std::snprintf(text, sizeof text, "idx:%d", AutomaticColorToBiffIndex(color.AutomaticKindValue, 0));
      else std::snprintf(text, sizeof text, "auto");
  }
  std::string out = text;
  if (color.Tint != 0) {
    std::snprintf(text, sizeof text, "~%.6g", color.Tint);
    out += text;
  }
  return out;
}

// The Python side of ColorText, for an openpyxl Color or None.
inline const std::string kPyColorText = R"(
def color_text(c):
    if c is None: return 'none'
    if c.type == 'rgb': out = 'rgb:' + c.rgb.upper()
    elif c.type == 'theme': out = 'theme:%d' % c.theme
    elif c.type == 'indexed': out = 'idx:%d' % c.indexed
    else: out = 'auto'
    if c.tint: out += '~%.6g' % c.tint
    return out
)";

}  // namespace Vexilo::testing
