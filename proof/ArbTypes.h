// Owning wrappers of Arb's and FLINT's number types: balls, series, arbitrary-precision
// floats and exact rationals, each initialised on construction and cleared on
// destruction, movable so that they live in standard containers.
#pragma once

#include <arb.h>
#include <arb_poly.h>
#include <arf.h>
#include <flint/fmpq.h>
#include <flint/fmpz.h>

namespace quadint::proof {

// A real ball [mid +- rad].
class Ball {
  public:
    Ball() { arb_init(x_); }
    ~Ball() { arb_clear(x_); }
    Ball(const Ball& other) {
        arb_init(x_);
        arb_set(x_, other.x_);
    }
    Ball& operator=(const Ball& other) {
        arb_set(x_, other.x_);
        return *this;
    }
    // Takes over the struct's words, so the limbs change hands without a copy, then gives the
    // source a fresh zero. Without that second step both destructors would free the same limbs.
    Ball(Ball&& other) noexcept {
        *x_ = *other.x_;
        arb_init(other.x_);
    }
    // The swap hands this ball's old value to the source, whose destructor frees it later;
    // assigning a ball to itself does no harm.
    Ball& operator=(Ball&& other) noexcept {
        arb_swap(x_, other.x_);
        return *this;
    }

    arb_ptr get() { return x_; }
    arb_srcptr get() const { return x_; }

  private:
    arb_t x_;
};

// A truncated power series with ball coefficients.
class Poly {
  public:
    Poly() { arb_poly_init(p_); }
    ~Poly() { arb_poly_clear(p_); }
    Poly(const Poly&) = delete;
    Poly& operator=(const Poly&) = delete;
    Poly(Poly&& other) noexcept {
        *p_ = *other.p_;
        arb_poly_init(other.p_);
    }
    Poly& operator=(Poly&& other) noexcept {
        arb_poly_swap(p_, other.p_);
        return *this;
    }

    arb_poly_struct* get() { return p_; }
    const arb_poly_struct* get() const { return p_; }

  private:
    arb_poly_t p_;
};

// An arbitrary-precision float, zero at first. The deleted copies also suppress the implicit
// moves, so an Arf stays where it was built and is passed by reference or through get().
class Arf {
  public:
    Arf() { arf_init(x_); }
    ~Arf() { arf_clear(x_); }
    Arf(const Arf&) = delete;
    Arf& operator=(const Arf&) = delete;

    arf_ptr get() { return x_; }
    arf_srcptr get() const { return x_; }

  private:
    arf_t x_;
};

// An exact fraction, 0/1 at first. Code that writes its numerator or denominator through get()
// must leave it in lowest terms with a positive denominator, as the fmpq functions expect.
class Rational {
  public:
    Rational() { fmpq_init(q_); }
    ~Rational() { fmpq_clear(q_); }
    Rational(const Rational& other) {
        fmpq_init(q_);
        fmpq_set(q_, other.q_);
    }
    Rational& operator=(const Rational& other) {
        fmpq_set(q_, other.q_);
        return *this;
    }
    // q_ holds no valid value yet, so it is initialised before the swap; the source is left as 0.
    Rational(Rational&& other) noexcept {
        fmpq_init(q_);
        fmpq_swap(q_, other.q_);
    }
    Rational& operator=(Rational&& other) noexcept {
        fmpq_swap(q_, other.q_);
        return *this;
    }

    fmpq* get() { return q_; }
    const fmpq* get() const { return q_; }

  private:
    fmpq_t q_;
};

// An exact integer, zero at first and, like Arf, tied to its place.
class Integer {
  public:
    Integer() { fmpz_init(z_); }
    ~Integer() { fmpz_clear(z_); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;

    fmpz* get() { return z_; }
    const fmpz* get() const { return z_; }

  private:
    fmpz_t z_;
};

}  // namespace quadint::proof
