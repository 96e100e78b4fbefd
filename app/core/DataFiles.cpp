/*
 * Saves named tables of text records as one XML document and loads them back, and reads a list of
 * banks from a second XML layout. Loading is split in two: the Load functions fetch the file's
 * bytes, the Read functions parse text already in memory. Both parsers check the root element
 * first and then let WalkChildren drive a callback, which tells containers (level 1) from rows
 * (level 2) and remembers between calls which container it is in.
 */
#include "core/DataFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "core/PathText.h"

namespace Tabrovik {

namespace fs = std::filesystem;

namespace {

constexpr char16_t kRoot[] = u"DB";
constexpr char16_t kRow[] = u"ROW";

// The pattern must hold "%s": without it find gives npos and replace throws std::out_of_range.
// Only the first one is filled.
std::u16string Fill(std::u16string_view pattern, const std::u16string& fileName) {
  std::u16string text(pattern);
  text.replace(text.find(u"%s"), 2, fileName);
  return text;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Vexilo::EReadError(u"Cannot open file \"" + TextFromPath(path) + u"\"");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Walks the tags below the current start tag, giving each start tag its level (1 for its children).
template <class TVisit>
void WalkChildren(Vexilo::TXmlReader& reader, TVisit visit) {
  // The reader must stand on the start tag whose children are wanted. An empty element has nothing
  // below it, and reading on would walk into its siblings.
  if (reader.IsEmptyElement()) return;
  int32_t depth = 0;
  while (reader.NextTag()) {
    if (reader.IsEndTag()) {
      // `depth` counts the open elements below the start. In <DB><A><ROW/></A></DB> A gets level 1
      // and leaves depth at 1, ROW gets level 2 and leaves it alone, </A> brings it to 0 and </DB>
      // to -1, which ends the walk.
      if (--depth < 0) return;
      continue;
    }
    const int32_t level = depth + 1;
    if (!reader.IsEmptyElement()) depth = level;
    // The visitor is called while the reader still stands on the start tag, so it can read name
    // and attributes; it must not move the reader, or the levels would no longer match.
    visit(level);
  }
}

}  // namespace

bool SaveDataToXml(const std::u16string& fileName, const std::u16string& dataName,
                   const std::vector<std::u16string>& attributeValues,
                   const std::vector<std::u16string>& attributeNames, const std::vector<std::u16string>& datasetNames,
                   const std::vector<const TDataSet*>& datasets, const std::u16string& version) {
  // The document is built in memory first, so an exception while building it leaves the file and
  // its backup untouched.
  Vexilo::TMemoryStream bytes;
  {
    Vexilo::TXmlWriter writer(bytes, Vexilo::TXmlEncoding::Utf8, false);
    writer.WriteStartDocument(u"UTF-8", true);
    writer.WriteRaw(u"\n");
    writer.WriteStartElement(kRoot);
    writer.WriteAttribute(u"name", dataName);
    writer.WriteAttribute(u"version", version);
    // A name without a value is written with an empty one; values beyond the names are dropped.
    for (size_t i = 0; i < attributeNames.size(); ++i)
      writer.WriteAttribute(attributeNames[i], i < attributeValues.size() ? attributeValues[i] : u"");
    std::u16string names;
    // Each name is followed by a semicolon, the last one too: A and B give "A;B;". ReadDataXml
    // refuses a file where this attribute is empty.
    for (const std::u16string& name : datasetNames) names += name + u";";
    writer.WriteAttribute(u"datasets", names);
    for (size_t i = 0; i < datasets.size() && i < datasetNames.size(); ++i) {
      writer.WriteRaw(u"\n  ");
      writer.WriteStartElement(datasetNames[i]);
      writer.WriteAttribute(u"name", datasets[i]->Name);
      for (const auto& record : datasets[i]->Records) {
        writer.WriteRaw(u"\n    ");
        writer.WriteStartElement(kRow);
        for (size_t f = 0; f < datasets[i]->Fields.size() && f < record.size(); ++f)
          writer.WriteAttribute(datasets[i]->Fields[f], record[f]);
        writer.WriteEndElement();
      }
      if (!datasets[i]->Records.empty()) writer.WriteRaw(u"\n  ");
      writer.WriteEndElement();
    }
    writer.WriteRaw(u"\n");
    writer.WriteEndElement();
    writer.WriteEndDocument();
    writer.Close();
  }
  // The file before becomes the backup.
  const fs::path path = PathFromText(fileName);
  const fs::path backup = PathFromText(fileName + u".bak");
  // The order matters: the old backup makes room, the present file takes its name, and only then
  // is the new one written. If that write fails, the previous data is still in the .bak file.
  if (fs::exists(backup)) fs::remove(backup);
  if (fs::exists(path)) fs::rename(path, backup);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.Bytes().data()), std::streamsize(bytes.Bytes().size()));
  // Closing flushes the buffer, so the check after it also catches an error that shows only then.
  out.close();
  if (!out) throw Vexilo::EWriteError(u"Cannot write file \"" + fileName + u"\"");
  return true;
}

