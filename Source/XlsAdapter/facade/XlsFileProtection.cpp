// The protection settings that travel inside a workbook: the password to modify with the
// read-only recommendation, the workbook's structure and windows, the shared workbook's history,
// the active sheet, and the last writer's name. Only the 16-bit verifiers of the passwords are
// stored; every password is checked (XlsErr 53 above 15 characters) before anything changes.

#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

// A missing record is off.
template <class TRecord>
bool IsOn(const std::unique_ptr<TRecord>& record) {
  return record && record->GetProtected();
}

// Creates the record on first use even when the value is false, so an explicit off is held as a
// record with its flag cleared. IsOn reads that the same as a missing record, but
// GetSheetProtectionOptions does not: there a missing objects or scenarios record counts as on.
template <class TRecord>
void SetOn(std::unique_ptr<TRecord>& record, bool value) {
  if (!record) record = TRecord::CreateNew();
  record->SetProtected(value);
}

// The verifier of a password (0 for none), raising XlsErr 53 for one that is too long.
void CheckPassword(std::u16string_view password) {
  // PasswordVerifier is called only for the length error it can raise; its result is dropped. An
  // empty password skips the call and passes.
  if (!password.empty()) PasswordVerifier(password);
}

}  // namespace

void TXlsFile::SetModifyPassword(std::u16string_view password, bool readOnlyRecommended, std::u16string_view userName) {
  CheckOpen();
  TFileEncryption& sharing = Globals().FileEncryption;
  // An empty password removes the protection: both records go, and with them the recommendation
  // and user name stored earlier. The other two arguments are ignored in this case.
  if (password.empty()) {
    sharing.SetWriteProt(nullptr);
    sharing.SetFileSharing(nullptr);
    return;
  }
  // Checked before either record is replaced, so a password that is too long leaves the earlier
  // pair in place.
  CheckPassword(password);
  sharing.SetWriteProt(TWriteProtRecord::CreateNew());
  sharing.SetFileSharing(TFileSharingRecord::CreateNew(readOnlyRecommended, false, userName, password));
}

bool TXlsFile::HasModifyPassword() const {
  CheckOpen();
  const TFileEncryption& sharing = Globals().FileEncryption;
  // Both records are required, because SetReadOnlyRecommended can create a FileSharing record
  // alone, with an empty password.
  return sharing.WriteProt && sharing.FileSharing;
}

void TXlsFile::SetReadOnlyRecommended(bool value) {
  CheckOpen();
  TFileEncryption& sharing = Globals().FileEncryption;
  // An existing record is changed in place, which keeps its user name and password. A new one gets
  // neither, and WriteProt is not created here.
  if (sharing.FileSharing) sharing.FileSharing->SetReadOnlyRecommended(value);
  else sharing.SetFileSharing(TFileSharingRecord::CreateNew(value, false, u"", u""));
}

void TXlsFile::SetWorkbookPassword(std::u16string_view password, const TWorkbookProtectionOptions& options) {
  CheckOpen();
  // This must precede the creation of the record below, or a refused password would leave a new
  // Password record behind.
  CheckPassword(password);
  TWorkbookProtection& protection = Globals().WorkbookProtection;
  if (!protection.Password) protection.Password = TPasswordRecord::CreateNew();
  protection.Password->SetPassword(password);
  // The options are written on each call, so a flag that is off in them is cleared even if it was
  // on before the password was set.
  SetWorkbookProtectionOptions(options);
}

TWorkbookProtectionOptions TXlsFile::GetWorkbookProtectionOptions() const {
  CheckOpen();
  const TWorkbookProtection& protection = Globals().WorkbookProtection;
  // The values go by position, window before structure. Both are bool, so swapping them would
  // still compile and silently exchange the two flags.
  return {IsOn(protection.WindowProtect), IsOn(protection.Protect)};
}

void TXlsFile::SetWorkbookProtectionOptions(const TWorkbookProtectionOptions& options) {
  CheckOpen();
  TWorkbookProtection& protection = Globals().WorkbookProtection;
  SetOn(protection.Protect, options.Structure);
  SetOn(protection.WindowProtect, options.Window);
}

// Follows the same steps as SetWorkbookPassword but on Prot4RevPass and Prot4Rev, so the
// workbook's own password and flags are left as they are.
void TXlsFile::SetSharedWorkbookPassword(std::u16string_view password, const TSharedWorkbookProtectionOptions& options) {
  CheckOpen();
  CheckPassword(password);
  TWorkbookProtection& protection = Globals().WorkbookProtection;
  if (!protection.Prot4RevPass) protection.Prot4RevPass = TProt4RevPassRecord::CreateNew();
  protection.Prot4RevPass->SetPassword(password);
  SetSharedWorkbookProtectionOptions(options);
}

TSharedWorkbookProtectionOptions TXlsFile::GetSharedWorkbookProtectionOptions() const {
  CheckOpen();
  return {IsOn(Globals().WorkbookProtection.Prot4Rev)};
}

