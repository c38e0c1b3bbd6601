#include "window/RegionWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "picture/RegionPicture.h"
#include "platform/Conversions.h"
#include "platform/ErrorText.h"
#include "platform/Exceptions.h"
#include "platform/qt/ScreenPlacement.h"

namespace {

constexpr QSize kPreferredSize(480, 380);
constexpr int kTitleBar = 30;  // device pixels, a generous title bar

bool SameInput(const quadint::CalculationInput& a, const quadint::CalculationInput& b) {
    const quadint::Corners &p = a.corners, &q = b.corners;
    return p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2 && p.x3 == q.x3 &&
           p.y3 == q.y3 && p.x4 == q.x4 && p.y4 == q.y4 && a.XCount == b.XCount &&
           a.YCount == b.YCount;
}

}  // namespace

RegionWindow::RegionWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Region B"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The user goes on typing in the main window and watches the picture follow.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Small enough to fit under the main window scaled twice on a 1280 x 1024 screen.
    setMinimumSize(200, 100);
    resize(kPreferredSize);
}

void RegionWindow::PlaceBeside(const QWidget* owner) {
    const QScreen* screen = owner->screen();
    if (!screen) return;
    // This window gets the owner's frame. The window manager tells its size some time
    // after a window appears (Qt may report a frame smaller than the window meanwhile);
    // until then allow for a title bar, in device pixels: window managers do not scale
    // their frames with the window.
    const QRect inner = owner->geometry();
    const QRect reported = owner->frameGeometry();
    QMargins frame(inner.left() - reported.left(), inner.top() - reported.top(),
                   reported.right() - inner.right(), reported.bottom() - inner.bottom());
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 ||
        frame.bottom() < 0) {
        const int border = qCeil(2 / owner->devicePixelRatioF());
        frame = QMargins(border, qCeil(kTitleBar / owner->devicePixelRatioF()), border, border);
    }
    setGeometry(platform::PlaceBeside(screen->availableGeometry(), inner.marginsAdded(frame),
                                      kPreferredSize, minimumSize(), frame));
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

void RegionWindow::ShowMarks(std::optional<Marks> marks) {
    Marked = std::move(marks);
    update();
}

bool RegionWindow::ShowsMarks() const {
    return Input && Marked && !Marked->cells.spans.empty() && SameInput(*Input, Marked->input);
}

void RegionWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (Input) {
        quadint::picture::PaintRegion(
            painter, rect(), *Input, {.decimalSeparator = Separator, .note = NoteText},
            ShowsMarks() ? Marked->cells : quadint::picture::UnresolvedMarks{});
    } else {
        quadint::picture::PaintNote(painter, rect(), NoteText);
    }
}

void RegionWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
