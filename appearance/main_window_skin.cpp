/*
 * Lays out the main window's background and keeps its skin labels and octopus texts in step with
 * the plain controls. The constructor makes a hidden twin for each mirrored label it finds, so
 * those labels must exist by then. LayOutBackground copies the current texts, then picks one of
 * three backgrounds; after that TextChanged carries each reported change to the twin and the
 * octopus. Signals from Appearance put the twins on, take them off or show a new picture. Two
 * flags steer this: octopus_ says that the octopus is worn, background_taken_ that the default
 * picture is held aside.
 */
#include "appearance/main_window_skin.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "appearance/appearance.h"
#include "appearance/appearance_log.h"
#include "appearance/skin_engine.h"
#include "appearance/skin_rules.h"
#include "common/paths.h"
#include "settings/settings_store.h"

namespace {

// The controls whose texts the octopus draws itself; they hide while it is on.
constexpr QStringView kDrawnByOctopus[] = {u"Label2", u"Label3", u"Label4", u"Label8",
                                           u"Text4",  u"Text5",  u"Text6"};

// The places of pulpo.skn (its own element names) and the controls that take them.
struct OctopusPlace {
  QStringView element;
  QStringView control;
};
// ApplyOctopus gives each control the rectangle of its element; a pair with either side missing
// leaves the control where it was.
constexpr OctopusPlace kOctopusPlaces[] = {
    {u"TextBox", u"Text1"}, {u"buscavideos", u"Command3"}, {u"descargar", u"Command1"}};

// A null control, or one that is neither a label nor a line edit, gives an empty text, since
// qobject_cast passes null through.
QString TextOf(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* box = qobject_cast<const QLineEdit*>(control)) return box->text();
  return {};
}

}  // namespace

// The main window is the parent, so it owns this object as well as the skin labels made here. A
// label that findChild does not find gets no skin label and is passed over later.
MainWindowSkin::MainWindowSkin(Appearance& appearance, QWidget* main_window)
    : QObject(main_window), appearance_(appearance), window_(main_window) {
  setObjectName(QStringLiteral("MainWindowSkin"));
  for (QStringView name : kMirroredLabels) {
    auto* plain = window_->findChild<QLabel*>(name.toString());
    if (plain == nullptr) continue;
    auto* skin_label = new QLabel(plain->text(), window_);
    skin_label->setObjectName(MirrorFor(name).skin_label.toString());
    skin_label->setGeometry(plain->geometry());
    skin_label->setAlignment(plain->alignment());
    skin_label->setAccessibleName(plain->accessibleName());
    skin_label->hide();
    // Keyed by the plain label's name, so that one key finds both halves of a pair.
    skin_labels_.insert(name.toString(), skin_label);
  }
  connect(&appearance_.Skin1(), &SkinEngine::MouseEvent, this,
          [this](const QString&, int button, QPoint global_position) {
            if (button == 2) Q_EMIT MainMenuRequested(global_position);
          });
  connect(&appearance_, &Appearance::MainWindowSkinChosen, this, &MainWindowSkin::WearSkin);
  connect(&appearance_, &Appearance::SkinRemoved, this, &MainWindowSkin::HideSkinLabels);
  connect(&appearance_, &Appearance::PictureReplaced, this, &MainWindowSkin::ShowPicture);
}

// Texts are mirrored first, so the skin labels are already filled when WearSkin shows them. The
// octopus is fed separately by ApplyOctopus, because SetOctopusText does nothing until octopus_ is
// set.
void MainWindowSkin::LayOutBackground() {
  MirrorAll();
  switch (BackgroundFor(appearance_.Settings().BackgroundChoice())) {
    case Background::kOctopus:
      ApplyOctopus();
      break;
    case Background::kPicture:
      ShowPicture();
      break;
    case Background::kClassic:
      if (appearance_.SkinChosen()) WearSkin();
      break;
  }
}

// Both early returns come before a control is moved or hidden, so a failed load leaves the layout
// as it was.
void MainWindowSkin::ApplyOctopus() {
  SkinEngine& skin1 = appearance_.Skin1();
  const QString file = AppFile(QStringLiteral("pulpo.skn"));
  if (!skin1.LoadSkinFile(file)) {
    qCDebug(lcAppearance) << "octopus skin did not load from" << file
                          << "; the default background stays";
    return;
  }
  if (!skin1.ApplyWindowDefinition(window_, QStringLiteral("pulpo"))) {
    qCDebug(lcAppearance) << file << "has no usable window definition \"pulpo\""
                          << "; the default background stays";
    return;
  }
  // Must be set before the SetOctopusText calls below, which return at once while it is false.
  octopus_ = true;
  SkinnedForm* form = skin1.GetSkinnedForm(window_);
  // The default background lies under the octopus, not over it.
  if (auto* image1 = window_->findChild<QWidget*>(QStringLiteral("Image1")))
    image1->stackUnder(form);

  for (const OctopusPlace& place : kOctopusPlaces) {
    const SkinElement* element = form->FindObject(place.element.toString());
    auto* control = window_->findChild<QWidget*>(place.control.toString());
    if (element != nullptr && control != nullptr) control->setGeometry(element->rect);
  }
  // Label1 takes only the corner of its place and keeps its own size, unlike the controls above.
  if (const SkinElement* element = form->FindObject(QStringLiteral("webpagina"))) {
    if (auto* label1 = window_->findChild<QWidget*>(QStringLiteral("Label1")))
      label1->move(element->rect.topLeft());
  }
  for (QStringView name : kDrawnByOctopus) {
    if (auto* control = window_->findChild<QWidget*>(name.toString())) control->hide();
  }
  // The display texts reach the octopus as they change; these captions are set once.
  SetOctopusText(QStringLiteral("tamaño"),
                 TextOf(window_->findChild<QLabel*>(QStringLiteral("Label2"))));
  SetOctopusText(QStringLiteral("descargando"),
                 TextOf(window_->findChild<QLabel*>(QStringLiteral("Label3"))));
  // Hidden controls keep their texts, so these can still be read after the loop that hid them.
  // Controls without an octopus element are skipped.
  for (QStringView name : kDrawnByOctopus) {
    const QStringView element = MirrorFor(name).octopus_element;
    if (!element.isEmpty())
      SetOctopusText(element.toString(), TextOf(window_->findChild<QWidget*>(name.toString())));
  }
}

