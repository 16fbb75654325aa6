/*
 * Builds the converter window from a ConverterSession and keeps the two in step. The constructor
 * creates the controls one time; after that a user's act goes to the session or to its options,
 * and the session's Changed signal brings Refresh, which rewrites the controls from the session's
 * state. Handlers of the option controls call RefreshOptions themselves, without waiting for a
 * signal. They listen to activated, clicked and textEdited, which Qt emits for acts of the user
 * and not for setters, so a refresh doesn't loop back. Drops and clicks on watched controls come
 * in through eventFilter.
 */
#include "converter/converter_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

#include "appearance/appearance.h"
#include "common/file_dialog.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "common/window_placement.h"
#include "converter/converter_close.h"
#include "converter/output_type_marks.h"
#include "converter/preset_picture.h"
#include "i18n/apply_texts.h"
#include "i18n/lookup_text.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"

using namespace Qt::StringLiterals;

namespace {

using Panel = ConverterSession::Panel;

// Positions and sizes are kept in twips, as the window was drawn; 15 twips make a pixel.
constexpr int Px(int twips) { return twips / 15; }

// Coordinates count from the parent's corner, so a control inside a group box is placed relative
// to that box. Px divides whole numbers and drops the remainder.
void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// Leaves the size alone, for widgets that were sized when built and change place with the layout.
void Move(QWidget* widget, int left, int top) { widget->move(Px(left), Px(top)); }

constexpr int kWindowWidth = 8520;
// Heights of the two layouts, with the preset pictures and without them: 10000 / 15 gives 666
// pixels, 7300 / 15 gives 486.
constexpr int kPresetsHeight = 10000;
constexpr int kPanelsHeight = 7300;
constexpr int kPanelLefts[] = {120, 1080, 2040};  // Command3, Command4, Command5
// A picture box with no picture keeps the size of a preset picture; Picture1(7) always
// keeps its own.
constexpr int kPictureWidth = 1440;
constexpr int kPictureHeight = 1500;
constexpr int kImagesPictureWidth = 990;
constexpr int kImagesPictureHeight = 1200;
// Both arrays are indexed by preset number and count from the corner of the presets frame.
constexpr int kPictureLefts[kPresetCount] = {120, 1800, 3600, 5040, 240, 1800, 3480, 5280, 6600};
constexpr int kPictureTops[kPresetCount] = {480, 480, 480, 480, 2160, 2160, 2160, 2280, 2280};

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// new list without a caption. The empty string at the end covers a value outside the enumerators.
QString ListCaption(OptionList list) {
  switch (list) {
    case OptionList::kVideoBitrate:
      return u"Bitrate kbps:"_s;
    case OptionList::kFrameSize:
      return u"Tamaño Video:"_s;
    case OptionList::kAspectRatio:
      return u"Aspecto:"_s;
    case OptionList::kVideoCodec:
      return u"Codec Video:"_s;
    case OptionList::kVideoTag:
      return u"Etiqueta video:"_s;
    case OptionList::kFrameRate:
      return u"Fotogramas/seg  fps :"_s;
    case OptionList::kAudioChannels:
      return u"Canales:"_s;
    case OptionList::kAudioBitrate:
      return u"Bitrate kb/s:"_s;
    case OptionList::kAudioCodec:
      return u"Codec Audio:"_s;
    case OptionList::kSampleRate:
      return u"Frecuencia Hz:"_s;
    case OptionList::kAudioTag:
      return u"Etiqueta Audio:"_s;
  }
  return {};
}

// Handing the frame to the layout's constructor installs the grid on it, and the frame then owns
// the grid. The narrow margins leave the room to the controls, as the panels have a fixed size.
QGridLayout* TightGrid(QWidget* frame) {
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  return grid;
}

// Gives an empty list both for missing data and for data without local files, so HandleDrop needs
// a single test to turn a drag away.
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    // A dragged web link is a URL too, but has no path on disk to convert.
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

// Takes the release of the button as the click, and only inside the widget, so that pressing and
// then sliding off cancels it as on a push button. The type is tested first because the cast to
// QMouseEvent is valid for mouse events alone.
bool IsLeftClick(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  return mouse->button() == Qt::LeftButton &&
         static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
}

}  // namespace

