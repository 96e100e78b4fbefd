/*
 * Fills the version texts from a resource compiled into the program and asks the system for the
 * file date, the host name and the kernel release. The numeric readers split FileVersion afresh on
 * each call, so they follow whatever that public field holds at the moment. VersionParts does the
 * splitting and ToInteger the strict conversion; a part that does not exist gives -1, while a part
 * that is not a number throws.
 */
#include "core/ExeInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <system_error>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "core/PathText.h"

#ifndef TABROVIK_FILE_VERSION
#define TABROVIK_FILE_VERSION "0.0.0.0"
#endif

namespace Tabrovik {

namespace {

constexpr char16_t kUpdatedAtRunTime[] = u"Updated at run-time";
constexpr double kUnixEpochSerial = 25569.0;  // 1970-01-01 as days since 1899-12-30

// The parts of a version text: dots, commas and blanks separate them.
std::vector<std::u16string> VersionParts(const std::u16string& version) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t ch : version) {
    if (ch != u'.' && ch != u',' && ch != u' ') {
      part += ch;
      continue;
    }
    // Neighbouring separators yield no empty part, so "1, 3" splits into "1" and "3". A number
    // left out therefore shifts the later parts one place to the left.
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

int64_t ToInteger(const std::u16string& text) {
  // Eighteen digits always fit in an int64_t, so the loop below cannot overflow. Signs and blanks
  // are refused as well, which means the result is never negative.
  if (text.empty() || text.size() > 18) throw Vexilo::EConvertError(u"'" + text + u"' is not a valid integer value");
  int64_t value = 0;
  for (char16_t ch : text) {
    if (ch < u'0' || ch > u'9') throw Vexilo::EConvertError(u"'" + text + u"' is not a valid integer value");
    value = value * 10 + (ch - u'0');
  }
  return value;
}

}  // namespace

const TVersionResource& ProgramVersionResource() {
  // Built once, on the first call, and alive until the program ends, so callers may keep the
  // reference. FileDate stays 0 here, which makes GetVersionInfoOfApp turn to the file for a date.
  static const TVersionResource resource = [] {
    TVersionResource r;
    r.ProductName = u"Tabrovik";
    r.FileDescription = u"Tabrovik: Exceli failide vaatur ja tõlkija";
    r.FileVersion = Vexilo::FromUtf8(TABROVIK_FILE_VERSION);
    r.ProductVersion = r.FileVersion;
    r.InternalName = u"tabrovik";
    r.OriginalFileName = u"tabrovik";
    return r;
  }();
  return resource;
}

TExeInfo::TExeInfo(const std::u16string& programPath) {
  // The placeholder goes in first and remains when no path is given. In that state FileCreation is
  // 0, the computer name is empty, and MajorVersion throws because "Updated" is not a number.
  for (std::u16string* text : {&CompanyName, &FileDescription, &FileVersion, &InternalName, &LegalCopyright,
                               &LegalTradeMark, &OriginalFileName, &ProductName, &ProductVersion, &Comments})
    *text = kUpdatedAtRunTime;
  if (programPath.empty()) return;
  GetVersionInfoOfApp(programPath, &ProgramVersionResource());
  computerName_ = ReadComputerName();
}

void TExeInfo::GetVersionInfoOfApp(const std::u16string& fileName, const TVersionResource* resource) {
  if (!resource) return;
  CompanyName = resource->CompanyName;
  FileDescription = resource->FileDescription;
  FileVersion = resource->FileVersion;
  InternalName = resource->InternalName;
  LegalCopyright = resource->LegalCopyright;
  LegalTradeMark = resource->LegalTradeMark;
  OriginalFileName = resource->OriginalFileName;
  ProductName = resource->ProductName;
  ProductVersion = resource->ProductVersion;
  Comments = resource->Comments;
  FileCreation = resource->FileDate;
  // A date in the resource wins; only 0 leads on to the file system. If the file cannot be queried
  // either, the date remains 0.
  if (FileCreation != 0) return;
  std::error_code ec;
  // The error_code overload reports a missing or inaccessible file through ec instead of throwing,
  // so the texts already taken over are kept.
  const auto written = std::filesystem::last_write_time(PathFromText(fileName), ec);
  if (ec) return;
  // The epoch of the file clock is left to the library, so the time must move to the system clock
  // before it can be counted from 1970.
  const auto system = std::chrono::file_clock::to_sys(written);
  const double seconds = std::chrono::duration<double>(system.time_since_epoch()).count();
  // Days and their fraction, in UTC: 43200 seconds after the epoch is half a day and gives
  // 25569.5.
  FileCreation = kUnixEpochSerial + seconds / 86400.0;
}

std::u16string TExeInfo::ReadComputerName() {
  char name[256] = {};
  // The last byte of the zeroed buffer is withheld from the call, so the name ends in a null even
  // if it was cut to fit.
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  std::u16string text = Vexilo::FromUtf8(name);
  if (text.size() > 15) text.resize(15);  // a computer name has at most 15 characters
  return text;
}

std::u16string TExeInfo::GetOperatingSystem() {
  utsname info{};
  if (uname(&info) != 0) return u"Unknown";
  return Vexilo::FromUtf8(info.sysname) + u" " + Vexilo::FromUtf8(info.release);
}

std::u16string TExeInfo::Version() {
  std::u16string text;
  // Takes the bytes from the highest down: 0x01030000 gives 1, 3, 0 and 0.
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += u'.';
    const std::string part = std::to_string((kComponentVersionNumber >> shift) & 0xFF);
    text += std::u16string(part.begin(), part.end());
  }
  return text;
}

