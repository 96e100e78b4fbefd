// Every formula stored in the real workbooks (cells, array and shared formulas, defined names,
// conditional formats and data validation) reads to tokens and writes back to the bytes it came
// from, or, where the writer normalises (a boolean byte of 2, an attribute the engine does not
// keep), to bytes that read to the same tokens. Defined names print as an independent reader
// (python3-xlrd) decompiles them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/formats/RealWorkbooks.h"
#include "XlsAdapter/workbook/XlrdNames.h"

namespace Vexilo::testing {
namespace {

struct TStoredFormula {
  std::string Where;
  std::span<const uint8_t> Bytes;  // the tokens from offset 0, extra data after them
  int32_t Cce = 0;
  bool Relative3d = false;
  TFormulaKind Kind = TFormulaKind::Cell;
  std::string Name;  // defined names: the name
};

// The length of an XLUnicodeString (word count, option byte, characters) at offset.
size_t UnicodeStringSize(std::span<const uint8_t> body, size_t offset) {
  const size_t count = GetUInt16At(body, offset);
  return 3 + count * ((body[offset + 2] & 1) != 0 ? 2 : 1);
}

std::vector<TStoredFormula> FormulasOf(const std::string& file, const Bytes& stream) {
  std::vector<TStoredFormula> formulas;
  size_t position = 0;
  int32_t index = 0;
  while (position + 4 <= stream.size()) {
    const uint16_t id = GetUInt16At(stream, position);
    const uint16_t length = GetUInt16At(stream, position + 2);
    const size_t start = position + 4;
    position = start + length;
    if (position > stream.size()) break;
    // A record continued in CONTINUE records is left out: its formula would be split.
    if (position + 2 <= stream.size() && GetUInt16At(stream, position) == 0x003C) continue;
    const std::span<const uint8_t> body(stream.data() + start, length);
    const std::string where = file + " #" + std::to_string(index++) + " record 0x" + std::to_string(id);
    auto add = [&](size_t cceAt, size_t rgceAt, bool relative3d, TFormulaKind kind, std::string name = {}) {
      if (rgceAt > body.size()) return;
      formulas.push_back({where, body.subspan(rgceAt), GetUInt16At(body, cceAt), relative3d, kind, std::move(name)});
    };
    switch (id) {
      case 0x0006: add(20, 22, false, TFormulaKind::Cell); break;     // FORMULA
      case 0x0221: add(12, 14, false, TFormulaKind::Cell); break;     // ARRAY
      case 0x04BC: add(8, 10, true, TFormulaKind::Cell); break;       // SHRFMLA
      case 0x0018: {                                                  // NAME
        const size_t count = body[3];
        const bool wide = (body[14] & 1) != 0;
        std::string name;
        for (size_t i = 0; i < count && !wide; ++i) name += char(body[15 + i]);
        add(4, 15 + count * (wide ? 2 : 1), true, TFormulaKind::Name, name);
        break;
      }
      case 0x01B1: {                                                  // CF: both formulas end the record
        const size_t cce1 = GetUInt16At(body, 2), cce2 = GetUInt16At(body, 4);
        if (cce1 > 0) formulas.push_back({where, body.subspan(length - cce1 - cce2, cce1), int32_t(cce1), true, TFormulaKind::ConditionalFormat, {}});
        if (cce2 > 0) formulas.push_back({where, body.subspan(length - cce2), int32_t(cce2), true, TFormulaKind::ConditionalFormat, {}});
        break;
      }
      case 0x01BE: {                                                  // DV: four strings, then two formulas
        size_t at = 4;
        for (int i = 0; i < 4; ++i) at += UnicodeStringSize(body, at);
        for (int i = 0; i < 2; ++i) {
          const size_t cce = GetUInt16At(body, at);
          formulas.push_back({where, body.subspan(at + 4, cce), int32_t(cce), true, TFormulaKind::Validation, {}});
          at += 4 + cce;
        }
        break;
      }
      default: break;
    }
  }
  return formulas;
}


TEST(RealFormulaBytes, EveryStoredFormulaReadsAndWritesBack) {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  int32_t exact = 0, normalised = 0, unreadable = 0;
  for (const auto& [file, stream] : RealWorkbookStreams()) {
    TFunctionCache cache;
    for (const TStoredFormula& f : FormulasOf(file, stream)) {
      TFormulaConvertBiff8ToInternal converter;
      TBiff8FormulaTokens read;
      try {
        read = converter.Convert(nullptr, -1, -1, &cache, false, f.Relative3d, f.Bytes, 0, f.Cce);
      } catch (const EVexiloException& e) {
        ADD_FAILURE() << f.Where << ": " << e.what();
        ++unreadable;
        continue;
      }
      TBiff8FormulaBytes written;
      try {
        written = ConvertTokensToBiff8(nullptr, read.Tokens, TFormulaKind::Cell);
      } catch (const EVexiloException& e) {
        ADD_FAILURE() << f.Where << ": " << e.what();
        continue;
      }
      EXPECT_EQ(written.TokenLength <= f.Cce ? 0 : 1, 0) << f.Where;
      const bool same = written.Data.size() <= f.Bytes.size() &&
                        std::equal(written.Data.begin(), written.Data.end(), f.Bytes.begin()) &&
                        written.TokenLength == f.Cce;
      if (same) {
        ++exact;
        continue;
      }
      ++normalised;
      std::printf("normalised: %s\n", f.Where.c_str());
      TBiff8FormulaTokens again = converter.Convert(nullptr, -1, -1, &cache, false, f.Relative3d, written.Data, 0,
                                                    written.TokenLength);
      EXPECT_TRUE(again.Tokens.SameTokens(read.Tokens)) << f.Where;
    }
  }
  std::printf("formulas: %d written back exactly, %d normalised, %d unreadable\n", exact, normalised, unreadable);
  EXPECT_GT(exact, 600);
  // Label tokens of natural-language formulas (namesdemo.xls) are read and written back too.
  EXPECT_EQ(unreadable, 0);
  EXPECT_LT(normalised * 20, exact);
}

TEST(RealFormulaBytes, DefinedNamesPrintAsXlrdDecompilesThem) {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  const std::string path = std::string(VEXILO_FIXTURES_DIR) + "/real/xlrd/formula_test_names.xls";
  const std::map<std::string, std::string> expected = testing::XlrdNameTexts(path);
  ASSERT_GE(expected.size(), 7u);
  int32_t compared = 0;
  for (const auto& [file, stream] : RealWorkbookStreams()) {
    if (file != "formula_test_names.xls") continue;
    for (const TStoredFormula& f : FormulasOf(file, stream)) {
      if (f.Kind != TFormulaKind::Name) continue;
      auto it = expected.find(f.Name);
      if (it == expected.end()) continue;
      TParsedTokenList tokens = ConvertBiff8ToTokens(nullptr, -1, -1, nullptr, true, f.Cce, 0, f.Bytes);
      // xlrd writes whole numbers as 3.0.
      const std::string theirs = std::regex_replace(it->second, std::regex(R"((\d)\.0\b)"), "$1");
      EXPECT_EQ(ToUtf8(TokensToFormulaText(tokens, 0, 0, TFormulaTextOptions())), "=" + theirs) << f.Name;
      ++compared;
    }
  }
  EXPECT_EQ(compared, int32_t(expected.size()));
}

}  // namespace
}  // namespace Vexilo::testing
