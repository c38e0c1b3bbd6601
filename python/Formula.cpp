#include "python/Formula.h"

#include <pybind11/numpy.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Cp1250.h"
#include "platform/Exceptions.h"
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
    return PyNumber_Check(v.ptr()) && !PySequence_Check(v.ptr()) && !PyUnicode_Check(v.ptr()) &&
           !PyBytes_Check(v.ptr());
}

double ToDouble(py::handle v) {
    const double d = PyFloat_AsDouble(v.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return d;
}

void RefuseText(py::handle v) {
    if (PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr()))
        throw py::type_error("x and y must be numbers or arrays of numbers, not text");
}

}  // namespace

Formula::Formula(const py::str& text) : text_(text) {
    const std::string cp1250 = platform::Utf8ToCp1250(Utf8(text));
    try {
        tree_ = std::make_unique<Valfxy::OwnedTree>(cp1250);
    } catch (const platform::EMathError& e) {
        RaiseFloatingPointError(e, std::nullopt);
    } catch (const platform::Exception& e) {
        RaiseSyntaxError(e, text);
    }
}

Formula::Use::Use(Formula& formula) : formula_(formula), lock_(formula.mutex_, std::defer_lock) {
    if (formula.user_.load() == std::this_thread::get_id())
        throw std::runtime_error("the formula is in use by an integration on this thread");
    if (!lock_.try_lock()) {
        py::gil_scoped_release nogil;
        lock_.lock();
    }
    formula.user_.store(std::this_thread::get_id());
}

Formula::Use::~Use() {
    formula_.user_.store(std::thread::id{});
}

py::object Formula::operator()(py::handle x, py::handle y) {
    RefuseText(x);
    RefuseText(y);
    if (IsNumber(x) && IsNumber(y)) {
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
    const py::tuple both = numpy.attr("broadcast_arrays")(numpy.attr("asarray")(x, "float64"),
                                                          numpy.attr("asarray")(y, "float64"));
    // Broadcast views repeat elements with zero strides: contiguous copies.
    const Doubles xs = Doubles::ensure(both[0]), ys = Doubles::ensure(both[1]);
    if (!xs || !ys) throw py::error_already_set();
    const py::buffer_info shape = xs.request();
    Doubles out(shape.shape);
    const double* px = xs.data();
    const double* py_ = ys.data();
    double* po = out.mutable_data();
    const std::size_t n = static_cast<std::size_t>(xs.size());

    std::optional<std::size_t> faultAt;
    std::optional<platform::EMathError> fault;
    {
        const Use use(*this);
        Callbacks callbacks{py::none()};
        try {
            py::gil_scoped_release nogil;
            for (std::size_t i = 0; i < n; ++i) {
                try {
                    po[i] = static_cast<double>(Valfxy::ValFun(tree(), px[i], py_[i]));
                } catch (const platform::EMathError& e) {
                    faultAt = i;
                    fault.emplace(e.Message());
                    break;
                }
                if (i % kEvaluationsPerPoll == kEvaluationsPerPoll - 1) callbacks.Poll();
            }
        } catch (const Stopped&) {
            RaiseStopped();
        }
    }
    if (fault) RaiseFloatingPointError(*fault, std::pair(px[*faultAt], py_[*faultAt]));
    if (out.ndim() == 0) return py::float_(*po);
    return out;
}

}  // namespace quadint::python
