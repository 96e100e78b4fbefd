#pragma once
// The protection settings every workbook object holds: the password an encrypted workbook is
// opened and saved with, the encryption kinds a save uses, and the handler asked for a password
// while a file is opened. Beside them the option values that say which parts of a workbook or
// sheet are protected.

#include <cstdint>
#include <functional>
#include <string>

namespace Vexilo {

class TExcelFile;

// Encryption of a binary workbook saved with a password: XOR obfuscation or standard RC4.
enum class TEncryptionType : int32_t { Xor = 0, Standard = 1 };
// Cipher of an encrypted Open XML package.
enum class TEncryptionAlgorithm : int32_t { AES_128 = 0, AES_192 = 1, AES_256 = 2 };

// What the password handler is given: the workbook being opened and the password it fills in.
struct TOnPasswordEventArgs {
  explicit TOnPasswordEventArgs(TExcelFile& workbook) : Workbook(workbook) {}
  TExcelFile& Workbook;
  std::u16string Password;  // empty until the handler fills it in
};

using OnPasswordEventHandler = std::function<void(TOnPasswordEventArgs&)>;

class TProtection {
 public:
  explicit TProtection(TExcelFile& workbook) : workbook_(workbook) {}
  TProtection(const TProtection&) = delete;
  TProtection& operator=(const TProtection&) = delete;

  // Any value is stored; a save with a password and a type other than these two is XlsErr 54.
  TEncryptionType EncryptionType = TEncryptionType::Standard;
  TEncryptionAlgorithm EncryptionAlgorithm = TEncryptionAlgorithm::AES_128;
  // Decrypts when opening and encrypts when saving; empty: none.
  std::u16string OpenPassword;
  OnPasswordEventHandler OnPassword;

  const std::u16string& GetPassword() const { return OpenPassword; }
  TExcelFile& Workbook() const { return workbook_; }
  // The workbook's own marks.
  bool GetReadOnlyRecommended() const;
  // The structure or the windows protected with a password.
  bool HasWorkbookPassword() const;
  // The change history of a shared workbook protected with a password.
  bool HasSharedWorkbookPassword() const;

  bool HasOnPassword() const { return static_cast<bool>(OnPassword); }
  // Calls the handler when one is assigned.
  void FireOnPassword(TOnPasswordEventArgs& args) const {
    if (OnPassword) OnPassword(args);
  }

 private:
  TExcelFile& workbook_;
};

// Window protection (the window may not be moved or resized) and structure protection (sheets may
// not be added, deleted or moved).
struct TWorkbookProtectionOptions {
  bool Window = false;
  bool Structure = false;
  friend bool operator==(const TWorkbookProtectionOptions&, const TWorkbookProtectionOptions&) = default;
};

// The change history of a shared workbook is protected.
struct TSharedWorkbookProtectionOptions {
  bool SharingWithTrackChanges = false;
  friend bool operator==(const TSharedWorkbookProtectionOptions&, const TSharedWorkbookProtectionOptions&) = default;
};

// The first three are protected when true, the other thirteen allowed when true.
struct TSheetProtectionOptions {
  bool Contents = false;
  bool Objects = false;
  bool Scenarios = false;
  bool CellFormatting = false;
  bool ColumnFormatting = false;
  bool RowFormatting = false;
  bool InsertColumns = false;
  bool InsertRows = false;
  bool InsertHyperlinks = false;
  bool DeleteColumns = false;
  bool DeleteRows = false;
  bool SelectLockedCells = false;
  bool SortCellRange = false;
  bool EditAutoFilters = false;
  bool EditPivotTables = false;
  bool SelectUnlockedCells = false;
  friend bool operator==(const TSheetProtectionOptions&, const TSheetProtectionOptions&) = default;
};

inline TWorkbookProtectionOptions EmptyWordValue() { return {}; }
inline TSharedWorkbookProtectionOptions EmptyByteValue() { return {}; }
inline void ClearSheetProtectionOptions(TSheetProtectionOptions& options) { options = {}; }

}  // namespace Vexilo
