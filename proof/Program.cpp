// Building the program: a post-order walk of the tree with an explicit stack (a formula
// may nest deeper than any call stack), hash-consing each node on its kind and its
// operands' ids (equal subtrees get one id, so A*A and A-A are recognised), then a
// post-order walk of the shared graph that takes the operand needing more registers
// first (Sethi-Ullman), and registers reused after each value's last reading.
#include "proof/Program.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>

#include "formula/NumberValue.h"
#include "proof/ExactDecimal.h"
#include "proof/NumberTexts.h"

namespace quadint::proof {
namespace {

// Stands for an absent operand, a node without a number, and an id, slot or register not assigned
// yet.
constexpr std::uint32_t kNone = UINT32_MAX;

// a and b are ids into GraphBuilder::nodes, smaller than the node's own id because operands are
// added first. `constant` means that neither X nor Y is read beneath the node; `number` indexes
// GraphBuilder::numbers.
struct Node {
    NodeKind kind;
    std::uint32_t a = kNone, b = kNone;
    std::uint32_t number = kNone;
    bool constant = false;
    bool nonnegative = false;
};

// Square, Sign and Zero have no counterpart in the tree; GraphBuilder::Operation alone introduces
// them.
NodeKind KindOf(std::uint8_t kind) {
    switch (kind) {
        case Valfxy::kAdd:
            return NodeKind::Add;
        case Valfxy::kSub:
            return NodeKind::Sub;
        case Valfxy::kNeg:
            return NodeKind::Neg;
        case Valfxy::kMul:
            return NodeKind::Mul;
        case Valfxy::kDiv:
            return NodeKind::Div;
        case Valfxy::kLn:
            return NodeKind::Ln;
        case Valfxy::kAbs:
            return NodeKind::Abs;
        case Valfxy::kCos:
            return NodeKind::Cos;
        case Valfxy::kSin:
            return NodeKind::Sin;
        case Valfxy::kExp:
            return NodeKind::Exp;
        case Valfxy::kSqrt:
            return NodeKind::Sqrt;
        case Valfxy::kArctg:
            return NodeKind::Arctg;
        case Valfxy::kPi:
            return NodeKind::Pi;
        case Valfxy::kX:
            return NodeKind::X;
        case Valfxy::kY:
            return NodeKind::Y;
        case Valfxy::kNumber:
            return NodeKind::Number;
        default:
            throw std::logic_error("a compiled formula holds an unknown node kind");
    }
}

// Judges the form, not the value: true means the node cannot be negative, false only that this is
// not evident. 3-1 is a Sub and gives false. Numbers qualify because their texts carry no sign; a
// minus is a Neg node of its own.
bool NonnegativeForm(NodeKind kind, const Node* a, const Node* b) {
    switch (kind) {
        case NodeKind::Pi:
        case NodeKind::Number:
        case NodeKind::Abs:
        case NodeKind::Sqrt:
        case NodeKind::Exp:
        case NodeKind::Square:
        case NodeKind::Zero:
            return true;
        case NodeKind::Add:
        case NodeKind::Mul:
        case NodeKind::Div:
            return a->nonnegative && b->nonnegative;
        default:
            return false;
    }
}

// Node ids stand for subexpressions, so comparing two ids is enough to tell that two operands are
// the same expression. Ids stay valid while `nodes` grows, unlike pointers into it.
class GraphBuilder {
  public:
    std::vector<Node> nodes;
    std::vector<Rational> numbers;

    // Numbers are shared by their text, not their value: 0.5 and 0.50 become two nodes. They
    // bypass Intern, whose key holds no number and would merge them all into one. `text` is read
    // for numbers only and may be null otherwise.
    std::uint32_t Leaf(NodeKind kind, const std::string* text) {
        if (kind == NodeKind::Number) {
            const auto [it, added] = numberIds_.try_emplace(*text, kNone);
            if (added) {
                Node n{kind};
                n.number = static_cast<std::uint32_t>(numbers.size());
                n.constant = n.nonnegative = true;
                numbers.push_back(ReadFormulaNumber(*text));
                it->second = Add(n);
            }
            return it->second;
        }
        return Intern(kind, kNone, kNone);
    }

