/*
 * Builds the options window and binds its controls to an OptionsSession, which holds the rules.
 * The constructor creates and connects the controls; Load then fills them from the stored
 * settings, and because the connections already exist, those changes run through the session too.
 * Skin choices travel from the list through the session to Appearance, which dresses the
 * registered windows, this one included. A background choice of a picture comes back here to open
 * the file dialog, and the result returns to the session.
 */
#include "appearance/options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "appearance/appearance.h"
#include "common/file_dialog.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "common/skin_names.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"

namespace {

// Decodes the whole image instead of trusting the extension, so a text file renamed to .jpg is
// refused.
bool IsPicture(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  return !reader.read().isNull();
}

// Same order as the radio buttons and the Language enum: the click handler indexes this array,
// while Load casts the enum to a button index. Reordering one means reordering all three.
constexpr OptionsSession::Language kLanguages[] = {OptionsSession::Language::kSpanish,
                                                   OptionsSession::Language::kEnglish,
                                                   OptionsSession::Language::kFrench};

}  // namespace

OptionsWindow::OptionsWindow(Appearance& appearance, ChoosePicture choose_picture, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      appearance_(appearance),
      session_(appearance.Settings(), IsPicture),
      choose_picture_(std::move(choose_picture)) {
  // An empty choose_picture selects the real file dialog; a caller may pass its own function
  // instead.
  if (!choose_picture_) {
    choose_picture_ = [](QWidget* owner, const QString& filter, const QString& title,
                         const QString& folder) {
      return ShowOpenFileDialog(owner, filter, title, folder, false);
    };
  }
  setObjectName(QStringLiteral("Form13"));
  // Closing destroys the window, so it must be created with new and not used after close.
  // Appearance holds it by QPointer, which then turns null.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  BuildControls();
  CloseOnEscape(*this);
  appearance_.RegisterWindow(SkinnedRole::kOptions, this);
  // Connected before Load runs, so the stored skin that Load selects already reaches Appearance.
  connect(&session_, &OptionsSession::SkinChosen, &appearance_, &Appearance::ChooseSkin);
  connect(&session_, &OptionsSession::PictureWanted, this, &OptionsWindow::ChoosePictureFile);
  connect(&session_, &OptionsSession::PictureReplaced, &appearance_, &Appearance::PictureReplaced);
}

OptionsWindow::~OptionsWindow() = default;

// The label and its patterns are parted by a bar, with the patterns themselves separated by
// semicolons.
QString OptionsWindow::PictureFilter() {
  return RuntimeText(RuntimeTextKey::kFiltroimagenes) +
         QStringLiteral(" |*.jpg;*.jpeg;*.gif;*.bmp;*.dib");
}

// Signals are connected last, so the starting values set here, such as the first radio button, do
// not reach the session.
void OptionsWindow::BuildControls() {
  check1_ = new QCheckBox(this);
  check1_->setObjectName(QStringLiteral("Check1"));
  check3_ = new QCheckBox(this);
  check3_->setObjectName(QStringLiteral("Check3"));
  subtitles_check_ = new QCheckBox(this);
  subtitles_check_->setObjectName(QStringLiteral("SubtitlesCheck"));
  clipboard_check_ = new QCheckBox(this);
  clipboard_check_->setObjectName(QStringLiteral("CheckCopiadocaja"));
  clipboard_check_->setText(RuntimeText(RuntimeTextKey::kCopiados));
  notices_box_ = new QCheckBox(RuntimeText(RuntimeTextKey::kAvisos), this);
  notices_box_->setObjectName(QStringLiteral("CheckAvisos"));
  notices_box_->setAccessibleName(notices_box_->text());

  auto* frame1 = new QGroupBox(QStringLiteral("Idioma"), this);
  frame1->setObjectName(QStringLiteral("Frame1"));
  auto* frame_layout = new QVBoxLayout(frame1);
  for (int i = 0; i < 3; ++i) {
    options_[i] = new QRadioButton(frame1);
    options_[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
    frame_layout->addWidget(options_[i]);
  }
  // Matches the session's starting language, Spanish, and stays checked when Load finds no known
  // language.
  options_[0]->setChecked(true);

  auto* skin_label = new QLabel(this);
  skin_label->setObjectName(QStringLiteral("SkinLabel1"));
  combo2_ = new QComboBox(this);
  combo2_->setObjectName(QStringLiteral("Combo2"));
  // Index and BackgroundEntry are cast into each other, so the order must stay octopus 0, classic
  // 1, picture 2.
  combo2_->addItems({RuntimeText(RuntimeTextKey::kFondopulpo),
                     RuntimeText(RuntimeTextKey::kFondoclasico),
                     RuntimeText(RuntimeTextKey::kFondoimagenes)});
  combo2_->setCurrentIndex(-1);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  combo1_->addItems(SkinNames());
  combo1_->setMaxVisibleItems(15);
  // Adding items to an empty list selects the first one. Without this reset, a stored skin in
  // first place would cause no index change in Load, and so would not be applied.
  combo1_->setCurrentIndex(-1);
  skin_label->setBuddy(combo1_);

  auto* command1 = new QPushButton(this);
  command1->setObjectName(QStringLiteral("Command1"));
  command1->setDefault(true);

  ApplyDesignTexts(this, WindowTexts(u"Form13"));
  // Set again after ApplyDesignTexts, so the frame keeps this title whatever the texts gave it.
  frame1->setTitle(QStringLiteral("Idioma"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(check1_, 0, 0, 1, 2);
  layout->addWidget(check3_, 1, 0, 1, 2);
  layout->addWidget(frame1, 2, 0, 3, 1);
  layout->addWidget(skin_label, 2, 1);
  layout->addWidget(combo2_, 3, 1);
  layout->addWidget(combo1_, 4, 1, Qt::AlignTop);
  layout->addWidget(subtitles_check_, 5, 0, 1, 2);
  layout->addWidget(clipboard_check_, 6, 0, 1, 2);
  layout->addWidget(notices_box_, 7, 0, 1, 2);
  layout->addWidget(command1, 8, 0, 1, 2, Qt::AlignRight);
  // The window takes the size its contents ask for and cannot be resized by hand; longer texts
  // make it grow.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The ticks below the lists come after them, as they are read.
  setTabOrder(combo1_, subtitles_check_);
  setTabOrder(subtitles_check_, clipboard_check_);
  setTabOrder(clipboard_check_, notices_box_);
  setTabOrder(notices_box_, command1);

  connect(check1_, &QCheckBox::toggled, &session_, &OptionsSession::SetLogonEntry);
  connect(subtitles_check_, &QCheckBox::toggled, &session_, &OptionsSession::SetSubtitlesSaved);
  connect(clipboard_check_, &QCheckBox::toggled, &session_, &OptionsSession::SetClipboardWatched);
  connect(check3_, &QCheckBox::toggled, this, [this](bool ticked) {
    session_.SetMinimised(ticked ? OptionsSession::Minimised::kHidesInTray
                                 : OptionsSession::Minimised::kStaysOnTaskBar);
  });
  connect(notices_box_, &QCheckBox::toggled, &session_, &OptionsSession::SetNotices);
  for (int i = 0; i < 3; ++i) {
    // A switch of language toggles two buttons, one off and one on; only the one going on names
    // the choice.
    connect(options_[i], &QRadioButton::toggled, this, [this, i](bool ticked) {
      if (ticked) session_.ChooseLanguage(kLanguages[i]);
    });
  }
  // Fires for changes made by code as well as by the user, which Load relies on. Index -1 means no
  // entry and is ignored.
  connect(combo1_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) session_.ChooseSkin(combo1_->itemText(index));
  });
  // Not currentIndexChanged: the entry shown may be chosen again, for another picture.
  connect(combo2_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) session_.ChooseBackground(static_cast<OptionsSession::BackgroundEntry>(index));
  });
  // Only this button writes the language. Closing the window another way drops that choice, while
  // the other controls have already acted.
  connect(command1, &QPushButton::clicked, this, [this] {
    session_.Accept();
    close();
  });
}

