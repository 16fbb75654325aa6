/*
 * Builds a frameless about window: a painted title picture with a grey box over it, through which
 * the credits scroll. The constructor paints the picture once, puts the credits in a hidden text
 * edit, measures them and starts the timer. From then on Tick moves the scroll state and stores a
 * rectangle in drawn_, and eventFilter paints the text there when Qt delivers the paint event.
 * Closing the window also deletes it.
 */
#include "menus/about_window.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include "common/paths.h"
#include "common/window_placement.h"
#include "i18n/text_keys.h"

using namespace Qt::StringLiterals;

namespace {

// The sizes of the design, in pixels (15 twips each).
constexpr QSize kWindowSize(816, 616);
// Leaves an 8-pixel black margin on each side of the window, as 8 + 800 + 8 = 816 and 8 + 600 + 8
// = 616.
constexpr QRect kPicture(8, 8, 800, 600);
constexpr QRect kScrollBox(48, 388, 273, 101);
constexpr QColor kBoxColour(0xE0, 0xE0, 0xE0);

QPixmap Picture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, QColor(0x10, 0x1C, 0x3A));
  gradient.setColorAt(1, QColor(0x02, 0x04, 0x0C));
  // A new QPixmap holds undefined pixels, so this fill has to cover the whole area before anything
  // else is drawn.
  painter.fillRect(picture.rect(), gradient);
  const QPixmap icon = QIcon(AppFile(u"icon.ico"_s)).pixmap(128, 128);
  // With the 800-pixel picture the icon starts at x = 800 - 128 - 72 = 600.
  painter.drawPixmap(size.width() - 128 - 72, 72, icon);
  QFont title = painter.font();
  title.setPixelSize(56);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor(0xF0, 0xF0, 0xF0));
  painter.drawText(QRect(48, 96, 460, 80), Qt::AlignLeft | Qt::AlignVCenter, u"dunmora"_s);
  QFont subtitle = title;
  subtitle.setPixelSize(20);
  subtitle.setBold(false);
  painter.setFont(subtitle);
  painter.setPen(QColor(0xA8, 0xB8, 0xD8));
  painter.drawText(
      QRect(52, 176, 460, 32), Qt::AlignLeft | Qt::AlignVCenter,
      RuntimeText(RuntimeTextKey::kVersion) + u' ' + QString::fromLatin1(DUNMORA_VERSION));
  return picture;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent, const QString& credits)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(u"Form9"_s);
  // The window must be created with new, because closing it deletes the object.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  setFixedSize(kWindowSize);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);

  picture_ = new QLabel(this);
  picture_->setObjectName(u"Image1"_s);
  picture_->setGeometry(kPicture);
  picture_->setPixmap(Picture(kPicture.size()));
  picture_->installEventFilter(this);

  credits_text_ = new QPlainTextEdit(this);
  credits_text_->setObjectName(u"Text1"_s);
  credits_text_->hide();
  // Only a null string selects the built-in credits; an empty but non-null one is kept and leaves
  // the box without text.
  credits_text_->setPlainText(credits.isNull() ? DefaultCredits() : credits);

  credits_view_ = new QWidget(this);
  credits_view_->setObjectName(u"picScroll"_s);
  credits_view_->setGeometry(kScrollBox);
  // Set before the height is measured below; a QPainter opened on this widget starts with the same
  // font, so measuring and drawing agree.
  credits_view_->setFont(ScrollFont());
  credits_view_->installEventFilter(this);
  credits_view_->setAccessibleName(RuntimeText(RuntimeTextKey::kCreditos));
  // Shown whole to screen readers, which cannot follow a moving text.
  credits_view_->setAccessibleDescription(credits_text_->toPlainText());

  // Measured unwrapped; the drawing wraps at the box's width.
  const QString text = credits_text_->toPlainText();
  const int text_height =
      text.isEmpty() ? 0
                     : QFontMetrics(credits_view_->font()).boundingRect(QRect(), 0, text).height();
  scroll_ = CreditsScroll(kScrollBox.size(), text_height);

  scroll_timer_.setObjectName(u"Timer1"_s);
  // The timer is a member, destroyed before the QWidget base deletes its children, so having a
  // parent does not delete it twice.
  scroll_timer_.setParent(this);
  scroll_timer_.setInterval(kStepMs);
  connect(&scroll_timer_, &QTimer::timeout, this, &AboutWindow::Tick);
  if (scroll_.Scrolls()) scroll_timer_.start();
}

QString AboutWindow::DefaultCredits() {
  const QStringList lines = {
      u"dunmora "_s + QString::fromLatin1(DUNMORA_VERSION),
      QString(),
      RuntimeText(RuntimeTextKey::kCreditoshecho),
      QString(),
      RuntimeText(RuntimeTextKey::kCreditoslibres),
      u"Qt"_s,
      u"FFmpeg"_s,
      u"GStreamer"_s,
      QString(),
      RuntimeText(RuntimeTextKey::kCreditosgracias),
  };
  return lines.join(u"\r\n"_s);
}

QFont AboutWindow::ScrollFont() const {
  QFont font;
  font.setFamilies({u"MS Serif"_s, u"DejaVu Serif"_s, u"serif"_s});
  font.setStyleHint(QFont::Serif);
  // At 96 dpi this is 13 pixels: 9.75 * 96 / 72.
  font.setPointSizeF(9.75);
  font.setBold(true);
  return font;
}

void AboutWindow::Tick() {
  if (!scroll_.Scrolls()) return;
  // Taken before the step, so the first tick shows the starting place. Until then drawn_ is null
  // and the box is plain grey.
  drawn_ = scroll_.Rect();
  scroll_.Step();
  credits_view_->update();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == credits_view_ && event->type() == QEvent::Paint) {
    QPainter painter(credits_view_);
    painter.fillRect(credits_view_->rect(), kBoxColour);
    if (!drawn_.isNull()) {
      painter.setPen(Qt::black);
      painter.drawText(drawn_, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       credits_text_->toPlainText());
    }
    // Stops the event here, so the widget's own paint handler does not run.
    return true;
  }
  // The grey box is a sibling of the picture, so a press on it does not arrive here and leaves the
  // window open.
  if (watched == picture_ && event->type() == QEvent::MouseButtonPress) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  // A borderless window needs a way out from the keyboard.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AboutWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}
