#pragma once

#include <array>

#include <QString>
#include <QWidget>

class Playlist;
class PlayerSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// Form3, the playlist window "Lista de reproduccion": folder playlists, the slide show, drops,
// single files, the player window's size, corner and topmost place, the skin list, and the
// player window's two pop-up menus. Closing it only hides it. It moves and raises `player`
// itself; sizes, skins and the menus' steps go to the player window through its signals.
class PlaylistWindow : public QWidget {
  Q_OBJECT

 public:
  PlaylistWindow(QWidget& player, PlayerSession& session, Playlist& playlist);

  // The right-button menu of the player window, and the one it shows at full screen.
  QMenu* WindowMenu() const { return window_menu_; }
  QMenu* FullScreenMenu() const { return full_screen_menu_; }

  // The folder playlists and the slide show on `folder` (tests call these; the buttons ask
  // for the folder first).
  void ShowFolder(const QString& folder, bool pictures);
  void DropFiles(const QStringList& paths);
  // The sizing step for "1x", "2x" or "3x".
  void SizeStep(const QString& choice);
  void Corner(int index);
  void ChooseSkin(const QString& name);

  // The folder the user picks, or empty.
  QString PickFolder(const QString& title, const QString& start_folder = QString());

 Q_SIGNALS:
  // "1x", "2x" or "3x" chosen for the player window.
  void SizeChosen(const QString& choice);
  void SkinChosen(const QString& name);
  // The menus' items: "Pantalla Completa", "Lista de reproducción", "Restaurar Pantalla".
  void FullScreenRequested();
  void PlaylistWindowRequested();
  void RestoreRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void RefreshLists();
  void OpenFile();
  void ApplyTopmost();

  QWidget& player_;
  PlayerSession& session_;
  Playlist& playlist_;
  QListWidget* names_list_ = nullptr;       // List1
  QListWidget* paths_list_ = nullptr;       // List2
  QLineEdit* path_box_ = nullptr;           // Text1
  std::array<QLineEdit*, 3> size_boxes_{};  // Text5, Text4, Text3
  QString sizing_choice_;
  QPushButton* size_button_ = nullptr;     // Command6
  QCheckBox* topmost_box_ = nullptr;       // Check1
  QPushButton* topmost_button_ = nullptr;  // Command7
  QComboBox* skin_box_ = nullptr;          // Combo1
  QMenu* window_menu_ = nullptr;           // menu
  QMenu* full_screen_menu_ = nullptr;      // menu2
};