void TXlsFile::SetSharedWorkbookProtectionOptions(const TSharedWorkbookProtectionOptions& options) {
  CheckOpen();
  SetOn(Globals().WorkbookProtection.Prot4Rev, options.SharingWithTrackChanges);
}

void TXlsFile::SetSheetPassword(std::u16string_view password, const TSheetProtectionOptions& options) {
  CheckOpen();
  CheckPassword(password);
  // A reference to the active sheet's own settings, so the record created below belongs to that
  // sheet; other sheets keep their passwords.
  TSheetProtection& protection = ActiveSheet().Protection();
  if (!protection.Password) protection.Password = TPasswordRecord::CreateNew();
  protection.Password->SetPassword(password);
  SetSheetProtectionOptions(options);
}

bool TXlsFile::HasSheetPassword() const {
  const TSheetProtection& protection = ActiveSheet().Protection();
  // The record alone proves nothing: SetSheetPassword creates it for an empty password too, so the
  // record itself is asked whether it holds one.
  return protection.Password && protection.Password->HasPassword();
}

namespace {

// The allowed actions in the order of the protection feature's option bits 2..14.
using TAllowed = bool TSheetProtectionOptions::*;
// The position in this table is the mapping: entry k is option bit k + 2, for reading and writing
// alike. SelectLockedCells at index 8 is bit 10, and SelectUnlockedCells at index 12 is bit 14.
// Moving an entry would tie its permission to another bit in existing workbooks.
constexpr TAllowed kAllowedActions[] = {
    &TSheetProtectionOptions::CellFormatting,    &TSheetProtectionOptions::ColumnFormatting,
    &TSheetProtectionOptions::RowFormatting,     &TSheetProtectionOptions::InsertColumns,
    &TSheetProtectionOptions::InsertRows,        &TSheetProtectionOptions::InsertHyperlinks,
    &TSheetProtectionOptions::DeleteColumns,     &TSheetProtectionOptions::DeleteRows,
    &TSheetProtectionOptions::SelectLockedCells, &TSheetProtectionOptions::SortCellRange,
    &TSheetProtectionOptions::EditAutoFilters,   &TSheetProtectionOptions::EditPivotTables,
    &TSheetProtectionOptions::SelectUnlockedCells,
};

}  // namespace

TSheetProtectionOptions TXlsFile::GetSheetProtectionOptions() const {
  const TSheetProtection& protection = ActiveSheet().Protection();
  TSheetProtectionOptions options;
  options.Contents = IsOn(protection.Protect);
  // Objects and scenarios without their records are protected with the contents.
  options.Objects = !protection.ObjProtect || protection.ObjProtect->GetProtected();
  options.Scenarios = !protection.ScenProtect || protection.ScenProtect->GetProtected();
  // Without the options record both kinds of cell selection are reported as allowed, and the other
  // actions keep the defaults of TSheetProtectionOptions.
  if (!protection.SheetProtect) {
    options.SelectLockedCells = options.SelectUnlockedCells = true;
    return options;
  }
  for (int32_t k = 0; k < int32_t(std::size(kAllowedActions)); ++k)
    options.*kAllowedActions[k] = protection.SheetProtect->GetOption(k + 2);
  return options;
}

void TXlsFile::SetSheetProtectionOptions(const TSheetProtectionOptions& options) {
  TSheetProtection& protection = ActiveSheet().Protection();
  SetOn(protection.Protect, options.Contents);
  // Written even when off, since the getter takes a missing scenarios or objects record for a
  // protected one.
  SetOn(protection.ScenProtect, options.Scenarios);
  SetOn(protection.ObjProtect, options.Objects);
  if (!protection.SheetProtect) protection.SheetProtect = TSheetProtectRecord::CreateNew();
  // Bits 0 and 1 repeat the objects and scenarios flags of the two records above.
  // GetSheetProtectionOptions reads those records and not these bits, so the two places must be
  // written together to agree.
  protection.SheetProtect->SetOption(0, options.Objects);
  protection.SheetProtect->SetOption(1, options.Scenarios);
  for (int32_t k = 0; k < int32_t(std::size(kAllowedActions)); ++k)
    protection.SheetProtect->SetOption(k + 2, options.*kAllowedActions[k]);
}

std::u16string TXlsFile::GetWriteAccess() const {
  CheckOpen();
  const TWriteAccessRecord* access = Globals().FileEncryption.WriteAccess.get();
  return access ? access->GetUserName() : std::u16string();
}

void TXlsFile::SetWriteAccess(std::u16string_view userName) {
  CheckOpen();
  // Only an existing record is updated; without one the name is not stored and GetWriteAccess goes
  // on returning an empty string.
  if (TWriteAccessRecord* access = Globals().FileEncryption.WriteAccess.get()) access->SetUserName(userName);
}

}  // namespace Vexilo
