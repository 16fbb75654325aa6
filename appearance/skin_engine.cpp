/*
 * Dresses widgets in the style sheet of a loaded skin and lays a painted surface beneath a
 * window's controls. LoadSkinFile comes first: it keeps the parsed skin for the apply methods and
 * the file's folder, where ApplyWindowDefinition looks for the picture. Dressed widgets are held
 * through guarded pointers, so RemoveSkin can clear their sheets even after some were destroyed. A
 * press on a surface becomes its Pressed signal, which the engine passes on as MouseEvent.
 */
#include "appearance/skin_engine.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kSurfaceName = QStringLiteral("SkinnedForm");

int ButtonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

SkinnedForm::SkinnedForm(const WindowDefinition& definition, const QPixmap& picture,
                         QWidget* window)
    : QWidget(window), definition_(definition), picture_(picture) {
  setObjectName(kSurfaceName);
  setGeometry(window->rect());
  for (const SkinElement& element : definition_.elements) {
    // Only text elements get a label; places stay rectangles in definition_, used by FindObject
    // and the hit test.
    if (element.kind != SkinElement::Kind::kText) continue;
    auto* label = new QLabel(this);
    label->setObjectName(element.name);
    label->setGeometry(element.rect);
    label->setAlignment(element.alignment);
    // The element holds bare declarations, so "color: #fff" becomes "QLabel {color: #fff}".
    label->setStyleSheet(QStringLiteral("QLabel {") + element.style + u'}');
    // Presses pass through the label to the surface, which finds the element by its rectangle.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts_.append(label);
  }
}

bool SkinnedForm::SetText(const QString& name, const QString& text) {
  for (QLabel* label : texts_) {
    if (label->objectName() == name) {
      label->setText(text);
      return true;
    }
  }
  return false;
}

QString SkinnedForm::Text(const QString& name) const {
  for (const QLabel* label : texts_) {
    if (label->objectName() == name) return label->text();
  }
  return {};
}

void SkinnedForm::mousePressEvent(QMouseEvent* event) {
  QString under;
  // The first match in file order wins where rectangles overlap.
  for (const SkinElement& element : definition_.elements) {
    if (element.rect.contains(event->position().toPoint())) {
      under = element.name;
      break;
    }
  }
  Q_EMIT Pressed(under, ButtonNumber(event->button()), event->globalPosition().toPoint());
  event->accept();
}

void SkinnedForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture_);
}

bool SkinEngine::LoadSkinFile(const QString& path) {
  // A failed load also drops the skin loaded before; widgets already dressed keep their sheets.
  skin_ = ReadSkinFile(path);
  folder_ = QFileInfo(path).absolutePath();
  return skin_.has_value();
}

void SkinEngine::ApplySkin(QWidget* window) {
  if (window == nullptr) return;
  window->setStyleSheet(StyleSheet());
  // The sheet is set before this check, so a second call refreshes a widget without listing it
  // twice.
  for (const QPointer<QWidget>& each : windows_) {
    if (each == window) return;
  }
  windows_.removeAll(nullptr);
  windows_.append(window);
}

void SkinEngine::RemoveSkin() {
  for (const QPointer<QWidget>& window : windows_) {
    if (window != nullptr) window->setStyleSheet(QString());
  }
  windows_.clear();
}

bool SkinEngine::ApplyWindowDefinition(QWidget* window, const QString& name) {
  if (window == nullptr || !skin_) return false;
  const WindowDefinition* definition = skin_->Window(name);
  if (definition == nullptr || definition->picture.isEmpty()) return false;
  // The picture is read before anything on the window changes, so a failure leaves the old surface
  // in place.
  QImageReader reader(folder_ + u'/' + definition->picture);
  reader.setDecideFormatFromContent(true);
  const QImage image = reader.read();
  if (image.isNull()) return false;

  // Deleted at once, so the lookup by name finds a single surface; with none there, deleting null
  // does nothing.
  delete GetSkinnedForm(window);
  auto* surface = new SkinnedForm(*definition, QPixmap::fromImage(image), window);
  connect(surface, &SkinnedForm::Pressed, this, &SkinEngine::MouseEvent);
  // Beneath its siblings the surface leaves the controls visible and clickable.
  surface->lower();
  surface->show();
  // The sheet goes on the window's own controls, not on the window: on the window it would
  // reach every prompt and window parented to it, and a sheet like the octopus's, which sets
  // text colours for the picture it lies on, leaves those unreadable.
  for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->isWindow()) ApplySkin(control);
  }
  return true;
}

SkinnedForm* SkinEngine::GetSkinnedForm(QWidget* window) const {
  if (window == nullptr) return nullptr;
  // Direct children only: the surface of a window nested in this one is not taken for its own.
  return window->findChild<SkinnedForm*>(kSurfaceName, Qt::FindDirectChildrenOnly);
}
