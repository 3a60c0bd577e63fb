#include "Dotfield/Platform/Qt/Widgets/OpaqueLineColour.hpp"

#include <algorithm>

namespace Dotfield {

QColor opaqueLineColour(const QColor& line, double opacity, const QColor& background) {
    const int alpha = qRound(std::clamp(opacity, 0.0, 1.0) * 255.0);
    const auto mix = [alpha](int over, int under) {
        return (over * alpha + under * (255 - alpha) + 127) / 255;
    };
    return {mix(line.red(), background.red()), mix(line.green(), background.green()),
            mix(line.blue(), background.blue())};
}

} // namespace Dotfield
