/*
 * Turns the numeric type of a drawing object or shape into a fixed English name. Object types are
 * few and have gaps, so they sit in a table of number and name pairs that is searched; shape types
 * are dense, so two arrays are indexed directly, one from 0 and one from 1000, with 4095 handled
 * by itself. A number without a name gives an empty view rather than an error. The views point at
 * string literals, so callers may keep them for the life of the program.
 */
#include "Core/formula/DrawingObjectNames.h"

#include <iterator>

namespace Vexilo::ObjectNames {

namespace {

// Pairs a number with its name, because the object types start at -1 and skip values, which rules
// out using the number as an index.
struct TTypeName {
  int32_t Type;
  std::u16string_view Name;
};

// The order of the entries has no effect on the result as long as each number appears once.
// Numbers such as 10, 21 to 24 and 26 to 29 have no entry and so come out nameless.
constexpr TTypeName kObjectTypeNames[] = {
    {-1, u"Undefined"}, {0, u"Group"},       {1, u"Line"},          {2, u"Rectangle"},   {3, u"Oval"},
    {4, u"Arc"},        {5, u"Chart"},       {6, u"Text"},          {7, u"Button"},      {8, u"Picture"},
    {9, u"Polygon"},    {11, u"CheckBox"},   {12, u"OptionButton"}, {13, u"EditBox"},    {14, u"Label"},
    {15, u"DialogBox"}, {16, u"Spinner"},    {17, u"ScrollBar"},    {18, u"ListBox"},    {19, u"GroupBox"},
    {20, u"ComboBox"},  {25, u"Comment"},    {30, u"MicrosoftOfficeDrawing"}};

// The binary drawing format's shape types 0..202, in number order.
constexpr std::u16string_view kShapeTypeNames[] = {
    u"NotPrimitive", u"Rectangle", u"RoundRectangle", u"Ellipse", u"Diamond", u"IsocelesTriangle",
    u"RightTriangle", u"Parallelogram", u"Trapezoid", u"Hexagon", u"Octagon", u"Plus", u"Star", u"Arrow",
    u"ThickArrow", u"HomePlate", u"Cube", u"Balloon", u"Seal", u"Arc", u"Line", u"Plaque", u"Can", u"Donut",
    u"TextSimple", u"TextOctagon", u"TextHexagon", u"TextCurve", u"TextWave", u"TextRing", u"TextOnCurve",
    u"TextOnRing", u"StraightConnector1", u"BentConnector2", u"BentConnector3", u"BentConnector4",
    u"BentConnector5", u"CurvedConnector2", u"CurvedConnector3", u"CurvedConnector4", u"CurvedConnector5",
    u"Callout1", u"Callout2", u"Callout3", u"AccentCallout1", u"AccentCallout2", u"AccentCallout3",
    u"BorderCallout1", u"BorderCallout2", u"BorderCallout3", u"AccentBorderCallout1", u"AccentBorderCallout2",
    u"AccentBorderCallout3", u"Ribbon", u"Ribbon2", u"Chevron", u"Pentagon", u"NoSmoking", u"Seal8", u"Seal16",
    u"Seal32", u"WedgeRectCallout", u"WedgeRRectCallout", u"WedgeEllipseCallout", u"Wave", u"FoldedCorner",
    u"LeftArrow", u"DownArrow", u"UpArrow", u"LeftRightArrow", u"UpDownArrow", u"IrregularSeal1",
    u"IrregularSeal2", u"LightningBolt", u"Heart", u"PictureFrame", u"QuadArrow", u"LeftArrowCallout",
    u"RightArrowCallout", u"UpArrowCallout", u"DownArrowCallout", u"LeftRightArrowCallout",
    u"UpDownArrowCallout", u"QuadArrowCallout", u"Bevel", u"LeftBracket", u"RightBracket", u"LeftBrace",
    u"RightBrace", u"LeftUpArrow", u"BentUpArrow", u"BentArrow", u"Seal24", u"StripedRightArrow",
    u"NotchedRightArrow", u"BlockArc", u"SmileyFace", u"VerticalScroll", u"HorizontalScroll", u"CircularArrow",
    u"NotchedCircularArrow", u"UturnArrow", u"CurvedRightArrow", u"CurvedLeftArrow", u"CurvedUpArrow",
    u"CurvedDownArrow", u"CloudCallout", u"EllipseRibbon", u"EllipseRibbon2", u"FlowChartProcess",
    u"FlowChartDecision", u"FlowChartInputOutput", u"FlowChartPredefinedProcess", u"FlowChartInternalStorage",
    u"FlowChartDocument", u"FlowChartMultidocument", u"FlowChartTerminator", u"FlowChartPreparation",
    u"FlowChartManualInput", u"FlowChartManualOperation", u"FlowChartConnector", u"FlowChartPunchedCard",
    u"FlowChartPunchedTape", u"FlowChartSummingJunction", u"FlowChartOr", u"FlowChartCollate", u"FlowChartSort",
    u"FlowChartExtract", u"FlowChartMerge", u"FlowChartOfflineStorage", u"FlowChartOnlineStorage",
    u"FlowChartMagneticTape", u"FlowChartMagneticDisk", u"FlowChartMagneticDrum", u"FlowChartDisplay",
    u"FlowChartDelay", u"TextPlainText", u"TextStop", u"TextTriangle", u"TextTriangleInverted", u"TextChevron",
    u"TextChevronInverted", u"TextRingInside", u"TextRingOutside", u"TextArchUpCurve", u"TextArchDownCurve",
    u"TextCircleCurve", u"TextButtonCurve", u"TextArchUpPour", u"TextArchDownPour", u"TextCirclePour",
    u"TextButtonPour", u"TextCurveUp", u"TextCurveDown", u"TextCascadeUp", u"TextCascadeDown", u"TextWave1",
    u"TextWave2", u"TextWave3", u"TextWave4", u"TextInflate", u"TextDeflate", u"TextInflateBottom",
    u"TextDeflateBottom", u"TextInflateTop", u"TextDeflateTop", u"TextDeflateInflate",
    u"TextDeflateInflateDeflate", u"TextFadeRight", u"TextFadeLeft", u"TextFadeUp", u"TextFadeDown",
    u"TextSlantUp", u"TextSlantDown", u"TextCanUp", u"TextCanDown", u"FlowChartAlternateProcess",
    u"FlowChartOffpageConnector", u"Callout90", u"AccentCallout90", u"BorderCallout90", u"AccentBorderCallout90",
    u"LeftRightUpArrow", u"Sun", u"Moon", u"BracketPair", u"BracePair", u"Seal4", u"DoubleWave",
    u"ActionButtonBlank", u"ActionButtonHome", u"ActionButtonHelp", u"ActionButtonInformation",
    u"ActionButtonForwardNext", u"ActionButtonBackPrevious", u"ActionButtonEnd", u"ActionButtonBeginning",
    u"ActionButtonReturn", u"ActionButtonDocument", u"ActionButtonSound", u"ActionButtonMovie", u"HostControl",
    u"TextBox"};
// The position of a name is its shape type, so one name dropped or added in the middle would shift
// every later one. This count catches a changed length, 0 to 202 being 203 entries, but not two
// names that were swapped.
static_assert(std::size(kShapeTypeNames) == 203);

// The presets only DrawingML has, from 1000 on; 1005 has no name.
constexpr std::u16string_view kLaterShapeTypeNames[] = {
    u"LineInv", u"NonIsoscelesTrapezoid", u"Heptagon", u"Decagon", u"Dodecagon", u"", u"Star6", u"Star7",
    u"Star8", u"Star10", u"Star12", u"Round1Rect", u"Round2SameRect", u"Round2DiagRect", u"SnipRoundRect",
    u"Snip1Rect", u"Snip2SameRect", u"Snip2DiagRect", u"Teardrop", u"PieWedge", u"Pie", u"RightArrow",
    u"LeftCircularArrow", u"LeftRightCircularArrow", u"Frame", u"HalfFrame", u"Corner", u"DiagStripe", u"Chord",
    u"Cloud", u"LeftRightRibbon", u"Gear6", u"Gear9", u"Funnel", u"MathPlus", u"MathMinus", u"MathMultiply",
    u"MathDivide", u"MathEqual", u"MathNotEqual", u"CornerTabs", u"SquareTabs", u"PlaqueTabs", u"ChartX",
    u"ChartStar", u"ChartPlus", u"SwooshArrow", u"Trapezoid2007"};
// The same guard for the second array: 48 entries cover 1000 to 1047. The empty string at index 5
// must stay, as it holds the place of 1005 and keeps Star6 at 1006.
static_assert(std::size(kLaterShapeTypeNames) == 48);

}  // namespace

// Walks the table from the front and returns the first match: 8 gives "Picture", while 10 passes
// all entries and gives the empty view. With 23 entries a linear search is enough.
std::u16string_view ObjectTypeName(int32_t objectType) {
  for (const TTypeName& entry : kObjectTypeNames)
    if (entry.Type == objectType) return entry.Name;
  return {};
}

// Tries the two dense ranges in turn, then the single value 4095. Negative numbers, 203 to 999,
// 1048 to 4094 and anything above 4095 reach the end and give an empty view. The result for 1005
// is empty as well, so a caller can't tell it from an unknown number.
std::u16string_view ShapeTypeName(int32_t shapeType) {
  // The lower bound is tested first so that a negative number never becomes an index. The array
  // size is cast to a signed type to keep the comparison signed. For example, 5 gives
  // "IsocelesTriangle", and 202 is the last number accepted.
  if (shapeType >= 0 && shapeType < int32_t(std::size(kShapeTypeNames))) return kShapeTypeNames[shapeType];
  // The upper bound follows the array's length, so a name appended at the end is found without a
  // change here. For example, 1046 becomes index 46, "SwooshArrow", and 1048 is refused.
  if (shapeType >= 1000 && shapeType < 1000 + int32_t(std::size(kLaterShapeTypeNames)))
    return kLaterShapeTypeNames[shapeType - 1000];
  // Lies far outside both arrays, so it gets a test of its own instead of a table entry.
  if (shapeType == 4095) return u"Nil";
  return {};
}

}  // namespace Vexilo::ObjectNames
