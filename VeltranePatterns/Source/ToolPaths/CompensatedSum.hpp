#pragma once
// A sum of doubles and of products kept to about twice a double's precision:
// each addition's rounding error is carried in a second double, and each
// product's rounding error (taken exactly with a fused multiply-add) is added
// too. The areas of long thin regions are small differences of large terms,
// which a plain sum of doubles rounds away.

#include <cmath>

#include "VeltranePatterns/Source/ToolPaths/GridArithmetic.hpp"

namespace VeltranePatterns {

class CompensatedSum {
  public:
    void add(double value) {
        const double sum = high_ + value;
        const double valuePart = sum - high_;
        low_ += (high_ - (sum - valuePart)) + (value - valuePart);
        high_ = sum;
    }

    void addProduct(double a, double b) {
        const double product = a * b;
        add(product);
        add(std::fma(a, b, -product));
    }

    // An integer of up to 127 bits, as the sum of its nearest double and the rest.
    void add(GridWideInteger value) {
        const auto nearest = static_cast<double>(value);
        add(nearest);
        add(static_cast<double>(value - static_cast<GridWideInteger>(nearest)));
    }

    double value() const { return high_ + low_; }

  private:
    double high_ = 0.0;
    double low_ = 0.0;
};

} // namespace VeltranePatterns