// The order of the calls matters. The controls and surface_ must exist before Refresh, which uses
// them without null checks. ApplyWindowTexts runs before NameForScreenReaders, because the latter
// copies the texts of labels and checks as they stand at that moment. The session is a member, so
// it is ready before the first control connects to it.
ConverterWindow::ConverterWindow(AppContext& context, std::function<void()> show_main_window,
                                 Appearance* appearance, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context),
      appearance_(appearance),
      show_main_window_(std::move(show_main_window)),
      session_(*context.prompts) {
  setObjectName(u"Form12"_s);
  setWindowTitle(u"Convertidor de Videos"_s);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  BuildControls();
  surface_ = PutOnScrolledSurface(*this);
  ApplyWindowTexts(this);
  // A window built without an Appearance keeps the default look.
  if (appearance_ != nullptr) appearance_->ApplySkinAtLoad(this);
  NameForScreenReaders();
  CloseOnEscape(*this);

  connect(&session_, &ConverterSession::Changed, this, &ConverterWindow::Refresh);
  connect(&session_, &ConverterSession::BarChanged, this, &ConverterWindow::ShowBar);
  // The sound is optional: calling an empty std::function would throw, hence the test.
  connect(&session_, &ConverterSession::ConversionEnded, this, [this] {
    if (context_.play_sound) context_.play_sound(AppFile(u"sonidos/convert.wav"_s));
  });
  // The window opens in preset mode: Combo1 starts at "Plantillas".
  Refresh();
}

// One string of four parts divided by bars: the description of media files, their patterns, the
// description of all files, and *.*. The descriptions are looked up at each call, so they follow
// the language in use.
QString ConverterWindow::OpenFilter() {
  return RuntimeText(RuntimeTextKey::kFiltromedia) +
         u"|*.mp3;*.wmv;*.wma;*.mpg;*.3gp;*.3GP2;*.4xm;"
         u"*.IFF;*.MTV;*.RoQ;*.aac;*.ac3;*.adts;*.aiff;*.alaw;*.apc;*.ape;*.asf;*.ass;*.au;"
         u"*.avi;*.avm2;*.avs;*.bfi;*.c93;*.crc;*.daud;*.dirac;*.dts;*.dv;*.dxa;*.ea;*.eac3;"
         u"*.ffm;*.flac;*.flic;*.flv;*.gif;*.gsm;*.gxf;*.idcin;*.jpeg;*.m4v;*.mjpeg;*.mlp;*.mm;"
         u"*.mmf;*.mov;*.mp2;*.mp3;*.mp4;*.mpc;*.mpc8;*.mpeg;*.mulaw;*.mvi;*.mxf;*.nsv;*.nut;"
         u"*.nuv;*.ogg;*.oma;*.psxstr;*.pva;*.rcv;*.redir;*.rl2;*.rm;*.s8;*.sdp;*.shn;*.siff;"
         u"*.smk;*.sol;*.swf;*.thp;*.tta;*.txd;*.u8;*.vc1;*.vfwcap;*.vmd;*.vob;*.voc;*.wav;"
         u"*.wsaud;*.wsvqa;*.wv;*.xa|"_s +
         RuntimeText(RuntimeTextKey::kFiltrotodos) + u"|*.*"_s;
}

