#include "integration/fast/FastGrid.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace quadint {
namespace {

using Valfxy::ExactPair;
using Valfxy::SplitExactly;

// The flags of the three faults. The compiler may not know that an operation touches
// them, so every stretch's floating-point work happens inside functions that are not
// inlined into the code that clears and tests them.
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Wider grids compute their column values per stretch instead of keeping a table.
constexpr std::uint64_t kMaxTableColumns = std::uint64_t{1} << 18;

// Counts beyond this would take years; the plain algorithm serves them, and every index
// sum below stays far from overflowing.
constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 40;

// Corners the fast path takes: zero, or finite between 2^-800 and 2^800 in magnitude.
// Then no operation of the mapping can overflow or give a NaN (so a coordinate the
// formula does not read need not be computed), and every value of a row or a column
// lies well inside the range of exact pairs.
bool InFastRange(long double c) {
    const long double m = std::fabs(c);
    return m == 0 || (m >= 0x1p-800L && m <= 0x1p800L);
}

// The two precomputations stay out of line and out of interprocedural optimisation, for
// the same reason as the kernels: the compiler does not model the fault flags, so
// arithmetic it could see into might be moved across, or folded away from, the clearing
// and the testing of the flags around the call. An opaque call keeps every flag it
// raises between the two.
#if defined(__clang__)
#define QUADINT_OUT_OF_LINE [[gnu::noinline]]
#else
#define QUADINT_OUT_OF_LINE [[gnu::noipa]]
#endif

// v in the form the kernels read; false when no exact pair holds it (the fast path then
// declines, whatever the form, so that the forms differ in speed only).
bool Keep(long double v, ExactPair& out) {
    return SplitExactly(v, out);
}
bool Keep(long double v, long double& out) {
    ExactPair pair;
    out = v;
    return SplitExactly(v, pair);
}
bool Keep(long double v, LineValue& out) {
    out.extended = v;
    return SplitExactly(v, out.pair);
}

// 1 - eta, 1 + eta, A and C for columns first..last, as the plain algorithm computes
// them at every node; false when a value does not split into an exact pair. The
// mapping's twins, which must stay operation for operation the same: NodeTerm
// (integration/NodeTerm.h), ComputeRow below and Term (GridKernels.cpp).
template <class Value>
QUADINT_OUT_OF_LINE bool ComputeColumns(const GridShape& g, std::uint64_t first, std::uint64_t last,
                                        ColumnValues<Value>* out) {
    const Corners& p = g.p;
    for (std::uint64_t j = first;; ++j) {
        const long double eta = g.hY * static_cast<long double>(j) - 1;
        const long double minus = 1 - eta, plus = 1 + eta;
        const long double a = minus * (p.x2 - p.x1) + plus * (p.x3 - p.x4);
        const long double c = minus * (p.y2 - p.y1) + plus * (p.y3 - p.y4);
        ColumnValues<Value>& col = out[j - first];
        if (!Keep(minus, col.minus) || !Keep(plus, col.plus) || !Keep(a, col.a) || !Keep(c, col.c))
            return false;
        if (j == last) return true;
    }
}

// 1 - xi, 1 + xi, B and D of row i (twins: see ComputeColumns).
QUADINT_OUT_OF_LINE bool ComputeRow(const GridShape& g, std::uint64_t i, KernelArgs& args) {
    const Corners& p = g.p;
    const long double xi = g.hX * static_cast<long double>(i) - 1;
    const long double minus = 1 - xi, plus = 1 + xi;
    const long double b = minus * (p.y4 - p.y1) + plus * (p.y3 - p.y2);
    const long double d = minus * (p.x4 - p.x1) + plus * (p.x3 - p.x2);
    return Keep(minus, args.rowMinus) && Keep(plus, args.rowPlus) && Keep(b, args.b) &&
           Keep(d, args.d);
}

// Nodes per stretch: about 200000 operations' worth, a library function counting 50.
// A stretch is the unit of three costs: the flag test at its end (wants long stretches),
// the node-by-node redo of a stretch whose flags show a possible fault (wants short
// ones), and the message processing it holds back until its end (a few milliseconds at
// most at this size, so the window stays responsive). Rows are cut into stretches of
// equal length so that threads taking turns get equal shares.
std::uint64_t StretchNodesFor(const Valfxy::Program& program) {
    std::uint64_t work = program.code.size();
    for (const Valfxy::Instruction& in : program.code)
        if (Valfxy::Transcendental(in.op)) work += 50;
    const std::uint64_t nodes = 200000 / work / 100 * 100;
    return std::clamp<std::uint64_t>(nodes, 100, FastGrid::kMaxStretchNodes);
}

}  // namespace

FastGrid::FastGrid(Valfxy::Program program, const GridShape& shape, ConstantForm form)
    : program_(std::move(program)),
      shape_(shape),
      form_(form),
      kernels_(SelectKernels(program_, form)) {
    const std::uint64_t nodes = shape_.YCount + 1;  // per row
    const std::uint64_t longest = StretchNodesFor(program_);
    perRow_ = (nodes + longest - 1) / longest;
    stretchNodes_ = (nodes + perRow_ - 1) / perRow_;
    perRow_ = (nodes + stretchNodes_ - 1) / stretchNodes_;
}

Stretch FastGrid::StretchOf(std::uint64_t i, std::uint64_t index) const {
    const std::uint64_t first = index * stretchNodes_;
    return {i, first, std::min(first + stretchNodes_ - 1, shape_.YCount)};
}

