#include "XlsAdapter/facade/EngineSetup.h"

#include <atomic>
#include <mutex>

#include "Core/text/FormatSettings.h"
#include "Core/text/HtmlEntities.h"
#include "Core/text/OrdinalStringComparer.h"
#include "Core/colors/PresetColors.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/formula/FunctionTable.h"
#include "Core/graphics/FontRenderEngine.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/functions/AddInFunctions.h"
#include "Core/functions/FunctionTokenTable.h"
#include "Core/drawing/ShapeGeom.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

namespace Vexilo {

namespace {

// The engine's set-up order: a step's number is its place in it, and a subsystem's step comes after
// the steps whose shared objects it uses. The numbers left out belong to steps that build nothing
// at run time (the engine limits and display constants, 4; the formula-token and error-code texts,
// 49, constant tables; the lock of message loading, 51, initialised before any code runs) or to
// subsystems still to come, whose steps go in at their number.
enum class TSetupStepId : int32_t {
  IgnoreCaseComparer = 1,
  CaseSensitiveComparer = 2,
  FormatSettings = 3,  // invariant, and the current locale's read on a thread of its own
  Tracing = 5,
  FunctionTables = 9,  // worksheet functions, macro commands, the lock of unknown numbers
  PresetColorIndex = 46,
  HtmlEntities = 48,
  EncryptionFactory = 52,  // installs the OpenSSL factory
  GraphicsFactory = 53,    // installs the fontconfig and FreeType factory and autofit's render engine over it
  PresetGeometries = 64,   // the lookup of preset geometries by name, for the layers below the Open XML readers
  AddInFunctions = 70,     // the analysis-pack functions of the process's add-in list
};

struct TSetupStep {
  TSetupStepId Id;
  void (*Run)();
};

constexpr TSetupStep Steps[] = {
    {TSetupStepId::IgnoreCaseComparer, [] { IgnoreCaseStringComparer(); }},
    {TSetupStepId::CaseSensitiveComparer, [] { CaseSensitiveStringComparer(); }},
    {TSetupStepId::FormatSettings, [] {
       InvariantFormatSettings();
       ReadSystemFormatSettingsAhead();
     }},
    {TSetupStepId::Tracing, [] { SetTraceEnabled(true); }},
    {TSetupStepId::FunctionTables, [] {
       BuildFunctionTables();
       InstallFunctionTokenClasses();  // the token class of each function number
     }},
    {TSetupStepId::PresetColorIndex, [] { BuildPresetColorIndex(); }},
    {TSetupStepId::HtmlEntities, [] { BuildHtmlEntityTables(); }},
    {TSetupStepId::EncryptionFactory, [] { EncryptionFactory(); }},
    {TSetupStepId::GraphicsFactory, [] {
       RegisterFreeTypeGraphicsFactory();
       RegisterFontRenderEngine();
     }},
    {TSetupStepId::PresetGeometries, [] { RegisterPresetGeometryLookup(FindPresetGeometry); }},
    {TSetupStepId::AddInFunctions, [] { CreateAddinFunctionList(); }},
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
  for (const TSetupStep& step : Steps) numbers.push_back(int32_t(step.Id));
  return numbers;
}

}  // namespace Vexilo