// Creation order is part of the layout here: Qt puts a later sibling above an earlier one.
// Controls that stay put get their full geometry in this method; those that differ between the two
// layouts get just a size, and PlaceForLayout gives them their position.
void ConverterWindow::BuildControls() {
  input_box_ = new QLineEdit(this);
  input_box_->setObjectName(u"Text1"_s);
  input_box_->setReadOnly(true);
  input_box_->setFocusPolicy(Qt::ClickFocus);  // a display: Tab passes it
  Place(input_box_, 120, 120, 6000, 315);

  open_button_ = new QPushButton(u"Abrir Video..."_s, this);
  open_button_->setObjectName(u"Command1"_s);
  open_button_->setAcceptDrops(true);
  // A push button has no signal for dropped files, so its drag events are caught in eventFilter.
  open_button_->installEventFilter(this);
  Place(open_button_, 6240, 90, 2100, 375);
  connect(open_button_, &QPushButton::clicked, this, &ConverterWindow::ChooseFile);

  auto* label2 = new QLabel(u"Tipo de Archivo:"_s, this);
  label2->setObjectName(u"Label2"_s);
  Place(label2, 120, 630, 1500, 255);

  output_type_box_ = new QComboBox(this);
  output_type_box_->setObjectName(u"Combo1"_s);
  output_type_box_->setToolTip(u"Tipo de archivo a Guardar"_s);
  output_type_box_->addItems(OutputTypes());
  // The first entry is shown in the user's language; it still means the presets.
  output_type_box_->setItemText(0, LookupText(u"plantillas"_s, OutputTypes().first()));
  MarkUnwritableTypes(*output_type_box_);
  Place(output_type_box_, 1680, 570, 1800, 330);
  label2->setBuddy(output_type_box_);
  // Entry 0 may be shown translated, so the session is given the untranslated first type in its
  // place. The other entries are passed by their text, which must therefore stay the name the
  // session knows; Refresh looks them up by that same text.
  connect(output_type_box_, &QComboBox::activated, this, [this](int index) {
    session_.ChooseOutputType(index == 0 ? OutputTypes().first()
                                         : output_type_box_->itemText(index));
  });

  // Created after Combo1 so that it lies over it.
  preset_box_ = new QLineEdit(this);
  preset_box_->setObjectName(u"Text3"_s);
  preset_box_->setReadOnly(true);
  preset_box_->setCursor(Qt::PointingHandCursor);
  // A line edit has no clicked signal; the filter lets this one act as a button that leaves preset
  // mode.
  preset_box_->installEventFilter(this);
  Place(preset_box_, 1680, 570, 1800, 330);

  convert_button_ = new QPushButton(u"Convertir"_s, this);
  convert_button_->setObjectName(u"Command2"_s);
  Place(convert_button_, 3600, 540, 1500, 375);
  connect(convert_button_, &QPushButton::clicked, &session_, &ConverterSession::Convert);

  // The frame is kBarTwips wide, the session's own measure of a full bar, so ShowBar turns a width
  // into pixels without scaling it.
  progress_bar_ = new QFrame(this);
  progress_bar_->setObjectName(u"Picture2"_s);
  progress_bar_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  progress_bar_->setAutoFillBackground(true);
  progress_bar_->setPalette(QPalette(Qt::white));
  Place(progress_bar_, 5280, 600, ConverterSession::kBarTwips, 300);
  bar_fill_ = new QFrame(progress_bar_);
  bar_fill_->setObjectName(u"Shape2"_s);
  bar_fill_->setAutoFillBackground(true);
  QPalette fill;
  fill.setColor(QPalette::Window, QColor(0x80, 0xFF, 0x80));
  bar_fill_->setPalette(fill);
  // Created after the fill, so that the text stays on top while the green grows beneath it.
  auto* label1 = new QLabel(u"Convirtiendo..."_s, progress_bar_);
  label1->setObjectName(u"Label1"_s);
  label1->setAlignment(Qt::AlignCenter);
  label1->setGeometry(progress_bar_->rect());

  presets_frame_ = BuildPresetsFrame();
  Place(presets_frame_, 120, 1020, 8280, 4140);

  // These arrays and panel_frames_ must keep the order of ConverterSession::Panel, since the index
  // is cast to it here and in Refresh.
  const QString panel_captions[] = {u"Audio"_s, u"Video"_s, u"Otros"_s};
  const QString button_names[] = {u"Command3"_s, u"Command4"_s, u"Command5"_s};
  panel_frames_ = {BuildAudioFrame(), BuildVideoFrame(), BuildOtherFrame()};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(panel_captions[i], this);
    button->setObjectName(button_names[i]);
    button->resize(Px(900), Px(360));
    connect(button, &QPushButton::clicked, this,
            [this, i] { session_.PressPanel(static_cast<Panel>(i)); });
    panel_buttons_[i] = button;
    panel_frames_[i]->resize(Px(5040), Px(2220));
  }

  info_frame_ = BuildInfoFrame();
  info_frame_->resize(Px(3120), Px(1500));

  batch_list_ = new QListWidget(this);
  batch_list_->setObjectName(u"List1"_s);
  batch_list_->setAcceptDrops(true);
  batch_list_->viewport()->setAcceptDrops(true);
  // In a scrolling view the drag events go to the viewport and not to the list itself, so the
  // filter sits there and HandleDrop compares with the viewport.
  batch_list_->viewport()->installEventFilter(this);
  batch_list_->resize(Px(7800), Px(1440));
  // itemChanged reports other changes of an item as well as its tick, so the tick is compared with
  // the session's and passed on only if it differs. The row test covers a row for which the
  // session has no entry.
  connect(batch_list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = batch_list_->row(item);
    const bool ticked = item->checkState() == Qt::Checked;
    if (row < session_.Entries().size() && session_.Entries()[row].ticked != ticked) {
      session_.SetEntryTicked(row, ticked);
    }
  });
  // Separate from the tick: a click on the check box of a row can bring both this signal and
  // itemChanged.
  connect(batch_list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { session_.ClickEntry(batch_list_->row(item)); });
}

