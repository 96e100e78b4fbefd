#pragma once
// A task dialog: a title, a main instruction, content text, instructions that fold out, an optional
// input (edit line, list or date), an optional verification check box and buttons or command links,
// each ending the dialog with its identifier.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tabrovik {

class TTaskDialog : public QDialog {
  Q_OBJECT
 public:
  enum class TInput { None, Edit, List, Date };
  enum class TIcon { None, Question, Warning, Information };

  TTaskDialog(const QString& title, const QString& instruction, const QString& content, const QString& expandedText,
              QWidget* owner);
  // A control of the caller's set as the input goes back to its former parent, hidden.
  ~TTaskDialog() override;

  void SetIcon(TIcon icon);
  // The input's starting text: the edit line's text, the list's chosen value, or a date and time in
  // ISO form (which InputText gives back for a date).
  void SetInput(TInput kind, const QString& text, const QStringList& values = {});
  // A control of the caller's as the input, shown where the others stand; the caller reads it. It
  // stays the caller's: the dialog gives it back when it goes.
  void SetCustomInput(QWidget* control);
  // The check box under the content; none when the text is empty.
  void SetVerification(const QString& text, bool checked);
  // A push button that ends the dialog with `result`; the default one is focused.
  void AddButton(const QString& caption, int result, bool isDefault);
  void AddCommandLink(const QString& caption, int result, bool isDefault);

  QString InputText() const;
  bool Verified() const;
  TIcon Icon() const { return icon_; }

 private:
  void AddResultButton(QPushButton* button, int result, bool isDefault);

  TIcon icon_ = TIcon::None;
  QLabel* iconLabel_;
  QLineEdit* edit_ = nullptr;
  QComboBox* list_ = nullptr;
  QDateTimeEdit* date_ = nullptr;
  QPointer<QWidget> custom_;
  QPointer<QWidget> customParent_;
  QCheckBox* verification_ = nullptr;
  QWidget* inputArea_;
  QWidget* linkArea_;
  QWidget* buttonArea_;
};

}  // namespace Tabrovik