    // Recognises special shapes by operand ids before interning the node as it stands; b is kNone
    // for a one-operand kind.
    std::uint32_t Operation(NodeKind kind, std::uint32_t a, std::uint32_t b) {
        // Zero keeps A as its operand, so A is still evaluated, and X-X does not count as a
        // constant.
        if (kind == NodeKind::Sub && a == b) return Intern(NodeKind::Zero, a, kNone);
        if (kind == NodeKind::Div) {
            const auto absOf = [&](std::uint32_t outer, std::uint32_t inner) {
                return nodes[outer].kind == NodeKind::Abs && nodes[outer].a == inner;
            };
            // Both A/|A| and |A|/A have the value of A's sign, so they share one node.
            if (absOf(b, a)) return Intern(NodeKind::Sign, a, kNone);
            if (absOf(a, b)) return Intern(NodeKind::Sign, b, kNone);
        }
        if (kind != NodeKind::Mul) return Intern(kind, a, b);
        if (a == b) return Intern(NodeKind::Square, a, kNone);
        // A factor met again one product down, as in -20000*X*X = (20000*X)*X: the
        // product regrouped around the square, (c*X)*X = c*(X*X), so that its range
        // keeps the sign it has.
        const auto factors = [&](std::uint32_t id, std::uint32_t& p, std::uint32_t& q) {
            if (nodes[id].kind != NodeKind::Mul) return false;
            p = nodes[id].a;
            q = nodes[id].b;
            return true;
        };
        std::uint32_t p, q;
        // The regrouped product goes through Operation again, so it can be simplified further: in
        // X*X*X*X the third factor gives (X^2)*X, and the fourth regroups that to (X^2)*(X^2),
        // which becomes the square of X^2.
        if (factors(a, p, q)) {
            if (q == b) return Operation(NodeKind::Mul, p, Intern(NodeKind::Square, b, kNone));
            if (p == b) return Operation(NodeKind::Mul, q, Intern(NodeKind::Square, b, kNone));
        }
        if (factors(b, p, q)) {
            if (p == a) return Operation(NodeKind::Mul, Intern(NodeKind::Square, a, kNone), q);
            if (q == a) return Operation(NodeKind::Mul, p, Intern(NodeKind::Square, a, kNone));
        }
        return Intern(kind, a, b);
    }

  private:
    // Returns the existing id for a known kind and operands, else adds a node. Operand order is
    // part of the key, so X+Y and Y+X stay two nodes.
    std::uint32_t Intern(NodeKind kind, std::uint32_t a, std::uint32_t b) {
        const auto key = std::make_tuple(static_cast<std::uint8_t>(kind), a, b);
        const auto [it, added] = ids_.try_emplace(key, kNone);
        if (added) {
            Node n{kind, a, b};
            // These pointers hold only until Add below, whose push_back may move the nodes.
            const Node* na = a == kNone ? nullptr : &nodes[a];
            const Node* nb = b == kNone ? nullptr : &nodes[b];
            // X and Y have no operands and so come out as not constant; Pi must be named for the
            // same reason. Number nodes get their flag in Leaf.
            n.constant = kind == NodeKind::Pi || (na && na->constant && (!nb || nb->constant));
            n.nonnegative = NonnegativeForm(kind, na, nb);
            it->second = Add(n);
        }
        return it->second;
    }

    std::uint32_t Add(const Node& n) {
        nodes.push_back(n);
        return static_cast<std::uint32_t>(nodes.size() - 1);
    }

    std::map<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>, std::uint32_t> ids_;
    std::unordered_map<std::string, std::uint32_t> numberIds_;
};

}  // namespace

// Builds the program in stages, each relying on the one before: number check, shared graph,
// constant slots, evaluation order, registers. `text` must be the source that `tree` was compiled
// from; a mismatch in the numbers raises std::logic_error.
FormulaProgram::FormulaProgram(const Valfxy::ElemDrzewa* tree, std::string_view text) {
    const std::vector<std::string> texts = ScanNumberTexts(text);
    const std::vector<const Valfxy::ElemDrzewa*> leaves = NumberLeaves(tree);
    if (texts.size() != leaves.size())
        throw std::logic_error("the formula's numbers and the compiled tree's disagree");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Equal counts alone would not show texts paired with the wrong leaves, so each value is
        // compared as well, exactly.
        if (Valfxy::NumberValue(texts[i]) != leaves[i]->Value)
            throw std::logic_error("the formula's numbers and the compiled tree's disagree");
    }

