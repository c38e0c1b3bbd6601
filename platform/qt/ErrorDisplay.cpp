#include "platform/qt/ErrorDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <new>

#include "platform/ErrorText.h"

namespace platform {
namespace {

// The window the box belongs to: the active one, or without one (no window manager
// activated it) the visible main window.
QWidget* OwnerWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window) return widget;
    }
    return nullptr;
}

// A box shown while a mouse press is on its way (the press moved the focus, and leaving
// a field failed) swallows the release: the press reaches its button after the box and
// would leave it drawn down. Once the press has arrived, and if no mouse button is held,
// a release outside each button still down lets it go without a click.
void EndSwallowedPress(QWidget* owner) {
    QTimer::singleShot(0, owner, [owner] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
        const QPointF outside(-1, -1);
        for (QAbstractButton* button : owner->findChildren<QAbstractButton*>()) {
            if (!button->isDown()) continue;
            QMouseEvent release(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &release);
        }
    });
}

void ShowMessageBox(const QString& caption, const QString& text) {
    const QPointer<QWidget> owner = OwnerWindow();
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);  // a formula may hold "<": never rich text
    // It looks like the window it belongs to: its font, a plain OK button, and only the
    // close button on its title bar.
    if (owner) box.setFont(owner->font());
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
    if (!owner) return;
    // Without a window manager nobody gives the focus back: it would fall to the root.
    if (owner->isVisible()) owner->activateWindow();
    EndSwallowedPress(owner);
}

ErrorPresenter& Presenter() {
    static ErrorPresenter presenter;
    return presenter;
}

}  // namespace

ErrorPresenter SetErrorPresenter(ErrorPresenter presenter) {
    return std::exchange(Presenter(), std::move(presenter));
}

QString TitleFromProgramPath(const QString& path) {
    QString name = QFileInfo(path).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ApplicationTitle() {
    return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

void ShowError(std::string_view message) {
    const QString text = QString::fromStdString(ErrorDisplayText(message));
    if (Presenter())
        Presenter()(ApplicationTitle(), text);
    else
        ShowMessageBox(ApplicationTitle(), text);
}

void ShowCurrentException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        ShowError("Out of memory");  // as the console words it
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("Unknown error");
    }
}

}  // namespace platform
