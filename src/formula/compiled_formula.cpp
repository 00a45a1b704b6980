#include "formula/compiled_formula.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"
#include "formula/number_text_internal.h"
#include "formula/shared_work.h"

namespace korvane {

using namespace formula_detail;

namespace {

// Register operations. The accumulator holds the value of a single-use + - * / operation until its
// one consumer; "S" is a register operand, "A" the accumulator.
enum Opcode : std::uint8_t {
    kAccSSAdd,
    kAccSSSub,
    kAccSSMul,
    kAccSSDiv,  // acc := S op S
    kAccASAdd,
    kAccASSub,
    kAccASMul,
    kAccASDiv,  // acc := acc op S
    kAccSAAdd,
    kAccSASub,
    kAccSAMul,
    kAccSADiv,  // acc := S op acc
    kRegAdd,
    kRegSub,
    kRegMul,
    kRegDiv,    // dst := S op S
    kStore,     // dst := acc
    kIntDiv,    // dst := S \ S
    kPow,       // dst := S ^ S
    kFunction,  // dst := function(S)
    kStartRunAdd,
    kStartRunSub,
    kStartRunMul,
    kStartRunDiv,  // acc := S, then acc := acc op S for each of a list of registers
    kAccRunAdd,
    kAccRunSub,
    kAccRunMul,
    kAccRunDiv,  // acc := acc op S for each of a list of registers
};

// Appends an instruction to the code, a left-deep run of one operator (a product of factors) as one
// instruction, so that a long run costs one dispatch; the operations and their order stay those of
// the run. An acc := acc op S joins the instruction before it when that is an acc := S op S, an
// acc := acc op S or a run of the same operator; a run's registers are the last of the operands.
void AppendFused(std::vector<Instruction>& code, std::vector<std::uint32_t>& operands,
                 const Instruction& in) {
    if (in.op >= kAccASAdd && in.op <= kAccASDiv && !code.empty()) {
        Instruction& last = code.back();
        const int arithmetic = in.op - kAccASAdd;
        if (last.op == kStartRunAdd + arithmetic || last.op == kAccRunAdd + arithmetic) {
            operands.push_back(in.b);
            ++last.b;
            return;
        }
        if (last.op == kAccSSAdd + arithmetic || last.op == kAccASAdd + arithmetic) {
            const bool start = last.op == kAccSSAdd + arithmetic;
            last.op = static_cast<std::uint8_t>((start ? kStartRunAdd : kAccRunAdd) + arithmetic);
            last.dst = static_cast<std::uint32_t>(operands.size());
            operands.push_back(last.b);
            operands.push_back(in.b);
            last.b = 2;
            return;
        }
    }
    code.push_back(in);
}

int ArithmeticIndex(char op) {
    switch (op) {
        case '+':
            return 0;
        case '-':
            return 1;
        case '*':
            return 2;
        case '/':
            return 3;
        default:
            return -1;
    }
}

// One value of the reduction: a number, x, or an operation on earlier values; in a part of a text
// recorded on its own, also the value the parts before it leave (see RecordInParts).
enum NodeKind : std::uint8_t { kConstantNode, kXNode, kOperatorNode, kFunctionNode, kCarriedNode };
// Sixteen bytes (a huge formula has millions): a constant keeps its value's bits in a and b, which
// only operations use for their operands.
struct Node {
    NodeKind kind;
    std::uint8_t code;         // operator character or function code
    std::uint8_t inIndex = 0;  // whether an operation is in the operation index
    std::int32_t a;
    std::int32_t b;
    std::int32_t firstUser = -1;  // the first operation on this value, or -1

    // A constant's value.
    double value() const {
        return std::bit_cast<double>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) |
                                     static_cast<std::uint64_t>(static_cast<std::uint32_t>(b)) << 32);
    }
};
static_assert(sizeof(Node) == 16);

Node NewNode(NodeKind kind, std::uint8_t code, std::int32_t a, std::int32_t b) {
    return {kind, code, 0, a, b, -1};
}

Node ConstantNode(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return NewNode(kConstantNode, 0, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)),
                   static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)));
}

// Open addressing over node numbers, each slot with the node's hash, so that a probe reads the nodes
// themselves only on a matching hash and growing needs no hashing.
class NodeIndex {
  public:
    void Reset() {
        m_slots.assign(64, {0, -1});
        m_count = 0;
    }
    template <class Equal>
    std::int32_t Find(std::uint32_t hash, Equal equal) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.node < 0) {
                return -1;
            }
            if (slot.hash == hash && equal(slot.node)) {
                return slot.node;
            }
        }
    }
    void Insert(std::uint32_t hash, std::int32_t node) {
        if (2 * (m_count + 1) > m_slots.size()) {
            const std::vector<Slot> previous = std::move(m_slots);
            m_slots.assign(2 * previous.size(), Slot{0, -1});
            for (const Slot& slot : previous) {
                if (slot.node >= 0) {
                    Place(slot);
                }
            }
        }
        Place({hash, node});
        ++m_count;
    }

  private:
    struct Slot {
        std::uint32_t hash;
        std::int32_t node;
    };
    void Place(Slot slot) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].node >= 0) {
            i = (i + 1) & mask;
        }
        m_slots[i] = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// The intermediate form of a compilation, pass by pass, in memory reused from one compilation to the
// next, so that compiling many short formulas (a plot of thousands of spline pieces) allocates little
// beyond the program itself.
struct Scratch {
    // The reduction recorded as values (Lowering); operands always precede their operations.
    std::string text;
    std::vector<std::size_t> xStarts;
    std::vector<Node> nodes;
    std::vector<std::int32_t> stack;
    NodeIndex constantIndex;
    NodeIndex operationIndex;
    // CountUses: the uses of each value by the operations that reach the result; 0 drops it.
    std::vector<std::int32_t> uses;
    // Schedule: the values formed in the accumulator, and the order of the operations.
    std::vector<std::uint8_t> viaAcc;
    std::vector<std::uint8_t> independent;
    std::vector<std::int32_t> order;
    // AllocateRegisters: each value's register, and the register the accumulator is stored to before
    // each operation of the order (one more entry: after the last).
    std::vector<std::int32_t> reg;
    std::vector<std::uint32_t> storeBefore;
    std::vector<std::uint32_t> freeRegisters;
    std::vector<double> constants;
    // Emit.
    std::vector<Instruction> code;
    std::vector<std::uint32_t> operands;
};

// Below this many values a linear search finds a repeated value faster than a table.
constexpr std::size_t kLinearSharing = 8;

