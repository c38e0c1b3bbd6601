// Python's text in UTF-8 for the engine's converters.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace quadint::python {

// A lone surrogate, which UTF-8 cannot carry, becomes '?', as a character Windows-1250
// lacks does on the way to the engine.
inline std::string Utf8(pybind11::handle text) {
    const auto bytes = pybind11::reinterpret_steal<pybind11::bytes>(
        PyUnicode_AsEncodedString(text.ptr(), "utf-8", "replace"));
    if (!bytes) throw pybind11::error_already_set();
    return std::string(bytes);
}

}  // namespace quadint::python
