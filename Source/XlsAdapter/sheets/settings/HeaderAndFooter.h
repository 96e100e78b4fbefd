#pragma once
// The header and footer texts of a page setup: the default texts, the even-page and first-page texts
// and four flags; and how a header or footer picture names its place: the pages it shows on and
// its section.

#include <cstdint>
#include <string>

namespace Vexilo {

struct THeaderAndFooter {
  std::u16string DefaultHeader;
  std::u16string DefaultFooter;
  std::u16string EvenHeader;
  std::u16string EvenFooter;
  std::u16string FirstHeader;
  std::u16string FirstFooter;
  bool DiffEvenPages = false;
  bool DiffFirstPage = false;
  bool ScaleWithDoc = true;
  bool AlignMargins = false;

  void Clear() { *this = THeaderAndFooter{{}, {}, {}, {}, {}, {}, false, false, false, false}; }
  // The default texts; setting one clears the different-odd-even and different-first-page flags.
  void SetDefaultHeader(std::u16string text) {
    DefaultHeader = std::move(text);
    DiffEvenPages = DiffFirstPage = false;
  }
  void SetDefaultFooter(std::u16string text) {
    DefaultFooter = std::move(text);
    DiffEvenPages = DiffFirstPage = false;
  }
  bool operator==(const THeaderAndFooter&) const = default;
};

enum class THeaderAndFooterKind : int32_t { Default, FirstPage, EvenPages };
enum class THeaderAndFooterPos : int32_t { HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight };

}  // namespace Vexilo
