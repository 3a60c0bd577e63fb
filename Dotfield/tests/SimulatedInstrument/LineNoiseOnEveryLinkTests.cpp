// Line noise on every link: bytes that come before a reply, inside it or
// after it. Whatever the noise, a reading is the peer's true state or the
// question fails with an error; it is never another value.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/tests/SimulatedInstrument/LinkUnderTest.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::ReplyFault;
using Generation = Simulators::SimulatedElectronics::Generation;

// Noise in the first, a middle or the last reply of a question (a
// positioner's question is many exchanges). The reading is the peer's true
// state, or the question fails with an error; it is never another value.
// The relay box is asked in both of its states, with noise that spells the
// other state too. Every question after a disturbed one gets its own answer.
TEST(LineNoiseOnEveryLink, NeverGivesAWrongReading) {
    const ScopedMainThreadPump mainThread;
    const std::vector<LinkCase> links{
        {"IIa", LinkKind::positioner, "IIa", {}, {}},
        {"IIb", LinkKind::positioner, "IIb", {}, {}},
        {"Desktop", LinkKind::positioner, "Desktop", {}, {}},
        {"Proto", LinkKind::positioner, "Proto", {}, {}},
        {"open relay box", LinkKind::relay, {}, {}, {}, false},
        {"closed relay box", LinkKind::relay, {}, {}, {}, true},
        {"original electronics", LinkKind::electronics, {}, Generation::originalDesign, {}},
        {"redesigned electronics", LinkKind::electronics, {}, Generation::redesign2016, {}},
    };
    const std::vector<std::pair<std::string, std::size_t>> places{
        {"before", 0}, {"inside", 1}, {"after", SIZE_MAX}};
    for (const LinkCase& link : links) {
        // On a stepped world: the lines' time passes with their bytes and
        // the links' waits, not with the machine's.
        LinkUnderTest under(link, std::make_shared<Simulators::SteppedWorldClock>());
        const std::size_t repliesBefore = under.peer().replyCount();
        const std::string answer = under.ask();
        const std::size_t replies = under.peer().replyCount() - repliesBefore;
        ASSERT_GT(replies, 0u) << link.name;
        for (const std::size_t reply : std::set<std::size_t>{0, replies / 2, replies - 1}) {
            for (const auto& [place, index] : places) {
                for (const std::uint8_t noise : {0x5A, 0xFF, 0x01, 0x00}) {
                    SCOPED_TRACE(link.name + ": noise " + std::to_string(noise) + " " + place + " reply " +
                                 std::to_string(reply) + " of " + std::to_string(replies));
                    for (std::size_t i = 0; i < reply; ++i) {
                        under.peer().queueReplyFault(ReplyFault::pass());
                    }
                    under.peer().queueReplyFault(ReplyFault::noise(index, {noise}));
                    try {
                        EXPECT_EQ(under.ask(), answer);
                    } catch (const DotfieldError&) {
                    }
                    under.peer().clearFaults();
                    // Only noise after a reply the question took may still
                    // be on its way; the rest was read or settled.
                    if (index == SIZE_MAX) {
                        under.awaitOwedBytes();
                    } else {
                        under.awaitOwedBytesSent();
                    }
                    // The line recovers. On a loaded machine a byte of the
                    // disturbed question can still be on its way during the
                    // next one, which may then refuse its reply (never
                    // misread it); the one after that answers.
                    bool recovered = false;
                    for (int attempt = 0; attempt < 2 && !recovered; ++attempt) {
                        try {
                            EXPECT_EQ(under.ask(), answer);
                            recovered = true;
                        } catch (const DotfieldError&) {
                        }
                    }
                    EXPECT_TRUE(recovered) << "no answer after the disturbed question";
                }
            }
        }
    }
}

} // namespace
} // namespace Dotfield::testing