// The same value bits for constants, the same operation on the same operands otherwise.
bool SameNode(const Node& n, const Node& key) {
    return n.kind == key.kind && n.a == key.a && n.b == key.b &&
           (key.kind == kConstantNode || n.code == key.code);
}

std::uint32_t NodeHash(const Node& node) {
    std::uint64_t h = node.kind == kConstantNode
                          ? std::bit_cast<std::uint64_t>(node.value())
                          : (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node.a)) << 32) ^
                                static_cast<std::uint32_t>(node.b) ^
                                (static_cast<std::uint64_t>(node.code) << 56);
    const NodeKind kind = node.kind;
    h ^= static_cast<std::uint64_t>(kind) << 60;
    // Every bit of the key reaches the low bits the index uses: numbers such as 2 or 0.5 differ in a
    // few high bits only.
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>(h ^ (h >> 31));
}

// Records the reduction as values: folds operations on constants with the evaluator's own operator
// and function code, and gives a repeated constant, or an operation repeated on the same operands,
// the same value.
//
// Sharing costs little where nothing repeats: an operation can repeat only if each of its operands
// already has a user, so the operations on a fresh value (every factor of a product after the first,
// every term of a sum) are neither looked up nor indexed. Such an operation is the first user of that
// operand; it enters the index when a later operation on the same operand is looked up, which keeps
// the lookups complete. Long products and sums thus leave the index small: the factors x - c and the
// constants.
class Lowering {
  public:
    explicit Lowering(Scratch& s) : m_s(s) {}

    void Push(double v, std::size_t pos) {
        const std::vector<std::size_t>& xs = m_s.xStarts;
        while (m_nextX < xs.size() && xs[m_nextX] + 1 < pos) {
            ++m_nextX;
        }
        const bool isX = m_nextX < xs.size() && xs[m_nextX] + 1 == pos;
        m_s.stack.push_back(isX ? X() : Constant(v));
    }
    void Operator(char op) {
        const std::int32_t b = Pop();
        const std::int32_t a = Pop();
        m_s.stack.push_back(Operated(static_cast<std::uint8_t>(op), a, b));
    }
    void Function(std::uint8_t code) {
        const std::int32_t a = Pop();
        m_s.stack.push_back(Called(code, a));
    }
    // The value the parts before this one leave, at the bottom of the stack.
    void PushCarried() { m_s.stack.push_back(Add(NewNode(kCarriedNode, 0, -1, -1))); }

    // The value at the bottom of the stack: the evaluator's result.
    std::int32_t Result() { return m_s.stack.empty() ? Constant(0.0) : m_s.stack.front(); }
    // Whether a reduction found the stack empty (and took 0 for the missing operand).
    bool PoppedEmpty() const { return m_poppedEmpty; }

    // Records the values of a part recorded on its own, in their order, the carried value being
    // `carried`, as recording the part's text here would: every value the part recorded is asked for
    // again, and what the part found among its own values is found here too. Returns the value of
    // the part's node `last`.
    std::int32_t TakeOver(const std::vector<Node>& part, std::int32_t carried, std::int32_t last,
                          std::vector<std::int32_t>& here) {
        here.resize(part.size());
        for (std::size_t n = 0; n < part.size(); ++n) {
            const Node& node = part[n];
            const auto at = [&](std::int32_t k) { return here[static_cast<std::size_t>(k)]; };
            switch (node.kind) {
                case kConstantNode:
                    here[n] = Constant(node.value());
                    break;
                case kXNode:
                    here[n] = X();
                    break;
                case kCarriedNode:
                    here[n] = carried;
                    break;
                case kOperatorNode:
                    here[n] = Operated(node.code, at(node.a), at(node.b));
                    break;
                case kFunctionNode:
                    here[n] = Called(node.code, at(node.a));
                    break;
            }
        }
        return here[static_cast<std::size_t>(last)];
    }

  private:
    std::int32_t Operated(std::uint8_t op, std::int32_t a, std::int32_t b) {
        const Node& na = m_s.nodes[static_cast<std::size_t>(a)];
        const Node& nb = m_s.nodes[static_cast<std::size_t>(b)];
        if (na.kind == kConstantNode && nb.kind == kConstantNode) {
            return Constant(OperateUnguarded(na.value(), static_cast<char>(op), nb.value()));
        }
        return Operation(kOperatorNode, op, a, b);
    }
    std::int32_t Called(std::uint8_t code, std::int32_t a) {
        const Node& na = m_s.nodes[static_cast<std::size_t>(a)];
        if (na.kind == kConstantNode) {
            return Constant(ApplyFunctionCode(code, na.value()));
        }
        return Operation(kFunctionNode, code, a, -1);
    }

    // The empty-stack rule at compile time: a missing operand is the constant 0.
    std::int32_t Pop() {
        if (m_s.stack.empty()) {
            m_poppedEmpty = true;
            return Constant(0.0);
        }
        const std::int32_t v = m_s.stack.back();
        m_s.stack.pop_back();
        return v;
    }

    std::int32_t X() {
        if (m_x < 0) {
            m_x = Add(NewNode(kXNode, 0, -1, -1));
        }
        return m_x;
    }

    std::int32_t Constant(double value) {
        const Node key = ConstantNode(value);
        const std::uint32_t hash = NodeHash(key);
        const std::int32_t found = Search(m_s.constantIndex, hash, key);
        if (found >= 0) {
            return found;
        }
        const std::int32_t n = Add(key);
        if (m_indexed) {
            m_s.constantIndex.Insert(hash, n);
        }
        return n;
    }

    std::int32_t Operation(NodeKind kind, std::uint8_t code, std::int32_t a, std::int32_t b) {
        const bool mayRepeat = HasUser(a) && (b < 0 || HasUser(b));
        const Node key = NewNode(kind, code, a, b);
        const std::uint32_t hash = NodeHash(key);
        if (mayRepeat) {
            if (m_indexed) {
                IndexFirstUser(a);
                IndexFirstUser(b);
            }
            const std::int32_t found = Search(m_s.operationIndex, hash, key);
            if (found >= 0) {
                return found;
            }
        }
        const std::int32_t n = Add(key);
        if (m_indexed && mayRepeat) {
            m_s.operationIndex.Insert(hash, n);
            m_s.nodes[static_cast<std::size_t>(n)].inIndex = 1;
        }
        NoteUser(a, n);
        NoteUser(b, n);
        return n;
    }

