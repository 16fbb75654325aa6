/*
 * Draws the upload form and the progress window, both of which read what they show from one
 * UploadSession. On the form, a user's act goes from a widget's signal into the session, and the
 * session's Changed signal runs Refresh, which copies its values back into the widgets. The
 * progress window only reads, and redraws on ProgressChanged. Writing to an edited box can fire
 * that box's own change signal, so the write-backs either stop once both texts agree or block the
 * signal. Each constructor creates its widgets first and calls Refresh last, so the windows start
 * out showing whatever the session already holds.
 */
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
#include "common/keyboard_access.h"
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

// Naming only the title and close hints leaves out the minimize and maximize buttons. Qt::Dialog
// sets the window type alone; the class is still a plain QWidget, without QDialog's exec or Escape
// handling.
constexpr Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The object name is what findChild looks up later, so a renamed label breaks the lookup of
// SkinLabel2 in the constructor. The parent owns the label.
QLabel* Label(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// A one-line box of at most `max_length` characters, which its label's mnemonic focuses.
QLineEdit* LabelledBox(QLabel* label, const QString& name, int max_length, QWidget* parent) {
  // The length limit applies to what is typed, before the session filters it.
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setMaxLength(max_length);
  label->setBuddy(box);
  return box;
}

// Sets a box's text back to the session's filtered one, keeping the cursor where it was.
void ShowFiltered(QLineEdit* box, const QString& text) {
  // Equal texts end the loop that setText starts through textChanged, and leave the cursor,
  // selection and undo history untouched.
  if (box->text() == text) return;
  // The cursor moves back by the number of characters removed. Typing "<" into "abc" after the b
  // gives "ab<c" with the cursor at 3; the filtered "abc" is one shorter, so the cursor lands at
  // 2, still after the b.
  const int cursor = box->cursorPosition() - (box->text().size() - text.size());
  box->setText(text);
  // setText has put the cursor at the end, so it is placed again here. The lower bound matters
  // when more was removed than stood before the cursor: position 1 in "abc", replaced by an empty
  // text, would give -2.
  box->setCursorPosition(qMax(0, cursor));
}

}  // namespace

UploadWindow::UploadWindow(AppContext& context, UploadSession& session, QWidget* parent)
    : QWidget(parent, kFixedDialog), context_(context), session_(session) {
  setObjectName(u"Form3"_s);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  BuildControls();
  // A plain QWidget does not close on Escape by itself, as a QDialog would.
  CloseOnEscape(*this);
  ApplyWindowTexts(this);
  // The description box's name follows its label's looked-up text.
  description_box_->setAccessibleName(findChild<QLabel*>(u"SkinLabel2"_s)->text());
  // Set after BuildControls, which is early enough: the click handlers read these members at the
  // time of the click, so a replacement assigned later also takes effect.
  open_login = [this] { OpenLogin(); };
  choose_file = [this] {
    return ShowOpenFileDialog(this, OpenFilter(), RuntimeText(RuntimeTextKey::kSelecfile), u"C:/"_s,
                              false);
  };
  connect(&session_, &UploadSession::Changed, this, &UploadWindow::Refresh);
  Refresh();
}

QString UploadWindow::OpenFilter() {
  // Labels and pattern lists alternate, parted by "|"; the patterns within a list are parted by
  // ";". A translated label must therefore not contain "|".
  return RuntimeText(RuntimeTextKey::kFiltrovideos) +
         u"|*.avi;*.mpg;*.mpeg;*.mov;*.mp4;*.3gp;*.wmv;*.asf;*.swf;*.mkv;*.flv; |"_s +
         RuntimeText(RuntimeTextKey::kTodoslosarchivos) + u"|*.*"_s;
}