std::unique_ptr<FastGrid> FastGrid::Prepare(const Valfxy::ElemDrzewa* tree, const GridShape& shape,
                                            ConstantForm form) {
    if (shape.XCount == 0 || shape.YCount == 0 || shape.XCount >= kMaxCount ||
        shape.YCount >= kMaxCount)
        return nullptr;
    const Corners& p = shape.p;
    for (long double c : {p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4})
        if (!InFastRange(c)) return nullptr;
    std::optional<Valfxy::Program> program = Valfxy::Flatten(tree);
    if (!program) return nullptr;

    std::unique_ptr<FastGrid> grid(new FastGrid(std::move(*program), shape, form));
    if (!Keep(p.x1, grid->x1_) || !Keep(p.x2, grid->x2_) || !Keep(p.x3, grid->x3_) ||
        !Keep(p.x4, grid->x4_) || !Keep(p.y1, grid->y1_) || !Keep(p.y2, grid->y2_) ||
        !Keep(p.y3, grid->y3_) || !Keep(p.y4, grid->y4_))
        return nullptr;
    if (shape.YCount < kMaxTableColumns) {
        // A fault here is met by the plain algorithm in its first row.
        std::feclearexcept(kFaultFlags);
        bool kept;
        if (form == ConstantForm::Pairs) {
            grid->columnPairs_.resize(shape.YCount + 1);
            kept = ComputeColumns(shape, 0, shape.YCount, grid->columnPairs_.data());
        } else {
            grid->columnsExtended_.resize(shape.YCount + 1);
            kept = ComputeColumns(shape, 0, shape.YCount, grid->columnsExtended_.data());
        }
        if (!kept || std::fetestexcept(kFaultFlags)) return nullptr;
    }
    return grid;
}

bool FastGrid::HasColumnTable() const {
    return !columnPairs_.empty() || !columnsExtended_.empty();
}

FastGrid::Scratch FastGrid::MakeScratch() const {
    Scratch s;
    s.spill.resize(program_.spillDepth + 1 + kKeptValues);
    if (!HasColumnTable()) {
        if (form_ == ConstantForm::Pairs)
            s.columnPairs.resize(stretchNodes_);
        else
            s.columnsExtended.resize(stretchNodes_);
    }
    return s;
}

bool FastGrid::PrepareArgs(const Stretch& s, int rowLevel, KernelArgs& args,
                           Scratch& scratch) const {
    args.code = program_.code.data();
    args.extendedConstants = program_.extendedConstants.data();
    args.kept = scratch.spill.data();
    args.spill = scratch.spill.data() + kKeptValues;
    args.coordinates = scratch.coordinates.data();
    args.x1 = x1_;
    args.x2 = x2_;
    args.x3 = x3_;
    args.x4 = x4_;
    args.y1 = y1_;
    args.y2 = y2_;
    args.y3 = y3_;
    args.y4 = y4_;
    const bool rowInterior = s.i != 0 && s.i != shape_.XCount;
    args.edgeWeight = rowInterior ? 2 : 1;
    args.innerWeight = rowInterior ? 4 : 2;
    args.first = s.first;
    args.last = s.last;
    args.YCount = shape_.YCount;
    args.rowLevel = rowLevel;
    if (form_ == ConstantForm::Pairs) {
        if (!columnPairs_.empty()) {
            args.columns = columnPairs_.data() + s.first;
        } else {
            if (!ComputeColumns(shape_, s.first, s.last, scratch.columnPairs.data())) return false;
            args.columns = scratch.columnPairs.data();
        }
    } else {
        if (!columnsExtended_.empty()) {
            args.columns = columnsExtended_.data() + s.first;
        } else {
            if (!ComputeColumns(shape_, s.first, s.last, scratch.columnsExtended.data()))
                return false;
            args.columns = scratch.columnsExtended.data();
        }
    }
    return ComputeRow(shape_, s.i, args);
}

bool FastGrid::AddStretch(const Stretch& s, long double& sum, LevelSums& levels,
                          Scratch& scratch) const {
    std::feclearexcept(kFaultFlags);
    KernelArgs args;
    const int rowLevel = levels.RowLevel(s.i);
    if (!PrepareArgs(s, rowLevel, args, scratch)) return false;
    if (rowLevel == 0) {
        const long double result = kernels_.sum(args, sum);
        if (std::fetestexcept(kFaultFlags)) return false;
        sum = result;
        return true;
    }
    LevelSums nested = levels;
    const long double result = kernels_.sumLevels(args, sum, nested);
    if (std::fetestexcept(kFaultFlags)) return false;
    sum = result;
    levels = nested;
    return true;
}

Terms FastGrid::StoreStretch(const Stretch& s, double* hi, double* lo, long double* extended,
                             Scratch& scratch) const {
    // A term beyond the range of pairs raises the overflow flag as it is split, one too
    // tiny for the low half the underflow flag: such stretches are stored again as
    // extended values, and only a fault flag left then makes them unverified.
    std::feclearexcept(kFaultFlags | FE_UNDERFLOW);
    KernelArgs args;
    if (!PrepareArgs(s, 0, args, scratch)) return Terms::Unverified;
    kernels_.store(args, hi, lo, nullptr);
    if (!std::fetestexcept(kFaultFlags | FE_UNDERFLOW)) return Terms::Pairs;

    std::feclearexcept(kFaultFlags);
    if (!PrepareArgs(s, 0, args, scratch)) return Terms::Unverified;
    kernels_.store(args, nullptr, nullptr, extended);
    return std::fetestexcept(kFaultFlags) ? Terms::Unverified : Terms::Extended;
}

}  // namespace quadint
