#pragma once
// The margins of a printed sheet, in inches: the four page margins and the distances of the header
// and the footer from the page's edge.

namespace Vexilo {

struct TXlsMargins {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Header = 0;
  double Footer = 0;
  bool operator==(const TXlsMargins&) const = default;
};

}  // namespace Vexilo
