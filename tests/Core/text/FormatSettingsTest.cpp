/*
 * Checks the three sources of regional settings: ICU for a named locale, a fixed record for the
 * invariant ones, and the system settings, which TScopedSystemFormatSettings replaces until its
 * scope ends. The current settings are one shared object that follows these replacements, so the
 * tests that change them do it in a scope and need no clean-up. Formatted numbers show that the
 * settings also take effect. The last test changes ICU's process-wide default locale instead, and
 * has to put it back itself.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

TEST(FormatSettings, LocalesComeFromIcu) {
  struct Case {
    const char* locale;
    char16_t decimal;
    // The Estonian separator is a no-break space, U+00A0, which does not compare equal to an
    // ordinary space.
    char16_t thousands;
    char16_t list;
    const char16_t* currency;
    uint8_t currencyFormat;
    char16_t dateSeparator;
    const char16_t* shortDate;
    const char16_t* longMonth;
    const char16_t* longDay;
  };
  const Case cases[] = {
      {"en-US", u'.', u',', u',', u"$", 0, u'/', u"M/d/yyyy", u"January", u"Sunday"},
      {"et-EE", u',', u'\u00A0', u';', u"\u20AC", 3, u'.', u"dd.MM.yyyy", u"jaanuar", u"p\u00FChap\u00E4ev"},
      {"de-DE", u',', u'.', u';', u"\u20AC", 3, u'.', u"dd.MM.yyyy", u"Januar", u"Sonntag"},
  };
  for (const auto& c : cases) {
    // Adds the locale's name to each failure below, which would otherwise not tell which row it
    // came from.
    SCOPED_TRACE(c.locale);
    const TRegionalSettings s = RegionalSettingsForLocale(c.locale);
    EXPECT_EQ(s.DecimalSeparator, c.decimal);
    EXPECT_EQ(s.ThousandSeparator, c.thousands);
    EXPECT_EQ(s.ListSeparator, c.list);
    EXPECT_EQ(s.CurrencyString, c.currency);
    EXPECT_EQ(s.CurrencyFormat, c.currencyFormat);
    EXPECT_EQ(s.CurrencyDecimals, 2);
    EXPECT_EQ(s.DateSeparator, c.dateSeparator);
    EXPECT_EQ(s.TimeSeparator, u':');
    EXPECT_EQ(s.ShortDateFormat, c.shortDate);
    // The name arrays count from 0, with January first among the months and Sunday, not Monday,
    // first among the days.
    EXPECT_EQ(s.LongMonthNames[0], c.longMonth);
    EXPECT_EQ(s.LongDayNames[0], c.longDay);
  }
  const TRegionalSettings us = RegionalSettingsForLocale("en-US");
  EXPECT_EQ(us.ShortTimeFormat, u"h:mm AMPM");
  EXPECT_EQ(us.LongDateFormat, u"dddd, MMMM d, yyyy");
  EXPECT_EQ(us.NegCurrFormat, 1);  // "-$1"
  EXPECT_EQ(RegionalSettingsForLocale("de-DE").ShortTimeFormat, u"hh:mm");
  EXPECT_EQ(RegionalSettingsForLocale("de-DE").NegCurrFormat, 8);  // "-1 $"
}

TEST(FormatSettings, InvariantSettingsAreFixed) {
  // With German settings in force, an invariant value wrongly taken from the system would show up
  // as a decimal comma or a German date format.
  TScopedSystemFormatSettings german("de-DE");
  const TRegionalSettings& s = InvariantFormatSettings().Settings();
  EXPECT_EQ(s.DecimalSeparator, u'.');
  EXPECT_EQ(s.ThousandSeparator, u',');
  EXPECT_EQ(s.ShortDateFormat, u"M/d/yyyy");
  EXPECT_EQ(s.LongDateFormat, u"dddd, MMMM dd, yyyy");
  EXPECT_EQ(s.ShortTimeFormat, u"h:mm AMPM");
  EXPECT_EQ(s.CurrencyString, u"$");
  EXPECT_EQ(s.TwoDigitYearCenturyWindow, 50);
  EXPECT_EQ(s.ShortMonthNames[8], u"Sep");
  EXPECT_EQ(s.LongDayNames[6], u"Saturday");
  EXPECT_EQ(CopyInvariantFormatSettings(), InitInvariantFormatSettings());
  EXPECT_EQ(FormatWithArgsInvariant(u"{0}", {1234.5}), u"1234.5");
}

TEST(FormatSettings, CurrentSettingsFollowTheInjectedSystemSettings) {
  const TVexiloFormatSettings& current = CurrentFormatSettings();
  // A copy, not a reference: a reference would change along with the settings, and the last
  // comparison would then hold whatever happened.
  const TRegionalSettings before = current.Settings();
  {
    TScopedSystemFormatSettings estonian("et-EE");
    EXPECT_EQ(current.Settings().DecimalSeparator, u',');  // the same wrapper sees the change
    EXPECT_EQ(CopyCurrentFormatSettings().ShortDateFormat, u"dd.MM.yyyy");
    EXPECT_EQ(FormatWithArgs(u"{0}", {1234.5}), u"1234,5");
    {
      // Scopes nest. The end of this one brings back the Estonian settings around it, not those
      // the test started with, which the comma in the next "1234,5" shows.
      TScopedSystemFormatSettings american("en-US");
      EXPECT_EQ(FormatWithArgs(u"{0}", {1234.5}), u"1234.5");
    }
    EXPECT_EQ(FormatWithArgs(u"{0}", {1234.5}), u"1234,5");
  }
  EXPECT_EQ(current.Settings(), before);
}

TEST(FormatSettings, OwnCopyIsIndependentOfTheSource) {
  TRegionalSettings record = InitInvariantFormatSettings();
  // The object keeps its own copy of the record, so the comma set afterwards must not reach it.
  const TVexiloFormatSettings settings(record);
  record.DecimalSeparator = u',';
  EXPECT_EQ(settings.Settings().DecimalSeparator, u'.');
}

// The current settings at start are those of ICU's default locale, taken from the locale itself
// rather than read back from its tag: they must be what the tag gives, for the C locale (whose tag
// carries an extension) and locales with scripts, calendars, other currencies and old codes.
TEST(FormatSettings, DefaultLocaleSettingsAreThoseOfItsTag) {
  const icu::Locale saved = icu::Locale::getDefault();
  for (const char* name : {"en_US_POSIX", "en_US", "et_EE", "de_CH", "sr_Latn_RS", "th_TH", "ja_JP@calendar=japanese",
                           "de_DE@currency=CHF", "iw_IL", "ar_EG", "zh_Hant_TW", "fr"}) {
    SCOPED_TRACE(name);
    // ICU functions do nothing when they are handed a status that already holds a failure, so each
    // call needs one that starts at U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const TRegionalSettings direct = DefaultLocaleSettings();
    // The two sides take different ways to the same data: the left reads the default locale
    // object, the right goes through its tag and looks the locale up again.
    EXPECT_EQ(direct, RegionalSettingsForLocale(DefaultLocaleName()));
    EXPECT_NE(direct, InitInvariantFormatSettings());  // ICU's data was read, not the fallback
  }
  UErrorCode status = U_ZERO_ERROR;
  // The default locale belongs to the whole process, so tests that run later would otherwise see
  // "fr", the last name in the list.
  icu::Locale::setDefault(saved, status);
}
