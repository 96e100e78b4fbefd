/*
 * Keeps window factories in one shared table, filled by registration and read by name.
 */
#include "gui/FormRegistry.h"

#include <QHash>

namespace Tabrovik {

namespace {

QHash<QString, TFormFactory>& Registry() {
  // Built on first use, so static initialisers elsewhere can register safely.
  static QHash<QString, TFormFactory> registry;
  return registry;
}

}  // namespace

bool RegisterFormClass(const QString& className, TFormFactory factory) {
  Registry().insert(className, std::move(factory));
  return true;
}

TFormFactory FindFormClass(const QString& className) { return Registry().value(className); }

}  // namespace Tabrovik
