// Random number formulas evaluated twice: by the calculator and by a
// conventional recursive-descent evaluator written here from the grammar
// (unary signs bind tightest, "*" "/" before "+" "-", left association,
// every step in 32-bit floats). Both must agree bit for bit.

#include "FakeCalcDelegate.h"

#include "Calc/VCValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace zk;

namespace {

class ReferenceEvaluator {
public:
    explicit ReferenceEvaluator(const std::string& text) : text_(text) {}

    float evaluate()
    {
        float value = sum();
        skipSpaces();
        EXPECT_EQ(text_.size(), position_) << "reference evaluator stopped early in " << text_;
        return value;
    }

private:
    void skipSpaces()
    {
        while (position_ < text_.size() && text_[position_] == ' ')
            ++position_;
    }
    bool take(char c)
    {
        skipSpaces();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }
    float sum()
    {
        float value = product();
        for (;;) {
            if (take('+'))
                value = value + product();
            else if (take('-'))
                value = value - product();
            else
                return value;
        }
    }
    float product()
    {
        float value = unary();
        for (;;) {
            if (take('*')) {
                value = value * unary();
            } else if (take('/')) {
                float divisor = unary();
                value = divisor != 0 ? value / divisor
                    : (value == 0 || std::isnan(value)) ? NAN
                    : (std::signbit(value) != std::signbit(divisor)) ? -INFINITY
                                                                     : INFINITY;
            } else {
                return value;
            }
        }
    }
    float unary()
    {
        if (take('-'))
            return -unary();
        if (take('+'))
            return unary();
        return primary();
    }
    float primary()
    {
        skipSpaces();
        if (take('(')) {
            float value = sum();
            EXPECT_TRUE(take(')')) << text_;
            return value;
        }
        for (const char* name : {"max", "min"}) {
            if (text_.compare(position_, 3, name) == 0) {
                position_ += 3;
                EXPECT_TRUE(take('(')) << text_;
                float a = sum();
                EXPECT_TRUE(take(',')) << text_;
                float b = sum();
                EXPECT_TRUE(take(')')) << text_;
                bool isMax = name[1] == 'a';
                return isMax ? (a < b ? b : a) : (a < b ? a : b);
            }
        }
        size_t start = position_;
        while (position_ < text_.size() && (std::isdigit(uint8_t(text_[position_])) || text_[position_] == '.'))
            ++position_;
        return std::strtof(text_.substr(start, position_ - start).c_str(), nullptr);
    }

    std::string text_;
    size_t position_ = 0;
};

class FormulaGenerator {
public:
    explicit FormulaGenerator(unsigned seed) : random_(seed) {}

    std::string expression(int depth)
    {
        std::string text = term(depth);
        int count = pick(3);
        for (int i = 0; i < count; ++i)
            text += space() + "+-*/"[pick(4)] + space() + term(depth);
        return text;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string space() { return pick(3) == 0 ? " " : ""; }
    std::string term(int depth)
    {
        int choice = depth > 0 ? pick(7) : pick(3);
        switch (choice) {
        case 0:
        case 1:
            return number();
        case 2:
            return std::string(1 + pick(2), "-+"[pick(3) == 0]) + space() + term(depth);
        case 3:
        case 4:
            return "(" + expression(depth - 1) + ")";
        default:
            return std::string(pick(2) ? "max" : "min") + "(" + expression(depth - 1) + "," + space()
                + expression(depth - 1) + ")";
        }
    }
    std::string number()
    {
        static const char* const numbers[] = {"0", "1", "2", "3", "7", "10", "0.1", ".5", "2.5", "1000000", "16777217", "0.3"};
        return numbers[pick(std::size(numbers))];
    }

    std::mt19937 random_;
};

TEST(ReferenceEvaluatorTest, RandomNumberFormulasAgreeBitForBit)
{
    test::FakeCalcDelegate delegate;
    auto calculator = make<VCCalculator>(&delegate);
    FormulaGenerator generator(20240131);
    for (int i = 0; i < 2000; ++i) {
        std::string text = generator.expression(3);
        auto formula = calculator->formulaForString(text, Value());
        ASSERT_TRUE(formula->isValid()) << text << ": " << formula->errorDescription();
        float actual = vcFloatValue(formula->evaluateInObjectContext(Value()));
        float expected = ReferenceEvaluator(text).evaluate();
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual)) << text << " gave " << actual;
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(actual))
                << text << ": expected " << expected << ", got " << actual;
    }
}

} // namespace