    // The tree as a graph: post-order, each node's id once its operands have theirs.
    GraphBuilder graph;
    std::size_t nextNumber = 0;
    struct Visit {
        const Valfxy::ElemDrzewa* node;
        bool expanded;
    };
    std::vector<Visit> stack = {{tree, false}};
    std::vector<std::uint32_t> values;  // ids of finished operands, in order
    while (!stack.empty()) {
        Visit& top = stack.back();
        const Valfxy::ElemDrzewa* node = top.node;
        if (!top.expanded) {
            // Set before the pushes, which may reallocate the stack and leave `top` dangling.
            top.expanded = true;
            if (node->Right) stack.push_back({node->Right, false});
            if (node->Left) stack.push_back({node->Left, false});
            // Left is pushed last so that it is finished first.
            continue;
        }
        stack.pop_back();
        const NodeKind kind = KindOf(node->Kind);
        std::uint32_t id;
        if (!node->Left && !node->Right) {
            // Leaves finish from left to right, the order of the texts, so nextNumber always
            // points at this leaf's own text.
            id = graph.Leaf(kind, kind == NodeKind::Number ? &texts[nextNumber++] : nullptr);
        } else if (node->Left) {
            // The right operand finished last and lies on top, so b is popped before a; swapping
            // them would turn 1-2 into 2-1.
            const std::uint32_t b = values.back();
            values.pop_back();
            const std::uint32_t a = values.back();
            values.pop_back();
            id = graph.Operation(kind, a, b);
        } else {
            // A node with one operand holds it in Right.
            const std::uint32_t a = values.back();
            values.pop_back();
            id = graph.Operation(kind, a, kNone);
        }
        values.push_back(id);
    }
    const std::vector<Node>& nodes = graph.nodes;
    // Each node replaced its operands' ids by its own, so only the root's id is left.
    const std::uint32_t root = values.back();
    numbers_ = std::move(graph.numbers);

    // Constants: every constant node in id order (operands have smaller ids).
    std::vector<std::uint32_t> slotOf(nodes.size(), kNone);
    for (std::uint32_t id = 0; id < nodes.size(); ++id) {
        const Node& n = nodes[id];
        if (!n.constant) continue;
        ConstantStep step{n.kind, n.nonnegative};
        // A constant node's operands are constant too and already have slots. For 2*3 the numbers
        // take slots 0 and 1 and the product slot 2, so the steps can be computed in order.
        if (n.a != kNone) step.a = slotOf[n.a];
        if (n.b != kNone) step.b = slotOf[n.b];
        step.number = n.number;
        slotOf[id] = static_cast<std::uint32_t>(constants_.size());
        constants_.push_back(step);
    }

    // Registers each variable node needs (Sethi-Ullman numbers, sharing ignored).
    std::vector<std::uint32_t> need(nodes.size(), 0);
    for (std::uint32_t id = 0; id < nodes.size(); ++id) {
        const Node& n = nodes[id];
        // Constants, X and Y are read in place and need no register, so their need stays 0.
        if (n.constant || n.kind == NodeKind::X || n.kind == NodeKind::Y) continue;
        const std::uint32_t na = need[n.a];
        if (n.b == kNone) {
            need[id] = std::max<std::uint32_t>(1, na);
        } else {
            const std::uint32_t nb = need[n.b];
            // With equal needs, one side's result must be held while the other is computed, hence
            // one more: X*Y needs 1, (X*Y)+(X-Y) needs 2. These numbers only steer the order; the
            // registers really used are counted during assignment.
            need[id] = na == nb ? na + 1 : std::max(na, nb);
        }
    }