bool LoadDataFromXml(const std::u16string& fileName, const std::u16string& dataName,
                     const std::vector<std::u16string>& attributeNames, std::vector<std::u16string>& attributeValues,
                     std::u16string& message, const std::vector<std::u16string>& datasetNames,
                     const std::vector<TDataSet*>& datasets, const std::u16string& version) {
  message.clear();
  const fs::path path = PathFromText(fileName);
  if (!fs::is_regular_file(path)) {
    message = Fill(u"Andmete fail %s puudub!", fileName);
    return false;
  }
  return ReadDataXml(ReadWhole(path), fileName, dataName, attributeNames, attributeValues, message, datasetNames,
                     datasets, version);
}

bool ReadDataXml(const std::string& xml, const std::u16string& fileName, const std::u16string& dataName,
                 const std::vector<std::u16string>& attributeNames, std::vector<std::u16string>& attributeValues,
                 std::u16string& message, const std::vector<std::u16string>& datasetNames,
                 const std::vector<TDataSet*>& datasets, const std::u16string& version) {
  message.clear();
  Vexilo::TMemoryStream stream(Vexilo::TBytes(xml.begin(), xml.end()));
  Vexilo::TXmlReader reader(stream);
  if (!reader.NextTag() || reader.IsEndTag()) {
    message = Fill(u"Fail %s ei ole andmete faili tüüpi!", fileName);
    return false;
  }
  if (reader.LocalName() != kRoot || reader.GetAttribute(u"name") != dataName) {
    message = Fill(u"Fail %s ei ole õige andmete fail!", fileName);
    return false;
  }
  // A differing or absent version is only a warning: reading goes on and can return true with
  // `message` set, so callers must not take a message for a failure.
  if (!reader.HasAttribute("version") || reader.GetAttribute(u"version") != version) message = u"Versioon erineb!";
  if (reader.GetAttribute(u"datasets").empty()) {
    message = u"Andmekogumid kirjeldamata!";
    return false;
  }
  // The list grows to cover the names but never shrinks, and an attribute the file lacks keeps the
  // value the caller put there, which can serve as a default.
  attributeValues.resize(std::max(attributeValues.size(), attributeNames.size()));
  for (size_t i = 0; i < attributeNames.size(); ++i)
    if (reader.HasAttribute(Vexilo::ToUtf8(attributeNames[i])))
      attributeValues[i] = reader.GetAttribute(attributeNames[i]);
  // Records are cleared only once the header has passed, so a refused file leaves the datasets as
  // they were. After that, a dataset without an element in the file ends up empty.
  for (TDataSet* dataset : datasets) dataset->Records.clear();
  TDataSet* current = nullptr;
  WalkChildren(reader, [&](int32_t level) {
    if (level == 1) {
      // Resetting first makes the rows of an unknown element fall away instead of joining the
      // dataset before it.
      current = nullptr;
      const std::u16string name = reader.LocalName();
      for (size_t i = 0; i < datasetNames.size() && i < datasets.size() && !current; ++i)
        if (datasetNames[i] == name) current = datasets[i];
    } else if (level == 2 && current && reader.LocalName() == kRow) {
      std::vector<std::u16string> record;
      // The record follows the order of Fields, whatever the order of the attributes in the file,
      // so its indexes match the field indexes.
      for (const std::u16string& field : current->Fields) record.push_back(reader.GetAttribute(field));
      current->Records.push_back(std::move(record));
    }
  });
  return true;
}

// Unlike LoadDataFromXml, a file that cannot be opened raises EReadError here.
std::vector<TBank> LoadBanks(const std::u16string& fileName) { return ReadBanks(ReadWhole(PathFromText(fileName))); }

std::vector<TBank> ReadBanks(const std::string& xml) {
  std::vector<TBank> banks;
  Vexilo::TMemoryStream stream(Vexilo::TBytes(xml.begin(), xml.end()));
  Vexilo::TXmlReader reader(stream);
  // Another root element gives an empty list, not an error.
  if (!reader.NextTag() || reader.IsEndTag() || reader.LocalName() != u"GRID") return banks;
  bool inRows = false;
  WalkChildren(reader, [&](int32_t level) {
    // Set anew at each level 1 tag and kept for the tags below it, so level 2 elements count only
    // inside ROWS, whatever their own name is.
    if (level == 1) inRows = reader.LocalName() == u"ROWS";
    if (level != 2 || !inRows) return;
    const std::u16string code = reader.GetAttribute(u"Kood2");
    // An element without a Kood2 value is skipped; the other attributes are taken as they come.
    if (!code.empty())
      banks.push_back({code, reader.GetAttribute(u"Kood3"), reader.GetAttribute(u"Nimi"), u"", u"",
                       reader.GetAttribute(u"BIC")});
  });
  return banks;
}

}  // namespace Tabrovik
