/*
 * Turns the Python arguments of an integration into a Request, or throws the Python exception that
 * tells the user which argument is wrong. Small readers each check the kind of one value, convert
 * it and check its range; ReadCorners and ReadRequest combine them. ReadRequest converts the
 * arguments first and only then refuses combinations that do not go together, so a bad value is
 * reported before a bad combination. For a proof it reads the corners a second time, as exact
 * decimal texts. All of it calls the Python API and so needs the GIL.
 */
#include "python/Arguments.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Conversions.h"
#include "platform/Cp1250.h"
#include "platform/Exceptions.h"
#include "python/Errors.h"
#include "python/Text.h"

namespace py = pybind11;

namespace quadint::python {
namespace {

inline constexpr std::uint64_t kMaxThreads = 256;

bool IsText(py::handle v) {
    return PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr());
}

std::string TypeName(py::handle v) {
    return Py_TYPE(v.ptr())->tp_name;
}

// The items of a sequence that must hold `n` of them; `what` names it in the messages.
py::list Items(py::handle v, py::ssize_t n, const std::string& what) {
    // A str or bytes is itself a sequence, so without this test a text of four characters would
    // pass as four items.
    if (IsText(v) || !PySequence_Check(v.ptr()))
        throw py::type_error(what + " must be a sequence, not " + TypeName(v));
    // PySequence_List returns a new reference, or null with a Python error set. The copy gives
    // lists, tuples and arrays the same indexing afterwards.
    py::list items = py::reinterpret_steal<py::list>(PySequence_List(v.ptr()));
    if (!items) throw py::error_already_set();
    if (py::len(items) != static_cast<std::size_t>(n))
        throw py::value_error(what + " must hold " + std::to_string(n) + " items, not " +
                              std::to_string(py::len(items)));
    return items;
}

// A str goes straight to long double and keeps its extra digits; any other number passes through a
// double first, so 0.1 and "0.1" can give different values.
long double ReadCoordinate(py::handle v, const std::string& what) {
    long double value = 0;
    if (PyUnicode_Check(v.ptr())) {
        try {
            value = platform::StrToFloat(Utf8(v), '.');
        } catch (const platform::Exception& e) {
            throw py::value_error(what + ": " + DisplayText(e));
        }
    } else {
        if (PyBytes_Check(v.ptr()) || !PyNumber_Check(v.ptr()))
            throw py::type_error(what + " must be a number, not " + TypeName(v));
        const double d = PyFloat_AsDouble(v.ptr());
        // -1.0 is both a valid coordinate and the mark of a failure, so only the error indicator
        // tells them apart.
        if (d == -1.0 && PyErr_Occurred()) {
            if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
            // An int such as 10**400 raises OverflowError; it is cleared so that the ValueError
            // naming the coordinate takes its place.
            PyErr_Clear();
            throw py::value_error(what + " is beyond the range of a float");
        }
        value = d;
    }
    if (!std::isfinite(value))
        throw py::value_error(what + " must be finite, not " + py::repr(v).cast<std::string>());
    return value;
}

// A whole number in [least, most].
std::uint64_t ReadWhole(py::handle v, const std::string& what, std::uint64_t least,
                        std::uint64_t most) {
    // True is an int to Python and would be read as 1, so bools are refused first. A float has no
    // __index__, so 2.0 is refused as well.
    if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr()))
        throw py::type_error(what + " must be a whole number, not " + TypeName(v));
    const py::int_ n = py::reinterpret_steal<py::int_>(PyNumber_Index(v.ptr()));
    if (!n) throw py::error_already_set();
    const unsigned long long u = PyLong_AsUnsignedLongLong(n.ptr());
    // A negative number or one of more than 64 bits gives the all-ones value with an error set.
    // UINT64_MAX gives the same value without an error and stays valid where `most` allows it.
    const bool outside = u == static_cast<unsigned long long>(-1) && PyErr_Occurred();
    if (outside) PyErr_Clear();
    if (outside || u < least || u > most)
        throw py::value_error(what + " must be from " + std::to_string(least) + " to " +
                              std::to_string(most) + ", not " + py::repr(n).cast<std::string>());
    return u;
}

