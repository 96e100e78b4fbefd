// The older workbook's comments, served by the engine workbook: the older positions in a row count
// from 0, the engine's from 1; a box given in the older record becomes the anchor of the comment's
// properties.
#include <memory>

#include "Core/cells/RichString.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ObjectProperties.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo {

namespace {

// Comment boxes of the older interface neither move nor size with the cells.
constexpr int32_t kDontMoveAndDontResize = 3;

}  // namespace

int32_t TXLSXFile::GetCommentsCount(int32_t row) { return workbook_->GetCommentCountInRow(row); }
std::u16string TXLSXFile::GetComments(int32_t row, int32_t pos) {
  return workbook_->GetCommentInRow(row, pos + 1).Value;
}
int32_t TXLSXFile::GetCommentColumn(int32_t row, int32_t pos) { return workbook_->GetCommentColInRow(row, pos + 1); }
void TXLSXFile::AssignComment(int32_t row, int32_t pos, const std::u16string& comment) {
  workbook_->SetCommentInRow(row, pos + 1, TRichString(comment), nullptr);
}

void TXLSXFile::SetCellComment(int32_t row, int32_t col, const std::u16string& value,
                               const UVxlMessages::TImageProperties& properties) {
  const TClientAnchor anchor =
      TClientAnchor::FromCells(kDontMoveAndDontResize, properties.Row1, properties.dy1, properties.Col1,
                               properties.dx1, properties.Row2, properties.dy2, properties.Col2, properties.dx2);
  workbook_->SetCellComment(row, col, TRichString(value), u"",
                            std::make_shared<TCommentProperties>(anchor, u""));
}

std::u16string TXLSXFile::GetCellComment(int32_t row, int32_t col) { return workbook_->GetCellComment(row, col).Value; }

}  // namespace Vexilo
