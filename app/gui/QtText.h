#pragma once
// The application's UTF-16 texts and Qt's strings are the same code units.

#include <QString>
#include <string>
#include <string_view>

namespace Tabrovik {

inline QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

}  // namespace Tabrovik
