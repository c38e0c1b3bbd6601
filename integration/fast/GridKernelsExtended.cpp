// The kernels that read their constants as 80-bit extended values.
#include "integration/fast/GridKernelLoops.h"

namespace quadint::grid_loops {

Kernels SelectExtendedKernels(const Valfxy::Program& program) {
    return SelectForForm<ConstantForm::Extended>(program);
}

}  // namespace quadint::grid_loops
