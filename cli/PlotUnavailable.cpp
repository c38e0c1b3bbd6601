// The console built without Qt draws no pictures.
#include "cli/Plot.h"
#include "platform/Exceptions.h"

namespace quadint::cli {

void WriteRegionPlot(const std::string&, const CalculationInput&, char, const CellVerdict&) {
    throw platform::Exception("--plot needs quadint built with its window (Qt)");
}

}  // namespace quadint::cli
