/*
 * Keeps the one registered hyperlink factory and hands it out by reference, throwing while there
 * is none.
 */
#include "Core/graphics/HyperLink.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

// Registered once at start-up (the engine's callers run on one thread) and freed at exit.
std::unique_ptr<THLinkFactory>& RegisteredHLinkFactory() {
  static std::unique_ptr<THLinkFactory> factory;
  return factory;
}

}  // namespace

bool THyperLink::IsEmpty() const {
  // The kind counts too: an hl_CurrentWorkbook link with every text empty is not empty.
  return LinkType == THyperLinkType::hl_URL && Description.empty() && TargetFrame.empty() && TextMark.empty() &&
         Text.empty();
}

void SetHLinkFactory(std::unique_ptr<THLinkFactory> factory) {
  auto& registered = RegisteredHLinkFactory();
  // Holds the old factory until the new one is registered; it is destroyed on return.
  std::unique_ptr<THLinkFactory> old = std::move(registered);
  registered = std::move(factory);
}

THLinkFactory& GetHLinkFactory() {
  auto& factory = RegisteredHLinkFactory();
  if (!factory) {
    throw EPlatformError(
        u"Vexilo has not been initialized for the current platform. The start-up of Vexilo.XlsAdapter "
        u"registers the hyperlink factory.");
  }
  return *factory;
}

// References from GetHLinkFactory are invalid from here on.
void ClearHLinkFactory() { RegisteredHLinkFactory().reset(); }

}  // namespace Vexilo
