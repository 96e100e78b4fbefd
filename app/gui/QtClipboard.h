#pragma once
// The system clipboard the older workbook copies blocks to, over Qt's clipboard: the block's binary
// workbook under the MIME type that spreadsheet programs on this desktop give the "Biff8" format,
// and its text as plain text.

#include "XlsAdapter/legacy/SystemClipboard.h"

namespace Tabrovik {

class TQtClipboard final : public Vexilo::ISystemClipboard {
 public:
  static const char* const kBiff8MimeType;

  void SetBlock(const std::vector<uint8_t>& biff8, const std::u16string& text) override;
  bool GetBiff8(std::vector<uint8_t>& biff8) override;
  bool GetText(std::u16string& text) override;
};

}  // namespace Tabrovik
