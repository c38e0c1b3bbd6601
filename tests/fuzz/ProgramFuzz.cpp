// Random trees and points through the flattened program against ValFun: where ValFun
// computes a value, the program must give its bits and raise none of the fault flags;
// where ValFun raises an error, the program must raise one of them. A mismatch prints
// the tree, the point and both outcomes, then traps.
//
// The bytes: the first gives the number of points (1 to 8); then each point's x and y;
// then the tree in prefix order, one byte a node (its kind), a number followed by its
// value. A value is one byte: below 0x80 an entry of kValues, else the next ten bytes as
// an extended value (made canonical and finite). Children the bytes do not reach are X.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formula/Arithmetic.h"
#include "formula/Valfxy.h"
#include "formula/program/DoubleBatch.h"
#include "formula/program/ExactPair.h"
#include "formula/program/Program.h"
#include "formula/program/RunProgram.h"
#include "platform/Exceptions.h"
#include "tests/formula/program/RunAs.h"

namespace {

using Valfxy::ElemDrzewa;

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Values at the edges that matter: zeros, the pair range, the processor's trigonometric
// limit, EXP's paths and overflow, denormals and the extended range.
constexpr long double kValues[] = {0,
                                   -0.0L,
                                   1,
                                   -1,
                                   0.5L,
                                   2,
                                   3.25L,
                                   0.1L,
                                   10,
                                   700,
                                   11090.35L,
                                   11356.5L,
                                   11357,
                                   -11399,
                                   -11400,
                                   9223372036854775808.0L,  // 2^63
                                   -9223372036854775808.0L,
                                   3.14159265358979323846L,
                                   1e300L,
                                   1e-300L,
                                   DBL_MAX,
                                   0x1p-1000L,
                                   0x1p-1001L,
                                   1e4000L,
                                   1e-4000L,
                                   LDBL_MAX,
                                   -LDBL_MAX,
                                   LDBL_MIN,
                                   0x1p-16445L,  // the smallest denormal
                                   1.5e-20L};

// The node kinds a finished tree holds.
constexpr std::uint8_t kKinds[] = {Valfxy::kAdd, Valfxy::kSub, Valfxy::kMul,  Valfxy::kDiv,
                                   Valfxy::kNeg, Valfxy::kLn,  Valfxy::kAbs,  Valfxy::kCos,
                                   Valfxy::kSin, Valfxy::kExp, Valfxy::kSqrt, Valfxy::kArctg,
                                   Valfxy::kPi,  Valfxy::kX,   Valfxy::kY,    Valfxy::kNumber};

class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

