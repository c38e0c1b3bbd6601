/*
 * Checks how errors reach the user: the title taken from the program's path, the full stop put
 * after a message, and the handler wrapper that turns exceptions into messages. A presenter
 * installed for the whole run records captions and texts in two lists, which the tests then
 * compare. The lists are emptied before each test, and the earlier presenter is put back at the
 * end.
 */
#include <QtTest>

#include "platform/Exceptions.h"
#include "platform/qt/ErrorDisplay.h"
#include "tests/platform/qt/WidgetTests.h"

class ErrorDisplayTest : public QObject {
    Q_OBJECT

  private:
    QStringList shown;
    QStringList captions;
    platform::ErrorPresenter previous;

  private slots:
    void initTestCase() {
        previous = platform::SetErrorPresenter([this](const QString& caption, const QString& text) {
            captions << caption;
            shown << text;
        });
    }
    // The recording presenter captures this, so it must be taken out before the test object is
    // destroyed.
    void cleanupTestCase() { platform::SetErrorPresenter(previous); }
    // Qt Test calls this before each data row too, so comparing with a one-element list also shows
    // that the row produced exactly one message.
    void init() {
        shown.clear();
        captions.clear();
    }

    void titleFromTheProgramFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/quadint"
                               << "quadint";
        QTest::newRow("first kept, rest lowered") << "/opt/QuadInt"
                                                  << "Quadint";
        QTest::newRow("cut at the first full stop") << "bin/QUADINT.v2.exe"
                                                    << "Quadint";
        // The first letter is kept as it is, not raised to a capital.
        QTest::newRow("one letter") << "q"
                                    << "q";
    }
    void titleFromTheProgramFile() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(platform::TitleFromProgramPath(path), title);
    }

    // A full stop after a last character above "." (0x2E); none after a space, a full
    // stop or anything else up to it. Windows-1250 text arrives as UTF-8.
    void fullStopRule_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << QByteArray("'abc' is not a valid integer value")
                                << "'abc' is not a valid integer value.";
        QTest::newRow("engine's ending")
            << QByteArray("Lokalizacja: 4 znak. ") << "Lokalizacja: 4 znak. ";
        QTest::newRow("full stop") << QByteArray("Done.") << "Done.";
        QTest::newRow("minus, 0x2D") << QByteArray("x -") << "x -";
        QTest::newRow("slash, 0x2F") << QByteArray("x /") << "x /.";
        QTest::newRow("empty") << QByteArray("") << "";
        // 0xB3 and 0xB9 are U+0142 and U+0105 in Windows-1250. The literal is split because
        // "\xB9d" would be read as one longer hexadecimal escape.
        QTest::newRow("Windows-1250") << QByteArray(
                                             "B\xB3\xB9"
                                             "d")
                                      << "B\u0142\u0105d.";
    }
    void fullStopRule() {
        QFETCH(QByteArray, message);
        QFETCH(QString, text);
        platform::ShowError(message.toStdString());
        QCOMPARE(shown, QStringList{text});
        QCOMPARE(captions, QStringList{platform::ApplicationTitle()});
    }

    void handlersHandTheirErrorsOn() {
        platform::RunHandler([] {});
        QVERIFY(shown.isEmpty());
        // RunHandler has to swallow each exception, or the next line would not be reached. An int
        // carries no message, so it gets the general text.
        platform::RunHandler([] { throw platform::EOverflow(); });
        platform::RunHandler([] { throw 42; });
        QCOMPARE(shown, QStringList({"Floating point overflow.", "Unknown error."}));
    }
};

int RunErrorDisplayTests(int argc, char** argv) {
    ErrorDisplayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorDisplayTest.moc"
