// Flatten: the tree is copied into an array in post-order (children before parents),
// constant subexpressions are folded, each node learns how many values it keeps
// waiting at most (Sethi-Ullman), and the code is emitted from an explicit work stack.
// No step recurses, so a tree of any depth costs heap, never call stack.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "formula/Arithmetic.h"
#include "formula/program/Program.h"

namespace Valfxy {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// How a node enters its parent's operation: X, Y and constants held by a pair are
// operands of it; anything else is computed into acc first.
enum class Form : std::uint8_t { X, Y, K, Computed };

struct Node {
    std::uint8_t kind = 0;
    Form form = Form::Computed;
    std::uint32_t left = kNone;
    std::uint32_t right = kNone;
    std::uint32_t need = 1;  // values held at once (acc and the waiting ones) to compute it
    long double value = 0;   // a constant's value
    ExactPair pair;
};

bool IsBinary(std::uint8_t kind) {
    return kind == kAdd || kind == kSub || kind == kMul || kind == kDiv;
}
bool IsUnary(std::uint8_t kind) {
    return kind == kNeg || (kind >= kLn && kind <= kArctg);
}
bool IsLeaf(std::uint8_t kind) {
    return kind >= kPi && kind <= kNumber;
}
bool IsConstant(const Node& n) {
    return n.kind == kPi || n.kind == kNumber;
}

bool WellFormed(const ElemDrzewa* n) {
    if (IsBinary(n->Kind)) return n->Left && n->Right;
    if (IsUnary(n->Kind)) return !n->Left && n->Right;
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
                n.form = SplitExactly(n.value, n.pair) ? Form::K : Form::Computed;
                break;
            default:
                n.form = Form::Computed;
                break;
        }
        if (IsUnary(n.kind)) {
            n.need = nodes[n.right].need;
        } else if (IsBinary(n.kind)) {
            const Node& l = nodes[n.left];
            const Node& r = nodes[n.right];
            if (l.form != Form::Computed && r.form != Form::Computed) {
                n.need = 1;
            } else if (l.form != Form::Computed) {
                n.need = r.need;
            } else if (r.form != Form::Computed) {
                n.need = l.need;
            } else {
                n.need = l.need == r.need ? l.need + 1 : std::max(l.need, r.need);
            }
        }
    }
}

int OperandIndex(Form f) {
    return f == Form::X ? 0 : f == Form::Y ? 1 : 2;
}

// acc = a op b on two operands, or End when the list has no such load (K op K: a
// constant operation that faults).
Op FusedLoad(std::uint8_t kind, Form a, Form b) {
    // Rows: a = X, Y, K; columns: b = X, Y, K.
    static constexpr Op kAddOps[3][3] = {{Op::AddXX, Op::AddXY, Op::AddXK},
                                         {Op::AddXY, Op::AddYY, Op::AddYK},
                                         {Op::AddXK, Op::AddYK, Op::End}};
    static constexpr Op kMulOps[3][3] = {{Op::MulXX, Op::MulXY, Op::MulXK},
                                         {Op::MulXY, Op::MulYY, Op::MulYK},
                                         {Op::MulXK, Op::MulYK, Op::End}};
    static constexpr Op kSubOps[3][3] = {{Op::SubXX, Op::SubXY, Op::SubXK},
                                         {Op::SubYX, Op::SubYY, Op::SubYK},
                                         {Op::SubKX, Op::SubKY, Op::End}};
    static constexpr Op kDivOps[3][3] = {{Op::DivXX, Op::DivXY, Op::DivXK},
                                         {Op::DivYX, Op::DivYY, Op::DivYK},
                                         {Op::DivKX, Op::DivKY, Op::End}};
    const int i = OperandIndex(a), j = OperandIndex(b);
    switch (kind) {
        case kAdd:
            return kAddOps[i][j];
        case kSub:
            return kSubOps[i][j];
        case kMul:
            return kMulOps[i][j];
        default:
            return kDivOps[i][j];
    }
}

// acc = acc op b, or with `reversed` acc = b op acc.
Op AccumulatorOp(std::uint8_t kind, Form b, bool reversed) {
    static constexpr Op kOps[4][3] = {{Op::AddX, Op::AddY, Op::AddK},
                                      {Op::SubX, Op::SubY, Op::SubK},
                                      {Op::MulX, Op::MulY, Op::MulK},
                                      {Op::DivX, Op::DivY, Op::DivK}};
    static constexpr Op kReversed[4][3] = {{Op::AddX, Op::AddY, Op::AddK},
                                           {Op::RSubX, Op::RSubY, Op::RSubK},
                                           {Op::MulX, Op::MulY, Op::MulK},
                                           {Op::RDivX, Op::RDivY, Op::RDivK}};
    const int row = kind == kAdd ? 0 : kind == kSub ? 1 : kind == kMul ? 2 : 3;
    return (reversed ? kReversed : kOps)[row][OperandIndex(b)];
}

