#include "window/RegionWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "picture/RegionPicture.h"
#include "platform/Conversions.h"
#include "platform/ErrorText.h"
#include "platform/Exceptions.h"

RegionWindow::RegionWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Region B"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The user goes on typing in the main window and watches the picture follow.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(240, 180);
    resize(480, 380);
}

void RegionWindow::PlaceBelow(const QWidget* owner) {
    const QRect frame = owner->frameGeometry();
    QPoint at(frame.left(), frame.bottom() + 8);
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + height() > room.bottom()) at.setY(frame.top() - height() - 8);
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    move(at);
}

void RegionWindow::Follow(const quadint::FieldTexts& fields) {
    Separator = platform::LocaleDecimalSeparator();
    try {
        Input = quadint::ConvertFields(fields, Separator);
        NoteText.clear();
    } catch (const platform::EConvertError& e) {
        // Typing passes through texts that do not convert; no box for those.
        NoteText = "The fields do not convert: " + platform::ErrorDisplayText(e.Message());
        if (Input) NoteText += " The picture shows the last ones that did.";
    }
    update();
}

void RegionWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (Input)
        quadint::picture::PaintRegion(painter, rect(), *Input,
                                      {.decimalSeparator = Separator, .note = NoteText});
    else
        quadint::picture::PaintNote(painter, rect(), NoteText);
}

void RegionWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
