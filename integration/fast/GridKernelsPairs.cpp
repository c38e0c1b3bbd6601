// The kernels that read their constants as exact pairs of doubles.
#include "integration/fast/GridKernelLoops.h"

namespace quadint::grid_loops {

Kernels SelectPairKernels(const Valfxy::Program& program) {
    return SelectForForm<ConstantForm::Pairs>(program);
}

}  // namespace quadint::grid_loops
