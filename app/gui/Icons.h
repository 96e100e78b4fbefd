#pragma once
// The ribbon's 32-pixel images, drawn by the program itself.

#include <QIcon>

namespace Tabrovik::Icons {

QIcon OpenFolder();
QIcon Dictionary();
QIcon Translate();

}  // namespace Tabrovik::Icons
