#pragma once
// The look of the application's messages: colours by type and intensity, the HTML of a corner
// notification, escaping of inserted texts, and the rule that one notification is not stacked twice.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/MessageServices.h"

namespace Tabrovik {

struct TMessageColors {
  uint32_t color = 0;    // background, 0xRRGGBB
  uint32_t colorTo = 0;  // end of the background's gradient
  uint32_t text = 0;
  bool systemTooltipColor = false;  // the background is the system's tooltip colour instead of `color`
};

TMessageColors GetMessageColors(TMessageType type, TMessageIntensity intensity);

// "<b>title</b><br /><hr /><br />message<br />"
std::u16string SmartMessageHtml(std::u16string_view title, std::u16string_view message);

// Escapes a text for insertion into HTML ("&", "<", ">", '"').
std::u16string HtmlEscape(std::u16string_view text);

// Remembers the last corner notification: the same title and message are not shown again while
// that notification is still on screen.
class TSmartMessageGate {
 public:
  // True when the notification should be shown; it then becomes the last one.
  bool Admit(std::u16string_view title, std::u16string_view message, bool lastStillVisible);

 private:
  std::u16string lastTitle_;
  std::u16string lastMessage_;
};

}  // namespace Tabrovik
