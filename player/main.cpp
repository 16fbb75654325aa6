#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "common/instance_hand_off.h"
#include "common/qt_translations.h"
#include "common/qt_user_prompts.h"
#include "common/window_roles.h"
#include "i18n/program_options.h"
#include "player/player_window.h"

namespace {

// Marker of the player's rendezvous; the program's title follows it.
constexpr char kPlayerMarker[] = "Brisolreproductor";

// The command line as one text. A relative path is made whole, because the running copy that
// may receive it works in another folder.
QString PlayerCommandLine(const QStringList& arguments) {
  QString text = arguments.join(u' ');
  if (!text.isEmpty() && QDir::isRelativePath(text) && QFileInfo::exists(text))
    text = QFileInfo(text).absoluteFilePath();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // --help, --version and any other "--" option are answered without a display, in the
  // player's Spanish.
  if (AsksProgramOptions(arguments)) {
    const QCoreApplication core(argc, argv);
    return AnswerProgramOptions(arguments, {QStringLiteral("flaviora"),
                                            RuntimeTextKey::kUsoflaviora,
                                            {RuntimeTextKey::kAyudaarchivo}});
  }
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("flaviora"));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.dunmora.Flaviora"));
  QCoreApplication::setOrganizationName(QStringLiteral("dunmora"));
  // Prompts raised without a title bear the player window's caption.
  SetProgramTitle(QString::fromUtf16(PlayerSession::kIdleCaption));
  InstallWindowRoles();
  const QString command_line = PlayerCommandLine(QCoreApplication::arguments().mid(1));
  // The player speaks Spanish only; Qt's own buttons and dialogs with it.
  InstallQtTranslations(QStringLiteral("es"));

  StartWindow start_window;
  auto* channel = new HandOffChannel(&start_window);
  if (RegisterOrHandOff(&start_window, QString::fromLatin1(kPlayerMarker) + app.applicationName(),
                        channel, true, command_line)) {
    return 0;
  }
  PlayerWindow player;
  QObject::connect(channel, &HandOffChannel::messageReceived, &player,
                   &PlayerWindow::ReceiveSecondStart);
  player.Load(command_line);
  player.show();
  return app.exec();
}
