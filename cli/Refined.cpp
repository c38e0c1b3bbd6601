#include "cli/Refined.h"

#include "platform/Exceptions.h"

namespace quadint::cli {

Report RunRefined(const Options&, Valfxy::ElemDrzewa*, const CalculationInput&, const SetGaugeFn&) {
    throw platform::Exception("--tol and --rule are not built yet");
}

}  // namespace quadint::cli
