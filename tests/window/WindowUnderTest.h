// The real main window for the window's Qt Test classes: a new one shown and active
// before each test, its controls found by their names, and the error boxes it would
// show collected instead of shown (a modal box would block the test).
#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/qt/ErrorDisplay.h"
#include "window/MainFrm.h"

class WindowUnderTest {
  protected:
    template <class T = QLineEdit>
    T* Control(const QString& name) const {
        T* control = window->findChild<T*>(name);
        if (!control) qFatal("no control %s", qPrintable(name));
        return control;
    }

    // From initTestCase: every box's caption and text go to `captions` and `errors`, or
    // to `present` when one is given.
    void CollectErrors(platform::ErrorPresenter present = {}) {
        QApplication::setQuitOnLastWindowClosed(false);
        if (!present)
            present = [this](const QString& caption, const QString& text) {
                captions << caption;
                errors << text;
            };
        previousPresenter_ = platform::SetErrorPresenter(std::move(present));
    }
    // From cleanupTestCase.
    void StopCollecting() { platform::SetErrorPresenter(previousPresenter_); }

    // From init: a new window, shown; true once it is active. Nothing collected yet.
    bool OpenWindow() {
        window = std::make_unique<TMain>();
        window->show();
        const bool active = QTest::qWaitForWindowActive(window.get());
        errors.clear();
        captions.clear();
        return active;
    }

    // The darkest pixel of a label as it is drawn: its text's colour, where a stroke
    // covers a whole pixel.
    static int Ink(QLabel* label) {
        const QImage image = label->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    }

    std::unique_ptr<TMain> window;
    QStringList errors;
    QStringList captions;

  private:
    platform::ErrorPresenter previousPresenter_;
};
