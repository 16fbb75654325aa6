// HttpAnswerDecoder alone: which answers it takes and which it refuses, fed whole and one byte
// at a time (a rule that held only for whole lines would differ between the two).
#include <QTest>

#include "net/http_answer_decoder.h"

namespace {

struct Outcome {
  bool ended = false;
  QByteArray body;
  QString error;
};

Outcome Decode(const QByteArray& answer, qsizetype piece) {
  HttpAnswerDecoder decoder;
  Outcome outcome;
  qsizetype at = 0;
  for (;;) {
    const HttpAnswerDecoder::Event event = decoder.Decode(&outcome.body, 1 << 20);
    if (event == HttpAnswerDecoder::Event::kEnd) {
      outcome.ended = true;
      return outcome;
    }
    if (event == HttpAnswerDecoder::Event::kFailed) {
      outcome.error = decoder.Error();
      return outcome;
    }
    if (event != HttpAnswerDecoder::Event::kNeedInput) continue;
    if (at == answer.size()) {
      outcome.ended = decoder.InputEnded() == HttpAnswerDecoder::Event::kEnd;
      outcome.error = decoder.Error();
      return outcome;
    }
    const qsizetype size = qMin(piece, answer.size() - at);
    decoder.AddInput(QByteArrayView(answer).sliced(at, size));
    at += size;
  }
}

}  // namespace

class HttpAnswerDecoderTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void TakesOrRefuses_data();
  void TakesOrRefuses();
};

void HttpAnswerDecoderTest::TakesOrRefuses_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QByteArray>("body");  // null: refused
  const QByteArray refused;
  const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const QByteArray sized = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhola";

  QTest::newRow("CR LF") << sized << QByteArray("hola");
  QTest::newRow("LF alone") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 4\n\nhola")
                            << QByteArray("hola");
  QTest::newRow("HTTP/1.0, no reason")
      << QByteArray("HTTP/1.0 200\r\nContent-Length: 4\r\n\r\nhola") << QByteArray("hola");
  QTest::newRow("every token character in a name")
      << QByteArray("HTTP/1.1 200 OK\r\n!#$%&'*+-.^_`|~09azAZ: x\r\nContent-Length: 4\r\n\r\nhola")
      << QByteArray("hola");
  QTest::newRow("folded value")
      << QByteArray("HTTP/1.1 200 OK\r\nX-A: 1\r\n 2\r\nContent-Length: 4\r\n\r\nhola")
      << QByteArray("hola");
  // A CR folds the length into the reason: read as a line end or not, it is refused.
  QTest::newRow("bare CR in the status line")
      << QByteArray("HTTP/1.1 200 OK\r\rContent-Length: 4\r\n\r\nholamundo") << refused;
  QTest::newRow("bare CR in a header")
      << QByteArray("HTTP/1.1 200 OK\r\nX-A: 1\rContent-Length: 4\r\n\r\nholamundo") << refused;
  QTest::newRow("bare CR before the answer")
      << QByteArray("\r\rHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhola") << refused;
  QTest::newRow("CR CR LF") << QByteArray("HTTP/1.1 200 OK\r\r\nContent-Length: 4\r\n\r\nhola")
                            << refused;
  QTest::newRow("bare CR in a trailer")
      << QByteArray(chunked + "4\r\nhola\r\n0\r\nX-A: 1\rX-B: 2\r\n\r\n") << refused;

  QTest::newRow("HTTP/1 without a minor")
      << QByteArray("HTTP/1 200 OK\r\nContent-Length: 4\r\n\r\nhola") << refused;
  QTest::newRow("HTTP/11.1") << QByteArray("HTTP/11.1 200 OK\r\nContent-Length: 4\r\n\r\nhola")
                             << refused;
  QTest::newRow("HTTP/a.b") << QByteArray("HTTP/a.b 200 OK\r\nContent-Length: 4\r\n\r\nhola")
                            << refused;
  QTest::newRow("lower-case http")
      << QByteArray("http/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhola") << refused;
  QTest::newRow("two blanks before the status")
      << QByteArray("HTTP/1.1  200 OK\r\nContent-Length: 4\r\n\r\nhola") << refused;

  QTest::newRow("blank before the colon")
      << QByteArray("HTTP/1.1 200 OK\r\nContent-Length : 4\r\n\r\nholamundo") << refused;
  QTest::newRow("blank inside a name")
      << QByteArray("HTTP/1.1 200 OK\r\nContent Length: 4\r\n\r\nholamundo") << refused;
  QTest::newRow("non-token character in a name")
      << QByteArray("HTTP/1.1 200 OK\r\nX(A): 1\r\nContent-Length: 4\r\n\r\nhola") << refused;
  QTest::newRow("byte above 127 in a name")
      << QByteArray("HTTP/1.1 200 OK\r\nX-\xc3\xb1: 1\r\nContent-Length: 4\r\n\r\nhola") << refused;
  QTest::newRow("empty name") << QByteArray(
                                     "HTTP/1.1 200 OK\r\n: 1\r\nContent-Length: 4\r\n\r\nhola")
                              << refused;
  QTest::newRow("no colon") << QByteArray("HTTP/1.1 200 OK\r\nX-A\r\nContent-Length: 4\r\n\r\nhola")
                            << refused;
  QTest::newRow("bad name in an interim answer")
      << QByteArray("HTTP/1.1 100 Continue\r\nX A: 1\r\n\r\n" + sized) << refused;

  QTest::newRow("chunk extensions")
      << QByteArray(chunked + "4;a=1;b ; c = \"x;;y\"\r\nhola\r\n0;z\r\nX-A: 1\r\n\r\n")
      << QByteArray("hola");
  QTest::newRow("blank after a chunk size")
      << QByteArray(chunked + "4 \r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("tab after a chunk size")
      << QByteArray(chunked + "4\t\r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("blank before a chunk extension")
      << QByteArray(chunked + "4 ;a=1\r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("blank before a chunk size")
      << QByteArray(chunked + " 4\r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("blank after the last chunk's size")
      << QByteArray(chunked + "4\r\nhola\r\n0 \r\n\r\n") << refused;
  QTest::newRow("empty extension") << QByteArray(chunked + "4;\r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("extension value without a name")
      << QByteArray(chunked + "4;=1\r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("second extension empty")
      << QByteArray(chunked + "4;a=1;;b\r\nhola\r\n0\r\n\r\n") << refused;
  QTest::newRow("bare CR in a chunk extension")
      << QByteArray(chunked + "4;a=\r1\r\nhola\r\n0\r\n\r\n") << refused;
}

void HttpAnswerDecoderTest::TakesOrRefuses() {
  QFETCH(QByteArray, answer);
  QFETCH(QByteArray, body);
  for (const qsizetype piece : {answer.size(), qsizetype(1)}) {
    const Outcome outcome = Decode(answer, piece);
    if (body.isNull()) {
      QVERIFY2(!outcome.ended, outcome.body.constData());
      QVERIFY2(outcome.error.contains(QStringLiteral("no válida")), qPrintable(outcome.error));
    } else {
      QVERIFY2(outcome.ended, qPrintable(outcome.error));
      QCOMPARE(outcome.body, body);
    }
  }
}

QTEST_GUILESS_MAIN(HttpAnswerDecoderTest)
#include "test_http_answer_decoder.moc"
