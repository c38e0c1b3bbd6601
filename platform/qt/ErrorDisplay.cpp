#include "platform/qt/ErrorDisplay.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <new>

#include "platform/ErrorText.h"

namespace platform {
namespace {

void ShowMessageBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // a formula may hold "<": never rich text
    box.exec();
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
