#pragma once

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include "common/paths.h"
#include "common/user_prompts.h"

// A private home on a memory file system (saves there cost no disk flush), with AppFolder,
// configuration and data folders inside it, made once per process. Returns its path.
inline const QString& FuzzHome() {
  static const QString home = [] {
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path =
        base + QStringLiteral("/dunmora-fuzz-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(path + QStringLiteral("/app"));
    qputenv("HOME", path.toUtf8());
    qputenv("XDG_CONFIG_HOME", (path + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (path + QStringLiteral("/data")).toUtf8());
    // A named zone (with summer time) spares glibc a look at /etc/localtime per local time.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Madrid");
    QCoreApplication::setOrganizationName(QStringLiteral("dunmora"));
    QCoreApplication::setApplicationName(QStringLiteral("dunmora"));
    SetAppFolder(path + QStringLiteral("/app"));
    return path;
  }();
  return home;
}

// A text of any UTF-16 code units, lone halves of pairs included.
inline QString ConsumeUtf16(FuzzedDataProvider& data, size_t max_units) {
  const std::string bytes = data.ConsumeRandomLengthString(max_units * 2);
  return QString(reinterpret_cast<const QChar*>(bytes.data()), bytes.size() / 2);
}

// Prompts answered from the fuzz input.
class FuzzPrompts : public UserPrompts {
 public:
  explicit FuzzPrompts(FuzzedDataProvider& data) : data_(data) {}
  void Message(const QString&, const QString&, Icon) override {}
  Answer Question(const QString&, const QString&) override {
    return data_.PickValueInArray({Answer::kYes, Answer::kNo, Answer::kCancel});
  }
  QString Input(const QString&, const QString&, const QString&) override {
    return ConsumeUtf16(data_, 40);
  }

 private:
  FuzzedDataProvider& data_;
};

#define FUZZ_CHECK(condition)       \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (false)
