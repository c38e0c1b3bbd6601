// The proof from the texts to the printed interval: the formula compiled as the window
// compiles it and made a ball program with its numbers as written, the corners read
// exactly, B classified exactly and cut into pieces, the pieces subdivided
// (Subdivision.h), and the total written as decimal bounds rounded outward.
#include "proof/Prove.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

#include "formula/OwnedTree.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "proof/ExactDecimal.h"
#include "proof/ExactRegion.h"
#include "proof/Program.h"
#include "proof/Subdivision.h"

namespace quadint::proof {
namespace {

// The corners in the window's order of conversion (y4, x4, ..., x1), so that the first
// bad field is the one the window names; then each read exactly.
std::array<ExactPoint, 4> ReadCorners(const FieldTexts& f, char separator) {
    const std::string* const order[] = {&f.y4, &f.x4, &f.y3, &f.x3, &f.y2, &f.x2, &f.y1, &f.x1};
    for (const std::string* text : order) platform::StrToFloat(*text, separator);
    std::array<ExactPoint, 4> corners;
    const std::string* const xs[] = {&f.x1, &f.x2, &f.x3, &f.x4};
    const std::string* const ys[] = {&f.y1, &f.y2, &f.y3, &f.y4};
    for (std::size_t k = 0; k < 4; ++k) {
        corners[k].x = ReadCoordinate(*xs[k], separator);
        corners[k].y = ReadCoordinate(*ys[k], separator);
    }
    return corners;
}

// A coordinate for a message: 6 significant digits.
std::string Coordinate(double v, char separator) {
    if (v == 0) return "0";
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    std::string text(buffer, error == std::errc() ? end : buffer);
    std::replace(text.begin(), text.end(), '.', separator);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

// "x = 0.3, y = -1": the cell's centre in B.
std::string Where(const Cell& cell, const Piece& piece, char separator) {
    const auto at = [&](const std::array<Rational, 4>& k) {
        const double c[4] = {fmpq_get_d(k[0].get()), fmpq_get_d(k[1].get()), fmpq_get_d(k[2].get()),
                             fmpq_get_d(k[3].get())};
        return c[0] + c[1] * cell.xi + c[2] * cell.eta + c[3] * cell.xi * cell.eta;
    };
    return "x = " + Coordinate(at(piece.x), separator) +
           ", y = " + Coordinate(at(piece.y), separator);
}

// What failed, as the end of a sentence.
const char* FaultText(Fault fault) {
    switch (fault) {
        case Fault::DivisorMayVanish:
            return "a divisor comes near 0";
        case Fault::LnMayFail:
            return "LN's argument comes near 0 or below";
        case Fault::SqrtMayFail:
            return "SQRT's argument comes near 0 from below";
        case Fault::DividesByZero:
            return "a divisor is 0";
        case Fault::LnUndefined:
            return "LN's argument is not positive";
        case Fault::SqrtUndefined:
            return "SQRT's argument is negative";
        case Fault::NotFinite:
            return "its values grow beyond any bound found";
        case Fault::None:
            break;
    }
    return "no bound was found";
}

std::string Seconds(double s, char separator) {
    std::string text = Coordinate(s, separator);
    return text + (s == 1 ? " second" : " seconds");
}

std::string Scientific(double v, char separator) {
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 1);
    std::string text(buffer, error == std::errc() ? end : buffer);
    std::replace(text.begin(), text.end(), '.', separator);
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        // 1.2e-07 -> 1.2E-7
        std::string exponent = text.substr(e + 1);
        const bool minus = exponent.front() == '-';
        exponent.erase(0, exponent.find_first_not_of("+-0"));
        text = text.substr(0, e) + "E" + (minus ? "-" : "") + (exponent.empty() ? "0" : exponent);
    }
    return text;
}

// " (width 1.2E-7, tolerance 3.3E-11)" for a finite total that missed the goal.
std::string Widths(const SubdivisionResult& s, char separator) {
    if (!arb_is_finite(s.total.get()) || s.goalWidth <= 0) return "";
    const double width = 2 * mag_get_d(arb_radref(s.total.get()));
    return " (width " + Scientific(width, separator) + ", tolerance " +
           Scientific(s.goalWidth, separator) + ")";
}

// Bounds beyond 2^kLargest are not written (their digits would not fit in memory);
// bounds nearer 0 than 2^-kLargest are moved outward to 0 or +-2^-kLargest.
constexpr slong kLargest = 100000;

void Outward(arf_ptr bound, bool upper) {
    if (arf_is_zero(bound) || arf_cmpabs_2exp_si(bound, -kLargest) >= 0) return;
    const bool positive = arf_sgn(bound) > 0;
    if (upper == positive) {
        arf_one(bound);
        arf_mul_2exp_si(bound, bound, -kLargest);
        if (!positive) arf_neg(bound, bound);
    } else {
        arf_zero(bound);
    }
}

enum class Written { Yes, NotFinite, TooLarge };

// The enclosure as texts.
Written WriteEnclosure(const Ball& total, ProofResult& r) {
    if (!arb_is_finite(total.get())) return Written::NotFinite;
    constexpr slong kWide = 4 * kMaxPrecision;
    Arf low, high;
    arb_get_interval_arf(low.get(), high.get(), total.get(), kWide);
    if (arf_cmpabs_2exp_si(low.get(), kLargest) > 0 || arf_cmpabs_2exp_si(high.get(), kLargest) > 0)
        return Written::TooLarge;
    Outward(low.get(), false);
    Outward(high.get(), true);
    Ball exactWidth;
    arb_set_arf(exactWidth.get(), high.get());
    arb_sub_arf(exactWidth.get(), exactWidth.get(), low.get(), kWide);
    // Digits until the decimal bounds widen the interval by at most 1 %.
    for (int digits = 17;; ++digits) {
        r.lower = DecimalText(low.get(), Rounding::Down, digits);
        r.upper = DecimalText(high.get(), Rounding::Up, digits);
        if (digits >= 40) break;
        const Rational lower = ReadDecimalText(r.lower), upper = ReadDecimalText(r.upper);
        Rational width;
        fmpq_sub(width.get(), upper.get(), lower.get());
        Ball decimal, allowed;
        arb_set_fmpq(decimal.get(), width.get(), kWide);
        arb_mul_ui(allowed.get(), exactWidth.get(), 101, kWide);
        arb_div_ui(allowed.get(), allowed.get(), 100, kWide);
        if (arb_le(decimal.get(), allowed.get()) || fmpq_is_zero(width.get())) break;
    }
    // The midpoint to 15 digits, or more while their rounding would widen the radius
    // by more than half; the radius about it that holds the printed bounds.
    const Rational lower = ReadDecimalText(r.lower), upper = ReadDecimalText(r.upper);
    Rational halfWidth, above, below;
    fmpq_sub(halfWidth.get(), upper.get(), lower.get());
    fmpq_div_2exp(halfWidth.get(), halfWidth.get(), 1);
    Rational allowed;
    fmpq_mul_ui(allowed.get(), halfWidth.get(), 3);
    fmpq_div_2exp(allowed.get(), allowed.get(), 1);
    // A midpoint nearer 0 than the bounds are written (EXP(-4E8)) is the written
    // bounds' own: its digits would not fit in memory either.
    Arf middleBinary;
    arf_set(middleBinary.get(), arb_midref(total.get()));
    if (!arf_is_zero(middleBinary.get()) &&
        arf_cmpabs_2exp_si(middleBinary.get(), -kLargest) < 0) {
        arf_add(middleBinary.get(), low.get(), high.get(), ARF_PREC_EXACT, ARF_RND_DOWN);
        arf_mul_2exp_si(middleBinary.get(), middleBinary.get(), -1);
    }
    for (int digits = 15;; ++digits) {
        r.midpoint = DecimalText(middleBinary.get(), Rounding::Nearest, digits);
        const Rational middle = ReadDecimalText(r.midpoint);
        fmpq_sub(above.get(), upper.get(), middle.get());
        fmpq_sub(below.get(), middle.get(), lower.get());
        if (fmpq_cmp(below.get(), above.get()) > 0) fmpq_swap(above.get(), below.get());
        if (fmpq_cmp(above.get(), allowed.get()) <= 0 || digits >= 45) break;
    }
    Ball radius;
    arb_set_fmpq(radius.get(), above.get(), 128);
    Arf bound;
    arb_get_ubound_arf(bound.get(), radius.get(), 128);
    r.radius = DecimalText(bound.get(), Rounding::Up, 2);
    return Written::Yes;
}

// A double's exact value.
void SetDouble(fmpq* q, double v) {
    int exponent = 0;
    const double mantissa = std::frexp(v, &exponent);
    fmpz_set_si(fmpq_numref(q), static_cast<slong>(std::ldexp(mantissa, 53)));
    fmpz_one(fmpq_denref(q));
    if (exponent >= 53) {
        fmpq_mul_2exp(q, q, static_cast<flint_bitcnt_t>(exponent - 53));
    } else {
        fmpq_div_2exp(q, q, static_cast<flint_bitcnt_t>(53 - exponent));
    }
}

// Whether the printed bounds meet the tolerance, read back exactly.
bool MeetsTolerance(const ProofResult& r, const ProofOptions& options) {
    const Rational lower = ReadDecimalText(r.lower), upper = ReadDecimalText(r.upper);
    Rational width, tolerance, smallest;
    fmpq_sub(width.get(), upper.get(), lower.get());
    SetDouble(tolerance.get(), options.absoluteTolerance);
    if (fmpq_cmp(width.get(), tolerance.get()) <= 0) return true;
    if (fmpq_sgn(lower.get()) <= 0 && fmpq_sgn(upper.get()) >= 0) return false;
    fmpq_abs(smallest.get(), fmpq_sgn(lower.get()) > 0 ? lower.get() : upper.get());
    SetDouble(tolerance.get(), options.relativeTolerance);
    fmpq_mul(tolerance.get(), tolerance.get(), smallest.get());
    return fmpq_cmp(width.get(), tolerance.get()) <= 0;
}

}  // namespace