// Label2 is found by its object name, and the search goes down through nested widgets, so it still
// works once the controls sit on the surface. The label must keep that name, as the result is used
// without a null check.
void ConverterWindow::NameForScreenReaders() {
  input_box_->setAccessibleName(RuntimeText(RuntimeTextKey::kArchivoconvertir));
  batch_list_->setAccessibleName(RuntimeText(RuntimeTextKey::kListaconvertir));
  // Text3 lies over Combo1 and stands for it.
  preset_box_->setAccessibleName(findChild<QLabel*>(u"Label2"_s)->text());
  // Indexed by OptionBox. The start offset stands twice because its minutes and seconds boxes
  // share one check; with the built-in captions they are read as "Iniciar en: min." and "Iniciar
  // en: seg.", so the unit tells them apart.
  const OptionCheck box_checks[kOptionBoxCount] = {
      OptionCheck::kDurationLimit, OptionCheck::kStartOffset, OptionCheck::kStartOffset,
      OptionCheck::kSizeLimit};
  for (int i = 0; i < kOptionBoxCount; ++i) {
    boxes_[i]->setAccessibleName(checks_[static_cast<int>(box_checks[i])]->text() + u' ' +
                                 units_[i]->text());
  }
  for (int i = 0; i < kPresetCount; ++i) pictures_[i]->setAccessibleName(Presets()[i].caption);
}

// Makes one picture per preset and stores it in pictures_ at the preset's number, which
// PictureIndex later relies on to tell where files were dropped.
QGroupBox* ConverterWindow::BuildPresetsFrame() {
  auto* frame = new QGroupBox(u"Plantillas"_s, this);
  frame->setObjectName(u"Frame5"_s);
  for (int i = 0; i < kPresetCount; ++i) {
    auto* picture = new PresetPicture(frame);
    picture->setObjectName(u"Picture1"_s);
    picture->setProperty("index", i);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setAcceptDrops(true);
    picture->installEventFilter(this);
    connect(picture, &PresetPicture::Pressed, this, [this, i] { session_.SelectPreset(i); });
    // A file that is missing or can't be read leaves the pixmap null. The box then gets the
    // standard 96 by 100 pixels below, and so can still be clicked and dropped on.
    const QPixmap pixmap(PresetPictureFile(i));
    picture->setPixmap(pixmap);
    if (i == kImagesPreset) {
      Place(picture, kPictureLefts[i], kPictureTops[i], kImagesPictureWidth, kImagesPictureHeight);
    } else if (pixmap.isNull()) {
      Place(picture, kPictureLefts[i], kPictureTops[i], kPictureWidth, kPictureHeight);
    } else {
      Move(picture, kPictureLefts[i], kPictureTops[i]);
      // The pixmap's size is in pixels already and must not go through Px.
      picture->resize(pixmap.size());
    }
    pictures_[i] = picture;
  }
  return frame;
}

