// The player's files and texts: confPlayer.dat, the movie address, efecto.xml, the now-playing
// message, the skin list, and the file-type registration read back with xdg-mime.
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "common/paths.h"
#include "player/file_type_registration.h"
#include "player/movie_address.h"
#include "player/now_playing.h"
#include "player/player_session.h"
#include "player/player_settings.h"
#include "player/player_skins.h"
#include "player/playlist.h"
#include "tests/support/test_home.h"

namespace {

// The hex may be split over several adjacent literals, one per record, since the compiler joins
// them before they are converted.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// QVERIFY in a helper returns from the helper only. A failed open marks the test as failed, but
// the caller's loop goes on with its next file.
void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

// A file that can't be opened reads as empty, the same as one with no bytes. Comparing against
// non-empty bytes therefore also proves that the file was written.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list file is compared byte for byte, so the CR LF ends and the blank line after the channel
// tag are part of what is expected.
const QByteArray kHead =
    "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\">\r\n<channel>\r\n\r\n";
const QByteArray kEnd = "</channel></rss>\r\n";

const QString kOwn = QString::fromLatin1(kPlayerDesktopId);
const QString kPackaged = QString::fromLatin1(kPackagedDesktopId);

}  // namespace

// Qt Test runs the slots in the order they are declared, and a slot ending in _data fills the rows
// for the slot of the same name. Several tests write the same efecto.xml, each through its own
// Playlist, so every expected text has to hold whatever an earlier test left there.
class PlayerCoreTest : public QObject {
  Q_OBJECT

 private:
  // One home serves the whole run, so files stay from test to test. A test that needs a file to be
  // absent has to use a name no other test writes.
  TestHome home_;

 private Q_SLOTS:
  // When this fails, Qt Test runs none of the other slots, so they can rely on the home being
  // there.
  void initTestCase() { QVERIFY(home_.isValid()); }

  void SettingsFileHoldsTheExampleBytes() {
    PlayerSettings settings;
    settings.player_top = 1500;
    settings.player_left = 3000;
    settings.playlist_top = 4500;
    settings.playlist_left = 3000;
    settings.skin = QStringLiteral("Mac");
    // The records are in file order: player top, player left, playlist top, playlist left, skin.
    // The second and fourth are the same bytes because both left values are 3000.
    const QByteArray example = Hex("04000080BB44"
                                   "040000803B45"
                                   "040000A08C45"
                                   "040000803B45"
                                   "08000300") +
                               "Mac";
    // Four numbers of 6 bytes make 24, then 4 bytes stand before the text and 3 letters follow:
    // 31.
    QCOMPARE(example.size(), 31);
    // Encoding and decoding are each held against the same fixed bytes, not against each other, so
    // the same mistake made in both would still show.
    QCOMPARE(EncodePlayerSettings(settings), example);
    const PlayerSettings read = DecodePlayerSettings(example);
    QVERIFY(!read.player_minimised);
    QCOMPARE(read.player_top, 1500.0f);
    QCOMPARE(read.player_left, 3000.0f);
    QCOMPARE(read.playlist_top, 4500.0f);
    QCOMPARE(read.playlist_left, 3000.0f);
    QCOMPARE(read.skin, QStringLiteral("Mac"));
  }