bool ProofAvailable() {
    return true;
}

ProofResult Prove(std::string_view formula, const FieldTexts& fields, char separator,
                  const ProofOptions& options, const SetGaugeFn& gauge) {
    const auto start = std::chrono::steady_clock::now();
    const Valfxy::OwnedTree tree(formula);
    const std::array<ExactPoint, 4> corners = ReadCorners(fields, separator);
    const ExactRegion region = DescribeRegion(corners);
    if (region.region.kind == RegionKind::Crossed)
        throw platform::Exception(CrossedRegionMessage(region.region));
    const FormulaProgram program(tree.root(), formula);

    SubdivisionOptions sub;
    // A little under the tolerance, so that the decimal bounds, up to 1 % wider than
    // the binary ones, still meet it.
    sub.relativeTolerance = options.relativeTolerance * 0.98;
    sub.absoluteTolerance = options.absoluteTolerance * 0.98;
    sub.maxSeconds = options.maxSeconds;
    sub.threads =
        options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const SubdivisionResult s = Subdivide(program, region.pieces, sub, gauge);

    ProofResult r;
    r.region = region.region.kind;
    r.cells = s.cells;
    r.evaluated = s.evaluated;
    r.precision = static_cast<int>(s.precision);
    r.goalWidth = s.goalWidth;
    const Written written = WriteEnclosure(s.total, r);
    r.finite = written == Written::Yes;
    const auto where = [&] { return Where(s.where, region.pieces[s.where.piece], separator); };
    switch (s.ending) {
        case Ending::Tolerance:
            if (MeetsTolerance(r, options)) {
                r.status = ProofStatus::Proven;
            } else {
                r.reason = "not proven: the decimal bounds are wider than the tolerance";
            }
            break;
        case Ending::ZeroInside:
            r.reason =
                "not proven: the enclosure holds 0, where no relative tolerance can be met "
                "(an absolute one can)";
            break;
        case Ending::TimeBudget:
            r.reason = "not proven: the budget of " + Seconds(options.maxSeconds, separator) +
                       " ended first" + Widths(s, separator);
            break;
        case Ending::CellBudget:
            r.reason = "not proven: the budget of " + std::to_string(sub.maxCells) +
                       " cells ended first" + Widths(s, separator);
            break;
        case Ending::NoProgress:
            r.reason =
                "not proven: the cells left are at the smallest size and the highest "
                "precision, and the enclosure cannot be narrowed further" +
                Widths(s, separator);
            break;
        case Ending::Undefined:
            r.status = ProofStatus::NoIntegral;
            r.reason = "f is undefined on part of B: near " + where() + ", " + FaultText(s.fault) +
                       " on a whole neighbourhood, so the integral does not exist";
            break;
        case Ending::Unbounded:
            r.status = ProofStatus::NoIntegral;
            r.reason = "f may be unbounded or undefined near " + where() + ": there " +
                       FaultText(s.fault) +
                       " on every cell down to the smallest, so the integral may not exist";
            break;
        case Ending::TooLarge:
            r.reason = "not proven: near " + where() +
                       " the values of f are too large for a finite bound on every cell down to "
                       "the smallest";
            break;
        case Ending::EdgeUnbounded:
            r.reason =
                "not proven: f may be unbounded or undefined at the edge of B near " + where() +
                ", where " + FaultText(s.fault) +
                " on every cell down to the smallest; this method finds no finite bound there";
            break;
    }
    if (written == Written::TooLarge) {
        r.status = ProofStatus::NotProven;
        r.reason = "not proven: the enclosure lies beyond 2^" + std::to_string(kLargest) +
                   ", too far out to be written";
    } else if (!r.finite && s.fault != Fault::None &&
               (s.ending == Ending::TimeBudget || s.ending == Ending::CellBudget ||
                s.ending == Ending::NoProgress)) {
        // A budget ended before every cell had a bound: say where one is missing.
        r.reason += " before f was bounded near " + where() + ", where " + FaultText(s.fault);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace quadint::proof
