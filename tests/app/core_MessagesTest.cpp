/*
 * Checks the colour lookup by message type and intensity, the HTML built for a notification, and
 * the gate that decides whether a notification may be shown. The first two are called as free
 * functions and compared with fixed results. The gate carries state from one call to the next, so
 * its calls depend on their order.
 */
#include <gtest/gtest.h>

#include "core/MessageStyle.h"

using namespace Tabrovik;

TEST(MessageStyle, ColoursByTypeAndIntensity) {
  using T = TMessageType;
  using I = TMessageIntensity;
  const struct {
    T type;
    I intensity;
    uint32_t color, colorTo, text;
  } cases[] = {
      {T::msgHelp, I::msgLow, 0xFFFFFF, 0xC8D9ED, 0x00008B},
      {T::msgHelp, I::msgHigh, 0xA6CAF0, 0xC8D9ED, 0x00008B},
      {T::msgInformation, I::msgLow, 0xCCFFFF, 0x66CDAA, 0x000000},
      {T::msgWarning, I::msgMedium, 0xFCC69A, 0xF67702, 0x000000},
      {T::msgWarning, I::msgHigh, 0xFF7300, 0xFF7300, 0x000000},
      {T::msgError, I::msgLow, 0xFF66CC, 0xFF3300, 0x000000},   // pink to red-orange
      {T::msgError, I::msgMedium, 0xFFFFFF, 0xFF7F50, 0x000000},
      {T::msgError, I::msgHigh, 0xE1FFE1, 0xFF0000, 0x000000},  // pale green to red
  };
  for (const auto& c : cases) {
    const TMessageColors colors = GetMessageColors(c.type, c.intensity);
    EXPECT_EQ(colors.color, c.color);
    EXPECT_EQ(colors.colorTo, c.colorTo);
    EXPECT_EQ(colors.text, c.text);
    EXPECT_FALSE(colors.systemTooltipColor);
  }
  // Kept out of the table because its systemTooltipColor flag is set, where each pair above must
  // have it clear.
  const TMessageColors tooltip = GetMessageColors(T::msgInformation, I::msgMedium);
  EXPECT_TRUE(tooltip.systemTooltipColor);
  EXPECT_EQ(tooltip.colorTo, 0x33FF00u);
}

TEST(MessageStyle, NotificationHtmlKeepsTheProgramsTextsAndEscapesArguments) {
  // The italic tags in the title come through unescaped, so text that may hold markup characters
  // has to pass HtmlEscape first.
  EXPECT_EQ(SmartMessageHtml(u"<i>Pealkiri</i>", u"Tekst"),
            u"<b><i>Pealkiri</i></b><br /><hr /><br />Tekst<br />");
  EXPECT_EQ(HtmlEscape(u"a<b>&\"c\"õ"), u"a&lt;b&gt;&amp;&quot;c&quot;õ");
  EXPECT_EQ(HtmlEscape(u""), u"");
}

TEST(MessageStyle, TheSameNotificationIsNotStackedWhileOnScreen) {
  TSmartMessageGate gate;
  EXPECT_TRUE(gate.Admit(u"T", u"M", false));
  EXPECT_FALSE(gate.Admit(u"T", u"M", true));  // still visible: not again
  EXPECT_TRUE(gate.Admit(u"Other", u"M", true));  // another title shows a second one
  // The text counts as well as the title.
  EXPECT_TRUE(gate.Admit(u"Other", u"M2", true));
  EXPECT_TRUE(gate.Admit(u"Other", u"M2", false));  // gone from the screen: shown again
}
