#include "window/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>
#include <algorithm>
#include <limits>
#include <utility>

#include "integration/Calculation.h"
#include "integration/Estimate.h"
#include "integration/EstimateText.h"
#include "integration/Region.h"
#include "integration/fast/Integrate.h"
#include "picture/RegionPicture.h"
#include "platform/Conversions.h"
#include "platform/Cp1250.h"
#include "platform/ErrorText.h"
#include "platform/Exceptions.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/ErrorDisplay.h"
#include "platform/qt/InputBlocker.h"
#include "platform/qt/NativeWindowWatch.h"
#include "platform/qt/ScreenPlacement.h"
#include "ui_MainFrm.h"
#include "window/ComputedFor.h"
#include "window/ProofText.h"
#include "window/UnresolvedPlaces.h"

// The pictures live in a static library: ask for them, or the linker drops them.
static void InitResources() {
    Q_INIT_RESOURCE(MainFrm);
}

namespace {

// Not a valid formula, so that the first comparison with a real one finds a difference.
constexpr const char* kNoFunctionText = "asdfadsfasdf43fef/x455";

// What the user typed, in the 8-bit code page the formula engine and the messages use.
std::string TextOf(const QLineEdit* field) {
    return platform::Utf8ToCp1250(field->text().toStdString());
}

// Thrown from the message pump when the window was closed during a calculation; not
// an error, so it never reaches the error display.
struct CalculationAbandoned {};

// Corners not in order around B, refused before anything is evaluated.
class RegionRefused : public platform::Exception {
    using Exception::Exception;
};

// A result that belongs to other fields than those shown is drawn muted; a refusal
// shown in the estimate line takes the picture's colour for it.
const QColor kStaleColour(0x80, 0x80, 0x80);
const QColor kRefusalColour = QColor::fromRgb(quadint::picture::kCrossingColour);

// The colour of the text as the widget draws it: on the formula strip's background
// (Base) that is Text, not WindowText.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(widget->foregroundRole(), colour);
    widget->setPalette(palette);
}

QString Capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

}  // namespace

TMain::TMain(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Main>()) {
    InitResources();
    ui->setupUi(this);
    // The integration's gauge positions run to kGaugeEnd.
    ui->Progress->setMaxValue(static_cast<int>(quadint::kGaugeEnd));
    ui->Image1->SetPicture(QStringLiteral(":/window/Integral.xpm"));
    ui->Image2->SetPicture(QStringLiteral(":/window/Dydx.xpm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    ui->ScrollBox1Contents->setBackgroundRole(QPalette::Base);
    ScaleFonts();
    // A formula may be as long as the engine takes. Qt's default limit of 32767
    // characters would cut a pasted formula silently and calculate another one.
    ui->Function->setMaxLength(std::numeric_limits<int>::max());
    ui->UpDown1->setAssociate(ui->XCount);
    ui->UpDown2->setAssociate(ui->YCount);
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->installEventFilter(this);
    ui->Function->setFocus();
    ui->Function->selectAll();
    CreateCopyActions();
    CreateProveAction();
    SetToolTips();
    DestroyWatch = std::make_unique<platform::NativeWindowWatch>(this, [this] { close(); });

    FunctionTree = nullptr;
    LastFunctionText = kNoFunctionText;
    Valfxy::SkladniaFun(FunctionText(), FunctionTree);

    WireEvents();
}

TMain::~TMain() {
    // The children go after this body; their focus changes must not reach a half-gone
    // window.
    disconnect(FocusWatch);
    ReleaseTree();
}

// The form file names the fonts; their heights are in pixels, which it cannot express.
// Qt scales pixels by the screen's device pixel ratio, so the whole window, fonts
// included, grows with the screen's resolution.
void TMain::ScaleFonts() {
    const auto setPixelHeight = [](QWidget* widget, int pixels) {
        QFont font = widget->font();
        font.setPixelSize(pixels);
        widget->setFont(font);
    };
    setPixelHeight(this, 11);
    setPixelHeight(ui->Function, 19);
    setPixelHeight(ui->Result, 17);
    setPixelHeight(ui->Progress, 11);
}

// The menu shows the shortcuts; they work wherever the focus is in the window.
void TMain::CreateCopyActions() {
    CopyValue = new QAction(QStringLiteral("Copy value"), this);
    CopyValueWithEstimate = new QAction(QStringLiteral("Copy value with estimate"), this);
    CopyValue->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    CopyValueWithEstimate->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    CopyValue->setEnabled(false);
    CopyValueWithEstimate->setEnabled(false);
    connect(CopyValue, &QAction::triggered, this, [this] {
        const QString note = QString::fromStdString(ComputedForNote());
        QApplication::clipboard()->setText(note.isEmpty() ? ui->Result->text()
                                                          : ui->Result->text() + " (" + note + ")");
    });
    connect(CopyValueWithEstimate, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(LineForCopy()); });
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->Result, ui->Estimate, this}) {
        widget->addAction(CopyValue);
        widget->addAction(CopyValueWithEstimate);
    }
    // The menus show their entries' tooltips: a disabled entry says why.
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->Result, ui->Estimate}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { ShowActionsMenu(widget, at); });
    }
}

