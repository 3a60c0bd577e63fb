// The integers of the ASCII controllers' replies, read strictly: a stray
// digit, sign or space makes a text that is no integer of theirs.

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Dotfield/Robotics/ControllerReplies.hpp"

namespace Dotfield::testing {
namespace {

TEST(ControllerReplies, OnlyTheControllersOwnIntegersAreRead) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    };
    for (const Case& c : {Case{"8000", 8000}, Case{"-12000", -12000}, Case{"0", 0}, Case{"2147483647", 2147483647},
                          Case{"-2147483648", -2147483647 - 1}, Case{"81000", 81000}, Case{"08000", std::nullopt},
                          Case{"-", std::nullopt}, Case{"--8000", std::nullopt}, Case{"8-000", std::nullopt},
                          Case{"+8000", std::nullopt}, Case{" 8000", std::nullopt}, Case{"8000 ", std::nullopt},
                          Case{"80.00", std::nullopt}, Case{"2147483648", std::nullopt}, Case{"", std::nullopt},
                          Case{std::string("80\r00"), std::nullopt}}) {
        EXPECT_EQ(controllerInteger(c.text), c.value) << c.text;
    }
}

} // namespace
} // namespace Dotfield::testing
