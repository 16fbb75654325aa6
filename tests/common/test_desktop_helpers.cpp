#include <functional>

#include <QFileDialog>
#include <QImageReader>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSoundEffect>
#include <QTranslator>
#include <QtTest>

#include "common/desktop_services.h"
#include "common/file_dialog.h"
#include "common/qt_translations.h"
#include "common/qt_user_prompts.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

namespace {

const QString kProgramTitle = u"Kelvaro Youtube"_s;

// Counts the beeps instead of sounding them.
class CountingSoundPlayer : public DesktopSoundPlayer {
 public:
  int beeps = 0;

 protected:
  void Beep() override { ++beeps; }
};

// Runs `act` on the file dialog once it is open and modal.
void WhenDialogOpens(std::function<void(QFileDialog*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
    }
  });
  poll->start(10);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class DesktopHelpersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(home_.isValid()); }

  void ConvertsFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("name_filters");
    QTest::newRow("converter")
        << "Archivos Multimedia(*Videos y Audios)|*.mp3;*.wmv;*.3GP2|Todos Archivos(*.*)|*.*"
        << QStringList{"Archivos Multimedia(*Videos y Audios) (*.mp3 *.wmv *.3GP2)",
                       "Todos Archivos(*.*) (*)"};
    QTest::newRow("upload: trailing separator and blank")
        << "Video´s ( Video )|*.avi;*.flv; |Todos los archivos ( *.* )|*.*"
        << QStringList{"Video´s ( Video ) (*.avi *.flv)", "Todos los archivos ( *.* ) (*)"};
    QTest::newRow("background: blank after description")
        << "Imagenes |*.jpg;*.jpeg;*.gif" << QStringList{"Imagenes (*.jpg *.jpeg *.gif)"};
    QTest::newRow("description without patterns")
        << "Videos|*.flv|Sueltos" << QStringList{"Videos (*.flv)"};
    QTest::newRow("empty") << "" << QStringList();
  }
  void ConvertsFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, name_filters);
    QCOMPARE(ToNameFilters(filter), name_filters);
  }

  void CancelGivesQuestionMark() {
    QString opened_in;
    QStringList offered;
    WhenDialogOpens([&](QFileDialog* dialog) {
      opened_in = dialog->directory().absolutePath();
      offered = dialog->nameFilters();
      dialog->reject();
    });
    QCOMPARE(ShowOpenFileDialog(nullptr, "Imagenes |*.jpg", "Select File", "C:/", false), "?");
    // "C:/" does not exist here: the dialog opened in the home folder.
    QCOMPARE(opened_in, QDir(home_.path()).absolutePath());
    QCOMPARE(offered, QStringList{"Imagenes (*.jpg)"});
  }

  void GivesChosenPaths_data() {
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one") << false << QStringList{"clip one.flv"};
    QTest::newRow("several") << true << QStringList{"a.flv", "b.mp3"};
  }
  void GivesChosenPaths() {
    QFETCH(bool, multiple);
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    QStringList paths;
    for (const QString& name : names) {
      paths << folder.filePath(name);
      WriteFile(paths.last(), "x");
    }
    WhenDialogOpens([&](QFileDialog* dialog) {
      QStringList quoted;
      for (const QString& name : names) quoted << u'"' + name + u'"';
      // selectFile() leaves a focused name box alone.
      if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
      dialog->selectFile(names.size() == 1 ? names.first() : quoted.join(u' '));
      static_cast<QDialog*>(dialog)->accept();  // checks the selection as the Open button does
    });
    const QString result =
        ShowOpenFileDialog(nullptr, "Todos|*.*", "Select File", folder.path(), multiple);
    QCOMPARE(result.split(QChar(0)), paths);
  }

  void BeepsWhenSoundCannotPlay_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a wave file") << QByteArray("RIFF but nothing after it");
  }
  void BeepsWhenSoundCannotPlay() {
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath("desc.wav");
    if (!content.isEmpty()) WriteFile(path, content);
    CountingSoundPlayer player;
    player.Play(path);
    QTRY_COMPARE(player.beeps, 1);
    // The same broken file again still beeps.
    player.Play(path);
    QTRY_COMPARE(player.beeps, 2);
  }

  // The shipped files are what the program plays and shows.
  void ShippedSoundsLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("download") << "desc.wav";
    QTest::newRow("conversion") << "convert.wav";
  }
  void ShippedSoundsLoad() {
    QFETCH(QString, name);
    const QString path = QFINDTESTDATA("../../data/sonidos/" + name);
    QVERIFY(!path.isEmpty());
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(path));
    QTRY_VERIFY(effect.status() != QSoundEffect::Loading);
    QCOMPARE(effect.status(), QSoundEffect::Ready);
    // 16-bit mono at 44.1 kHz after the 44-byte header: under a second.
    QVERIFY(QFileInfo(path).size() - 44 < 2 * 44100);
  }

  // The standard buttons and dialogs in the program's language, from Qt's own translations.
  void QtTranslationsFollowTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("file_dialog_title");
    QTest::newRow("Spanish") << "es" << true << "Cancelar"
                             << "Abrir";
    QTest::newRow("French") << "fr" << true << "Annuler"
                            << "Ouvrir";
    QTest::newRow("English: Qt's own texts") << "en" << false << "Cancel"
                                             << "Open";
  }
  void QtTranslationsFollowTheLanguage() {
    QFETCH(QString, language);
    QFETCH(bool, installed);
    const QList<QTranslator*> translators = InstallQtTranslations(language);
    QCOMPARE(!translators.isEmpty(), installed);
    QMessageBox box(QMessageBox::Question, u"t"_s, u"x"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const QString cancel = box.button(QMessageBox::Cancel)->text().remove(u'&');
    const QString open = QCoreApplication::translate("QFileDialog", "Open");
    qDeleteAll(translators);
    QTEST(cancel, "cancel");
    QTEST(open, "file_dialog_title");
  }

  // The window manager shortens a title wider than its window: the input box makes room for
  // its title. Cancel gives the null text, OK what was typed.
  void InputBoxIsWideEnoughForItsTitle_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("typed and OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void InputBoxIsWideEnoughForItsTitle() {
    QFETCH(bool, accept);
    const QString title = u"Nombre del Video, un titulo mas largo que la caja"_s;
    int width = 0;
    int title_width = 0;
    auto* poll = new QTimer;
    connect(poll, &QTimer::timeout, [&, poll] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      poll->stop();
      poll->deleteLater();
      width = box->width();
      title_width = box->fontMetrics().horizontalAdvance(box->windowTitle());
      box->setTextValue(u"Otro"_s);
      accept ? box->accept() : box->reject();
    });
    poll->start(10);
    QtUserPrompts prompts;
    const QString typed = prompts.Input(u"Existe un video con el mismo nombre:"_s, title);
    QCOMPARE(typed, accept ? u"Otro"_s : QString());
    QCOMPARE(typed.isNull(), !accept);
    QVERIFY2(width >= title_width + 100, qPrintable(u"%1 < %2"_s.arg(width).arg(title_width)));
  }

  // A prompt raised without a title bears the program's title, not the executable's name;
  // one raised with a title keeps it, blanks and all.
  void PromptsWithoutATitleBearTheProgramsTitle_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    const char* kinds[] = {"message", "question", "input"};
    for (int kind = 0; kind < 3; ++kind) {
      QTest::addRow("%s without a title", kinds[kind]) << kind << QString() << kProgramTitle;
      QTest::addRow("%s titled", kinds[kind]) << kind << u" Error "_s << u" Error "_s;
    }
  }
  void PromptsWithoutATitleBearTheProgramsTitle() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    SetProgramTitle(kProgramTitle);
    QString seen;
    auto* poll = new QTimer;
    connect(poll, &QTimer::timeout, [&, poll] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      poll->stop();
      poll->deleteLater();
      seen = box->windowTitle();
      box->done(0);
    });
    poll->start(10);
    QtUserPrompts prompts;
    if (kind == 0) prompts.Message(u"Mensaje enviado"_s, title);
    if (kind == 1) prompts.Question(u"¿Desea reemplazarlo?"_s, title);
    if (kind == 2) prompts.Input(u"Nombre:"_s, title);
    SetProgramTitle(QString());
    QCOMPARE(seen, shown);
  }

  void ShippedIconHoldsEverySize() {
    QImageReader reader(QFINDTESTDATA("../../data/icon.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
      QVERIFY(reader.jumpToImage(i));
      const QImage image = reader.read();
      QVERIFY(image.hasAlphaChannel());
      sizes << image.width();
    }
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 256}));
  }

 private:
  TestHome home_;
};

QTEST_MAIN(DesktopHelpersTest)
#include "test_desktop_helpers.moc"
