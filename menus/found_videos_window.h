#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class Appearance;
class QListWidget;
class QListWidgetItem;
class QueueWindow;
class ThumbnailCache;
class UserPrompts;

// Form4: the videos a page search found, with a tick box each; "Aceptar" fetches the ticked
// ones. List1 holds the titles; the hidden List2 the 1-based place of each one's identifier.
class FoundVideosWindow : public QWidget {
  Q_OBJECT

 public:
  // `download` starts a pass for one watch address; the ticked ones go onto `queue`.
  FoundVideosWindow(UserPrompts* prompts, std::function<void(const QString&)> download,
                    QueueWindow* queue, QWidget* parent = nullptr,
                    Appearance* appearance = nullptr);

  // Each video is shown with the picture `thumbnails` has for it, once it has one.
  void SetThumbnails(ThumbnailCache* thumbnails);
  void Clear();
  void AddVideo(const QString& title, int index, const QString& watch_address);
  void ShowWithCaption(const QString& caption);
  // "Aceptar".
  void Accept();

 private:
  void ShowPicture(QListWidgetItem* item);
  // Only the rows in view are asked for their pictures: a long playlist's others wait until
  // they are scrolled to.
  void ShowVisiblePictures();

  UserPrompts* prompts_;
  std::function<void(const QString&)> download_;
  QueueWindow* queue_;
  Appearance* appearance_;
  QListWidget* titles_;  // List1
  QListWidget* places_;  // List2, hidden
  ThumbnailCache* thumbnails_ = nullptr;
};