void MainWindowSkin::SetOctopusText(const QString& element, const QString& text) {
  if (!octopus_) return;
  if (SkinnedForm* form = appearance_.Skin1().GetSkinnedForm(window_)) form->SetText(element, text);
}

void MainWindowSkin::WearSkin() {
  appearance_.ApplySkinToWindow(window_);
  auto* image1 = window_->findChild<QLabel*>(QStringLiteral("Image1"));
  // The picture is taken off only once: a second skin in a row would otherwise save the empty
  // pixmap over the kept one. It also stays when no skin loaded, or when it lies under the
  // octopus.
  if (image1 != nullptr && appearance_.Skin2().Loaded() && !background_taken_ && !octopus_) {
    default_background_ = image1->pixmap();
    image1->setPixmap(QPixmap());
    background_taken_ = true;
  }
  ShowSkinLabels();
}

// Raising puts each skin label above its siblings, as it shares the geometry of the plain label
// that hides here.
void MainWindowSkin::ShowSkinLabels() {
  for (auto it = skin_labels_.begin(); it != skin_labels_.end(); ++it) {
    it.value()->show();
    it.value()->raise();
    if (auto* plain = window_->findChild<QLabel*>(it.key())) plain->hide();
  }
}

// Undoes WearSkin: the kept picture goes back only if it was taken, then the plain labels return
// in place of the skin labels.
void MainWindowSkin::HideSkinLabels() {
  if (background_taken_) {
    if (auto* image1 = window_->findChild<QLabel*>(QStringLiteral("Image1")))
      image1->setPixmap(default_background_);
    background_taken_ = false;
  }
  for (auto it = skin_labels_.begin(); it != skin_labels_.end(); ++it) {
    it.value()->hide();
    // Under the octopus the labels it draws stay hidden.
    const bool drawn = octopus_ && std::find(std::begin(kDrawnByOctopus), std::end(kDrawnByOctopus),
                                             QStringView(it.key())) != std::end(kDrawnByOctopus);
    if (auto* plain = window_->findChild<QLabel*>(it.key()); plain != nullptr && !drawn)
      plain->show();
  }
}

bool MainWindowSkin::ShowPicture() {
  auto* image1 = window_->findChild<QLabel*>(QStringLiteral("Image1"));
  if (image1 == nullptr) return false;
  QImageReader reader(WritableFile(QStringLiteral("imagen.jpg")));
  // The copied file is named imagen.jpg whatever its format, so a chosen .bmp can be read only by
  // looking at its content.
  reader.setDecideFormatFromContent(true);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    qCDebug(lcAppearance) << "background picture" << reader.fileName()
                          << "did not load:" << reader.errorString()
                          << "; the background stays as it was";
    return false;
  }
  image1->setScaledContents(true);
  image1->setPixmap(QPixmap::fromImage(picture));
  // The user's picture is now the background, so HideSkinLabels must not put the kept one back
  // over it. A later WearSkin may take this picture aside in its turn.
  background_taken_ = false;
  return true;
}

// Reads the text from the control itself, so call it after the change. Null is accepted, which
// lets MirrorAll pass on a failed lookup.
void MainWindowSkin::TextChanged(QWidget* control) {
  if (control == nullptr) return;
  const QString name = control->objectName();
  QString text = TextOf(control);
  if (name == u"Label8") {
    text = CleanVideoName(text);
    // The cleaned text is written back only when it differs, so an already clean label is not set
    // again.
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && label->text() != text)
      label->setText(text);
  }
  const MirrorTarget target = MirrorFor(name);
  // value() gives null for a control without a skin label; such a control can still feed the
  // octopus.
  if (QLabel* skin_label = skin_labels_.value(name)) skin_label->setText(text);
  if (!target.octopus_element.isEmpty()) SetOctopusText(target.octopus_element.toString(), text);
}

void MainWindowSkin::MirrorAll() {
  for (QStringView name : kMirroredLabels)
    TextChanged(window_->findChild<QWidget*>(name.toString()));
}
