#include "shell/splash_window.h"

#include <QIcon>
#include <QLabel>

#include "common/paths.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "shell/start_steps.h"

namespace {

constexpr QSize kSplashSize(420, 240);
constexpr int kAnimationMs = 500;
constexpr int kHandOverMs = 1500;

}  // namespace

SplashWindow::SplashWindow(AppContext& context, std::function<void()> show_main_window,
                           QWidget* parent)
    : QWidget(parent), context_(context), show_main_window_(std::move(show_main_window)) {
  setObjectName(QStringLiteral("Form2"));
  // A splash-screen window has no frame and no task-bar entry.
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kSplashSize);
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  setStyleSheet(QStringLiteral("#Form2 { background: #1f2a3a; }"));

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setGeometry(24, 40, 128, 128);
  picture->setPixmap(QIcon(AppFile(QStringLiteral("icon.ico"))).pixmap(128, 128));

  auto* name = new QLabel(QStringLiteral("Kelvaro Youtube"), this);
  name->setGeometry(170, 50, 240, 40);
  name->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: bold;"));

  loading_label_ = new QLabel(QStringLiteral("Cargando..."), this);
  loading_label_->setObjectName(QStringLiteral("Label5"));
  loading_label_->setGeometry(170, 110, 240, 40);
  loading_label_->setStyleSheet(QStringLiteral("color: #a0a0a0; font-size: 24px;"));

  auto* version =
      new QLabel(RuntimeText(RuntimeTextKey::kVersion) + QStringLiteral(": 4.0.3"), this);
  version->setObjectName(QStringLiteral("Label6"));
  version->setGeometry(170, 190, 240, 24);
  version->setStyleSheet(QStringLiteral("color: #d0d0d0;"));

  animation_timer_.setObjectName(QStringLiteral("Timer1"));
  animation_timer_.setInterval(kAnimationMs);
  connect(&animation_timer_, &QTimer::timeout, this, &SplashWindow::Animate);
  animation_timer_.start();
  hand_over_timer_.setObjectName(QStringLiteral("Timer2"));
  hand_over_timer_.setInterval(kHandOverMs);
  hand_over_timer_.setSingleShot(true);
  connect(&hand_over_timer_, &QTimer::timeout, this, &SplashWindow::HandOver);

  CentreOnScreen(*this);
}

void SplashWindow::Load() {
  ApplyStartupTexts(this, nullptr);
  RunSplashLoadSteps(context_);
  hand_over_timer_.start();
}

void SplashWindow::Animate() {
  loading_label_->setText(NextLoadingCaption(loading_label_->text(), LoadingText()));
}

void SplashWindow::HandOver() {
  if (show_main_window_) show_main_window_();
  close();
}
