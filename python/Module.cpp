// quadint._quadint: the engine for Python. The package quadint (quadint/__init__.py)
// re-exports it with the error classes of quadint/_errors.py.
#include <pybind11/pybind11.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "integration/Region.h"
#include "python/Arguments.h"
#include "python/Callbacks.h"
#include "python/Errors.h"
#include "python/Formula.h"
#include "python/Proof.h"
#include "python/Result.h"
#include "python/Run.h"

namespace py = pybind11;
using namespace py::literals;

namespace quadint::python {
namespace {

// The keywords after the counts, as the signature lines of the docstrings show them.
constexpr const char* kKeywords =
    "*, threads=0, tol=None, rule=None, max_nodes=None, abs_tol=None, prove=False, "
    "max_seconds=None, progress=None, precision='extended'";

// Shared by both integrate bindings. The module-level one inserts a paragraph on the formula
// before "corners:", found by searching for a blank line followed by that word. Keep that heading:
// if the search failed, npos + 2 would wrap to 1 and the paragraph would land inside the first
// sentence.
constexpr const char* kIntegrateDoc =
    R"(The integral of f over the quadrilateral B: a quadint.Result.

corners: the four corners (x, y) in order around B, clockwise or counter-clockwise,
    from any of them: four pairs, or a 4 x 2 array. Numbers are taken as floats; a
    str is read as quadint-cli reads a coordinate, to the nearest 80-bit value.
counts: (XCOUNT, YCOUNT), the grid intervals along each direction, each at least 1;
    default (10, 10), or (16, 16) as the start of a tolerance run.
threads: 1 to 256, or 0 for every core (a fixed trapezoid grid of 2,048 nodes or
    more, the adaptive rule and a proof use them; the refinement takes one).
tol: refine until the estimated error of the value is at most tol x |value| (or
    abs_tol, if larger): the counts double, only the new nodes are evaluated, until
    the estimate meets it or the next grid would pass max_nodes evaluations (default
    100,000,000). Result.converged says whether it was met.
rule: 'trapezoid', 'cc' (the Clenshaw-Curtis rule on the same mapped square; for
    smooth f far fewer nodes) or 'adaptive' (cells split where f needs them, with
    tol; the counts give the first partition, one cell per 20 intervals); None
    (default): the rule quadint-cli takes without --rule: with tol, 'cc' where the
    formula's analysis finds f smooth and resolved across B, 'adaptive' otherwise
    (Result.rule says which); without tol, the trapezoid rule on one grid of the
    counts.
prove: enclose the exact integral in [Result.lower, Result.upper], proven by ball
    arithmetic (the corners and the formula's numbers taken exactly: a str corner
    as the decimal written, a float at its exact binary value, PI as pi), to a
    width of tol x the smallest |value| inside (default 1e-10) or abs_tol, within
    max_seconds (default 10). Result.proven says whether the width was met; the
    enclosure holds either way. quadint.NoIntegralError when f is undefined on part
    of B or may be unbounded inside it. Not with counts, rule or max_nodes.
precision: 'extended' (default): f evaluated in 80 bits, as everywhere; 'double':
    a tolerance run (any rule) evaluates f in double precision, many nodes at once:
    about half the time on small smooth runs, a third to two fifths where evaluating
    f is most of the work. The estimate adds what double precision loses on this
    formula, measured against 80 bits at 4 x 4 points of each mapped square.
progress: a callable taking the fraction done, 0 to 1, called from this thread
    about 20 times a second during a long run and with 1.0 at its end; an exception
    it raises stops the integration and propagates.

A fixed trapezoid grid gives the value quadint-cli and the window give, to the bit;
the GIL is released meanwhile, and Ctrl-C (KeyboardInterrupt) stops it within about
a twentieth of a second.

Raises quadint.SyntaxError, quadint.RegionError (corners not in order around B),
quadint.FloatingPointError (the formula's arithmetic fails at a node),
quadint.NoIntegralError (a proof's refusal), ValueError or TypeError (arguments),
RuntimeError for prove=True in a build without the Arb library.)";

constexpr const char* kCallDoc = R"(__call__($self, x, y, /)
--

f(x, y) in 80-bit extended precision, rounded to a float.

Numbers give a float; arrays (or anything numpy.asarray takes) are broadcast together
and give a float64 array of their shape. Raises quadint.FloatingPointError with the
first point where the arithmetic fails. The result of an overflow of the float range
that the 80-bit range holds is inf.)";

// The common path of Formula.integrate and the module's integrate. Arguments are read, checked and
// refused with the GIL held; the engine then runs without it under the formula's guard; whatever
// has to be raised or reported in Python waits until the GIL is back.
Result IntegrateWith(Formula& formula, py::handle corners, py::handle counts,
                     const Keywords& keywords, const py::object& progress) {
    const Request request = ReadRequest(corners, counts, keywords);
    // Checked up front because the callable may first be used well into a long run, where a wrong
    // type would waste the work done so far.
    if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
        throw py::type_error("progress must be callable, not " +
                             std::string(Py_TYPE(progress.ptr())->tp_name));
    // Refused before anything is evaluated, as everywhere.
    const Region region = ClassifyRegion(request.corners);
    // Only a crossed quadrilateral is refused. The other kinds go on to the engine, and
    // Result.region names them afterwards.
    if (region.kind == RegionKind::Crossed) RaiseRegionError(CrossedRegionMessage(region));

    // Loading imports a Python module, so it has to happen before the GIL is released. The pointer
    // stays null for an ordinary run, which does not use it: the branch below tests the same
    // request.prove.
    const ProveEntry prove = request.prove ? LoadProof() : nullptr;

    // Declared outside the guarded block because it must outlive the gauge and pump handed to the
    // engine, and because Finish is called on it after the block.
    Callbacks callbacks(progress);
    Result result;
    bool noIntegral = false;
    {
        // Built while the GIL is still held, as Use requires. A proof takes it too, although it
        // reads only compiled(), so a progress callback that evaluates this formula meets the same
        // RuntimeError in both branches.
        const Formula::Use use(formula);
        try {
            // Being inside the try, this object is destroyed before a handler runs, so
            // RaiseStopped works with the GIL held. On the normal path the GIL returns before the
            // guard unlocks.
            py::gil_scoped_release nogil;
            if (request.prove) {
                // The proof's gauge moves every twentieth of a second at most: each call
                // is a chance for Ctrl-C.
                ProofAnswer answer =
                    RunProof(prove, formula.compiled(), request, callbacks.Gauge(kEveryGaugeCall));
                result = std::move(answer.result);
                // Only a flag is set here, since building the Python exception needs the GIL. The
                // result is kept because its reason becomes the exception's text.
                noIntegral = answer.noIntegral;
            } else {
                result = Run(formula.tree(), request, callbacks.Gauge(), callbacks.Pump());
            }
        } catch (const Stopped&) {
            RaiseStopped();
        }
    }
    // A refusal leaves before Finish, so no closing call is made for a proof that found no
    // integral.
    if (noIntegral) RaiseNoIntegral(result.reason);
    // The guard has been released by now, so a progress callable invoked from here may use the
    // formula.
    callbacks.Finish();
    return result;
}

}  // namespace
}  // namespace quadint::python