    // A node like key among the few nodes so far, or through the index.
    std::int32_t Search(const NodeIndex& index, std::uint32_t hash, const Node& key) {
        const std::vector<Node>& nodes = m_s.nodes;
        const auto same = [&](std::int32_t n) { return SameNode(nodes[static_cast<std::size_t>(n)], key); };
        if (!m_indexed && nodes.size() >= kLinearSharing) {
            IndexAll();
        }
        if (m_indexed) {
            return index.Find(hash, same);
        }
        for (std::size_t i = nodes.size(); i-- > 0;) {
            if (same(static_cast<std::int32_t>(i))) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    // From the linear search to the indexes: every node so far enters its index.
    void IndexAll() {
        m_indexed = true;
        m_s.constantIndex.Reset();
        m_s.operationIndex.Reset();
        for (std::size_t n = 0; n < m_s.nodes.size(); ++n) {
            const Node& node = m_s.nodes[n];
            const std::uint32_t hash = NodeHash(node);
            if (node.kind == kConstantNode) {
                m_s.constantIndex.Insert(hash, static_cast<std::int32_t>(n));
            } else if (node.kind == kOperatorNode || node.kind == kFunctionNode) {
                m_s.operationIndex.Insert(hash, static_cast<std::int32_t>(n));
                m_s.nodes[n].inIndex = 1;
            }
        }
    }

    std::int32_t Add(const Node& node) {
        m_s.nodes.push_back(node);
        return static_cast<std::int32_t>(m_s.nodes.size() - 1);
    }
    bool HasUser(std::int32_t operand) const {
        return m_s.nodes[static_cast<std::size_t>(operand)].firstUser >= 0;
    }
    void NoteUser(std::int32_t operand, std::int32_t user) {
        if (operand >= 0 && m_s.nodes[static_cast<std::size_t>(operand)].firstUser < 0) {
            m_s.nodes[static_cast<std::size_t>(operand)].firstUser = user;
        }
    }
    void IndexFirstUser(std::int32_t operand) {
        if (operand < 0) {
            return;
        }
        const std::int32_t user = m_s.nodes[static_cast<std::size_t>(operand)].firstUser;
        Node& node = m_s.nodes[static_cast<std::size_t>(user)];
        if (node.inIndex == 0) {
            m_s.operationIndex.Insert(NodeHash(node), user);
            node.inIndex = 1;
        }
    }

    Scratch& m_s;
    std::size_t m_nextX = 0;
    std::int32_t m_x = -1;
    bool m_indexed = false;  // the node counts reached kLinearSharing: the indexes are in use
    bool m_poppedEmpty = false;
};

constexpr int kCompileLimit = INT_MAX / 2;

// The scratch memory kept between compilations: enough for the formulas of everyday size.
constexpr std::size_t kKeptScratchNodes = std::size_t{1} << 16;

// Blocks of x evaluated together: each register holds one value per lane. The vector operations
// give the IEEE result of the scalar operation in every lane.
constexpr std::size_t kLanes = 8;
typedef double Block __attribute__((vector_size(kLanes * sizeof(double))));

// The x a register holds: one for a double, kLanes for a block.
template <class V>
constexpr std::size_t kLanesOf = 1;
template <>
constexpr std::size_t kLanesOf<Block> = kLanes;

inline double Lane(const double& v, std::size_t) {
    return v;
}
inline double Lane(const Block& v, std::size_t k) {
    return v[k];
}
inline void SetLane(double& v, std::size_t, double value) {
    v = value;
}
inline void SetLane(Block& v, std::size_t k, double value) {
    v[k] = value;
}

// A value with its first and second derivatives in x. The value is formed by the very operation the
// other register types perform on their values, so its bits are theirs; the derivatives follow the
// product and quotient rules.
struct Jet {
    double v;
    double d1;
    double d2;
};

inline Jet operator+(const Jet& a, const Jet& b) {
    return {a.v + b.v, a.d1 + b.d1, a.d2 + b.d2};
}
inline Jet operator-(const Jet& a, const Jet& b) {
    return {a.v - b.v, a.d1 - b.d1, a.d2 - b.d2};
}
inline Jet operator*(const Jet& a, const Jet& b) {
    return {a.v * b.v, a.d1 * b.v + a.v * b.d1, a.d2 * b.v + 2 * a.d1 * b.d1 + a.v * b.d2};
}
inline Jet operator/(const Jet& a, const Jet& b) {
    const double q = a.v / b.v;
    const double q1 = (a.d1 - q * b.d1) / b.v;
    return {q, q1, (a.d2 - 2 * q1 * b.d1 - q * b.d2) / b.v};
}

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

bool Moves(const Jet& a) {
    return a.d1 != 0 || a.d2 != 0;
}

// f(a) from f's own derivatives f1 = f'(a), f2 = f''(a) by the chain rule. The term f'(a) a'' is 0
// where a'' is (a linear a), also where f' is infinite: sqr(x) has the second derivative -inf at 0.
Jet Chain(double value, const Jet& a, double f1, double f2) {
    return {value, f1 * a.d1, f2 * a.d1 * a.d1 + (a.d2 == 0 ? 0.0 : f1 * a.d2)};
}

// The derivatives of a logarithm divided by k: undefined at 0, where it jumps from the 0 that
// replaces the logarithm of a negative number to minus infinity; 0 where that 0 stands.
Jet LogarithmJet(double value, const Jet& a, double k) {
    if (a.v == 0) {
        return {value, kUndefined, kUndefined};
    }
    if (a.v < 0) {
        return {value, 0.0, 0.0};
    }
    return Chain(value, a, 1 / a.v / k, -1 / (a.v * a.v) / k);
}

// A function of a jet. Where the evaluator replaces a result that cannot be formed by 0 (square root
// and logarithms of negative numbers, exp overflowing) the function is 0 around a, so are its
// derivatives; at a point where the function has no derivative they are undefined or infinite.
Jet FunctionJet(std::uint8_t code, const Jet& a) {
    const double value = ApplyFunctionCode(code, a.v);
    if (!std::isfinite(a.v)) {
        return {value, kUndefined, kUndefined};
    }
    switch (code) {
        case kSin:
            return Chain(value, a, std::cos(a.v), -value);
        case kCos:
            return Chain(value, a, -std::sin(a.v), -value);
        case kTan:
            return Chain(value, a, 1 + value * value, 2 * value * (1 + value * value));
        case kExp:
            return Chain(value, a, value, value);
        case kSqr:
            if (a.v < 0) {
                return {value, 0.0, 0.0};
            }
            return Chain(value, a, 0.5 / std::fabs(value), -0.25 / (value * a.v));  // sqr(-0) is -0
        case kAbs:
            if (a.v == 0) {  // a kink where a' != 0; |a''| t^2 / 2 near the point where a' = 0
                return a.d1 != 0 ? Jet{value, kUndefined, kUndefined} : Jet{value, 0.0, std::fabs(a.d2)};
            }
            return Chain(value, a, a.v < 0 ? -1.0 : 1.0, 0.0);
        case kLog:
            return LogarithmJet(value, a, 1.0);
        case kLgg:
            return LogarithmJet(value, a, 2.30258509299405);
        case kLg2:
            return LogarithmJet(value, a, 0.693147180559945);
        case kAtn: {
            const double s = 1 / (1 + a.v * a.v);
            return Chain(value, a, s, -2 * a.v * s * s);
        }
        default:
            return {value, 0.0, 0.0};
    }
}

// a ^ b. x^k with a constant k by the power rule; a varying exponent through a^b = exp(b ln a), which
// needs a > 0: a negative base has a power only at integer exponents, so a moving exponent makes it
// jump, and a zero base with a moving exponent has no derivative unless it stays 0. Where the
// evaluator's 0 replaces a power that cannot be formed (negative base and non-integer exponent,
// overflow) the power is 0 around the point; 0 ^ negative is that 0 only while the base stays 0.
Jet PowerJet(const Jet& a, const Jet& b) {
    const double value = OperateUnguarded(a.v, '^', b.v);
    if (!std::isfinite(a.v) || !std::isfinite(b.v)) {
        return {value, kUndefined, kUndefined};
    }
    const bool formed = (a.v == 0 && b.v == 0) || std::isfinite(std::pow(a.v, b.v));
    if (!formed) {
        return a.v == 0 && Moves(a) ? Jet{value, kUndefined, kUndefined} : Jet{value, 0.0, 0.0};
    }
    if (!Moves(b)) {
        if (b.v == 0) {
            return {value, 0.0, 0.0};  // a^0 is 1 for every a
        }
        const double p1 = b.v * std::pow(a.v, b.v - 1);
        const double p2 = b.v == 1 ? 0.0 : b.v * (b.v - 1) * std::pow(a.v, b.v - 2);
        return Chain(value, a, p1, p2);
    }
    if (a.v < 0 || (a.v == 0 && Moves(a))) {
        return {value, kUndefined, kUndefined};
    }
    if (a.v == 0) {
        return {value, 0.0, 0.0};
    }
    const double log = std::log(a.v);
    const double r = a.d1 / a.v;
    const double g1 = b.d1 * log + b.v * r;
    const double g2 = b.d2 * log + 2 * b.d1 * r + b.v * (a.d2 / a.v - r * r);
    return {value, value * g1, value * (g1 * g1 + g2)};
}

// a \ b is constant between the points where an operand's rounding to an integer jumps (its half
// integers), so its derivatives are 0; at such a point of a moving operand they are 0 only if the
// quotient is the same on both sides, and undefined otherwise.
Jet IntegerDivisionJet(const Jet& a, const Jet& b) {
    const double value = OperateUnguarded(a.v, '\\', b.v);
    if (!std::isfinite(a.v) || !std::isfinite(b.v)) {
        return {value, kUndefined, kUndefined};
    }
    const auto sides = [](const Jet& o, double side[2]) {
        const double floor = std::floor(o.v);
        const bool jump = Moves(o) && o.v - floor == 0.5;
        side[0] = jump ? floor : o.v;
        side[1] = jump ? floor + 1 : o.v;
    };
    double as[2];
    double bs[2];
    sides(a, as);
    sides(b, bs);
    for (const double sa : as) {
        for (const double sb : bs) {
            if (OperateUnguarded(sa, '\\', sb) != value) {
                return {value, kUndefined, kUndefined};
            }
        }
    }
    return {value, 0.0, 0.0};
}

// The library functions, the integer division and the power of jets. The operands are copied first:
// the destination may be an operand's register.
void PerLane(const Instruction& in, Jet* r) {
    const Jet a = r[in.a];
    const Jet b = r[in.b];
    switch (in.op) {
        case kIntDiv:
            r[in.dst] = IntegerDivisionJet(a, b);
            break;
        case kPow:
            r[in.dst] = PowerJet(a, b);
            break;
        default:
            r[in.dst] = FunctionJet(in.code, a);
            break;
    }
}

// The library functions, the integer division and the power: one scalar call per lane.
template <class V>
void PerLane(const Instruction& in, V* r) {
    constexpr std::size_t lanes = kLanesOf<V>;
    double a[lanes];
    double b[lanes];
    for (std::size_t k = 0; k < lanes; ++k) {
        a[k] = Lane(r[in.a], k);
        b[k] = Lane(r[in.b], k);
    }
    V& out = r[in.dst];
    for (std::size_t k = 0; k < lanes; ++k) {
        double v = 0.0;
        switch (in.op) {
            case kIntDiv:
                v = OperateUnguarded(a[k], '\\', b[k]);
                break;
            case kPow:
                v = OperateUnguarded(a[k], '^', b[k]);
                break;
            default:
                v = ApplyFunctionCode(in.code, a[k]);
                break;
        }
        SetLane(out, k, v);
    }
}

template <class V>
void Run(const Instruction* code, const Instruction* end, const std::uint32_t* operands, V* r) {
    V acc{};
    for (; code != end; ++code) {
        const Instruction& in = *code;
        switch (in.op) {
            case kStartRunAdd:
                acc = r[in.a];
                [[fallthrough]];
            case kAccRunAdd:
                for (const std::uint32_t* o = operands + in.dst; o != operands + in.dst + in.b; ++o) {
                    acc = acc + r[*o];
                }
                break;
            case kStartRunSub:
                acc = r[in.a];
                [[fallthrough]];
            case kAccRunSub:
                for (const std::uint32_t* o = operands + in.dst; o != operands + in.dst + in.b; ++o) {
                    acc = acc - r[*o];
                }
                break;
            case kStartRunMul:
                acc = r[in.a];
                [[fallthrough]];
            case kAccRunMul:
                for (const std::uint32_t* o = operands + in.dst; o != operands + in.dst + in.b; ++o) {
                    acc = acc * r[*o];
                }
                break;
            case kStartRunDiv:
                acc = r[in.a];
                [[fallthrough]];
            case kAccRunDiv:
                for (const std::uint32_t* o = operands + in.dst; o != operands + in.dst + in.b; ++o) {
                    acc = acc / r[*o];
                }
                break;
            case kAccSSAdd:
                acc = r[in.a] + r[in.b];
                break;
            case kAccSSSub:
                acc = r[in.a] - r[in.b];
                break;
            case kAccSSMul:
                acc = r[in.a] * r[in.b];
                break;
            case kAccSSDiv:
                acc = r[in.a] / r[in.b];
                break;
            case kAccASAdd:
                acc = acc + r[in.b];
                break;
            case kAccASSub:
                acc = acc - r[in.b];
                break;
            case kAccASMul:
                acc = acc * r[in.b];
                break;
            case kAccASDiv:
                acc = acc / r[in.b];
                break;
            case kAccSAAdd:
                acc = r[in.a] + acc;
                break;
            case kAccSASub:
                acc = r[in.a] - acc;
                break;
            case kAccSAMul:
                acc = r[in.a] * acc;
                break;
            case kAccSADiv:
                acc = r[in.a] / acc;
                break;
            case kRegAdd:
                r[in.dst] = r[in.a] + r[in.b];
                break;
            case kRegSub:
                r[in.dst] = r[in.a] - r[in.b];
                break;
            case kRegMul:
                r[in.dst] = r[in.a] * r[in.b];
                break;
            case kRegDiv:
                r[in.dst] = r[in.a] / r[in.b];
                break;
            case kStore:
                r[in.dst] = acc;
                break;
            default:
                PerLane(in, r);
                break;
        }
    }
}

// Registers for one evaluation: on the stack for the usual formula, on the heap for a long one.
template <class V, std::size_t N>
class Registers {
  public:
    explicit Registers(std::size_t count) {
        if (count > N) {
            m_heap.reset(new V[count]);
        }
    }
    V* data() { return m_heap ? m_heap.get() : m_local; }

  private:
    alignas(V) V m_local[N];
    std::unique_ptr<V[]> m_heap;
};

constexpr std::uint32_t kNoStore = UINT32_MAX;

// Marks the uses of each value by the operations that reach the result (plus one for the result
// itself); the others keep 0 and are dropped. Operands always precede their operations.
void CountUses(Scratch& s, std::int32_t result) {
    s.uses.assign(s.nodes.size(), 0);
    s.uses[static_cast<std::size_t>(result)] = 1;
    for (std::size_t n = s.nodes.size(); n-- > 0;) {
        const Node& node = s.nodes[n];
        if (s.uses[n] == 0) {
            continue;
        }
        if (node.kind == kOperatorNode) {
            ++s.uses[static_cast<std::size_t>(node.a)];
            ++s.uses[static_cast<std::size_t>(node.b)];
        } else if (node.kind == kFunctionNode) {
            ++s.uses[static_cast<std::size_t>(node.a)];
        }
    }
}

// A single-use + - * / (its one consumer comes later) is formed in the accumulator; a left-deep run
// of them stays there. The operations that go to registers and need no accumulator value, directly
// or through their operands (the factors (x - c) of a product), come first, so that the runs in the
// accumulator are not interrupted; operations are pure, so only their operands constrain the order.
void Schedule(Scratch& s) {
    const std::size_t count = s.nodes.size();
    s.viaAcc.assign(count, 0);
    s.independent.assign(count, 0);
    s.order.clear();
    s.order.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        const Node& node = s.nodes[n];
        if (s.uses[n] == 0) {
            continue;
        }
        if (node.kind == kXNode || node.kind == kConstantNode) {
            s.independent[n] = 1;
            continue;
        }
        s.viaAcc[n] = node.kind == kOperatorNode && ArithmeticIndex(static_cast<char>(node.code)) >= 0 &&
                      s.uses[n] == 1;
        const bool operandsIndependent =
            s.independent[static_cast<std::size_t>(node.a)] != 0 &&
            (node.kind == kFunctionNode || s.independent[static_cast<std::size_t>(node.b)] != 0);
        if (operandsIndependent && s.viaAcc[n] == 0) {
            s.independent[n] = 1;
            s.order.push_back(static_cast<std::int32_t>(n));
        }
    }
    for (std::size_t n = 0; n < count; ++n) {
        const NodeKind kind = s.nodes[n].kind;
        if (s.uses[n] != 0 && s.independent[n] == 0 && (kind == kOperatorNode || kind == kFunctionNode)) {
            s.order.push_back(static_cast<std::int32_t>(n));
        }
    }
}

// Register 0 is x, then the constants in the order of their values; returns the first register of
// the temporaries.
std::uint32_t AssignFixedRegisters(Scratch& s) {
    s.reg.assign(s.nodes.size(), -1);
    s.constants.clear();
    for (std::size_t n = 0; n < s.nodes.size(); ++n) {
        const Node& node = s.nodes[n];
        if (s.uses[n] == 0) {
            continue;
        }
        if (node.kind == kXNode) {
            s.reg[n] = 0;
        } else if (node.kind == kConstantNode) {
            s.constants.push_back(node.value());
            s.reg[n] = static_cast<std::int32_t>(s.constants.size());
        }
    }
    return static_cast<std::uint32_t>(s.constants.size() + 1);
}

// Gives every value outside the accumulator a register, reused once its last use is done. The
// accumulator's value is stored to a register before an operation that needs it in one, or that forms
// another accumulator value. Returns the number of registers. Consumes the use counts.
std::uint32_t AllocateRegisters(Scratch& s, std::int32_t result) {
    const std::uint32_t firstTemporary = AssignFixedRegisters(s);
    std::uint32_t next = firstTemporary;
    s.freeRegisters.clear();
    s.storeBefore.assign(s.order.size() + 1, kNoStore);
    const auto allocate = [&]() -> std::uint32_t {
        if (s.freeRegisters.empty()) {
            return next++;
        }
        const std::uint32_t r = s.freeRegisters.back();
        s.freeRegisters.pop_back();
        return r;
    };
    const auto release = [&](std::int32_t node) {
        const std::size_t n = static_cast<std::size_t>(node);
        if (--s.uses[n] == 0 && s.reg[n] >= static_cast<std::int32_t>(firstTemporary)) {
            s.freeRegisters.push_back(static_cast<std::uint32_t>(s.reg[n]));
        }
    };
    std::int32_t acc = -1;  // the value held in the accumulator only
    const auto storeAcc = [&](std::size_t before) {
        const std::uint32_t r = allocate();
        s.storeBefore[before] = r;
        s.reg[static_cast<std::size_t>(acc)] = static_cast<std::int32_t>(r);
        acc = -1;
    };
    for (std::size_t i = 0; i < s.order.size(); ++i) {
        const std::int32_t self = s.order[i];
        const Node& node = s.nodes[static_cast<std::size_t>(self)];
        const bool binary = node.kind == kOperatorNode;
        const bool readsAcc = acc >= 0 && (node.a == acc || (binary && node.b == acc));
        const bool toAcc = s.viaAcc[static_cast<std::size_t>(self)] != 0;
        if (toAcc ? acc >= 0 && !readsAcc : readsAcc) {
            storeAcc(i);
        }
        release(node.a);
        if (binary) {
            release(node.b);
        }
        if (toAcc) {
            acc = self;  // its operands are never the same value: that value would have two uses
        } else {
            s.reg[static_cast<std::size_t>(self)] = static_cast<std::int32_t>(allocate());
        }
    }
    if (result == acc) {
        storeAcc(s.order.size());
    }
    return next;
}

// The instructions of the order, with the registers and stores the allocation chose, runs fused.
void Emit(Scratch& s) {
    s.code.clear();
    s.operands.clear();
    s.code.reserve(s.order.size() + s.order.size() / 2 + 1);
    const auto push = [&](const Instruction& in) { AppendFused(s.code, s.operands, in); };
    const auto reg = [&](std::int32_t node) {
        return static_cast<std::uint32_t>(s.reg[static_cast<std::size_t>(node)]);
    };
    std::int32_t acc = -1;
    for (std::size_t i = 0; i <= s.order.size(); ++i) {
        if (s.storeBefore[i] != kNoStore) {
            push({kStore, 0, s.storeBefore[i], 0, 0});
            acc = -1;
        }
        if (i == s.order.size()) {
            break;
        }
        const std::int32_t self = s.order[i];
        const Node& node = s.nodes[static_cast<std::size_t>(self)];
        const int arithmetic =
            node.kind == kOperatorNode ? ArithmeticIndex(static_cast<char>(node.code)) : -1;
        if (s.viaAcc[static_cast<std::size_t>(self)] != 0) {
            if (node.a == acc) {
                push({static_cast<std::uint8_t>(kAccASAdd + arithmetic), 0, 0, 0, reg(node.b)});
            } else if (node.b == acc) {
                push({static_cast<std::uint8_t>(kAccSAAdd + arithmetic), 0, 0, reg(node.a), 0});
            } else {
                push({static_cast<std::uint8_t>(kAccSSAdd + arithmetic), 0, 0, reg(node.a), reg(node.b)});
            }
            acc = self;
            continue;
        }
        std::uint8_t op = kFunction;  // also for an operator the reduction cannot give: it yields 0
        if (arithmetic >= 0) {
            op = static_cast<std::uint8_t>(kRegAdd + arithmetic);
        } else if (node.kind == kOperatorNode) {
            op = node.code == '\\' ? kIntDiv : node.code == '^' ? kPow : kFunction;
        }
        const std::uint8_t code = node.kind == kFunctionNode ? node.code : std::uint8_t{0};
        const std::uint32_t rb = node.kind == kOperatorNode ? reg(node.b) : reg(node.a);
        push({op, code, reg(self), reg(node.a), rb});
    }
}

// A long text is recorded in parts on threads: a sum of many terms (a Lagrange or Hermite result) is
// cut before some of its + and - outside every bracket, each part is recorded on its own, and the
// calling thread takes the parts' values over in order (Lowering::TakeOver), which folds and shares
// them as recording the whole text would.
//
// Why a part's reduction performs the steps of the whole text there: at a cut, only "#" and
// operators that bind tighter than + and - (or a function) are on the operator stack, and each of
// them reduces before + and - as it does before the closing "#"; then "#" is on top, and the cut's
// operator is pushed onto it. A part after the first starts just so: with "#", and with the value
// of the parts before it as the one operand (each part must leave exactly one and never find the
// stack empty, or the whole text is recorded at once). The sign at a cut follows a digit, a point,
// x or ")" and precedes a sign, a bracket or a letter, so it is never read as a number's sign, and a
// number before it ends before it as before the "#" of its part. So the steps of the whole text are
// those of the parts, less the closing "#" of every part but the last.
constexpr std::size_t kPartLength = std::size_t{1} << 18;
constexpr std::size_t kMaxParts = 12;

// Whether t may be cut before its character k (outside every bracket, which the caller knows).
bool IsCut(std::string_view t, std::size_t k) {
    if ((t[k] != '+' && t[k] != '-') || k == 0 || k + 1 >= t.size()) {
        return false;
    }
    const char before = t[k - 1];
    const char after = t[k + 1];
    return ((before >= '0' && before <= '9') || before == '.' || before == 'x' || before == ')') &&
           (after == '+' || after == '-' || after == '(' || (after >= 'a' && after <= 'z'));
}

// One place to cut in each of `parts` equal slices of t, where the slice has one: the first + or -
// outside every bracket that IsCut allows. Always starts with 0.
std::vector<std::size_t> FindCuts(std::string_view t, std::size_t parts) {
    const auto slice = [&](std::size_t k) { return k * t.size() / parts; };
    std::vector<std::ptrdiff_t> depth(parts, 0);  // the bracket depth at the start of each slice
    RunShares(
        parts, [](std::size_t k) { return k; },
        [&](std::size_t k, std::size_t) {
            if (k + 1 < parts) {
                const std::string_view part = t.substr(slice(k), slice(k + 1) - slice(k));
                depth[k + 1] =
                    std::count(part.begin(), part.end(), '(') - std::count(part.begin(), part.end(), ')');
            }
        });
    for (std::size_t k = 1; k < parts; ++k) {
        depth[k] += depth[k - 1];
    }
    std::vector<std::size_t> found(parts, std::string_view::npos);
    found[0] = 0;
    RunShares(
        parts, [](std::size_t k) { return k; },
        [&](std::size_t k, std::size_t) {
            if (k == 0) return;
            std::ptrdiff_t d = depth[k];
            for (std::size_t i = slice(k); i < slice(k + 1); ++i) {
                const char c = t[i];
                d += c == '(' ? 1 : c == ')' ? -1 : 0;
                if (d == 0 && IsCut(t, i)) {
                    found[k] = i;
                    return;
                }
            }
        });
    std::erase(found, std::string_view::npos);
    return found;
}

// A part of a long text, recorded on its own.
struct Part {
    Scratch s;
    std::int32_t result = -1;
    int steps = 0;
    std::size_t length = 0;  // of its working text
    std::size_t xCount = 0;
    bool whole = false;  // recorded without getting stuck, leaving one value, never finding none
};

// What the recording of a whole text gives beside its values.
struct Recording {
    std::int32_t result = -1;
    int steps = 0;
    std::size_t xCount = 0;
    std::size_t fixedLength = 0;
};

// Records the reduction of canonical in parts into s (see kPartLength); false when the text has no
// place to cut, or a part does not behave as its place in the whole text: the caller then records
// the whole text at once, into s cleared.
bool RecordInParts(std::string_view canonical, std::size_t parts, Scratch& s, Recording& out) {
    const std::vector<std::size_t> cuts = FindCuts(canonical, parts);
    if (cuts.size() < 2) {
        return false;
    }
    std::vector<Part> recorded(cuts.size());
    const auto cutAt = [&](std::size_t k) { return k < cuts.size() ? cuts[k] : canonical.size(); };
    // Records part k into scratch through lowering.
    const auto record = [&](std::size_t k, Scratch& scratch, Lowering& lowering) {
        Part& part = recorded[k];
        WriteWorkingText(scratch.text, canonical.substr(cutAt(k), cutAt(k + 1) - cutAt(k)), "(0)",
                         &scratch.xStarts);
        scratch.nodes.reserve(k == 0 ? canonical.size() / 8 : scratch.text.size() / 8);
        if (k > 0) lowering.PushCarried();
        part.steps = Reduce(scratch.text, kCompileLimit, lowering);
        part.whole = part.steps <= kCompileLimit && scratch.stack.size() == 1 && !lowering.PoppedEmpty();
        part.result = part.whole ? lowering.Result() : -1;
        part.length = scratch.text.size();
        part.xCount = scratch.xStarts.size();
        std::string().swap(scratch.text);
    };
    // The later parts are recorded on threads while the calling thread records the first (as the
    // whole text would be: into s) and then takes the others over as they are done.
    std::vector<std::future<void>> later(cuts.size());
    for (std::size_t k = 1; k < cuts.size(); ++k) {
        const auto alone = [&record, &recorded](std::size_t k) {
            Lowering lowering(recorded[k].s);
            record(k, recorded[k].s, lowering);
        };
        try {
            later[k] = std::async(std::launch::async, alone, k);
        } catch (const std::system_error&) {
            later[k] = std::async(std::launch::deferred, alone, k);
        }
    }
    Lowering lowering(s);
    record(0, s, lowering);
    std::vector<std::int32_t> here;
    std::int32_t carried = recorded[0].result;
    long long steps = 0;
    std::size_t length = 0;
    std::size_t xCount = 0;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        if (k > 0) later[k].get();
        Part& part = recorded[k];
        if (!part.whole) {
            return false;  // the futures wait for the other parts
        }
        if (k > 0) carried = lowering.TakeOver(part.s.nodes, carried, part.result, here);
        steps += part.steps - (k + 1 < cuts.size() ? 1 : 0);  // one closing "#" for the whole text
        length += part.length - (k + 1 < cuts.size() ? 1 : 0);
        xCount += part.xCount;
        part.s = Scratch{};
    }
    if (steps > kCompileLimit) {
        return false;
    }
    out = {carried, static_cast<int>(steps), xCount, length - 3 * xCount};
    return true;
}

}  // namespace

