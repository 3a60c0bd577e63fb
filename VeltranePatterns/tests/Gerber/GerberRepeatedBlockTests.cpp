// A step and repeat's block is handed to the builder once with its copies,
// and each run of lines in it becomes one shape placed at every copy where
// its lines stand bit for bit. Random photoplots of repeated blocks (lines,
// flashes, arcs, regions; steps that bring a line's y to zero, which the
// placed sum gives as +0 where the moved and mirrored command gives -0; steps
// beyond the range of numbers) give the same items, box and counts as every
// copy made command by command, and the same pattern file, as read and in
// print order.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"
#include "VeltranePatterns/tests/Gerber/GerberTestSupport.hpp"
#include "VeltranePatterns/tests/Pattern/ExactItemText.hpp"

using namespace VeltranePatterns;

namespace {

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed | 1U) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

  private:
    std::uint64_t state_;
};

// A coordinate block in millionths of a millimetre.
std::string at(std::int64_t x, std::int64_t y, const char* operation) {
    return "X" + std::to_string(x) + "Y" + std::to_string(y) + operation + "*\n";
}

// A photoplot with commands before, between and after step and repeat
// blocks: runs of lines, flashes of discs, rectangles and obrounds, arcs and
// regions, in random order.
std::string repeatedPhotoplot(Random& random) {
    std::string out = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,1.0X0.5*%\n%ADD12O,1.0X0.4*%\n"
                      "%ADD13C,0.1*%\nG01*\n";
    const auto commands = [&](std::int64_t stepY, std::int64_t rows) {
        std::string block;
        const std::int64_t count = random.between(1, 12);
        for (std::int64_t c = 0; c < count; ++c) {
            // A y that a copy's row step brings to zero, or any.
            const auto y = [&] {
                return random.next() % 3 == 0 ? -stepY * random.between(0, rows)
                                              : random.between(-4, 4) * 1'000'000;
            };
            const auto x = [&] { return random.between(-4'000'000, 4'000'000); };
            switch (random.next() % 6) {
            case 0:
            case 1: {
                block += "D13*\n" + at(x(), y(), "D02");
                for (std::int64_t k = random.between(1, 5); k > 0; --k) {
                    block += at(x(), y(), "D01");
                }
                break;
            }
            case 2:
                block += "D" + std::to_string(random.between(10, 12)) + "*\n" + at(x(), y(), "D03");
                break;
            case 3: {
                const std::int64_t arcY = y();
                if (random.next() % 2 == 0) {
                    block += "D13*\n" + at(1'000'000, arcY, "D02") + "G75*\nG03X-1000000Y" +
                             std::to_string(arcY) + "I-1000000J0D01*\nG01*\n";
                    break;
                }
                // A quarter turn clockwise about a centre at any reach.
                const std::int64_t arcX = x();
                const std::int64_t reach = random.between(1, 3'000'000);
                block += "D13*\n" + at(arcX, arcY, "D02") + "G75*\nG02X" + std::to_string(arcX + reach) +
                         "Y" + std::to_string(arcY + reach) + "I" + std::to_string(reach) + "J0D01*\nG01*\n";
                break;
            }
            case 4:
                block +=
                    "G36*\n" + at(x(), y(), "D02") + at(x(), y(), "D01") + at(x(), y(), "D01") + "G37*\n";
                break;
            default:
                block += "D13*\n" + at(x(), 0, "D02") + at(x(), 0, "D01");
                break;
            }
        }
        return block;
    };
    out += commands(1'000'000, 1);
    for (std::int64_t block = random.between(1, 2); block > 0; --block) {
        const std::int64_t columns = random.between(1, 4);
        const std::int64_t rows = random.between(1, 4);
        // Steps in whole millimetres (rows meet lines at y = 0), in any
        // millionth, or beyond the range of numbers after a row or two.
        const std::int64_t stepY = random.between(-3, 3) * 1'000'000;
        std::string stepText = std::to_string(stepY / 1'000'000) + ".0";
        if (random.next() % 4 == 0) {
            stepText = "0.000" + std::to_string(random.between(100, 999));
        } else if (random.next() % 8 == 0) {
            stepText = "1" + std::string(307, '0') + ".0";
        }
        out += "%SRX" + std::to_string(columns) + "Y" + std::to_string(rows) + "I" +
               std::to_string(random.between(-5, 5)) + "." + std::to_string(random.between(0, 9)) + "J" +
               stepText + "*%\n";
        out += commands(stepY, rows - 1);
        out += "%SR*%\n";
        out += commands(1'000'000, 1);
    }
    return out + "M02*\n";
}

// The file's items made as the import makes them, with the repeated blocks
// handed over whole or copy by copy.
std::unique_ptr<GerberPatternBuilder> built(const std::filesystem::path& path, bool blocksWhole) {
    auto builder = std::make_unique<GerberPatternBuilder>();
    auto parser = GerberParser::open(path);
    parser->lengthUnitChangedCallback = [&builder](Zovudidova::DistanceUnit unit) {
        builder->lengthUnitChanged(unit);
    };
    parser->drawingCommandCallback = [&builder](GerberDrawingCommand&& command) {
        builder->addDrawingCommand(std::move(command));
    };
    if (blocksWhole) {
        parser->repeatedBlockCallback = [&builder](const GerberRepeatedBlock& block) {
            builder->addRepeatedBlock(block);
        };
    }
    parser->parse();
    builder->finish();
    return builder;
}

