#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Instrument/SafeState/EnergisedOutputs.hpp"
#include "Dotfield/Instrument/SafeState/UnsafeOutputReport.hpp"
#include "Dotfield/Printing/Modes/RelaySwitching.hpp"

namespace Dotfield {
namespace {

// A curing relay let go while it may be closed can no longer be opened: when
// a link then fails, the operator is told the UV lamp may still be on,
// instead of nothing happening. (A relay without a link fails to switch, but
// its close was armed before it was sent, as on a link that breaks mid-way.)
TEST(CuringRelaySwitching, ARelayLetGoWhileClosedIsReportedWhenALinkFails) {
    auto relay = std::make_shared<Relay>();
    EXPECT_ANY_THROW(switchCuringRelay(*relay, RelayState::closed));
    ASSERT_TRUE(EnergisedOutputs::shared().isArmed(relay.get()));
    std::mutex reportedMutex;
    std::vector<std::string> reported;
    const auto previous = installUnsafeOutputObserver([&](const std::string& message) {
        std::lock_guard lock(reportedMutex);
        reported.push_back(message);
    });
    relay.reset();

    EnergisedOutputs::shared().linkFailed();
    EnergisedOutputs::shared().waitForSwitchingOff();
    installUnsafeOutputObserver(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].starts_with("Could not open the UV relay: ")) << reported[0];
}

} // namespace
} // namespace Dotfield
