#pragma once
// Version information of the running program and a few facts about the machine.

#include <cstdint>
#include <string>

namespace Tabrovik {

// The texts of a program's version information (the program's own comes from the build).
struct TVersionResource {
  std::u16string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMark,
      OriginalFileName, ProductName, ProductVersion, Comments;
  double FileDate = 0;  // days since 1899-12-30; 0 when the resource has none
};

// The version information built into this program.
const TVersionResource& ProgramVersionResource();

class TExeInfo {
 public:
  static constexpr uint32_t kComponentVersionNumber = 0x01030000;

  // Reads the running program's version information when `programPath` is given.
  explicit TExeInfo(const std::u16string& programPath = {});

  // Takes the texts of a version resource; none leaves the properties as they are. The file date is
  // the resource's, or else the last-write date of `fileName`.
  void GetVersionInfoOfApp(const std::u16string& fileName, const TVersionResource* resource);

  std::u16string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMark,
      OriginalFileName, ProductName, ProductVersion, Comments;
  double FileCreation = 0;  // days since 1899-12-30

  const std::u16string& ComputerName() const { return computerName_; }
  static std::u16string ReadComputerName();
  static std::u16string GetOperatingSystem();
  static std::u16string Version();  // "1.3.0.0"

  // Parts of FileVersion ("2.15.0.7": 2, 15, 0, 7); -1 when it is empty or has no such part.
  // A part that is not a number raises Vexilo::EConvertError.
  int32_t FileVersionPart(int32_t index) const;
  int32_t MajorVersion() const { return FileVersionPart(0); }
  int32_t MinorVersion() const { return FileVersionPart(1); }
  int32_t ReleaseNumber() const { return FileVersionPart(2); }
  int32_t BuildNumber() const { return FileVersionPart(3); }
  // The parts brought to two digits each and read as one number ("1.3.0.0" gives 1030000).
  int32_t FileVersionAsNumber() const;

 private:
  std::u16string computerName_;
};

// The name of a Windows version by its platform (1 Windows 9x, 2 NT), major and minor version,
// whether it is a workstation and its service-pack text; "Unknown" when not in the table.
std::u16string WindowsVersionName(int32_t platform, int32_t major, int32_t minor, bool workstation,
                                  std::u16string_view servicePack);

}  // namespace Tabrovik
