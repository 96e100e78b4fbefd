/*
 * Reads a comments part in one forward pass and returns its comments as plain values.
 * ReadCommentsPart collects the author names and hands them to ReadComment, which resolves each
 * comment's author id against them. A comment therefore gets its author only when the authors come
 * before the comment list in the part.
 */
#include "XlsAdapter/xlsx/drawing/XlsxCommentsLoader.h"

#include <memory>

#include "Core/base/EngineLimits.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace Vexilo {

namespace {

// Each author element adds an entry, even with an empty name, because comments refer to authors by
// position.
std::vector<std::u16string> ReadAuthors(TOpenXmlReader& reader) {
  std::vector<std::u16string> authors;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (reader.ElementNameUtf8() == "author") authors.push_back(reader.ReadElementText());
    else reader.SkipElement();
  }
  return authors;
}

void ReadComment(TOpenXmlReader& reader, const std::vector<std::u16string>& authors, IFontList* fonts,
                 std::vector<TXlsxComment>& comments) {
  TXlsxComment comment;
  // The attributes are read before the walk, which moves the reader off the comment's start tag.
  const TCellAddress cell = reader.GetCellRefAttribute("ref");
  const int64_t author = reader.GetInt64Attribute("authorId", -1);
  if (author >= 0 && author < int64_t(authors.size())) comment.Author = authors[size_t(author)];
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (reader.ElementNameUtf8() == "text") comment.Text = reader.ReadRichTextElement(fonts);
    else reader.SkipElement();
  }
  // The address counts from 1 and the fields from 0, so B3 becomes row 2, column 1. The range test
  // follows the walk, so a comment that is dropped has still been consumed.
  comment.Row = cell.Row - 1, comment.Col = cell.Col - 1;
  // A comment without text is still the user's comment: the cell shows its mark and its box.
  if (comment.Row < 0 || comment.Col < 0 || comment.Row > MaxRowIndex() || comment.Col > MaxColumnIndex()) return;
  comments.push_back(std::move(comment));
}

}  // namespace

std::vector<TXlsxComment> ReadCommentsPart(TStream& part, IFontList* fonts) {
  std::vector<TXlsxComment> comments;
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(part, kSpreadsheetMLNamespaceUri);
  if (!reader->NextTag()) return comments;
  while (reader->OnStartTag()) {
    if (reader->ElementNameUtf8() != "comments") {
      reader->SkipElement();
      continue;
    }
    std::vector<std::u16string> authors;
    TXlsxElementWalk walk(*reader);
    while (walk.Next()) {
      const std::string_view name = reader->ElementNameUtf8();
      if (name == "authors") {
        authors = ReadAuthors(*reader);
      } else if (name == "commentList") {
        TXlsxElementWalk list(*reader);
        while (list.Next()) {
          if (reader->ElementNameUtf8() == "comment") ReadComment(*reader, authors, fonts, comments);
          else reader->SkipElement();
        }
      } else {
        reader->SkipElement();
      }
    }
  }
  return comments;
}

}  // namespace Vexilo
