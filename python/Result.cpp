#include "python/Result.h"

#include <cmath>
#include <string>

namespace py = pybind11;

namespace quadint::python {
namespace {

// A float as close as a float gets; None for what is absent or not finite (quadint-cli
// prints null for both).
py::object Float(std::optional<long double> v) {
    if (!v || !std::isfinite(*v)) return py::none();
    return py::float_(static_cast<double>(*v));
}

// v exactly: an 80-bit value is a 64-bit integer times a power of two.
py::object Exact(long double v) {
    if (!std::isfinite(v)) return py::none();
    int exponent = 0;
    const long double mantissa = std::frexp(std::fabs(v), &exponent);  // 0 or [0.5, 1)
    const auto integer = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    const py::object magnitude = py::int_(integer) * (v < 0 ? py::int_(-1) : py::int_(1));
    const py::object power = py::int_(2).attr("__pow__")(std::abs(exponent - 64));
    const py::object fraction = py::module_::import("fractions").attr("Fraction");
    return exponent >= 64 ? fraction(magnitude * power) : fraction(magnitude, power);
}

const char* StopName(RefineStop stop) {
    switch (stop) {
        case RefineStop::Reached:
            return "reached";
        case RefineStop::Budget:
            return "budget";
        case RefineStop::RoundingFloor:
            return "rounding floor";
        case RefineStop::LargestGrid:
            return "largest grid";
        case RefineStop::MayNotExist:
            return "may not exist";
        case RefineStop::FixedGrid:
            break;
    }
    return "fixed grid";
}

std::string Repr(const Result& r) {
    std::string text = "quadint.Result(value=" + py::repr(Float(r.value)).cast<std::string>();
    const auto field = [&text](const char* name, const py::object& v) {
        text += std::string(", ") + name + "=" + py::repr(v).cast<std::string>();
    };
    field("error", Float(r.error));
    if (r.estimate.extrapolated) field("extrapolated", Float(r.estimate.extrapolated));
    field("regime", py::str(RegimeName(r.estimate.regime)));
    field("region", py::str(RegionName(r.region)));
    field("rule", py::str(RuleName(r.rule)));
    field("counts", py::make_tuple(r.XCount, r.YCount));
    field("nodes", py::int_(r.nodes));
    if (r.stop) field("converged", py::bool_(*r.stop == RefineStop::Reached));
    return text + ")";
}

}  // namespace

void BindResult(py::module_& m) {
    py::class_<Result>(m, "Result",
                       R"(What an integration found.

The fields of quadint-cli's --json, the numbers as floats (None where absent):
value, trapezoid, estimate, extrapolated, extrapolated_estimate, regime, region,
rule, counts, nodes, converged; and error (the estimate that goes with value),
stop (why a tolerance run ended) and exact (value as an exact Fraction).)")
        .def_property_readonly(
            "value", [](const Result& r) { return Float(r.value); },
            "The result: the trapezoid value on a fixed grid (the window's and "
            "quadint-cli's, rounded to a float), the best value of a tolerance run "
            "(extrapolated in the smooth regime), the Clenshaw-Curtis value.")
        .def_property_readonly(
            "exact", [](const Result& r) { return Exact(r.value); },
            "value exactly, as a fractions.Fraction of the 80-bit number the engine "
            "computed (64 significant bits to the float's 53).")
        .def_property_readonly(
            "error", [](const Result& r) { return Float(r.error); },
            "The estimate of |value - integral|; None where the levels allow none (an "
            "odd count).")
        .def_property_readonly(
            "trapezoid",
            [](const Result& r) {
                return r.rule == Rule::Trapezoid ? Float(r.estimate.value) : py::none();
            },
            "The trapezoid value of the last grid; None for the Clenshaw-Curtis rule.")
        .def_property_readonly(
            "estimate", [](const Result& r) { return Float(r.estimate.error); },
            "The estimate of the last grid's error: of the trapezoid value (not of an "
            "extrapolated value), or of the Clenshaw-Curtis value.")
        .def_property_readonly(
            "extrapolated", [](const Result& r) { return Float(r.estimate.extrapolated); },
            "The Richardson-Romberg extrapolated value, in the smooth regime only.")
        .def_property_readonly(
            "extrapolated_estimate",
            [](const Result& r) { return Float(r.estimate.extrapolatedError); },
            "The estimate of the extrapolated value's error.")
        .def_property_readonly(
            "regime", [](const Result& r) { return RegimeName(r.estimate.regime); },
            "'smooth', 'not smooth or not resolved', or 'none' (too few levels).")
        .def_property_readonly(
            "region", [](const Result& r) { return RegionName(r.region); },
            "'convex', 'degenerate' or 'non-convex' (integrated as two triangles).")
        .def_property_readonly(
            "rule", [](const Result& r) { return RuleName(r.rule); }, "'trapezoid' or 'cc'.")
        .def_property_readonly(
            "counts", [](const Result& r) { return py::make_tuple(r.XCount, r.YCount); },
            "The last grid's counts (XCOUNT, YCOUNT).")
        .def_property_readonly(
            "nodes", [](const Result& r) { return r.nodes; }, "The evaluations of f made.")
        .def_property_readonly(
            "converged",
            [](const Result& r) -> py::object {
                if (!r.stop) return py::none();
                return py::bool_(*r.stop == RefineStop::Reached);
            },
            "Tolerance runs: whether the estimate met the tolerance; None otherwise.")
        .def_property_readonly(
            "stop",
            [](const Result& r) -> py::object {
                if (!r.stop) return py::none();
                return py::str(StopName(*r.stop));
            },
            "Tolerance runs: 'reached', 'budget' (the next grid would pass max_nodes), "
            "'rounding floor' (finer grids cannot lower the estimate) or 'largest grid' "
            "(the Clenshaw-Curtis rule's); None otherwise.")
        .def("__repr__", &Repr);
}

}  // namespace quadint::python