// Ctrl+Shift+P beside the copies' Ctrl+Shift+C and E; disabled where the build cannot
// prove, and its tooltip says so.
void TMain::CreateProveAction() {
    ProveEntry = new QAction(QStringLiteral("Prove"), this);
    ProveEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    ProveEntry->setEnabled(Proving.available);
    ProveEntry->setToolTip(
        Proving.available
            ? QStringLiteral("A proven enclosure of the integral, to %1 relative within %2 s")
                  .arg(QString::fromStdString(quadint::FormatEstimate(
                      Proving.options.relativeTolerance, platform::LocaleDecimalSeparator())))
                  .arg(Proving.options.maxSeconds)
            : QStringLiteral(
                  "Proving is not available: this quadint was built without the Arb library"));
    connect(ProveEntry, &QAction::triggered, this,
            [this] { platform::RunHandler([this] { ProveClick(ProveEntry); }); });
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->Result, ui->Estimate, this})
        widget->addAction(ProveEntry);
}

void TMain::ShowActionsMenu(QWidget* widget, const QPoint& at) {
    QMenu menu(this);
    menu.setToolTipsVisible(true);
    menu.addActions(widget->actions());
    menu.exec(widget->mapToGlobal(at));
}

void TMain::SetToolTips() {
    ui->Image1->setToolTip(
        QStringLiteral("The region B: F2, or the context menu, shows its picture"));
    ShowResultState();
}

void TMain::WireEvents() {
    connect(ui->Calc, &QPushButton::clicked, this,
            [this] { platform::RunHandler([this] { CalcClick(ui->Calc); }); });
    connect(ui->Button2, &QPushButton::clicked, this,
            [this] { platform::RunHandler([this] { Button2Click(ui->Button2); }); });
    for (platform::UpDown* spin : {ui->UpDown1, ui->UpDown2}) {
        connect(spin, &platform::UpDown::changing, this, [this, spin](bool& allowChange) {
            platform::RunHandler([&] { UpDown1Changing(spin, allowChange); });
        });
    }
    FocusWatch = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* now) { FocusMoved(now); });

    // The picture of B: F2 anywhere in the window, or the integral sign's context menu.
    auto* showRegion = new QAction(QStringLiteral("Show the region B"), this);
    showRegion->setShortcut(Qt::Key_F2);
    connect(showRegion, &QAction::triggered, this,
            [this] { platform::RunHandler([this] { ShowRegionWindow(); }); });
    addAction(showRegion);
    ui->Image1->addAction(showRegion);
    ui->Image1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const QLineEdit* field :
         {ui->x1, ui->y1, ui->x2, ui->y2, ui->x3, ui->y3, ui->x4, ui->y4, ui->XCount, ui->YCount})
        connect(field, &QLineEdit::textChanged, this, [this] {
            FollowRegion();
            ShowResultState();
        });
    connect(ui->Function, &QLineEdit::textChanged, this, [this] { ShowResultState(); });
}

// The focus has landed on `now`. Only a move between this window's own controls is an
// exit and an entry; the exit's error box closes and the focus stays where it landed.
void TMain::FocusMoved(QWidget* now) {
    if (!now || now->window() != this) return;
    // The ring of the default button marks what Enter presses: "Quit" while it has the
    // focus, "Calculate" everywhere else.
    ui->Calc->setDefault(now != ui->Button2);
    ui->Button2->setDefault(now == ui->Button2);
    if (now == ActiveControl) return;
    const QPointer<QWidget> left = std::exchange(ActiveControl, now);
    if (left) ControlExited(left);
    ControlEntered(now);
}

void TMain::ControlExited(QWidget* control) {
    const Ui::Main& c = *ui;
    if (control == c.Function) {
        platform::RunHandler([&] { FunctionExit(control); });
    } else {
        for (const QWidget* field :
             {c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, c.XCount, c.YCount}) {
            if (control == field) CalculateOnExit(control);
        }
    }
}

