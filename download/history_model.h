#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>

// The records of historial.dat for the history window: column 0 the page address, column 1
// its start time as the user's locale writes it short. A million records take about as much
// memory as their addresses in UTF-8: the texts are made when a view asks for them.
class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit HistoryModel(QObject* parent = nullptr);

  // Reads historial.dat anew, replacing what the model held.
  void Load();
  void Clear();

  QString PageAddress(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QByteArray addresses_;   // UTF-8, one after another
  QList<qsizetype> ends_;  // where each record's address ends in addresses_
  QList<qint64> started_;  // local wall-clock time: Julian day and milliseconds of the day
};