// Passes a pick to the session's options and then refreshes the whole set of option controls,
// because their values and enabled states are read back from the options. RefreshOptions walks
// lists_ without null checks, so each OptionList needs one call of this method from a frame
// builder.
QComboBox* ConverterWindow::AddOptionList(OptionList list, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(ControlName(list));
  combo->addItems(ListEntries(list));
  // A filled combo box would otherwise show its first entry as if it had been chosen.
  combo->setCurrentIndex(-1);
  // Sized by the captions above them, not by their longest entry (the open list still shows
  // every entry whole): three captions to a row must fit the panel's width.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(3);
  connect(combo, &QComboBox::activated, this, [this, list](int index) {
    session_.Options().ChooseEntry(list, index);
    RefreshOptions();
  });
  lists_[static_cast<int>(list)] = combo;
  return combo;
}

// Uses clicked and not toggled, because toggled would also fire when RefreshOptions sets the
// check. The box is stored under its enum value for that refresh.
QCheckBox* ConverterWindow::AddOptionCheck(OptionCheck check, const QString& caption,
                                           QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(ControlName(check));
  connect(box, &QCheckBox::clicked, this, [this, check](bool checked) {
    session_.Options().SetChecked(check, checked);
    RefreshOptions();
  });
  checks_[static_cast<int>(check)] = box;
  return box;
}

// Uses textEdited, which setText doesn't emit, so the text written by RefreshOptions isn't taken
// for typing. The caller puts the returned box into a layout.
QLineEdit* ConverterWindow::AddOptionBox(OptionBox box, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(ControlName(box));
  edit->setMaxLength(BoxMaxLength(box));
  edit->setFixedWidth(Px(600));
  connect(edit, &QLineEdit::textEdited, this, [this, box](const QString& text) {
    session_.Options().SetBoxText(box, text);
    RefreshOptions();
  });
  boxes_[static_cast<int>(box)] = edit;
  return edit;
}

void ConverterWindow::AddOptionLists(std::span<const OptionList> lists, QWidget* frame,
                                     QGridLayout* grid) {
  // Three to a row, each caption above its list.
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // One row of lists takes two grid rows. The fifth list (i = 4) has its caption at row 2,
    // column 1 and its combo box at row 3 below it.
    const int row = int(i / 3) * 2;
    const int column = int(i % 3);
    auto* label = new QLabel(ListCaption(lists[i]), frame);
    label->setObjectName(lists[i] == OptionList::kFrameSize ? u"Label3"_s
                                                            : ControlName(lists[i]) + u"Label"_s);
    grid->addWidget(label, row, column);
    QComboBox* combo = AddOptionList(lists[i], frame);
    label->setBuddy(combo);
    grid->addWidget(combo, row + 1, column);
  }
}

QGroupBox* ConverterWindow::BuildVideoFrame() {
  auto* frame = new QGroupBox(u"Video"_s, this);
  frame->setObjectName(u"Frame1"_s);
  QGridLayout* grid = TightGrid(frame);
  // The two longest captions share the third column.
  const OptionList lists[] = {OptionList::kVideoBitrate, OptionList::kFrameSize,
                              OptionList::kVideoTag,     OptionList::kAspectRatio,
                              OptionList::kVideoCodec,   OptionList::kFrameRate};
  AddOptionLists(lists, frame, grid);
  // The checks in rows of their own, so that only the captions of the lists set the columns.
  const std::pair<OptionCheck, QString> rows[2][2] = {
      {{OptionCheck::kSameQuality, u"Misma calidad"_s}, {OptionCheck::kNoVideo, u"Quitar Video"_s}},
      {{OptionCheck::kTwoPass, u"2 Pass (Mayor Calidad)"_s},
       {OptionCheck::kMpeg4HQ, u"mpeg4 HQ"_s}},
  };
  for (int row = 0; row < 2; ++row) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    for (const auto& [check, caption] : rows[row]) {
      line->addWidget(AddOptionCheck(check, caption, frame));
    }
    line->addStretch(1);
    // Six lists fill grid rows 0 to 3, so the two lines of checks take rows 4 and 5, across the
    // three columns. A further list in this frame would run into them.
    grid->addLayout(line, 4 + row, 0, 1, 3);
  }
  return frame;
}

