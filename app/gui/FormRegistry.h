#pragma once
// Window classes that can be found by their class name ("TFormTolge"), registered when their unit
// starts.

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace Tabrovik {

using TFormFactory = std::function<QDialog*(QWidget* owner)>;

// Registers a class under its name; a second registration of the name replaces the first.
bool RegisterFormClass(const QString& className, TFormFactory factory);
// The factory of a registered class; empty when none has that name.
TFormFactory FindFormClass(const QString& className);

}  // namespace Tabrovik
