#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "appearance/options_session.h"

class Appearance;
class QCheckBox;
class QComboBox;
class QRadioButton;

// Form13, "Opciones": shows an OptionsSession and hands it the user's choices; the skin goes to
// the appearance. Shown application-modal; it deletes itself on close.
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
  void ChoosePictureFile();

  Appearance& appearance_;
  OptionsSession session_;
  ChoosePicture choose_picture_;
  QCheckBox* check1_ = nullptr;
  QCheckBox* check3_ = nullptr;
  QCheckBox* subtitles_check_ = nullptr;
  QCheckBox* clipboard_check_ = nullptr;  // the clipboard watch, off by default
  QCheckBox* notices_box_ = nullptr;      // notices of work that ended out of sight
  QRadioButton* options_[3] = {};
  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  bool centred_ = false;
};
