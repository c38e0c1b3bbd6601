/*
 * Checks a spin button tied to a line edit. The position is written into the field, a step starts
 * from the number the field shows, and the changing signal is emitted first and may forbid the
 * step. Each test or data row builds its own Spin, then drives it through Step(), mouse clicks or
 * keys sent to the field.
 */
#include <QLineEdit>
#include <QtTest>

#include "platform/qt/UpDown.h"
#include "tests/platform/qt/WidgetTests.h"

class UpDownTest : public QObject {
    Q_OBJECT

  private:
    // A field with its spin button as the window has them: 1..32000, at 10.
    struct Spin {
        // Owns the field and the spin button as their Qt parent, so the plain pointers need no
        // delete. It must stay the first member, because the initialisers of the other two use it.
        QWidget parent;
        QLineEdit* field = new QLineEdit(&parent);
        platform::UpDown* upDown = new platform::UpDown(&parent);
        Spin() {
            upDown->setMinimum(1);
            upDown->setMaximum(32000);
            upDown->setPosition(10);
            // The position is set before the field is associated, so the 10 has to reach the field
            // without another setPosition.
            upDown->setAssociate(field);
            upDown->resize(10, 21);
        }
    };

  private slots:
    void writesItsPositionIntoTheField() {
        Spin spin;
        QCOMPARE(spin.field->text(), QString("10"));
        // 0 lies below the minimum, so both position and field end at 1.
        spin.upDown->setPosition(0);
        QCOMPARE(spin.field->text(), QString("1"));
    }

    void stepsFromTheNumberShown_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("stepped");
        QTest::newRow("up") << "10" << 1 << "11";
        QTest::newRow("down") << "10" << -1 << "9";
        QTest::newRow("typed number") << "15" << 1 << "16";
        QTest::newRow("no thousands separator") << "9999" << 1 << "10000";
        QTest::newRow("no wrap at the top") << "32000" << 1 << "32000";
        QTest::newRow("no wrap at the bottom") << "1" << -1 << "1";
        // The number shown is brought into the range before the step: 40000 becomes 32000, then
        // 31999. Stepping first would give 39999, and so 32000.
        QTest::newRow("beyond the top") << "40000" << -1 << "31999";
        // Not a number: from the position last set.
        QTest::newRow("not a number") << "abc" << 1 << "11";
        QTest::newRow("empty") << "" << -1 << "9";
    }
    void stepsFromTheNumberShown() {
        QFETCH(QString, shown);
        QFETCH(int, delta);
        QFETCH(QString, stepped);
        Spin spin;
        spin.field->setText(shown);
        spin.upDown->Step(delta);
        QCOMPARE(spin.field->text(), stepped);
        QCOMPARE(spin.upDown->position(), stepped.toInt());
    }

    void asksBeforeItChanges() {
        Spin spin;
        QStringList seen;
        bool allow = true;
        // Noting the field's text inside the handler shows that the signal comes before the
        // change. The answer goes back through the reference.
        connect(spin.upDown, &platform::UpDown::changing, spin.upDown, [&](bool& allowChange) {
            seen << spin.field->text();
            allowChange = allow;
        });
        spin.upDown->Step(1);
        QCOMPARE(seen, QStringList{"10"});
        QCOMPARE(spin.field->text(), QString("11"));
        // A forbidden step still asks, so "11" is noted, but the field keeps its number.
        allow = false;
        spin.upDown->Step(1);
        QCOMPARE(seen, QStringList({"10", "11"}));
        QCOMPARE(spin.field->text(), QString("11"));
        // Asked at the limits too, where the count then stays.
        allow = true;
        spin.field->setText("32000");
        spin.upDown->Step(1);
        QCOMPARE(seen.size(), 3);
    }

    void arrowsAndKeysStep_data() {
        QTest::addColumn<int>("key");  // 0: a click on the upper arrow, -1: the lower
        QTest::addColumn<QString>("stepped");
        QTest::newRow("upper arrow") << 0 << "11";
        QTest::newRow("lower arrow") << -1 << "9";
        QTest::newRow("Up key") << int(Qt::Key_Up) << "11";
        QTest::newRow("Down key") << int(Qt::Key_Down) << "9";
    }
    void arrowsAndKeysStep() {
        QFETCH(int, key);
        QFETCH(QString, stepped);
        Spin spin;
        int asked = 0;
        connect(spin.upDown, &platform::UpDown::changing, spin.upDown, [&](bool&) { ++asked; });
        // Key codes are positive, which leaves 0 and -1 free for the arrows. Keys go to the field,
        // so the spin button has to react to them there. In its height of 21, y = 2 falls on the
        // upper arrow and y = 18 on the lower.
        if (key > 0)
            QTest::keyClick(spin.field, Qt::Key(key));
        else
            QTest::mouseClick(spin.upDown, Qt::LeftButton, {}, QPoint(5, key == 0 ? 2 : 18));
        QCOMPARE(spin.field->text(), stepped);
        // A press and its release together make one step, not two.
        QCOMPARE(asked, 1);
    }

    void otherKeysReachTheField() {
        Spin spin;
        // With the cursor behind "10", the typed 5 gives 105 if the key is passed on to the field.
        spin.field->setCursorPosition(2);
        QTest::keyClick(spin.field, Qt::Key_5);
        QCOMPARE(spin.field->text(), QString("105"));
    }
};

int RunUpDownTests(int argc, char** argv) {
    UpDownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UpDownTest.moc"
