/*
 * Picks the kernels for a program by the form of its constants: pairs, or extended for any other.
 */
#include "window/core/fast/GridKernels.h"

#include "window/core/fast/GridKernelLoops.h"

namespace quadint {

Kernels SelectKernels(const Valfxy::Program& program, ConstantForm form) {
    return form == ConstantForm::Pairs ? grid_loops::SelectPairKernels(program)
                                       : grid_loops::SelectExtendedKernels(program);
}

}  // namespace quadint
