#pragma once
// The "chart" element of a chart part, kept as a tree of element records so that it survives a save
// as it was read: name, prefix, namespace, attributes, text and children of every element. Only the
// pieces that must follow the workbook are interpreted: every series formula ("f") is parsed and
// follows moved rows, columns and names like a cell formula, and the number and string caches of
// the references ("numRef", "strRef") are dropped when read and rebuilt from the current cells when
// written. A formula the parser refuses (a sheet the workbook lacks, a form it does not read) is
// kept as its text, with the cache read for it. A picture ("a:blip" of a picture fill) is read with
// the bytes of the part it names and written with a relationship of its own to a media part.
//
// The tree is loaded, written and copied recursively; a part nested deeper than kMaxChartXmlDepth is
// refused when it is read (XlsErr 4), so the recursion is bounded. A part of more series than a chart
// holds (MaxChartSeries) is refused as an invalid chart (XlsErr 66) when the first too many is met.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace Vexilo {

class IBlipPictureSource;
class IFormulaParsingWorkbook;
class IFormulaTextGlobals;
class TExcelFile;
class TFormulaBounds;
class TBlip;
class TParsedTokenList;
class TXmlWriter;
class TXlsxChartFormulaRecord;

inline constexpr std::u16string_view kChartNamespace = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr int32_t kMaxChartXmlDepth = 256;

// The context of one load or copy: where formulas are parsed (no workbook for a copy) and every
// formula record made, in reading order.
struct TXChartLoadData {
  IFormulaParsingWorkbook* Workbook = nullptr;
  int32_t SheetIndex = -1;  // 0-based sheet whose drawing holds the chart
  std::u16string SheetName;  // its name: plain references in a formula are bound to it
  IBlipPictureSource* Pictures = nullptr;  // the parts the chart part's pictures name; none: no bytes
  std::vector<TXlsxChartFormulaRecord*> Formulas;
  int32_t SeriesRead = 0;  // "ser" elements: past MaxChartSeries the part is an invalid chart
};

// Writes the pictures of a chart part: the blip element with a relationship from the part to the
// picture's media part.
class IChartPictureWriter {
 public:
  virtual ~IChartPictureWriter() = default;
  virtual void WriteBlip(const TBlip& blip) = 0;
};

// The context of one save: formula texts through the globals, caches evaluated on the workbook
// (none without one) from the 1-based sheet that holds the chart.
struct TXChartSaveData {
  TXmlWriter& Xml;
  const IFormulaTextGlobals* Globals = nullptr;
  TExcelFile* Workbook = nullptr;
  int32_t SheetNumber = 1;
  IChartPictureWriter* Pictures = nullptr;  // none: pictures are written without their parts
};

class TXlsxChartRecord {
 public:
  TXlsxChartRecord() = default;
  virtual ~TXlsxChartRecord();
  TXlsxChartRecord(const TXlsxChartRecord&) = delete;
  TXlsxChartRecord& operator=(const TXlsxChartRecord&) = delete;

  // The record for the child element the reader stands on, loaded; none when it is dropped.
  virtual std::unique_ptr<TXlsxChartRecord> CreateChild(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth);
  // Reads the element the reader stands on and leaves the reader past it.
  virtual void LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth);
  virtual void SaveToXml(const TXChartSaveData& data) const;
  // Written after the attributes and text, before the children.
  virtual void WriteExtraContent(const TXChartSaveData& /*data*/) const {}
  // A deep copy; its formula records are added to the data's list.
  virtual std::unique_ptr<TXlsxChartRecord> Clone(TXChartLoadData& data) const;

  std::vector<std::unique_ptr<TXlsxChartRecord>> Children;
  std::u16string LocalName;
  std::u16string NamespaceUri;
  std::u16string Prefix;
  std::u16string Text;
  std::vector<TXlsxAttribute> Attributes;

 protected:
  // Names, text and attributes of this record into the copy, and copies of the children.
  void CopyInto(TXlsxChartRecord& copy, TXChartLoadData& data) const;
  // The element's names and attributes from the reader (namespace declarations left to the writer).
  void ReadNameAndAttributes(TOpenXmlReader& reader);
  // Text and children up to the end tag; the reader past it.
  void ReadContent(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth);
};

// An "f" element of the chart namespace: a series, title or label formula.
class TXlsxChartFormulaRecord : public TXlsxChartRecord {
 public:
  TXlsxChartFormulaRecord();
  ~TXlsxChartFormulaRecord() override;

  void LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) override;
  // c:f with the formula's text; an empty element without one.
  void SaveToXml(const TXChartSaveData& data) const override;
  std::unique_ptr<TXlsxChartRecord> Clone(TXChartLoadData& data) const override;

  // The text as the file stores it (no "="): from the tokens, or as read when it was kept as text.
  std::u16string FormulaText(const IFormulaTextGlobals* globals) const;

  std::unique_ptr<TParsedTokenList> Tokens;  // a formula kept as text holds its text alone
  std::unique_ptr<TFormulaBounds> Bounds;    // none until the first row or column change
  bool KeptAsText = false;
};

// A "numRef" or "strRef": its formula, and a cache written from the cells the formula names.
class TXlsxChartStrNumRefRecord : public TXlsxChartRecord {
 public:
  explicit TXlsxChartStrNumRefRecord(bool isNumeric) : IsNumeric(isNumeric) {}
  ~TXlsxChartStrNumRefRecord() override;

  // "f" becomes the formula, the caches are read past (kept only for a formula kept as text).
  std::unique_ptr<TXlsxChartRecord> CreateChild(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) override;
  void LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) override;
  // The formula, then the cache: rebuilt from the cells, or as read for a formula kept as text.
  void WriteExtraContent(const TXChartSaveData& data) const override;
  std::unique_ptr<TXlsxChartRecord> Clone(TXChartLoadData& data) const override;

  std::unique_ptr<TXlsxChartFormulaRecord> Formula;
  std::unique_ptr<TXlsxChartRecord> ReadCache;  // the cache as read, while the formula is kept as text
  bool IsNumeric;

 private:
  void WriteCache(const TXChartSaveData& data) const;
};

// A DrawingML "blip": the picture of a picture fill inside the chart.
class TXlsxChartBlipRecord : public TXlsxChartRecord {
 public:
  TXlsxChartBlipRecord();
  ~TXlsxChartBlipRecord() override;

  // The picture's bytes from the part its r:embed names, its compression and its children (colour
  // changes, transparency) as their XML.
  void LoadFromXml(TOpenXmlReader& reader, TXChartLoadData& data, int32_t depth) override;
  // Through the picture writer; nothing without a picture.
  void SaveToXml(const TXChartSaveData& data) const override;
  std::unique_ptr<TXlsxChartRecord> Clone(TXChartLoadData& data) const override;

  std::shared_ptr<const TBlip> Blip;
  std::u16string ReadId;  // the relationship id the part named the picture by when it was read
};

// Calls visit with every record of the tree under root (root too), parents before children.
void ForEachChartRecord(const TXlsxChartRecord& root, const std::function<void(const TXlsxChartRecord&)>& visit);

// The number in a number cache: numbers and dates as they are, a number written as text read back,
// booleans 1 and 0, anything else 0.
double ChartCacheNumber(const class TCellValue& value);

}  // namespace Vexilo