// Typing a region corner by corner passes through corners that cross or touch: their
// refusal goes to the estimate line and the picture, with no box to swallow the next
// keys. Every other error goes to the error display.
void TMain::CalculateOnExit(QWidget* control) {
    try {
        if (control == ui->x1)
            x1Exit(control);
        else
            CalcClick(control);
    } catch (const RegionRefused& refusal) {
        platform::RunHandler([&] {
            RegionRefusal = QString::fromStdString(platform::ErrorDisplayText(refusal.Message()));
            ShowResultState();
            ShowRegionWindow();
        });
    } catch (...) {
        platform::ShowCurrentException();
    }
}

void TMain::ControlEntered(QWidget* control) {
    if (control == ui->Function) platform::RunHandler([&] { FunctionEnter(control); });
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // An edit selects its whole text when the focus comes other than by a click.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            static_cast<QLineEdit*>(watched)->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

// "Calculate" is the default button and "Quit" the cancel button; Enter on a focused
// button presses that button.
void TMain::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
                button->click();
            else
                ui->Calc->click();
            return;
        case Qt::Key_Escape:
            ui->Button2->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Placed when the frame the platform adds is known, before the window appears. Without
// a window manager nobody activates a new window: there would be no caret, Tab would
// move an invisible focus and leaving a field would calculate nothing.
void TMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    if (!Placed) platform::PlaceOnScreen(this);
    Placed = true;
    activateWindow();
}

void TMain::FunctionEnter(QObject*) {
    LastFunctionText = FunctionText();
}

void TMain::FunctionExit(QObject*) {
    const std::string text = FunctionText();
    if (text == LastFunctionText) return;
    ReleaseTree();
    Valfxy::SkladniaFun(text, FunctionTree);
}

void TMain::CalcClick(QObject*) {
    // Until the end of this scope, however it ends: input ignored, the hourglass shown.
    CloseRequested = false;
    const platform::InputBlocker inputIgnored(this, [this] { CloseRequested = true; });
    const platform::BusyCursor hourglass;
    // The picture and the result's state follow every calculation, however it ends.
    RegionRefusal.clear();
    const auto followRegion = qScopeGuard([this] {
        FollowRegion();
        platform::RunHandler([this] { ShowResultState(); });
    });
    platform::ProcessMessages();

    const std::string text = FunctionText();
    if (!FunctionTree || text != LastFunctionText) {
        ReleaseTree();
        Valfxy::SkladniaFun(text, FunctionTree);
        LastFunctionText = text;
    }

    const char separator = platform::LocaleDecimalSeparator();
    const quadint::CalculationInput input = quadint::ConvertFields(Fields(), separator);
    quadint::RegionIntegral integral;
    try {
        integral = Integrate(input.XCount, input.YCount, input.corners);
    } catch (const CalculationAbandoned&) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }

    ShowResult(integral, input, separator);
}

void TMain::ShowResult(const quadint::RegionIntegral& integral,
                       const quadint::CalculationInput& input, char separator) {
    ui->Result->setText(QString::fromLatin1(quadint::FormatResult(integral.value, separator)));
    ui->Result->resize(ui->Result->sizeHint().width(), ui->Result->height());
    Computed = ComputedFrom{ui->Function->text(), input};
    const quadint::ErrorEstimate estimate = quadint::EstimateRegionError(integral);
    EstimateLineText = QString::fromStdString(quadint::EstimateLine(estimate, separator));
    EstimateDetailText = QString::fromStdString(
        quadint::EstimateDetail(estimate, integral.levels, integral.region.kind, separator));
    UnresolvedText =
        QString::fromStdString(quadint::UnresolvedPlacesText(estimate.cells, separator));
    ResultMarks.reset();
    if (!estimate.cells.resolved && !estimate.cells.unresolvedSpans.empty())
        ResultMarks = RegionWindow::Marks{
            input, {estimate.cells.unresolvedSpans, estimate.cells.unresolvedSpanCount}};
    // A proof of other formula or corners than this result's goes.
    if (Proof && !ProofNote().empty()) Proof.reset();
    CopyValue->setEnabled(true);
    CopyValueWithEstimate->setEnabled(true);
    ShowResultState();
}

