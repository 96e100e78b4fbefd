/*
 * Maps worksheet function numbers to the code that creates their evaluating tokens, in one
 * constant table that is handed to the token factory in a single call. The rows are grouped by
 * topic rather than sorted by number, so a number has to be looked for in the whole table before a
 * row is added. Several numbers can share one class: 308 and 526 both create TCoVarToken, and 327
 * and 543 both create TPercentileToken<true, false>. Naming a class in a row needs its full
 * declaration, so a row for a class from another header also needs that header's include.
 */
#include "Core/functions/FunctionTokenTable.h"

#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/formula/tokens/UserDefinedToken.h"
#include "Core/functions/ConditionalFunctions.h"
#include "Core/functions/DatabaseFunctions.h"
#include "Core/functions/DateFunctions.h"
#include "Core/functions/DistributionFunctions.h"
#include "Core/functions/FinancialFunctions.h"
#include "Core/functions/InfoFunctions.h"
#include "Core/functions/LookupFunctions.h"
#include "Core/functions/MathFunctions.h"
#include "Core/functions/PairedStatistics.h"
#include "Core/functions/RangeFunctions.h"
#include "Core/functions/RankFunctions.h"
#include "Core/functions/ReferenceFunctions.h"
#include "Core/functions/StatisticsFunctions.h"
#include "Core/functions/SubtotalFunctions.h"
#include "Core/functions/SumProductFunctions.h"
#include "Core/functions/TextConversionFunctions.h"
#include "Core/functions/TextFunctions.h"

