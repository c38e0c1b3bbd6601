// The cell program's compiler: the tree is read in post-order into a graph whose nodes
// are shared by structure (hash-consing), constant parts are computed at once in
// interval arithmetic, and the code is emitted depth-first from the root, the operand
// that needs more registers first (Sethi-Ullman numbering), each register reused once
// its last reader has run. Every walk keeps its own stack.
#include "integration/cells/CellProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "integration/cells/JetOps.h"

namespace quadint::cells {
namespace {

// Marks an operand a node does not have, a node with no constant, and a register slot not yet
// assigned; real ids are indices counted from 0.
constexpr std::uint32_t kNone = 0xffffffffu;

enum class NodeKind : std::uint8_t { X, Y, Constant, Operation };

// Nodes are appended after their operands, so a and b are below the node's own id and the graph
// holds no cycle. A field that its kind does not use keeps its default.
struct Node {
    NodeKind kind;
    CellOp op = CellOp::Add;
    std::uint32_t a = kNone, b = kNone;  // operands (graph nodes)
    std::int32_t exponent = 0;           // Power
    std::uint32_t constant = kNone;      // Constant: its index among the constants
    std::uint32_t need = 0;              // registers held while it is computed
};

// What makes two nodes the same. For an operation of one operand, b carries the exponent, so t^2
// and t^3 differ; op keeps such a key apart from a two-operand key whose b happens to be the same
// number.
struct Key {
    NodeKind kind;
    CellOp op;
    std::uint32_t a, b;
    unsigned char bits[10];  // a constant leaf's value
    // The value is compared by its bits, so 0 and -0 are different leaves, and a NaN equals itself
    // when its bits agree.
    bool operator==(const Key& o) const {
        return kind == o.kind && op == o.op && a == o.a && b == o.b &&
               std::memcmp(bits, o.bits, sizeof bits) == 0;
    }
};

// Must use nothing that equality ignores, or equal keys could land in different buckets;
// collisions cost only time, since operator== decides.
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = static_cast<std::size_t>(k.kind) * 131 + static_cast<std::size_t>(k.op);
        h = h * 1000003 ^ k.a;
        h = h * 1000003 ^ k.b;
        for (unsigned char c : k.bits) h = h * 31 + c;
        return h;
    }
};

// No value means a leaf: ReadTree sends such a kind to Builder::Leaf, which takes whatever is
// neither X nor Y as a constant.
std::optional<CellOp> OpOf(std::uint8_t kind) {
    switch (kind) {
        case Valfxy::kAdd:
            return CellOp::Add;
        case Valfxy::kSub:
            return CellOp::Sub;
        case Valfxy::kNeg:
            return CellOp::Neg;
        case Valfxy::kMul:
            return CellOp::Mul;
        case Valfxy::kDiv:
            return CellOp::Div;
        case Valfxy::kLn:
            return CellOp::Ln;
        case Valfxy::kAbs:
            return CellOp::Abs;
        case Valfxy::kCos:
            return CellOp::Cos;
        case Valfxy::kSin:
            return CellOp::Sin;
        case Valfxy::kExp:
            return CellOp::Exp;
        case Valfxy::kSqrt:
            return CellOp::Sqrt;
        case Valfxy::kArctg:
            return CellOp::Arctg;
    }
    return std::nullopt;
}

bool Binary(CellOp op) {
    return op == CellOp::Add || op == CellOp::Sub || op == CellOp::Mul || op == CellOp::Div;
}

class Builder {
  public:
    // Both references point into the program being compiled, so a constant's index in the graph is
    // already its index in the finished code, and folding raises the program's own flags.
    Builder(std::vector<Jet>& constants, unsigned& flags) : constants_(constants), flags_(flags) {}

    std::uint32_t Leaf(const Valfxy::ElemDrzewa* n) {
        if (n->Kind == Valfxy::kX) return Intern({NodeKind::X, CellOp::Add, kNone, kNone, {}});
        if (n->Kind == Valfxy::kY) return Intern({NodeKind::Y, CellOp::Add, kNone, kNone, {}});
        Key key{NodeKind::Constant, CellOp::Add, kNone, kNone, {}};
        // Ten bytes are the whole of an 80-bit extended value. The padding after them in a long
        // double is left out, as its content is unspecified and would make equal constants look
        // different.
        std::memcpy(key.bits, &n->Value, sizeof key.bits);
        if (const auto found = index_.find(key); found != index_.end()) return found->second;
        Jet c;
        c.v = c.c = Point(n->Value);
        // With a 64-bit significand, half an ulp of a value in [2^e, 2^(e+1)) is 2^(e-64), which
        // is at most |value| 2^-64, so this bound covers it. 0.1 gets a delta; 0.5 gets 0.
        c.delta = RoundedDecimal(n->Value) ? Up(std::fabs(n->Value) * 0x1p-64L) : 0;
        return AddConstant(c, &key);
    }