void TMain::ProveClick(QObject*) {
    CloseRequested = false;
    const platform::InputBlocker inputIgnored(this, [this] { CloseRequested = true; });
    const platform::BusyCursor hourglass;
    const auto after = qScopeGuard([this] {
        ui->Progress->setProgress(0);
        platform::RunHandler([this] { ShowResultState(); });
    });
    platform::ProcessMessages();

    const char separator = platform::LocaleDecimalSeparator();
    ProofShown shown{ui->Function->text(), Fields(), {}, {}, false};
    const auto gauge = [this](std::uint64_t position) {
        ui->Progress->setProgress(static_cast<std::int64_t>(
            std::min<std::uint64_t>(position, std::numeric_limits<std::int64_t>::max())));
        Pump();
        if (CloseRequested) throw CalculationAbandoned();
    };
    quadint::proof::ProofResult r;
    try {
        r = Proving.prove(FunctionText(), shown.fields, separator, Proving.options, gauge);
    } catch (const CalculationAbandoned&) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    shown.line = QString::fromStdString(quadint::ProofLine(r, separator));
    shown.detail = QString::fromStdString(quadint::ProofDetail(r, Proving.options, separator));
    shown.refused = quadint::Refused(r);
    Proof = std::move(shown);
    RegionRefusal.clear();
    CopyValueWithEstimate->setEnabled(true);
}

// What the shown proof was made for, when the formula or corner fields show something
// else: "for the previous formula", "for the previous corners".
std::string TMain::ProofNote() const {
    if (!Proof) return {};
    const quadint::FieldTexts now = Fields();
    const quadint::FieldTexts& then = Proof->fields;
    quadint::FieldChanges changes;
    changes.formula = ui->Function->text() != Proof->formula;
    changes.corners = now.x1 != then.x1 || now.y1 != then.y1 || now.x2 != then.x2 ||
                      now.y2 != then.y2 || now.x3 != then.x3 || now.y3 != then.y3 ||
                      now.x4 != then.x4 || now.y4 != then.y4;
    return quadint::ComputedForNote(changes, {});
}

// The line "Copy value with estimate" copies: the proof's where one is shown, else the
// estimate's, each with what it was for when the fields show something else.
QString TMain::LineForCopy() const {
    const bool proof = Proof.has_value();
    const QString note = QString::fromStdString(proof ? ProofNote() : ComputedForNote());
    const QString& line = proof ? Proof->line : EstimateLineText;
    return note.isEmpty() ? line : Capitalised(note) + ": " + line;
}

// The picture hatches where the shown result's grid does not resolve f, while the fields
// show what it was computed for.
void TMain::ShowMarks() {
    if (!RegionWin) return;
    const bool current = Computed && RegionRefusal.isEmpty() && ComputedForNote().empty();
    RegionWin->ShowMarks(current ? ResultMarks : std::nullopt);
}

// What the shown result was computed for, when the fields show something else.
std::string TMain::ComputedForNote() const {
    if (!Computed) return {};
    quadint::FieldChanges changes =
        quadint::CompareFields(Computed->input, Fields(), platform::LocaleDecimalSeparator());
    changes.formula = ui->Function->text() != Computed->formula;
    return quadint::ComputedForNote(changes, Computed->input);
}

// The result in the text colour while the fields show what it was computed for, muted
// otherwise, with the estimate line saying what it is for; a region refusal in its place.
void TMain::ShowResultState() {
    const QString note = QString::fromStdString(ComputedForNote());
    const QColor text = palette().color(ui->Result->foregroundRole());
    SetTextColour(ui->Result, note.isEmpty() ? text : kStaleColour);
    const QString copyHint =
        QStringLiteral(
            "Right-click to copy the value (Ctrl+Shift+C) or the value with its estimate "
            "(Ctrl+Shift+E)") +
        (Proving.available ? QStringLiteral(", or to prove it (Ctrl+Shift+P).")
                           : QStringLiteral("; proving is not available in this build."));
    // Where the grid does not resolve f, while the result is current.
    const QString places =
        note.isEmpty() && !UnresolvedText.isEmpty() ? "\n" + UnresolvedText : QString();
    QString line;
    QString detail;
    if (!RegionRefusal.isEmpty()) {
        line = RegionRefusal;
        if (!note.isEmpty()) line += " The value shown is " + note + ".";
        detail = line;
        SetTextColour(ui->Estimate, kRefusalColour);
    } else if (Proof) {
        const QString proofNote = QString::fromStdString(ProofNote());
        line = proofNote.isEmpty() ? Proof->line : Capitalised(proofNote) + ": " + Proof->line;
        detail =
            proofNote.isEmpty()
                ? Proof->detail
                : "Proven " + proofNote + ", not for the fields as they are now.\n" + Proof->detail;
        if (Computed)
            detail +=
                "\nThe grid's value: " +
                (note.isEmpty() ? EstimateLineText : Capitalised(note) + ": " + EstimateLineText) +
                places;
        SetTextColour(ui->Estimate, !proofNote.isEmpty() ? kStaleColour
                                    : Proof->refused     ? kRefusalColour
                                                         : text);
    } else if (Computed) {
        line = note.isEmpty() ? EstimateLineText : Capitalised(note) + ": " + EstimateLineText;
        detail = note.isEmpty() ? EstimateDetailText
                                : "Computed " + note + ", not for the fields as they are now.\n" +
                                      EstimateDetailText;
        detail += places;
        SetTextColour(ui->Estimate, note.isEmpty() ? text : kStaleColour);
    } else {
        detail = QStringLiteral(
            "What the result is worth: its error estimate, after each "
            "calculation.");
    }
    ui->Estimate->setToolTip(Computed || Proof ? detail + "\n" + copyHint : detail);
    QString resultTip = QStringLiteral("The integral of f over B. ") + copyHint;
    if (!note.isEmpty()) resultTip = "Computed " + note + ".\n" + resultTip;
    ui->Result->setToolTip(resultTip);
    PlaceEstimateLine(line);
    ShowMarks();
}

