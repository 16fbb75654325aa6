#include "download/history_model.h"

#include <QDateTime>

#include "common/list_file.h"
#include "download/saved_files.h"

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

}  // namespace

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryModel::Load() {
  beginResetModel();
  addresses_.clear();
  ends_.clear();
  started_.clear();
  ForEachHistoryRecord([this](const QString& address, const QDateTime& started) {
    addresses_ += address.toUtf8();
    ends_.append(addresses_.size());
    // The wall-clock time as read: no time-zone work per record.
    started_.append(started.date().toJulianDay() * kDayMs + started.time().msecsSinceStartOfDay());
  });
  addresses_.squeeze();
  ends_.squeeze();
  started_.squeeze();
  endResetModel();
}

void HistoryModel::Clear() {
  beginResetModel();
  addresses_ = QByteArray();
  ends_ = {};
  started_ = {};
  endResetModel();
}

QString HistoryModel::PageAddress(int row) const {
  if (row < 0 || row >= ends_.size()) return QString();
  const qsizetype begin = row == 0 ? 0 : ends_[row - 1];
  return QString::fromUtf8(QByteArrayView(addresses_).sliced(begin, ends_[row] - begin));
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= ends_.size()) return {};
  if (index.column() == 0) return PageAddress(index.row());
  const qint64 started = started_[index.row()];
  // The whole stamp as the file holds it, seconds included.
  return ListDateText(QDateTime(QDate::fromJulianDay(started / kDayMs),
                                QTime::fromMSecsSinceStartOfDay(started % kDayMs)));
}
