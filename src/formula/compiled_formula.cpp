#include "formula/compiled_formula.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"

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

// A left-deep run of one operator (a product of factors) as one instruction, so that a long run
// costs one dispatch; the operations and their order stay those of the run.
void FuseRuns(const std::vector<Instruction>& code, std::vector<Instruction>& fused,
              std::vector<std::uint32_t>& operands) {
    fused.clear();
    for (std::size_t i = 0; i < code.size();) {
        const Instruction& in = code[i];
        const bool start = in.op >= kAccSSAdd && in.op <= kAccSSDiv;
        const bool continued = in.op >= kAccASAdd && in.op <= kAccASDiv;
        if (!start && !continued) {
            fused.push_back(in);
            ++i;
            continue;
        }
        const int arithmetic = start ? in.op - kAccSSAdd : in.op - kAccASAdd;
        std::size_t end = i + 1;
        while (end < code.size() && code[end].op == kAccASAdd + arithmetic) {
            ++end;
        }
        const std::size_t applied = (start ? 1 : 0) + (end - i - 1) + (continued ? 1 : 0);
        if (applied < 2) {
            fused.push_back(in);
            ++i;
            continue;
        }
        Instruction run{};
        run.op = static_cast<std::uint8_t>((start ? kStartRunAdd : kAccRunAdd) + arithmetic);
        run.a = in.a;
        run.dst = static_cast<std::uint32_t>(operands.size());
        operands.push_back(in.b);
        for (std::size_t k = i + 1; k < end; ++k) {
            operands.push_back(code[k].b);
        }
        run.b = static_cast<std::uint32_t>(operands.size() - run.dst);
        fused.push_back(run);
        i = end;
    }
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

// One value of the reduction: a number, x, or an operation on earlier values.
enum NodeKind : std::uint8_t { kConstantNode, kXNode, kOperatorNode, kFunctionNode };
struct Node {
    NodeKind kind;
    std::uint8_t code;  // operator character or function code
    std::int32_t a;
    std::int32_t b;
    double value;  // a constant's value
};

// Memory reused from one compilation to the next, so that compiling many short formulas (a plot of
// thousands of spline pieces) allocates little beyond the program itself.
struct Scratch {
    std::string text;
    std::vector<std::size_t> xStarts;
    std::vector<Node> nodes;
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> table;  // open-addressing index of nodes, for sharing in long formulas
    std::vector<std::int32_t> uses;
    std::vector<std::int32_t> reg;
    std::vector<std::uint8_t> independent;
    std::vector<std::int32_t> order;
    std::vector<std::uint32_t> freeRegisters;
    std::vector<Instruction> code;
    std::vector<Instruction> fused;
    std::vector<std::uint32_t> operands;
    std::vector<double> constants;
};

// Below this many values a linear search finds a repeated operation faster than a table.
constexpr std::size_t kLinearSharing = 8;

bool SameNode(const Node& n, NodeKind kind, std::uint8_t code, std::int32_t a, std::int32_t b, double value) {
    if (n.kind != kind) {
        return false;
    }
    if (kind == kConstantNode) {
        return std::bit_cast<std::uint64_t>(n.value) == std::bit_cast<std::uint64_t>(value);
    }
    return n.code == code && n.a == a && n.b == b;
}

std::uint64_t NodeHash(NodeKind kind, std::uint8_t code, std::int32_t a, std::int32_t b, double value) {
    std::uint64_t h = kind == kConstantNode
                          ? std::bit_cast<std::uint64_t>(value)
                          : (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) ^
                                static_cast<std::uint32_t>(b) ^ (static_cast<std::uint64_t>(code) << 56);
    h ^= static_cast<std::uint64_t>(kind) << 60;
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

// Records the reduction as values: folds operations on constants with the evaluator's own operator
// and function code, and gives an operation repeated on the same operands the same value.
class Lowering {
  public:
    explicit Lowering(Scratch& s) : m_s(s) {}

    void Push(double v, std::size_t pos) {
        const std::vector<std::size_t>& xs = m_s.xStarts;
        while (m_nextX < xs.size() && xs[m_nextX] + 1 < pos) {
            ++m_nextX;
        }
        const bool isX = m_nextX < xs.size() && xs[m_nextX] + 1 == pos;
        m_s.stack.push_back(isX ? Find(kXNode, 0, -1, -1, 0.0) : Find(kConstantNode, 0, -1, -1, v));
    }
    void Operator(char op) {
        const std::int32_t b = Pop();
        const std::int32_t a = Pop();
        const Node na = m_s.nodes[static_cast<std::size_t>(a)];
        const Node nb = m_s.nodes[static_cast<std::size_t>(b)];
        if (na.kind == kConstantNode && nb.kind == kConstantNode) {
            m_s.stack.push_back(Find(kConstantNode, 0, -1, -1, OperateUnguarded(na.value, op, nb.value)));
        } else {
            m_s.stack.push_back(Find(kOperatorNode, static_cast<std::uint8_t>(op), a, b, 0.0));
        }
    }
    void Function(std::uint8_t code) {
        const std::int32_t a = Pop();
        const Node na = m_s.nodes[static_cast<std::size_t>(a)];
        if (na.kind == kConstantNode) {
            m_s.stack.push_back(Find(kConstantNode, 0, -1, -1, ApplyFunctionCode(code, na.value)));
        } else {
            m_s.stack.push_back(Find(kFunctionNode, code, a, -1, 0.0));
        }
    }

    // The value at the bottom of the stack: the evaluator's result.
    std::int32_t Result() {
        return m_s.stack.empty() ? Find(kConstantNode, 0, -1, -1, 0.0) : m_s.stack.front();
    }

  private:
    // The empty-stack rule at compile time: a missing operand is the constant 0.
    std::int32_t Pop() {
        if (m_s.stack.empty()) {
            return Find(kConstantNode, 0, -1, -1, 0.0);
        }
        const std::int32_t v = m_s.stack.back();
        m_s.stack.pop_back();
        return v;
    }

    std::int32_t Find(NodeKind kind, std::uint8_t code, std::int32_t a, std::int32_t b, double value) {
        std::vector<Node>& nodes = m_s.nodes;
        if (nodes.size() < kLinearSharing) {
            for (std::size_t i = nodes.size(); i-- > 0;) {
                if (SameNode(nodes[i], kind, code, a, b, value)) {
                    return static_cast<std::int32_t>(i);
                }
            }
        } else {
            if (m_s.table.size() < 2 * nodes.size() + 2) {
                Rehash();
            }
            const std::size_t mask = m_s.table.size() - 1;
            for (std::size_t i = NodeHash(kind, code, a, b, value) & mask;; i = (i + 1) & mask) {
                const std::int32_t at = m_s.table[i];
                if (at < 0) {
                    m_s.table[i] = static_cast<std::int32_t>(nodes.size());
                    break;
                }
                if (SameNode(nodes[static_cast<std::size_t>(at)], kind, code, a, b, value)) {
                    return at;
                }
            }
        }
        nodes.push_back({kind, code, a, b, value});
        return static_cast<std::int32_t>(nodes.size() - 1);
    }

    void Rehash() {
        std::size_t size = 64;
        while (size < 4 * m_s.nodes.size()) {
            size *= 2;
        }
        m_s.table.assign(size, -1);
        const std::size_t mask = size - 1;
        for (std::size_t n = 0; n < m_s.nodes.size(); ++n) {
            const Node& node = m_s.nodes[n];
            std::size_t i = NodeHash(node.kind, node.code, node.a, node.b, node.value) & mask;
            while (m_s.table[i] >= 0) {
                i = (i + 1) & mask;
            }
            m_s.table[i] = static_cast<std::int32_t>(n);
        }
    }

    Scratch& m_s;
    std::size_t m_nextX = 0;
};

constexpr int kCompileLimit = INT_MAX / 2;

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

}  // namespace

CompiledFormula::CompiledFormula(std::string_view canonical) : m_canonical(canonical) {
    FpFlagsGuard keepFlags;
    thread_local Scratch s;
    s.xStarts.clear();
    s.nodes.clear();
    s.stack.clear();
    s.table.clear();
    s.code.clear();
    s.operands.clear();
    s.constants.clear();
    s.text = WorkingText(canonical, "(0)", &s.xStarts);
    m_xCount = s.xStarts.size();
    m_fixedLength = s.text.size() - 3 * m_xCount;
    Lowering lowering(s);
    const int steps = Reduce(s.text, kCompileLimit, lowering);
    m_stuck = steps > kCompileLimit;
    m_steps = steps;
    const std::int32_t result = lowering.Result();

    // Uses by the operations that reach the result (plus one for the result itself); the others
    // are dropped. Operands always precede their operations.
    const std::size_t count = s.nodes.size();
    s.uses.assign(count, 0);
    s.uses[static_cast<std::size_t>(result)] = 1;
    for (std::size_t n = count; n-- > 0;) {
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

    // Register 0 is x, then the constants, then the temporaries, reused once their last use is done.
    s.reg.assign(count, -1);
    for (std::size_t n = 0; n < count; ++n) {
        const Node& node = s.nodes[n];
        if (s.uses[n] == 0) {
            continue;
        }
        if (node.kind == kXNode) {
            s.reg[n] = 0;
        } else if (node.kind == kConstantNode) {
            s.constants.push_back(node.value);
            s.reg[n] = static_cast<std::int32_t>(s.constants.size());
        }
    }
    const std::uint32_t firstTemporary = static_cast<std::uint32_t>(s.constants.size() + 1);
    std::uint32_t nextRegister = firstTemporary;
    s.freeRegisters.clear();
    const auto allocate = [&]() -> std::uint32_t {
        if (!s.freeRegisters.empty()) {
            const std::uint32_t r = s.freeRegisters.back();
            s.freeRegisters.pop_back();
            return r;
        }
        return nextRegister++;
    };
    const auto release = [&](std::int32_t node) {
        const std::size_t n = static_cast<std::size_t>(node);
        if (--s.uses[n] == 0 && s.reg[n] >= static_cast<std::int32_t>(firstTemporary)) {
            s.freeRegisters.push_back(static_cast<std::uint32_t>(s.reg[n]));
        }
    };
    const auto reg = [&](std::int32_t node) {
        return static_cast<std::uint32_t>(s.reg[static_cast<std::size_t>(node)]);
    };
    std::int32_t acc = -1;  // the node whose value is in the accumulator only
    const auto storeAcc = [&] {
        const std::uint32_t r = allocate();
        s.code.push_back({kStore, 0, r, 0, 0});
        s.reg[static_cast<std::size_t>(acc)] = static_cast<std::int32_t>(r);
        acc = -1;
    };

    // The operations that go to registers and need no accumulator value, directly or through their
    // operands (the factors (x - c) of a product), come first, so that the runs in the accumulator are
    // not interrupted; operations are pure, so only their operands constrain the order.
    const auto toAccumulator = [&](std::size_t n) {
        const Node& node = s.nodes[n];
        return node.kind == kOperatorNode && ArithmeticIndex(static_cast<char>(node.code)) >= 0 &&
               s.uses[n] == 1;
    };
    s.independent.assign(count, 0);
    s.order.clear();
    for (std::size_t n = 0; n < count; ++n) {
        const Node& node = s.nodes[n];
        if (s.uses[n] == 0) {
            continue;
        }
        if (node.kind == kXNode || node.kind == kConstantNode) {
            s.independent[n] = 1;
            continue;
        }
        const bool operandsIndependent =
            s.independent[static_cast<std::size_t>(node.a)] != 0 &&
            (node.kind == kFunctionNode || s.independent[static_cast<std::size_t>(node.b)] != 0);
        if (operandsIndependent && !toAccumulator(n)) {
            s.independent[n] = 1;
            s.order.push_back(static_cast<std::int32_t>(n));
        }
    }
    for (std::size_t n = 0; n < count; ++n) {
        const Node& node = s.nodes[n];
        if (s.uses[n] != 0 && s.independent[n] == 0 &&
            (node.kind == kOperatorNode || node.kind == kFunctionNode)) {
            s.order.push_back(static_cast<std::int32_t>(n));
        }
    }

    for (const std::int32_t self : s.order) {
        const std::size_t n = static_cast<std::size_t>(self);
        const Node& node = s.nodes[n];
        const int arithmetic =
            node.kind == kOperatorNode ? ArithmeticIndex(static_cast<char>(node.code)) : -1;
        // A single-use + - * / (its one consumer comes later) goes to the accumulator; a left-deep
        // run of them stays there. Its operands are never the same node: that node would have two uses.
        if (arithmetic >= 0 && s.uses[n] == 1) {
            std::uint8_t op = 0;
            std::uint32_t ra = 0;
            std::uint32_t rb = 0;
            if (node.a == acc) {
                op = static_cast<std::uint8_t>(kAccASAdd + arithmetic);
                rb = reg(node.b);
            } else if (node.b == acc) {
                op = static_cast<std::uint8_t>(kAccSAAdd + arithmetic);
                ra = reg(node.a);
            } else {
                if (acc >= 0) {
                    storeAcc();
                }
                op = static_cast<std::uint8_t>(kAccSSAdd + arithmetic);
                ra = reg(node.a);
                rb = reg(node.b);
            }
            s.code.push_back({op, 0, 0, ra, rb});
            release(node.a);
            release(node.b);
            acc = self;
            continue;
        }
        if (acc >= 0 && (node.a == acc || (node.kind == kOperatorNode && node.b == acc))) {
            storeAcc();
        }
        const std::uint32_t ra = reg(node.a);
        const std::uint32_t rb = node.kind == kOperatorNode ? reg(node.b) : ra;
        release(node.a);
        if (node.kind == kOperatorNode) {
            release(node.b);
        }
        const std::uint32_t dst = allocate();
        s.reg[n] = static_cast<std::int32_t>(dst);
        std::uint8_t op = kFunction;
        if (arithmetic >= 0) {
            op = static_cast<std::uint8_t>(kRegAdd + arithmetic);
        } else if (node.kind == kOperatorNode) {
            op = node.code == '\\' ? kIntDiv : node.code == '^' ? kPow : kFunction;
        }
        // Any other operator cannot come out of the reduction; ApplyFunctionCode gives 0 for it, as
        // the interpreter's operator code does.
        s.code.push_back({op, node.kind == kFunctionNode ? node.code : std::uint8_t{0}, dst, ra, rb});
    }
    if (result == acc) {
        storeAcc();
    }
    m_result = reg(result);
    m_registers = nextRegister;
    FuseRuns(s.code, s.fused, s.operands);
    m_code.assign(s.fused.begin(), s.fused.end());
    m_operands.assign(s.operands.begin(), s.operands.end());
    m_constants.assign(s.constants.begin(), s.constants.end());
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

void CompiledFormula::EvaluateMany(std::span<const double> xs, std::span<Evaluation> out) const {
    FpFlagsGuard keepFlags;
    const std::size_t n = std::min(xs.size(), out.size());
    const std::size_t blocked = n - n % kLanes;
    if (blocked > 0) {
        EvaluateBlocks<Block>(xs.first(blocked), out.first(blocked));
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

}  // namespace korvane
