#pragma once
// The pieces of the evaluator below its public interface: the precedence relation, the operators
// and functions, and the reduction loop shared by the interpreter and the compiled form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluator.h"
#include "formula/formula_functions.h"

namespace korvane {

enum class Relation { Less, Equal, Greater, None };

// The relation between the operator on top of the stack and the next character of the text.
// top is a one-character operator, "(", "#", a three-letter function name, or empty.
Relation PrecedenceRelation(std::string_view top, char next);

// a op b for op one of + - * / \ ^; any other operator gives 0.
double ApplyOperator(double a, char op, double b);

// One of the ten functions (sin cos tan exp sqr abs log atn lgg lg2); any other name gives 0.
double ApplyFunction(std::string_view name, double a);

namespace formula_detail {

Relation CodeRelation(std::uint8_t top, char next);
// ApplyOperator without its own flag guard, for callers that keep the flags themselves.
double OperateUnguarded(double a, char op, double b);

// The text that replaces each x: the short number form without its leading blank, in parentheses.
std::string SubstitutedX(double x);

// LeadingNumber without its own flag guard, for callers that keep the flags.
double ReadLeadingNumber(std::string_view text);

// The number of characters the evaluator removes for a number at the front of text: an optional
// sign, digits and points, and an exponent (E or e, optional sign, a digit) with the digits and
// points that follow it. 0 when no digit or point follows the optional sign.
std::size_t NumberLength(std::string_view text);

// The last step of NormaliseFormula, on a canonical text: a sign after "(" before a letter, "(" or
// the pi text gets a "0" in front; such a sign after * / \ ^ becomes "(0" and the sign, closed
// after the operand that follows with its "^" chain. Leaves its own result unchanged.
void BracketUnarySigns(std::string& canonical);

// NormaliseFormula on every text: the passes one after the other.
void NormaliseInFull(std::string& text);

// NormaliseFormula in one pass for the texts the methods print (numbers, x, + - * / ^ and brackets,
// no sign beside a sign, no unary sign before x or a bracket): the text NormaliseInFull gives, and
// true; any other text is left as it is, and false.
bool NormaliseQuickly(std::string& text);

// Builds the working text: every x replaced by xText, every canonical function name by its stack
// name ("eyp" by "exp"), and "#" appended.
// When xPositions is given, the position of each inserted xText is recorded there.
std::string WorkingText(std::string_view canonical, std::string_view xText,
                        std::vector<std::size_t>* xPositions = nullptr);
// The same written into t, whose memory is reused.
void WriteWorkingText(std::string& t, std::string_view canonical, std::string_view xText,
                      std::vector<std::size_t>* xPositions = nullptr);

// Whether LeadingNumber can read anything but 0 from a text that starts with c: a digit, a point, a
// sign, "&" or a character it skips. Any other first character reads as 0.
inline bool MayStartNumber(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '&' || c == ' ' || c == '\t' ||
           c == '\n';
}

// Operand counts below which a sink keeps every operand.
constexpr std::size_t kDropFrom = 4096;

// Whether the reduction takes the front of a text (not empty) as a number, LeadingNumber having read
// v from it: a value other than 0, or a 0 written as such ("0", ".", "+0", "-0" at the front).
inline bool TakenAsNumber(std::string_view rest, double v) {
    const char c = rest[0];
    return v != 0 || c == '0' || c == '.' || ((c == '+' || c == '-') && rest.size() > 1 && rest[1] == '0');
}

// How deep into the operand stack a reduction can still reach. Only two-operand reductions lower
// the operands below the top, one place each, and each is one operator character that is on the
// operator stack or still ahead in the text; an operand at depth d (the top is 1) needs d - 1 of
// them before it is popped. So an operand deeper than their count plus 1 is never popped again, and
// a sink may drop it (the bottom, the result, excepted). Counted only when asked, from positions
// that only grow; every entry of the operator stack is counted, an upper bound.
class Reach {
  public:
    explicit Reach(std::string_view t) : m_t(t) {}

