// A compiled formula held for Python: the tree compiled once, used by one evaluation or
// integration at a time (ValFun writes into the tree), evaluated at points in 80-bit
// extended precision.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "formula/OwnedTree.h"
#include "formula/Valfxy.h"

namespace quadint::python {

class Formula {
  public:
    // Compiles the text (Windows-1250 for the compiler; a character it lacks reads as
    // '?', which the compiler refuses where it stands). Raises quadint.SyntaxError, or
    // quadint.FloatingPointError for a number beyond the extended range.
    explicit Formula(const pybind11::str& text);

    const pybind11::str& text() const { return text_; }
    // The text the compiler read (Windows-1250).
    const std::string& compiled() const { return cp1250_; }
    Valfxy::ElemDrzewa* tree() const { return tree_->root(); }

    // The formula's exclusive use, for as long as the guard lives. Taken with the GIL
    // held; waits without it while another thread uses the formula. A callback that
    // uses the formula from inside its own integration gets a RuntimeError, not a
    // deadlock.
    class Use {
      public:
        explicit Use(Formula& formula);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        Formula& formula_;
        std::unique_lock<std::mutex> lock_;
    };

    // f(x, y) for numbers (a float) or arrays (numpy broadcasting, a float64 array of
    // the broadcast shape). Raises quadint.FloatingPointError with the first point
    // where the arithmetic fails.
    pybind11::object operator()(pybind11::handle x, pybind11::handle y);

  private:
    pybind11::str text_;
    std::string cp1250_;
    std::unique_ptr<Valfxy::OwnedTree> tree_;
    std::mutex mutex_;
    std::atomic<std::thread::id> user_{};
};

}  // namespace quadint::python