QGroupBox* ConverterWindow::BuildAudioFrame() {
  auto* frame = new QGroupBox(u"Audio"_s, this);
  frame->setObjectName(u"Frame2"_s);
  QGridLayout* grid = TightGrid(frame);
  const OptionList lists[] = {OptionList::kAudioChannels, OptionList::kAudioBitrate,
                              OptionList::kAudioCodec, OptionList::kSampleRate,
                              OptionList::kAudioTag};
  AddOptionLists(lists, frame, grid);
  // The fifth list ends at row 3, column 1, so the check takes the free cell beside it.
  grid->addWidget(AddOptionCheck(OptionCheck::kNoAudio, u"Quitar Audio"_s, frame), 3, 2);
  // The empty row 4 takes up the spare height and keeps the lists together at the top.
  grid->setRowStretch(4, 1);
  return frame;
}

// Each row holds a check, a box and its unit. The start offset has a second box, which is added
// after the loop.
QGroupBox* ConverterWindow::BuildOtherFrame() {
  auto* frame = new QGroupBox(u"Otras Opciones"_s, this);
  frame->setObjectName(u"Frame3"_s);
  QGridLayout* grid = TightGrid(frame);
  struct Row {
    OptionCheck check;
    QString caption;
    OptionBox box;
    QString unit;
  };
  const Row rows[] = {
      {OptionCheck::kDurationLimit, u"Límite de Duración:"_s, OptionBox::kDuration, u"seg."_s},
      {OptionCheck::kStartOffset, u"Iniciar en:"_s, OptionBox::kStartMinutes, u"min."_s},
      {OptionCheck::kSizeLimit, u"Límite del archivo:"_s, OptionBox::kSizeMb, u"Mb."_s},
  };
  // Sets a box and its unit in neighbouring columns. The unit label is kept in units_ so that it
  // can be greyed together with its box and read out in the box's name.
  auto add_box = [&](OptionBox box, const QString& unit, int row, int column) {
    grid->addWidget(AddOptionBox(box, frame), row, column);
    auto* label = new QLabel(unit, frame);
    label->setObjectName(ControlName(box) + u"Unit"_s);
    units_[static_cast<int>(box)] = label;
    grid->addWidget(label, row, column + 1);
  };
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(AddOptionCheck(rows[row].check, rows[row].caption, frame), row, 0);
    add_box(rows[row].box, rows[row].unit, row, 1);
  }
  // Row 1 is the start offset's row in the table above; its seconds go into columns 3 and 4, after
  // the minutes. If the table is reordered, this row number must follow.
  add_box(OptionBox::kStartSeconds, u"seg."_s, 1, 3);
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(3, 1);
  return frame;
}

// What is typed here goes straight into the options, with no refresh of the other controls
// afterwards.
QGroupBox* ConverterWindow::BuildInfoFrame() {
  auto* frame = new QGroupBox(u"Agregrar Información "_s, this);
  frame->setObjectName(u"Frame4"_s);
  QGridLayout* grid = TightGrid(frame);
  const QString captions[] = {u"Título: "_s, u"Interprete:"_s, u"Album:"_s};
  const QString names[] = {u"Text8"_s, u"Text9"_s, u"Text10"_s};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QLineEdit(frame);
    box->setObjectName(names[i]);
    box->setMaxLength(kMetadataMaxLength);
    auto* label = new QLabel(captions[i], frame);
    label->setObjectName(names[i] + u"Label"_s);
    label->setBuddy(box);
    grid->addWidget(label, i, 0);
    grid->addWidget(box, i, 1);
    info_boxes_[i] = box;
  }
  // Boxes 0, 1 and 2 are title, author and album; RefreshOptions fills them in the same order.
  connect(info_boxes_[0], &QLineEdit::textEdited, this,
          [this](const QString& text) { session_.Options().SetTitle(text); });
  connect(info_boxes_[1], &QLineEdit::textEdited, this,
          [this](const QString& text) { session_.Options().SetAuthor(text); });
  connect(info_boxes_[2], &QLineEdit::textEdited, this,
          [this](const QString& text) { session_.Options().SetAlbum(text); });
  return frame;
}

