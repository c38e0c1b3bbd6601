// The arguments of integrate() read into a Request, each checked with a message that
// names it: ValueError for a wrong value or shape, TypeError for a wrong kind of thing.
#pragma once

#include <pybind11/pybind11.h>

#include "integration/Integration.h"
#include "python/Run.h"

namespace quadint::python {

// The keywords every integrate() takes, as given (None where left out). A keyword is
// added here, in ReadRequest, and in the argument list of Module.cpp.
struct Keywords {
    pybind11::object threads, tol, rule, maxNodes, absTol, prove, maxSeconds, precision;
};

// Four (x, y) points: a sequence of four pairs or a 4 x 2 array. A number is taken as a
// float; a str is read as quadint-cli reads a coordinate (with ".", to the nearest
// 80-bit value), so that "0.1" means what it means there.
Corners ReadCorners(pybind11::handle corners);

Request ReadRequest(pybind11::handle corners, pybind11::handle counts, const Keywords& keywords);

}  // namespace quadint::python
