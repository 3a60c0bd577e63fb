// Arcs shorter than one or two 50 µm chords, printed through a document on the
// models that draw arcs as chains of lines, flat and on the tilted, turned and
// scaled placement: every arc is drawn to its end and the tip's track keeps to
// the true arc within a motor step and the half micron a chord may sag.

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Dotfield/tests/EndToEnd/ModelPrintingFixture.hpp"

namespace Dotfield::testing {
namespace {

std::string shortArcsSetupName(const ::testing::TestParamInfo<PrintSetup>& setup) {
    return setup.param.model + (setup.param.tilted ? "Tilted" : "Flat");
}

class ShortArcs : public ::testing::TestWithParam<PrintSetup> {};

TEST_P(ShortArcs, AreDrawnToTheirEndAlongTheArc) {
    ModelPrinting printing(GetParam());
    printing.connect();
    const auto drives =
        printing.print(std::filesystem::path(DOTFIELD_END_TO_END_FIXTURES) / "short-arcs.pattern");

    const std::vector<ExpectedShape> shapes =
        expectedShapes(*printing.document()->pattern(), printing.placement());
    ASSERT_EQ(shapes.size(), 5u);
    ASSERT_EQ(drives.size(), shapes.size());
    std::vector<std::vector<WorldPoint>> tracks;
    for (const auto& drive : drives) {
        tracks.push_back(drive.tipPath);
    }
    const std::vector<std::size_t> matched = matchTracks(shapes, tracks);
    // A motor step, the rounding of the target to the step, and the sag.
    const double tolerance = 1.5 * ModelPrinting::resolution(GetParam().model).step + 0.5;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ExpectedShape& shape = shapes[i];
        SCOPED_TRACE(::testing::Message() << "arc of radius " << shape.radius);
        ASSERT_EQ(shape.kind, ExpectedShape::Kind::arc);
        ASSERT_LT(matched[i], tracks.size());
        const std::vector<WorldPoint>& track = tracks[matched[i]];
        ASSERT_FALSE(track.empty());
        const WorldPoint& end = shape.points.back();
        EXPECT_LE(std::hypot(track.back().x - end.x, track.back().y - end.y), tolerance);
        const TrackFit fit = fitTrack(shape, track, ModelPrinting::featureWidth / 2.0);
        EXPECT_LE(fit.largestDeviation, tolerance);
        EXPECT_LE(fit.largestMiss, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(ChordModels, ShortArcs,
                         ::testing::Values(PrintSetup{"Desktop", 0.0, false},
                                           PrintSetup{"Desktop", 0.0, true}, PrintSetup{"Proto", 0.0, false},
                                           PrintSetup{"Proto", 0.0, true}),
                         shortArcsSetupName);

} // namespace
} // namespace Dotfield::testing
