#pragma once
// The wizard's two grids: the dictionary sheet shown for a preview (editable in memory), and the
// matching rows of the column with their translations (the translation column editable).

#include <QAbstractTableModel>

namespace Tabrovik {

class TTolgeWizard;

class TDictionaryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TDictionaryModel(TTolgeWizard& wizard, QObject* parent) : QAbstractTableModel(parent), wizard_(wizard) {}
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TTolgeWizard& wizard_;
  int rows_ = 0;
  int cols_ = 0;
};

class TVastavusModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TVastavusModel(TTolgeWizard& wizard, QObject* parent) : QAbstractTableModel(parent), wizard_(wizard) {}
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TTolgeWizard& wizard_;
};

}  // namespace Tabrovik
