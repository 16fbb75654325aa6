#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QFile>
#include <QList>

#include "download/history_lines.h"
#include "download/saved_files.h"

class QThread;

// The records of historial.dat for the history window: column 0 the page address, column 1
// its start time as the file writes it. The model keeps where each record's line starts (8
// bytes a record) and reads a line when a view asks for it, so that a history of millions
// takes tens of MB. Load() reads the first lines at once and leaves the rest to a thread of
// its own, whose rows arrive in growing batches; the file is taken as long as it was then.
class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit HistoryModel(QObject* parent = nullptr);
  ~HistoryModel() override;

  // Reads historial.dat anew, replacing what the model held.
  void Load();
  void Clear();
  // Rows are still coming in.
  bool Loading() const { return loading_; }

  QString PageAddress(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 Q_SIGNALS:
  // Every row is in (also when Load() read them all itself).
  void LoadFinished();

 private:
  static constexpr qsizetype kBlockRows = 1 << 16;
  // kBlockRows line starts as 32-bit distances from the first: 4 bytes a record. A block
  // whose lines span more than 4 GiB keeps them whole instead.
  struct Block {
    qint64 base = 0;
    std::unique_ptr<quint32[]> near;
    std::unique_ptr<qint64[]> far;
    void Set(qsizetype i, qint64 start);
    qint64 At(qsizetype i) const { return far ? far[i] : base + near[i]; }
  };
  // Line starts in blocks, so that growing never copies them all; the reader hands its own
  // over whole.
  struct Batch {
    std::vector<Block> blocks;
    qsizetype count = 0;
    void Append(qint64 start);
    qint64 At(qsizetype row) const { return blocks[row / kBlockRows].At(row % kBlockRows); }
  };

  void StopReader();
  qint64 StartAt(qsizetype row) const;
  void TakeStarts(quint64 generation, Batch& batch, bool last);
  std::optional<HistoryLine> Line(int row) const;

  mutable QFile file_;  // read for the rows a view shows
  qint64 length_ = 0;   // of the file when the load began
  Batch starts_;
  QList<HistoryEntry> unwritten_;  // shown after the file's rows once those are all in
  bool loading_ = false;
  quint64 generation_ = 0;  // batches of an earlier load are dropped
  std::unique_ptr<QThread> reader_;
  std::shared_ptr<std::atomic<bool>> stop_;
};
