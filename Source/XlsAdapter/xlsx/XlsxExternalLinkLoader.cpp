// The external link parts of a package: each "externalReference" of the workbook part names one,
// and each becomes a SUPBOOK of the workbook's references, after the workbook's own, in the order
// of the references (formulas say "[n]" for the n-th). A book keeps its path, sheet names, defined
// names with what they refer to, and the cached values of its cells ("sheetDataSet", as XML); a DDE
// link its service, topic and items; an OLE link its program id, target and items.

#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/text/Uri.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kFileScheme = u"file:///";
// The path of a book whose relationship is gone: what a file says for a link it lost.
constexpr std::u16string_view kMissingPath = u"#REF!";

}  // namespace

void TXlsxRecordLoader::ReadExternalReferences() {
  ReadEachChild(reader_, "externalReference", [&] {
    externalLinks_.push_back(reader_.GetRelIdAttribute(u"id"));
    reader_.SkipElement();
  });
}

// After the workbook part: the workbook's own SUPBOOK first, so that the links follow it in the
// order their numbers say. A workbook without links gets no SUPBOOK here.
void TXlsxRecordLoader::LoadExternalLinks() {
  if (externalLinks_.empty()) return;
  globals_.References.EnsureLocalSupBook(globals_.SheetCount());
  for (const std::u16string& id : externalLinks_) LoadExternalLink(id);
  externalLinks_.clear();
}

// A relationship that is not there, external, or names no part: nothing is read for it.
void TXlsxRecordLoader::LoadExternalLink(std::u16string_view id) {
  TPackageReader& package = *reader_.Package();
  const TRelationship* relationship = package.GetRelationships(reader_.MainPartName()).Find(std::u16string(id));
  if (relationship == nullptr || relationship->IsExternal) return;
  const std::u16string target = CombinePartUri(reader_.MainPartName(), relationship->Target);
  if (!package.PartExists(target)) return;
  reader_.OpenPart(target, kSpreadsheetMLNamespaceUri);
  reader_.NextTag();
  while (reader_.OnStartTag()) {
    if (reader_.ElementNameUtf8() == "externalLink")
      ReadExternalLink();
    else
      reader_.SkipElement();
  }
}

void TXlsxRecordLoader::ReadExternalLink() {
  TSupBookRecord* supBook = nullptr;
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    std::unique_ptr<TSupBookRecord> made;
    if (name == "externalBook")
      made = ReadExternalBook();
    else if (name == "ddeLink")
      made = ReadDdeLink();
    else if (name == "oleLink")
      made = ReadOleLink();
    if (made) {
      supBook = made.get();
      globals_.References.AddSupBook(std::move(made));
    } else if (supBook != nullptr) {
      // The part's relationships are written anew, so an element naming one is not kept.
      KeepElementWithoutRelationships(reader_, supBook->XlsxFutureStorage);
    } else {
      // Nothing to keep it with before the book or link it would belong to.
      reader_.SkipElement();
    }
  }
}

// The target of the link part's relationship with its escapes decoded, a file address with a drive
// (file:///C:/dir/Book.xlsx) as its local path; empty when the relationship is not there. A file
// address without a drive (file:///dir/Book.xlsx) stays an address: without its scheme it would read
// as a path below the workbook's own folder.
std::u16string TXlsxRecordLoader::ExternalTargetPath(std::u16string_view id) {
  const TPackagePartReader* part = reader_.CurrentPart();
  if (part == nullptr || id.empty()) return {};
  const TRelationship* relationship = reader_.Package()->GetRelationships(part->PartName()).Find(std::u16string(id));
  if (relationship == nullptr) return {};
  std::u16string_view target = relationship->Target;
  if (target.starts_with(kFileScheme) && target.size() > kFileScheme.size() + 1 &&
      target[kFileScheme.size() + 1] == u':')
    target.remove_prefix(kFileScheme.size());
  return UriUnescape(target);
}

std::unique_ptr<TSupBookRecord> TXlsxRecordLoader::ReadExternalBook() {
  // A book whose path is gone keeps the missing path, so that it still takes its number.
  std::u16string path = ExternalTargetPath(reader_.GetRelIdAttribute(u"id"));
  if (path.find_first_not_of(u' ') == std::u16string::npos) path = kMissingPath;
  std::unique_ptr<TSupBookRecord> book = CreateExternalSupBook(path, u"");
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    if (name == "sheetNames") {
      std::vector<std::u16string> names;
      ReadEachChild(reader_, "sheetName", [&] {
        names.push_back(reader_.GetAttribute(u"val"));
        reader_.SkipElement();
      });
      book->AddSheetNames(names);
    } else if (name == "definedNames") {
      ReadEachChild(reader_, "definedName", [&] {
        // "sheetId" is 0-based; the name's sheet number 1-based, 0 for the whole book.
        const int64_t sheet = reader_.GetInt64Attribute("sheetId", -1);
        if (sheet < -1 || sheet >= 0xFFFF)
          RaiseFileValueError(u"the sheetId " + Int64ToString(sheet) + u" of the defined name \"" +
                              TextForMessage(reader_.GetAttribute(u"name")) + u"\" is outside -1 to 65534");
        std::unique_ptr<TExternNameRecord> externName =
            CreateSheetExternName(int32_t(sheet) + 1, reader_.GetAttribute(u"name"));
        externName->XlsxRefersTo = reader_.GetAttribute(u"refersTo");
        // The sheet names come first: a binary save writes the name's formula over them.
        externName->SetFormulaOfRefersTo(externName->XlsxRefersTo, *book);
        book->AddExternName(std::move(externName));
        reader_.SkipElement();
      });
    } else if (name == "sheetDataSet") {
      KeepElementWithoutRelationships(reader_, book->XlsxCachedValues);
    } else {
      reader_.SkipElement();
    }
  }
  return book;
}

std::unique_ptr<TSupBookRecord> TXlsxRecordLoader::ReadDdeLink() {
  std::unique_ptr<TSupBookRecord> link =
      CreateLinkSupBook(reader_.GetAttribute(u"ddeService"), reader_.GetAttribute(u"ddeTopic"));
  ReadLinkItems(*link, true);
  return link;
}

std::unique_ptr<TSupBookRecord> TXlsxRecordLoader::ReadOleLink() {
  std::unique_ptr<TSupBookRecord> link =
      CreateLinkSupBook(reader_.GetAttribute(u"progId"), ExternalTargetPath(reader_.GetRelIdAttribute(u"id")));
  ReadLinkItems(*link, false);
  return link;
}

// "ddeItems" or "oleItems": each item an EXTERNNAME with its flags (a DDE item's cached values are
// not kept); other children skipped.
void TXlsxRecordLoader::ReadLinkItems(TSupBookRecord& link, bool dde) {
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    if (reader_.ElementNameUtf8() != (dde ? "ddeItems" : "oleItems")) {
      reader_.SkipElement();
      continue;
    }
    ReadEachChild(reader_, dde ? "ddeItem" : "oleItem", [&] {
      const std::u16string name = reader_.GetAttribute(u"name");
      const bool advise = reader_.GetBoolAttribute("advise", false);
      const bool preferPicture = reader_.GetBoolAttribute("preferPic", false);
      link.AddExternName(
          dde ? CreateDdeExternName(name, reader_.GetBoolAttribute("ole", false), advise, preferPicture)
              : CreateOleExternName(name, reader_.GetBoolAttribute("icon", false), advise, preferPicture));
      reader_.SkipElement();
    });
  }
}

}  // namespace Vexilo
