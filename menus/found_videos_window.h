#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QListWidget;
class UserPrompts;

// Form4: the videos a page search found, with a tick box each; "Aceptar" fetches the ticked
// ones. List1 holds the titles; the hidden List2 the 1-based place of each one's identifier.
class FoundVideosWindow : public QWidget {
  Q_OBJECT

 public:
  // `download` starts a pass for one watch address; `add_to_queue` puts one on the download
  // queue (none while the queue is not available).
  FoundVideosWindow(UserPrompts* prompts, std::function<void(const QString&)> download,
                    QWidget* parent = nullptr,
                    std::function<void(const QString&)> add_to_queue = {});

  void Clear();
  void AddVideo(const QString& title, int index, const QString& watch_address);
  void ShowWithCaption(const QString& caption);
  // "Aceptar".
  void Accept();

 private:
  UserPrompts* prompts_;
  std::function<void(const QString&)> download_;
  std::function<void(const QString&)> add_to_queue_;
  QListWidget* titles_;  // List1
  QListWidget* places_;  // List2, hidden
};
