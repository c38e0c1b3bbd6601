// What a shown result was computed for, against the fields as they are now: a result
// stays on the screen after a spin button steps a count (the calculation runs before the
// step), after a failed calculation and while the user types, and then belongs to fields
// that are no longer shown. No GUI here.
#pragma once

#include <string>

#include "integration/Calculation.h"

namespace quadint {

// Which groups of fields no longer show what the result was computed for.
struct FieldChanges {
    bool formula = false;
    bool corners = false;
    bool counts = false;
    bool any() const { return formula || corners || counts; }
};

// Corners and counts compared by value ("1" and "1.0" are the same corner); a field that
// does not convert differs. The formula's text is compared by the caller.
FieldChanges CompareFields(const CalculationInput& computed, const FieldTexts& fields,
                           char decimalSeparator);

// "for the previous formula, the previous corners and 10 x 9 intervals" (the counts the
// result was computed for); empty when nothing changed.
std::string ComputedForNote(const FieldChanges& changes, const CalculationInput& computed);

}  // namespace quadint
