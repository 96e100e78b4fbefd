#pragma once
// The document properties the Open XML writer takes from the workbook, as texts.

#include <cstdint>
#include <string>

namespace Vexilo {

// Ids of the document properties: the summary-information ones keep their OLE ids; a
// document-summary property n has the id 0x10000 + n - 1.
namespace PropertyIds {
constexpr int32_t Title = 2, Subject = 3, Author = 4, Keywords = 5, Comments = 6, Template = 7, LastAuthor = 8,
                  RevisionNumber = 9, CreationTime = 12;
constexpr int32_t Category = 0x10001, Manager = 0x1000D, Company = 0x1000E, ContentStatus = 0x1001A,
                  Version = 0x1001C;
}  // namespace PropertyIds

struct TCoreFileProps {
  std::u16string Category, ContentStatus, Creator, LastModifiedBy, Description, Keywords, Revision, Subject, Title,
      Created, Version;
};

struct TExtendedFileProps {
  std::u16string Manager, Company, Template;
};

}  // namespace Vexilo
