// Flatten: the tree is copied into an array in post-order (children before parents),
// constant subexpressions are folded, each node learns how many values it holds at once
// (its Sethi-Ullman number), and the code is emitted from an explicit work stack. No step
// recurses, so a tree of any depth costs heap, never call stack.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "formula/Arithmetic.h"
#include "formula/program/Program.h"

namespace Valfxy {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// How a node enters its parent's operation: X, Y and constants held by a pair (D when
// the pair is a double alone) are operands of it; anything else is computed into acc
// first.
enum class Form : std::uint8_t { X, Y, K, D, Computed };

// An operand's column in the operation tables (X, Y, K, D); nothing for a computed node.
std::optional<std::size_t> OperandColumn(Form f) {
    switch (f) {
        case Form::X:
            return 0;
        case Form::Y:
            return 1;
        case Form::K:
            return 2;
        case Form::D:
            return 3;
        case Form::Computed:
            return std::nullopt;
    }
    return std::nullopt;
}

constexpr Op kOperandLoads[4] = {Op::LoadX, Op::LoadY, Op::LoadK, Op::LoadD};

// The operations of one binary kind, by the columns of their operands.
struct BinaryOps {
    // acc = a op b, a the row and b the column; nothing for two constants, an operation
    // left unfolded because it faults.
    std::optional<Op> fused[4][4];
    Op accumulate[4];  // acc = acc op b
    Op reversed[4];    // acc = b op acc
    Op pop;            // acc = s1 op acc
    Op reversedPop;    // acc = acc op s1
};

constexpr BinaryOps kAddOps = {{{Op::AddXX, Op::AddXY, Op::AddXK, Op::AddXD},
                                {Op::AddXY, Op::AddYY, Op::AddYK, Op::AddYD},
                                {Op::AddXK, Op::AddYK, std::nullopt, std::nullopt},
                                {Op::AddXD, Op::AddYD, std::nullopt, std::nullopt}},
                               {Op::AddX, Op::AddY, Op::AddK, Op::AddD},
                               {Op::AddX, Op::AddY, Op::AddK, Op::AddD},
                               Op::PopAdd,
                               Op::PopAdd};
constexpr BinaryOps kSubOps = {{{Op::SubXX, Op::SubXY, Op::SubXK, Op::SubXD},
                                {Op::SubYX, Op::SubYY, Op::SubYK, Op::SubYD},
                                {Op::SubKX, Op::SubKY, std::nullopt, std::nullopt},
                                {Op::SubDX, Op::SubDY, std::nullopt, std::nullopt}},
                               {Op::SubX, Op::SubY, Op::SubK, Op::SubD},
                               {Op::RSubX, Op::RSubY, Op::RSubK, Op::RSubD},
                               Op::PopSub,
                               Op::PopRSub};
constexpr BinaryOps kMulOps = {{{Op::MulXX, Op::MulXY, Op::MulXK, Op::MulXD},
                                {Op::MulXY, Op::MulYY, Op::MulYK, Op::MulYD},
                                {Op::MulXK, Op::MulYK, std::nullopt, std::nullopt},
                                {Op::MulXD, Op::MulYD, std::nullopt, std::nullopt}},
                               {Op::MulX, Op::MulY, Op::MulK, Op::MulD},
                               {Op::MulX, Op::MulY, Op::MulK, Op::MulD},
                               Op::PopMul,
                               Op::PopMul};
constexpr BinaryOps kDivOps = {{{Op::DivXX, Op::DivXY, Op::DivXK, Op::DivXD},
                                {Op::DivYX, Op::DivYY, Op::DivYK, Op::DivYD},
                                {Op::DivKX, Op::DivKY, std::nullopt, std::nullopt},
                                {Op::DivDX, Op::DivDY, std::nullopt, std::nullopt}},
                               {Op::DivX, Op::DivY, Op::DivK, Op::DivD},
                               {Op::RDivX, Op::RDivY, Op::RDivK, Op::RDivD},
                               Op::PopDiv,
                               Op::PopRDiv};

// The operations of a binary kind; null for any other kind.
const BinaryOps* BinaryOpsOf(std::uint8_t kind) {
    switch (kind) {
        case kAdd:
            return &kAddOps;
        case kSub:
            return &kSubOps;
        case kMul:
            return &kMulOps;
        case kDiv:
            return &kDivOps;
    }
    return nullptr;
}

// The operation of a unary kind; nothing for any other kind.
std::optional<Op> UnaryOp(std::uint8_t kind) {
    switch (kind) {
        case kNeg:
            return Op::Neg;
        case kLn:
            return Op::Ln;
        case kAbs:
            return Op::Abs;
        case kCos:
            return Op::Cos;
        case kSin:
            return Op::Sin;
        case kExp:
            return Op::Exp;
        case kSqrt:
            return Op::Sqrt;
        case kArctg:
            return Op::Arctg;
    }
    return std::nullopt;
}

bool IsLeaf(std::uint8_t kind) {
    return kind >= kPi && kind <= kNumber;
}

struct Node {
    std::uint8_t kind = 0;
    const BinaryOps* binary = nullptr;  // set for a binary kind
    std::optional<Op> unary;            // set for a unary kind
    Form form = Form::Computed;
    std::uint32_t left = kNone;
    std::uint32_t right = kNone;
    // Its Sethi-Ullman number: the values held at once (acc and the waiting ones) while
    // it is computed.
    std::uint32_t registerNeed = 1;
    long double value = 0;  // a constant's value
    ExactPair pair;
};

bool IsConstant(const Node& n) {
    return n.kind == kPi || n.kind == kNumber;
}

bool WellFormed(const ElemDrzewa* n) {
    if (IsBinary(n->Kind)) return n->Left && n->Right;
    if (UnaryOp(n->Kind)) return !n->Left && n->Right;
    return IsLeaf(n->Kind) && !n->Left && !n->Right;
}

// The tree in post-order, or false on a node that breaks the invariants.
bool CopyPostOrder(const ElemDrzewa* root, std::vector<Node>& nodes) {
    struct Visit {
        const ElemDrzewa* node;
        std::uint32_t left;  // index of the left child once done
        std::uint8_t stage;  // 0: left next, 1: right next, 2: done
    };
    std::vector<Visit> stack{{root, kNone, 0}};
    std::uint32_t lastDone = kNone;
    while (!stack.empty()) {
        Visit& v = stack.back();
        const ElemDrzewa* n = v.node;
        if (v.stage == 0) {
            if (!WellFormed(n) || nodes.size() >= kNone - 1) return false;
            v.stage = 1;
            if (n->Left) {
                stack.push_back({n->Left, kNone, 0});
                continue;
            }
        }
        if (v.stage == 1) {
            if (n->Left) v.left = lastDone;
            v.stage = 2;
            if (n->Right) {
                stack.push_back({n->Right, kNone, 0});
                continue;
            }
        }
        Node out;
        out.kind = n->Kind;
        out.binary = BinaryOpsOf(n->Kind);
        out.unary = UnaryOp(n->Kind);
        out.left = n->Left ? v.left : kNone;
        out.right = n->Right ? lastDone : kNone;
        if (IsConstant(out)) out.value = n->Value;
        nodes.push_back(out);
        lastDone = static_cast<std::uint32_t>(nodes.size() - 1);
        stack.pop_back();
    }
    return true;
}

// An operation on constants becomes a constant when it computes without a fault (the
// checked operation gives the value the unchecked one would). One that faults stays,
// so that the fault is raised where the evaluation meets it.
void FoldConstants(std::vector<Node>& nodes) {
    for (Node& n : nodes) {
        if (IsLeaf(n.kind)) continue;
        const bool leftConstant = n.left == kNone || IsConstant(nodes[n.left]);
        if (!leftConstant || !IsConstant(nodes[n.right])) continue;
        const long double left = n.left == kNone ? 0.0L : nodes[n.left].value;
        try {
            n.value = arith::Apply(n.kind, left, nodes[n.right].value, 0);
        } catch (...) {
            continue;
        }
        n.kind = kNumber;
        n.binary = nullptr;
        n.unary.reset();
        n.left = n.right = kNone;
    }
}

void Classify(std::vector<Node>& nodes) {
    for (Node& n : nodes) {
        switch (n.kind) {
            case kX:
                n.form = Form::X;
                break;
            case kY:
                n.form = Form::Y;
                break;
            case kPi:
            case kNumber:
                if (!SplitExactly(n.value, n.pair))
                    n.form = Form::Computed;
                else
                    n.form = n.pair.lo == 0 ? Form::D : Form::K;
                break;
            default:
                n.form = Form::Computed;
                break;
        }
        if (n.unary) {
            n.registerNeed = nodes[n.right].registerNeed;
        } else if (n.binary) {
            const Node& l = nodes[n.left];
            const Node& r = nodes[n.right];
            if (l.form != Form::Computed && r.form != Form::Computed) {
                n.registerNeed = 1;
            } else if (l.form != Form::Computed) {
                n.registerNeed = r.registerNeed;
            } else if (r.form != Form::Computed) {
                n.registerNeed = l.registerNeed;
            } else if (l.registerNeed == r.registerNeed) {
                n.registerNeed = l.registerNeed + 1;
            } else {
                n.registerNeed = std::max(l.registerNeed, r.registerNeed);
            }
        }
    }
}

class Emitter {
  public:
    explicit Emitter(Program& program) : program_(program) {}

