// The main window: the formula line, the corners of the region, the grid counts, and
// the calculation they drive. It keeps the compiled formula in step with the text.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formula/Valfxy.h"
#include "integration/Calculation.h"
#include "integration/RegionIntegration.h"
#include "platform/qt/MessagePump.h"
#include "proof/Prove.h"
#include "window/Prover.h"
#include "window/RegionWindow.h"

class QAction;

namespace Ui {
class Main;
}

namespace platform {
class NativeWindowWatch;
}

class TMain : public QWidget {
    Q_OBJECT

  public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;
    TMain(const TMain&) = delete;
    TMain& operator=(const TMain&) = delete;

    // Event handlers. Each may raise; the connections hand what they raise to the
    // application's error display.
    void FunctionEnter(QObject* Sender);
    void FunctionExit(QObject* Sender);
    void CalcClick(QObject* Sender);
    void x1Exit(QObject* Sender);
    void UpDown1Changing(QObject* Sender, bool& AllowChange);
    void Button2Click(QObject* Sender);
    // The proven enclosure of the integral for the formula and corners shown, with the
    // gauge; it ends early when the window is closed.
    void ProveClick(QObject* Sender);

    // The integral of the held formula over the region the corners describe, moving
    // the gauge and pumping messages.
    quadint::RegionIntegral Integrate(std::uint64_t xCount, std::uint64_t yCount,
                                      const quadint::Corners& corners);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void WireEvents();
    void ShowRegionWindow();
    void FollowRegion();
    void ScaleFonts();
    void CreateCopyActions();
    void CreateProveAction();
    void ShowActionsMenu(QWidget* widget, const QPoint& at);
    void SetToolTips();
    void ShowMarks();
    std::string ProofNote() const;
    QString LineForCopy() const;
    void ShowResult(const quadint::RegionIntegral& integral, const quadint::CalculationInput& input,
                    char separator);
    void ShowResultState();
    std::string ComputedForNote() const;
    void PlaceEstimateLine(const QString& text);
    void CalculateOnExit(QWidget* control);
    quadint::FieldTexts Fields() const;
    void FocusMoved(QWidget* now);
    void ControlExited(QWidget* control);
    void ControlEntered(QWidget* control);
    void ReleaseTree();
    std::string FunctionText() const;

    std::unique_ptr<Ui::Main> ui;
    Valfxy::ElemDrzewa* FunctionTree = nullptr;
    std::string LastFunctionText;
    // The control of this window that last held the focus: leaving it is an exit,
    // switching to another window and back is not.
    QPointer<QWidget> ActiveControl;
    platform::MessagePump Pump;
    // The user closed the window during a calculation: the way out of a grid too large
    // to wait for. The calculation ends at its next message pump, then the window closes.
    bool CloseRequested = false;
    bool Placed = false;  // on the screen, at the first show
    QMetaObject::Connection FocusWatch;
    // The picture of B, made when first shown; a child, it goes with the window.
    QPointer<RegionWindow> RegionWin;
    // Another program may destroy the native window; that ends the program like a close.
    std::unique_ptr<platform::NativeWindowWatch> DestroyWatch;
    // The result's context menu: the value, or the value with its estimate, to the
    // clipboard (with what it was computed for, when the fields show something else).
    QAction* CopyValue = nullptr;
    QAction* CopyValueWithEstimate = nullptr;
    QAction* ProveEntry = nullptr;
    quadint::Prover Proving = quadint::CurrentProver();  // as it was when the window was made
    // What the shown result was computed for: the formula's text and the converted
    // fields; none before the first result.
    struct ComputedFrom {
        QString formula;
        quadint::CalculationInput input;
    };
    std::optional<ComputedFrom> Computed;
    // The shown result's estimate line in full and its detail; the label may show the
    // line cut short.
    QString EstimateLineText;
    QString EstimateDetailText;
    // Where the shown result's grid does not resolve f: the tooltip's list and the
    // picture's marks; empty, none, where it does.
    QString UnresolvedText;
    std::optional<RegionWindow::Marks> ResultMarks;
    // The last proof, with the formula and corner texts it was made for (a proof reads
    // the corners' decimals exactly, so they are compared as typed). It stays while they
    // are shown, through calculations; edited, it turns grey and says what it was for.
    struct ProofShown {
        QString formula;
        quadint::FieldTexts fields;  // the corners; the counts are not used
        QString line, detail;
        bool refused = false;
    };
    std::optional<ProofShown> Proof;
    // A region refused by a calculation that leaving a field started (no box for those):
    // shown in the estimate line until the next calculation.
    QString RegionRefusal;

    // The GUI tests look at the held tree and the remembered text.
    friend class MainWindowTest;
    friend class WindowHardeningTest;
};
