// --plot FILE: the region window's picture, written to a file. A module of its own that
// quadint-cli loads only when asked for a picture: Qt's libraries take longer to load
// than a small integration takes to run.
#include "cli/PlotModule.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "picture/RegionPicture.h"
#include "platform/Cp1250.h"
#include "platform/Exceptions.h"

namespace quadint::cli {
namespace {

// Qt's notes while it starts without a session (no XDG_RUNTIME_DIR and the like) are
// no business of the console's user: only its errors go through.
QtMessageHandler previousHandler = nullptr;

void DropNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Text needs fonts, and fonts need a QGuiApplication. The console has none and may run
// without a display: for the drawing it makes one on the offscreen platform, named on
// its command line so that the environment stays as the user set it. Qt sets the C
// locale from the environment; it is put back, so the rest of the run (the system's
// error texts among it) keeps the locale the program started with.
class DrawingApplication {
  public:
    DrawingApplication() {
        if (QCoreApplication::instance()) {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                throw platform::Exception(
                    "--plot cannot draw beside a console-only Qt application");
            return;
        }
        if (const char* locale = std::setlocale(LC_ALL, nullptr)) savedLocale_ = locale;
        previousHandler = qInstallMessageHandler(DropNotes);
        ownsApplication_ = true;
        try {
            application_.emplace(argc_, argv_);
        } catch (...) {
            Restore();
            throw;
        }
    }
    ~DrawingApplication() {
        if (ownsApplication_) Restore();
    }
    DrawingApplication(const DrawingApplication&) = delete;
    DrawingApplication& operator=(const DrawingApplication&) = delete;

  private:
    void Restore() {
        application_.reset();
        qInstallMessageHandler(previousHandler);
        if (savedLocale_) std::setlocale(LC_ALL, savedLocale_->c_str());
    }

    bool ownsApplication_ = false;
    // QGuiApplication keeps references to these for its whole life.
    char name_[12] = "quadint-cli";
    char platformOption_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, platformOption_, platform_, nullptr};
    int argc_ = 3;
    std::optional<std::string> savedLocale_;
    std::optional<QGuiApplication> application_;
};

}  // namespace

void DrawRegionPlot(const std::string& file, const CalculationInput& input, char decimalSeparator,
                    const CellVerdict& cells) {
    try {
        // A name the picture cannot take is refused before Qt starts.
        picture::PictureFormatOf(file);
        const DrawingApplication application;
        picture::UnresolvedMarks marks;
        if (!cells.resolved) marks = {cells.unresolvedSpans, cells.unresolvedSpanCount};
        picture::WriteRegionPicture(file, input, {.decimalSeparator = decimalSeparator, .note = {}},
                                    marks);
    } catch (const picture::PictureError& e) {
        // The messages travel in the engine's code page; the name came in UTF-8.
        throw platform::Exception(platform::Utf8ToCp1250(std::string("quadint-cli: ") + e.what()));
    }
}

}  // namespace quadint::cli

extern "C" [[gnu::visibility("default")]] bool quadint_plot_write(
    const std::string& file, const quadint::CalculationInput& input, char decimalSeparator,
    const quadint::CellVerdict& cells, std::string& error) {
    // No exception crosses the module's edge: the loader turns the text into its own.
    try {
        quadint::cli::DrawRegionPlot(file, input, decimalSeparator, cells);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "quadint-cli: the picture could not be drawn";
    }
    return false;
}
