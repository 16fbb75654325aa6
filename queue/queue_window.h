#pragma once

#include <functional>

#include <QPoint>
#include <QString>
#include <QWidget>

#include "common/qt_user_prompts.h"
#include "queue/download_queue.h"

class Appearance;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class MainWindowLink;
class ThumbnailCache;

// The queue window Form14 ("Descargas"): shows the DownloadQueue and forwards the user's acts
// to it. Closing it unloads the queue (the file is written, a run ends); showing it again, or
// adding to it from another window, loads it anew from descargas.txt.
class QueueWindow : public QWidget {
  Q_OBJECT

 public:
  // `open_folder` hands a folder to the desktop's file manager; `poll_ms` is the queue's poll.
  // The window wears the chosen skin of `appearance` from its load (none in tests).
  QueueWindow(MainWindowLink& main_window, std::function<void(const QString&)> open_folder,
              QWidget* parent = nullptr, int poll_ms = DownloadQueue::kPollMs,
              Appearance* appearance = nullptr);
  // The queue outlives this window's members as its child: it must not tell through them.
  ~QueueWindow() override { queue_->SetPrompts(nullptr); }

  DownloadQueue& Queue() { return *queue_; }

  // "Abrir Lista de espera": loads the window when needed and shows it, not modal.
  void Open();
  // The window's load, only when it is not loaded: picture, texts, lists, skin.
  void EnsureLoaded();
  // What another window does to queue one address: writes it into the entry box and presses
  // "Agregar", loading the window (without showing it) first.
  void AddThroughEntryBox(const QString& address);
  // The browser's "Descargar en Lista de espera...": appends without the entry box.
  void AddFromOutside(const QString& address);
  // Each address is shown with the picture `thumbnails` has for it, once it has one.
  void SetThumbnails(ThumbnailCache* thumbnails);

 public Q_SLOTS:
  // The queue menu's items.
  void ClearLists();
  void OpenDownloadFolder();
  // For the entries chosen in the lists: the menu's items and the Delete key.
  void RemoveChosen();
  void RetryChosen();
  void MoveChosenUp() { MoveChosen(-1); }
  void MoveChosenDown() { MoveChosen(1); }

 public:
  // Whether the menu's items for the chosen entries apply: one failed entry to retry, one
  // entry with a neighbour on that side to move.
  bool CanRetryChosen() const;
  bool CanMoveChosen(int by) const;
  QList<int> ChosenRows() const;

 Q_SIGNALS:
  // A right-button press on the background or either list: the queue menu opens there.
  void QueueMenuRequested(QPoint global_position);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A link dragged from a browser goes onto the queue.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void Load();
  void LoadBackground();
  // The skin, and its label in place of Label1 showing Label1's caption.
  void ApplySkin();
  void ShowQueue();
  // The pictures of the rows of `page_address`, or of every row when it is empty.
  void ShowPictures(const QString& page_address = QString());
  void ShowPictureAt(int row);
  void ShowAllRows();
  void InsertRows(int first, int count);
  void RemoveRows(int first, int count);
  void ShowRowAt(int row);
  void MoveChosen(int by);

  DownloadQueue* queue_;
  QtUserPrompts prompts_{this};  // tells a failed write of the queue file
  std::function<void(const QString&)> open_folder_;
  Appearance* appearance_;
  QLabel* skin_label_ = nullptr;            // SkinLabel1, under a skin
  QLabel* background_ = nullptr;            // Image1
  QLabel* entry_label_ = nullptr;           // Label1
  QLineEdit* entry_box_ = nullptr;          // Text1
  QPushButton* download_button_ = nullptr;  // Command1
  QPushButton* pause_button_ = nullptr;     // Command2
  QPushButton* add_button_ = nullptr;       // Command3
  QListWidget* address_list_ = nullptr;     // List1
  QListWidget* status_list_ = nullptr;      // List2
  ThumbnailCache* thumbnails_ = nullptr;
  bool pictures_seen_ = false;  // a row has shown a picture since the window was made
  bool centred_ = false;
};