CompiledFormula::CompiledFormula(std::string_view canonical) : CompiledFormula(std::string(canonical)) {}

CompiledFormula::CompiledFormula(const char* canonical) : CompiledFormula(std::string_view(canonical)) {}

CompiledFormula::CompiledFormula(std::string&& text) : CompiledFormula(std::move(text), 0) {}

CompiledFormula::CompiledFormula(std::string&& text, std::size_t parts) : m_canonical(std::move(text)) {
    const std::string_view canonical = m_canonical;
    FpFlagsGuard keepFlags;
    thread_local Scratch s;
    s.xStarts.clear();
    s.nodes.clear();
    s.stack.clear();
    if (parts == 0 && canonical.size() >= 2 * kPartLength) {
        parts = std::min<std::size_t>(
            {canonical.size() / kPartLength, kMaxParts, std::max(1u, std::thread::hardware_concurrency())});
    }
    std::int32_t result = -1;
    Recording inParts;
    if (parts >= 2 && RecordInParts(canonical, parts, s, inParts)) {
        result = inParts.result;
        m_steps = inParts.steps;
        m_stuck = false;
        m_xCount = inParts.xCount;
        m_fixedLength = inParts.fixedLength;
    } else {
        s.xStarts.clear();
        s.nodes.clear();
        s.stack.clear();
        WriteWorkingText(s.text, canonical, "(0)", &s.xStarts);
        s.nodes.reserve(s.text.size() / 8);  // a long formula's values come without copying on growth
        m_xCount = s.xStarts.size();
        m_fixedLength = s.text.size() - 3 * m_xCount;
        Lowering lowering(s);
        m_steps = Reduce(s.text, kCompileLimit, lowering);
        m_stuck = m_steps > kCompileLimit;
        result = lowering.Result();
    }
    if (s.nodes.capacity() > kKeptScratchNodes) {
        // The recording is done: a huge formula's working text is not held through the passes.
        std::string().swap(s.text);
        std::vector<std::size_t>().swap(s.xStarts);
    }

    CountUses(s, result);
    Schedule(s);
    m_registers = AllocateRegisters(s, result);
    Emit(s);
    m_result = static_cast<std::uint32_t>(s.reg[static_cast<std::size_t>(result)]);
    m_constants.assign(s.constants.begin(), s.constants.end());
    if (s.nodes.capacity() <= kKeptScratchNodes) {
        m_code.assign(s.code.begin(), s.code.end());
        m_operands.assign(s.operands.begin(), s.operands.end());
        return;
    }
    // The memory of a huge formula is not kept for the next.
    m_code = std::move(s.code);
    m_code.shrink_to_fit();
    m_operands = std::move(s.operands);
    s = Scratch{};
}

