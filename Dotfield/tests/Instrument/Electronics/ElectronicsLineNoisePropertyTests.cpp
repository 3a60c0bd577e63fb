// Line noise on the electronics' link, in both generations: thousands of
// questions drawn at random (status readings, including the original
// electronics' 1300-byte one, measurements, sweeps and the set commands),
// many of them with 1 to 3 noise bytes at random offsets of a random reply,
// and lone noise bytes between questions. Whatever the noise, what the host
// believes is the simulated electronics' true state, or the question fails
// with an error; it is never another value.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Electronics/ElectronicsExchange.hpp"
#include "Dotfield/Instrument/Electronics/FrequencyRegister.hpp"
#include "Dotfield/Instrument/Electronics/ImpedanceMeasurementCommands.hpp"
#include "Dotfield/Instrument/Electronics/RedesignedImpedanceMeasurement.hpp"
#include "Dotfield/Instrument/Electronics/VoltageCommand.hpp"
#include "Dotfield/Instrument/Electronics/WaveformGenerator.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/tests/Support/LineNoiseDraws.hpp"
#include "Dotfield/tests/Support/SimulatedElectronicsFixture.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield::testing {
namespace {

using Generation = Simulators::SimulatedElectronics::Generation;
using Zovudidova::kilohertz;

// One question of the host: the replies it takes (their sizes, in order),
// what the host believes after asking it, and the electronics' true state
// that belief must match.
struct Question {
    std::string name;
    std::vector<std::size_t> replySizes;
    std::function<std::string()> believe;
    std::function<std::string()> truth;
};

std::string magnitudes(const std::vector<double>& values) {
    std::string text;
    for (const double value : values) {
        text += Zovudidova::formatDouble(value) + " ";
    }
    return text;
}

class ElectronicsLineNoise : public SimulatedElectronicsFixture,
                             public ::testing::WithParamInterface<Generation> {
  protected:
    // The lines run on a stepped world's time, which the link's waits move
    // on while its line is idle: neither the bytes nor the waits cost time
    // of the machine's, and a loaded machine changes nothing the test sees.
    ElectronicsLineNoise()
        : SimulatedElectronicsFixture(GetParam(), std::make_shared<Simulators::SteppedWorldClock>()) {}

    template <typename Work> auto onQueue(Work&& work) { return performOnQueueSync(work, *object); }

    void SetUp() override {
        SimulatedElectronicsFixture::SetUp();
        instrument->letIdleLinksMoveTheWorld();
        reopenPort(shortTiming());
        object = std::make_shared<Electronics>(store);
        object->setSerialPort(port);
        object->setHardwareGeneration(original() ? ElectronicsHardwareGeneration::originalDesign
                                                 : ElectronicsHardwareGeneration::redesign2016);
        onQueue([&] { object->initializeStatusCheck(points); });
    }

    void TearDown() override {
        object.reset();
        SimulatedElectronicsFixture::TearDown();
    }

    bool original() const { return GetParam() == Generation::originalDesign; }

    // A reading, with what it reads on a quiet line as its truth.
    Question reading(std::string name, std::vector<std::size_t> replySizes,
                     std::function<std::string()> read) {
        const std::string truth = read();
        return {std::move(name), std::move(replySizes), std::move(read), [truth] { return truth; }};
    }

    std::vector<Question> questions() {
        std::vector<Question> asked;
        asked.push_back(
            reading("status reading", {original() ? 1300u : 30u}, [this] { return statusReading(); }));
        if (original()) {
            for (const double kHz : {250.0, 400.0, 550.0}) {
                asked.push_back(reading("measurement", {1, 1, 260}, [this, kHz] {
                    return magnitudes({onQueue(
                        [&] { return measureImpedanceAtFrequency(kilohertz(kHz), 3, *port).magnitude; })});
                }));
            }
        } else {
            asked.push_back(reading("sweep", std::vector<std::size_t>(401, 6), [this] {
                const auto sweep = onQueue([&] {
                    return performImpedanceScanPV(*port,
                                                  [](const Zovudidova::Frequency&, double) { return true; });
                });
                std::vector<double> values;
                for (const auto& point : sweep) {
                    values.push_back(point.magnitude);
                }
                return magnitudes(values);
            }));
        }
        const auto generation = object->hardwareGeneration();
        asked.push_back({"frequency",
                         {1},
                         [this, generation] {
                             const auto frequency =
                                 kilohertz(200.0 + static_cast<double>(draws->below(4001)) / 10.0);
                             onQueue([&] { setImpedanceMeasurementFrequency(frequency, *port, generation); });
                             return std::to_string(frequencyRegisterWord(frequency, generation));
                         },
                         [this] { return std::to_string(electronics->state().frequencyWord); }});
        asked.push_back({"voltage",
                         {1},
                         [this] {
                             const double volts = static_cast<double>(draws->below(201)) / 10.0;
                             onQueue([&] { setVoltage(volts, *port); });
                             return std::to_string(voltageCode(volts));
                         },
                         [this] { return std::to_string(electronics->voltageCode()); }});
        asked.push_back(
            {"relay",
             {1},
             [this] {
                 const bool generator = draws->chance(0.5);
                 onQueue([&] {
                     setElectronicsRelayState(generator ? ElectronicsRelayState::waveformGeneratorState
                                                        : ElectronicsRelayState::electronicsState,
                                              *port);
                 });
                 return std::string(generator ? "generator" : "electronics");
             },
             [this] {
                 return std::string(electronics->relay() ==
                                            Simulators::SimulatedElectronics::RelayPosition::waveformGenerator
                                        ? "generator"
                                        : "electronics");
             }});
        return asked;
    }

    // The bytes of the electronics' own replies: their echoes and every byte
    // of a status reading as it comes on a quiet line.
    std::vector<std::uint8_t> dataLikeBytes() {
        std::vector<std::uint8_t> bytes{'g', 'i', 'w', 'F', 'd', 'S', '\r', '\n'};
        const auto status = onQueue([&] {
            writeElectronicsCommand({original() ? std::uint8_t{'s'} : std::uint8_t{'P'}}, *port);
            return readElectronicsReply(original() ? 1300 : 30, *port);
        });
        bytes.insert(bytes.end(), status.begin(), status.end());
        return bytes;
    }

    std::string statusReading() {
        const DispenserStatusReading status = onQueue([&] { return object->readStatus(); });
        std::vector<double> values;
        for (const Impedance& impedance : status) {
            values.push_back(impedance.magnitude);
        }
        return magnitudes(values);
    }

    const DispenserStatusPoints points{{
        {kilohertz(399.2), 3},
        {kilohertz(449.1), 1},
        {kilohertz(208.8), 0},
        {kilohertz(548.9), 4},
        {kilohertz(489.9), 4},
    }};
    std::shared_ptr<UserDefaults> store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    std::shared_ptr<Electronics> object;
    std::unique_ptr<Testing::LineNoiseDraws> draws;
};

TEST_P(ElectronicsLineNoise, NoReadingEverDiffersFromTheElectronicsState) {
    draws = std::make_unique<Testing::LineNoiseDraws>(original() ? 81u : 2016u, dataLikeBytes());
    const std::vector<Question> asked = questions();
    constexpr int questionCount = 1500;
    int answered = 0;
    int refused = 0;
    bool previousDisturbed = false;
    for (int q = 0; q < questionCount; ++q) {
        const Question& question = asked[draws->below(asked.size())];
        // Two in five questions carry noise in one of their replies.
        const bool disturbed = draws->chance(0.4);
        if (disturbed) {
            const std::size_t reply = draws->below(question.replySizes.size());
            for (std::size_t i = 0; i < reply; ++i) {
                electronics->queueReplyFault(Simulators::ReplyFault::pass());
            }
            electronics->queueReplyFault(draws->replyNoise(question.replySizes[reply]));
        }
        SCOPED_TRACE("question " + std::to_string(q) + ": " + question.name +
                     (disturbed ? ", disturbed" : ""));
        try {
            const std::string believed = question.believe();
            ++answered;
            ASSERT_EQ(believed, question.truth());
        } catch (const DotfieldError&) {
            ++refused;
            // A question on a quiet line after another one on a quiet line
            // has its answer.
            EXPECT_TRUE(disturbed || previousDisturbed) << "refused on a quiet line";
        }
        electronics->clearFaults();
        previousDisturbed = disturbed;
        // A lone byte between questions, now and then.
        if (draws->chance(0.1)) {
            electronics->sendUnprompted({draws->byte()});
            previousDisturbed = true;
        }
    }
    EXPECT_GT(answered, questionCount / 2);
    RecordProperty("answered", answered);
    RecordProperty("refused", refused);
}

// The cases found by hand: a noise byte before the redesign's 30-byte status
// reply (read as a first magnitude of 6,261.4 for a true 400.39), before the
// original electronics' 1300-byte reply (988.25 for 400.4), and a 00 at its
// byte 1299 (395.49 for 395.25). Each reply is refused, and the next reading
// is the true one.
TEST_P(ElectronicsLineNoise, TheQuotedShiftedRepliesAreRefused) {
    const std::string truth = statusReading();
    const struct {
        Generation generation;
        std::size_t offset;
        std::uint8_t noise;
    } cases[]{
        {Generation::redesign2016, 0, 0x00},      {Generation::redesign2016, 0, 0x06},
        {Generation::redesign2016, 0, 0x31},      {Generation::redesign2016, 0, 0xFF},
        {Generation::redesign2016, 29, 0x00},     {Generation::originalDesign, 0, 0x00},
        {Generation::originalDesign, 0, 0x7F},    {Generation::originalDesign, 0, 0x80},
        {Generation::originalDesign, 1299, 0x00}, {Generation::originalDesign, 1299, 0x7B},
    };
    for (const auto& c : cases) {
        if (c.generation != GetParam()) {
            continue;
        }
        SCOPED_TRACE("noise " + std::to_string(c.noise) + " at " + std::to_string(c.offset));
        electronics->queueReplyFault(Simulators::ReplyFault::noise(c.offset, {c.noise}));
        EXPECT_THROW(statusReading(), CommunicationsError);
        electronics->clearFaults();
        EXPECT_EQ(statusReading(), truth);
    }
}

std::string generationName(const ::testing::TestParamInfo<Generation>& generation) {
    return generation.param == Generation::originalDesign ? "OriginalDesign" : "Redesign2016";
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, ElectronicsLineNoise,
                         ::testing::Values(Generation::originalDesign, Generation::redesign2016),
                         generationName);

} // namespace
} // namespace Dotfield::testing
