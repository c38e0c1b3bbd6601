/*
 * Words a verdict's unresolved cells as a heading, a line per distinct box and a count of the
 * remainder. The spans are copied and sorted, each is turned into text, and equal texts are merged
 * before the limit on lines applies. Merging thus depends on the digits shown, not on the exact
 * coordinates.
 */
#include "window/UnresolvedPlaces.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "integration/EstimateText.h"

namespace quadint {
namespace {

// A coordinate of a cell's edge, to a hundredth of the cell's width: "0.5625".
std::string Edge(long double c, long double width, char decimalSeparator) {
    // Poses the edge as a place with a spread to borrow PlaceText's rounding; y edges go through x
    // as well, since the label is cut off.
    Place place;
    place.x = c;
    place.xSpread = width / 100;
    return PlaceText(place, decimalSeparator).substr(4);  // after "x = "
}

// "x 0.5 to 0.56, y 0.88 to 0.94": the box in the plane the cell maps into.
std::string BoxText(const CellSpan& s, char decimalSeparator) {
    const long double w = s.x1 - s.x0, h = s.y1 - s.y0;
    return "x " + Edge(s.x0, w, decimalSeparator) + " to " + Edge(s.x1, w, decimalSeparator) +
           ", y " + Edge(s.y0, h, decimalSeparator) + " to " + Edge(s.y1, h, decimalSeparator);
}

std::string Blocks(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " block of cells" : " blocks of cells");
}

}  // namespace

std::string UnresolvedPlacesText(const CellVerdict& cells, char decimalSeparator,
                                 std::size_t listed) {
    if (!cells.checked || cells.resolved || cells.unresolvedSpans.empty()) return {};
    // Top to bottom, then left to right, as the picture shows them.
    std::vector<CellSpan> spans = cells.unresolvedSpans;
    std::stable_sort(spans.begin(), spans.end(), [](const CellSpan& a, const CellSpan& b) {
        if (a.y1 != b.y1) return a.y1 > b.y1;
        return a.x0 < b.x0;
    });
    struct Line {
        std::string place;
        std::uint64_t cells = 0;
    };
    std::vector<Line> lines;
    for (const CellSpan& s : spans) {
        const std::string place = BoxText(s, decimalSeparator);
        // A repeat adds to the first line with its text, which keeps its position.
        const auto same = std::find_if(lines.begin(), lines.end(),
                                       [&](const Line& l) { return l.place == place; });
        if (same != lines.end())
            ++same->cells;
        else
            lines.push_back({place, 1});
    }
    // The larger number wins, so the total is never below the spans at hand.
    const std::uint64_t total =
        std::max<std::uint64_t>(cells.unresolvedSpanCount, cells.unresolvedSpans.size());
    std::string text =
        "Where the grid does not resolve f (" + Blocks(total) + ", hatched in the picture of B):";
    std::uint64_t shown = 0;
    // `listed` limits lines while `shown` counts blocks: with a total of 12 and 8 lines, one
    // standing for 3 blocks, shown is 10 and "and 2 more" follows.
    for (std::size_t k = 0; k < lines.size() && k < listed; ++k) {
        text += "\n  " + lines[k].place;
        if (lines[k].cells > 1) text += " (" + Blocks(lines[k].cells) + ")";
        shown += lines[k].cells;
    }
    if (total > shown) text += "\n  and " + std::to_string(total - shown) + " more";
    return text;
}

}  // namespace quadint
