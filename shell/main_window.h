#pragma once

#include <array>
#include <functional>

#include <QPoint>
#include <QWidget>

#include "download/download_session.h"
#include "shell/shell_session.h"

class QLabel;
class QLineEdit;
class QPushButton;
class AddressArrivals;
class Appearance;
class FoundVideosWindow;
class MainWindowSkin;
class MainWindowLink;
class QueueWindow;
class QSystemTrayIcon;
struct AppContext;

// The downloader window, Form1: the hub that owns the download state. It shows a
// DownloadSession and a ShellSession and forwards the user's acts to them. Its controls carry
// their historic names as objectName().
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `context` outlives the window; `timings` are the download pass's waits; the window wears
  // the skins and backgrounds of `appearance` (none in tests that do not dress it).
  explicit MainWindow(AppContext& context, PassTimings timings = {},
                      Appearance* appearance = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The caption while no pass runs: the two names with sixteen blanks between them.
  static QString IdleCaption();
  // The program's name as the user meets it: the tray tip, and the title of a prompt that
  // names none.
  static QString ProgramName() { return QStringLiteral("Kelvaro Youtube"); }

  // The load step: language texts, skin and background, and the connection check (not at a
  // log-on start).
  void Load();
  // Shows the loaded window: normally, or at a log-on start centred and minimised, which sends
  // it to the tray when the desktop has one.
  void ShowAtStart();

  DownloadSession& Session() { return session_; }
  QSystemTrayIcon* TrayIcon() const { return tray_; }
  // Form14, the download queue; QueueWindow::Open() is "Abrir Lista de espera".
  QueueWindow* Queue() const { return queue_; }
  // The address box and "Descargar", as other windows press them.
  MainWindowLink* Link() const { return link_; }

  // The skin and background step: the octopus, the user's picture or the chosen skin.
  void LayOutBackground();
  // A close while an upload runs minimises the window and runs `show_upload_progress`.
  void SetShowUploadProgress(std::function<void()> show_upload_progress);

 Q_SIGNALS:
  // A right-button press on the background or the release of the right button on the tray
  // icon: the main menu opens there.
  void MainMenuRequested(QPoint global_position);
  // "Galeria de Imagenes": the gallery page of the language value opens.
  void GalleryRequested();
  // "Buscar Videos ": the browser opens.
  void BrowserRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void ConnectSession();
  void OnPassRunningChanged(bool running);
  void ShowDisplay(DownloadDisplay display, const QString& text);
  void OnTrayActivated(int reason);
  // The caption and the tray tip with the running transfer's percentage.
  void ShowProgress();
  void RestoreFromTray();

  AppContext& context_;
  Appearance* appearance_;
  DownloadSession session_;
  ShellSession shell_;
  QSystemTrayIcon* tray_ = nullptr;
  QLabel* background_ = nullptr;            // Image1
  QLineEdit* address_box_ = nullptr;        // Text1
  QPushButton* download_button_ = nullptr;  // Command1
  FoundVideosWindow* found_videos_ = nullptr;
  MainWindowSkin* skin_ = nullptr;
  QueueWindow* queue_ = nullptr;
  MainWindowLink* link_ = nullptr;
  AddressArrivals* arrivals_ = nullptr;  // dropped addresses
  // Text4, Text5, Text6, Label4 and Label8, in the order of DownloadDisplay.
  std::array<QWidget*, 5> displays_{};
  QString caption_;  // the session's caption, or the idle caption
  bool centred_ = false;
  bool tray_busy_ = false;
  std::function<void()> show_upload_progress_;
};
