#pragma once
// Helpers of the Open XML writer tests: saving a workbook into bytes or a file, the parts of a saved
// package, and what the independent tools (python3-openpyxl, xmllint, unzip) say about a file.

#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "support/PeerProgram.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo::Testing {

inline constexpr std::u16string_view kFragmentPart = u"/xl/test.xml";

// The text of one part written by body inside a root element "r", without the declaration and root.
inline std::string WriteFragment(const std::function<void(TOpenXmlWriter&)>& body, bool standardIds = false) {
  TMemoryStream stream;
  {
    TOpenXmlWriter writer(stream, standardIds);
    writer.CreatePart(kFragmentPart, u"application/xml");
    writer.WriteStartDocument("r", false);
    body(writer);
    writer.WriteEndDocument();
    writer.Close();
  }
  TPackageReader reader(stream);
  auto part = reader.OpenPart(kFragmentPart);
  std::string text(size_t(part->Stream().GetSize()), '\0');
  part->Stream().Read(text.data(), int64_t(text.size()));
  const size_t start = text.find('>', text.find("<r ")) + 1;
  const size_t end = text.rfind("</r>");
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

inline TBytes SaveXlsxBytes(TWorkbook& workbook, bool macroEnabled = false, bool standardIds = false) {
  TMemoryStream stream;
  SaveXlsxWorkbook(workbook, stream, macroEnabled, false, standardIds);
  return stream.Bytes();
}

// The workbook object opened from bytes of any format (failures are engine errors), and its bytes
// saved in a format.
inline std::unique_ptr<TXlsFile> OpenedXlsFile(const TBytes& bytes) {
  auto workbook = std::make_unique<TXlsFile>();
  TMemoryStream stream(bytes);
  workbook->OpenStream(stream, TFileFormats::Automatic);
  return workbook;
}

// Inserts two whole rows above the first row of the active sheet, copying nothing into them.
inline void InsertTwoRowsOnTop(TXlsFile& book) {
  book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                          TRangeCopyMode::CopyNone);
}

inline TBytes SavedXlsFile(TXlsFile& workbook, TFileFormats format) {
  TMemoryStream stream;
  workbook.SaveStream(stream, format);
  return stream.Bytes();
}

inline std::filesystem::path XlsxTempFolder() {
  const auto dir = std::filesystem::temp_directory_path() / ("vexilo_xlsx_tests_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::filesystem::path WriteBytesFile(const std::string& name, const TBytes& bytes) {
  const auto path = XlsxTempFolder() / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

inline TBytes ReadBytesFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines openpyxl_dump.py prints for the file.
inline std::set<std::string> OpenpyxlFacts(const std::filesystem::path& path) {
  const std::string output =
      testing::RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/openpyxl_dump.py '" + path.string() + "' 2>&1");
  std::set<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A package's entries unpacked by one run of unzip into a folder of their own; the folder goes with
// the object. A test checks dozens of packages of many parts each, so a run of unzip per part made
// most of its time.
class TUnpackedPackage {
 public:
  explicit TUnpackedPackage(const std::filesystem::path& path)
      : folder_(testing::ProcessTempName("vexilo_unpacked_")) {
    names_ = testing::RunCommandOutput("unzip -Z1 '" + path.string() + "' 2>/dev/null").Text;
    testing::RunCommandOutput("unzip -qq -o '" + path.string() + "' -d '" + folder_.string() + "' >/dev/null 2>&1");
  }
  ~TUnpackedPackage() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TUnpackedPackage(const TUnpackedPackage&) = delete;
  TUnpackedPackage& operator=(const TUnpackedPackage&) = delete;

  // The entry names as the archive lists them (folders included), in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    std::istringstream in(names_);
    for (std::string name; std::getline(in, name);)
      if (!name.empty()) names.push_back(name);
    return names;
  }
  // Where an entry lies unpacked.
  std::filesystem::path File(const std::string& name) const { return folder_ / name; }
  // An entry's bytes as text ("" for a folder).
  std::string Text(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path folder_;
  std::string names_;
};

// Every part of the package as text, by part name without the leading "/".
inline std::map<std::string, std::string> PackageParts(const std::filesystem::path& path) {
  const TUnpackedPackage package(path);
  std::map<std::string, std::string> parts;
  for (const std::string& name : package.Names()) parts[name] = package.Text(name);
  return parts;
}

// "" when unzip -t passes and every XML part is well-formed, namespaces included, else what failed.
inline std::string PackageProblems(const std::filesystem::path& path) {
  const testing::TCommandOutput test = testing::RunCommandOutput("unzip -tq '" + path.string() + "' 2>&1");
  if (!test.Succeeded()) return "unzip -t: " + test.Text;
  const TUnpackedPackage package(path);
  std::vector<std::string> xmlParts;
  for (const std::string& name : package.Names())
    // Pictures, printer settings, VBA projects and other binary parts are no XML.
    if (name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml")) xmlParts.push_back(name);
  if (xmlParts.empty()) return "";
  // One run of xmllint over all parts; only when it finds something is each part run alone, to say which.
  // xmllint reports an undeclared prefix as a namespace error but still exits with 0.
  const auto lint = [&](const std::vector<std::string>& names) {
    std::string command = "xmllint --noout";
    for (const std::string& name : names) command += " '" + package.File(name).string() + "'";
    return testing::RunCommandOutput(command + " 2>&1");
  };
  const auto failed = [](const testing::TCommandOutput& output) {
    return !output.Succeeded() || output.Text.find("error") != std::string::npos;
  };
  if (!failed(lint(xmlParts))) return "";
  std::string problems;
  for (const std::string& name : xmlParts) {
    const testing::TCommandOutput output = lint({name});
    if (failed(output)) problems += name + ": " + output.Text;
  }
  return problems;
}

}  // namespace Vexilo::Testing
