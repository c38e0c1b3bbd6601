/*
 * Turns engine failures into Python exceptions. Each raising function looks up its class in the
 * Python module quadint._errors, builds an instance from decoded text and any extra data, and
 * leaves through Raise, so it needs the GIL. RegisterEngineErrors covers engine exceptions that
 * escape a binding without passing through those functions.
 */
#include "python/Errors.h"

#include <cstddef>
#include <exception>

#include "platform/ErrorText.h"

namespace py = pybind11;

namespace quadint::python {
namespace {

py::object ErrorClass(const char* name) {
    return py::module_::import("quadint._errors").attr(name);
}

// error_already_set takes over the indicator that PyErr_SetObject has just set, so the two steps
// must keep this order.
[[noreturn]] void Raise(const py::object& type, const py::object& error) {
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// The compiler's messages end in "Lokalizacja: <n> znak. ".
std::optional<std::size_t> PositionIn(std::string_view message) {
    constexpr std::string_view kMark = "Lokalizacja: ";
    // The last mark counts, so an earlier one inside the message is passed over. "Lokalizacja: 12
    // znak. " gives 12.
    const std::size_t at = message.rfind(kMark);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t position = 0;
    bool digits = false;
    for (std::size_t i = at + kMark.size(); i < message.size(); ++i) {
        const char c = message[i];
        if (c < '0' || c > '9') break;
        position = position * 10 + static_cast<std::size_t>(c - '0');
        digits = true;
    }
    // A mark with no digit right after it gives nullopt, which stays distinct from a real position
    // 0.
    return digits ? std::optional(position) : std::nullopt;
}

}  // namespace

std::string DisplayText(const platform::Exception& e) {
    return platform::ErrorDisplayText(e.Message());
}

void RaiseSyntaxError(const platform::Exception& e, const py::str& formula) {
    const py::object type = ErrorClass("SyntaxError");
    const std::optional<std::size_t> position = PositionIn(e.Message());
    Raise(type, type(DisplayText(e), formula,
                     position ? py::object(py::int_(*position)) : py::object(py::none())));
}

void RaiseRegionError(std::string_view message) {
    const py::object type = ErrorClass("RegionError");
    Raise(type, type(platform::ErrorDisplayText(message)));
}

void RaiseNoIntegral(std::string_view reason) {
    const py::object type = ErrorClass("NoIntegralError");
    Raise(type, type(platform::ErrorDisplayText(reason)));
}

void RaiseFloatingPointError(const platform::EMathError& e,
                             std::optional<std::pair<double, double>> point) {
    const py::object type = ErrorClass("FloatingPointError");
    Raise(type, type(DisplayText(e), point ? py::object(py::make_tuple(point->first, point->second))
                                           : py::object(py::none())));
}

void RegisterEngineErrors() {
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // Rethrowing is how the type is found. EMathError must be caught before its base
            // Exception, or arithmetic faults would become ValueError. An exception matching
            // neither clause leaves the lambda, and pybind11 tries its next translator.
            if (p) std::rethrow_exception(p);
        } catch (const platform::EMathError& e) {
            const py::object type = ErrorClass("FloatingPointError");
            // A translator reports by returning with the indicator set, hence no Raise here.
            PyErr_SetObject(type.ptr(), type(DisplayText(e)).ptr());
        } catch (const platform::Exception& e) {
            PyErr_SetString(PyExc_ValueError, DisplayText(e).c_str());
        }
    });
}

}  // namespace quadint::python
