#pragma once

#include <functional>

#include <QPoint>
#include <QString>
#include <QWidget>

class Appearance;
class HistoryModel;
class QListView;

// Form11: the download history, page addresses in List1 and their start times in List2, row
// by row. A double-click puts an address back into the main window's address box.
class HistoryWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryWindow(std::function<void(const QString&)> put_address, QWidget* parent = nullptr,
                         Appearance* appearance = nullptr);

  // Reads historial.dat into the lists; what it holds when the window loads.
  void Load();
  // "Borrar Historial": deletes the file and empties both lists.
  void ClearHistoryAndLists();

 Q_SIGNALS:
  // A right-button press on the second list: the history menu opens there.
  void HistoryMenuRequested(QPoint global_position);

 private:
  std::function<void(const QString&)> put_address_;
  Appearance* appearance_;
  HistoryModel* model_;
  QListView* list1_;  // the model's column 0
  QListView* list2_;  // its column 1
};
