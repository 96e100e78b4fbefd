// CONVERT: a measurement from one unit to another of the same category, over the engine's own
// vocabulary of ten categories, the metric prefixes and the units that take them. Unit texts are
// compared exactly, case included.

#include <cmath>
#include <string>
#include <string_view>

#include "Core/errors/ErrorCodes.h"
#include "Core/functions/AddInFunctions.h"

namespace Vexilo {

namespace {

// A number x in this unit is (x + Offset) * Factor in the base unit: 212 F is (212 - 32) * 5 / 9 =
// 100 C.
struct TUnit {
  std::u16string_view Text;
  double Factor;  // one unit in the category's base unit
  double Offset;  // temperatures only
};

// The categories in the order a from-unit is looked up.
constexpr TUnit kMass[] = {{u"g", 1, 0}, {u"u", 1.66053100460465E-24, 0}, {u"sg", 14593.9029372064, 0},
                           {u"lbm", 453.59237, 0}, {u"ozm", 28.349523125, 0}};
constexpr TUnit kDistance[] = {{u"m", 1, 0},        {u"ft", 0.3048, 0}, {u"in", 0.0254, 0},
                               {u"mi", 1609.344, 0}, {u"yd", 0.9144, 0}, {u"Nmi", 1852, 0},
                               {u"ang", 1E-10, 0},   {u"pica", 0.00423333333333333, 0}};
// A yr is 365.25 days of 86400 seconds.
constexpr TUnit kTime[] = {{u"sec", 1, 0}, {u"mn", 60, 0}, {u"hr", 3600, 0}, {u"day", 86400, 0}, {u"yr", 31557600, 0}};
constexpr TUnit kPressure[] = {{u"p", 1, 0}, {u"Pa", 1, 0}, {u"at", 101325, 0}, {u"atm", 101325, 0},
                               {u"mmHg", 133.322368421053, 0}};
constexpr TUnit kForce[] = {{u"N", 1, 0}, {u"dy", 1E-05, 0}, {u"dyn", 1E-05, 0}, {u"lbf", 4.4482216152605, 0}};
// Spellings that differ in case need rows of their own, because the lookup is exact. c and cal are
// different units, 4.184 J and 4.1868 J.
constexpr TUnit kEnergy[] = {{u"J", 1, 0},          {u"e", 1E-07, 0},
                             {u"c", 4.184, 0},      {u"cal", 4.1868, 0},
                             {u"eV", 1.60219000146921E-19, 0}, {u"ev", 1.60219000146921E-19, 0},
                             {u"hh", 2684519.53769617, 0},     {u"HPh", 2684519.53769617, 0},
                             {u"Wh", 3600, 0},      {u"wh", 3600, 0},
                             {u"flb", 1.3558179483314, 0},     {u"BTU", 1055.05585262, 0},
                             {u"btu", 1055.05585262, 0}};
// The base is HP, so 1000 W come to about 1.341.
constexpr TUnit kPower[] = {{u"h", 1, 0}, {u"HP", 1, 0}, {u"W", 0.00134102208959503, 0}, {u"w", 0.00134102208959503, 0}};
constexpr TUnit kMagnetism[] = {{u"T", 1, 0}, {u"ga", 0.0001, 0}};
// The offset is added before scaling, so it is given in the unit's own degrees.
constexpr TUnit kTemperature[] = {{u"C", 1, 0},          {u"cel", 1, 0},          {u"F", 5.0 / 9.0, -32},
                                  {u"fah", 5.0 / 9.0, -32}, {u"K", 1, -273.15},    {u"kel", 1, -273.15}};
// Based on the tsp: a cup is 48 of them and a gal 768, or 16 cups.
constexpr TUnit kLiquid[] = {{u"tsp", 1, 0},   {u"tbs", 3, 0},      {u"oz", 6, 0},
                             {u"cup", 48, 0},  {u"pt", 96, 0},      {u"us_pt", 96, 0},
                             {u"uk_pt", 115.291192848466, 0},       {u"qt", 192, 0},
                             {u"gal", 768, 0}, {u"l", 202.884136211058, 0}, {u"lt", 202.884136211058, 0}};

// Pointer and count let tables of different lengths stand in one array.
struct TCategory {
  const TUnit* Units;
  size_t Count;
};

template <size_t N>
constexpr TCategory CategoryOf(const TUnit (&units)[N]) {
  // N is deduced from the table, so a unit added there is counted without further change.
  return {units, N};
}

constexpr TCategory kCategories[] = {CategoryOf(kMass),     CategoryOf(kDistance), CategoryOf(kTime),
                                     CategoryOf(kPressure), CategoryOf(kForce),    CategoryOf(kEnergy),
                                     CategoryOf(kPower),    CategoryOf(kMagnetism), CategoryOf(kTemperature),
                                     CategoryOf(kLiquid)};

// Answers a pointer into the constant tables, or nullptr when the category lacks the text; the
// caller uses that to tell categories apart.
const TUnit* FindUnit(const TCategory& category, std::u16string_view text) {
  for (size_t i = 0; i < category.Count; ++i)
    if (category.Units[i].Text == text) return &category.Units[i];
  return nullptr;
}

// Each text must match a table row exactly, since it is what remains for the lookup once the
// prefix is gone.
constexpr std::u16string_view kPrefixableUnits[] = {
    u"J",  u"K",  u"N",  u"T",  u"W",  u"c",  u"e",   u"g",   u"l",   u"m",   u"p",   u"u",   u"w",   u"Pa", u"Wh",
    u"at", u"dy", u"eV", u"ev", u"ga", u"lt", u"wh", u"ang", u"atm", u"cal", u"dyn", u"kel", u"sec", u"mmHg"};

// Case decides: M is a million, m a thousandth. 0 marks a letter that is no prefix.
double PrefixFactor(char16_t prefix) {
  switch (prefix) {
    case u'E': return 1E18;
    case u'P': return 1E15;
    case u'T': return 1E12;
    case u'G': return 1E9;
    case u'M': return 1E6;
    case u'k': return 1E3;
    case u'h': return 1E2;
    case u'e': return 1E1;
    case u'd': return 1E-1;
    case u'c': return 1E-2;
    case u'm': return 1E-3;
    case u'u': return 1E-6;
    case u'n': return 1E-9;
    case u'p': return 1E-12;
    case u'f': return 1E-15;
    case u'a': return 1E-18;
    default: return 0;
  }
}

// A metric prefix before a unit that takes one: the number is multiplied by its factor (a from-unit)
// or divided by it (a to-unit), and the unit loses the prefix.
void StripUnitPrefix(std::u16string& unit, long double& number, bool multiply) {
  if (unit.size() < 2) return;
  // Prefixes are taken off before any lookup, so no table unit may itself read as a prefix plus a
  // prefixable unit. cal is left alone because al is not in the list. The view points into unit
  // and must not be used after the erase.
  const std::u16string_view rest = std::u16string_view(unit).substr(1);
  bool prefixable = false;
  for (std::u16string_view text : kPrefixableUnits) prefixable = prefixable || text == rest;
  const double factor = PrefixFactor(unit[0]);
  if (!prefixable || factor == 0) return;
  // 5 km becomes 5000 with unit m; for a target of km the number is divided by 1000 instead.
  number = multiply ? number * factor : number / factor;
  unit.erase(0, 1);
}

}  // namespace

TFormulaValue TConvertImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  double value = 0;
  std::u16string from, to;
  if (!CheckParameters(parameters, 3, error) || !TryGetDouble(args, parameters[0], value, error) ||
      !TryGetString(args, parameters[1], from, error) || !TryGetString(args, parameters[2], to, error))
    return TFormulaValue::FromError(error);
  long double number = value;
  StripUnitPrefix(from, number, true);
  StripUnitPrefix(to, number, false);
  // The first category holding the from-unit decides the outcome; a target outside it, such as g
  // to m, is #N/A.
  for (const TCategory& category : kCategories) {
    const TUnit* source = FindUnit(category, from);
    if (source == nullptr) continue;
    const TUnit* target = FindUnit(category, to);
    if (target == nullptr) return TFormulaValue::FromError(kErrorNA);
    // Goes through the base unit and then undoes the target's scale and offset: 68 F to K is (68 -
    // 32) * 5 / 9 = 20, then 20 + 273.15 = 293.15.
    const double result =
        double((number + source->Offset) * source->Factor / target->Factor - target->Offset);
    return std::isfinite(result) ? TFormulaValue::FromNumber(result) : TFormulaValue::FromError(kErrorNum);
  }
  // No category knows the from-unit.
  return TFormulaValue::FromError(kErrorNA);
}

}  // namespace Vexilo