namespace Vexilo {

namespace {

// Function number -> token class. A number without a row evaluates as TUnsupportedFunction (#N/A,
// reported to the workbook); a worksheet function becomes evaluable by adding its row here.
constexpr TFunctionTokenClass FunctionTokenClasses[] = {
    // counting, summing and logical
    {0, MakeFunctionToken<TCountToken>},
    {4, MakeFunctionToken<TSumToken>},
    {5, MakeFunctionToken<TAverageToken>},
    {6, MakeFunctionToken<TMinToken>},
    {7, MakeFunctionToken<TMaxToken>},
    {36, MakeFunctionToken<TAndToken>},
    {37, MakeFunctionToken<TOrToken>},
    {38, MakeFunctionToken<TNotToken>},
    {169, MakeFunctionToken<TCountAToken>},
    {183, MakeFunctionToken<TProductToken>},
    {321, MakeFunctionToken<TSumSqToken>},
    {347, MakeFunctionToken<TCountBlankToken>},
    {361, MakeFunctionToken<TAverageAToken>},
    {362, MakeFunctionToken<TMaxAToken>},
    {363, MakeFunctionToken<TMinAToken>},
    // math and trigonometry
    {15, MakeFunctionToken<TSinToken>},
    {16, MakeFunctionToken<TCosToken>},
    {17, MakeFunctionToken<TTanToken>},
    {18, MakeFunctionToken<TAtanToken>},
    {19, MakeFunctionToken<TPiToken>},
    {20, MakeFunctionToken<TSqrtToken>},
    {21, MakeFunctionToken<TExpToken>},
    {22, MakeFunctionToken<TLnToken>},
    {23, MakeFunctionToken<TLog10Token>},
    {24, MakeFunctionToken<TAbsToken>},
    {25, MakeFunctionToken<TIntToken>},
    {26, MakeFunctionToken<TSignToken>},
    {27, MakeFunctionToken<TRoundToken>},
    {39, MakeFunctionToken<TModToken>},
    {63, MakeFunctionToken<TRandToken>},
    {97, MakeFunctionToken<TAtan2Token>},
    {98, MakeFunctionToken<TAsinToken>},
    {99, MakeFunctionToken<TAcosToken>},
    {109, MakeFunctionToken<TLogToken>},
    {184, MakeFunctionToken<TFactToken>},
    {197, MakeFunctionToken<TTruncToken>},
    {212, MakeFunctionToken<TRoundUpToken>},
    {213, MakeFunctionToken<TRoundDownToken>},
    {229, MakeFunctionToken<TSinhToken>},
    {230, MakeFunctionToken<TCoshToken>},
    {231, MakeFunctionToken<TTanhToken>},
    {232, MakeFunctionToken<TAsinhToken>},
    {233, MakeFunctionToken<TAcoshToken>},
    {234, MakeFunctionToken<TAtanhToken>},
    {276, MakeFunctionToken<TCombinToken>},
    {279, MakeFunctionToken<TEvenToken>},
    {285, MakeFunctionToken<TFloorToken>},
    {288, MakeFunctionToken<TCeilingToken>},
    {298, MakeFunctionToken<TOddToken>},
    {299, MakeFunctionToken<TPermutToken>},
    {337, MakeFunctionToken<TPowerFuncToken>},
    {342, MakeFunctionToken<TRadiansToken>},
    {343, MakeFunctionToken<TDegreesToken>},
    {354, MakeFunctionToken<TRomanToken>},
    // IF and text
    {1, MakeFunctionToken<TIFToken>},
    {30, MakeFunctionToken<TReptToken>},
    {31, MakeFunctionToken<TMidToken>},
    {32, MakeFunctionToken<TLengthToken>},
    {82, MakeFunctionToken<TSearchToken>},
    {111, MakeFunctionToken<TCharToken>},
    {112, MakeFunctionToken<TLowerToken>},
    {113, MakeFunctionToken<TUpperToken>},
    {114, MakeFunctionToken<TProperToken>},
    {115, MakeFunctionToken<TLeftToken>},
    {116, MakeFunctionToken<TRightToken>},
    {117, MakeFunctionToken<TExactToken>},
    {118, MakeFunctionToken<TTrimToken>},
    {119, MakeFunctionToken<TReplaceToken>},
    {120, MakeFunctionToken<TSubstituteToken>},
    {124, MakeFunctionToken<TFindToken>},
    {162, MakeFunctionToken<TCleanToken>},
    {214, MakeFunctionToken<TAscToken>},
    {336, MakeFunctionToken<TConcatenateToken>},
    // text conversions
    {13, MakeFunctionToken<TDollarToken>},
    {14, MakeFunctionToken<TFixedToken>},
    {33, MakeFunctionToken<TValueToken>},
    {34, MakeFunctionToken<TTrueToken>},
    {35, MakeFunctionToken<TFalseToken>},
    {48, MakeFunctionToken<TTextToken>},
    {121, MakeFunctionToken<TCodeToken>},
    {130, MakeFunctionToken<TTToken>},
    {131, MakeFunctionToken<TNToken>},
    {359, MakeFunctionToken<THyperlinkToken>},
    // dates and times
    {65, MakeFunctionToken<TDateToken>},
    {66, MakeFunctionToken<TTimeToken>},
    {67, MakeFunctionToken<TDayToken>},
    {68, MakeFunctionToken<TMonthToken>},
    {69, MakeFunctionToken<TYearToken>},
    {70, MakeFunctionToken<TWeekDayToken>},
    {71, MakeFunctionToken<THourToken>},
    {72, MakeFunctionToken<TMinuteToken>},
    {73, MakeFunctionToken<TSecondToken>},
    {74, MakeFunctionToken<TNowToken>},
    {140, MakeFunctionToken<TDateValueToken>},
    {141, MakeFunctionToken<TTimeValueToken>},
    {220, MakeFunctionToken<TDays360Token>},
    {221, MakeFunctionToken<TTodayToken>},
    {351, MakeFunctionToken<TDateDifToken>},
    // information
    {2, MakeFunctionToken<TIsNAToken>},
    {3, MakeFunctionToken<TIsErrorToken>},
    {10, MakeFunctionToken<TNaToken>},
    {86, MakeFunctionToken<TTypeToken>},
    {105, MakeFunctionToken<TIsRefToken>},
    {125, MakeFunctionToken<TCellToken>},
    {126, MakeFunctionToken<TIsErrToken>},
    {127, MakeFunctionToken<TIsTextToken>},
    {128, MakeFunctionToken<TIsNumberToken>},
    {129, MakeFunctionToken<TIsBlankToken>},
    {190, MakeFunctionToken<TIsNonTextToken>},
    {198, MakeFunctionToken<TIsLogicalToken>},
    {261, MakeFunctionToken<TErrorTypeToken>},
    // criteria and conditional aggregation
    {345, MakeFunctionToken<TSumIfToken>},
    {346, MakeFunctionToken<TCountIfToken>},
    {480, MakeFunctionToken<TIfErrorToken>},
    {481, MakeFunctionToken<TCountIfsToken>},
    {482, MakeFunctionToken<TSumIfsToken>},
    {483, MakeFunctionToken<TAverageIfToken>},
    {484, MakeFunctionToken<TAverageIfsToken>},
    // lookup and reference
    {8, MakeFunctionToken<TRowToken>},
    {9, MakeFunctionToken<TColToken>},
    {28, MakeFunctionToken<TLookupToken>},
    {29, MakeFunctionToken<TIndexToken>},
    {64, MakeFunctionToken<TMatchToken>},
    {75, MakeFunctionToken<TAreasToken>},
    {76, MakeFunctionToken<TRowsToken>},
    {77, MakeFunctionToken<TColumnsToken>},
    {78, MakeFunctionToken<TOffsetToken>},
    {83, MakeFunctionToken<TTransposeToken>},
    {100, MakeFunctionToken<TChooseToken>},
    {101, MakeFunctionToken<THLookupToken>},
    {102, MakeFunctionToken<TVLookupToken>},
    {148, MakeFunctionToken<TIndirectToken>},
    {219, MakeFunctionToken<TAddressToken>},
    // database functions
    {40, MakeFunctionToken<TDCountToken>},
    {41, MakeFunctionToken<TDSumToken>},
    {42, MakeFunctionToken<TDAverageToken>},
    {43, MakeFunctionToken<TDMinToken>},
    {44, MakeFunctionToken<TDMaxToken>},
    {45, MakeFunctionToken<TDStDevToken>},
    {47, MakeFunctionToken<TDVarToken>},
    {189, MakeFunctionToken<TDProductToken>},
    {195, MakeFunctionToken<TDStDevPToken>},
    {196, MakeFunctionToken<TDVarPToken>},
    {199, MakeFunctionToken<TDCountAToken>},
    {235, MakeFunctionToken<TDGetToken>},
    // time value of money and depreciation
    {11, MakeFunctionToken<TNPVToken>},
    {56, MakeFunctionToken<TPVToken>},
    {57, MakeFunctionToken<TFVToken>},
    {58, MakeFunctionToken<TNPerToken>},
    {59, MakeFunctionToken<TPMTToken>},
    {60, MakeFunctionToken<TRateToken>},
    {61, MakeFunctionToken<TMIRRToken>},
    {62, MakeFunctionToken<TIRRToken>},
    {142, MakeFunctionToken<TSlnToken>},
    {143, MakeFunctionToken<TSydToken>},
    {144, MakeFunctionToken<TDDBToken>},
    {167, MakeFunctionToken<TIPMTToken>},
    {168, MakeFunctionToken<TPPMTToken>},
    {247, MakeFunctionToken<TDBToken>},
    // statistics
    {12, MakeFunctionToken<TStDevToken>},
    {46, MakeFunctionToken<TVarToken>},
    {165, MakeFunctionToken<TMMultToken>},
    {193, MakeFunctionToken<TStDevPToken>},
    {194, MakeFunctionToken<TVarPToken>},
    {216, MakeFunctionToken<TRankToken>},
    {227, MakeFunctionToken<TMedianToken>},
    {228, MakeFunctionToken<TSumProductToken>},
    {252, MakeFunctionToken<TFrequencyToken>},
    {269, MakeFunctionToken<TAveDevToken>},
    {283, MakeFunctionToken<TFisherToken>},
    {284, MakeFunctionToken<TFisherInvToken>},
    {303, MakeFunctionToken<TSumXmY2Token>},
    {304, MakeFunctionToken<TSumX2mY2Token>},
    {305, MakeFunctionToken<TSumX2pY2Token>},
    {307, MakeFunctionToken<TCorrelToken>},
    {308, MakeFunctionToken<TCoVarToken>},
    {311, MakeFunctionToken<TInterceptToken>},
    {312, MakeFunctionToken<TPearsonToken>},
    {313, MakeFunctionToken<TRsqToken>},
    {314, MakeFunctionToken<TSteyxToken>},
    {315, MakeFunctionToken<TSlopeToken>},
    {318, MakeFunctionToken<TDevSqToken>},
    {319, MakeFunctionToken<TGeoMeanToken>},
    {320, MakeFunctionToken<THarMeanToken>},
    {322, MakeFunctionToken<TKurtToken>},
    {323, MakeFunctionToken<TSkewToken>},
    {325, MakeFunctionToken<TLargeToken>},
    {326, MakeFunctionToken<TSmallToken>},
    {327, MakeFunctionToken<TPercentileToken<true, false>>},
    {328, MakeFunctionToken<TPercentileToken<false, false>>},
    {329, MakeFunctionToken<TPercentRankToken>},
    {330, MakeFunctionToken<TModeToken>},
    {344, MakeFunctionToken<TSubTotalToken>},
    {364, MakeFunctionToken<TStDevPAToken>},
    {365, MakeFunctionToken<TVarPAToken>},
    {366, MakeFunctionToken<TStDevAToken>},
    {367, MakeFunctionToken<TVarAToken>},
    {512, MakeFunctionToken<TCeilingPreciseToken>},
    {513, MakeFunctionToken<TFloorPreciseToken>},
    {514, MakeFunctionToken<TCeilingPreciseToken>},  // ISO.CEILING
    {515, MakeFunctionToken<TAggregateToken>},
    {516, MakeFunctionToken<TPercentileToken<false, true>>},
    {517, MakeFunctionToken<TPercentileToken<true, true>>},
    {526, MakeFunctionToken<TCoVarToken>},  // COVARIANCE.P
    {536, MakeFunctionToken<TModeToken>},   // MODE.SNGL
    {542, MakeFunctionToken<TPercentileToken<false, false>>},  // PERCENTILE.INC
    {543, MakeFunctionToken<TPercentileToken<true, false>>},   // QUARTILE.INC
    {544, MakeFunctionToken<TPercentRankToken>},  // PERCENTRANK.INC
    {546, MakeFunctionToken<TRankToken>},         // RANK.EQ
    {547, MakeFunctionToken<TStDevPToken>},       // STDEV.P
    {548, MakeFunctionToken<TStDevToken>},        // STDEV.S
    {553, MakeFunctionToken<TVarPToken>},         // VAR.P
    {554, MakeFunctionToken<TVarToken>},          // VAR.S
    // probability distributions and tests (a newer name shares the classic name's token)
    {271, MakeFunctionToken<TGammaLnToken>},
    {273, MakeFunctionToken<TBinomDistToken>},
    {274, MakeFunctionToken<TChiDistToken>},
    {275, MakeFunctionToken<TChiInvToken>},
    {277, MakeFunctionToken<TConfidenceToken>},
    {280, MakeFunctionToken<TExponDistToken>},
    {286, MakeFunctionToken<TGammaDistToken>},
    {287, MakeFunctionToken<TGammaInvToken>},
    {289, MakeFunctionToken<THypGeomDistToken>},
    {290, MakeFunctionToken<TLogNormDistToken>},
    {291, MakeFunctionToken<TLogInvToken>},
    {292, MakeFunctionToken<TNegBinomDistToken>},
    {293, MakeFunctionToken<TNormDistToken>},
    {294, MakeFunctionToken<TNormsDistToken>},
    {295, MakeFunctionToken<TNormInvToken>},
    {296, MakeFunctionToken<TNormsInvToken>},
    {297, MakeFunctionToken<TStandardizeToken>},
    {300, MakeFunctionToken<TPoissonToken>},
    {302, MakeFunctionToken<TWeibullToken>},
    {306, MakeFunctionToken<TChiTestToken>},
    {324, MakeFunctionToken<TZTestToken>},
    {520, MakeFunctionToken<TBinomDistToken>},  // BINOM.DIST
    {522, MakeFunctionToken<TChiDistToken>},  // CHISQ.DIST.RT
    {523, MakeFunctionToken<TChiInvToken>},  // CHISQ.INV.RT
    {524, MakeFunctionToken<TChiTestToken>},  // CHISQ.TEST
    {525, MakeFunctionToken<TConfidenceToken>},  // CONFIDENCE.NORM
    {527, MakeFunctionToken<TExponDistToken>},  // EXPON.DIST
    {531, MakeFunctionToken<TGammaDistToken>},  // GAMMA.DIST
    {532, MakeFunctionToken<TGammaInvToken>},  // GAMMA.INV
    {535, MakeFunctionToken<TLogInvToken>},  // LOGNORM.INV
    {538, MakeFunctionToken<TNormDistToken>},  // NORM.DIST
    {539, MakeFunctionToken<TNormInvToken>},  // NORM.INV
    {541, MakeFunctionToken<TNormsInvToken>},  // NORM.S.INV
    {545, MakeFunctionToken<TPoissonToken>},  // POISSON.DIST
    {555, MakeFunctionToken<TWeibullToken>},  // WEIBULL.DIST
    {556, MakeFunctionToken<TZTestToken>},  // Z.TEST
    {255, MakeFunctionToken<TUserDefinedToken>},  // USER.DEFINED: add-in and workbook functions
};

}  // namespace

// Passes the array itself, so a row added above reaches the factory without a count or a second
// list in this file to keep in step. The table is a namespace-scope constant and exists for the
// whole run of the program, so the rows stay valid after this call returns. The call belongs to
// engine start-up, ahead of evaluating formulas, because this is the only place here where the
// factory receives the rows; the table is otherwise local to this file.
void InstallFunctionTokenClasses() { SetFunctionTokenClasses(FunctionTokenClasses); }

}  // namespace Vexilo
