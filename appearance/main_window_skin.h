#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

class Appearance;
class QLabel;
class QWidget;

// The main window under a skin: the skin labels lying over its plain labels, the copying of
// its display texts to them and to the octopus, and the three backgrounds. The main window
// creates one and tells it of every text change; the controls are found by their names. It
// follows the skin choices by the appearance's signals.
class MainWindowSkin : public QObject {
  Q_OBJECT

 public:
  MainWindowSkin(Appearance& appearance, QWidget* main_window);

  QWidget* Window() const { return window_; }

  // Lays the window out for BackgroundChoice: the octopus, the user's picture, or the chosen
  // skin on the classic window.
  void LayOutBackground();
  // Sets the text of the octopus element `element`; nothing without the octopus.
  void SetOctopusText(const QString& element, const QString& text);
  // Show / hide the skin labels (the plain labels hide under them).
  void ShowSkinLabels();
  void HideSkinLabels();
  // The classic window in the chosen skin: Skin2 dresses it, the skin's own window colour
  // replaces the default background picture, and the skin labels show.
  void WearSkin();
  // Shows AppFolder's imagen.jpg as the background; false, background unchanged, when it
  // cannot be read.
  bool ShowPicture();

  // Copies the new text of a display control of the main window to its skin label and its
  // octopus element. Label8's text loses its tabs and line feeds first.
  void TextChanged(QWidget* control);

 Q_SIGNALS:
  // The right button on the octopus surface.
  void MainMenuRequested(QPoint global_position);

 private:
  void ApplyOctopus();
  void MirrorAll();

  Appearance& appearance_;
  QWidget* window_;
  QHash<QString, QLabel*> skin_labels_;  // by the plain label's name
  bool octopus_ = false;
  // The default background picture, taken off while the window wears a skin.
  QPixmap default_background_;
  bool background_taken_ = false;
};
