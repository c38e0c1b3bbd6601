// quadint's errors as Python exceptions. The classes are defined in Python
// (quadint/_errors.py); their texts are the ones the window and quadint-cli show for
// the same fault (platform::ErrorDisplayText), decoded from Windows-1250.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Exceptions.h"

namespace quadint::python {

// The message as quadint-cli prints it, in UTF-8.
std::string DisplayText(const platform::Exception& e);

// quadint.SyntaxError for an error of the formula compiler, with the position its
// message names (counted in characters of the formula: the compiler reads one byte of
// Windows-1250 per character).
[[noreturn]] void RaiseSyntaxError(const platform::Exception& e, const pybind11::str& formula);

// quadint.RegionError with the refusal's text.
[[noreturn]] void RaiseRegionError(std::string_view message);

// quadint.FloatingPointError; `point` where a single evaluation failed.
[[noreturn]] void RaiseFloatingPointError(const platform::EMathError& e,
                                          std::optional<std::pair<double, double>> point);

// quadint.NoIntegralError: a proof found that the integral may not exist, and where.
[[noreturn]] void RaiseNoIntegral(std::string_view reason);

// Whatever the engine raises past the places that say more: an arithmetic fault as
// quadint.FloatingPointError, any other refusal of the engine (a first grid over the
// budget, a Clenshaw-Curtis grid too large) as ValueError.
void RegisterEngineErrors();

}  // namespace quadint::python
