#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class Appearance;
class QCheckBox;
class QComboBox;
class QRadioButton;

// Form13, "Opciones": start at log-on, hiding into the tray, the language, the skin and the
// main window's background. Most choices act at once; the language is written by "Aceptar"
// only and applies at the next start. Shown application-modal; it deletes itself on close.
class OptionsWindow : public QWidget {
  Q_OBJECT

 public:
  // The picture dialog of "Mis imagenes": ShowOpenFileDialog's arguments, "?" on cancel.
  using ChoosePicture = std::function<QString(QWidget* owner, const QString& filter,
                                              const QString& title, const QString& folder)>;

  explicit OptionsWindow(Appearance& appearance, ChoosePicture choose_picture = {},
                         QWidget* parent = nullptr);
  ~OptionsWindow() override;

  // The load steps: texts, the log-on entry, the language, the hide setting, the skin, and
  // the background shown without acting on it.
  void Load();

  // The filter and title of the picture dialog.
  static QString PictureFilter();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void OnLogonToggled(bool ticked);
  void OnSkinChosen(int index);
  void OnBackgroundChosen(int index);
  void ChoosePictureFile();
  void Accept();

  Appearance& appearance_;
  ChoosePicture choose_picture_;
  QCheckBox* check1_ = nullptr;
  QCheckBox* check3_ = nullptr;
  QRadioButton* options_[3] = {};
  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  // "inicio" while the load shows the current background, so choosing it does not act.
  QString clasico_marker_;
  QString misimagenes_marker_;
  bool centred_ = false;
};
