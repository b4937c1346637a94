// engine/src/transforms/expressions.cc
#include "tse/transforms/expressions.h"

#include <cmath>
#include <optional>

#include "tse/core/error.h"
#include "tse/core/value_text.h"

namespace tse::transforms {

namespace {

// The infix spelling used by text() and by the error in binary(); operators that are not written
// between two operands give "?".
const char *op_text(Expression::Op op) {
    using Op = Expression::Op;
    switch (op) {
        case Op::Lt:
            return "<";
        case Op::Gt:
            return ">";
        case Op::Le:
            return "<=";
        case Op::Ge:
            return ">=";
        case Op::Eq:
            return "==";
        case Op::Ne:
            return "!=";
        case Op::And:
            return "and";
        case Op::Or:
            return "or";
        default:
            return "?";
    }
}

// -1, 0 or 1 for comparable values (numbers, texts, bools); nothing otherwise, and for NaN.
std::optional<int> order(const Value &a, const Value &b) {
    // Compared as doubles, so an integer and a floating-point value can be ordered against each
    // other.
    if (a.is_number() && b.is_number()) {
        const double x = a.as_double(), y = b.as_double();
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind() == ValueKind::Str && b.kind() == ValueKind::Str)
        return a.as_str().compare(b.as_str()) < 0 ? -1 : (a.as_str() == b.as_str() ? 0 : 1);
    // Puts false before true: the difference of the two as 0 or 1 is already -1, 0 or 1.
    if (a.kind() == ValueKind::Bool && b.kind() == ValueKind::Bool)
        return static_cast<int>(a.as_bool()) - static_cast<int>(b.as_bool());
    return std::nullopt;
}

}  // namespace

// Spares a copy of the value or constant on each comparison. The reference returned points into v,
// this node or scratch, so it must not outlive any of them; scratch is written just when the
// operand has to be computed.
const Value &Expression::operand(const Value &v, Value &scratch) const {
    if (op_ == Op::Value) return v;
    if (op_ == Op::Constant) return constant_;
    return scratch = evaluate(v);
}

// How a value counts as a condition in evaluate(): null, false, zero, NaN and empty texts, lists
// and records are false, and kinds not listed are true.
bool truth(const Value &v) {
    switch (v.kind()) {
        case ValueKind::Null:
            return false;
        case ValueKind::Bool:
            return v.as_bool();
        case ValueKind::Long:
            return v.as_long() != 0;
        case ValueKind::Double:
            // NaN differs from 0.0, so without its own test it would count as true.
            return v.as_double() != 0.0 && !std::isnan(v.as_double());
        case ValueKind::Str:
            return !v.as_str().empty();
        case ValueKind::List:
            return !v.as_list().empty();
        case ValueKind::Record:
            return v.as_record().size() > 0;
        default:
            return true;
    }
}

Expression::Expression(Op op, Value constant, Ptr left, Ptr right)
    : op_(op),
      constant_(std::move(constant)),
      number_(constant_.is_number() ? constant_.as_double() : 0.0),
      left_(std::move(left)),
      right_(std::move(right)) {
    hold(constant_, "Expression");
    if (left_) hold(*left_, "Expression");
    if (right_) hold(*right_, "Expression");
}

Expression::Ptr Expression::value() { return Ptr(new Expression(Op::Value, {}, nullptr, nullptr)); }

Expression::Ptr Expression::constant(Value c) {
    return Ptr(new Expression(Op::Constant, std::move(c), nullptr, nullptr));
}

Expression::Ptr Expression::binary(Op op, Ptr left, Ptr right) {
    // Refused here so that evaluate(), numeric(), holds() and text() can follow both pointers
    // unchecked.
    if (!left || !right)
        fail(ErrorKind::IllegalArgument, "Expression.", op_text(op), ": null operand");
    return Ptr(new Expression(op, {}, std::move(left), std::move(right)));
}

Expression::Ptr Expression::negation(Ptr operand) {
    if (!operand) fail(ErrorKind::IllegalArgument, "Expression.not_: null operand");
    // The operand of a unary node sits in left_, and right_ stays null; code that walks the tree
    // must pick by operator before touching right_.
    return Ptr(new Expression(Op::Not, {}, std::move(operand), nullptr));
}

Expression::Ptr Expression::is_null(Ptr operand) {
    if (!operand) fail(ErrorKind::IllegalArgument, "Expression.isNull: null operand");
    return Ptr(new Expression(Op::IsNull, {}, std::move(operand), nullptr));
}

// Walks the tree recursively for one value v, which each Value leaf returns as it is. Logical and
// comparison nodes give a bool, whatever the kinds of their operands.
Value Expression::evaluate(const Value &v) const {
    switch (op_) {
        case Op::Value:
            return v;
        case Op::Constant:
            return constant_;
        case Op::Not:
            // Negation works on truth, so the negation of null is true, and so is the negation of
            // an ordering that was false because its operands have no order.
            return !truth(left_->evaluate(v));
        case Op::IsNull: {
            const Value x = left_->evaluate(v);
            // A NaN counts as null, which is what lets holds() answer the same question with isnan
            // on a plain double.
            return x.is_null() || (x.kind() == ValueKind::Double && std::isnan(x.as_double()));
        }
        case Op::And:
            // The right side is not evaluated when the left one is false, so an error it would
            // raise does not occur; Or likewise stops at a true left side.
            return truth(left_->evaluate(v)) && truth(right_->evaluate(v));
        case Op::Or:
            return truth(left_->evaluate(v)) || truth(right_->evaluate(v));
        default:
            break;
    }
    // The operands of a comparison, read in place where they are the value or a constant.
    Value left_scratch, right_scratch;
    const Value &a = left_->operand(v, left_scratch);
    const Value &b = right_->operand(v, right_scratch);
    // Equality is settled before order() is asked, because it also has an answer for kinds that
    // cannot be ordered.
    if (op_ == Op::Eq) return a == b;
    if (op_ == Op::Ne) return a != b;
    // An ordering of values that have none (null, NaN, a text against a number) is false.
    const auto o = order(a, b);
    if (!o) return false;
    switch (op_) {
        case Op::Lt:
            return *o < 0;
        case Op::Gt:
            return *o > 0;
        case Op::Le:
            return *o <= 0;
        default:
            return *o >= 0;
    }
}

// Tells whether holds() may replace evaluate() when the input is a double. A comparison qualifies
// if each side is the value itself or a numeric constant; one with a computed side, such as (value
// > 1) < 2, does not. Logical nodes qualify when their operands do.
bool Expression::numeric() const {
    const auto number = [](const Ptr &e) {
        return e->op_ == Op::Value || (e->op_ == Op::Constant && e->constant_.is_number());
    };
    switch (op_) {
        case Op::Value:
            return true;
        case Op::Constant:
            return constant_.is_number();
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            return number(left_) && number(right_);
        case Op::And:
        case Op::Or:
            return left_->numeric() && right_->numeric();
        case Op::Not:
            return left_->numeric();
        case Op::IsNull:
            return number(left_);
        // Eq and Ne end here, so expressions containing them go through evaluate().
        default:
            return false;
    }
}

// The truth of the expression for a plain double, without building any Value. Call it just on a
// tree for which numeric() is true: operands are read through number_ with no check of their kind.
// For value > 2 and value <= 5, x = 5 passes both tests and gives true.
bool Expression::holds(double x) const {
    const auto number = [x](const Ptr &e) { return e->op_ == Op::Value ? x : e->number_; };
    switch (op_) {
        case Op::Value:
            return x != 0.0 && !std::isnan(x);
        case Op::Constant:
            return truth(constant_);
        case Op::And:
            return left_->holds(x) && right_->holds(x);
        case Op::Or:
            return left_->holds(x) || right_->holds(x);
        case Op::Not:
            return !left_->holds(x);
        case Op::IsNull:
            return std::isnan(number(left_));
        default:
            break;
    }
    // NaN has no order: every comparison with it is false.
    const double a = number(left_), b = number(right_);
    switch (op_) {
        case Op::Lt:
            return a < b;
        case Op::Gt:
            return a > b;
        case Op::Le:
            return a <= b;
        // Ge is what remains, as numeric() turns away Eq and Ne.
        default:
            return a >= b;
    }
}

// Appends one answer per input to out and leaves what it already held. The direct path through
// holds() is taken when numeric_ is set; otherwise each double is wrapped in a Value and goes
// through the filter's own call operator.
void Filter::test_doubles(const double *values, std::size_t n, std::vector<char> &out) {
    const std::size_t from = out.size();
    out.resize(from + n);
    // Declared outside the try block so that the handler knows how many answers are complete. If
    // out held 3 entries and the call for i = 2 throws, it is cut back to 5.
    std::size_t i = 0;
    try {
        for (; i < n; ++i) {
            const bool holds = numeric_ ? expression_->holds(values[i]) : (*this)(Value(values[i]));
            out[from + i] = holds ? 1 : 0;
        }
    } catch (...) {
        out.resize(from + i);  // the answers before the failure, as test_each leaves them
        throw;
    }
}

std::string Expression::text() const {
    switch (op_) {
        case Op::Value:
            return "value";
        case Op::Constant:
            return value_text(constant_);
        case Op::Not:
            return "not (" + left_->text() + ")";
        case Op::IsNull:
            return "isNull(" + left_->text() + ")";
        default:
            // Each binary node brings its own parentheses, so nested expressions read without
            // precedence rules.
            return "(" + left_->text() + " " + op_text(op_) + " " + right_->text() + ")";
    }
}

ExpressionMap::ExpressionMap(Expression::Ptr e) : expression_(std::move(e)) {
    // Must come before the next line, which dereferences the pointer; evaluation later relies on
    // it too.
    if (!expression_) fail(ErrorKind::IllegalArgument, "map expression is null");
    wrap(*expression_);
}

Value ExpressionMap::operator()(const List &arguments) {
    if (arguments.size() != 1)
        fail(ErrorKind::IllegalArgument, "a map expression takes 1 value, not ", arguments.size());
    return expression_->evaluate(arguments[0]);
}

}  // namespace tse::transforms
