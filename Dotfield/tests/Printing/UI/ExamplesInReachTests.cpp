// The files of examples/ opened on each positioner model of the simulated
// instrument where it stands when the program starts (homed, at its home
// switches): every example lies wholly inside the travel, by the preview's
// own reach check (no red zone) and by the check before a print. Each
// preview is grabbed as screenshots/example-<file>-<model>.png.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Printing/Document/PatternDocument.hpp"
#include "Dotfield/Printing/Document/PatternFileTypes.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Printing/UI/IIbInstrumentFixture.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SimulatedInstrumentBuilder.hpp"

namespace {

namespace fs = std::filesystem;
using Dotfield::PatternDocument;
using Dotfield::PatternDocumentWindow;

std::vector<fs::path> exampleFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DOTFIELD_EXAMPLES_DIR)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ExamplesInReach, EveryExampleOpensWhollyInReachOfEveryModelWhereItStarts) {
    const auto files = exampleFiles();
    ASSERT_GE(files.size(), 3u);
    const Dotfield::ScopedMainThreadPump mainThread;
    for (const auto& model : Simulators::SimulatedDropwright::applicationModels()) {
        SCOPED_TRACE(model);
        // As the program's simulated instrument: homed at the home switches.
        auto instrument = Dotfield::Testing::SimulatedInstrumentBuilder(model).build();
        const auto store = std::make_shared<Dotfield::UserDefaults>(Dotfield::UserDefaults::CustomDictionary{});
        const auto robot = Dotfield::Testing::makeRobotModel(model, store);
        Dotfield::initializeConnectionToRobot(*robot, instrument->opener());
        const auto start = robot->currentCoordinate();

        for (const auto& file : files) {
            SCOPED_TRACE(file.filename().string());
            const auto typeName = Dotfield::patternTypeNameForFile(file);
            ASSERT_TRUE(typeName.has_value());
            auto document = std::make_shared<PatternDocument>();
            document->readFromFile(file, *typeName);
            document->setRobot(robot);
            PatternDocumentWindow window(document);
            window.resize(900, 560);
            window.show();
            QApplication::processEvents();

            const auto& preview = window.preview();
            ASSERT_TRUE(preview.startingLocation().has_value());
            const auto out = preview.outOfReach();
            EXPECT_FALSE(out.any()) << "from (" << start.x << ", " << start.y << ") µm: beyond the greatest X "
                                    << out.beyondMaximumX << ", below the least X " << out.belowMinimumX
                                    << ", below the least Y " << out.belowMinimumY << ", beyond the greatest Y "
                                    << out.beyondMaximumY;
            EXPECT_FALSE(document->patternExceedsRobotLimits(start.x, start.y));
            PrintControlTests::grabToPNG(window.preview(), "example-" + file.stem().string() + "-" + model);
        }
        robot->disconnectFromSerialPort();
        instrument->closePorts();
    }
}

} // namespace