// Moves the lower controls to suit the layout and then fits the window to its height. The numbers
// depend on the sizes set when the controls were built: with presets a panel ends at 6000 + 2220 =
// 8220 twips, just above the list at 8280, which itself ends at 9720 of 10000. Without presets the
// list ends at 7200 of 7300.
void ConverterWindow::PlaceForLayout(bool presets) {
  const int button_top = presets ? 5640 : 1680;
  for (int i = 0; i < 3; ++i) {
    Move(panel_buttons_[i], kPanelLefts[i], button_top);
    Move(panel_frames_[i], 120, presets ? 6000 : 2040);
  }
  Move(info_frame_, 5280, presets ? 5880 : 2760);
  Move(batch_list_, 360, presets ? 8280 : 5760);
  FitScrolledWindow(*this, *surface_,
                    QSize(Px(kWindowWidth), Px(presets ? kPresetsHeight : kPanelsHeight)));
}

void ConverterWindow::ChooseFile() {
  session_.ShowChosenFile(
      ShowOpenFileDialog(this, OpenFilter(), u"Select File"_s, u"C:/"_s, false));
}

// Rewrites the window from the session, whatever has changed, so it can be called at any moment
// after the controls are built.
void ConverterWindow::Refresh() {
  const bool busy = session_.IsBusy();
  // The menu may have set its own caption; only a new file name replaces it.
  if (session_.CaptionSerial() != shown_caption_serial_) {
    shown_caption_serial_ = session_.CaptionSerial();
    setWindowTitle(session_.Caption());
  }
  input_box_->setText(session_.InputPath());
  open_button_->setEnabled(!busy);
  // Entry 0 is chosen by position because its text may be translated and so not match a type name.
  // For a type that isn't in the list, findText gives -1 and the box shows no choice.
  if (session_.PresetLayout()) {
    output_type_box_->setCurrentIndex(0);
  } else if (output_type_box_->currentText() != session_.OutputType()) {
    output_type_box_->setCurrentIndex(output_type_box_->findText(session_.OutputType()));
  }
  output_type_box_->setEnabled(!busy);
  preset_box_->setText(session_.PresetCaption());
  // A negative number means that no preset is active; hiding this box uncovers the combo box
  // beneath it.
  preset_box_->setVisible(session_.ActivePreset() >= 0);
  // While it is covered, the combo box must not take the focus by Tab. isVisibleTo is asked
  // because isVisible is still false during the constructor's Refresh, when the window hasn't been
  // shown.
  output_type_box_->setFocusPolicy(preset_box_->isVisibleTo(this) ? Qt::NoFocus : Qt::StrongFocus);
  convert_button_->setEnabled(session_.ConvertEnabled());
  progress_bar_->setVisible(busy);
  ShowBar(session_.BarWidth());

  const bool presets = session_.PresetLayout();
  PlaceForLayout(presets);
  presets_frame_->setVisible(presets);
  for (int i = 0; i < 3; ++i) {
    const auto panel = static_cast<Panel>(i);
    // The three frames lie on the same spot, so showing one means hiding the other two.
    panel_frames_[i]->setVisible(session_.ShownPanel() == panel);
    panel_buttons_[i]->setEnabled(session_.PanelButtonEnabled(panel));
  }
  RefreshList();
  RefreshOptions();
}

// Serves both Refresh and the handlers of the option controls. The loop indices are cast to the
// enums, so the arrays and the enumerators must run in step from 0.
void ConverterWindow::RefreshOptions() {
  const ConverterOptions& options = session_.Options();
  for (int i = 0; i < kOptionListCount; ++i) {
    const auto list = static_cast<OptionList>(i);
    lists_[i]->setCurrentIndex(options.ChosenEntry(list));
    lists_[i]->setEnabled(options.IsEnabled(list));
  }
  for (int i = 0; i < kOptionCheckCount; ++i) {
    const auto check = static_cast<OptionCheck>(i);
    checks_[i]->setChecked(options.IsChecked(check));
    checks_[i]->setEnabled(options.IsEnabled(check));
  }
  for (int i = 0; i < kOptionBoxCount; ++i) {
    const auto box = static_cast<OptionBox>(i);
    // Setting the same text again would move the cursor while the user types.
    if (boxes_[i]->text() != options.BoxText(box)) boxes_[i]->setText(options.BoxText(box));
    boxes_[i]->setEnabled(options.IsEnabled(box));
    units_[i]->setEnabled(options.IsEnabled(box));
  }
  const QString info[] = {options.Title(), options.Author(), options.Album()};
  for (int i = 0; i < 3; ++i) {
    if (info_boxes_[i]->text() != info[i]) info_boxes_[i]->setText(info[i]);
  }
}

