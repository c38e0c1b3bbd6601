// Random formulas over the whole language, as text, for differential tests: every
// operator and function, X, Y, PI, numbers with and without fractions, parentheses and
// leading minus signs. Deterministic for a seed.
#pragma once

#include <random>
#include <string>

class RandomFormula {
  public:
    explicit RandomFormula(unsigned seed) : rng_(seed) {}

    // A formula whose tree is at most about `depth` operations deep.
    std::string Next(int depth);

  private:
    std::string Expression(int depth);
    std::string Term(int depth);
    std::string Factor(int depth);
    std::string Number();
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::mt19937 rng_;
};
