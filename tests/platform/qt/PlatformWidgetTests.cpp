/*
 * Runs the widget test suites one after another under a single QApplication and exits with 0 only
 * when none reports failures.
 */
#include <QApplication>

#include "tests/platform/qt/WidgetTests.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int failures = 0;
    failures += RunGaugeTests(argc, argv);
    failures += RunUpDownTests(argc, argv);
    failures += RunErrorDisplayTests(argc, argv);
    failures += RunPushButtonTests(argc, argv);
    failures += RunScreenPlacementTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