bool CompiledFormula::PrepareX(double x, double& xValue, int& limit) const {
    std::size_t xLength = 0;
    xValue = 0.0;
    if (m_xCount > 0 && !QuickSubstitutedX(x, xValue, xLength)) {
        if (!std::isfinite(x)) {
            return false;
        }
        const std::string text = SubstitutedX(x);
        xValue = ReadLeadingNumber(std::string_view(text).substr(1));
        xLength = text.size();
    }
    limit = EvaluationLimit(m_fixedLength + m_xCount * xLength);
    // Only a text beyond any real formula's size could be cut off at the limit; the interpreter
    // knows where.
    return m_stuck || m_steps <= limit;
}

Evaluation CompiledFormula::Evaluate(double x) const {
    FpFlagsGuard keepFlags;
    Evaluation result;
    double xValue = 0.0;
    if (!PrepareX(x, xValue, result.limit)) {
        return EvaluateFormula(m_canonical, x);
    }
    result.StepCount = m_stuck ? result.limit + 1 : m_steps;
    Registers<double, 256> registers(m_registers);
    double* const r = registers.data();
    r[0] = xValue;
    std::copy(m_constants.begin(), m_constants.end(), r + 1);
    Run(m_code.data(), m_code.data() + m_code.size(), m_operands.data(), r);
    result.value = r[m_result];
    return result;
}

