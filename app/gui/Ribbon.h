#pragma once
// A ribbon-like bar: one tab caption over groups of large buttons, each group captioned below.

#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace Tabrovik {

class TRibbon : public QWidget {
  Q_OBJECT
 public:
  TRibbon(const QString& tabCaption, QWidget* parent = nullptr);

  // Starts a new group; the buttons added next belong to it.
  void AddGroup(const QString& caption);
  QToolButton* AddLargeButton(const QString& objectName, const QString& caption, const QIcon& icon);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* groups_;
  QHBoxLayout* currentButtons_ = nullptr;
};

}  // namespace Tabrovik