// Under the result where the line fits there; a longer line moves left, at most to the
// formula's left edge, and one longer still is cut short (the tooltip and the copy hold
// it whole).
void TMain::PlaceEstimateLine(const QString& text) {
    QLabel* line = ui->Estimate;
    const QFontMetrics metrics = line->fontMetrics();
    const int right = ui->ScrollBox1Contents->width() - 8;
    const int leftmost = ui->Function->x();
    const int room = right - leftmost;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const int width = std::min(metrics.horizontalAdvance(shown) + 2, room);
    const int left = std::clamp(right - width, leftmost, ui->Result->x());
    line->setText(shown);
    line->setGeometry(left, line->y(), width, line->height());
}

void TMain::x1Exit(QObject* Sender) {
    CalcClick(Sender);
}

// The flag is left as it came, so the spin button steps after the calculation, even a
// failed one.
void TMain::UpDown1Changing(QObject* Sender, bool&) {
    CalcClick(Sender);
}

void TMain::Button2Click(QObject*) {
    close();
}

// Beside the main window the first time; shown again, it catches up with the fields.
void TMain::ShowRegionWindow() {
    if (!RegionWin) {
        RegionWin = new RegionWindow(this);
        RegionWin->PlaceBeside(this);
    }
    RegionWin->Follow(Fields());
    ShowMarks();
    // The keyboard stays here, even where the platform activates every new window.
    const bool active = isActiveWindow();
    RegionWin->show();
    RegionWin->raise();
    if (active) activateWindow();
}

// Only a shown picture follows the fields; this may run while a calculation unwinds.
void TMain::FollowRegion() {
    if (RegionWin && RegionWin->isVisible())
        platform::RunHandler([this] { RegionWin->Follow(Fields()); });
}

quadint::RegionIntegral TMain::Integrate(std::uint64_t xCount, std::uint64_t yCount,
                                         const quadint::Corners& corners) {
    // The integration would refuse it with the same words; this says it was the region.
    const quadint::Region region = quadint::ClassifyRegion(corners);
    if (region.kind == quadint::RegionKind::Crossed)
        throw RegionRefused(quadint::CrossedRegionMessage(region));
    const auto setGauge = [this](std::uint64_t position) {
        ui->Progress->setProgress(static_cast<std::int64_t>(
            std::min<std::uint64_t>(position, std::numeric_limits<std::int64_t>::max())));
    };
    return quadint::IntegrateRegion(
        FunctionTree, xCount, yCount, corners, setGauge,
        [this] {
            Pump();
            if (CloseRequested) throw CalculationAbandoned();
        },
        0);
}

quadint::FieldTexts TMain::Fields() const {
    quadint::FieldTexts f;
    f.x1 = TextOf(ui->x1);
    f.y1 = TextOf(ui->y1);
    f.x2 = TextOf(ui->x2);
    f.y2 = TextOf(ui->y2);
    f.x3 = TextOf(ui->x3);
    f.y3 = TextOf(ui->y3);
    f.x4 = TextOf(ui->x4);
    f.y4 = TextOf(ui->y4);
    f.XCount = TextOf(ui->XCount);
    f.YCount = TextOf(ui->YCount);
    return f;
}

std::string TMain::FunctionText() const {
    return TextOf(ui->Function);
}

void TMain::ReleaseTree() {
    if (FunctionTree) Valfxy::UsunFun(std::exchange(FunctionTree, nullptr));
}
