#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "converter/converter_options.h"
#include "converter/converter_runner.h"

class UserPrompts;

// Everything the converter window Form12 decides: the input (Text1), the batch list (List1),
// the output choice, the option panels, the run of a batch and its progress bar. The window
// shows this state, refreshes on Changed() and forwards the user's acts to it.
class ConverterSession : public QObject {
  Q_OBJECT

 public:
  struct Entry {
    QString path;
    bool ticked = true;
  };
  // The option frames and the panel buttons that show them: Frame2 by Command3 "Audio",
  // Frame1 by Command4 "Video", Frame3 by Command5 "Otros".
  enum class Panel { kAudio, kVideo, kOther };
  // Where the runs stand: none yet, a batch converting, or a batch done.
  enum class Run { kNotYet, kBusy, kDone };
  // Width of the full progress bar, in twips.
  static constexpr int kBarTwips = 2000;
  // The bar's animation: a step of 20 twips every 30 ms.
  static constexpr int kAnimationStepTwips = 20;
  static constexpr int kAnimationIntervalMs = 30;

  explicit ConverterSession(UserPrompts& prompts, QObject* parent = nullptr);

  ConverterOptions& Options() { return options_; }
  const ConverterOptions& Options() const { return options_; }

  // Text1: the input of the next conversion; empty or "?" when no single file is chosen.
  QString InputPath() const { return input_path_; }
  QString Caption() const { return caption_; }
  // Counts the settings of the caption, also to a text it had or to an empty one: the window
  // shows Caption() each time this changes, and keeps a caption of its own until then.
  int CaptionSerial() const { return caption_serial_; }
  const QList<Entry>& Entries() const { return entries_; }
  // Combo1's text; "Plantillas" at first.
  QString OutputType() const { return output_type_; }
  // Combo1 shows "Plantillas": the presets frame is shown and only the limits of "Otros" apply.
  bool PresetLayout() const { return output_type_ == u"Plantillas"; }
  Panel ShownPanel() const { return panel_; }
  // The shown panel's button is disabled; under the presets all three are.
  bool PanelButtonEnabled(Panel panel) const { return !PresetLayout() && panel != panel_; }
  // Index into Presets(), or -1 when no preset is active (Text3 empty).
  int ActivePreset() const { return preset_; }
  QString PresetCaption() const;
  // Never while a batch runs: a second run would take the first one's end for its own.
  bool ConvertEnabled() const { return convert_enabled_ && !IsBusy(); }
  // From the start of a conversion until its batch is done, busy.
  Run RunState() const { return run_state_; }
  bool IsBusy() const { return run_state_ == Run::kBusy; }
  // The fill of the progress bar, in twips; the bar shows while busy.
  int BarWidth() const { return bar_width_; }

  // Combo1's entry chosen; nothing while Combo1 is locked.
  void ChooseOutputType(const QString& output_type);
  // A panel button pressed; nothing while it is disabled.
  void PressPanel(Panel panel);
  // A click on Picture1(index).
  void SelectPreset(int index);
  // A click on Text3.
  void LeavePresetMode();
  // The result of "Abrir Video...", "?" after a cancel; nothing while the button is disabled.
  void ShowChosenFile(const QString& result);
  // The converter started alone on a file.
  void OpenOnFile(const QString& path);
  void DropOnOpenButton(const QStringList& files);
  // Files dropped onto List1, or handed over by a second start.
  void DropOnList(const QStringList& files);
  void DropOnPreset(int index, const QStringList& files);
  // An entry clicked without changing its tick, or its tick changed.
  void ClickEntry(int row);
  void SetEntryTicked(int row, bool ticked);
  // "Convertir" pressed; nothing while the button is disabled.
  void Convert();
  // The user closes the window: true, after saying why, while a batch runs.
  bool CloseRefused();

 Q_SIGNALS:
  void Changed();
  void BarChanged(int width_twips);
  // One conversion of the batch has ended; the window plays its sound.
  void ConversionEnded(bool ok);
  // The batch that was busy is done: `converted` files made, the last of them `last_output`;
  // `failed` conversions, the last of them failing with `last_error`.
  void BatchEnded(int converted, const QString& last_output, int failed, const QString& last_error);

 private:
  void ConvertStep();
  void OnConversionFinished(bool ok, const QString& error);
  void ShowInputName();
  void SetCaption(const QString& caption);
  void EntryChanged();
  void UntickInput();
  void NextOrIdle();
  void TurnBusy();
  void TurnIdle();
  void SetBarWidth(int width);
  void AnimateBar();
  void OnProgress(int percent);

  UserPrompts& prompts_;
  ConverterOptions options_;
  ConverterRunner runner_;
  QTimer animation_;
  QString input_path_;
  QString caption_;
  int caption_serial_ = 0;
  QList<Entry> entries_;
  QString output_type_ = QStringLiteral("Plantillas");
  Panel panel_ = Panel::kOther;
  int preset_ = -1;
  bool convert_enabled_ = false;
  Run run_state_ = Run::kNotYet;
  // The animation's position, in twips; it carries over from one conversion to the next.
  int bar_position_ = 0;
  int bar_width_ = 0;
  // The batch so far, for BatchEnded.
  QString output_path_;  // of the conversion running
  int converted_ = 0;
  int failed_ = 0;
  QString last_output_;
  QString last_error_;
};
