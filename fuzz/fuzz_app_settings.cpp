// The viewer's own outside input: an ini file of any bytes, and a command line of any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Core/base/Utf.h"
#include "core/CmdLine.h"
#include "core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Tabrovik::TIniFile ini = Tabrovik::TIniFile::FromBytes(bytes);
  for (const char16_t* key : {u"logjuur", u"vigadekaust", u"expimpkaust", u"suvanditekaust"})
    ini.ReadString(u"ROOT", key, u"default");
  ini.ReadString(u"SYS", u"tempkaust", u"default");

  const std::u16string text = Vexilo::FromUtf8(bytes);
  const Tabrovik::TCommandLine commandLine(text, u"/p");
  const int32_t count = commandLine.CmdParamCount();
  std::u16string requoted = u"prog";
  for (int32_t i = 1; i <= count + 1; ++i) {
    const std::u16string argument = commandLine.CmdParamStr(i);
    if (i > count && !argument.empty()) std::abort();  // beyond the last argument: empty
    if (i <= count) requoted += u" " + Tabrovik::QuoteCmdParam(argument);
  }
  // Quoting the arguments again gives the same arguments back.
  const Tabrovik::TCommandLine again(requoted, u"/p");
  if (again.CmdParamCount() != count) std::abort();
  for (int32_t i = 1; i <= count; ++i)
    if (again.CmdParamStr(i) != commandLine.CmdParamStr(i)) std::abort();
  return 0;
}
