// engine/include/tse/transforms/expressions.h
#pragma once

#include <memory>
#include <string>

#include "tse/core/callbacks.h"
#include "tse/core/value.h"

namespace tse::transforms {

// A boolean or value expression over one observation's value, built in the engine so that
// filters run without calling back into Python.
class Expression : public Object {
  public:
    using Ptr = std::shared_ptr<Expression>;
    enum class Op { Value, Constant, Lt, Gt, Le, Ge, Eq, Ne, And, Or, Not, IsNull };

    static Ptr value();
    static Ptr constant(Value c);
    // Lt ... Ne, And, Or.
    static Ptr binary(Op op, Ptr left, Ptr right);
    static Ptr negation(Ptr operand);
    static Ptr is_null(Ptr operand);

    Value evaluate(const Value &v) const;
    // evaluate(v), without a copy when this is the value or a constant.
    const Value &operand(const Value &v, Value &scratch) const;
    // Whether holds(x) answers truth(evaluate(x)) for every double x: comparisons of the value
    // and numeric constants, joined by and, or and not.
    bool numeric() const;
    // truth(evaluate(x)), for a numeric() expression, without building values.
    bool holds(double x) const;
    std::string text() const override;

  private:
    // Counts the constant and the operands toward the nesting limit.
    Expression(Op op, Value constant, Ptr left, Ptr right);
    Op op_;
    Value constant_;
    double number_;  // the constant as a double, when it is a number
    Ptr left_, right_;
};

// Truth of a value: false for null, false, zero, NaN, an empty text or list.
bool truth(const Value &v);

// An engine filter: a predicate held as an engine object, so operations that take Python
// filters take it too.
class Filter final : public Object, public Predicate {
  public:
    explicit Filter(Expression::Ptr e)
        : expression_(std::move(e)), numeric_(expression_->numeric()) {
        wrap(*expression_);
    }
    bool operator()(const Value &v) override { return truth(expression_->evaluate(v)); }
    void test_doubles(const double *values, std::size_t n, std::vector<char> &out) override;

  private:
    Expression::Ptr expression_;
    bool numeric_;
};

// An engine map: each value becomes the expression's value for it, with no call out.
class ExpressionMap final : public Object, public Function {
  public:
    explicit ExpressionMap(Expression::Ptr e);
    Value operator()(const List &arguments) override;

  private:
    Expression::Ptr expression_;
};

}  // namespace tse::transforms