int32_t TExeInfo::FileVersionPart(int32_t index) const {
  if (FileVersion.empty()) return -1;
  const std::vector<std::u16string> parts = VersionParts(FileVersion);
  // The sign is tested before the cast, since a negative index would turn into a huge size_t. The
  // -1 cannot be confused with a real part, because ToInteger accepts digits only.
  if (index < 0 || static_cast<size_t>(index) >= parts.size()) return -1;
  const int64_t value = ToInteger(parts[index]);
  if (value > std::numeric_limits<int32_t>::max()) throw Vexilo::EConvertError(u"'" + parts[index] + u"' is not a valid integer value");
  return static_cast<int32_t>(value);
}

int32_t TExeInfo::FileVersionAsNumber() const {
  if (FileVersion.empty()) return -1;
  std::u16string digits;
  for (std::u16string part : VersionParts(FileVersion)) {
    if (part.size() < 2) part.insert(part.begin(), 2 - part.size(), u'0');
    digits += part.substr(0, 2);
  }
  const int64_t value = ToInteger(digits);
  // Four parts reach at most 99999999 and fit; a fifth can pass the limit, as "22.0.0.0.0" does
  // with 2200000000.
  if (value > std::numeric_limits<int32_t>::max()) throw Vexilo::EConvertError(u"'" + digits + u"' is not a valid integer value");
  return static_cast<int32_t>(value);
}

std::u16string WindowsVersionName(int32_t platform, int32_t major, int32_t minor, bool workstation,
                                  std::u16string_view servicePack) {
  if (platform == 1 && major == 4) {
    if (minor == 0) return u"Windows 95";
    // The second character decides, so " A" selects the SE name and "A" alone does not. The size
    // test comes first to keep the index in range.
    if (minor == 10) return servicePack.size() > 1 && servicePack[1] == u'A' ? u"Windows 98 SE" : u"Windows 98";
    if (minor == 90) return u"Windows ME";
  }
  // Platform 1 with a version not matched above also ends here.
  if (platform != 2) return u"Unknown";
  if (major <= 4) return u"Windows NT";
  if (major == 5 && minor == 0) return u"Windows 2000";
  if (major == 5 && minor == 1) return u"Windows XP";
  if (major == 5 && minor == 2) return u"Windows 2003";
  if (major == 6 && minor == 0) return workstation ? u"Windows Vista" : u"Windows Server 2008";
  if (major == 6 && minor == 1) return workstation ? u"Windows 7" : u"Windows Server 2008R2";
  if (major == 6 && minor == 2) return workstation ? u"Windows 8" : u"Windows Server 2012";
  return u"Unknown";
}

}  // namespace Tabrovik
