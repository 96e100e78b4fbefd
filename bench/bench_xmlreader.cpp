// The XML reader over a generated 50 MB worksheet part, beside libxml2's xmlTextReader on the same
// bytes doing the same work: every element's name, the r and t attributes of each cell, the text of
// each value. Both report bytes per second.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <cstring>
#include <string>

#include "Core/streams/ReadOnlyMemoryStream.h"
#include "BenchUtil.h"
#include "XlsAdapter/openxml/XmlReader.h"

namespace {

const std::string& Sheet() {
  static const std::string xml = Vexilo::Bench::GenerateSheetXml(50u * 1000 * 1000);
  return xml;
}

void BM_XmlReader_SheetPart(benchmark::State& state) {
  const std::string& xml = Sheet();
  for (auto _ : state) {
    Vexilo::TReadOnlyMemoryStream stream(xml.data(), xml.size());
    Vexilo::TXmlReader reader(stream);
    size_t cells = 0, chars = 0;
    std::u16string text;
    while (reader.NextTag()) {
      if (reader.IsEndTag()) continue;
      const std::string_view name = reader.LocalNameUtf8();
      if (name == "c") {
        cells += reader.GetAttribute(u"r").size() + reader.GetAttribute(u"t").size();
      } else if ((name == "v" || name == "t" || name == "f") && !reader.IsEmptyElement()) {
        if (reader.ReadText(text)) chars += text.size();
      }
    }
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(chars);
  }
  Vexilo::Bench::ReportRate(state, xml.size());
}
BENCHMARK(BM_XmlReader_SheetPart)->Unit(benchmark::kMillisecond);

void BM_libxml2_TextReader_SheetPart(benchmark::State& state) {
  const std::string& xml = Sheet();
  for (auto _ : state) {
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
    size_t cells = 0, chars = 0;
    while (xmlTextReaderRead(reader) == 1) {
      if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
      if (std::strcmp(name, "c") == 0) {
        for (const char* att : {"r", "t"}) {
          xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(att));
          if (value != nullptr) cells += std::strlen(reinterpret_cast<char*>(value));
          xmlFree(value);
        }
      } else if ((std::strcmp(name, "v") == 0 || std::strcmp(name, "t") == 0 || std::strcmp(name, "f") == 0) &&
                 !xmlTextReaderIsEmptyElement(reader)) {
        xmlChar* value = xmlTextReaderReadString(reader);
        if (value != nullptr) chars += std::strlen(reinterpret_cast<char*>(value));
        xmlFree(value);
      }
    }
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(chars);
  }
  Vexilo::Bench::ReportRate(state, xml.size());
}
BENCHMARK(BM_libxml2_TextReader_SheetPart)->Unit(benchmark::kMillisecond);

}  // namespace
