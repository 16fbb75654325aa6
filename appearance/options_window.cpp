#include "appearance/options_window.h"

#include <QApplication>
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
#include "appearance/main_window_skin.h"
#include "appearance/skin_files.h"
#include "appearance/skin_rules.h"
#include "common/file_dialog.h"
#include "common/paths.h"
#include "common/registry.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "settings/settings_store.h"

namespace {

// The registry texts of the three language options, in their order.
const QString kLanguageValues[] = {QStringLiteral("español"), QStringLiteral("ingles"),
                                   QStringLiteral("frances")};
// The values of Combo2's entries, in their order.
const QString kBackgroundValues[] = {QStringLiteral("pulpo"), QStringLiteral("clasico"),
                                     QStringLiteral("misimagenes")};

bool IsPicture(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  return !reader.read().isNull();
}

// The windows of the upload that exist now; they wear a newly chosen skin at once.
QList<QWidget*> UploadWindows() {
  QList<QWidget*> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == u"Form3" || window->objectName() == u"Form10") windows << window;
  }
  return windows;
}

}  // namespace

OptionsWindow::OptionsWindow(Appearance& appearance, ChoosePicture choose_picture, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      appearance_(appearance),
      choose_picture_(std::move(choose_picture)) {
  if (!choose_picture_) {
    choose_picture_ = [](QWidget* owner, const QString& filter, const QString& title,
                         const QString& folder) {
      return ShowOpenFileDialog(owner, filter, title, folder, false);
    };
  }
  setObjectName(QStringLiteral("Form13"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  BuildControls();
  appearance_.SetOptionsWindow(this);
}

OptionsWindow::~OptionsWindow() = default;

QString OptionsWindow::PictureFilter() {
  return RuntimeText(RuntimeTextKey::kFiltroimagenes) +
         QStringLiteral(" |*.jpg;*.jpeg;*.gif;*.bmp;*.dib");
}

void OptionsWindow::BuildControls() {
  check1_ = new QCheckBox(this);
  check1_->setObjectName(QStringLiteral("Check1"));
  check3_ = new QCheckBox(this);
  check3_->setObjectName(QStringLiteral("Check3"));

  auto* frame1 = new QGroupBox(QStringLiteral("Idioma"), this);
  frame1->setObjectName(QStringLiteral("Frame1"));
  auto* frame_layout = new QVBoxLayout(frame1);
  for (int i = 0; i < 3; ++i) {
    options_[i] = new QRadioButton(frame1);
    options_[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
    frame_layout->addWidget(options_[i]);
  }
  options_[0]->setChecked(true);

  auto* skin_label = new QLabel(this);
  skin_label->setObjectName(QStringLiteral("SkinLabel1"));
  combo2_ = new QComboBox(this);
  combo2_->setObjectName(QStringLiteral("Combo2"));
  combo2_->addItems({RuntimeText(RuntimeTextKey::kFondopulpo),
                     RuntimeText(RuntimeTextKey::kFondoclasico),
                     RuntimeText(RuntimeTextKey::kFondoimagenes)});
  combo2_->setCurrentIndex(-1);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  combo1_->addItems(SkinNames());
  combo1_->setMaxVisibleItems(15);
  combo1_->setCurrentIndex(-1);
  skin_label->setBuddy(combo2_);

  auto* command1 = new QPushButton(this);
  command1->setObjectName(QStringLiteral("Command1"));
  command1->setDefault(true);

  ApplyDesignTexts(this, WindowTexts(u"Form13"));
  frame1->setTitle(QStringLiteral("Idioma"));
  combo2_->setAccessibleName(RuntimeText(RuntimeTextKey::kFondo));
  combo1_->setAccessibleName(QStringLiteral("Skin"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(check1_, 0, 0, 1, 2);
  layout->addWidget(check3_, 1, 0, 1, 2);
  layout->addWidget(frame1, 2, 0, 3, 1);
  layout->addWidget(skin_label, 2, 1);
  layout->addWidget(combo2_, 3, 1);
  layout->addWidget(combo1_, 4, 1, Qt::AlignTop);
  layout->addWidget(command1, 5, 0, 1, 2, Qt::AlignRight);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(check1_, &QCheckBox::toggled, this, &OptionsWindow::OnLogonToggled);
  connect(check3_, &QCheckBox::toggled, this, [this](bool ticked) {
    appearance_.Settings().SetHideWhenMinimised(ticked ? QStringLiteral("1") : QStringLiteral("0"));
  });
  connect(combo1_, &QComboBox::currentIndexChanged, this, &OptionsWindow::OnSkinChosen);
  connect(combo2_, &QComboBox::currentIndexChanged, this, &OptionsWindow::OnBackgroundChosen);
  connect(command1, &QPushButton::clicked, this, &OptionsWindow::Accept);
}

void OptionsWindow::Load() {
  ApplyWindowTexts(this);
  // The accessible names follow the looked-up captions of the labels they stand beside.
  combo2_->setAccessibleName(findChild<QLabel*>(QStringLiteral("SkinLabel1"))->text());
  combo1_->setAccessibleName(findChild<QLabel*>(QStringLiteral("SkinLabel1"))->text());

  SettingsStore& settings = appearance_.Settings();
  if (RegRead(kLogonRunValue) == LogonRunCommand()) check1_->setChecked(true);

  settings.ReadLanguageValue();
  for (int i = 0; i < 3; ++i) {
    if (settings.LanguageValue() == kLanguageValues[i]) options_[i]->setChecked(true);
  }

  check3_->setChecked(settings.HideWhenMinimised() == u"1");

  const int skin =
      combo1_->findText(settings.SkinName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (skin >= 0) combo1_->setCurrentIndex(skin);

  appearance_.ApplySkinAtLoad(this);

  const QString background = settings.BackgroundChoice();
  if (background == kBackgroundValues[0]) {
    combo2_->setCurrentIndex(0);
  } else if (background == kBackgroundValues[1]) {
    clasico_marker_ = QStringLiteral("inicio");
    combo2_->setCurrentIndex(1);
  } else if (background == kBackgroundValues[2]) {
    misimagenes_marker_ = QStringLiteral("inicio");
    combo2_->setCurrentIndex(2);
  }
}

void OptionsWindow::OnLogonToggled(bool ticked) {
  // A failed write is not reported: the box shows the choice, the entry stays as it was.
  if (ticked) {
    RegWrite(kLogonRunValue, LogonRunCommand());
  } else {
    RegDelete(kLogonRunValue);
  }
}

void OptionsWindow::OnSkinChosen(int index) {
  if (index < 0) return;
  const QString name = combo1_->itemText(index);
  appearance_.ApplySkinByName(name);
  appearance_.Settings().SetSkinName(name);
  if (name == u"Normal") return;
  appearance_.ApplySkinToWindow(this);
  for (QWidget* window : UploadWindows()) appearance_.ApplySkinToWindow(window);
}

void OptionsWindow::OnBackgroundChosen(int index) {
  SettingsStore& settings = appearance_.Settings();
  switch (index) {
    case 0:
      settings.SetBackgroundChoice(kBackgroundValues[0]);
      break;
    case 1:
      if (clasico_marker_ == u"inicio") {
        clasico_marker_.clear();
        return;
      }
      settings.SetBackgroundChoice(kBackgroundValues[1]);
      appearance_.RemoveSkin();
      settings.SetSkinName(QStringLiteral("Normal"));
      if (MainWindowSkin* main = appearance_.MainSkin()) main->skinlabepdes();
      break;
    case 2:
      if (misimagenes_marker_ == u"inicio") {
        misimagenes_marker_.clear();
        return;
      }
      settings.SetBackgroundChoice(kBackgroundValues[2]);
      ChoosePictureFile();
      break;
    default:
      break;
  }
}

void OptionsWindow::ChoosePictureFile() {
  const QString chosen = choose_picture_(
      this, PictureFilter(), RuntimeText(RuntimeTextKey::kSelecfile), QStringLiteral("C:/"));
  if (chosen == u"?" || chosen.isEmpty()) return;
  // Not a picture, or not copied whole: the old picture and the background stay.
  if (!ReplacePicture(chosen, WritableFile(QStringLiteral("imagen.jpg")), IsPicture)) return;
  if (MainWindowSkin* main = appearance_.MainSkin()) main->ShowPicture();
}

void OptionsWindow::Accept() {
  for (int i = 0; i < 3; ++i) {
    if (!options_[i]->isChecked()) continue;
    if (RegWrite(kLanguageValueKey, kLanguageValues[i]))
      appearance_.Settings().SetLanguageValue(kLanguageValues[i]);
  }
  close();
}

void OptionsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}
