#include "Dotfield/Platform/Qt/Widgets/DeviceWindowNumbers.hpp"

#include <array>
#include <charconv>

namespace Dotfield {

QString oneDecimal(double value, const QString& suffix) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data())) + suffix;
}

} // namespace Dotfield
