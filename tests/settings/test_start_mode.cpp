/*
 * Checks how the way the program starts is chosen from its command line. One table covers the step
 * from the argument list to a single text, the other the step from that text to a mode and, for
 * the converter, to a path, a caption and a title. A text that matches no known form gives the
 * normal mode.
 */
#include <QtTest>

#include "settings/start_mode.h"

class StartModeTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void ChoosesTheModeOfTheCommandLine_data() {
    QTest::addColumn<QString>("command_line");
    QTest::addColumn<StartMode>("mode");
    QTest::addColumn<QString>("file_path");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");

    QTest::newRow("empty") << "" << StartMode::kNormal << ""
                           << ""
                           << "";
    QTest::newRow("log-on") << "kvzt" << StartMode::kLogon << ""
                            << ""
                            << "";
    // The word has to match in full: capitals, or one blank after it, give a normal start.
    QTest::newRow("log-on in capitals") << "KVZT" << StartMode::kNormal << ""
                                        << ""
                                        << "";
    QTest::newRow("log-on with a blank") << "kvzt " << StartMode::kNormal << ""
                                         << ""
                                         << "";
    QTest::newRow("upload") << "subir_video" << StartMode::kUpload << ""
                            << ""
                            << "";
    // The path stands between the quotes. The caption is its last part and the title is that part
    // without its last extension, so a.b.flv below gives a.b.
    QTest::newRow("quoted path with blanks")
        << "\"/home/ana/Videos/clip one.avi\" convertir" << StartMode::kConverter
        << "/home/ana/Videos/clip one.avi"
        << "clip one.avi"
        << "clip one";
    QTest::newRow("two dots") << "\"/v/a.b.flv\" convertir" << StartMode::kConverter << "/v/a.b.flv"
                              << "a.b.flv"
                              << "a.b";
    // Without a dot the title comes out empty, not as "clip".
    QTest::newRow("no extension") << "\"/v/clip\" convertir" << StartMode::kConverter << "/v/clip"
                                  << "clip"
                                  << "";
    QTest::newRow("convertir alone") << "convertir" << StartMode::kConverter << ""
                                     << ""
                                     << "";
    QTest::newRow("too short for a path") << "\"\" convertir" << StartMode::kConverter << ""
                                          << ""
                                          << "";
    // Eight letters, one fewer than "convertir", so a look at the last nine characters has to
    // allow for a shorter text.
    QTest::newRow("shorter than nine") << "onvertir" << StartMode::kNormal << ""
                                       << ""
                                       << "";
    QTest::newRow("other text") << "hola" << StartMode::kNormal << ""
                                << ""
                                << "";
  }
  void ChoosesTheModeOfTheCommandLine() {
    QFETCH(QString, command_line);
    QFETCH(StartMode, mode);
    QCOMPARE(ChooseStartMode(command_line), mode);
    // The path columns are empty for the other modes, and ConverterStartFor is asked only about
    // texts that chose the converter.
    if (mode != StartMode::kConverter) return;
    const ConverterStart start = ConverterStartFor(command_line);
    QTEST(start.file_path, "file_path");
    QTEST(start.caption, "caption");
    QTEST(start.title, "title");
  }

  void JoinsArgumentsIntoTheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command_line");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one word") << QStringList{"kvzt"} << "kvzt";
    QTest::newRow("already one text")
        << QStringList{"\"/v/a b.avi\" convertir"} << "\"/v/a b.avi\" convertir";
    // A path and "convertir" as two arguments get the quotes that the row above already carries,
    // so both starts give the same text.
    QTest::newRow("path then convertir")
        << QStringList{"/v/a b.avi", "convertir"} << "\"/v/a b.avi\" convertir";
    QTest::newRow("words") << QStringList{"hola", "mundo"} << "hola mundo";
  }
  void JoinsArgumentsIntoTheCommandLine() {
    QFETCH(QStringList, arguments);
    QTEST(CommandLineText(arguments), "command_line");
  }
};

QTEST_GUILESS_MAIN(StartModeTest)
#include "test_start_mode.moc"