  // A minimised player stores the word min where its top would be. The file starts out longer than
  // the new settings, to show that saving writes over the start and does not cut off the rest.
  void MinimisedCloseWritesMinAndKeepsTheTail() {
    const QString path = home_.filePath(QStringLiteral("confPlayer.dat"));
    const QByteArray longer = QByteArray(40, 'x');
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(longer);
    }
    PlayerSettings settings;
    settings.player_minimised = true;
    settings.playlist_top = 15;
    settings.skin = QStringLiteral("Gris");
    QVERIFY(SavePlayerSettings(path, settings));
    const QByteArray bytes = ReadAll(path);
    // Same form as the skin record, 4 bytes and then the letters, so a reader can tell the word
    // from a number by how the record begins.
    QVERIFY(bytes.startsWith(Hex("08000300") + "min"));
    QCOMPARE(bytes.size(), 40);
    // The new settings take 33 bytes: 7 for min (4 + 3), 18 for the three numbers left (3 * 6) and
    // 8 for Gris (4 + 4). The last 7 of the 40 old bytes must still be x.
    QCOMPARE(bytes.mid(7 + 18 + 8), QByteArray(40 - 33, 'x'));
    const PlayerSettings read = LoadPlayerSettings(path);
    QVERIFY(read.player_minimised);
    // The word took the place of the top, so there is no number to read back and it stays 0.
    QCOMPARE(read.player_top, 0.0f);
    QCOMPARE(read.playlist_top, 15.0f);
    // The skin ends after its own four letters; the old bytes behind it do not run into the name.
    QCOMPARE(read.skin, QStringLiteral("Gris"));
  }

  // Loading has a side effect: a missing file is created with no bytes, and the settings come back
  // as zeros and an empty skin. The name differs from the test before, whose confPlayer.dat is
  // still in the home.
  void MissingSettingsFileIsCreatedEmpty() {
    const QString path = home_.filePath(QStringLiteral("confPlayer2.dat"));
    const PlayerSettings read = LoadPlayerSettings(path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(read.player_left, 0.0f);
    QVERIFY(read.skin.isEmpty());
  }

  void MovieAddressCarriesTheFileUnchanged_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    // The key is spelt "tretching" in the address. The whole text is compared, so correcting the
    // spelling on the writing side alone fails every row.
    QTest::newRow("blank") << "/home/ana/Videos/mi video.flv"
                           << "/run/flv_kelvaro?file=/home/ana/Videos/mi%20video.flv"
                              "&controlbar=over&tretching=fill"
                           << "mi video";
    // With no dot in the name there is no ending to cut, and the title is the whole name.
    QTest::newRow("no dot") << "/v/clip"
                            << "/run/flv_kelvaro?file=/v/clip&controlbar=over"
                               "&tretching=fill"
                            << "clip";
    // Backslashes become slashes before the path goes into the address, and the drive's colon
    // stays as it is.
    QTest::newRow("backslashes") << "C:\\Videos\\mi video.flv"
                                 << "/run/flv_kelvaro?file=C:/Videos/mi%20video.flv"
                                    "&controlbar=over&tretching=fill"
                                 << "mi video";
    // Left bare, the & would end the file value early and the # would start a fragment. They are
    // written %26 and %23, the percent sign %25 and the plus %2B, while the slashes stay readable.
    // Only the last ending, .mp4, is cut for the title.
    QTest::newRow("specials") << "/v/a&b #1 100%+.mp4"
                              << "/run/flv_kelvaro?file=/v/a%26b%20%231%20100%25%2B.mp4"
                                 "&controlbar=over&tretching=fill"
                              << "a&b #1 100%+";
  }
  void MovieAddressCarriesTheFileUnchanged() {
    QFETCH(QString, file);
    QFETCH(QString, address);
    // The address is built, then read back below, so a row checks both the exact text and that the
    // path survives the round trip.
    QCOMPARE(SingleFileAddress(QStringLiteral("/run/flv_kelvaro"), file), address);
    QTEST(TitleOf(FileNameOf(file)), "title");
    // Variables come from two places: the query of the address and this separate text. Autostart
    // is only in the text; the playlist test passes none and reads it as false.
    const MovieVariables read = ReadMovieVariables(address, QStringLiteral("autostart=true"));
    // The path comes back with its blanks and signs restored, but a backslash does not return:
    // C:\Videos is read as C:/Videos.
    QCOMPARE(read.file, QString(file).replace(u'\\', u'/'));
    QCOMPARE(read.movie, QStringLiteral("/run/flv_kelvaro"));
    QVERIFY(read.autostart);
    QVERIFY(read.controlbar_over);
    QVERIFY(!read.repeat_list);
    QCOMPARE(read.stretching, QStringLiteral("fill"));
  }

  // Only a playlist address carries repeat and item. The item goes in as text and is read back as
  // a number, and -1 has to survive both ways.
  void PlaylistAddressStartsAtTheEntryAndRepeats() {
    const QString address = PlaylistAddress(QStringLiteral("/run/flv_kelvaro"),
                                            QStringLiteral("/a/efecto.xml"), QStringLiteral("-1"));
    QCOMPARE(address, QStringLiteral("/run/flv_kelvaro?file=/a/efecto.xml&controlbar=over"
                                     "&tretching=fill&repeat=list&item=-1"));
    const MovieVariables read = ReadMovieVariables(address, {});
    QVERIFY(read.repeat_list);
    QCOMPARE(read.item, -1);
    QVERIFY(!read.autostart);
  }

  void MyVideosListsFlvThenMp4ThenMp3() {
    // The folder name holds characters that XML reserves, so the paths are right only if the
    // writer escapes them and the reader undoes it.
    const QString folder = home_.filePath(QStringLiteral("Mis & <videos>"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"b.flv", "a.mp3", "c.mp4", "d.txt"})
      Touch(folder + u'/' + QString::fromLatin1(name));
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")),
                      QStringLiteral("/app/imagen.jpg"));
    playlist.ShowFolder(folder, false);
    // Files are grouped by ending, not sorted by name across the folder: a.mp3 comes last although
    // a is first in the alphabet, and d.txt is left out.
    QCOMPARE(playlist.Names(), (QStringList{"b.flv", "c.mp4", "a.mp3"}));
    const QByteArray escaped = "Mis &amp; &lt;videos&gt;";
    const QByteArray base = home_.path().toUtf8() + '/' + escaped;
    // Only the mp3 gets a thumbnail, having no picture of its own; the two films have the content
    // line alone.
    const QByteArray expected =
        kHead + "<item>\r\n<media:content url=\"" + base + "/b.flv\"/>\r\n</item>\r\n\r\n" +
        "<item>\r\n<media:content url=\"" + base + "/c.mp4\"/>\r\n</item>\r\n\r\n" +
        "<item>\r\n<media:content url=\"" + base + "/a.mp3\"/>\r\n" +
        "<media:thumbnail url=\"/app/imagen.jpg\"/>\r\n</item>\r\n\r\n" + kEnd;
    QCOMPARE(ReadAll(playlist.File()), expected);
    // The component reads the same paths back.
    const QList<PlaylistItem> items = ReadPlaylistFile(expected);
    QCOMPARE(items.size(), 3);
    // The reader returns the plain folder name, with & and < in place of the escaped forms seen in
    // the file.
    QCOMPARE(items[0].url, folder + QStringLiteral("/b.flv"));
    QCOMPARE(items[2].thumbnail, QStringLiteral("/app/imagen.jpg"));
  }

  // With true, ShowFolder lists pictures instead of films, and each entry carries a duration. The
  // quotes in the folder name must be escaped because the url itself stands between double quotes.
  void SlideShowEntriesLastThreeSeconds() {
    const QString folder = home_.filePath(QStringLiteral("fotos \"1\""));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"x.png", "y.jpg", "z.gif"})
      Touch(folder + u'/' + QString::fromLatin1(name));
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")), QStringLiteral("/i.jpg"));
    playlist.ShowFolder(folder, true);
    // The endings go jpg, png, gif. By name alone x.png would come before y.jpg.
    QCOMPARE(playlist.Names(), (QStringList{"y.jpg", "x.png", "z.gif"}));
    const QByteArray base = home_.path().toUtf8() + "/fotos &quot;1&quot;";
    QByteArray expected = kHead;
    for (const char* name : {"y.jpg", "x.png", "z.gif"}) {
      expected += "<item>\r\n<media:content url=\"" + base + '/' + name +
                  "\" duration=\"3\"/>\r\n</item>\r\n\r\n";
    }
    QCOMPARE(ReadAll(playlist.File()), expected + kEnd);
    QCOMPARE(ReadPlaylistFile(expected + kEnd).first().duration_s, 3);
  }

  void EmptyOrCancelledFolderListsNothing() {
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")), QStringLiteral("/i.jpg"));
    // An empty folder name stands for a cancelled choice. The file is still rewritten, as a head
    // and an end with no items, so a list from an earlier folder does not stay in it.
    playlist.ShowFolder(QString(), false);
    QVERIFY(playlist.Entries().isEmpty());
    QCOMPARE(ReadAll(playlist.File()), kHead + kEnd);
  }

  void DropsAddOnlyLowerCaseMediaAfterTheOldEntries() {
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")), QStringLiteral("/i.jpg"));
    playlist.AddDropped({"/m/uno.mp4"});
    // Entries are chosen by the ending of the name alone; the test creates none of these files.
    // FLV in capitals and the name without an ending are passed over, the repeated x.flv is kept
    // twice, and the new names go after uno.mp4 from the first drop.
    playlist.AddDropped({"/m/x.FLV", "/m/x.flv", "/m/x.flv", "/m/canción.mp3", "/m/sin"});
    QCOMPARE(playlist.Names(), (QStringList{"uno.mp4", "x.flv", "x.flv", "canción.mp3"}));
    const QByteArray bytes = ReadAll(playlist.File());
    QVERIFY(bytes.contains(QStringLiteral("/m/canción.mp3\"/>\r\n<media:thumbnail").toUtf8()));
    // Of the four entries only the mp3 has a thumbnail.
    QCOMPARE(bytes.count("<media:thumbnail"), 1);
  }

  void NowPlayingMessageIsTheOldText() {
    const QString withdraw = NowPlayingText({}, {}, {}, {}, QStringLiteral("{0} - {1}"), false);
    // Each \\0 in the source is two characters, a backslash and a zero, not a null. Only the
    // QChar(0) at the end is a real one. The 0 after Music is the flag for nothing shown, and the
    // four empty fields leave five separators in a row.
    QCOMPARE(withdraw, QStringLiteral("\\0Music\\00\\0{0} - {1}\\0\\0\\0\\0\\0") + QChar(0));
    // The text has 32 characters: 12 up to the format, 9 for "{0} - {1}", 10 for the five
    // separators and 1 null. At two bytes each that makes 64, and the null gives the two zero
    // bytes checked next.
    QCOMPARE(NowPlayingBytes(withdraw).size(), 64);
    QVERIFY(NowPlayingBytes(withdraw).endsWith(QByteArray(2, '\0')));
    const QString shown =
        NowPlayingText(QStringLiteral("clip"), QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"),
                       {}, QStringLiteral("{0} - {1}"), true);
    QVERIFY(shown.startsWith(QStringLiteral("\\0Music\\01\\0")));
    // Title, artist and album follow the format in the order they are passed; the empty fourth
    // field leaves two separators side by side.
    QCOMPARE(shown, QStringLiteral("\\0Music\\01\\0{0} - {1}\\0clip\\0Kelvaro\\0Kelvaro\\0\\0") +
                        QChar(0));
  }

  void CaptionsReturnOnThe181stTick() {
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")), QStringLiteral("/i.jpg"));
    PlayerSession session(QStringLiteral("/run/flv_kelvaro"), playlist);
    QSignalSpy captions(&session, &PlayerSession::CaptionsChanged);
    QSignalSpy now_playing(&session, &PlayerSession::NowPlaying);
    QSignalSpy movie(&session, &PlayerSession::MovieRequested);
    session.Play(QStringLiteral("/v/mi video.flv"), PlayKind::kSingleFile);
    // takeFirst also removes the report, so the spies are empty again and the checks below see
    // only what the ticks cause.
    QCOMPARE(captions.takeFirst().at(0).toString(), QStringLiteral("mi video"));
    QCOMPARE(now_playing.takeFirst().at(1).toBool(), true);
    QCOMPARE(movie.first().at(1).toString(), QStringLiteral("autostart=true"));
    QVERIFY(session.NowPlayingTimerActive());
    // Ticks are given by hand. No event loop runs in between, so the count is exact: 180 change
    // nothing and the next one ends the display.
    for (int tick = 1; tick <= 180; ++tick) session.Tick();
    QVERIFY(captions.isEmpty());
    session.Tick();
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.first().at(0).toString(), QStringLiteral("Kelvaro"));
    QCOMPARE(captions.first().at(1).toString(), QStringLiteral("Lista de Reproducción"));
    // The same signal withdraws the message, now with false. The timer stops with it, so the
    // captions are put back once per play.
    QCOMPARE(now_playing.takeFirst().at(1).toBool(), false);
    QVERIFY(!session.NowPlayingTimerActive());
  }

  // An empty message is refused and emits nothing, which is why the first recorded movie is b.flv.
  // A path loses its blank at the end. A lone blank is accepted and becomes an empty file name:
  // the window still comes forward, and the address has nothing after file=.
  void SecondStartDropsTheBlankAndPlaysTheRest() {
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")), QStringLiteral("/i.jpg"));
    PlayerSession session(QStringLiteral("/run/flv_kelvaro"), playlist);
    QSignalSpy movie(&session, &PlayerSession::MovieRequested);
    QSignalSpy front(&session, &PlayerSession::BringToFront);
    QVERIFY(!session.ReceiveSecondStart(QString()));
    QVERIFY(session.ReceiveSecondStart(QStringLiteral("/v/b.flv ")));
    QVERIFY(session.ReceiveSecondStart(QStringLiteral(" ")));
    QCOMPARE(front.size(), 2);
    QCOMPARE(ReadMovieVariables(movie[0].at(0).toString(), {}).file, QStringLiteral("/v/b.flv"));
    QCOMPARE(movie[1].at(0).toString(),
             QStringLiteral("/run/flv_kelvaro?file=&controlbar=over&tretching=fill"));
  }

  void PlaylistPlayIsTitledByItsEntry() {
    Playlist playlist(home_.filePath(QStringLiteral("efecto.xml")), QStringLiteral("/i.jpg"));
    playlist.AddDropped({"/m/uno.mp4", "/m/dos.flv"});
    PlayerSession session(QStringLiteral("/run/flv_kelvaro"), playlist);
    QSignalSpy captions(&session, &PlayerSession::CaptionsChanged);
    // Entries count from 0, so 1 is dos.flv. The item has to be set before Play, which takes the
    // caption from it.
    session.SetPlaylistItem(1);
    session.Play(playlist.File(), PlayKind::kPlaylist);
    QCOMPARE(captions.first().at(0).toString(), QStringLiteral("dos"));
    // The list moving on renames the play; the entry it started with and a single file do not.
    QSignalSpy entries(&session, &PlayerSession::EntryChanged);
    session.EntryStarted(1, QStringLiteral("/m/dos.flv"));
    // The count is still 1: the report of the entry the play began with adds no second caption.
    QCOMPARE(captions.size(), 1);
    session.EntryStarted(0, QStringLiteral("/m/uno.mp4"));
    QCOMPARE(captions.last().at(0).toString(), QStringLiteral("uno"));
    QCOMPARE(entries.size(), 1);
    session.Play(QStringLiteral("/m/tres.flv"), PlayKind::kSingleFile);
    session.EntryStarted(0, QStringLiteral("/m/tres.flv"));
    // While a single file plays, a started entry is not taken as the list moving on, so no
    // EntryChanged is added.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(captions.last().at(0).toString(), QStringLiteral("tres"));
    // With -1 no entry is named yet, so the play starts with an empty title.
    session.SetPlaylistItem(-1);
    session.Play(playlist.File(), PlayKind::kPlaylist);
    QCOMPARE(captions.last().at(0).toString(), QString());
  }

  void SkinListComesFromTheSkinFiles() {
    const QString app = home_.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(app + QStringLiteral("/skin")));
    for (const char* name : {"Blue.skn", "Mac.skn", "Propio.skn", "Zippo.skn"})
      Touch(app + QStringLiteral("/skin/") + QString::fromLatin1(name));
    QCOMPARE(KnownSkinNames().size(), 40);
    // Normal is listed first and needs no file. Known skins follow under their shown names, Azul
    // for Blue.skn, and only when their file exists. A file that is not among the known names
    // comes last under its own name, which puts Propio after Zippo.
    QCOMPARE(AvailableSkinNames(app), (QStringList{"Normal", "Azul", "Mac", "Zippo", "Propio"}));
    QCOMPARE(SkinFileOf(app, QStringLiteral("Azul")), app + QStringLiteral("/skin/Blue.skn"));
    QCOMPARE(SkinFileOf(app, QStringLiteral("Normal")), QString());
    QCOMPARE(SkinFileOf(app, QStringLiteral("Gris")), QString());
    // Joined to the folder, this name would lead to the Mac.skn that exists, so the empty result
    // shows the name itself is turned down, not that a file was missing.
    QCOMPARE(SkinFileOf(app, QStringLiteral("../skin/Mac")), QString());
  }

  void MimeAppsKeepsOtherLinesAndPutsThePlayerFirst_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("dropped");
    // From nothing, both sections are written, each with the player as its only entry.
    QTest::newRow("no file") << QByteArray()
                             << QByteArray(
                                    "[Default Applications]\nvideo/x-flv=flaviora.desktop;\n"
                                    "[Added Associations]\nvideo/x-flv=flaviora.desktop;\n")
                             << kOwn << QString();
    // The player goes to the front of each list and the others keep their order. In the second
    // section it was already last; it is moved, not listed twice. The comment, the text/plain line
    // and the blank line stay where they were.
    QTest::newRow("others kept")
        << QByteArray(
               "# mine\n[Default Applications]\nvideo/x-flv=vlc.desktop;mpv.desktop;\n"
               "text/plain=gedit.desktop\n\n[Added Associations]\nvideo/x-flv=mpv.desktop;"
               "flaviora.desktop;\n")
        << QByteArray(
               "# mine\n[Default Applications]\nvideo/x-flv=flaviora.desktop;vlc.desktop;"
               "mpv.desktop;\ntext/plain=gedit.desktop\n\n[Added Associations]\n"
               "video/x-flv=flaviora.desktop;mpv.desktop;\n")
        << kOwn << QString();
    // New lines take the line end the file already uses. The type goes after the section's last
    // entry, before the blank line, and the unfinished k=v gets its line end before the missing
    // section is added.
    QTest::newRow("section without the type, CR LF")
        << QByteArray("[Default Applications]\r\ntext/plain=gedit.desktop\r\n\r\n[Other]\r\nk=v")
        << QByteArray(
               "[Default Applications]\r\ntext/plain=gedit.desktop\r\n"
               "video/x-flv=flaviora.desktop;\r\n\r\n[Other]\r\nk=v\r\n"
               "[Added Associations]\r\nvideo/x-flv=flaviora.desktop;\r\n")
        << kOwn << QString();
    // The second list has no closing semicolon and must come back without one: text that is
    // already right is not tidied. Byte-equal output lets the caller see there is nothing to
    // write.
    const QByteArray done =
        "[Default Applications]\nvideo/x-flv=flaviora.desktop;vlc.desktop;\n"
        "[Added Associations]\nvideo/x-flv=flaviora.desktop\n";
    QTest::newRow("already the default") << done << done << kOwn << QString();
    // The package's entry takes the place of the user's copy, which leaves both lists.
    QTest::newRow("package replaces the copy")
        << QByteArray(
               "[Default Applications]\nvideo/x-flv=flaviora.desktop;vlc.desktop;\n"
               "[Added Associations]\nvideo/x-flv=vlc.desktop;flaviora.desktop\n")
        << QByteArray(
               "[Default Applications]\nvideo/x-flv=io.dunmora.Flaviora.desktop;vlc.desktop;\n"
               "[Added Associations]\nvideo/x-flv=io.dunmora.Flaviora.desktop;vlc.desktop;\n")
        << kPackaged << kOwn;
    // Being first already is not enough to leave the file alone here, since the user's copy behind
    // it still has to go.
    QTest::newRow("package first, the copy after it")
        << QByteArray(
               "[Default Applications]\nvideo/x-flv=io.dunmora.Flaviora.desktop;flaviora.desktop;"
               "\n[Added Associations]\nvideo/x-flv=io.dunmora.Flaviora.desktop;\n")
        << QByteArray(
               "[Default Applications]\nvideo/x-flv=io.dunmora.Flaviora.desktop;\n"
               "[Added Associations]\nvideo/x-flv=io.dunmora.Flaviora.desktop;\n")
        << kPackaged << kOwn;
  }
  void MimeAppsKeepsOtherLinesAndPutsThePlayerFirst() {
    QFETCH(QByteArray, before);
    QFETCH(QString, id);
    QFETCH(QString, dropped);
    QTEST(MimeAppsWithDefault(before, QStringLiteral("video/x-flv"), id, dropped), "after");
  }

  // Registers the test program itself, then asks xdg-mime, so the result is judged by the
  // desktop's own tool and not by the code that wrote the files. The second call must leave the
  // file's time as it was; the pause before it makes a rewrite show as a later time.
  void RegistrationMakesThePlayerTheDefaultForFlv() {
    const QString program = QCoreApplication::applicationFilePath();
    RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"), program,
                     QStringLiteral("/app/flaviora.png"));
    const QByteArray entry =
        ReadAll(UserApplicationsFolder() + QStringLiteral("/flaviora.desktop"));
    QVERIFY(entry.contains("Name=Brisol: Reproductor de FLV\n"));
    QVERIFY(entry.contains("Exec=" + program.toUtf8() + " %f\n"));
    QVERIFY(entry.contains("Icon=/app/flaviora.png\n"));
    QVERIFY(entry.contains("MimeType=video/x-flv;\n"));
    const QDateTime written = QFileInfo(UserMimeAppsFile()).lastModified();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {"query", "default", "video/x-flv"});
    QVERIFY(query.waitForFinished());
    QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("flaviora.desktop"));
    // Nothing is written when the player is the default already.
    QThread::msleep(20);
    RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"), program,
                     QStringLiteral("/app/flaviora.png"));
    QCOMPARE(QFileInfo(UserMimeAppsFile()).lastModified(), written);
  }

  // With the package's entry in a system folder, that entry is the default and the user's
  // copy written before is gone; a copy in the user's own folder is no package's.
  void RegistrationUsesThePackagedEntry() {
    const QString program = QCoreApplication::applicationFilePath();
    // Registered without a package first, so that there is a copy and a default for the later call
    // to replace.
    RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"), program, QString());
    const QString copy = UserApplicationsFolder() + u'/' + kOwn;
    QVERIFY(QFile::exists(copy));
    // A file with the package's id in the user's own folder, which must not be taken for an
    // installed package.
    QVERIFY(QFile::copy(copy, UserApplicationsFolder() + u'/' + kPackaged));
    const QByteArray data_dirs = qgetenv("XDG_DATA_DIRS");
    const QString system = home_.filePath(QStringLiteral("usr/share"));
    QVERIFY(QDir().mkpath(system + QStringLiteral("/applications")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
    // The system folder exists but holds no entry yet, so the result is empty in spite of the file
    // in the user's folder.
    QCOMPARE(PackagedDesktopEntry(), QString());
    const QString packaged = system + QStringLiteral("/applications/") + kPackaged;
    QFile entry(packaged);
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Flaviora\nExec=flaviora %f\n"
        "MimeType=video/x-flv;\n");
    // Closed before anything looks for it, so the bytes are on disk for both the search and
    // xdg-mime.
    entry.close();
    // With the user's file of the same name gone, the answers below can come only from the system
    // folder.
    QVERIFY(QFile::remove(UserApplicationsFolder() + u'/' + kPackaged));
    QCOMPARE(PackagedDesktopEntry(), packaged);
    RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"), program, QString(),
                     kPackaged);
    QVERIFY(!QFile::exists(copy));
    // The id right after the equals sign is the first of a list, so the user's copy leads none.
    QVERIFY(!ReadAll(UserMimeAppsFile()).contains("=" + kOwn.toUtf8()));
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {"query", "default", "video/x-flv"});
    QVERIFY(query.waitForFinished());
    QCOMPARE(query.readAllStandardOutput().trimmed(), kPackaged.toUtf8());
    // The variable belongs to the whole process; it is put back so that later tests search the
    // folders they started with.
    qputenv("XDG_DATA_DIRS", data_dirs);
  }

  void DesktopEntryQuotesAProgramPathWithBlanks() {
    const QByteArray entry =
        DesktopEntryBytes(QStringLiteral("x"), QStringLiteral("/opt/mi \"app\"/flaviora"),
                          QString(), QStringLiteral("video/x-flv"));
    // The quotes go round the path only, and those inside it get a backslash. The %f stays
    // outside, as a separate argument for the file.
    QVERIFY(entry.contains("Exec=\"/opt/mi \\\"app\\\"/flaviora\" %f\n"));
  }
};

// Runs with a QCoreApplication and no display. The registration tests need that object, since
// applicationFilePath asks it for the program's path.
QTEST_GUILESS_MAIN(PlayerCoreTest)
#include "test_player_core.moc"
