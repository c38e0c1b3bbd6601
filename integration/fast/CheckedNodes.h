// The plain algorithm's steps for part of a row, for the stretches the fast path cannot
// vouch for: every operation checked, the formula evaluated by ValFun on the tree, the
// messages processed at the same nodes. Where the fast path saw a fault flag, this is
// what raises the plain algorithm's error at the plain algorithm's node.
#pragma once

#include "integration/Integration.h"
#include "integration/LevelSums.h"
#include "integration/fast/FastGrid.h"

namespace quadint {

// Walks the stretch's nodes, adding their terms to sum (and to the levels their nodes
// lie on), and returns the sum.
long double AddNodesChecked(Valfxy::ElemDrzewa* tree, const GridShape& g, const Stretch& s,
                            long double sum, LevelSums& levels,
                            const ProcessMessagesFn& processMessages);

}  // namespace quadint
