// The formula engine: compiles the text of a formula f(x, y) into a tree of nodes,
// evaluates the tree in 80-bit extended precision and releases it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "quadint computes in the 80-bit extended format: long double must be it");

namespace Valfxy {

// Kind codes. 0 to 17 are also the indices of the compiler's symbol table; 0, 1 and 2
// are punctuation and never stand in a finished tree.
inline constexpr std::uint8_t kEnd = 0;      // end of text
inline constexpr std::uint8_t kOpen = 1;     // "("
inline constexpr std::uint8_t kClose = 2;    // ")"
inline constexpr std::uint8_t kAdd = 3;      // L + R
inline constexpr std::uint8_t kSub = 4;      // L - R
inline constexpr std::uint8_t kNeg = 5;      // -R, a leading minus
inline constexpr std::uint8_t kMul = 6;      // L * R
inline constexpr std::uint8_t kDiv = 7;      // L / R
inline constexpr std::uint8_t kLn = 8;       // LN(R)
inline constexpr std::uint8_t kAbs = 9;      // ABS(R)
inline constexpr std::uint8_t kCos = 10;     // COS(R)
inline constexpr std::uint8_t kSin = 11;     // SIN(R)
inline constexpr std::uint8_t kExp = 12;     // EXP(R)
inline constexpr std::uint8_t kSqrt = 13;    // SQRT(R)
inline constexpr std::uint8_t kArctg = 14;   // ARCTG(R)
inline constexpr std::uint8_t kPi = 15;      // the constant pi
inline constexpr std::uint8_t kX = 16;       // the variable x
inline constexpr std::uint8_t kY = 17;       // the variable y
inline constexpr std::uint8_t kNumber = 18;  // a decimal constant

// The kinds with two operands (L op R): +, -, * and /.
constexpr bool IsBinary(std::uint8_t kind) {
    return kind == kAdd || kind == kSub || kind == kMul || kind == kDiv;
}

// One node of a compiled formula. Binary operators (3, 4, 6, 7) have both links, the
// negation and the functions only Right, leaves neither. Value holds a leaf's constant,
// and an operator's result of its last evaluation.
struct ElemDrzewa {
    std::uint8_t Kind;
    long double Value;
    ElemDrzewa* Left;
    ElemDrzewa* Right;
};

// Compiles text into a new tree that the caller owns (release it with UsunFun). A
// syntax error raises platform::Exception with the Polish message (Windows-1250)
// naming the fault and the position; a number beyond the extended range raises
// platform::EOverflow. On any error `tree` is left as it was.
void SkladniaFun(std::string_view text, ElemDrzewa*& tree);

// The value of the formula at (x, y). Raises platform::EInvalidOp, EZeroDivide or
// EOverflow when the arithmetic faults. Writes each operator node's result into its
// Value, so a tree serves one evaluation at a time. Allocates nothing.
long double ValFun(ElemDrzewa* tree, long double x, long double y);

// Releases every node of the tree.
void UsunFun(ElemDrzewa* tree);

// The characters of a line CzytajFun keeps (a short string of 255 bytes with its end).
inline constexpr std::size_t kLineLimit = 254;

// Writes the prompt "f(x,y) = " to standard output, reads one line from standard input
// and sets text to at most its first kLineLimit characters followed by the end marker '\0'.
// Raises platform::EInOutError when the prompt cannot be written or the line read.
void CzytajFun(std::string& text);

}  // namespace Valfxy