// Call it after construction and before the user can act: it sets the controls, whose handlers
// then pass the values to the session.
void OptionsWindow::Load() {
  ApplyWindowTexts(this);
  // One label stands above both lists; a screen reader tells them apart by these names.
  combo1_->setAccessibleName(findChild<QLabel*>(QStringLiteral("SkinLabel1"))->text());
  combo2_->setAccessibleName(RuntimeText(RuntimeTextKey::kFondo));
  subtitles_check_->setText(RuntimeText(RuntimeTextKey::kSubtitulos));
  subtitles_check_->setAccessibleName(subtitles_check_->text());

  session_.Load();
  // The box starts unticked, so only a present entry needs a change. Ticking it runs
  // SetLogonEntry, which writes the same command once more.
  if (session_.LogonEntry()) check1_->setChecked(true);
  if (const auto language = session_.LanguageShown())
    options_[static_cast<int>(*language)]->setChecked(true);
  check3_->setChecked(session_.MinimisedShown() == OptionsSession::Minimised::kHidesInTray);
  subtitles_check_->setChecked(OptionsSession::SubtitlesSaved());
  clipboard_check_->setText(RuntimeText(RuntimeTextKey::kCopiados));
  clipboard_check_->setAccessibleName(clipboard_check_->text());
  clipboard_check_->setChecked(OptionsSession::ClipboardWatched());
  notices_box_->setChecked(session_.NoticesShown());

  // Choosing the stored skin loads and applies it again.
  const int skin =
      combo1_->findText(session_.SkinShown(), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // A changed index runs ChooseSkin through the connection above. A stored name the list does not
  // hold gives -1 and selects nothing.
  if (skin >= 0) combo1_->setCurrentIndex(skin);

  // Dresses this window even when the list held no matching entry and so no choice was made above.
  appearance_.ApplySkinAtLoad(this);

  // The load's own choice goes through the session, whose load marker keeps it from acting.
  if (const auto background = session_.BackgroundShown()) {
    // setCurrentIndex does not emit activated, so the session is called by hand to use up its
    // marker. With "misimagenes" stored, index 2 is shown and this call opens no dialog; the
    // user's next choice of that entry does.
    combo2_->setCurrentIndex(static_cast<int>(*background));
    session_.ChooseBackground(*background);
  }
}

// The dialog's answer is handed on as it is, the "?" of a cancel included, since UsePicture sorts
// that out.
void OptionsWindow::ChoosePictureFile() {
  session_.UsePicture(choose_picture_(
      this, PictureFilter(), RuntimeText(RuntimeTextKey::kSelecfile), QStringLiteral("C:/")));
}

// Can run more than once for one window, as a change of border hides and shows it again; centred_
// therefore lives in the window and not in this call.
void OptionsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}