// The pattern the import makes of the builder's items.
std::shared_ptr<Pattern> patternOf(GerberPatternBuilder& builder) {
    const Limits limits = builder.limits();
    std::vector<SolutionLayer> layers;
    layers.emplace_back(builder.takeItems(), gerberLayerName);
    return std::make_shared<Pattern>(builder.lengthUnit(), 1.0, 1.0, 50.0, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, true, false, false, std::move(layers),
                                     Pattern::Triple{limits.minX, limits.minY, limits.minZ},
                                     Pattern::Triple{limits.maxX, limits.maxY, limits.maxZ});
}

} // namespace

TEST(GerberRepeatedBlock, PlacedLinesAndArcsAreTheItemsMadeCopyByCopy) {
    const std::uint64_t seed = 0x5eed'0100'2026ULL;
    Random random(seed);
    std::size_t placedLines = 0;
    std::size_t placedArcs = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const auto path = GerberTestSupport::writeFile("repeated-block.gbr", repeatedPhotoplot(random));
        const auto copyByCopy = built(path, false);
        const auto whole = built(path, true);
        const PatternItemList& expected = copyByCopy->items();
        const PatternItemList& items = whole->items();
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(ExactItemText::exact(items[i]), ExactItemText::exact(expected[i])) << "item " << i;
            const auto placed = items.placedPart(i);
            placedLines += placed && items.kind(i) == PatternItemKind::line ? 1 : 0;
            placedArcs += placed && items.kind(i) == PatternItemKind::arc ? 1 : 0;
        }
        EXPECT_EQ(ExactItemText::exact(whole->limits()), ExactItemText::exact(copyByCopy->limits()));
        EXPECT_EQ(whole->commandsBeyondRange(), copyByCopy->commandsBeyondRange());
        EXPECT_EQ(whole->outlinesWithoutArea(), copyByCopy->outlinesWithoutArea());
        EXPECT_EQ(whole->refusedRegions(), copyByCopy->refusedRegions());

        const auto pattern = patternOf(*whole);
        const auto reference = patternOf(*copyByCopy);
        ASSERT_EQ(pattern->dataForXMLRepresentation(1.0, std::nullopt, {}),
                  reference->dataForXMLRepresentation(1.0, std::nullopt, {}));
        ASSERT_EQ(pattern->optimizedForPrinting()->dataForXMLRepresentation(1.0, std::nullopt, {}),
                  reference->optimizedForPrinting()->dataForXMLRepresentation(1.0, std::nullopt, {}));
    }
    // The runs of lines and arcs were placed, not made, nearly everywhere.
    EXPECT_GT(placedLines, 1000U);
    EXPECT_GT(placedArcs, 200U);
}

TEST(GerberRepeatedBlock, ImportHoldsARepeatedBlocksLinesOnceAndWritesWhatCopiesWrite) {
    std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\n%ADD11C,0.5*%\n%SRX30Y20I3.0J-2.5*%\nD10*\n";
    for (int k = 0; k < 5; ++k) {
        text += at(k * 300'000, 0, "D02") + at(k * 300'000 + 200'000, 250'000, "D01") +
                at(k * 300'000 + 200'000, -250'000, "D01");
    }
    text += "D11*\n" + at(100'000, 100'000, "D03") + "%SR*%\nM02*\n";
    const auto path = GerberTestSupport::writeFile("repeated-tracks.gbr", text);
    const ImportedPattern imported = importGerberFile(path);
    ASSERT_NE(imported.pattern, nullptr);
    const PatternItemList& items = imported.pattern->solutionLayers().front().patternItems();
    ASSERT_EQ(items.size(), 30U * 20U * 11U);
    // Every item is placed but the lines of the first row: its offset's y is
    // 0 times -2.5, -0, and a line's y of 0 moved by it and mirrored is -0,
    // where the part's -0 placed at +0 would be +0. They are made whole.
    std::size_t whole = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items.placedPart(i)) {
            ++whole;
            EXPECT_EQ(items.kind(i), PatternItemKind::line);
            EXPECT_LT(i, 30U * 11U) << "item " << i;
        }
    }
    EXPECT_EQ(whole, 30U * 10U);
    const auto copyByCopy = built(path, false);
    const auto reference = patternOf(*copyByCopy);
    EXPECT_EQ(imported.pattern->dataForXMLRepresentation(1.0, std::nullopt, {}),
              reference->dataForXMLRepresentation(1.0, std::nullopt, {}));
    EXPECT_EQ(imported.pattern->optimizedForPrinting()->dataForXMLRepresentation(1.0, std::nullopt, {}),
              reference->optimizedForPrinting()->dataForXMLRepresentation(1.0, std::nullopt, {}));
}
