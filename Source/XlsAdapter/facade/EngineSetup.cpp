#include "XlsAdapter/facade/EngineSetup.h"

#include <atomic>
#include <mutex>

#include "Core/text/FormatSettings.h"
#include "Core/text/HtmlEntities.h"
#include "Core/text/OrdinalStringComparer.h"
#include "Core/colors/PresetColors.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/formula/FunctionTable.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"

namespace Vexilo {

namespace {

struct TSetupStep {
  int32_t Number;
  void (*Run)();
};

// Steps that set up nothing at run time are not listed: the engine limits and display constants
// (4) are compile-time constants, the formula-token and error-code texts (49) are constant tables,
// and the lock of message loading (51) is initialised before any code runs.
constexpr TSetupStep Steps[] = {
    {1, [] { IgnoreCaseStringComparer(); }},
    {2, [] { CaseSensitiveStringComparer(); }},
    {3, [] {
       InvariantFormatSettings();
       CurrentFormatSettings();
     }},
    {5, [] { SetTraceEnabled(true); }},
    {9, [] { BuildFunctionTables(); }},  // worksheet functions, macro commands, the lock of unknown numbers
    {46, [] { BuildPresetColorIndex(); }},
    {48, [] { BuildHtmlEntityTables(); }},
    {52, [] { EncryptionFactory(); }},  // installs the OpenSSL factory
};

std::once_flag setupOnce;
std::atomic<bool> initialized{false};

}  // namespace

void InitializeEngine() {
  std::call_once(setupOnce, [] {
    for (const TSetupStep& step : Steps) step.Run();
    initialized.store(true, std::memory_order_release);
  });
}

bool EngineInitialized() { return initialized.load(std::memory_order_acquire); }

std::vector<int32_t> EngineSetupStepNumbers() {
  std::vector<int32_t> numbers;
  for (const TSetupStep& step : Steps) numbers.push_back(step.Number);
  return numbers;
}

}  // namespace Vexilo