    long double Value() {
        const std::uint8_t selector = Next();
        if (selector < 0x80) return kValues[selector % std::size(kValues)];
        std::uint8_t raw[10] = {};
        for (std::uint8_t& b : raw) b = Next();
        std::uint64_t mantissa;
        std::uint16_t signAndExponent;
        std::memcpy(&mantissa, raw, 8);
        std::memcpy(&signAndExponent, raw + 8, 2);
        // Finite, with the integer bit the exponent calls for: what arithmetic makes.
        if ((signAndExponent & 0x7FFF) == 0x7FFF) signAndExponent &= 0xFFFE;
        if (signAndExponent & 0x7FFF) {
            mantissa |= std::uint64_t{1} << 63;
        } else {
            mantissa &= ~(std::uint64_t{1} << 63);
        }
        long double v = 0;
        std::memcpy(&v, &mantissa, 8);
        std::memcpy(reinterpret_cast<char*>(&v) + 8, &signAndExponent, 2);
        return v;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Owns the nodes of a tree built here.
struct Tree {
    std::vector<ElemDrzewa*> nodes;
    ElemDrzewa* root = nullptr;

    Tree() = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        for (ElemDrzewa* n : nodes) delete n;
    }

    ElemDrzewa* Add(std::uint8_t kind, long double value) {
        nodes.push_back(new ElemDrzewa{kind, value, nullptr, nullptr});
        return nodes.back();
    }
};

// The tree in prefix order, without recursion: each open link waits on a stack.
void Build(Bytes& bytes, Tree& tree) {
    std::vector<ElemDrzewa**> open{&tree.root};
    while (!open.empty()) {
        ElemDrzewa** link = open.back();
        open.pop_back();
        if (bytes.Empty()) {
            *link = tree.Add(Valfxy::kX, 0);
            continue;
        }
        const std::uint8_t kind = kKinds[bytes.Next() % std::size(kKinds)];
        long double value = 0;
        if (kind == Valfxy::kPi) value = Valfxy::arith::kPi;
        // The compiler makes no negative number.
        if (kind == Valfxy::kNumber) value = std::fabs(bytes.Value());
        ElemDrzewa* node = tree.Add(kind, value);
        *link = node;
        const bool unary = kind == Valfxy::kNeg || (kind >= Valfxy::kLn && kind <= Valfxy::kArctg);
        if (unary || Valfxy::IsBinary(kind)) open.push_back(&node->Right);
        // The left side comes first in the bytes.
        if (Valfxy::IsBinary(kind)) open.push_back(&node->Left);
    }
}

std::string Hex(long double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%La", v);
    return text;
}

// The tree as a formula, constants in hexadecimal, without recursion.
std::string Formula(const ElemDrzewa* root) {
    static const char* const kNames[] = {"",    "",     "",      "+",   "-",   "-",
                                         "*",   "/",    "LN",    "ABS", "COS", "SIN",
                                         "EXP", "SQRT", "ARCTG", "PI",  "X",   "Y"};
    std::string out;
    struct Step {
        const ElemDrzewa* node;
        const char* text;  // printed instead when node is null
    };
    std::vector<Step> steps{{root, nullptr}};
    while (!steps.empty()) {
        const Step s = steps.back();
        steps.pop_back();
        if (!s.node) {
            out += s.text;
            continue;
        }
        const ElemDrzewa* n = s.node;
        if (n->Kind == Valfxy::kNumber) {
            out += Hex(n->Value);
        } else if (!n->Right) {
            out += kNames[n->Kind];
        } else if (Valfxy::IsBinary(n->Kind)) {
            out += "(";
            steps.push_back({nullptr, ")"});
            steps.push_back({n->Right, nullptr});
            steps.push_back({nullptr, kNames[n->Kind]});
            steps.push_back({n->Left, nullptr});
        } else {
            out += kNames[n->Kind];
            out += "(";
            steps.push_back({nullptr, ")"});
            steps.push_back({n->Right, nullptr});
        }
    }
    return out;
}

[[noreturn]] void Mismatch(const Tree& tree, long double x, long double y, const char* what,
                           const std::string& detail) {
    std::fprintf(stderr, "program and ValFun differ: %s\n  f = %s\n  at x = %s, y = %s\n  %s\n",
                 what, Formula(tree.root).c_str(), Hex(x).c_str(), Hex(y).c_str(), detail.c_str());
    __builtin_trap();
}

std::string FlagNames(int flags) {
    std::string names;
    if (flags & FE_INVALID) names += " invalid";
    if (flags & FE_DIVBYZERO) names += " division-by-zero";
    if (flags & FE_OVERFLOW) names += " overflow";
    return names.empty() ? " none" : names;
}

using program_test::RunAs;

using Runner = long double (*)(const Valfxy::Program&, long double, long double, long double*);

void Check(const Tree& tree, const Valfxy::Program& program, long double x, long double y,
           Runner run, std::vector<long double>& scratch) {
    bool faults = false;
    long double expected = 0;
    std::string error;
    try {
        expected = Valfxy::ValFun(tree.root, x, y);
    } catch (const platform::EMathError& e) {
        faults = true;
        error = e.what();
    }
    std::feclearexcept(kFaultFlags);
    const long double got = run(program, x, y, scratch.data());
    const int flags = std::fetestexcept(kFaultFlags);

    if (faults && !flags) Mismatch(tree, x, y, "no flag for a fault", "ValFun: " + error);
    if (faults) return;
    if (flags)
        Mismatch(tree, x, y, "a flag without a fault",
                 "ValFun: " + Hex(expected) + ", flags:" + FlagNames(flags));
    if (!Valfxy::SameBits(got, expected))
        Mismatch(tree, x, y, "other bits", "ValFun: " + Hex(expected) + ", program: " + Hex(got));
}

// Each loop that may run the program, with the constants in one form: every operation;
// only the live values kept across a call, x and y in memory (where pairs hold them, as
// the grid's coordinates always are); and the loops without calls for the operations
// the program holds.
template <Valfxy::ConstantForm kForm>
void CheckForm(const Tree& tree, const Valfxy::Program& program, long double x, long double y,
               std::vector<long double>& scratch) {
    using Valfxy::RunShape;
    Check(tree, program, x, y, RunAs<RunShape{.form = kForm}, false>, scratch);
    Valfxy::ExactPair pair;
    if (Valfxy::SplitExactly(x, pair) && Valfxy::SplitExactly(y, pair))
        Check(tree, program, x, y, RunAs<RunShape{.keepLiveOnly = true, .form = kForm}, true>,
              scratch);
    if (program.callsLibrary) return;
    if (program.inlineFunctions) {
        Check(tree, program, x, y, RunAs<RunShape{.calls = false, .form = kForm}, false>, scratch);
        return;
    }
    if (program.pushes)
        Check(tree, program, x, y,
              RunAs<RunShape{.calls = false, .functions = false, .form = kForm}, false>, scratch);
    else
        Check(tree, program, x, y,
              RunAs<RunShape{.calls = false, .functions = false, .pushes = false, .form = kForm},
                    false>,
              scratch);
}

}  // namespace

