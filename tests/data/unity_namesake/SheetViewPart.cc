// A fixture of the unity namesake check: with CommentsPart.cc it makes one batch (see there).
#include <cstdint>
#include <string>
#include <vector>

#define KEPT_PARTS 2

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;

std::u16string Number(int32_t value) { return value == 0 ? u"0" : u"1"; }

bool Inside(int32_t row, int32_t col) { return row >= 0 && col >= 0; }

}  // namespace

std::u16string TSheetViewPart::Number() const { return Vexilo::Number(index_); }

namespace sheet_view_part {
int32_t Count() { return 2; }
}  // namespace sheet_view_part

}  // namespace Vexilo