    // The reachable depth at position pos, with pending entries on the operator stack.
    std::size_t Depth(std::size_t pos, std::size_t pending) {
        if (!m_counted) {
            m_ahead = CountIn(m_t);
            m_counted = true;
        }
        m_ahead -= CountIn(m_t.substr(m_at, pos - m_at));
        m_at = pos;
        return m_ahead + pending + 1;
    }

  private:
    static std::size_t CountIn(std::string_view text) {
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return c == '+' || c == '-' || c == '*' || c == '/' || c == '\\' || c == '^';
        }));
    }

    std::string_view m_t;
    bool m_counted = false;
    std::size_t m_ahead = 0;
    std::size_t m_at = 0;
};

// The reduction loop over the working text t. The sink owns the operand stack:
//   Push(value, position)  a number read at that position of t,
//   Operator(op)           pop b, pop a, push ApplyOperator(a, op, b),
//   Function(code)         pop a, push ApplyFunctionCode(code, a),
//   and, if it has them, Size() and KeepTop(depth), which may drop the operands below depth (the
//   bottom excepted) once there are more than kDropFrom of them.
// Returns the pass count; a pass that can make no progress ends the loop at once with limit + 1,
// which is what running on to the limit would give.
template <class Sink>
int Reduce(std::string_view t, int limit, Sink& sink) {
    constexpr bool kDrops = requires(Sink & s) {
        s.KeepTop(std::size_t{});
    };
    Reach reach(t);
    std::vector<std::uint8_t> operators;
    operators.reserve(64);
    operators.push_back('#');
    std::size_t pos = 0;
    int steps = 0;
    // A reduction leaves the text as it is, so the number at the front is read once per position.
    std::size_t readAt = std::string_view::npos;
    double v = 0.0;
    while (pos < t.size()) {
        const std::string_view rest = t.substr(pos);
        const char c = rest[0];
        if (readAt != pos) {
            v = MayStartNumber(c) ? ReadLeadingNumber(rest) : 0.0;
            readAt = pos;
        }
        if (TakenAsNumber(rest, v)) {
            sink.Push(v, pos);
            const std::size_t length = NumberLength(rest);
            if (length == 0) {
                return limit + 1;
            }
            if constexpr (kDrops) {
                if (sink.Size() > kDropFrom) {
                    sink.KeepTop(reach.Depth(pos, operators.size()));
                }
            }
            pos += length;
        } else if (const std::uint8_t fn = MayStartFunction(c) ? FunctionAt(rest) : 0; fn != 0) {
            operators.push_back(fn);
            pos += 3;
        } else {
            const std::uint8_t top = operators.empty() ? kEmptyTop : operators.back();
            switch (CodeRelation(top, c)) {
                case Relation::Less:
                    operators.push_back(static_cast<std::uint8_t>(c));
                    ++pos;
                    break;
                case Relation::Equal:
                    operators.pop_back();
                    ++pos;
                    break;
                case Relation::Greater:
                    operators.pop_back();
                    if (IsFunctionCode(top)) {
                        sink.Function(top);
                    } else {
                        sink.Operator(static_cast<char>(top));
                    }
                    break;
                case Relation::None:
                    return limit + 1;
            }
        }
        if (++steps > limit) {
            break;
        }
    }
    return steps;
}

// An operand stack with the evaluator's empty-stack rule: popping an empty stack gives 0.
class OperandStack {
  public:
    void Push(double v) { m_values.push_back(v); }
    double Pop() {
        if (m_values.empty()) {
            return 0.0;
        }
        const double v = m_values.back();
        m_values.pop_back();
        return v;
    }
    // The earliest pushed value still there, or 0.
    double Bottom() const { return m_values.empty() ? 0.0 : m_values.front(); }
    std::size_t Size() const { return m_values.size(); }
    // Drops the values between the bottom and the top depth ones, once there are many of them.
    void KeepTop(std::size_t depth) {
        if (m_values.size() > 2 * depth + kDropFrom) {
            m_values.erase(m_values.begin() + 1, m_values.end() - static_cast<std::ptrdiff_t>(depth));
        }
    }

  private:
    std::vector<double> m_values;
};

}  // namespace formula_detail
}  // namespace korvane