    // The next load pushes acc first.
    void RequestPush() {
        if (waiting_ >= 2) Emit(Op::Spill);
        ++waiting_;
        program_.pushes = true;
        if (waiting_ > 2) program_.spillDepth = std::max(program_.spillDepth, waiting_ - 2);
        pushPending_ = true;
    }

    // A load, or its pushing twin after RequestPush. Only loads have that twin.
    void Load(Op load, const Node& operand) {
        if (pushPending_) load = PushingLoad(load).value();
        pushPending_ = false;
        Emit(load, operand);
    }

    // A load of the constant no pair holds.
    void LoadExtended(long double value) {
        Op load = Op::LoadE;
        if (pushPending_) load = PushingLoad(load).value();
        pushPending_ = false;
        Emit(load);
        program_.code.back().extendedConstant = AddExtended(value);
    }

    void Pop(Op op) {
        Emit(op);
        --waiting_;
        if (waiting_ >= 2) Emit(Op::Refill);
    }

    // An operation; its constant operand, if `operand` is a constant K or D.
    void Emit(Op op, const Node& operand = {}) {
        Instruction in;
        in.op = op;
        if (operand.form == Form::K || operand.form == Form::D) in.k = operand.pair;
        if (operand.form == Form::K) in.extendedConstant = AddExtended(operand.value);
        if (CallsLibrary(op))
            in.waiting = static_cast<std::uint8_t>(std::min<std::size_t>(waiting_, 2));
        program_.code.push_back(in);
    }