// acc = s1 op acc, or with `reversed` acc = acc op s1.
Op PopOp(std::uint8_t kind, bool reversed) {
    switch (kind) {
        case kAdd:
            return Op::PopAdd;
        case kMul:
            return Op::PopMul;
        case kSub:
            return reversed ? Op::PopRSub : Op::PopSub;
        default:
            return reversed ? Op::PopRDiv : Op::PopDiv;
    }
}

Op UnaryOp(std::uint8_t kind) {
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
        default:
            return Op::Arctg;
    }
}

class Emitter {
  public:
    explicit Emitter(Program& program) : program_(program) {}

    // The next load pushes acc first.
    void RequestPush() {
        if (waiting_ >= 2) Emit(Op::Spill);
        ++waiting_;
        if (waiting_ > 2) program_.spillDepth = std::max(program_.spillDepth, waiting_ - 2);
        pushPending_ = true;
    }

    // A load: its pushing twin follows it in Op.
    void Load(Op op, const ExactPair& k = {}, std::uint32_t wide = 0) {
        if (pushPending_) op = static_cast<Op>(static_cast<std::uint8_t>(op) + 1);
        pushPending_ = false;
        Emit(op, k, wide);
    }

    void LoadOperand(const Node& n) {
        Load(n.form == Form::X ? Op::LoadX : n.form == Form::Y ? Op::LoadY : Op::LoadK, n.pair);
    }

    void Pop(Op op) {
        Emit(op);
        --waiting_;
        if (waiting_ >= 2) Emit(Op::Refill);
    }

    void Emit(Op op, const ExactPair& k = {}, std::uint32_t wide = 0) {
        Instruction in;
        in.op = op;
        in.k = k;
        in.wide = wide;
        program_.code.push_back(in);
    }

  private:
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
        if (IsLeaf(n.kind)) {
            if (n.form != Form::Computed) {
                out.LoadOperand(n);
            } else {
                out.Load(Op::LoadW, {}, static_cast<std::uint32_t>(program.wide.size()));
                program.wide.push_back(n.value);
            }
            tasks.pop_back();
            continue;
        }
        if (IsUnary(n.kind)) {
            if (stage == 0) {
                tasks.push_back({n.right, 0});
            } else {
                out.Emit(UnaryOp(n.kind));
                tasks.pop_back();
            }
            continue;
        }
        const Node& l = nodes[n.left];
        const Node& r = nodes[n.right];
        const bool lOperand = l.form != Form::Computed, rOperand = r.form != Form::Computed;
        if (lOperand && rOperand) {
            const Op fused = FusedLoad(n.kind, l.form, r.form);
            if (fused != Op::End) {
                out.Load(fused, l.form == Form::K ? l.pair : r.pair);
            } else {
                out.LoadOperand(l);
                out.Emit(AccumulatorOp(n.kind, r.form, false), r.pair);
            }
            tasks.pop_back();
        } else if (rOperand || lOperand) {
            // The computed side into acc, then the operand joins it.
            const Node& operand = rOperand ? r : l;
            if (stage == 0) {
                tasks.push_back({rOperand ? n.left : n.right, 0});
            } else {
                out.Emit(AccumulatorOp(n.kind, operand.form, lOperand), operand.pair);
                tasks.pop_back();
            }
        } else {
            // The side that needs more registers first; the other waits in s1.
            const bool rightFirst = r.need > l.need;
            if (stage == 0) {
                tasks.push_back({rightFirst ? n.right : n.left, 0});
            } else if (stage == 1) {
                out.RequestPush();
                tasks.push_back({rightFirst ? n.left : n.right, 0});
            } else {
                out.Pop(PopOp(n.kind, rightFirst));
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
    for (const Instruction& in : program.code) {
        switch (in.op) {
            case Op::Ln:
            case Op::Exp:
            case Op::Cos:
            case Op::Sin:
            case Op::Arctg:
                program.callsLibrary = true;
                break;
            default:
                break;
        }
    }
    for (const Node& n : nodes) {
        program.usesX = program.usesX || n.kind == kX;
        program.usesY = program.usesY || n.kind == kY;
    }
    return program;
}

}  // namespace Valfxy
