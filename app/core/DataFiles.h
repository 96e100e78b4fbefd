#pragma once
// XML data files of the data module (several datasets in one file, with the name of the kind of data
// and a version), and the bank list read from XML. Over the engine's XML reader and writer.
//
// A data file: root "DB" with the attributes "name", "version", the caller's own attributes and
// "datasets" (each dataset name followed by ";"); one element per dataset, named after it, with the
// attribute "name" (the dataset's own name) and a "ROW" element per record whose attributes are the
// record's fields.

#include <cstdint>
#include <string>
#include <vector>

namespace Tabrovik {

// A dataset held in memory: named fields and records of texts, one per field.
struct TDataSet {
  std::u16string Name;
  std::vector<std::u16string> Fields;
  std::vector<std::vector<std::u16string>> Records;
  bool operator==(const TDataSet&) const = default;
};

// Writes the datasets under the element names `datasetNames` (one per dataset). An existing file
// becomes the file name + ".bak" first (an older ".bak" is deleted). True when written.
bool SaveDataToXml(const std::u16string& fileName, const std::u16string& dataName,
                   const std::vector<std::u16string>& attributeValues,
                   const std::vector<std::u16string>& attributeNames, const std::vector<std::u16string>& datasetNames,
                   const std::vector<const TDataSet*>& datasets, const std::u16string& version);

// Reads the datasets of a file written by SaveDataToXml: each dataset's records are replaced by those
// of the element named in `datasetNames`, keeping the dataset's fields. False, with the message
// saying why, when the file is missing, of another kind or names no datasets; a file of another
// version is read and the message says "Versioon erineb!". `attributeValues` receives the values of
// `attributeNames` that the root has.
bool LoadDataFromXml(const std::u16string& fileName, const std::u16string& dataName,
                     const std::vector<std::u16string>& attributeNames, std::vector<std::u16string>& attributeValues,
                     std::u16string& message, const std::vector<std::u16string>& datasetNames,
                     const std::vector<TDataSet*>& datasets, const std::u16string& version);

// The data module's bank list.
struct TBank {
  std::u16string Kood2, Kood3, Nimi, Veebileht, Internetipank, BIC;
  bool operator==(const TBank&) const = default;
};

// The elements under GRID/ROWS with a non-empty attribute Kood2, in order (Veebileht and
// Internetipank stay empty). An unreadable document raises the XML reader's error.
std::vector<TBank> LoadBanks(const std::u16string& fileName);
std::vector<TBank> ReadBanks(const std::string& xml);

// Reads a data file from its bytes (LoadDataFromXml after the file is found).
bool ReadDataXml(const std::string& xml, const std::u16string& fileName, const std::u16string& dataName,
                 const std::vector<std::u16string>& attributeNames, std::vector<std::u16string>& attributeValues,
                 std::u16string& message, const std::vector<std::u16string>& datasetNames,
                 const std::vector<TDataSet*>& datasets, const std::u16string& version);

}  // namespace Tabrovik