  private:
    std::uint32_t AddExtended(long double value) {
        program_.extendedConstants.push_back(value);
        return static_cast<std::uint32_t>(program_.extendedConstants.size() - 1);
    }

    Program& program_;
    std::size_t waiting_ = 0;
    bool pushPending_ = false;
};

void EmitCode(const std::vector<Node>& nodes, Program& program) {
    Emitter out(program);
    struct Task {
        std::uint32_t node;
        std::uint8_t stage;
    };
    std::vector<Task> tasks{{static_cast<std::uint32_t>(nodes.size() - 1), 0}};
    while (!tasks.empty()) {
        const std::uint32_t index = tasks.back().node;
        const std::uint8_t stage = tasks.back().stage++;
        const Node& n = nodes[index];
        if (n.unary) {
            if (stage == 0) {
                tasks.push_back({n.right, 0});
            } else {
                out.Emit(*n.unary);
                tasks.pop_back();
            }
            continue;
        }
        if (!n.binary) {  // a leaf
            if (const std::optional<std::size_t> column = OperandColumn(n.form))
                out.Load(kOperandLoads[*column], n);
            else
                out.LoadExtended(n.value);
            tasks.pop_back();
            continue;
        }
        const BinaryOps& ops = *n.binary;
        const Node& l = nodes[n.left];
        const Node& r = nodes[n.right];
        const std::optional<std::size_t> lColumn = OperandColumn(l.form);
        const std::optional<std::size_t> rColumn = OperandColumn(r.form);
        if (lColumn && rColumn) {
            if (const std::optional<Op> fused = ops.fused[*lColumn][*rColumn]) {
                const bool leftConstant = l.form == Form::K || l.form == Form::D;
                out.Load(*fused, leftConstant ? l : r);
            } else {
                out.Load(kOperandLoads[*lColumn], l);
                out.Emit(ops.accumulate[*rColumn], r);
            }
            tasks.pop_back();
        } else if (lColumn || rColumn) {
            // The computed side into acc, then the operand joins it.
            if (stage == 0) {
                tasks.push_back({rColumn ? n.left : n.right, 0});
            } else if (rColumn) {
                out.Emit(ops.accumulate[*rColumn], r);
                tasks.pop_back();
            } else {
                out.Emit(ops.reversed[*lColumn], l);
                tasks.pop_back();
            }
        } else {
            // The side that needs more registers first; the other waits in s1.
            const bool rightFirst = r.registerNeed > l.registerNeed;
            if (stage == 0) {
                tasks.push_back({rightFirst ? n.right : n.left, 0});
            } else if (stage == 1) {
                out.RequestPush();
                tasks.push_back({rightFirst ? n.left : n.right, 0});
            } else {
                out.Pop(rightFirst ? ops.reversedPop : ops.pop);
                tasks.pop_back();
            }
        }
    }
    out.Emit(Op::End);
}

}  // namespace

std::optional<Program> Flatten(const ElemDrzewa* tree) {
    if (!tree) return std::nullopt;
    std::vector<Node> nodes;
    if (!CopyPostOrder(tree, nodes)) return std::nullopt;
    FoldConstants(nodes);
    Classify(nodes);

    Program program;
    EmitCode(nodes, program);
    program.callsLibrary = std::any_of(program.code.begin(), program.code.end(),
                                       [](const Instruction& in) { return CallsLibrary(in.op); });
    program.inlineFunctions =
        std::any_of(program.code.begin(), program.code.end(),
                    [](const Instruction& in) { return InlineFunction(in.op); });
    for (const Node& n : nodes) {
        program.usesX = program.usesX || n.kind == kX;
        program.usesY = program.usesY || n.kind == kY;
    }
    return program;
}

}  // namespace Valfxy
