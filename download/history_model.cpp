/*
 * Keeps the file offset of each history record and reads the line itself back when a view asks for
 * it. Load() scans the first stretch directly, then a thread with its own QFile scans the rest and
 * posts batches of offsets as queued calls, so that thread never touches starts_. StopReader()
 * raises generation_, and TakeStarts() ignores batches carrying an older number. The last batch
 * ends the loading and lets the unwritten entries appear.
 */
#include "download/history_model.h"

#include <limits>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include "common/list_file.h"

namespace {

// Read on the window's thread before it shows: a few thousand rows in a few ms.
constexpr qint64 kAtOnceBytes = 256 << 10;
// A batch goes to the views after this long and once it adds a third to the rows they have:
// each one costs them a layout of every row, so a long history takes a few dozen.
constexpr qint64 kBatchMs = 200;
// With 3000 rows already posted, a batch waits until it holds 1000, as 1000 * 3 reaches 3000.
constexpr qsizetype kBatchShare = 3;

}  // namespace

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reader's lambda posts to this object, and a QThread must not be destroyed while it runs.
HistoryModel::~HistoryModel() { StopReader(); }

void HistoryModel::StopReader() {
  // Batches already queued when the thread ends still arrive later; the new number makes
  // TakeStarts() drop them. The wait lasts at most until the scan finishes its current piece,
  // since it looks at the flag once per piece.
  ++generation_;
  if (!reader_) return;
  stop_->store(true);
  reader_->wait();
  reader_.reset();
}

// Entries must be set in order from 0 with ascending starts: the first becomes the base, and the
// others are stored as unsigned distances from it. With base 1000, a start of 5000 is kept as
// 4000.
void HistoryModel::Block::Set(qsizetype i, qint64 start) {
  if (i == 0) {
    base = start;
    near = std::make_unique_for_overwrite<quint32[]>(kBlockRows);
    far.reset();
  }
  // The first distance above 4294967295 turns the i entries so far into whole offsets, and the
  // later entries of the block are stored the same way.
  if (!far && start - base > std::numeric_limits<quint32>::max()) {
    far = std::make_unique_for_overwrite<qint64[]>(kBlockRows);
    for (qsizetype j = 0; j < i; ++j) far[j] = base + near[j];
    near.reset();
  }
  if (far) {
    far[i] = start;
  } else {
    near[i] = static_cast<quint32>(start - base);
  }
}

void HistoryModel::Batch::Append(qint64 start) {
  // A new block is due at counts 0, 65536 and so on; row 65537 lands in entry 1 of the second
  // block.
  if (count % kBlockRows == 0) blocks.emplace_back();
  blocks.back().Set(count % kBlockRows, start);
  ++count;
}

qint64 HistoryModel::StartAt(qsizetype row) const { return starts_.At(row); }

void HistoryModel::Load() {
  StopReader();
  beginResetModel();
  starts_ = {};
  file_.close();
  file_.setFileName(HistoryFilePath());
  // A file that cannot be opened counts as empty: the scan returns at once and only the unwritten
  // entries are shown.
  length_ = file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file_.size() : 0;
  unwritten_ = UnwrittenHistoryEntries();
  // The returned offset is a line start, so the thread goes on from there without losing or
  // repeating a record.
  const qint64 resume = ScanHistoryLines(file_, 0, length_, kAtOnceBytes,
                                         [this](qint64 start) { starts_.Append(start); });
  loading_ = resume < length_;
  endResetModel();
  if (!loading_) {
    Q_EMIT LoadFinished();
    return;
  }
  stop_ = std::make_shared<std::atomic<bool>>(false);
  const quint64 generation = generation_;
  const QString path = file_.fileName();
  const qint64 length = length_;
  const qsizetype shown = starts_.count;
  reader_.reset(QThread::create([this, stop = stop_, generation, path, resume, length, shown] {
    const auto post = [this, generation](Batch&& starts, bool last) {
      // A Batch owns its arrays through unique_ptr and cannot be copied; the shared_ptr lets a
      // copyable lambda carry it.
      auto batch = std::make_shared<Batch>(std::move(starts));
      QMetaObject::invokeMethod(
          this, [this, generation, batch, last] { TakeStarts(generation, *batch, last); },
          Qt::QueuedConnection);
    };
    QFile file(path);
    Batch batch;
    qsizetype posted = shown;
    QElapsedTimer since;
    since.start();
    if (file.open(QIODevice::ReadOnly)) {
      ScanHistoryLines(
          file, resume, length, length,
          [&](qint64 start) {
            batch.Append(start);
            if (since.elapsed() >= kBatchMs && batch.count * kBatchShare >= posted) {
              // Must precede the exchange, which leaves the batch with a count of 0.
              posted += batch.count;
              post(std::exchange(batch, {}), false);
              since.restart();
            }
          },
          stop.get());
    }
    // Sent even when empty or when the file did not open, because this call is what ends the
    // loading.
    if (!stop->load()) post(std::move(batch), true);
  }));
  reader_->start(QThread::LowPriority);
}

void HistoryModel::TakeStarts(quint64 generation, Batch& batch, bool last) {
  if (generation != generation_) return;
  // An empty last batch must skip this, as beginInsertRows needs a last row no smaller than the
  // first.
  if (batch.count > 0) {
    beginInsertRows({}, static_cast<int>(starts_.count),
                    static_cast<int>(starts_.count + batch.count - 1));
    // Each block goes once copied: the starts are never held twice.
    for (qsizetype row = 0; row < batch.count; ++row) {
      starts_.Append(batch.At(row));
      if (row % kBlockRows == kBlockRows - 1) batch.blocks[row / kBlockRows] = {};
    }
    batch = {};
    endInsertRows();
  }
  if (!last) return;
  reader_->wait();  // it has nothing left to do
  reader_.reset();
  if (!unwritten_.isEmpty()) {
    beginInsertRows({}, static_cast<int>(starts_.count),
                    static_cast<int>(starts_.count + unwritten_.size() - 1));
    // Has to change between begin and end, since rowCount() adds the unwritten entries only when
    // not loading: with 1000 file rows and 2 entries it goes from 1000 to 1002 here.
    loading_ = false;
    endInsertRows();
  }
  loading_ = false;
  Q_EMIT LoadFinished();
}

// A load still running is dropped without LoadFinished().
void HistoryModel::Clear() {
  StopReader();
  beginResetModel();
  starts_ = {};
  unwritten_.clear();
  file_.close();
  length_ = 0;
  loading_ = false;
  endResetModel();
}

std::optional<HistoryLine> HistoryModel::Line(int row) const {
  if (row < 0) return std::nullopt;
  if (row < starts_.count) return ReadHistoryLineAt(file_, StartAt(row), length_);
  // With 1000 file rows, row 1001 is unwritten entry 1.
  const qsizetype written = row - starts_.count;
  if (loading_ || written >= unwritten_.size()) return std::nullopt;
  const HistoryEntry& entry = unwritten_[written];
  return HistoryLine{entry.page_address, entry.started.date(), entry.started.time()};
}

QString HistoryModel::PageAddress(int row) const {
  const std::optional<HistoryLine> line = Line(row);
  return line ? line->page_address : QString();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(starts_.count + (loading_ ? 0 : unwritten_.size()));
}

int HistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const std::optional<HistoryLine> line = Line(index.row());
  if (!line) return {};
  if (index.column() == 0) return line->page_address;
  // The whole stamp as the file holds it, seconds included; UTC only spares a zone lookup.
  return ListDateText(QDateTime(line->date, line->time, Qt::UTC));
}
