/*
 * Tests building a new token list from an existing one by asking a callback about its tokens. The
 * callback answers Kept, By with a new token, or None if the token cannot be replaced. A list
 * comes back only if something was replaced and no answer was None; otherwise the result is null.
 * The source list is const and keeps its own tokens, so a caller can go on using it when no copy
 * is made.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/TestTokens.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/tokens/TokenReplacement.h"

namespace Vexilo {
namespace {

constexpr int32_t kPtgRef = 0x24, kPtgArea = 0x25, kPtgRefErr = 0x2A, kPtgErr = 0x1C;

// Masking out the class bits 0x60 lets 0x24, 0x44 and 0x64 all compare as 0x04, so a reference is
// recognised in each of its classes.
bool IsCellReference(const TBaseParsedToken& token) { return (token.GetTokenId() & ~0x60) == (kPtgRef & ~0x60); }

TEST(TokenReplacementTest, TheNewTokenTakesTheClassOfTheTokenItReplaces) {
  // The table holds functions that make a token, not tokens, because By hands its token over to
  // the new list and so needs a fresh one for each replacement.
  const auto area = [] { return TTokenPtr(new TAreaToken(kPtgArea, {1, 2, 8, 2, true, true, true, true})); };
  const auto refError = [] { return TTokenPtr(new TRefToken(kPtgRefErr, 0, 0, false, false)); };
  const auto errorValue = [] { return TTokenPtr(new TErrDataToken(kErrorRef)); };
  const struct {
    int32_t oldId;
    std::function<TTokenPtr()> make;
    int32_t expectedId;
  } cases[] = {
      {0x24, area, 0x25},      // reference class stays reference class
      {0x44, area, 0x45},      // value class
      {0x64, area, 0x65},      // array class
      {0x44, refError, 0x4A},  // an error reference of the value class
      {0x64, refError, 0x6A},
      {0x44, errorValue, kPtgErr},  // a constant has no class: its id stays
  };
  // The expected id is the new token's id with the old token's class bits. Replacing 0x64 by the
  // area 0x25 keeps 0x05 and takes 0x60, giving 0x65; the error reference 0x2A in place of 0x44
  // becomes 0x4A. The error constant 0x1C lies below 0x20, so no class may be added to it.
  for (const auto& c : cases) {
    const TParsedTokenList tokens = MakeList(new TTestNumToken(3), new TRefToken(c.oldId, 4, 5, false, false));
    const std::unique_ptr<TParsedTokenList> copy = TokensWithReplacements(tokens, [&](const TBaseParsedToken& token) {
      return IsCellReference(token) ? TTokenReplacement::By(c.make()) : TTokenReplacement::Kept();
    });
    ASSERT_NE(copy, nullptr) << c.oldId;
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->GetToken(1).GetTokenId(), c.expectedId) << std::hex << c.oldId << " -> " << c.expectedId;
    // The other tokens are copies of their own; the formula the copy was made of keeps its tokens.
    EXPECT_NE(&copy->GetToken(0), &tokens.GetToken(0));
    EXPECT_TRUE(copy->GetToken(0).SameToken(&tokens.GetToken(0)));
    EXPECT_EQ(tokens.GetToken(1).GetTokenId(), c.oldId);
  }
}

TEST(TokenReplacementTest, NoCopyWhereNothingIsReplacedOrOneTokenCannotBe) {
  const TParsedTokenList tokens =
      MakeList(new TRefToken(0x44, 0, 0, false, false), new TTestNumToken(1), new TRefToken(0x24, 2, 2, true, true));
  const struct {
    const char* what;
    std::function<TTokenReplacement(const TBaseParsedToken&)> replace;
    bool copied;
  } cases[] = {
      {"every token kept", [](const TBaseParsedToken&) { return TTokenReplacement::Kept(); }, false},
      // The first reference is replaced before the second turns out to have no replacement.
      {"the last reference cannot be replaced",
       [](const TBaseParsedToken& token) {
         if (!IsCellReference(token)) return TTokenReplacement::Kept();
         // Only the last token has the id 0x24; the first is 0x44 and has already received a
         // replacement. None must discard that work too, so that no half-replaced formula gets
         // out.
         if (token.GetTokenId() == 0x24) return TTokenReplacement::None();
         return TTokenReplacement::By(TTokenPtr(new TErrDataToken(kErrorRef)));
       },
       false},
      {"every reference replaced",
       [](const TBaseParsedToken& token) {
         return IsCellReference(token) ? TTokenReplacement::By(TTokenPtr(new TErrDataToken(kErrorRef)))
                                       : TTokenReplacement::Kept();
       },
       true},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TParsedTokenList> copy = TokensWithReplacements(tokens, c.replace);
    EXPECT_EQ(copy != nullptr, c.copied) << c.what;
    // A null result is the right answer for the first two cases, so there is nothing further to
    // look at.
    if (!copy) continue;
    ASSERT_EQ(copy->Count(), 3) << c.what;
    EXPECT_EQ(copy->GetToken(0).GetTokenId(), kPtgErr);
    EXPECT_EQ(copy->GetToken(2).GetTokenId(), kPtgErr);
  }
}

}  // namespace
}  // namespace Vexilo
