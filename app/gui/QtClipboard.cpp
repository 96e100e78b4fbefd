/*
 * Puts a block on the desktop clipboard in two formats, workbook bytes and plain text, and reads
 * either back. Both go into one QMimeData, because setting new data replaces whatever the
 * clipboard held. A getter that finds its format absent returns false and leaves the caller's
 * output as it was.
 */
#include "gui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "gui/QtText.h"

namespace Tabrovik {

const char* const TQtClipboard::kBiff8MimeType = "application/x-openoffice-biff-8;windows_formatname=\"Biff8\"";

void TQtClipboard::SetBlock(const std::vector<uint8_t>& biff8, const std::u16string& text) {
  auto data = std::make_unique<QMimeData>();
  // QByteArray copies the bytes here, so the vector need not outlive the call.
  data->setData(kBiff8MimeType, QByteArray(reinterpret_cast<const char*>(biff8.data()), qsizetype(biff8.size())));
  data->setText(Q(text));
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard owns it from here
}

bool TQtClipboard::GetBiff8(std::vector<uint8_t>& biff8) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(kBiff8MimeType)) return false;
  const QByteArray bytes = data->data(kBiff8MimeType);
  biff8.assign(bytes.begin(), bytes.end());
  return true;
}

bool TQtClipboard::GetText(std::u16string& text) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return false;
  text = U(data->text());
  return true;
}

}  // namespace Tabrovik
