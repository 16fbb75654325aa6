#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "player/player_session.h"
#include "player/playlist.h"

class MediaComponent;
class MprisService;
class PlaylistWindow;
class QLineEdit;
class QPushButton;

// Skin1: the player's skin object. A skin file is a Qt style sheet.
class PlayerSkinObject {
 public:
  // An empty or unreadable path leaves the object without a skin.
  void LoadSkinFile(const QString& path);
  void ApplySkin(QWidget* window) const;
  static void RemoveSkin(QWidget* window);
  QString StyleSheet() const { return style_sheet_; }

 private:
  QString style_sheet_;
};

// Form2: the invisible start window that holds the hand-off's registration. Its hidden boxes
// txtOtherInstance and Text1 are kept by name; handed-over texts come through the channel.
class StartWindow : public QWidget {
  Q_OBJECT

 public:
  explicit StartWindow(QWidget* parent = nullptr);
};

// Form1, the player window "Kelvaro": the media component, full screen and back, drops, the
// right-button menus, the settings file and the end of the program.
class PlayerWindow : public QWidget {
  Q_OBJECT

 public:
  // The window's sizes are the old program's outer sizes; the picture fills the rest.
  static constexpr QSize kNormalSize{320, 270};
  // The old frame took 135 twips (9 pixels) in width and 525 twips (35 pixels) in height.
  static constexpr QSize kFrame{9, 35};
  static constexpr int kFullScreenDelayMs = 150;

  explicit PlayerWindow(QWidget* parent = nullptr);
  ~PlayerWindow() override;

  // The load steps; `command_line` empty shows the playlist window, else it is played.
  void Load(const QString& command_line);

  PlayerSession& Session() { return *session_; }
  Playlist& PlaylistEntries() { return playlist_; }
  PlaylistWindow* PlaylistView() const { return playlist_window_; }
  MediaComponent* Movie() const { return media_; }
  MprisService* Mpris() const { return mpris_; }
  PlayerSkinObject& Skin() { return skin_; }

  // The window's size as the old program counted it (its outer size).
  QSize OuterSize() const { return size() + kFrame; }
  void SetOuterSize(QSize size);
  // The size with the frame: the window manager's once the window has been shown, the old
  // frame's until then.
  QSize FramedSize() const { return frameGeometry().size().expandedTo(OuterSize()); }
  bool FullScreenMark() const { return full_screen_; }

  void Play(const QString& path, PlayKind kind);
  // Loads the skin file of `name` into the skin object; "Normal" also takes the skin off both
  // windows.
  void LoadPlayerSkin(const QString& name);
  // The second start's text, from Form2's receiver.
  void ReceiveSecondStart(const QString& text);

  // The menu steps. A maximise turns into the full screen, after a short delay.
  void RequestFullScreen();
  void ShowPlaylistWindow();
  void LeaveFullScreen();
  // The playlist window's "1x", "2x" or "3x", and its skin choice.
  void SizeStep(const QString& choice);
  void ChooseSkin(const QString& name);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadPlayerSettings();
  void SavePlayerSettings();
  void RegisterFileTypeStep();
  void FullScreenStep();
  void RestoreStep();
  void ShowRightButtonMenu(QPoint position);
  // The media controls on the session bus follow what the component plays.
  void ConnectMediaControls();

  QString movie_path_;
  Playlist playlist_;
  PlayerSession* session_ = nullptr;
  MediaComponent* media_ = nullptr;
  PlaylistWindow* playlist_window_ = nullptr;  // Form3
  MprisService* mpris_ = nullptr;
  QLineEdit* title_box_ = nullptr;             // Text1
  QPushButton* full_screen_button_ = nullptr;  // fullscreen
  QPushButton* restore_button_ = nullptr;      // restaurar
  QTimer full_screen_delay_;                   // Timer1
  PlayerSkinObject skin_;                      // Skin1
  bool full_screen_ = false;
  bool playlist_hidden_ = false;  // PlaylistHiddenMark "Min"
  QPoint kept_position_;
};
