/*
 * Turns a page setup's numeric paper code into a name and a size in hundredths of an inch. The
 * data sits in one constant table that mixes metric and inch rows. Both public lookups reach it
 * through the same binary search, and the size lookup converts metric rows on the way out. Nothing
 * is modified after start-up, so calls may come in any order.
 */
#include "Core/graphics/PaperSizes.h"

#include <algorithm>
#include <iterator>

namespace Vexilo {

namespace {

// Width and Height of a row share one unit, so a single flag is enough to decide how both are
// read.
struct TPaperEntry {
  int32_t Code;
  // Points to a string literal, so it stays valid for the whole run.
  const char16_t* Name;
  double Width;   // in millimetres when Metric, else in 1/100 inch
  double Height;
  bool Metric;
};

// The paper sizes of page setups by their code, in code order.
constexpr TPaperEntry kPapers[] = {
    {1, u"Letter", 850, 1100, false},
    {2, u"Lettersmall", 850, 1100, false},
    {3, u"Tabloid", 1100, 1700, false},
    {4, u"Ledger", 1700, 1100, false},
    {5, u"Legal", 850, 1400, false},
    {6, u"Statement", 550, 850, false},
    {7, u"Executive", 725, 1050, false},
    {8, u"A3", 297, 420, true},
    {9, u"A4", 210, 297, true},
    {10, u"A4small", 210, 297, true},
    {11, u"A5", 148, 210, true},
    {12, u"B4_JIS", 257, 364, true},
    {13, u"B5_JIS", 182, 257, true},
    {14, u"Folio", 850, 1300, false},
    {15, u"Quarto", 215, 275, true},
    {16, u"s10x14", 1000, 1400, false},
    {17, u"s11x17", 1000, 1700, false},
    {18, u"Note", 850, 1100, false},
    {19, u"Envelope9", 387.5, 887.5, false},
    {20, u"Envelope10", 412.5, 950, false},
    {21, u"Envelope11", 450, 1037.5, false},
    {22, u"Envelope12", 475, 1100, false},
    {23, u"Envelope14", 500, 1150, false},
    {24, u"C", 1700, 2200, false},
    {25, u"D", 2200, 3400, false},
    {26, u"E", 3400, 4400, false},
    {27, u"EnvelopeDL", 110, 220, true},
    {28, u"EnvelopeC5", 162, 229, true},
    {29, u"EnvelopeC3", 324, 458, true},
    {30, u"EnvelopeC4", 229, 324, true},
    {31, u"EnvelopeC6", 114, 162, true},
    {32, u"EnvelopeC6_C5", 114, 229, true},
    {33, u"B4_ISO", 250, 353, true},
    {34, u"B5_ISO", 176, 250, true},
    {35, u"B6_ISO", 125, 176, true},
    {36, u"EnvelopeItaly", 110, 230, true},
    {37, u"EnvelopeMonarch", 387.5, 750, false},
    {38, u"s63_4Envelope", 437.5, 650, false},
    {39, u"USStandardFanfold", 1487.5, 1100, false},
    {40, u"GermanStdFanfold", 850, 1200, false},
    {41, u"GermanLegalFanfold", 850, 1300, false},
    {42, u"B4_ISO_2", 250, 353, true},
    {43, u"JapanesePostcard", 100, 148, true},
    {44, u"s9x11", 900, 1100, false},
    {45, u"s10x11", 1000, 1100, false},
    {46, u"s15x11", 1500, 1100, false},
    {47, u"EnvelopeInvite", 220, 220, true},
    {50, u"LetterExtra", 950, 1200, false},
    {51, u"LegalExtra", 950, 1500, false},
    {52, u"TabloidExtra", 1168.75, 1800, false},
    {53, u"A4Extra", 235, 322, true},
    {54, u"LetterTransverse", 850, 1100, false},
    {55, u"A4Transverse", 210, 297, true},
    {56, u"LetterExtraTransv", 950, 1200, false},
    {57, u"SuperA_A4", 227, 356, true},
    {58, u"SuperB_A3", 305, 487, true},
    {59, u"LetterPlus", 850, 1268.75, false},
    {60, u"A4Plus", 210, 230, true},
    {61, u"A5Transverse", 148, 210, true},
    {62, u"B5_JIS_Transverse", 182, 257, true},
    {63, u"A3Extra", 322, 445, true},
    {64, u"A5Extra", 174, 235, true},
    {65, u"B5_ISO_Extra", 201, 276, true},
    {66, u"A2", 420, 594, true},
    {67, u"A3Transverse", 297, 420, true},
    {68, u"A3ExtraTransverse", 322, 445, true},
    {69, u"DblJapanesePostcard", 200, 148, true},
    {70, u"A6", 105, 148, true},
    {75, u"LetterRotated", 1100, 850, false},
    {76, u"A3Rotated", 420, 297, true},
    {77, u"A4Rotated", 297, 210, true},
    {78, u"A5Rotated", 210, 148, true},
    {79, u"B4_JIS_Rotated", 364, 257, true},
    {80, u"B5_JIS_Rotated", 257, 182, true},
    {81, u"JapanesePostcardRot", 148, 100, true},
    {82, u"DblJapPostcardRot", 148, 200, true},
    {83, u"A6Rotated", 148, 105, true},
    {88, u"B6_JIS", 128, 182, true},
    {89, u"B6_JIS_Rotated", 182, 128, true},
    {90, u"s12x11", 1200, 1100, false},
};

// The binary search relies on the table's ascending codes: a row added out of order could make
// other codes unfindable. Returns null for a code without a row.
const TPaperEntry* FindPaper(int32_t code) {
  const auto* found = std::lower_bound(std::begin(kPapers), std::end(kPapers), code,
                                       [](const TPaperEntry& entry, int32_t c) { return entry.Code < c; });
  // The search yields the first row whose code is not less than the wanted one, so the code must
  // still be compared. Code 48 lands on the row of 50 and gives null; code 91 runs to the end,
  // which must be tested before the row is read.
  return found != std::end(kPapers) && found->Code == code ? found : nullptr;
}

}  // namespace

// An inch is 25.4 mm, so 210 mm becomes about 826.77. The result is not rounded.
double MmToHundredthsInch(double millimetres) { return millimetres * 100 / 25.4; }

std::u16string GetPaperName(int32_t code) {
  // Code 0 has no row in the table, so its name has to be given before the search.
  if (code == 0) return u"Undefined";
  const TPaperEntry* paper = FindPaper(code);
  return paper ? paper->Name : u"";
}

TPaperDimensions GetPaperDimensions(int32_t code) {
  TPaperDimensions dimensions;
  dimensions.PaperName = GetPaperName(code);
  // An empty name means that the code has no row; such a code shares the name of code 0.
  if (dimensions.PaperName.empty()) dimensions.PaperName = GetPaperName(0);
  // For code 0 and codes without a row the search gives null, and both sizes keep their default of
  // 0.
  if (const TPaperEntry* paper = FindPaper(code)) {
    // Letter passes through as 850, while A4 comes out as about 826.77 by 1169.29.
    dimensions.Width = paper->Metric ? MmToHundredthsInch(paper->Width) : paper->Width;
    dimensions.Height = paper->Metric ? MmToHundredthsInch(paper->Height) : paper->Height;
  }
  return dimensions;
}

}  // namespace Vexilo