template <class V>
void CompiledFormula::EvaluateBlocks(std::span<const double> xs, std::span<Evaluation> out) const {
    constexpr std::size_t lanes = kLanesOf<V>;
    Registers<V, 128> registers(m_registers);
    V* const r = registers.data();
    for (std::size_t c = 0; c < m_constants.size(); ++c) {
        for (std::size_t k = 0; k < lanes; ++k) {
            SetLane(r[c + 1], k, m_constants[c]);
        }
    }
    int limits[lanes];
    bool interpret[lanes];
    for (std::size_t i = 0; i < xs.size(); i += lanes) {
        const std::size_t n = std::min(lanes, xs.size() - i);
        for (std::size_t k = 0; k < lanes; ++k) {
            double xValue = 0.0;
            interpret[k] = k < n && !PrepareX(xs[i + k], xValue, limits[k]);
            SetLane(r[0], k, xValue);
        }
        Run(m_code.data(), m_code.data() + m_code.size(), m_operands.data(), r);
        for (std::size_t k = 0; k < n; ++k) {
            Evaluation& e = out[i + k];
            if (interpret[k]) {
                e = EvaluateFormula(m_canonical, xs[i + k]);
                continue;
            }
            e.value = Lane(r[m_result], k);
            e.limit = limits[k];
            e.StepCount = m_stuck ? limits[k] + 1 : m_steps;
        }
    }
}