    std::uint32_t Operation(CellOp op, std::uint32_t a, std::uint32_t b) {
        // Shapes that interval arithmetic would otherwise overestimate: a sign, and
        // products and quotients of one base (x^2 never below 0; (1/t^3)'' = 12 t'^2 /
        // t^5 keeps its sign where the quotient rule's difference would not).
        if (op == CellOp::Div && IsAbsOf(b, a)) return Operation(CellOp::Sign, a, kNone);
        // Comparing node ids is enough to find the same t in both places, since structure is
        // shared. The test sits before the rewriting of quotients below, which would turn ABS(t) /
        // t into a product and hide the sign.
        if (op == CellOp::Div && IsAbsOf(a, b)) return Operation(CellOp::Sign, b, kNone);
        // Two constants are folded before any power is looked for, so 6/3 is computed at once;
        // past this line at least one operand depends on x or y.
        if (IsConstant(a) && (b == kNone || IsConstant(b))) return Fold(op, a, b);
        if (op == CellOp::Mul || op == CellOp::Div) {
            const auto [baseA, nA] = PowerOf(a);
            const auto [baseB, nB] = PowerOf(b);
            // Exponents add or subtract: t^2 * t gives 3, t^2 / t gives 1 and so t itself. A sum
            // of 0 is not merged: t / t goes on to become t * t^-1, so the reciprocal stays in the
            // program instead of vanishing into 1.
            const std::int32_t n = op == CellOp::Mul ? nA + nB : nA - nB;
            if (baseA == baseB && n != 0 && std::abs(n) <= kMaxExponent) return Power(baseA, n);
            // A quotient becomes a product with a negative power: y / t^3 is y * t^-3. A constant
            // divisor keeps its division, and the limit on nB keeps the new exponent within
            // kMaxExponent in magnitude.
            if (op == CellOp::Div && !IsConstant(baseB) && nB < kMaxExponent)
                return Operation(CellOp::Mul, a, Power(baseB, -nB));
        }
        return Intern(op, a, b, 0);
    }

    // base^n as a node (base itself for n = 1); a quotient of a product as the product
    // of its factors' reciprocals, each depending on fewer of x and y.
    std::uint32_t Power(std::uint32_t base, std::int32_t n) {
        if (n == 1) return base;
        // Reached when a reciprocal is spread over a product with a constant factor: in x / (2 *
        // y) the 2 becomes the folded constant 2^-1.
        if (IsConstant(base)) return Fold(CellOp::Power, base, kNone, n);
        const Node& b = nodes_[base];
        if (n < 0 && b.kind == NodeKind::Operation && b.op == CellOp::Mul) {
            // The ids are copied out first because the calls below append to nodes_, which may
            // reallocate and leave the reference b dangling. As an example, 1 / (x * y) becomes 1
            // * (x^-1 * y^-1).
            const std::uint32_t left = b.a, right = b.b;
            return Operation(CellOp::Mul, Power(left, n), Power(right, n));
        }
        return Intern(CellOp::Power, base, kNone, n);
    }

    std::vector<Node>& nodes() { return nodes_; }

  private:
    // Largest exponent magnitude that merging may reach; t^64 * t would need 65 and stays a
    // product.
    static constexpr std::int32_t kMaxExponent = 64;

    // The base and integer exponent a node is a power of (itself to the 1st).
    std::pair<std::uint32_t, std::int32_t> PowerOf(std::uint32_t id) const {
        const Node& n = nodes_[id];
        if (n.kind == NodeKind::Operation && n.op == CellOp::Power) return {n.a, n.exponent};
        return {id, 1};
    }

    std::uint32_t Intern(CellOp op, std::uint32_t a, std::uint32_t b, std::int32_t exponent) {
        const Key key{
            NodeKind::Operation, op, a, b == kNone ? static_cast<std::uint32_t>(exponent) : b, {}};
        if (const auto found = index_.find(key); found != index_.end()) return found->second;
        Node n{NodeKind::Operation, op, a, b, exponent};
        const std::uint32_t na = nodes_[a].need;
        const std::uint32_t nb = b == kNone ? 0 : nodes_[b].need;
        // Leaves need 0, so x + y needs 1. Operands of equal need cost one more, since the first
        // result is held while the second is computed: (x + y) * (x - y) needs 2. With shared
        // nodes this is only an estimate; it steers the order of the code, not its correctness.
        n.need = std::max({1u, na, nb, na == nb ? na + 1 : 0u});
        return Add(n, key);
    }

