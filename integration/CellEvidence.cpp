// The evidence of a split B's two triangles as one: bounds add, the worse place stays.
#include "integration/CellEvidence.h"

#include <algorithm>

namespace quadint {

// The order of the arguments matters: b's parts are numbered on after a's, and a's place is kept
// on a tie.
CellEvidence Combine(const CellEvidence& a, const CellEvidence& b) {
    CellEvidence c;
    c.checked = a.checked && b.checked;
    c.parts = a.parts + b.parts;
    c.levels.resize(std::max(a.levels.size(), b.levels.size()));
    for (std::size_t k = 0; k < c.levels.size(); ++k) {
        // Stands in for a level only one side has: it adds 0 unresolved, and its infinite
        // nodesPerPeriod never lowers the minimum.
        const CellEvidence::Level none;
        const CellEvidence::Level& x = k < a.levels.size() ? a.levels[k] : none;
        const CellEvidence::Level& y = k < b.levels.size() ? b.levels[k] : none;
        const CellEvidence::Level& worse = x.unresolved >= y.unresolved ? x : y;
        c.levels[k] = worse;
        c.levels[k].unresolved = x.unresolved + y.unresolved;
        c.levels[k].nodesPerPeriod = std::min(x.nodesPerPeriod, y.nodesPerPeriod);
        // Replaces the spans copied with worse, so that a's come first and b's fill the room left.
        c.levels[k].spans = x.spans;
        for (CellSpan span : y.spans) {
            if (c.levels[k].spans.size() >= kKeptSpans) break;
            // With a.parts = 1, b's part 0 becomes part 1.
            span.part += a.parts;
            c.levels[k].spans.push_back(span);
        }
        // Counts dropped spans too: 200 and 100 keep 256 but count 300.
        c.levels[k].spanCount = x.spanCount + y.spanCount;
    }
    // kNoBound is infinite, so one side without a bound leaves the sum without one.
    c.bound = a.bound + b.bound;
    c.magnitude = a.magnitude + b.magnitude;
    c.notSmooth = a.notSmooth + b.notSmooth;
    const CellEvidence& rough = a.notSmooth >= b.notSmooth ? a : b;
    // If the side with the larger share names no kind, the other's kind and place are used.
    c.notSmoothKind = rough.notSmoothKind != CellIssue::None
                          ? rough.notSmoothKind
                          : (a.notSmoothKind != CellIssue::None ? a : b).notSmoothKind;
    c.notSmoothWhere = rough.notSmoothKind != CellIssue::None
                           ? rough.notSmoothWhere
                           : (a.notSmoothKind != CellIssue::None ? a : b).notSmoothWhere;
    const CellEvidence& warned = a.warning != CellIssue::None ? a : b;
    c.warning = warned.warning;
    c.warningWhere = warned.warningWhere;
    c.inputRounding = a.inputRounding + b.inputRounding;
    return c;
}

}  // namespace quadint
