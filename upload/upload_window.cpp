#include "upload/upload_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "appearance/appearance.h"
#include "common/file_dialog.h"
#include "common/paths.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "upload/login_window.h"
#include "upload/upload_session.h"

using namespace Qt::StringLiterals;

namespace {

// Sizes drawn in twips; 15 twips make a pixel.
constexpr int Px(int twips) { return twips / 15; }

constexpr Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QLabel* Label(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// A one-line box of at most `max_length` characters, which its label's mnemonic focuses.
QLineEdit* LabelledBox(QLabel* label, const QString& name, int max_length, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setMaxLength(max_length);
  label->setBuddy(box);
  return box;
}

// Sets a box's text back to the session's filtered one, keeping the cursor where it was.
void ShowFiltered(QLineEdit* box, const QString& text) {
  if (box->text() == text) return;
  const int cursor = box->cursorPosition() - (box->text().size() - text.size());
  box->setText(text);
  box->setCursorPosition(qMax(0, cursor));
}

}  // namespace

UploadWindow::UploadWindow(AppContext& context, UploadSession& session, QWidget* parent)
    : QWidget(parent, kFixedDialog), context_(context), session_(session) {
  setObjectName(u"Form3"_s);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  BuildControls();
  ApplyWindowTexts(this);
  // The description box's name follows its label's looked-up text.
  text4_->setAccessibleName(findChild<QLabel*>(u"SkinLabel2"_s)->text());
  open_login = [this] { OpenLogin(); };
  choose_file = [this] {
    return ShowOpenFileDialog(this, OpenFilter(), RuntimeText(RuntimeTextKey::kSelecfile), u"C:/"_s,
                              false);
  };
  connect(&session_, &UploadSession::Changed, this, &UploadWindow::Refresh);
  Refresh();
}

QString UploadWindow::OpenFilter() {
  return RuntimeText(RuntimeTextKey::kFiltrovideos) +
         u"|*.avi;*.mpg;*.mpeg;*.mov;*.mp4;*.3gp;*.wmv;*.asf;*.swf;*.mkv;*.flv; |"_s +
         RuntimeText(RuntimeTextKey::kTodoslosarchivos) + u"|*.*"_s;
}

void UploadWindow::BuildControls() {
  skin_label5_ = Label(u"SkinLabel5"_s, {}, this);
  QFont big = skin_label5_->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  skin_label5_->setFont(big);
  command3_ = new QPushButton(u"Iniciar Sesion"_s, this);
  command3_->setObjectName(u"Command3"_s);

  text2_ = new QLineEdit(this);
  text2_->setObjectName(u"Text2"_s);
  text2_->setReadOnly(true);
  text2_->setAccessibleName(RuntimeText(RuntimeTextKey::kVideonombre));
  command2_ = new QPushButton(u"Abrir Video..."_s, this);
  command2_->setObjectName(u"Command2"_s);

  auto* label1 = Label(u"SkinLabel1"_s, u"Título:"_s, this);
  text3_ = LabelledBox(label1, u"Text3"_s, 35, this);
  auto* label2 = Label(u"SkinLabel2"_s, u"Descripcion:"_s, this);
  text4_ = new QPlainTextEdit(this);
  text4_->setObjectName(u"Text4"_s);
  text4_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text4_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text4_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text4_->setTabChangesFocus(true);
  label2->setBuddy(text4_);
  auto* label3 = Label(u"SkinLabel3"_s, u"Etiquetas:"_s, this);
  text5_ = LabelledBox(label3, u"Text5"_s, 25, this);
  auto* label4 = Label(u"SkinLabel4"_s, u"Categoria:"_s, this);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName(u"Combo1"_s);
  combo1_->setEditable(false);
  combo1_->addItems(session_.CategoryItems());
  combo1_->setCurrentIndex(-1);
  label4->setBuddy(combo1_);
  command1_ = new QPushButton(u"Subir Video"_s, this);
  command1_->setObjectName(u"Command1"_s);
  auto* label6 = Label(u"SkinLabel6"_s,
                       u"Debes ser el titular de los derechos de autor o el representante "
                       u"autorizado del propietario de los derechos de autor de todos los "
                       u"archivos de vídeo que subas a YouTube."_s,
                       this);
  label6->setWordWrap(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(skin_label5_, 0, 0, 1, 2);
  grid->addWidget(command3_, 0, 2);
  grid->addWidget(text2_, 1, 0, 1, 2);
  grid->addWidget(command2_, 1, 2);
  grid->addWidget(label1, 2, 0);
  grid->addWidget(text3_, 2, 1, 1, 2);
  grid->addWidget(label2, 3, 0, Qt::AlignTop);
  grid->addWidget(text4_, 3, 1, 1, 2);
  grid->addWidget(label3, 4, 0);
  grid->addWidget(text5_, 4, 1, 1, 2);
  grid->addWidget(label4, 5, 0);
  grid->addWidget(combo1_, 5, 1, 1, 2);
  grid->addWidget(command1_, 6, 1, 1, 2, Qt::AlignRight);
  grid->addWidget(label6, 7, 0, 1, 3);
  grid->setColumnMinimumWidth(1, Px(4200));
  text4_->setFixedHeight(Px(1500));
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(command3_, &QPushButton::clicked, this, [this] { open_login(); });
  connect(command2_, &QPushButton::clicked, this,
          [this] { session_.ShowChosenFile(choose_file()); });
  connect(text3_, &QLineEdit::textChanged, this, [this](const QString& text) {
    session_.SetTitle(text);
    ShowFiltered(text3_, session_.Title());
  });
  connect(text5_, &QLineEdit::textChanged, this, [this](const QString& text) {
    session_.SetKeywords(text);
    ShowFiltered(text5_, session_.Keywords());
  });
  connect(text4_, &QPlainTextEdit::textChanged, this,
          [this] { session_.SetDescription(text4_->toPlainText()); });
  connect(combo1_, &QComboBox::activated, this,
          [this](int index) { session_.ChooseCategory(combo1_->itemText(index)); });
  connect(command1_, &QPushButton::clicked, this, [this] { session_.StartUpload(); });
}

void UploadWindow::Refresh() {
  // The session's design text, which the upload address also carries, is shown in the user's
  // language.
  const auto shown = [](const QString& text) {
    return text == u"Subir Video" ? RuntimeText(RuntimeTextKey::kSubirvideo) : text;
  };
  setWindowTitle(shown(session_.Caption()));
  skin_label5_->setText(shown(session_.AccountLabel()));
  command3_->setVisible(session_.LoginButtonVisible());
  text2_->setText(session_.FilePath());
  ShowFiltered(text3_, session_.Title());
  ShowFiltered(text5_, session_.Keywords());
  if (text4_->toPlainText() != session_.Description()) {
    const QSignalBlocker block(text4_);
    QTextCursor cursor = text4_->textCursor();
    const int position = cursor.position();
    text4_->setPlainText(session_.Description());
    cursor.setPosition(qMin(position, static_cast<int>(session_.Description().size())));
    text4_->setTextCursor(cursor);
  }
  command1_->setEnabled(session_.StartEnabled());
}

void UploadWindow::OpenLogin() {
  LoginWindow login(context_, this);
  if (appearance_ != nullptr) appearance_->ApplySkinAtLoad(&login);
  connect(&login, &LoginWindow::LoggedIn, &session_, &UploadSession::LoggedIn);
  login.exec();
}

void UploadWindow::closeEvent(QCloseEvent* event) {
  // The window keeps its state for the run: a close only hides it, unless the run was started
  // for this window alone.
  event->ignore();
  hide();
  if (context_.values->ExitOnTaskClose() == TaskClose::kEndProgram && end_program) end_program();
}

void UploadWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}

ProgressWindow::ProgressWindow(UploadSession& session, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      session_(session) {
  setObjectName(u"Form10"_s);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  skin_label1_ = Label(u"SkinLabel1"_s, {}, this);
  skin_label2_ = Label(u"SkinLabel2"_s, {}, this);
  skin_label3_ = Label(u"SkinLabel3"_s, {}, this);
  auto* picture2 = new QFrame(this);
  picture2->setObjectName(u"Picture2"_s);
  picture2->setFrameShape(QFrame::Box);
  picture2->setFixedSize(Px(4040), Px(300));
  shape2_ = new QFrame(picture2);
  shape2_->setObjectName(u"Shape2"_s);
  shape2_->setStyleSheet(u"background-color: rgb(128, 255, 128);"_s);
  shape2_->setGeometry(0, 0, Px(15), picture2->height());
  label1_ = Label(u"Label1"_s, {}, picture2);
  QFont bold = label1_->font();
  bold.setBold(true);
  label1_->setFont(bold);
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setGeometry(0, 0, picture2->width(), picture2->height());
  label1_->setAccessibleName(u"%"_s);

  auto* layout = new QVBoxLayout(this);
  auto* figures = new QGridLayout;
  figures->addWidget(skin_label1_, 0, 0);
  figures->addWidget(skin_label2_, 0, 1, Qt::AlignRight);
  figures->addWidget(skin_label3_, 1, 1, Qt::AlignRight);
  layout->addLayout(figures);
  layout->addWidget(picture2);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(&session_, &UploadSession::ProgressChanged, this, &ProgressWindow::Refresh);
  Refresh();
}

void ProgressWindow::Refresh() {
  const UploadProgress& progress = session_.Progress();
  setWindowTitle(session_.ProgressCaption());
  skin_label1_->setText(progress.SentText());
  skin_label2_->setText(progress.SpeedText());
  skin_label3_->setText(session_.TimeLeftText());
  shape2_->setFixedWidth(Px(progress.BarTwips()));
  shape2_->setVisible(progress.BarTwips() >= 15);
  label1_->setText(progress.PercentText());
}

void ProgressWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}
