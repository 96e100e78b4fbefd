// A fixture of the unity namesake check: with SheetViewPart.cc it makes one batch. Both define Number, Inside and
// KEPT_PARTS at file level (what the check must report); their alias Bytes, their members TPart::Number and
// their helpers in namespaces of their own are no namesakes.
#include <cstdint>
#include <string>
#include <vector>

#define KEPT_PARTS 2

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;

std::u16string Number(int64_t value) { return std::u16string(1, char16_t(u'0' + value % 10)); }

}  // namespace

static bool Inside(int32_t row) { return row >= 0; }

std::u16string TCommentsPart::Number() const { return Vexilo::Number(int64_t(index_)); }

namespace comments_part {
int32_t Count() { return 1; }
}  // namespace comments_part

}  // namespace Vexilo
