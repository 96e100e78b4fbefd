#pragma once
// The form controls LibreOffice finds in a saved workbook when it turns it into an OpenDocument
// file, for the tests of controls made through the drawing and through the workbook object.

#include <string>

#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo::testing {

// One line per control in document order: kind, name, caption, state or value, linked cell and
// listed cells ("-" for what it has not).
inline const char* const kOpenDocumentControls = R"(import zipfile
import xml.etree.ElementTree as ET
F = '{urn:oasis:names:tc:opendocument:xmlns:form:1.0}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
for e in root.iter():
    kind = e.tag[len(F):]
    if not e.tag.startswith(F) or kind.startswith('propert') or kind in ('form', 'list-property', 'list-value'): continue
    a = {k[len(F):]: v for k, v in e.attrib.items() if k.startswith(F)}
    state = a.get('current-state') or a.get('current-selected') or a.get('value') or '-'
    print(kind, a['name'], a.get('label') or '-', state, a.get('linked-cell', '-'), a.get('source-cell-range', '-'))
)";

// The controls of the saved workbook as LibreOffice (headless, with a profile in the folder) reads
// them.
inline std::string OpenDocumentControlsOf(const TTempFolder& folder, const std::string& saved, const std::string& ods) {
  RunCommand("soffice -env:UserInstallation=file://" + folder.File("profile") + " --headless --convert-to ods --outdir '" +
             folder.File("") + "' '" + saved + "' >/dev/null 2>&1");
  return RunPython(folder.File(ods), kOpenDocumentControls);
}

}  // namespace Vexilo::testing
