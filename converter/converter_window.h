#pragma once

#include <array>
#include <functional>
#include <span>

#include <QString>
#include <QWidget>

#include "converter/converter_options.h"
#include "converter/converter_session.h"
#include "converter/presets.h"

class Appearance;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct AppContext;

// The converter window, Form12: it shows a ConverterSession and forwards the user's acts to it.
// Its controls carry their historic names as objectName(); the nine preset pictures are all
// "Picture1", told apart by their "index" property. The owner deletes the window once it has
// closed, so that each opening starts with fresh options.
class ConverterWindow : public QWidget {
  Q_OBJECT

 public:
  // Prompts, sounds, program values and the program's end come from `context`, which outlives
  // the window; a close that does not end the program calls `show_main_window`.
  // The window wears the chosen skin of `appearance` from its load.
  ConverterWindow(AppContext& context, std::function<void()> show_main_window,
                  Appearance* appearance = nullptr, QWidget* parent = nullptr);
  ~ConverterWindow() override = default;

  ConverterSession& Session() { return session_; }

  // The filter of "Abrir Video...".
  static QString OpenFilter();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  // Names the boxes that have no label of their own, from the texts shown beside them.
  void NameForScreenReaders();
  QGroupBox* BuildVideoFrame();
  QGroupBox* BuildAudioFrame();
  QGroupBox* BuildOtherFrame();
  QGroupBox* BuildInfoFrame();
  QGroupBox* BuildPresetsFrame();
  QComboBox* AddOptionList(OptionList list, QWidget* parent);
  void AddOptionLists(std::span<const OptionList> lists, QWidget* frame, QGridLayout* grid);
  QCheckBox* AddOptionCheck(OptionCheck check, const QString& caption, QWidget* parent);
  QLineEdit* AddOptionBox(OptionBox box, QWidget* parent);
  void ChooseFile();
  void Refresh();
  void RefreshOptions();
  void RefreshList();
  void PlaceForLayout(bool presets);
  void ShowBar(int width_twips);
  bool HandleDrop(QObject* watched, QEvent* event);
  // The index of the preset picture `watched`, or -1.
  int PictureIndex(QObject* watched) const;

  AppContext& context_;
  Appearance* appearance_;
  std::function<void()> show_main_window_;
  ConverterSession session_;
  QLineEdit* input_box_ = nullptr;         // Text1
  QPushButton* open_button_ = nullptr;     // Command1
  QComboBox* output_type_box_ = nullptr;   // Combo1
  QLineEdit* preset_box_ = nullptr;        // Text3
  QPushButton* convert_button_ = nullptr;  // Command2
  QWidget* surface_ = nullptr;             // holds every control; scrolls on a short screen
  QFrame* progress_bar_ = nullptr;         // Picture2
  QFrame* bar_fill_ = nullptr;             // Shape2
  QGroupBox* presets_frame_ = nullptr;     // Frame5
  std::array<QLabel*, kPresetCount> pictures_{};
  std::array<QPushButton*, 3> panel_buttons_{};  // indexed by ConverterSession::Panel
  std::array<QGroupBox*, 3> panel_frames_{};     // indexed by ConverterSession::Panel
  QGroupBox* info_frame_ = nullptr;              // Frame4
  QListWidget* batch_list_ = nullptr;            // List1
  std::array<QComboBox*, kOptionListCount> lists_{};
  std::array<QCheckBox*, kOptionCheckCount> checks_{};
  std::array<QLineEdit*, kOptionBoxCount> boxes_{};
  std::array<QLabel*, kOptionBoxCount> units_{};
  std::array<QLineEdit*, 3> info_boxes_{};  // Text8, Text9, Text10
  int shown_caption_serial_ = 0;
  bool centred_ = false;
};