    // The evaluation order: post-order over the graph, the needier operand first.
    std::vector<std::uint32_t> order;
    std::vector<char> emitted(nodes.size(), 0);
    const auto isInstruction = [&](std::uint32_t id) {
        const Node& n = nodes[id];
        return !n.constant && n.kind != NodeKind::X && n.kind != NodeKind::Y;
    };
    struct Step {
        std::uint32_t id;
        bool expanded;
    };
    std::vector<Step> walk;
    // A formula that is just a constant, X or Y yields no instructions, and result_ then refers to
    // it directly.
    if (isInstruction(root)) walk.push_back({root, false});
    while (!walk.empty()) {
        Step& top = walk.back();
        const std::uint32_t id = top.id;
        // A shared node can be on the stack twice. In sin(A)+A, A is pushed for the sum and again
        // beneath the sine; the second copy computes it, and the first is dropped here.
        if (emitted[id]) {
            walk.pop_back();
            continue;
        }
        if (!top.expanded) {
            top.expanded = true;
            const Node& n = nodes[id];
            std::uint32_t first = n.a, second = n.b;
            // On a tie the left operand stays first.
            if (second != kNone && need[second] > need[first]) std::swap(first, second);
            // Pushed in reverse: `first` is finished first.
            if (second != kNone && isInstruction(second) && !emitted[second])
                walk.push_back({second, false});
            if (isInstruction(first) && !emitted[first]) walk.push_back({first, false});
            continue;
        }
        walk.pop_back();
        emitted[id] = 1;
        order.push_back(id);
    }

    // Registers: a value's register is free again after the last instruction reading it.
    std::vector<std::uint32_t> lastUse(nodes.size(), 0);
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        const Node& n = nodes[order[i]];
        for (const std::uint32_t operand : {n.a, n.b}) {
            // i rises, so the last write is the last reading. The root is an operand of no
            // instruction, so its register is never freed and still holds the result at the end.
            if (operand != kNone) lastUse[operand] = i;
        }
    }
    std::vector<std::uint32_t> registerOf(nodes.size(), kNone), instructionOf(nodes.size(), kNone);
    std::vector<std::uint32_t> freeRegisters;
    // For a register operand, its instruction must already be assigned; the post-order guarantees
    // this. It also records whether X and Y are read at all.
    const auto operandOf = [&](std::uint32_t id) {
        const Node& n = nodes[id];
        Operand o;
        if (n.kind == NodeKind::X) {
            o.source = Operand::Source::X;
            usesX_ = true;
        } else if (n.kind == NodeKind::Y) {
            o.source = Operand::Source::Y;
            usesY_ = true;
        } else if (n.constant) {
            o.source = Operand::Source::Constant;
            o.index = slotOf[id];
        } else {
            o.source = Operand::Source::Register;
            o.index = registerOf[id];
            o.instruction = instructionOf[id];
        }
        return o;
    };
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        const std::uint32_t id = order[i];
        const Node& n = nodes[id];
        Instruction ins{n.kind, n.nonnegative, operandOf(n.a), {}, 0};
        if (n.b != kNone) ins.b = operandOf(n.b);
        if (freeRegisters.empty()) {
            // No register is free, so the program grows by one. In (X*Y)+(X-Y) the product and the
            // difference take registers 0 and 1, and the sum takes 2, as both are still being
            // read.
            ins.out = registers_++;
        } else {
            ins.out = freeRegisters.back();
            freeRegisters.pop_back();
        }
        registerOf[id] = ins.out;
        instructionOf[id] = i;
        instructions_.push_back(ins);
        // Operands read for the last time free their registers (after the output took
        // one, so that no instruction writes a register it reads).
        for (const std::uint32_t operand : {n.a, n.b == n.a ? kNone : n.b}) {
            // For A+A the list above holds A once; freeing its register twice would later hand it
            // to two values at the same time.
            if (operand != kNone && isInstruction(operand) && lastUse[operand] == i)
                freeRegisters.push_back(registerOf[operand]);
        }
    }
    result_ = operandOf(root);
}

}  // namespace quadint::proof