// A finite number, at least 0 (or greater than 0 unless zeroAllowed); `example` ends
// the message.
long double ReadPositive(py::handle v, const std::string& what, bool zeroAllowed,
                         const char* example = "1e-10") {
    if (IsText(v) || !PyNumber_Check(v.ptr()))
        throw py::type_error(what + " must be a number, not " + TypeName(v));
    const double d = PyFloat_AsDouble(v.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    // NaN fails every comparison, so it is the isfinite test that stops it.
    if (!std::isfinite(d) || d < 0 || (d == 0 && !zeroAllowed))
        throw py::value_error(what + " must be a " + (zeroAllowed ? "non-negative" : "positive") +
                              " number such as " + example + ", not " +
                              py::repr(v).cast<std::string>());
    return d;
}

// None leaves the choice of rule open; an unknown name and a value of another type end in the same
// ValueError.
std::optional<Rule> ReadRule(py::handle v) {
    if (v.is_none()) return std::nullopt;
    if (PyUnicode_Check(v.ptr())) {
        if (const std::optional<Rule> rule = RuleNamed(Utf8(v))) return rule;
    }
    throw py::value_error(
        "rule must be 'trapezoid', 'cc' (Clenshaw-Curtis), 'adaptive' or None, not " +
        py::repr(v).cast<std::string>());
}

Precision ReadPrecision(py::handle v) {
    if (PyUnicode_Check(v.ptr())) {
        const std::string name = Utf8(v);
        if (name == "extended") return Precision::Extended;
        if (name == "double") return Precision::Double;
    }
    throw py::value_error("precision must be 'extended' (80 bits) or 'double', not " +
                          py::repr(v).cast<std::string>());
}

// Takes only a real bool: 1, 0 or a text is refused rather than judged by its truth value.
bool ReadFlag(py::handle v, const std::string& what) {
    if (!PyBool_Check(v.ptr()))
        throw py::type_error(what + " must be True or False, not " + TypeName(v));
    return v.ptr() == Py_True;
}

// A coordinate as an exact decimal text for a proof: a str as written, an int in full,
// any other number by the exact value of the float it converts to (every float is a
// finite decimal), in the fields' syntax ('.', E for the exponent).
std::string ExactText(py::handle v) {
    if (PyUnicode_Check(v.ptr())) return platform::Utf8ToCp1250(Utf8(v));
    // str(True) would give "True", which is no number, so a bool goes on to the float path and
    // becomes "1".
    if (PyLong_Check(v.ptr()) && !PyBool_Check(v.ptr())) return py::str(v).cast<std::string>();
    const py::object decimal = py::module_::import("decimal").attr("Decimal");
    // Decimal takes over a float's binary value without rounding: 0.5 gives "0.5", while 0.1 gives
    // a long decimal that begins 0.1000000000000000055.
    return py::str(decimal(py::float_(PyFloat_AsDouble(v.ptr())))).cast<std::string>();
}

// Checks neither shapes nor number conversions, so ReadCorners must have accepted the same object
// before.
FieldTexts ReadCornerTexts(py::handle corners) {
    const py::list points = py::reinterpret_steal<py::list>(PySequence_List(corners.ptr()));
    if (!points) throw py::error_already_set();
    std::string texts[8];
    for (std::size_t k = 0; k < 4; ++k) {
        const py::list xy = py::reinterpret_steal<py::list>(PySequence_List(points[k].ptr()));
        if (!xy) throw py::error_already_set();
        // Point k fills places 2k and 2k + 1: the third point, k = 2, gives texts[4] and texts[5],
        // which become x3 and y3.
        texts[2 * k] = ExactText(xy[0]);
        texts[2 * k + 1] = ExactText(xy[1]);
    }
    FieldTexts f;
    f.x1 = texts[0], f.y1 = texts[1], f.x2 = texts[2], f.y2 = texts[3];
    f.x3 = texts[4], f.y3 = texts[5], f.x4 = texts[6], f.y4 = texts[7];
    return f;
}

}  // namespace

Corners ReadCorners(py::handle corners) {
    const py::list points = Items(corners, 4, "corners (four (x, y) points)");
    std::array<long double, 8> c{};
    for (std::size_t k = 0; k < 4; ++k) {
        // Names the point in the messages, from P1 for k = 0 to P4 for k = 3.
        const std::string name{'P', static_cast<char>('1' + k)};
        const py::list xy = Items(points[k], 2, std::string("corner ") + name + " (x, y)");
        c[2 * k] = ReadCoordinate(xy[0], name + "'s x");
        c[2 * k + 1] = ReadCoordinate(xy[1], name + "'s y");
    }
    return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
}

Request ReadRequest(py::handle corners, py::handle counts, const Keywords& k) {
    Request r;
    r.corners = ReadCorners(corners);
    if (!counts.is_none()) {
        const py::list xy = Items(counts, 2, "counts (XCOUNT, YCOUNT)");
        r.counts = {ReadWhole(xy[0], "XCOUNT", 1, UINT64_MAX),
                    ReadWhole(xy[1], "YCOUNT", 1, UINT64_MAX)};
    }
    // The upper limit of 256 also ensures that the cast to unsigned loses nothing.
    r.threads = static_cast<unsigned>(ReadWhole(k.threads, "threads", 0, kMaxThreads));
    r.rule = ReadRule(k.rule);
    // tol must be above 0, whereas abs_tol may be 0.
    if (!k.tol.is_none()) r.tolerance = ReadPositive(k.tol, "tol", false);
    if (!k.absTol.is_none()) r.absoluteTolerance = ReadPositive(k.absTol, "abs_tol", true);
    if (!k.maxNodes.is_none()) r.maxNodes = ReadWhole(k.maxNodes, "max_nodes", 1, UINT64_MAX);
    r.precision = ReadPrecision(k.precision);
    r.prove = ReadFlag(k.prove, "prove");
    if (!k.maxSeconds.is_none())
        r.maxSeconds = ReadPositive(k.maxSeconds, "max_seconds", false, "10");
    if (r.prove) {
        // A proof chooses its own cells: the grid's arguments mean nothing to it.
        if (r.counts || r.rule || !k.maxNodes.is_none() || r.precision != Precision::Extended)
            throw py::value_error(
                "counts, rule, max_nodes and precision do not go with prove=True (see "
                "max_seconds)");
        // Comes after ReadCorners has checked the same corners above, as ReadCornerTexts requires.
        r.cornerTexts = ReadCornerTexts(corners);
        return r;
    }
    // Arguments that would have no effect without tol are refused, not ignored. For abs_tol and
    // max_nodes it counts whether they were given, so even abs_tol=0 needs tol.
    if (!r.tolerance &&
        (!k.absTol.is_none() || !k.maxNodes.is_none() || r.precision != Precision::Extended))
        throw py::value_error("abs_tol, max_nodes and precision='double' go with tol");
    // Reached only without prove, since the proof branch has returned by now.
    if (r.maxSeconds) throw py::value_error("max_seconds goes with prove=True");
    if (r.rule == Rule::Adaptive && !r.tolerance)
        throw py::value_error(
            "rule='adaptive' chooses its own cells until a tolerance is met: it goes with tol");
    return r;
}

}  // namespace quadint::python
