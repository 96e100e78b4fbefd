#pragma once
// One-sheet packages whose sheet shows a drawing, made in memory for the tests and benchmarks: a
// drawing of the anchors given, and one picture whose part "xl/media/image1.png" is what the caller
// writes into it, deflated or stored.

#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/openxml/ZippyWriter.h"

namespace Vexilo::testing {

inline void WritePackageText(TStream& stream, const std::string& text) {
  WriteStreamBuffer(stream, text.data(), int64_t(text.size()));
}

// A deflated entry of the text.
inline void AddPackageText(TZippyWriter& zip, const char* name, const std::string& text) {
  WritePackageText(zip.AddEntryUndated(FromUtf8(name), 8), text);
  zip.FinishEntry();
}

inline const std::string kPackageRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A relationships part of one relationship, rId1, of the type (its last name) to the target.
inline std::string OneRelationship(const char* type, const char* target) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"" + kPackageRelationshipsNs + "/" + type + "\" Target=\"" + target + "\"/></Relationships>";
}

// The sheet's drawing holds the anchors (in the namespaces xdr, a and r); `related` adds the parts
// the drawing relates to, its relationships part among them.
inline TBytes SheetDrawingPackage(const std::string& anchors, const std::function<void(TZippyWriter&)>& related) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string& ns = kPackageRelationshipsNs;
  TMemoryStream out;
  TZippyWriter zip;
  zip.Open(out);
  const auto part = [&](const char* name, const std::string& text) { AddPackageText(zip, name, text); };
  part("[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"png\" ContentType=\"image/png\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/drawings/drawing1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/></Types>");
  part("_rels/.rels", OneRelationship("officeDocument", "xl/workbook.xml"));
  part("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + ns +
                              "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  part("xl/_rels/workbook.xml.rels", OneRelationship("worksheet", "worksheets/sheet1.xml"));
  part("xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + ns + "\"><sheetData/><drawing r:id=\"rId1\"/></worksheet>");
  part("xl/worksheets/_rels/sheet1.xml.rels", OneRelationship("drawing", "../drawings/drawing1.xml"));
  part("xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" + ns + "\">" + anchors +
       "</xdr:wsDr>");
  if (related) related(zip);
  zip.Close();
  return out.Bytes();
}

// An anchor from B2 to F10 around the element.
inline std::string TwoCellAnchor(const std::string& element) {
  return "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
         "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff>"
         "<xdr:row>9</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" + element + "<xdr:clientData/></xdr:twoCellAnchor>";
}

inline TBytes PicturePackage(const std::function<void(TStream&)>& picture, bool deflated) {
  const std::string anchor = TwoCellAnchor(
      "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Picture 1\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
      "<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>");
  return SheetDrawingPackage(anchor, [&](TZippyWriter& zip) {
    AddPackageText(zip, "xl/drawings/_rels/drawing1.xml.rels", OneRelationship("image", "../media/image1.png"));
    picture(zip.AddEntryUndated(u"xl/media/image1.png", deflated ? 8 : 0));
  });
}

}  // namespace Vexilo::testing
