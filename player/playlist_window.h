#pragma once

#include <array>

#include <QString>
#include <QWidget>

class PlayerWindow;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// Form3, the playlist window "Lista de reproduccion": folder playlists, the slide show, drops,
// single files, the player window's size, corner and topmost place, the skin list, and the
// player window's two pop-up menus. Closing it only hides it.
class PlaylistWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlaylistWindow(PlayerWindow& player);

  QMenu* Menu() const { return menu_; }
  QMenu* Menu2() const { return menu2_; }

  // The folder playlists and the slide show on `folder` (tests call these; the buttons ask
  // for the folder first).
  void ShowFolder(const QString& folder, bool pictures);
  void DropFiles(const QStringList& paths);
  // The sizing step for "1x", "2x" or "3x".
  void SizeStep(const QString& choice);
  void Corner(int index);
  void ChooseSkin(const QString& name);

  // Buscar_Carpeta: the folder the user picks, or empty.
  QString Buscar_Carpeta(const QString& titulo, const QString& path_inicial = QString());

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void RefreshLists();
  void OpenFile();
  void ApplyTopmost();

  PlayerWindow& player_;
  QListWidget* list1_ = nullptr;
  QListWidget* list2_ = nullptr;
  QLineEdit* text1_ = nullptr;
  std::array<QLineEdit*, 3> size_boxes_{};  // Text5, Text4, Text3
  QString sizing_choice_;
  QPushButton* command6_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QPushButton* command7_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* menu2_ = nullptr;
};