// Below this many operations times x one thread is done sooner than several.
constexpr std::size_t kWorkPerThread = std::size_t{1} << 22;

void CompiledFormula::EvaluateShared(std::span<const double> xs, std::span<Evaluation> out) const {
    const std::size_t blocks = xs.size() / kLanes;
    const std::size_t work = (m_code.size() + m_operands.size()) * xs.size();
    const std::size_t threads = std::clamp<std::size_t>(
        work / kWorkPerThread, 1,
        std::min<std::size_t>(blocks, std::max(1u, std::thread::hardware_concurrency())));
    const auto share = [&](std::size_t t) { return t * blocks / threads * kLanes; };
    const auto evaluate = [this, xs, out](std::size_t first, std::size_t last) {
        EvaluateBlocks<Block>(xs.subspan(first, last - first), out.subspan(first, last - first));
    };
    // Every x is evaluated on its own, so the values do not depend on how the x are shared.
    RunShares(threads, share, evaluate);
}

void CompiledFormula::EvaluateMany(std::span<const double> xs, std::span<Evaluation> out) const {
    FpFlagsGuard keepFlags;
    const std::size_t n = std::min(xs.size(), out.size());
    const std::size_t blocked = n - n % kLanes;
    if (blocked > 0) {
        EvaluateShared(xs.first(blocked), out.first(blocked));
    }
    if (blocked < n) {
        EvaluateBlocks<double>(xs.subspan(blocked, n - blocked), out.subspan(blocked, n - blocked));
    }
}

