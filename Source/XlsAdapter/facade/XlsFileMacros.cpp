// The VBA project a workbook carries: kept as the package part "/xl/vbaProject.bin" (a compound
// file of its own) or as the storage "_VBA_PROJECT_CUR" of the streams kept from a binary file,
// moved between the two by the saves, and dropped by RemoveMacros. Macros are never run or changed.

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

constexpr char16_t kProjectPart[] = u"/xl/vbaProject.bin";
constexpr char16_t kProjectContentType[] = u"application/vnd.ms-office.vbaProject";

}  // namespace

bool TXlsFile::HasMacros() const {
  CheckOpen();
  return Globals().HasMacros();
}

bool TXlsFile::HasVbaProject() const {
  const TKeptPart* project = Globals().KeptParts.VbaProject;
  return project != nullptr && !project->Data.empty();
}

void TXlsFile::SetVbaProject(const std::vector<uint8_t>& project) {
  if (project.empty()) return;
  TKeptPartStore& kept = Globals().KeptParts;
  if (kept.VbaProject == nullptr) {
    kept.VbaProject = kept.Find(kProjectPart);
    if (kept.VbaProject == nullptr) {
      auto part = std::make_unique<TKeptPart>();
      part->Name = kProjectPart;
      part->ContentType = kProjectContentType;
      kept.VbaProject = &kept.Add(std::move(part));
    }
  }
  kept.VbaProject->Data = project;
  Globals().SetHasMacros(true);
}

std::vector<uint8_t> TXlsFile::GetVbaProject() const {
  CheckOpen();
  if (HasVbaProject()) return Globals().KeptParts.VbaProject->Data;
  if (keptOle2_.empty()) RaiseXlsError(XlsErr::FormatNotXls5OrUp);
  return KeptStorage(u"_VBA_PROJECT_CUR");
}

std::vector<uint8_t> TXlsFile::KeptStorage(std::u16string_view name) const {
  if (keptOle2_.empty()) return {};
  TMemoryStream stream(keptOle2_);
  TOle2File ole(stream);
  // The root's name comes first in every path; a file without the storage gives no bytes, and
  // neither does a stream of that name.
  std::u16string root(u"\0Root Entry", 11);
  const std::vector<std::u16string> names = ole.GetStreamNames();
  if (!names.empty()) root = names[0].substr(0, names[0].find(u'\0', 1));
  const std::u16string path = root + std::u16string(1, u'\0') + std::u16string(name);
  if (std::none_of(names.begin(), names.end(), [&](const std::u16string& stream) {
        return stream.size() > path.size() && stream.starts_with(path) && stream[path.size()] == u'\0';
      }))
    return {};
  TMemoryStream storage;
  ole.SaveStorageToStream(path, storage);
  return storage.Bytes();
}

std::vector<uint8_t> TXlsFile::EmbeddedObjectStorage(std::u16string_view name) const {
  try {
    return KeptStorage(name);
  } catch (const EVexiloException&) {
  } catch (const EPlatformError&) {
  }
  return {};
}

void TXlsFile::RemoveMacros() {
  CheckOpen();
  // Checked before anything changes: the kept streams must be a compound file.
  if (keptOle2_.empty()) RaiseXlsError(XlsErr::FormatNotXls5OrUp);
  TMemoryStream source(keptOle2_);
  TOle2File ole(source);
  TMemoryStream kept;
  ole.PrepareForWrite(kept, u"Workbook", {u"Book", u"_VBA_PROJECT_CUR", u"_VBA_PROJECT"});
  ole.Finish();
  Globals().SetHasMacros(false);
  Globals().KeptParts.VbaProject = nullptr;
  keptOle2_ = kept.Bytes();
}

}  // namespace Vexilo