    bool IsConstant(std::uint32_t id) const { return nodes_[id].kind == NodeKind::Constant; }
    bool IsAbsOf(std::uint32_t abs, std::uint32_t of) const {
        const Node& n = nodes_[abs];
        return n.kind == NodeKind::Operation && n.op == CellOp::Abs && n.a == of;
    }

    std::uint32_t Fold(CellOp op, std::uint32_t a, std::uint32_t b, std::int32_t exponent = 0) {
        CellContext context;  // a constant: no extent, so u - uc and v - vc are 0
        Jet r;
        // A reference into constants_, valid only until AddConstant appends, so the result goes to
        // a separate jet and is stored last.
        const Jet& ja = constants_[nodes_[a].constant];
        if (op == CellOp::Power)
            ApplyPower(ja, exponent, r, context);
        else
            ApplyJet(op, ja, b == kNone ? ja : constants_[nodes_[b].constant], r, context);
        // A constant part is the same in every cell, so what it raises belongs to the whole
        // program.
        flags_ |= context.flags;
        return AddConstant(r, nullptr);
    }

    // A leaf brings its key, so equal literals share one node; a folded result brings none, and
    // each fold makes a node of its own.
    std::uint32_t AddConstant(const Jet& c, const Key* key) {
        constants_.push_back(c);
        Node n{NodeKind::Constant};
        n.constant = static_cast<std::uint32_t>(constants_.size() - 1);
        if (key) return Add(n, *key);
        nodes_.push_back(n);
        return static_cast<std::uint32_t>(nodes_.size() - 1);
    }

    std::uint32_t Intern(const Key& key) {
        if (const auto found = index_.find(key); found != index_.end()) return found->second;
        return Add(Node{key.kind}, key);
    }

    std::uint32_t Add(const Node& n, const Key& key) {
        nodes_.push_back(n);
        const auto id = static_cast<std::uint32_t>(nodes_.size() - 1);
        index_.emplace(key, id);
        return id;
    }

    std::vector<Jet>& constants_;
    unsigned& flags_;
    std::vector<Node> nodes_;
    std::unordered_map<Key, std::uint32_t, KeyHash> index_;
};

// The tree in post-order into the builder; the root's node.
std::uint32_t ReadTree(const Valfxy::ElemDrzewa* root, Builder& builder) {
    // stage tells what is left to do: 0 read the left child, 1 keep its result and read the right
    // one, 2 combine. For X - Y, X's id is saved in left, Y's arrives in last, and the two make
    // the Sub node.
    struct Visit {
        const Valfxy::ElemDrzewa* node;
        std::uint32_t left;
        std::uint8_t stage;
    };
    std::vector<Visit> stack{{root, kNone, 0}};
    std::uint32_t last = kNone;
    while (!stack.empty()) {
        Visit& v = stack.back();
        const Valfxy::ElemDrzewa* n = v.node;
        if (v.stage == 0) {
            // The stage is advanced before the push, which may move the stack's storage and
            // invalidate v.
            v.stage = 1;
            if (n->Left) {
                stack.push_back({n->Left, kNone, 0});
                continue;
            }
        }
        if (v.stage == 1) {
            if (n->Left) v.left = last;
            v.stage = 2;
            if (n->Right) {
                stack.push_back({n->Right, kNone, 0});
                continue;
            }
        }
        const std::optional<CellOp> op = OpOf(n->Kind);
        if (!op) {
            last = builder.Leaf(n);
        } else if (Binary(*op)) {
            last = builder.Operation(*op, v.left, last);
        } else {
            // last is the result of the only child, whether it hangs on the left or on the right.
            last = builder.Operation(*op, last, kNone);
        }
        stack.pop_back();
    }
    return last;
}

}  // namespace

bool RoundedDecimal(long double value) {
    if (value == 0 || !std::isfinite(value)) return false;
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1), so after scaling by 2^40 an integer means at most 40
    // significant bits. 3.25 is 0.8125 * 2^2 and scales to an integer; 0.1 leaves a fraction and
    // counts as rounded.
    const long double scaled = std::ldexp(std::frexp(std::fabs(value), &exponent), 40);
    return scaled != std::nearbyint(scaled);
}

