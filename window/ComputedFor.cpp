/*
 * Converts the field texts afresh, compares them with the numbers a result was computed from, and
 * words the differences as a note. CompareFields leaves the formula flag false, so the caller has
 * to set it before asking for the note.
 */
#include "window/ComputedFor.h"

#include <cstdint>
#include <vector>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"

namespace quadint {
namespace {

bool SameCorner(const std::string& text, long double computed, char separator) {
    try {
        // Exact, with no tolerance: an edit counts as a change as soon as it alters the converted
        // value.
        return platform::StrToFloat(text, separator) == computed;
    } catch (const platform::EConvertError&) {
        // Caught here so that a half-typed number does not end the whole comparison; other
        // exceptions pass through.
        return false;
    }
}

bool SameCount(const std::string& text, std::uint64_t computed) {
    try {
        const std::int64_t count = platform::StrToInt64(text);
        // The sign is tested before the cast, because -1 would turn into 2^64 - 1, a possible
        // count.
        return count >= 0 && static_cast<std::uint64_t>(count) == computed;
    } catch (const platform::EConvertError&) {
        return false;
    }
}

}  // namespace

FieldChanges CompareFields(const CalculationInput& computed, const FieldTexts& fields,
                           char decimalSeparator) {
    const Corners& p = computed.corners;
    const char s = decimalSeparator;
    FieldChanges changes;
    changes.corners = !(SameCorner(fields.x1, p.x1, s) && SameCorner(fields.y1, p.y1, s) &&
                        SameCorner(fields.x2, p.x2, s) && SameCorner(fields.y2, p.y2, s) &&
                        SameCorner(fields.x3, p.x3, s) && SameCorner(fields.y3, p.y3, s) &&
                        SameCorner(fields.x4, p.x4, s) && SameCorner(fields.y4, p.y4, s));
    changes.counts =
        !(SameCount(fields.XCount, computed.XCount) && SameCount(fields.YCount, computed.YCount));
    return changes;
}

std::string ComputedForNote(const FieldChanges& changes, const CalculationInput& computed) {
    std::vector<std::string> parts;
    if (changes.formula) parts.push_back("the previous formula");
    if (changes.corners) parts.push_back("the previous corners");
    if (changes.counts)
        parts.push_back(std::to_string(computed.XCount) + " x " + std::to_string(computed.YCount) +
                        " intervals");
    if (parts.empty()) return {};
    std::string note = "for " + parts.front();
    // With three parts, i = 1 is joined by a comma and i = 2, the last, by "and"; with two parts
    // there is only the "and".
    for (std::size_t i = 1; i < parts.size(); ++i)
        note += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return note;
}

}  // namespace quadint