// Adds rows for new entries and then sets the ticks of them all. With 3 rows shown and 5 entries,
// rows 3 and 4 are added. Rows already there keep their text and none is removed, so it counts on
// entries being added at the end.
void ConverterWindow::RefreshList() {
  // Setting a tick emits itemChanged, whose handler would talk back to the session in the middle
  // of the refresh. Just the list widget's own signals are held back; its model still tells the
  // view to repaint.
  const QSignalBlocker blocker(batch_list_);
  const QList<ConverterSession::Entry>& entries = session_.Entries();
  for (qsizetype row = batch_list_->count(); row < entries.size(); ++row) {
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(entries[row].path, batch_list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  }
  for (qsizetype row = 0; row < entries.size(); ++row) {
    batch_list_->item(row)->setCheckState(entries[row].ticked ? Qt::Checked : Qt::Unchecked);
  }
}

// Also runs alone on BarChanged, so that progress doesn't cost a full refresh. A width of 1500
// twips fills 100 pixels.
void ConverterWindow::ShowBar(int width_twips) {
  bar_fill_->setGeometry(0, 0, Px(width_twips), progress_bar_->height());
}

// Returns true when the event has been dealt with, which also holds for a drag that is turned
// away. Enter and move events must be answered as well, because Qt delivers a drop only where the
// drag was accepted.
bool ConverterWindow::HandleDrop(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return false;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QStringList files = DroppedFiles(drop->mimeData());
  if (files.isEmpty()) {
    drop->ignore();
    return true;
  }
  // Asks for a copy whatever the source proposes, so that a source offering a move doesn't remove
  // its files afterwards. accept() keeps this action, while acceptProposedAction() would put the
  // proposed one back.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type != QEvent::Drop) return true;
  if (watched == open_button_) {
    session_.DropOnOpenButton(files);
  } else if (watched == batch_list_->viewport()) {
    session_.DropOnList(files);
  } else {
    // The preset pictures are what remains: eventFilter handles Text3 before it gets here.
    session_.DropOnPreset(PictureIndex(watched), files);
  }
  return true;
}

int ConverterWindow::PictureIndex(QObject* watched) const {
  const auto found = std::find(pictures_.begin(), pictures_.end(), watched);
  return found == pictures_.end() ? -1 : static_cast<int>(found - pictures_.begin());
}

// Filters are installed while BuildControls is still running, so events can arrive when later
// controls don't exist yet. Those members are touched for drag events alone.
bool ConverterWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == preset_box_) {
    // Mouse and keyboard both leave preset mode. The event is then passed on, so the line edit
    // still does its own work with it.
    if (IsLeftClick(watched, event) || PressesLikeAButton(event)) session_.LeavePresetMode();
    return false;
  }
  if (HandleDrop(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

// The session can refuse the close, and the window then stays as it is. Otherwise the program
// values decide between ending the program and going back to the main window; both callbacks may
// be empty.
void ConverterWindow::closeEvent(QCloseEvent* event) {
  if (session_.CloseRefused()) {
    event->ignore();
    return;
  }
  event->accept();
  if (AfterClosingConverter(*context_.values) == AfterConverterClose::kEndProgram) {
    if (context_.end_program) context_.end_program();
  } else if (show_main_window_) {
    show_main_window_();
  }
}

// The layout is fitted before the centring, so that the window is centred with its final size.
void ConverterWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlaceForLayout(session_.PresetLayout());  // the screen is known now
  CentreAtFirstShow(*this, centred_);
}
