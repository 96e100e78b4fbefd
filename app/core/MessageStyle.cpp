/*
 * Supplies message colours from a table, builds the notification HTML and holds back repeated
 * notifications. SmartMessageHtml inserts its texts as they are, so plain text has to pass through
 * HtmlEscape beforehand, and only once: a second pass turns "&amp;" into "&amp;amp;".
 */
#include "core/MessageStyle.h"

namespace Tabrovik {

namespace {

// Rows by type (help, information, warning, error), columns by intensity (low, medium, high).
constexpr TMessageColors kColors[4][3] = {
    {{0xFFFFFF, 0xC8D9ED, 0x00008B}, {0xFFFFFF, 0xA6CAF0, 0x00008B}, {0xA6CAF0, 0xC8D9ED, 0x00008B}},
    {{0xCCFFFF, 0x66CDAA, 0x000000}, {0x000000, 0x33FF00, 0x000000, true}, {0xFFFFFF, 0x00FF40, 0x000000}},
    {{0xFFFFFF, 0xFFA500, 0x000000}, {0xFCC69A, 0xF67702, 0x000000}, {0xFF7300, 0xFF7300, 0x000000}},
    {{0xFF66CC, 0xFF3300, 0x000000}, {0xFFFFFF, 0xFF7F50, 0x000000}, {0xE1FFE1, 0xFF0000, 0x000000}},
};

}  // namespace

TMessageColors GetMessageColors(TMessageType type, TMessageIntensity intensity) {
  // The enum values are the indices, so msgWarning with msgHigh reads kColors[2][2]. Reordering
  // the enums or the table alone would mix up the colours.
  return kColors[static_cast<int>(type)][static_cast<int>(intensity)];
}

std::u16string SmartMessageHtml(std::u16string_view title, std::u16string_view message) {
  std::u16string html = u"<b>";
  html += title;
  html += u"</b><br /><hr /><br />";
  html += message;
  html += u"<br />";
  return html;
}

std::u16string HtmlEscape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t ch : text) {
    switch (ch) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

bool TSmartMessageGate::Admit(std::u16string_view title, std::u16string_view message, bool lastStillVisible) {
  // Only the latest pair is remembered: A, B, A are all admitted, even while B is still visible.
  if (lastStillVisible && title == lastTitle_ && message == lastMessage_) return false;
  lastTitle_ = title;
  lastMessage_ = message;
  return true;
}

}  // namespace Tabrovik
