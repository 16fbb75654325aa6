#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/host_settings.h"
#include "common/paths.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_home.h"

namespace {

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class HostSettingsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(home_.isValid()); }

  void init() {
    app_.reset(new QTemporaryDir);
    QVERIFY(app_->isValid());
    SetAppFolder(app_->path());
  }

  void BuiltInDefaults_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("host") << "hosts"
                          << "YoutubeHost"
                          << "http://www.youtube.com";
    QTest::newRow("text with blanks at its ends") << "hosts"
                                                  << "JojTitleSuffix"
                                                  << " | Video JOJ";
    QTest::newRow("domain, key in other case") << "DOMAINS"
                                               << "YouTube"
                                               << "youtube.com";
    QTest::newRow("notice page") << "services"
                                 << "InstallNoticePage"
                                 << "http://www.kelvaro.example/kelvaro/youtube/prog.html";
    QTest::newRow("missing key") << "hosts"
                                 << "NoSuchHost" << QString();
    QTest::newRow("missing section") << "nowhere"
                                     << "YoutubeHost" << QString();
  }
  void BuiltInDefaults() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(HostSetting(section, key), value);
  }

  // Every key the program asks for has a built-in value, so a bare AppFolder still works.
  void EverySiteHasADomain() {
    for (const char* site : {"youtube", "dailymotion", "tutv", "yahoo", "joj", "xvideos", "youporn",
                             "220ro", "blastro", "megavideo", "myspace", "elbutanero", "goear",
                             "vxv", "libero", "terra", "dalealplay", "mp3tube", "lastfm"}) {
      QVERIFY2(!HostSetting(QStringLiteral("domains"), QLatin1String(site)).isEmpty(), site);
    }
  }

  void AppFolderFileOverBuiltIn() {
    WriteAll(app_->filePath(QStringLiteral("sites.ini")),
             "[hosts]\nYoutubeHost=http://127.0.0.1:8080\nGoearHost=\n");
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("YoutubeHost")),
             QStringLiteral("http://127.0.0.1:8080"));
    // Present but empty is a value of its own.
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("GoearHost")), QString());
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("DailymotionHost")),
             QStringLiteral("http://www.dailymotion.com"));
  }

  // The user's file overrides key by key, whether AppFolder is writable or not (here the
  // read-only built-in resource folder); a sites.ini in the writable data folder is no
  // override.
  void OverrideKeyByKey_data() {
    QTest::addColumn<QString>("app_folder");
    QTest::newRow("writable AppFolder") << QString();
    QTest::newRow("read-only AppFolder") << ":";
  }
  void OverrideKeyByKey() {
    QFETCH(QString, app_folder);
    if (!app_folder.isEmpty()) SetAppFolder(app_folder);
    QVERIFY(HostSettingsOverrideFile().startsWith(home_.filePath("config")));
    QVERIFY(WriteHostSettingsOverride(
        "[hosts]\nYoutubeHost=http://127.0.0.1:9\n[services]\nSupportEmail=a@127.0.0.1\n"));
    WriteAll(WritableFile(QStringLiteral("sites.ini")),
             "[hosts]\nYoutubeHost=http://127.0.0.1:7\nTutvHost=http://127.0.0.1:7\n");
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("YoutubeHost")),
             QStringLiteral("http://127.0.0.1:9"));
    QCOMPARE(HostSetting(QStringLiteral("services"), QStringLiteral("SupportEmail")),
             QStringLiteral("a@127.0.0.1"));
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("YoutubeWatchHost")),
             QStringLiteral("http://es.youtube.com"));
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("TutvHost")),
             app_folder.isEmpty() ? QStringLiteral("http://127.0.0.1:7")
                                  : QStringLiteral("http://www.tu.tv"));
    QVERIFY(QFile::remove(WritableFile(QStringLiteral("sites.ini"))));
    QVERIFY(QFile::remove(HostSettingsOverrideFile()));
  }

  // The client identifier and developer key come from the user's file alone: a value laid
  // into the program's folder by a build is not used.
  void SecretsOnlyFromTheUsersFile() {
    const QString id = QStringLiteral("UploadClientId");
    const QString key = QStringLiteral("uploaddeveloperkey");
    WriteAll(app_->filePath(QStringLiteral("sites.ini")),
             "[services]\nUploadClientId=from-build\nUploadDeveloperKey=from-build\n"
             "SupportEmail=b@127.0.0.1\n");
    QCOMPARE(HostSetting(QStringLiteral("services"), id), QString());
    QCOMPARE(HostSetting(QStringLiteral("SERVICES"), key), QString());
    QCOMPARE(HostSetting(QStringLiteral("services"), QStringLiteral("SupportEmail")),
             QStringLiteral("b@127.0.0.1"));
    QVERIFY(WriteHostSettingsOverride("[services]\nUploadClientId=mine\nUploadDeveloperKey=k1\n"));
    QCOMPARE(HostSetting(QStringLiteral("services"), id), QStringLiteral("mine"));
    QCOMPARE(HostSetting(QStringLiteral("services"), key), QStringLiteral("k1"));
    QVERIFY(QFile::remove(HostSettingsOverrideFile()));
  }

  // The OAuth client is the user's own as well, whatever a build lays into the program's folder.
  void OAuthClientOnlyFromTheUsersFile_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("client id") << QStringLiteral("OAuthClientId");
    QTest::newRow("client secret, any case") << QStringLiteral("oauthclientsecret");
  }
  void OAuthClientOnlyFromTheUsersFile() {
    QFETCH(QString, key);
    WriteAll(app_->filePath(QStringLiteral("sites.ini")),
             "[services]\n" + key.toLatin1() + "=from-build\n");
    QCOMPARE(HostSetting(QStringLiteral("services"), key), QString());
    QVERIFY(WriteHostSettingsOverride("[services]\n" + key.toLatin1() + "=mine\n"));
    QCOMPARE(HostSetting(QStringLiteral("services"), key), QStringLiteral("mine"));
    QVERIFY(QFile::remove(HostSettingsOverrideFile()));
  }

  // The service of today is the default of its addresses, and its category ids come with them.
  void TodaysServiceByDefault() {
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("UploadResumableAddress")),
             QStringLiteral("https://www.googleapis.com/upload/youtube/v3/videos"));
    QCOMPARE(HostSetting(QStringLiteral("hosts"), QStringLiteral("OAuthTokenAddress")),
             QStringLiteral("https://oauth2.googleapis.com/token"));
    QCOMPARE(HostSetting(QStringLiteral("categories"), QStringLiteral("Music")),
             QStringLiteral("10"));
    QCOMPARE(HostSetting(QStringLiteral("categories"), QStringLiteral("Tech")),
             QStringLiteral("28"));
  }

 private:
  TestHome home_;
  std::unique_ptr<QTemporaryDir> app_;
};

QTEST_GUILESS_MAIN(HostSettingsTest)
#include "test_host_settings.moc"