// The double-precision batch: each point's value does not depend on the others in the
// batch (the lanes, the padding), and a batch that says it holds finite values does.
void CheckDoubleBatch(const Tree& tree, const Valfxy::Program& program,
                      const std::vector<long double>& points) {
    std::vector<double> x, y;
    for (std::size_t i = 0; i < points.size(); i += 2) {
        x.push_back(static_cast<double>(points[i]));
        y.push_back(static_cast<double>(points[i + 1]));
    }
    Valfxy::DoubleBatch batch(program);
    std::vector<double> all(x.size());
    const bool allOk = batch.Run(x.data(), y.data(), x.size(), all.data());
    for (std::size_t k = 0; k < x.size(); ++k) {
        double one = 0;
        const bool ok = batch.Run(&x[k], &y[k], 1, &one);
        if (allOk && (!ok || std::memcmp(&one, &all[k], sizeof one) != 0 || !std::isfinite(one))) {
            std::fprintf(stderr, "the batch's value at (%a, %a) depends on the others: %s\n", x[k],
                         y[k], Formula(tree.root).c_str());
            __builtin_trap();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    const int pointCount = bytes.Next() % 8 + 1;
    std::vector<long double> points;
    for (int i = 0; i < 2 * pointCount; ++i) points.push_back(bytes.Value());
    Tree tree;
    Build(bytes, tree);

    const std::optional<Valfxy::Program> program = Valfxy::Flatten(tree.root);
    if (!program) {
        std::fprintf(stderr, "Flatten refused a well-formed tree: %s\n",
                     Formula(tree.root).c_str());
        __builtin_trap();
    }
    std::vector<long double> scratch(program->spillDepth + 3);
    for (std::size_t i = 0; i < points.size(); i += 2) {
        CheckForm<Valfxy::ConstantForm::Pairs>(tree, *program, points[i], points[i + 1], scratch);
        CheckForm<Valfxy::ConstantForm::Extended>(tree, *program, points[i], points[i + 1],
                                                  scratch);
    }
    CheckDoubleBatch(tree, *program, points);
    return 0;
}
