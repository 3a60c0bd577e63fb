#pragma once
// The median and the range of a set of measurements.

#include <algorithm>
#include <vector>

namespace FreshImport {

struct Spread {
    double median = 0.0;
    double min = 0.0;
    double max = 0.0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median =
        values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    return {median, values.front(), values.back()};
}

} // namespace FreshImport
