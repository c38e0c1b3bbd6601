// --plot in a build with Qt: loads the drawing module on first use, from the install's
// own folders only, so that a plain integration never pays for loading Qt.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "cli/Plot.h"
#include "cli/PlotModule.h"
#include "platform/Cp1250.h"
#include "platform/Exceptions.h"

namespace quadint::cli {
namespace {

using PlotEntry = decltype(&quadint_plot_write);

// The module lies where the build and the install put it, relative to the running
// program (QUADINT_PLOT_MODULE_DIR: from the programs' folder to the module's): found
// through /proc/self/exe, never through the working folder or the environment.
std::filesystem::path ModulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw platform::Exception("quadint-cli: --plot cannot find its own program file: " +
                                  error.message());
    return (program.parent_path() / QUADINT_PLOT_MODULE_DIR / "quadint-plot.so").lexically_normal();
}

// Loaded once and kept: Qt's libraries are not made to be unloaded while the process
// lives (their exit handlers and threads would outlive them).
PlotEntry LoadEntry() {
    static PlotEntry entry = nullptr;
    if (entry) return entry;
    const std::string path = ModulePath().string();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        throw platform::Exception(
            platform::Utf8ToCp1250("quadint-cli: --plot cannot load its drawing module: " +
                                   std::string(why ? why : path)));
    }
    entry = reinterpret_cast<PlotEntry>(dlsym(module, kPlotEntryName));
    if (!entry)
        throw platform::Exception(
            platform::Utf8ToCp1250("quadint-cli: --plot found no drawing in " + path));
    return entry;
}

}  // namespace

void WriteRegionPlot(const std::string& file, const CalculationInput& input, char decimalSeparator,
                     const CellVerdict& cells) {
    std::string error;
    if (!LoadEntry()(file, input, decimalSeparator, cells, error)) throw platform::Exception(error);
}

}  // namespace quadint::cli
