/*
 * Hands a program to the kernel selector built for the requested form of constants.
 */
#include "integration/fast/GridKernels.h"

#include "integration/fast/GridKernelLoops.h"

namespace quadint {

Kernels SelectKernels(const Valfxy::Program& program, ConstantForm form) {
    // The chosen kernels cast KernelArgs::columns by this form, so the caller must fill it in the
    // same one.
    return form == ConstantForm::Pairs ? grid_loops::SelectPairKernels(program)
                                       : grid_loops::SelectExtendedKernels(program);
}

}  // namespace quadint
