/*
 * Keeps the one registered render engine in a function-local static and hands it out by reference.
 * Setting or freeing it destroys the previous engine, so references obtained earlier are dead from
 * then on.
 */
#include "Core/graphics/RenderEngine.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

// Registered once at start-up and read afterwards; the engine's callers run on one thread.
std::unique_ptr<TRenderEngine>& RegisteredEngine() {
  static std::unique_ptr<TRenderEngine> engine;
  return engine;
}

}  // namespace

const TRenderLineList::TLine& TRenderLineList::At(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRange(u"Index out of bounds");
  return lines_[size_t(index)];
}

TRenderEngine& GetRenderGraphicsFactory() {
  auto& engine = RegisteredEngine();
  if (!engine) {
    throw EPlatformError(
        u"Vexilo render engine has not been initialized for the current platform. Make sure you add "
        u"\"uses Vexilo.Render\" to your uses list");
  }
  return *engine;
}

bool HasRenderGraphicsFactory() { return RegisteredEngine() != nullptr; }

void SetRenderGraphicsFactory(std::unique_ptr<TRenderEngine> engine) {
  auto& registered = RegisteredEngine();
  // The old engine is destroyed on return, after the new one is in place. Passing null leaves none
  // registered, and the getter then raises.
  std::unique_ptr<TRenderEngine> old = std::move(registered);
  registered = std::move(engine);
}

void FreeRenderGraphicsFactory() { RegisteredEngine().reset(); }

}  // namespace Vexilo
