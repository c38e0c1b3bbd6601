#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include "platform/qt/PushButton.h"
#include "tests/platform/qt/WidgetTests.h"

class PushButtonTest : public QObject {
    Q_OBJECT

  private slots:
    // A default button with the focus must not look like one without it (the style's
    // cue alone is the default ring again), whether the focus came by Tab or by a click.
    void showsItsFocusWhateverBroughtIt_data() {
        QTest::addColumn<int>("reason");
        QTest::newRow("Tab") << int(Qt::TabFocusReason);
        QTest::newRow("click") << int(Qt::MouseFocusReason);
    }
    void showsItsFocusWhateverBroughtIt() {
        QFETCH(int, reason);
        QWidget window;
        auto* field = new QLineEdit(&window);
        auto* button = new platform::PushButton(QStringLiteral("Calculate"), &window);
        button->setGeometry(10, 40, 97, 25);
        button->setDefault(true);
        window.resize(200, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        const QImage resting = button->grab().toImage();
        button->setFocus(Qt::FocusReason(reason));
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        QVERIFY(focused != resting);
        field->setFocus();
        QCOMPARE(button->grab().toImage(), resting);
    }
};

int RunPushButtonTests(int argc, char** argv) {
    PushButtonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PushButtonTest.moc"