// Runs once, when Python imports the extension. The error translator is registered first, then
// Result and Formula are bound, then the free functions that create or consume them.
PYBIND11_MODULE(_quadint, m) {
    using namespace quadint::python;
    m.doc() = "quadint's engine: use the package quadint, which holds all of it.";
    // The docstrings open with their own signature lines, in Python's terms.
    py::options options;
    // The setting lasts as long as the options object, so it covers BindResult and every def
    // below. CPython takes a docstring that opens with name(...) and a "--" line as the text
    // signature; a line put in front by pybind11 would spoil that.
    options.disable_function_signatures();
    RegisterEngineErrors();
    BindResult(m);

    py::class_<Formula>(m, "Formula", R"(A formula compiled once, for integrals and values.

quadint.compile(text) makes one; it may be used from several threads, one
integration or evaluation at a time.)")
        .def(py::init<const py::str&>(), "formula"_a,
             "__init__($self, formula)\n--\n\nCompiles the formula, as quadint.compile does.")
        .def_property_readonly("text", &Formula::text, "The formula as given.")
        .def("__call__", &Formula::operator(), "x"_a, "y"_a, kCallDoc)
        .def(
            "integrate",
            [](Formula& f, py::handle corners, py::handle counts, py::object threads,
               py::object tol, py::object rule, py::object maxNodes, py::object absTol,
               py::object prove, py::object maxSeconds, py::object progress, py::object precision) {
                // The braces fill Keywords by position, so this order must follow the struct and
                // not the Python signature, where progress comes before precision. All eight
                // values are py::object, so swapping two would still compile and silently exchange
                // their meaning.
                return IntegrateWith(
                    f, corners, counts,
                    {threads, tol, rule, maxNodes, absTol, prove, maxSeconds, precision}, progress);
            },
            "corners"_a, "counts"_a = py::none(), py::kw_only(), "threads"_a = 0,
            "tol"_a = py::none(), "rule"_a = py::none(), "max_nodes"_a = py::none(),
            "abs_tol"_a = py::none(), "prove"_a = false, "max_seconds"_a = py::none(),
            "progress"_a = py::none(), "precision"_a = "extended",
            (std::string("integrate($self, corners, counts=None, ") + kKeywords + ")\n--\n\n" +
             kIntegrateDoc)
                .c_str())
        .def("__repr__", [](const Formula& f) {
            // Python's own repr of the text supplies quotes and escapes: x*y shows as
            // quadint.Formula('x*y').
            return "quadint.Formula(" + py::repr(f.text()).cast<std::string>() + ")";
        });
    // Makes both types present themselves as members of quadint and not of quadint._quadint. The
    // lookups need both classes bound already, so these lines must follow BindResult and the
    // Formula class.
    m.attr("Formula").attr("__module__") = "quadint";
    m.attr("Result").attr("__module__") = "quadint";

    // Asking imports quadint._prove, so the first call bears the cost of loading that extension.
    m.def(
        "proof_available", [] { return ProofAvailable(); }, R"(proof_available()
--

Whether this build proves (prove=True): it needs the Arb library.)");
    // Formula holds a mutex and an atomic and can be neither copied nor moved. The unique_ptr
    // hands the heap object itself over to Python.
    m.def(
        "compile", [](const py::str& formula) { return std::make_unique<Formula>(formula); },
        "formula"_a,
        R"(compile(formula)
--

The formula compiled once: a quadint.Formula, callable as f(x, y), with the
method integrate(corners, counts, ...). Raises quadint.SyntaxError with the compiler's
message and position, quadint.FloatingPointError for a number beyond the 80-bit range.)");
    // Accepts a text or a compiled formula. pybind11 copies the docstring during def, so the
    // temporary string that supplies it need only last for this statement.
    m.def(
        "integrate",
        [](py::object formula, py::handle corners, py::handle counts, py::object threads,
           py::object tol, py::object rule, py::object maxNodes, py::object absTol,
           py::object prove, py::object maxSeconds, py::object progress, py::object precision) {
            const Keywords keywords{threads, tol,   rule,       maxNodes,
                                    absTol,  prove, maxSeconds, precision};
            // The caller's object is used by reference, so its guard also serialises this call
            // with other threads using the same Formula.
            if (py::isinstance<Formula>(formula))
                return IntegrateWith(formula.cast<Formula&>(), corners, counts, keywords, progress);
            if (!PyUnicode_Check(formula.ptr()))
                throw py::type_error("formula must be a str or a quadint.Formula, not " +
                                     std::string(Py_TYPE(formula.ptr())->tp_name));
            // Lives for this call only, so a text passed again is compiled again. Compiling comes
            // before the corners are read: when both are wrong, the formula's error is the one
            // raised.
            Formula compiled(formula.cast<py::str>());
            return IntegrateWith(compiled, corners, counts, keywords, progress);
        },
        "formula"_a, "corners"_a, "counts"_a = py::none(), py::kw_only(), "threads"_a = 0,
        "tol"_a = py::none(), "rule"_a = py::none(), "max_nodes"_a = py::none(),
        "abs_tol"_a = py::none(), "prove"_a = false, "max_seconds"_a = py::none(),
        "progress"_a = py::none(), "precision"_a = "extended",
        (std::string("integrate(formula, corners, counts=None, ") + kKeywords + ")\n--\n\n" +
         std::string(kIntegrateDoc)
             .insert(std::string_view(kIntegrateDoc).find("\n\ncorners:") + 2,
                     "formula: f(x, y), a str in quadint's language or a quadint.Formula\n"
                     "    (compiled once by quadint.compile).\n"))
            .c_str());
}