// The derivatives of the operations the program performs at the value x reads as (x rounded to 15
// digits), with dx/dx = 1. A non-finite x leaves the program: its derivatives are undefined.
FormulaJet CompiledFormula::EvaluateJet(double x) const {
    FpFlagsGuard keepFlags;
    double xValue = 0.0;
    int limit = 0;
    if (!std::isfinite(x) || !PrepareX(x, xValue, limit)) {
        return {Evaluate(x).value, kUndefined, kUndefined};
    }
    Registers<Jet, 128> registers(m_registers);
    Jet* const r = registers.data();
    r[0] = {xValue, 1.0, 0.0};
    for (std::size_t c = 0; c < m_constants.size(); ++c) {
        r[c + 1] = {m_constants[c], 0.0, 0.0};
    }
    Run(m_code.data(), m_code.data() + m_code.size(), m_operands.data(), r);
    const Jet& result = r[m_result];
    return {result.v, result.d1, result.d2};
}

namespace {

// The names of the function codes, for the dump.
constexpr std::string_view kFunctionNames[] = {"?",   "sin", "cos", "tan", "exp", "sqr",
                                               "abs", "log", "atn", "lgg", "lg2"};

std::string RegisterText(std::uint32_t r) {
    std::string text = "r";
    text += std::to_string(r);
    return text;
}

// One instruction as "destination = operation"; a run lists its operands in order.
std::string InstructionText(const Instruction& in, const std::vector<std::uint32_t>& operands) {
    static constexpr char kArithmetic[] = "+-*/";
    const auto binary = [](const std::string& a, int op, const std::string& b) {
        return a + ' ' + kArithmetic[op] + ' ' + b;
    };
    const std::string a = RegisterText(in.a);
    const std::string b = RegisterText(in.b);
    const std::string dst = RegisterText(in.dst);
    if (in.op <= kAccSSDiv) return "acc = " + binary(a, in.op - kAccSSAdd, b);
    if (in.op <= kAccASDiv) return "acc = " + binary("acc", in.op - kAccASAdd, b);
    if (in.op <= kAccSADiv) return "acc = " + binary(a, in.op - kAccSAAdd, "acc");
    if (in.op <= kRegDiv) return dst + " = " + binary(a, in.op - kRegAdd, b);
    switch (in.op) {
        case kStore:
            return dst + " = acc";
        case kIntDiv:
            return dst + " = " + a + " \\ " + b;
        case kPow:
            return dst + " = " + a + " ^ " + b;
        case kFunction:
            return dst + " = " +
                   std::string(kFunctionNames[in.code < std::size(kFunctionNames) ? in.code : 0]) + "(" + a +
                   ")";
        default:
            break;
    }
    const bool start = in.op <= kStartRunDiv;
    const int op = start ? in.op - kStartRunAdd : in.op - kAccRunAdd;
    std::string text = "acc = " + (start ? a : std::string("acc"));
    for (std::uint32_t k = 0; k < in.b; ++k) {
        text += std::string(" ") + kArithmetic[op] + ' ' + RegisterText(operands[in.dst + k]);
    }
    return text;
}

}  // namespace

std::string CompiledFormula::Dump() const {
    std::string text = std::to_string(m_code.size()) + " instructions, " + std::to_string(m_registers) +
                       " registers, result " + RegisterText(m_result) + ", StepCount " +
                       (m_stuck ? "limit + 1" : std::to_string(m_steps)) + "\nr0 = x\n";
    for (std::size_t c = 0; c < m_constants.size(); ++c) {
        char number[32];
        const auto end = std::to_chars(number, number + sizeof number, m_constants[c]).ptr;
        text += RegisterText(static_cast<std::uint32_t>(c + 1)) + " = " + std::string(number, end) + '\n';
    }
    for (const Instruction& in : m_code) {
        text += InstructionText(in, m_operands) + '\n';
    }
    return text;
}

}  // namespace korvane
