#pragma once
// Pieces of the drawing parts the cross-format and kept-content tests build: cell corners, two-cell
// anchors, picture elements, a one-pixel bitmap, and the reports of what a save leaves out of
// drawings, and a walk over the drawing records of a binary file's section.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"

namespace Vexilo::Testing {

// A corner ("from" or "to") at the 0-based column and row, without offsets.
inline std::string CellCorner(const char* name, int col, int row) {
  return "<xdr:" + std::string(name) + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
         std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + name + ">";
}

// An anchor from column B of the row to column E three rows down, holding the body.
inline std::string TwoCellAnchorAt(int row, const std::string& body) {
  return "<xdr:twoCellAnchor>" + CellCorner("from", 1, row) + CellCorner("to", 4, row + 3) + body +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

// A picture element whose blip fill holds the blip given.
inline std::string PictureElement(int id, const std::string& blip) {
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Pilt\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
         "<xdr:blipFill>" + blip + "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst=\"rect\">"
         "<a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

// A bitmap of one white pixel.
inline const TBytes kWhitePixelBmp = {0x42, 0x4D, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,
                                      0, 1, 0, 0x18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0xFF, 0xFF, 0xFF, 0};

// The reports of what the action's saves leave out of drawings, the objects of a kind on a sheet
// counted together: "kind sheet count" each, sorted ("other" for another report).
inline std::vector<std::string> ObjectsLeftOutDuring(const std::function<void()>& action) {
  std::vector<std::pair<std::string, int32_t>> counted;
  testing::ReportsDuring(action, [&](const TVexiloErrorInfo& info) {
    const auto* left = dynamic_cast<const TObjectsLeftOut*>(&info);
    const std::string key = left ? std::to_string(int(left->ErrorKind())) + " " + ToUtf8(left->SheetName) : "other";
    auto found = std::find_if(counted.begin(), counted.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == counted.end() || !left) counted.emplace_back(key, left ? left->Count : 0);
    else found->second += left->Count;
    return key;
  });
  std::vector<std::string> reports;
  for (const auto& [key, count] : counted) reports.push_back(key == "other" ? key : key + " " + std::to_string(count));
  std::sort(reports.begin(), reports.end());
  return reports;
}

// Calls visit(body, offset, instance word, type, size) for each record of the drawing records of
// a binary file's section, a container before the records it holds.
using TDrawingRecordVisit = std::function<void(testing::Bytes& body, size_t at, uint16_t instance, uint16_t type, size_t size)>;
inline void ForEachDrawingRecord(testing::TRecordList& section, const TDrawingRecordVisit& visit) {
  const std::function<void(testing::Bytes&, size_t, size_t)> walk = [&](testing::Bytes& body, size_t at, size_t end) {
    while (at + 8 <= end) {
      const uint16_t instance = uint16_t(body[at] | body[at + 1] << 8), type = uint16_t(body[at + 2] | body[at + 3] << 8);
      const size_t size = size_t(body[at + 4] | body[at + 5] << 8 | body[at + 6] << 16 | body[at + 7] << 24);
      const size_t stop = std::min(end, at + 8 + size);
      visit(body, at, instance, type, stop - at - 8);
      if ((instance & 0xF) == 0xF) walk(body, at + 8, stop);
      at = stop;
    }
  };
  for (auto& [id, body] : section)
    if (id == 0xEC) walk(body, 0, body.size());
}

}  // namespace Vexilo::Testing
