// Every link of the instrument against the faults that make a reply answer
// the wrong question: a reply that comes after its exchange gave up, a reply
// longer than asked, and bytes nobody asked for. Whatever the fault, no
// question is answered with bytes of another one, and the question after it
// gets its own answer.

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/tests/SimulatedInstrument/LinkUnderTest.hpp"
#include "Dotfield/tests/Support/ConsoleCapture.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::ReplyFault;
using Generation = Simulators::SimulatedElectronics::Generation;

enum class Fault { late, long_, unprompted };

std::string faultName(Fault fault) {
    switch (fault) {
    case Fault::late:
        return "late reply";
    case Fault::long_:
        return "long reply";
    case Fault::unprompted:
        return "unprompted bytes";
    }
    return "";
}

TEST(ReplyFaultsOnEveryLink, NoReplyAnswersAnotherQuestion) {
    const ScopedMainThreadPump mainThread;
    const std::vector<LinkCase> links{
        {"IIa", LinkKind::positioner, "IIa", {}, {'4', '0', '0', '0', '\r'}},
        {"IIb", LinkKind::positioner, "IIb", {}, {'-', '2', '0', '0', '0', '0', '\r'}},
        {"Desktop", LinkKind::positioner, "Desktop", {}, {'2'}},
        {"Proto", LinkKind::positioner, "Proto", {}, {'2', '0', '0', '0', '0', '\r'}},
        {"relay box", LinkKind::relay, {}, {}, {0xFF, 0x01, 0x01}},
        {"original electronics", LinkKind::electronics, {}, Generation::originalDesign, {'g'}},
        {"redesigned electronics", LinkKind::electronics, {}, Generation::redesign2016, {'g'}},
    };
    for (const LinkCase& link : links) {
        LinkUnderTest under(link);
        const std::string answer = under.ask();
        for (const Fault fault : {Fault::late, Fault::long_, Fault::unprompted}) {
            SCOPED_TRACE(link.name + ", " + faultName(fault));
            // The faulted question: its own answer, or an error; never another one's.
            const auto faultedQuestion = [&] {
                try {
                    EXPECT_EQ(under.ask(), answer);
                } catch (const DotfieldError&) {
                }
            };
            switch (fault) {
            case Fault::late:
                // The replies come after every wait of the question (its
                // retries' too) is over: held by the peer until then, not
                // timed, so a loaded machine cannot let one arrive mid-question.
                under.peer().holdReplies();
                faultedQuestion();
                under.peer().releaseHeldReplies();
                under.awaitOwedBytes();
                break;
            case Fault::long_:
                under.peer().queueReplyFault(ReplyFault::lengthen(link.plausibleAnswer));
                faultedQuestion();
                under.awaitOwedBytes();
                break;
            case Fault::unprompted:
                under.peer().sendUnprompted(link.plausibleAnswer);
                under.awaitOwedBytes();
                break;
            }
            std::string next;
            const bool discarded = consoleShows([&] { next = under.ask(); }, "bytes that answer no question");
            EXPECT_EQ(next, answer);
            if (fault == Fault::unprompted) {
                EXPECT_TRUE(discarded) << "the log does not say the bytes were dropped";
            }
            EXPECT_EQ(bytesAvailableOnSerialPort(under.port()), 0u);
        }
    }
}

// A positioner's question is several exchanges: an axis each, or a byte per
// acknowledge. Here the peer answers each exchange only once the host has
// sent the next one, and the first answer is long: the rest of it comes after
// the next exchange has cleared the line, where that exchange's own answer
// belongs, and every later answer one exchange late. The question gets its
// own answer or fails; never one made of the stray bytes.
TEST(ReplyFaultsOnEveryLink, TheRestOfALongReplyCannotAnswerTheNextExchange) {
    const ScopedMainThreadPump mainThread;
    const std::vector<LinkCase> links{
        {"Desktop", LinkKind::positioner, "Desktop", {}, {'2'}},
        {"IIb", LinkKind::positioner, "IIb", {}, {'-', '2', '0', '0', '0', '0', '\r'}},
    };
    for (const LinkCase& link : links) {
        SCOPED_TRACE(link.name);
        LinkUnderTest under(link);
        const std::string answer = under.ask();
        under.peer().holdReplies();
        under.peer().queueReplyFault(ReplyFault::lengthenHeld(link.plausibleAnswer));
        auto faulted = std::async(std::launch::async, [&]() -> std::string {
            try {
                return under.ask();
            } catch (const DotfieldError&) {
                return "an error";
            }
        });
        // One reply goes out for each exchange the host starts: the answer
        // to the first at once, then the rest of it, then each later answer.
        std::size_t heard = under.peer().bytesFromHost().size();
        Testing::eventually([&] {
            const std::size_t received = under.peer().bytesFromHost().size();
            if (received > heard && under.peer().releaseNextReply()) {
                heard = received;
            }
            return faulted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        under.peer().releaseHeldReplies();
        const std::string faultedAnswer = faulted.get();
        if (faultedAnswer != "an error") {
            EXPECT_EQ(faultedAnswer, answer);
        }
        under.awaitOwedBytes();
        EXPECT_EQ(under.ask(), answer);
        EXPECT_EQ(bytesAvailableOnSerialPort(under.port()), 0u);
    }
}

} // namespace
} // namespace Dotfield::testing
