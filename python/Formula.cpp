/*
 * Compiles a formula text once and evaluates the resulting tree at one point or over broadcast
 * arrays. The tree is shared state that evaluation writes to, so each evaluation first takes a Use
 * guard. An array call converts its inputs with the GIL held, releases it for the loop, and
 * carries a fault out in C++ values to be raised once the GIL is back.
 */
#include "python/Formula.h"

#include <pybind11/numpy.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Cp1250.h"
#include "platform/Exceptions.h"
#include "python/Broadcast.h"
#include "python/Callbacks.h"
#include "python/Errors.h"
#include "python/Text.h"

namespace py = pybind11;

namespace quadint::python {
namespace {

// Pump-sized steps between checks for Ctrl-C while evaluating an array.
constexpr std::size_t kEvaluationsPerPoll = 100;

// A number rather than an array or a sequence: a Python float or int, a numpy scalar.
bool IsNumber(py::handle v) {
    // A numpy array passes the number test too; the sequence test is what sends it to the array
    // path.
    return PyNumber_Check(v.ptr()) && !PySequence_Check(v.ptr()) && !PyUnicode_Check(v.ptr()) &&
           !PyBytes_Check(v.ptr());
}

double ToDouble(py::handle v) {
    const double d = PyFloat_AsDouble(v.ptr());
    // -1.0 is both the failure value and a valid number, so the error indicator decides.
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return d;
}

// Without this check numpy would parse text such as "1.5" into a number when converting to
// float64.
void RefuseText(py::handle v) {
    if (PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr()))
        throw py::type_error("x and y must be numbers or arrays of numbers, not text");
}

}  // namespace

Formula::Formula(const py::str& text) : text_(text) {
    const std::string utf8 = Utf8(text);
    // The compiler ends the text at a NUL, as the window's field and the console's
    // line end there; a str can go on after one, and what followed would be dropped.
    if (utf8.find('\0') != std::string::npos)
        throw py::value_error("the formula holds a NUL character, which would end it there");
    cp1250_ = platform::Utf8ToCp1250(utf8);
    try {
        tree_ = std::make_unique<Valfxy::OwnedTree>(cp1250_);
    } catch (const platform::EMathError& e) {
        RaiseFloatingPointError(e, std::nullopt);
    } catch (const platform::Exception& e) {
        RaiseSyntaxError(e, text);
    }
}

Formula::Use::Use(Formula& formula) : formula_(formula), lock_(formula.mutex_, std::defer_lock) {
    // Locking a std::mutex twice on one thread is undefined, so the owner is compared first. No
    // other thread stores this thread's id, so the comparison needs no lock.
    if (formula.user_.load() == std::this_thread::get_id())
        throw std::runtime_error("the formula is in use by an integration on this thread");
    // The GIL is given up only when the lock is taken. Waiting with it held could deadlock, since
    // the holder may need the GIL before it can unlock.
    if (!lock_.try_lock()) {
        py::gil_scoped_release nogil;
        lock_.lock();
    }
    formula.user_.store(std::this_thread::get_id());
}

Formula::Use::~Use() {
    // This runs before lock_ is destroyed and unlocks the mutex. In the other order it could wipe
    // out the id of the next holder.
    formula_.user_.store(std::thread::id{});
}

py::object Formula::operator()(py::handle x, py::handle y) {
    RefuseText(x);
    RefuseText(y);
    if (IsNumber(x) && IsNumber(y)) {
        // Converted before the guard is taken: a Python __float__ may itself call this formula.
        const double xv = ToDouble(x), yv = ToDouble(y);
        const Use use(*this);
        try {
            return py::float_(static_cast<double>(Valfxy::ValFun(tree(), xv, yv)));
        } catch (const platform::EMathError& e) {
            RaiseFloatingPointError(e, std::pair(xv, yv));
        }
    }

    const py::module_ numpy = py::module_::import("numpy");
    using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
    // The result is C-contiguous, which the flat indices into px and py_ rely on.
    const Doubles xs = Doubles::ensure(numpy.attr("asarray")(x, "float64"));
    const Doubles ys = Doubles::ensure(numpy.attr("asarray")(y, "float64"));
    if (!xs || !ys) throw py::error_already_set();
    const auto shape = [](const Doubles& a) {
        return Broadcast::Shape(a.shape(), a.shape() + a.ndim());
    };
    std::optional<Broadcast> walk;
    try {
        walk.emplace(shape(xs), shape(ys));
    } catch (const std::invalid_argument& e) {
        throw py::value_error(std::string("x and y: ") + e.what());
    }
    Doubles out(std::vector<py::ssize_t>(walk->shape().begin(), walk->shape().end()));
    const double* px = xs.data();
    const double* py_ = ys.data();
    double* po = out.mutable_data();

    // Filled while the GIL is released, when no Python exception may be built; raised after the
    // guard's scope has ended.
    std::optional<std::pair<double, double>> faultAt;
    std::optional<platform::EMathError> fault;
    {
        const Use use(*this);
        Callbacks callbacks{py::none()};
        try {
            // Declared inside the try, so unwinding takes the GIL back before the handler calls
            // RaiseStopped.
            py::gil_scoped_release nogil;
            walk->ForEach([&](std::size_t i, std::size_t a, std::size_t b) {
                try {
                    po[i] = static_cast<double>(Valfxy::ValFun(tree(), px[a], py_[b]));
                } catch (const platform::EMathError& e) {
                    faultAt.emplace(px[a], py_[b]);
                    fault.emplace(e.Message());
                    return false;
                }
                // True at i = 99, 199 and so on; an array of fewer than 100 points finishes
                // without a poll.
                if (i % kEvaluationsPerPoll == kEvaluationsPerPoll - 1) callbacks.Poll();
                return true;
            });
        } catch (const Stopped&) {
            RaiseStopped();
        }
    }
    if (fault) RaiseFloatingPointError(*fault, faultAt);
    // Zero-dimensional inputs, such as numpy.array(2.0), give a float just as plain numbers do.
    if (out.ndim() == 0) return py::float_(*po);
    return out;
}

}  // namespace quadint::python
