/*
 * Carries the caller's running sum through one stretch of row s.i, node by node in increasing j,
 * giving each term to both the sum and the level sums.
 */
#include "integration/fast/CheckedNodes.h"

#include "formula/Arithmetic.h"
#include "integration/NodeTerm.h"

namespace quadint {

using namespace Valfxy::arith;

// The inner loop of IntegrateReference, node for node.
long double AddNodesChecked(Valfxy::ElemDrzewa* tree, const GridShape& g, const Stretch& s,
                            long double sum, LevelSums& levels,
                            const ProcessMessagesFn& processMessages) {
    // Grid index to parameter square: with hX = 0.5, i = 1 gives -0.5.
    const long double xi = Sub(Mul(g.hX, static_cast<long double>(s.i)), 1);
    const int rowLevel = levels.RowLevel(s.i);
    for (std::uint64_t j = s.first;; ++j) {
        const long double eta = Sub(Mul(g.hY, static_cast<long double>(j)), 1);

        const long double term = NodeTerm(tree, g.p, xi, eta, s.i, j, g.XCount, g.YCount);
        sum = Add(term, sum);
        levels.Add(term, rowLevel, j);

        if (j % kPumpInterval == 0) processMessages();
        // Tested after the node is added, so last is inclusive and must not be below first.
        if (j == s.last) return sum;
    }
}

}  // namespace quadint
