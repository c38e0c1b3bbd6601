// The built quadint program's command line: --help and --version answer without a
// display, anything else is refused in one line with status 2.
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs quadint with no display at all, so that only what needs none can succeed.
Run RunQuadint(const QStringList& arguments, const QString& outputFile = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(QUADINT_PATH), arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace

class ProgramOptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void versionAndHelp_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::newRow("--version") << QStringList{"--version"} << false;
        QTest::newRow("--help") << QStringList{"--help"} << true;
        QTest::newRow("-h") << QStringList{"-h"} << true;
        QTest::newRow("help wins") << QStringList{"--version", "--help"} << true;
    }
    void versionAndHelp() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, help);
        const Run run = RunQuadint(arguments);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        if (!help) {
            QCOMPARE(run.out, QStringLiteral("quadint " QUADINT_VERSION "\n"));
            return;
        }
        QVERIFY(run.out.startsWith("Usage: quadint [--help | --version]\n"));
        // What the window computes, its fields and keys, the region rules, the options.
        for (const char* part :
             {"double integral", "trapezoidal rule", "80-bit", "X, Y count", "Point 1 to 4",
              "Enter calculates", "Esc quits", "spin button", "non-convex B", "refused",
              "--version", "Exit status", "Ctrl+Shift+C", "F2"})
            QVERIFY2(run.out.contains(part), part);
    }

    void wrongCommandLineIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString tail = " (try 'quadint --help')\n";
        QTest::newRow("unknown option")
            << QStringList{"--frob"} << "quadint: unknown option '--frob'" + tail;
        QTest::newRow("Qt's option") << QStringList{"-platform", "offscreen"}
                                     << "quadint: unknown option '-platform'" + tail;
        QTest::newRow("an argument")
            << QStringList{"x*x"} << "quadint: unexpected argument 'x*x'" + tail;
        QTest::newRow("empty") << QStringList{""} << "quadint: unexpected argument ''" + tail;
        // Every argument is checked, also after --help.
        QTest::newRow("after --help")
            << QStringList{"--help", "--hlep"} << "quadint: unknown option '--hlep'" + tail;
        // Still one line: control characters escaped, a long argument cut short.
        QTest::newRow("line break")
            << QStringList{"a\nb\tc"} << "quadint: unexpected argument 'a\\x0Ab\\x09c'" + tail;
        QTest::newRow("long") << QStringList{"--" + QString(10000, 'x')}
                              << "quadint: unknown option '--" + QString(58, 'x') + "...'" + tail;
    }
    void wrongCommandLineIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = RunQuadint(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, message);
    }

    // Without a display the window is not even tried: one line, status 1.
    void noDisplay() {
        const Run run = RunQuadint({});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 QString("quadint: cannot open a window: no display (DISPLAY is not set)\n"));
    }

    // A help nobody could write is a failure, not a silent success.
    void fullOutput() {
        const Run run = RunQuadint({"--help"}, "/dev/full");
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QString("quadint: cannot write to standard output\n"));
    }
};

QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "ProgramOptionsTest.moc"
