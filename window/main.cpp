// The program entry: the application object, the main window, the message loop.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/qt/ErrorDisplay.h"
#include "window/MainFrm.h"

namespace {

bool Unset(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

void CannotOpenWindow(const QString& reason) {
    std::fprintf(stderr, "quadint: cannot open a window: %s\n", qPrintable(reason));
}

// While the application object starts, Qt reports a display it cannot reach with a page
// of plugin advice and an abort. Hold its messages back: on success pass them on, on
// failure say the first one in a line and exit.
struct HeldMessage {
    QtMsgType type;
    const char* category;  // logging categories have static names
    QString text;
};
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        CannotOpenWindow(heldMessages.isEmpty() ? text : heldMessages.first().text);
        std::_Exit(EXIT_FAILURE);
    }
    heldMessages.append({type, context.category, text});
}

void PassHeldMessages() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : std::as_const(heldMessages))
        qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category), m.text);
    heldMessages.clear();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (Unset("QT_QPA_PLATFORM") && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY")) {
        CannotOpenWindow("no display (DISPLAY is not set)");
        return EXIT_FAILURE;
    }

    previousHandler = qInstallMessageHandler(HoldStartupMessage);
    QApplication application(argc, argv);
    PassHeldMessages();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quadint.png")));
    // No free font has MS Sans Serif's shapes; Liberation Sans is the closest in width.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    try {
        TMain Main;
        Main.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
    return 0;
}