// Three passes: build the graph, count the readers the root reaches, then emit code while giving
// out registers. The tree must not be null.
CellProgram CellProgram::Compile(const Valfxy::ElemDrzewa* tree) {
    CellProgram program;
    Builder builder(program.constants_, program.constantFlags_);
    const std::uint32_t root = ReadTree(tree, builder);
    std::vector<Node>& nodes = builder.nodes();

    // Readers of each node among the operations the root reaches.
    std::vector<std::uint32_t> readers(nodes.size(), 0);
    // Merging leaves nodes behind, such as t^2 once t * t * t is t^3. Counting their reads would
    // keep t's register from ever being freed.
    std::vector<bool> reached(nodes.size(), false);
    std::vector<std::uint32_t> stack{root};
    reached[root] = true;
    while (!stack.empty()) {
        const Node& n = nodes[stack.back()];
        stack.pop_back();
        if (n.kind != NodeKind::Operation) continue;
        for (std::uint32_t child : {n.a, n.b}) {
            if (child == kNone) continue;
            // Counted once per operand place, so t + t counts two, matching the two calls of
            // release below.
            ++readers[child];
            if (!reached[child]) {
                reached[child] = true;
                stack.push_back(child);
            }
        }
    }

    // Where each node's value lives once computed.
    std::vector<std::uint32_t> slot(nodes.size(), kNone);
    std::vector<std::uint32_t> freeRegisters;
    // For an operation this is meaningful only after its slot is set, which the emission order
    // guarantees.
    const auto operand = [&](std::uint32_t id) {
        const Node& n = nodes[id];
        if (n.kind == NodeKind::X) return kXRegister;
        if (n.kind == NodeKind::Y) return kYRegister;
        if (n.kind == NodeKind::Constant) return n.constant | kConstantBit;
        return slot[id];
    };
    const auto release = [&](std::uint32_t id) {
        // X and Y stay in their fixed registers throughout and constants have none, so only an
        // operation's register returns to the pool. The root has no reader, so its result is not
        // overwritten.
        if (id != kNone && --readers[id] == 0 && nodes[id].kind == NodeKind::Operation)
            freeRegisters.push_back(slot[id]);
    };

    struct Visit {
        std::uint32_t id;
        bool childrenDone;
    };
    std::vector<Visit> work{{root, false}};
    while (!work.empty()) {
        Visit& v = work.back();
        const Node& n = nodes[v.id];
        // A shared node may be pushed by several readers; once it has a slot, later visits are
        // dropped and it is computed once.
        if (n.kind != NodeKind::Operation || slot[v.id] != kNone) {
            work.pop_back();
            continue;
        }
        if (!v.childrenDone) {
            v.childrenDone = true;
            const std::uint32_t a = n.a, b = n.b;
            // Pushed last runs first: the heavier operand.
            if (b == kNone) {
                work.push_back({a, false});
            } else if (nodes[b].need > nodes[a].need) {
                // With needs 2 and 1, the heavier first takes 2 registers in all; the lighter
                // first would hold 1 while the other uses 2, making 3.
                work.push_back({a, false});
                work.push_back({b, false});
            } else {
                work.push_back({b, false});
                work.push_back({a, false});
            }
            continue;
        }
        // Operands are resolved before their registers are released. An operation of one operand
        // repeats it as b, so b is a valid operand too.
        CellInstruction instruction{n.op, 0, operand(n.a),
                                    n.b == kNone ? operand(n.a) : operand(n.b), n.exponent};
        const std::uint32_t id = v.id;
        work.pop_back();
        // Releasing before the result is placed lets the result take an operand's register, so
        // whoever runs the instruction must finish reading a and b before writing the result.
        release(nodes[id].a);
        release(nodes[id].b);
        if (!freeRegisters.empty()) {
            instruction.result = freeRegisters.back();
            freeRegisters.pop_back();
        } else {
            // The count starts at 2, past X and Y, and grows only when nothing is free. For (X +
            // Y) * (X - Y), the sum goes to 2, the difference to 3 and the product back into 3,
            // leaving 4 registers.
            instruction.result = program.registers_++;
        }
        slot[id] = instruction.result;
        program.code_.push_back(instruction);
    }
    // With no operation at all the code is empty, and this is X's or Y's register, or a constant's
    // index with kConstantBit set.
    program.result_ = operand(root);
    return program;
}

}  // namespace quadint::cells