void UploadWindow::BuildControls() {
  account_label_ = Label(u"SkinLabel5"_s, {}, this);
  QFont big = account_label_->font();
  big.setBold(true);
  // Scales from the inherited font, so a 10 point default becomes 14 points.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  account_label_->setFont(big);
  login_button_ = new QPushButton(u"Iniciar Sesion"_s, this);
  login_button_->setObjectName(u"Command3"_s);

  file_box_ = new QLineEdit(this);
  file_box_->setObjectName(u"Text2"_s);
  file_box_->setReadOnly(true);
  // Read, not edited: Tab passes it, a click still selects its text for copying.
  file_box_->setFocusPolicy(Qt::ClickFocus);
  file_box_->setAccessibleName(RuntimeText(RuntimeTextKey::kVideonombre));
  open_button_ = new QPushButton(u"Abrir Video..."_s, this);
  open_button_->setObjectName(u"Command2"_s);

  auto* label1 = Label(u"SkinLabel1"_s, u"Título:"_s, this);
  title_box_ = LabelledBox(label1, u"Text3"_s, 35, this);
  auto* label2 = Label(u"SkinLabel2"_s, u"Descripcion:"_s, this);
  description_box_ = new QPlainTextEdit(this);
  description_box_->setObjectName(u"Text4"_s);
  description_box_->setLineWrapMode(QPlainTextEdit::NoWrap);
  description_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  description_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of entering a tab character in the description.
  description_box_->setTabChangesFocus(true);
  label2->setBuddy(description_box_);
  auto* label3 = Label(u"SkinLabel3"_s, u"Etiquetas:"_s, this);
  tags_box_ = LabelledBox(label3, u"Text5"_s, 25, this);
  auto* label4 = Label(u"SkinLabel4"_s, u"Categoria:"_s, this);
  category_box_ = new QComboBox(this);
  category_box_->setObjectName(u"Combo1"_s);
  category_box_->setEditable(false);
  category_box_->addItems(session_.CategoryItems());
  // Starts with no category shown, since addItems would otherwise select the first item without
  // the session having been told of a choice.
  category_box_->setCurrentIndex(-1);
  label4->setBuddy(category_box_);
  upload_button_ = new QPushButton(u"Subir Video"_s, this);
  upload_button_->setObjectName(u"Command1"_s);
  auto* label6 = Label(u"SkinLabel6"_s,
                       u"Debes ser el titular de los derechos de autor o el representante "
                       u"autorizado del propietario de los derechos de autor de todos los "
                       u"archivos de vídeo que subas a YouTube."_s,
                       this);
  label6->setWordWrap(true);
  address_label_ = Label(u"VideoAddressLabel"_s, RuntimeText(RuntimeTextKey::kSubidoexito), this);
  address_box_ = new QLineEdit(this);
  address_box_->setObjectName(u"VideoAddress"_s);
  address_box_->setReadOnly(true);
  // Unlike the file box, this is where the keyboard copies the uploaded video's address from.
  address_box_->setAccessibleName(address_label_->text());
  address_label_->setBuddy(address_box_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(account_label_, 0, 0, 1, 2);
  grid->addWidget(login_button_, 0, 2);
  grid->addWidget(file_box_, 1, 0, 1, 2);
  grid->addWidget(open_button_, 1, 2);
  grid->addWidget(label1, 2, 0);
  grid->addWidget(title_box_, 2, 1, 1, 2);
  grid->addWidget(label2, 3, 0, Qt::AlignTop);
  grid->addWidget(description_box_, 3, 1, 1, 2);
  grid->addWidget(label3, 4, 0);
  grid->addWidget(tags_box_, 4, 1, 1, 2);
  grid->addWidget(label4, 5, 0);
  grid->addWidget(category_box_, 5, 1, 1, 2);
  grid->addWidget(upload_button_, 6, 1, 1, 2, Qt::AlignRight);
  grid->addWidget(address_label_, 7, 0, 1, 3);
  grid->addWidget(address_box_, 8, 0, 1, 3);
  grid->addWidget(label6, 9, 0, 1, 3);
  grid->setColumnMinimumWidth(1, Px(4200));
  description_box_->setFixedHeight(Px(1500));
  // The layout holds the window at its size hint: the user cannot resize it, and it grows or
  // shrinks as the address rows appear and go.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(login_button_, &QPushButton::clicked, this, [this] { open_login(); });
  // A cancelled choice is passed on too, as "?"; the session decides what to do with it.
  connect(open_button_, &QPushButton::clicked, this,
          [this] { session_.ShowChosenFile(choose_file()); });
  // SetTitle stores the filtered text and ShowFiltered puts it back. If that changes the box, this
  // handler runs a second time, finds both texts equal and stops.
  connect(title_box_, &QLineEdit::textChanged, this, [this](const QString& text) {
    session_.SetTitle(text);
    ShowFiltered(title_box_, session_.Title());
  });
  connect(tags_box_, &QLineEdit::textChanged, this, [this](const QString& text) {
    session_.SetKeywords(text);
    ShowFiltered(tags_box_, session_.Keywords());
  });
  // Nothing is written back here, unlike in the one-line boxes; the filtered description returns
  // through Refresh.
  connect(description_box_, &QPlainTextEdit::textChanged, this,
          [this] { session_.SetDescription(description_box_->toPlainText()); });
  // activated fires only for a choice by the user, not for an index set in code. The category goes
  // one way: Refresh does not write to this box.
  connect(category_box_, &QComboBox::activated, this,
          [this](int index) { session_.ChooseCategory(category_box_->itemText(index)); });
  connect(upload_button_, &QPushButton::clicked, this, [this] { session_.StartUpload(); });
}

void UploadWindow::Refresh() {
  // The session's design text, which the upload address also carries, is shown in the user's
  // language.
  const auto shown = [](const QString& text) {
    return text == u"Subir Video" ? RuntimeText(RuntimeTextKey::kSubirvideo) : text;
  };
  setWindowTitle(shown(session_.Caption()));
  account_label_->setText(shown(session_.AccountLabel()));
  login_button_->setVisible(session_.LoginButtonVisible());
  file_box_->setText(session_.FilePath());
  ShowFiltered(title_box_, session_.Title());
  ShowFiltered(tags_box_, session_.Keywords());
  if (description_box_->toPlainText() != session_.Description()) {
    // setPlainText would otherwise fire textChanged and send the text into SetDescription again in
    // the middle of the refresh.
    const QSignalBlocker block(description_box_);
    QTextCursor cursor = description_box_->textCursor();
    const int position = cursor.position();
    description_box_->setPlainText(session_.Description());
    // Replacing the text loses the old position, and the new text may be shorter, so the position
    // is capped at its end: 8 in a text now 5 long becomes 5.
    cursor.setPosition(qMin(position, static_cast<int>(session_.Description().size())));
    description_box_->setTextCursor(cursor);
  }
  // Disabled in every state but kEditing, so a second upload cannot be started from here while one
  // runs.
  upload_button_->setEnabled(session_.StartEnabled());
  address_box_->setText(session_.VideoAddress());
  // Label and box show only while there is an address; the session empties it when the next upload
  // starts, which hides both again.
  address_label_->setVisible(!session_.VideoAddress().isEmpty());
  address_box_->setVisible(!session_.VideoAddress().isEmpty());
}

void UploadWindow::OpenLogin() {
  // The account is handed over only for the browser's sign-in; a null pointer goes with the old
  // login.
  LoginWindow login(context_, this, session_.BrowserSignIn() ? &session_.Account() : nullptr);
  // Stays null until SetAppearance is called. The skin goes on before exec, so the dialog first
  // appears already wearing it.
  if (appearance_ != nullptr) appearance_->ApplySkinAtLoad(&login);
  connect(&login, &LoginWindow::LoggedIn, &session_, &UploadSession::LoggedIn);
  // Blocks until the dialog closes. A successful login reaches the session directly by signal, so
  // the result of exec is not needed.
  login.exec();
}

void UploadWindow::closeEvent(QCloseEvent* event) {
  // The window keeps its state for the run: a close only hides it, unless the run was started
  // for this window alone.
  event->ignore();
  hide();
  // An empty std::function throws when called, hence the test of end_program, which has no
  // default.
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
  CloseOnEscape(*this);
  sent_label_ = Label(u"SkinLabel1"_s, {}, this);
  speed_label_ = Label(u"SkinLabel2"_s, {}, this);
  time_left_label_ = Label(u"SkinLabel3"_s, {}, this);
  auto* picture2 = new QFrame(this);
  picture2->setObjectName(u"Picture2"_s);
  picture2->setFrameShape(QFrame::Box);
  picture2->setFixedSize(Px(4040), Px(300));
  // A child of the frame, placed by hand outside any layout, so that Refresh can set its width
  // freely.
  bar_fill_ = new QFrame(picture2);
  bar_fill_->setObjectName(u"Shape2"_s);
  bar_fill_->setStyleSheet(u"background-color: rgb(128, 255, 128);"_s);
  bar_fill_->setGeometry(0, 0, Px(15), picture2->height());
  // Created after the bar and so stacked above it: the percentage stays readable as the bar grows
  // beneath it.
  percent_label_ = Label(u"Label1"_s, {}, picture2);
  QFont bold = percent_label_->font();
  bold.setBold(true);
  percent_label_->setFont(bold);
  percent_label_->setAlignment(Qt::AlignCenter);
  percent_label_->setGeometry(0, 0, picture2->width(), picture2->height());
  percent_label_->setAccessibleName(u"%"_s);

  auto* layout = new QVBoxLayout(this);
  auto* figures = new QGridLayout;
  figures->addWidget(sent_label_, 0, 0);
  figures->addWidget(speed_label_, 0, 1, Qt::AlignRight);
  figures->addWidget(time_left_label_, 1, 1, Qt::AlignRight);
  layout->addLayout(figures);
  layout->addWidget(picture2);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(&session_, &UploadSession::ProgressChanged, this, &ProgressWindow::Refresh);
  Refresh();
}

void ProgressWindow::Refresh() {
  const UploadProgress& progress = session_.Progress();
  setWindowTitle(session_.ProgressCaption());
  sent_label_->setText(progress.SentText());
  speed_label_->setText(progress.SpeedText());
  time_left_label_->setText(session_.TimeLeftText());
  bar_fill_->setFixedWidth(Px(progress.BarTwips()));
  // Below 15 twips the width rounds down to 0 pixels (14 / 15 = 0), so the bar is hidden until it
  // fills at least one pixel.
  bar_fill_->setVisible(progress.BarTwips() >= 15);
  percent_label_->setText(progress.PercentText());
}

void ProgressWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}
