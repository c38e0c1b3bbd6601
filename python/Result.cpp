/*
 * Exposes Result to Python as read-only properties, each converted anew when it is read. Whether
 * r.proof is set separates the two kinds of result: ProofOnly and NotProof wrap a getter with that
 * test and give None on the wrong kind. Values of a run are long doubles, rounded to a float or
 * given exactly as a Fraction. Values of a proof are decimal texts, and their bounds are rounded
 * outward so that the floats still hold the enclosure. Comparisons that decide a rounding are made
 * in exact fractions.
 */
#include "python/Result.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "integration/EstimateText.h"

namespace py = pybind11;

namespace quadint::python {
namespace {

// A float as close as a float gets; None for what is absent or not finite (quadint-cli
// prints null for both).
py::object Float(std::optional<long double> v) {
    if (!v || !std::isfinite(*v)) return py::none();
    return py::float_(static_cast<double>(*v));
}

// Exact for both inputs used here: the str "0.1" becomes 1/10, while the float 0.1 becomes its
// binary value, slightly more than 1/10. That difference is what the rounding checks below
// measure.
py::object Fraction(const py::object& v) {
    return py::module_::import("fractions").attr("Fraction")(v);
}

// v exactly: an 80-bit value is a 64-bit integer times a power of two.
py::object Exact(long double v) {
    // Infinity and NaN have no fraction, and frexp leaves the exponent unspecified for them.
    if (!std::isfinite(v)) return py::none();
    int exponent = 0;
    const long double mantissa = std::frexp(std::fabs(v), &exponent);  // 0 or [0.5, 1)
    // A mantissa in [0.5, 1) times 2^64 lies in [2^63, 2^64), so it fits 64 bits unsigned, and a
    // value of 64 significant bits leaves no fractional part to lose. Zero stays 0.
    const auto integer = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    // The unsigned integer cannot carry the sign, so it is put back here as a Python int, which
    // has no upper limit.
    const py::object magnitude = py::int_(integer) * (v < 0 ? py::int_(-1) : py::int_(1));
    // The absolute value keeps the power an integer, since Python's 2 ** -3 is a float. The sign
    // of exponent - 64 is used in the return instead.
    const py::object power = py::int_(2).attr("__pow__")(std::abs(exponent - 64));
    const py::object fraction = py::module_::import("fractions").attr("Fraction");
    // For v = 3, frexp gives 0.75 and exponent 2: the integer is 0.75 x 2^64, the power is 2^62,
    // and their quotient is 3. From exponent 64 on, the power multiplies.
    return exponent >= 64 ? fraction(magnitude * power) : fraction(magnitude, power);
}

// A decimal text of the proof as a float: the nearest, or the nearest on the side away
// from the text's exact value (downward for a lower bound, upward for an upper one), so
// that [lower, upper] as floats still holds the enclosure.
enum class Side { Nearest, Down, Up };
py::object TextFloat(const ProofFields& p, const std::string& text, Side side) {
    if (!p.finite) return py::none();
    // The null end pointer makes the whole text have to parse. The null exception argument makes a
    // number beyond the float range come back as an infinity of its sign and not as an error.
    double d = PyOS_string_to_double(text.c_str(), nullptr, nullptr);
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    if (side == Side::Nearest) return py::float_(d);
    // Handled apart because Fraction raises on an infinity. A lower bound of 1E400 parses to +inf,
    // which lies above it, and so becomes DBL_MAX; an upper bound of 1E400 keeps +inf, which does
    // hold it.
    if (std::isinf(d)) {
        // Beyond the float range: the largest float on the inner side.
        if (side == Side::Down && d > 0) d = DBL_MAX;
        // The mirror case: an upper bound of -1E400 must not become -inf, which lies below it.
        if (side == Side::Up && d < 0) d = -DBL_MAX;
        return py::float_(d);
    }
    // The parse rounds to nearest, which may fall on either side of the text's value. Comparing
    // the two as fractions shows which side without any rounding of its own.
    const py::object exact = Fraction(py::str(text));
    const py::object rounded = Fraction(py::float_(d));
    // One step is enough, because the nearest float has no other float between it and the exact
    // value. The float for "0.1" is slightly above 1/10, so Down moves to the float before it and
    // Up leaves it alone.
    if (side == Side::Down && rounded.attr("__gt__")(exact).cast<bool>())
        d = std::nextafter(d, -HUGE_VAL);
    // The float for "0.3" is slightly below 3/10, so here Up takes the next float and Down keeps
    // it.
    if (side == Side::Up && rounded.attr("__lt__")(exact).cast<bool>())
        d = std::nextafter(d, HUGE_VAL);
    return py::float_(d);
}

py::object Text(const ProofFields& p, const std::string& text) {
    return p.finite ? py::object(py::str(text)) : py::object(py::none());
}

// Adapts a getter on ProofFields to one on Result. The getter is stored by value because the
// returned lambda outlives this call, and the stated return type lets None and a number share one
// signature.
template <typename Get>
auto ProofOnly(Get get) {
    return [get](const Result& r) -> py::object {
        if (!r.proof) return py::none();
        return get(*r.proof);
    };
}

// The counterpart for ordinary runs. It passes the whole Result on, because their values lie
// outside r.proof.
template <typename Get>
auto NotProof(Get get) {
    return [get](const Result& r) -> py::object {
        if (r.proof) return py::none();
        return get(r);
    };
}

// As quadint-cli's --json "resolution": None where the cells were not analysed.
py::object Resolution(const Result& r) {
    const CellVerdict& cells = r.estimate.cells;
    // None means that no analysis was made, which differs from a dict whose 'resolved' is False.
    if (r.proof || !cells.checked) return py::none();
    py::object where = py::none();
    // An unresolved verdict may come without a place, or with one whose text is empty. Both read
    // "across B", so 'where' is None only when the cells are resolved.
    if (!cells.resolved) {
        const std::string place =
            cells.unresolvedWhere ? PlaceText(*cells.unresolvedWhere, '.') : std::string();
        where = py::str(place.empty() ? "across B" : place);
    }
    py::dict d;
    d["resolved"] = py::bool_(cells.resolved);
    d["levels"] = py::int_(cells.levelsBacked);
    d["where"] = where;
    return d;
}

py::object Warning(const Result& r) {
    if (r.proof) return py::none();
    // An empty text means that there is nothing to warn of, and is shown as None.
    const std::string text = WarningText(r.estimate.cells, '.');
    return text.empty() ? py::object(py::none()) : py::object(py::str(text));
}

py::object Value(const Result& r) {
    return r.proof ? TextFloat(*r.proof, r.proof->midpoint, Side::Nearest) : Float(r.value);
}

// A proof's radius about the float value: the float midpoint is rounded, so the
// decimal radius alone may not reach the bounds from it.
py::object ProofError(const ProofFields& p) {
    if (!p.finite) return py::none();
    // Distances are taken from the float a user sees as value, not from the decimal midpoint, so
    // this must round exactly as Value does.
    const py::object value = Fraction(TextFloat(p, p.midpoint, Side::Nearest));
    const py::object above = Fraction(py::str(p.upper)).attr("__sub__")(value);
    const py::object below = value.attr("__sub__")(Fraction(py::str(p.lower)));
    // The rounded midpoint need not lie halfway between the bounds, so the larger of the two
    // distances is the one that reaches both.
    const py::object larger = above.attr("__ge__")(below).cast<bool>() ? above : below;
    double d = larger.attr("__float__")().cast<double>();
    // Conversion to a float may round the distance down, and then one step up restores the cover.
    // With bounds 0.1 and 0.3 and midpoint 0.2, the float 0.2 is just above 1/5, so the distance
    // to the lower bound is just over 1/10. Its nearest float, 0.1, falls short, and the next one
    // is returned.
    if (std::isfinite(d) && Fraction(py::float_(d)).attr("__lt__")(larger).cast<bool>())
        d = std::nextafter(d, HUGE_VAL);
    return py::float_(d);
}

py::object Error(const Result& r) {
    return r.proof ? ProofError(*r.proof) : Float(r.error);
}

py::object Regime(const Result& r) {
    // The adaptive rule has no levels, a proof no grid.
    if (!r.rule || *r.rule == Rule::Adaptive) return py::none();
    return py::str(RegimeName(r.estimate.regime));
}

// Empty text stands for absent in stop and reason, so both appear as None and not as ''.
py::object Optional(const std::string& text) {
    return text.empty() ? py::object(py::none()) : py::object(py::str(text));
}

std::string Repr(const Result& r) {
    std::string text = "quadint.Result(";
    const char* comma = "";
    // Appends name=repr(value), so texts appear quoted. The separator starts empty and becomes ",
    // " after the first field, which leaves none in front.
    const auto field = [&](const char* name, const py::object& v) {
        text += std::string(comma) + name + "=" + py::repr(v).cast<std::string>();
        comma = ", ";
    };
    if (r.proof) {
        const ProofFields& p = *r.proof;
        // The bounds are shown as the proof's decimal texts, not as floats, so the repr adds no
        // rounding. Without a finite enclosure they show as None.
        field("lower", Text(p, p.lower));
        field("upper", Text(p, p.upper));
        field("proven", py::bool_(p.proven));
        field("region", py::str(RegionName(r.region)));
        field("cells", py::int_(r.cells.value_or(0)));
        if (!r.reason.empty()) field("reason", py::str(r.reason));
        return text + ")";
    }
    field("value", Float(r.value));
    field("error", Float(r.error));
    if (r.estimate.extrapolated) field("extrapolated", Float(r.estimate.extrapolated));
    field("regime", Regime(r));
    field("region", py::str(RegionName(r.region)));
    field("rule", py::str(RuleName(r.rule.value_or(Rule::Trapezoid))));
    field("counts", py::make_tuple(r.XCount, r.YCount));
    field("nodes", py::int_(r.nodes));
    if (r.cells) field("cells", py::int_(*r.cells));
    // Tests whether the run set a verdict, not what it was: converged=False is printed, and a run
    // without a tolerance verdict prints nothing.
    if (r.converged) field("converged", py::bool_(*r.converged));
    return text + ")";
}

}  // namespace

// No constructor is bound, so Python code receives a Result from an integration but cannot make
// one. The properties have no setters either.
void BindResult(py::module_& m) {
    py::class_<Result>(m, "Result",
                       R"(What an integration or a proof found.

The fields of quadint-cli's --json, the numbers as floats (None where absent):
value, trapezoid, estimate, extrapolated, extrapolated_estimate, regime, region,
rule, counts, nodes, cells, resolution, warning, converged; and error (the estimate that goes with value),
stop and reason (why a tolerance run ended) and exact (value as an exact Fraction).

A proof (prove=True) has those of --prove --json instead: lower and upper (floats
rounded outward) with lower_text and upper_text (the decimal bounds as printed),
midpoint_text, radius_text, proven, region, cells, evaluated, precision, seconds,
tolerance, reason; value is the midpoint as a float, and value +- error holds the
enclosure.)")
        .def_property_readonly(
            "value", &Value,
            "The result: the trapezoid value on a fixed grid (the window's and "
            "quadint-cli's, rounded to a float), the best value of a tolerance run "
            "(extrapolated in the smooth regime), the Clenshaw-Curtis or adaptive value; "
            "a proof's midpoint. None for a proof without a finite enclosure.")
        .def_property_readonly(
            "exact", NotProof([](const Result& r) { return Exact(r.value); }),
            "value exactly, as a fractions.Fraction of the 80-bit number the engine "
            "computed (64 significant bits to the float's 53); None for a proof.")
        .def_property_readonly(
            "error", &Error,
            "The estimate of |value - integral|; None where the levels allow none (an "
            "odd count). For a proof, the smallest float e such that value +- e holds "
            "[lower, upper].")
        .def_property_readonly(
            "trapezoid",
            [](const Result& r) {
                // An empty rule compares unequal to Trapezoid, so a result without a rule gives
                // None with no test of its own.
                return r.rule == Rule::Trapezoid ? Float(r.estimate.value) : py::none();
            },
            "The trapezoid value of the last grid; None for the other rules.")
        .def_property_readonly(
            "estimate", NotProof([](const Result& r) { return Float(r.estimate.error); }),
            "The estimate of the last grid's error: of the trapezoid value (not of an "
            "extrapolated value), or of the Clenshaw-Curtis or adaptive value.")
        .def_property_readonly(
            "extrapolated", [](const Result& r) { return Float(r.estimate.extrapolated); },
            "The Richardson-Romberg extrapolated value, in the smooth regime only.")
        .def_property_readonly(
            "extrapolated_estimate",
            [](const Result& r) { return Float(r.estimate.extrapolatedError); },
            "The estimate of the extrapolated value's error.")
        .def_property_readonly(
            "regime", &Regime,
            "'smooth', 'not smooth or not resolved', or 'none' (too few levels); None "
            "for the adaptive rule and a proof.")
        .def_property_readonly(
            "region", [](const Result& r) { return RegionName(r.region); },
            "'convex', 'degenerate' or 'non-convex' (integrated as two triangles).")
        .def_property_readonly(
            "rule",
            [](const Result& r) -> py::object {
                if (!r.rule) return py::none();
                return py::str(RuleName(*r.rule));
            },
            "'trapezoid', 'cc' or 'adaptive'; None for a proof.")
        .def_property_readonly(
            "counts", NotProof([](const Result& r) { return py::make_tuple(r.XCount, r.YCount); }),
            "The last grid's counts (XCOUNT, YCOUNT); the adaptive rule's first partition "
            "(cells across each direction); None for a proof.")
        .def_property_readonly("nodes", NotProof([](const Result& r) { return py::int_(r.nodes); }),
                               "The evaluations of f made; None for a proof.")
        .def_property_readonly(
            "cells",
            [](const Result& r) -> py::object {
                // Not wrapped in ProofOnly or NotProof, because adaptive runs and proofs both fill
                // in cells; the field's own presence decides.
                if (!r.cells) return py::none();
                return py::int_(*r.cells);
            },
            "The cells of the adaptive rule's last partition, or of a proof's final "
            "subdivision; None otherwise.")
        .def_property_readonly(
            "resolution", &Resolution,
            "Whether the cell analysis found that the grid resolves f: a dict with "
            "'resolved' (bool), 'levels' (the levels it backs) and 'where' (None, or where "
            "it does not); None where no analysis ran.")
        .def_property_readonly(
            "warning", &Warning,
            "Where the integral may not exist (f unbounded or undefined in a part of B), "
            "as the estimate line says it; None otherwise.")
        .def_property_readonly(
            "converged",
            [](const Result& r) -> py::object {
                // None says that no verdict exists, while False says that a tolerance was asked
                // for and missed, so callers should not treat the two alike.
                if (!r.converged) return py::none();
                return py::bool_(*r.converged);
            },
            "Tolerance runs: whether the estimate met the tolerance; None otherwise (a "
            "proof says proven).")
        .def_property_readonly(
            "stop", [](const Result& r) { return Optional(r.stop); },
            "Tolerance runs: 'reached', 'budget' (the next grid or cells would pass "
            "max_nodes), 'rounding floor' (more nodes cannot lower the estimate), "
            "'largest grid' (the Clenshaw-Curtis rule's), 'may not exist', 'smallest "
            "cells' or 'largest partition' (the adaptive rule's); None otherwise.")
        .def_property_readonly(
            "reason", [](const Result& r) { return Optional(r.reason); },
            "Why the tolerance was not met, where the run says (the adaptive rule, a "
            "proof); None otherwise.")
        .def_property_readonly(
            "lower",
            ProofOnly([](const ProofFields& p) { return TextFloat(p, p.lower, Side::Down); }),
            "A proof's lower bound as a float rounded down; None without a finite "
            "enclosure or a proof.")
        .def_property_readonly("upper", ProofOnly([](const ProofFields& p) {
                                   // Rounded up as lower is rounded down. Exchanging the two sides
                                   // could shrink the interval until it no longer held the proven
                                   // bounds.
                                   return TextFloat(p, p.upper, Side::Up);
                               }),
                               "A proof's upper bound as a float rounded up.")
        .def_property_readonly(
            "lower_text", ProofOnly([](const ProofFields& p) { return Text(p, p.lower); }),
            "A proof's lower bound as quadint-cli prints it: a decimal rounded down, e.g. "
            "'0.33333333333333331' or '-1.5E-20'.")
        .def_property_readonly(
            "upper_text", ProofOnly([](const ProofFields& p) { return Text(p, p.upper); }),
            "A proof's upper bound as quadint-cli prints it: a decimal rounded up.")
        .def_property_readonly(
            "midpoint_text", ProofOnly([](const ProofFields& p) { return Text(p, p.midpoint); }),
            "A proof's midpoint, 15 significant digits or more, rounded to nearest.")
        .def_property_readonly(
            "radius_text", ProofOnly([](const ProofFields& p) { return Text(p, p.radius); }),
            "A proof's radius, 2 significant digits rounded up: midpoint +- radius holds "
            "[lower, upper].")
        .def_property_readonly(
            "proven", ProofOnly([](const ProofFields& p) { return py::bool_(p.proven); }),
            "A proof: True when [lower, upper] meets the tolerance; False when the "
            "budget ended first or no finite bound was found (reason says which; the "
            "bounds given still hold). None for the other runs.")
        .def_property_readonly(
            "evaluated", ProofOnly([](const ProofFields& p) { return py::int_(p.evaluated); }),
            "A proof: the cells bounded in all.")
        .def_property_readonly(
            "precision", ProofOnly([](const ProofFields& p) { return py::int_(p.precision); }),
            "A proof: the highest working precision, in bits.")
        .def_property_readonly(
            "seconds", ProofOnly([](const ProofFields& p) { return py::float_(p.seconds); }),
            "A proof: the time it took, in seconds.")
        .def_property_readonly(
            "tolerance", ProofOnly([](const ProofFields& p) { return py::float_(p.tolerance); }),
            "A proof: the width the tolerance asked for last.")
        .def("__repr__", &Repr);
}

}  // namespace quadint::python
