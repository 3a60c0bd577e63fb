#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace VeltranePatterns;
using Zovudidova::degrees;
using Zovudidova::milliseconds;

namespace {

std::filesystem::path fixture(const char* name) {
    return std::filesystem::path(PATTERN_XML_FIXTURE_DIR) / name;
}

std::shared_ptr<Pattern> readText(const std::string& rootChildren) {
    return patternFromXMLData("<?xml version=\"1.0\"?><pattern>" + rootChildren + "</pattern>");
}

std::vector<PatternItemKind> kindsOf(const SolutionLayer& layer) {
    std::vector<PatternItemKind> kinds;
    for (const PatternItemPtr& item : layer.patternItems()) {
        kinds.push_back(item->kind());
    }
    return kinds;
}

} // namespace

TEST(PatternXMLReader, FixtureWithSettingsLayersAndEveryRule) {
    const ImportedPattern read = readPatternXMLFile(fixture("settings-and-layers.xml"));
    const std::shared_ptr<Pattern>& pattern = read.pattern;
    ASSERT_TRUE(pattern);
    // What could not be read is told by kind and line; the capitalised Point
    // is not an item element and is passed over like any unknown element.
    EXPECT_EQ(read.notes,
              (std::vector<std::string>{
                  "4 items of \u201Csettings-and-layers.xml\u201D could not be read and were left out:",
                  "line: no <y2> (line 14)",
                  "pause: the element is empty (2 times, first on line 17)",
                  "polygon: a vertex has no <x> (line 35)",
                  "<xmultiplier> is not a finite number, so the multiplier 1.0 is used (line 4)",
                  "<gridspacing> is not a finite number, so the pattern has no grid spacing (line 7)",
              }));
    EXPECT_EQ(pattern->lengthUnit(), Zovudidova::DistanceUnit::microns);
    EXPECT_EQ(pattern->xScaleFactor(), 1.0) << "the last occurrence wins, also when it does not convert";
    EXPECT_EQ(pattern->yScaleFactor(), 1.5);
    EXPECT_EQ(pattern->featureWidth(), 30.0);
    EXPECT_FALSE(pattern->gridSpacing()) << "\" 20\" does not convert";
    EXPECT_EQ(pattern->canvasWidth(), 1000.0);
    EXPECT_FALSE(pattern->canvasHeight());
    EXPECT_FALSE(pattern->canvasUpperLeft());
    EXPECT_TRUE(pattern->continuous()) << "a flag is its element's presence";
    EXPECT_TRUE(pattern->stayAtEndOfPatternWhenDone());
    EXPECT_FALSE(pattern->useSprayingInsteadOfDispensing());

    // The declared layer comes first, empty; then the layers in the order of
    // the first item naming them.
    ASSERT_EQ(pattern->solutionLayers().size(), 3u);
    EXPECT_EQ(pattern->solutionLayers()[0].solutionName(), "Declared");
    EXPECT_TRUE(pattern->solutionLayers()[0].patternItems().empty());
    const std::vector<SolutionLayer> layers(pattern->solutionLayers().begin() + 1,
                                            pattern->solutionLayers().end());
    EXPECT_EQ(layers[0].solutionName(), "B");
    EXPECT_EQ(layers[1].solutionName(), "A");
    // The line without y2, the capitalised Point, the pauses without child
    // nodes (white space does not count) and the polygon with a vertex
    // without x are left out.
    EXPECT_EQ(kindsOf(layers[0]),
              (std::vector<PatternItemKind>{PatternItemKind::line, PatternItemKind::pause,
                                            PatternItemKind::arc, PatternItemKind::fill}));
    EXPECT_EQ(kindsOf(layers[1]),
              (std::vector<PatternItemKind>{PatternItemKind::point, PatternItemKind::polygon,
                                            PatternItemKind::polygon}));

    const auto point = patternItemAs<Point>(layers[1].patternItems()[0]);
    EXPECT_EQ(point->location(), (Coordinate{150, 20, 5}));
    EXPECT_EQ(point->duration(), milliseconds(250));
    EXPECT_FALSE(point->velocity());

    EXPECT_EQ(patternItemAs<PatternPause>(layers[0].patternItems()[1])->duration(), 0.0);

    const auto arc = patternItemAs<Arc>(layers[0].patternItems()[2]);
    EXPECT_EQ(arc->direction(), RotationalDirection::clockwise) << "the later direction flag wins";
    EXPECT_EQ(arc->centerPoint(), (Coordinate{1, 2, 0}));
    EXPECT_EQ(arc->endAngle().unit(), Zovudidova::AngleUnit::degrees);
    EXPECT_EQ(arc->endAngle(), degrees(90));

    const auto fill = patternItemAs<Fill>(layers[0].patternItems()[3]);
    EXPECT_EQ(fill->dimensions(), (FillDimensions{-100, 50, 3}));
    EXPECT_EQ(fill->fillType(), Fill::FillType::horizontal);
    EXPECT_TRUE(fill->surfaceSensing());

    const auto first = patternItemAs<Polygon>(layers[1].patternItems()[1]);
    const auto second = patternItemAs<Polygon>(layers[1].patternItems()[2]);
    EXPECT_EQ(first->points(), (std::vector<Coordinate>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(second->points(), (std::vector<Coordinate>{{1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}}));
    for (const auto& polygon : {first, second}) {
        EXPECT_TRUE(polygon->surfaceSensing());
        EXPECT_EQ(polygon->velocity(), 4.0);
    }

    // The pause's zero limits count: the minimum z is 0, although the point is at 5.
    EXPECT_EQ(pattern->minimumLimits(), (Pattern::Triple{-100, -8, 0}));
    EXPECT_EQ(pattern->maximumLimits(), (Pattern::Triple{150, 50, 5}));
}

TEST(PatternXMLReader, DefaultsAndUndeclaredLayers) {
    const std::shared_ptr<Pattern> empty = readText("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->xScaleFactor(), 1.0);
    EXPECT_EQ(empty->yScaleFactor(), 1.0);
    EXPECT_EQ(empty->featureWidth(), 50.0);
    EXPECT_FALSE(empty->gridSpacing()) << "a grid spacing the file does not give stays absent";
    EXPECT_FALSE(empty->canvasWidth());
    EXPECT_FALSE(empty->continuous());
    EXPECT_TRUE(empty->solutionLayers().empty());
    EXPECT_EQ(empty->minimumLimits(), Pattern::Triple{});
    EXPECT_EQ(empty->maximumLimits(), Pattern::Triple{});

    // A declared layer that no item names is kept, empty, in its place;
    // items without a solution share the empty name.
    const std::shared_ptr<Pattern> undeclared =
        readText("<solutionlayer><solutionname>X</solutionname></solutionlayer>"
                 "<point><x>1</x><y>1</y></point><pause><!-- -->5</pause><gridspacing>abc</gridspacing>");
    ASSERT_EQ(undeclared->solutionLayers().size(), 2u);
    EXPECT_EQ(undeclared->solutionLayers()[0].solutionName(), "X");
    EXPECT_TRUE(undeclared->solutionLayers()[0].patternItems().empty());
    EXPECT_EQ(undeclared->solutionLayers()[1].solutionName(), "");
    EXPECT_EQ(undeclared->solutionLayers()[1].patternItems().size(), 2u);
    EXPECT_FALSE(undeclared->gridSpacing());

    // A pause's limits are all zero, and they count.
    const std::shared_ptr<Pattern> paused =
        readText("<line><x>100</x><y>5</y><x2>200</x2><y2>7</y2><z>3</z><z2>4</z2></line><pause><duration>2</"
                 "duration></pause>");
    EXPECT_EQ(paused->minimumLimits(), Pattern::Triple{});
    EXPECT_EQ(paused->maximumLimits(), (Pattern::Triple{200, 7, 4}));

    // Names are kept as written, white space included.
    const std::shared_ptr<Pattern> spaced =
        readText("<point><x>1</x><y>1</y><solution> A </solution></point>");
    EXPECT_EQ(spaced->solutionLayers()[0].solutionName(), " A ");
}

TEST(PatternXMLReader, NoPatternForUnreadableOrMalformedFiles) {
    EXPECT_FALSE(patternFromXMLFile(fixture("does-not-exist.xml")));
    EXPECT_FALSE(patternFromXMLFile(fixture(".")));
    EXPECT_FALSE(patternFromXMLData(""));
    EXPECT_FALSE(patternFromXMLData("<pattern><point></pattern>"));
    EXPECT_FALSE(patternFromXMLData("<?xml version=\"1.0\"?>"));
    EXPECT_FALSE(patternFromXMLData(std::string("\0\1\2\3", 4)));
    // Items before a fault are not enough: the document as a whole must be well-formed.
    EXPECT_FALSE(patternFromXMLData("<pattern><point><x>1</x><y>1</y></point><line>"));
    EXPECT_FALSE(patternFromXMLData("<pattern><point><x>1</x><y>1</y></point></pattern><more/>"));
    EXPECT_TRUE(patternFromXMLData("<anything/>"));
    EXPECT_TRUE(patternFromXMLData("<?xml version=\"1.0\"?><!-- c --><pattern/><!-- after -->"));
}

// Bytes that do not convert from the declared encoding are reported by libxml2
// outside the parser's own error channel; reading still prints nothing.
TEST(PatternXMLReader, BadFilesPrintNothing) {
    const std::string badEncoding =
        "<?xml version=\"1.0\" encoding=\"utf-7\"?>\n<pattern>\n<\x9dmul/></pattern>";
    for (const std::string& bytes : {badEncoding, std::string("<pattern><point></pattern>")}) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(patternFromXMLData(bytes));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(PatternXMLReader, EntitiesAreNeitherExpandedNorLoaded) {
    const std::shared_ptr<Pattern> laughs = patternFromXMLFile(fixture("billion-laughs.xml"));
    if (laughs) {
        for (const SolutionLayer& layer : laughs->solutionLayers()) {
            EXPECT_LT(layer.solutionName().size(), 1000u);
            for (const PatternItemPtr& item : layer.patternItems()) {
                EXPECT_EQ(item->kind(), PatternItemKind::point)
                    << "the line's x2 is an entity and stays empty";
            }
        }
    }

    const std::shared_ptr<Pattern> external = patternFromXMLFile(fixture("external-entity.xml"));
    ASSERT_TRUE(external);
    ASSERT_EQ(external->solutionLayers().size(), 1u);
    EXPECT_EQ(external->solutionLayers()[0].solutionName(), "");
    EXPECT_EQ(external->solutionLayers()[0].patternItems().size(), 2u);
}

TEST(PatternXMLReader, ItemsWithNonFiniteNumbersAreLeftOutAndTold) {
    const ImportedPattern read = readPatternXMLData("<?xml version=\"1.0\"?>\n<pattern>\n"
                                                    "<line><x>nan</x><y>5</y><x2>10</x2><y2>7</y2></line>\n"
                                                    "<point><x>-3</x><y>nan</y></point>\n"
                                                    "<point><x>inf</x><y>1</y></point>\n"
                                                    "<point><x>4</x><y>1</y></point>\n"
                                                    // Finite corners whose distance is not.
                                                    "<horizfill><x>-1e308</x><y>0</y><x2>1e308</x2><y2>1</y2>"
                                                    "</horizfill>\n"
                                                    "<vertfill><x>0</x><y>0</y><z>1e308</z><x2>1</x2><y2>1</y2>"
                                                    "<z2>-1e308</z2></vertfill>\n"
                                                    "</pattern>");
    ASSERT_TRUE(read.pattern);
    ASSERT_EQ(read.pattern->solutionLayers()[0].patternItems().size(), 1u);
    EXPECT_EQ(read.pattern->minimumLimits(), (Pattern::Triple{4, 1, 0}));
    EXPECT_EQ(read.pattern->maximumLimits(), (Pattern::Triple{4, 1, 0}));
    EXPECT_EQ(read.notes, (std::vector<std::string>{
                              "5 items could not be read and were left out:",
                              "line: <x> is not a finite number (line 3)",
                              "point: <y> is not a finite number (line 4)",
                              "point: <x> is not a finite number (line 5)",
                              "horizfill: its width is not a finite number (line 7)",
                              "vertfill: its depth is not a finite number (line 8)",
                          }));
}

// A droplet holds the print, with the dispenser driven, for its whole
// duration: one far longer than any droplet would never end. Such a point is
// left out and told; up to the longest droplet, points read as written.
TEST(PatternXMLReader, PointsDispensingLongerThanAnyDropletAreLeftOutAndTold) {
    struct Case {
        const char* duration;
        bool kept;
    };
    const Case cases[] = {{"0", true}, {"250", true}, {"1000000", true}, {"1000000.5", false}, {"1e300", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const ImportedPattern read = readPatternXMLData(std::string("<?xml version=\"1.0\"?>\n<pattern>\n"
                                                                    "<point><x>4</x><y>1</y><duration>") +
                                                        c.duration +
                                                        "</duration></point>\n"
                                                        "<line><x>0</x><y>0</y><x2>1</x2><y2>0</y2></line>\n"
                                                        "</pattern>");
        ASSERT_TRUE(read.pattern);
        const auto& items = read.pattern->solutionLayers().at(0).patternItems();
        if (c.kept) {
            ASSERT_EQ(items.size(), 2u);
            const auto point = patternItemAs<Point>(items.front());
            ASSERT_TRUE(point);
            EXPECT_EQ(point->duration().value(Zovudidova::TimeUnit::milliseconds), std::stod(c.duration));
            EXPECT_TRUE(read.notes.empty());
        } else {
            EXPECT_EQ(kindsOf(read.pattern->solutionLayers().at(0)), std::vector<PatternItemKind>{PatternItemKind::line});
            EXPECT_EQ(read.notes, (std::vector<std::string>{
                                      "1 item could not be read and was left out:",
                                      "point: <duration> is longer than the longest droplet, 1000000 ms (line 3)",
                                  }));
        }
    }
}

// Lines past 65535, where libxml2 keeps an element's line only through its
// text, are told as they are.
TEST(PatternXMLReader, LeftOutItemsFarDownALongFileAreToldByTheirLine) {
    std::string bytes = "<pattern>";
    bytes.append(70000, '\n');
    bytes += "<point>\n  <x>1</x>\n\n  <y>-</y>\n</point>\n<line><x>1</x></line>\n</pattern>";
    EXPECT_EQ(readPatternXMLData(bytes).notes, (std::vector<std::string>{
                                                   "2 items could not be read and were left out:",
                                                   "point: <y> is not a finite number (line 70001)",
                                                   "line: no <y> (line 70006)",
                                               }));
}

// Fills, polygons and arc fills are printed in passes half a feature width
// apart, and a spot of a reload counts a feature width: a negative width
// leaves fills and polygons without a path while the preview shows them, and
// the document window cannot show it. Such a width is told and replaced; a
// width of zero, which the window takes and the writer writes, reads back.
TEST(PatternXMLReader, ANegativeFeatureWidthIsToldAndReplaced) {
    struct Case {
        const char* featureWidth;
        double read;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases{
        {"12.5", 12.5, {}},
        {"0", 0.0, {}},
        {"-20", 50.0, {"<featurewidth> is negative, so the feature width 50.0 is used (line 3)"}},
        {"-1e-300", 50.0, {"<featurewidth> is negative, so the feature width 50.0 is used (line 3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.featureWidth);
        const ImportedPattern read =
            readPatternXMLData(std::string("<?xml version=\"1.0\"?>\n<pattern>\n<featurewidth>") + c.featureWidth +
                               "</featurewidth>\n<point><x>4</x><y>1</y></point>\n</pattern>");
        ASSERT_TRUE(read.pattern);
        EXPECT_EQ(read.pattern->featureWidth(), c.read);
        EXPECT_EQ(read.notes, c.notes);
    }
}

// Each row damages one value of the shipped example, as a hand edit or a
// damaged disc would: the item holding it is left out whole and told, or the
// setting takes its default and is told; nothing else of the file changes.
TEST(PatternXMLReader, TheShippedExampleDamagedOneValueAtATime) {
    std::ifstream stream(std::filesystem::path(PATTERN_EXAMPLES_DIR) / "two-solutions.pattern",
                         std::ios::binary);
    const std::string example{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    const std::string heading =
        "1 item of \u201Ctwo-solutions.pattern\u201D could not be read and was left out:";
    struct Row {
        std::string original, damaged;
        std::size_t items;
        std::vector<std::string> notes;
    };
    const std::vector<Row> rows{
        {"<x>300</x>", "<x>abc</x>", 9, {heading, "point: <x> is not a finite number (line 19)"}},
        {"<x2>800</x2>", "", 9, {heading, "line: no <x2> (line 25)"}},
        {"<radius>300</radius>",
         "<radius>3OO</radius>",
         9,
         {heading, "arc: <radius> is not a finite number (line 32)"}},
        {"<duration>0.5</duration>",
         "<duration>0,5</duration>",
         9,
         {heading, "pause: <duration> is not a finite number (line 41)"}},
        {"<y>800</y>", "<y>inf</y>", 9, {heading, "horizfill: <y> is not a finite number (line 45)"}},
        {"<insideradius>100</insideradius>", "", 9, {heading, "arcfill: no <insideradius> (line 59)"}},
        {"<y>1450</y>",
         "<y>14S0</y>",
         8,
         {heading, "polygon: a vertex's <y> is not a finite number (line 69)"}},
        {"<x>600</x><y>1300</y>",
         "<x>600,0</x><y>1300</y>",
         8,
         {heading, "polygon: a vertex's <x> is not a finite number (line 69)"}},
        {"<vertex><x>200</x><y>1700</y></vertex>",
         "<vertex><x>200</x></vertex>",
         8,
         {heading, "polygon: a vertex has no <y> (line 69)"}},
        {"<featurewidth>100</featurewidth>",
         "<featurewidth>1OO</featurewidth>",
         10,
         {"<featurewidth> is not a finite number, so the feature width 50.0 is used (line 5)"}},
        {"<gridspacing>100</gridspacing>",
         "<gridspacing></gridspacing>",
         10,
         {"<gridspacing> is not a finite number, so the pattern has no grid spacing (line 6)"}},
        {"", "", 10, {}},
    };
    for (const Row& row : rows) {
        std::string damaged = example;
        if (!row.original.empty()) {
            const std::size_t at = damaged.find(row.original);
            ASSERT_NE(at, std::string::npos) << row.original;
            damaged.replace(at, row.original.size(), row.damaged);
        }
        const ImportedPattern read = readPatternXMLData(damaged, "two-solutions.pattern");
        ASSERT_TRUE(read.pattern) << row.damaged;
        std::size_t items = 0;
        for (const SolutionLayer& layer : read.pattern->solutionLayers()) {
            items += layer.patternItems().size();
        }
        EXPECT_EQ(items, row.items) << row.damaged;
        EXPECT_EQ(read.notes, row.notes) << row.damaged;
    }

    // A layer name that is not well-formed UTF-8 refuses the whole file rather
    // than giving a name that would change on the next save.
    std::string badName = example;
    badName.replace(badName.find("<solution>Ink<"), 14, "<solution>Ink\xff<");
    EXPECT_FALSE(readPatternXMLData(badName).pattern);
}

// A polygon read from a file is printed where its outline says: the convex
// polygons made of a square with a narrow pointed slot cover the square less
// the slot, and nothing of the slot.
TEST(PatternXMLReader, PolygonPartsCoverTheOutlineAndNothingElse) {
    std::string vertices;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0},
                                                               {1000, 0},
                                                               {1000, 1000},
                                                               {510, 1000},
                                                               {510, 300},
                                                               {500, 290},
                                                               {490, 300},
                                                               {490, 1000},
                                                               {0, 1000}}) {
        vertices += "<vertex><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y></vertex>";
    }
    const std::shared_ptr<Pattern> pattern = readText("<polygon>" + vertices + "</polygon>");
    ASSERT_TRUE(pattern);
    ASSERT_EQ(pattern->solutionLayers().size(), 1u);
    double covered = 0;
    for (const PatternItemPtr& item : pattern->solutionLayers()[0].patternItems()) {
        const std::vector<Coordinate>& points = patternItemAs<Polygon>(item)->points();
        double twice = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Coordinate& a = points[i];
            const Coordinate& b = points[(i + 1) % points.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        EXPECT_GT(twice, 0.0) << "every part runs the outline's way";
        covered += std::fabs(twice) / 2;
    }
    // The square, less the slot (20 by 700) and its pointed floor (20 by 10, halved).
    EXPECT_DOUBLE_EQ(covered, 1000.0 * 1000 - 20 * 700 - 20 * 10 / 2);
}

// A polygon whose outline the fill refuses (an L whose area, 1e200 on a side,
// is beyond the numbers the fill computes with) is left out whole and told,
// like any item that cannot be read; the items beside it are read.
TEST(PatternXMLReader, APolygonTheFillRefusesIsLeftOutAndTold) {
    std::string vertices;
    for (const auto& [x, y] : std::vector<std::pair<const char*, const char*>>{
             {"0", "0"}, {"2e200", "0"}, {"2e200", "1e200"}, {"1e200", "1e200"}, {"1e200", "2e200"}, {"0", "2e200"}}) {
        vertices += std::string("<vertex><x>") + x + "</x><y>" + y + "</y></vertex>";
    }
    const ImportedPattern read = readPatternXMLData("<?xml version=\"1.0\"?>\n<pattern>\n<polygon>" + vertices +
                                                    "</polygon>\n<point><x>4</x><y>1</y></point>\n</pattern>");
    ASSERT_TRUE(read.pattern);
    EXPECT_EQ(kindsOf(read.pattern->solutionLayers()[0]), (std::vector<PatternItemKind>{PatternItemKind::point}));
    EXPECT_EQ(read.notes, (std::vector<std::string>{
                              "1 item could not be read and was left out:",
                              "polygon: its outline could not be cut into pieces that fill it exactly (line 3)",
                          }));
}

// A polygon whose outline encloses no area would print nothing: it is left
// out and told, one note for all of them. Coordinates all below about 1e-293
// enclose no area a double can hold, at any scale.
TEST(PatternXMLReader, PolygonsWithoutAreaAreLeftOutAndTold) {
    const auto polygonOf = [](const std::vector<std::pair<const char*, const char*>>& vertices) {
        std::string text = "<polygon>";
        for (const auto& [x, y] : vertices) {
            text += std::string("<vertex><x>") + x + "</x><y>" + y + "</y></vertex>";
        }
        return text + "</polygon>";
    };
    const std::vector<std::string> withoutArea{
        polygonOf({{"0", "0"}, {"1000", "0"}, {"2000", "0"}}),
        polygonOf({{"0", "0"}, {"1000", "500"}, {"3000", "1500"}, {"2000", "1000"}}),
        polygonOf({{"0", "0"}, {"1000", "0"}, {"1000", "0"}, {"2000", "0"}, {"0", "0"}}),
        polygonOf({{"0", "0"}, {"2000", "0"}, {"1000", "0"}, {"3000", "0"}}),
        polygonOf({{"5", "5"}, {"5", "5"}, {"5", "5"}}),
        polygonOf({{"0", "0"}, {"10", "0"}}),
        "<polygon><velocity>3</velocity></polygon>",
        polygonOf({{"0", "0"}, {"1e-300", "0"}, {"1e-300", "1e-300"}, {"0", "1e-300"}}),
        polygonOf({{"0", "0"},
                   {"4e-300", "0"},
                   {"4e-300", "1e-300"},
                   {"2e-300", "1e-300"},
                   {"2e-300", "3e-300"},
                   {"0", "3e-300"}}),
    };
    const std::string point = "<point><x>4</x><y>1</y></point>";
    for (const std::string& polygon : withoutArea) {
        const ImportedPattern read = readPatternXMLData("<pattern>" + polygon + point + "</pattern>");
        ASSERT_TRUE(read.pattern) << polygon;
        ASSERT_EQ(read.pattern->solutionLayers().size(), 1u) << polygon;
        EXPECT_EQ(kindsOf(read.pattern->solutionLayers()[0]),
                  (std::vector<PatternItemKind>{PatternItemKind::point}))
            << polygon;
        EXPECT_EQ(read.notes, (std::vector<std::string>{"1 polygon has no area and was left out"}))
            << polygon;
    }
    std::string all;
    for (const std::string& polygon : withoutArea) {
        all += polygon;
    }
    const ImportedPattern read = readPatternXMLData("<pattern>" + all + "</pattern>");
    ASSERT_TRUE(read.pattern);
    EXPECT_TRUE(read.pattern->solutionLayers().empty());
    EXPECT_EQ(read.notes, (std::vector<std::string>{"9 polygons have no area and were left out"}));
}

// A fill of no width or no height covers nothing and would print nothing (its
// path would only run along its one side): left out and told, as an outline
// without area is, beside the polygons' own note.
TEST(PatternXMLReader, AFillWithoutAreaIsLeftOutAndTold) {
    const auto fillOf = [](const char* kind, const char* x2, const char* y2) {
        return std::string("<") + kind + "><x>10</x><y>20</y><x2>" + x2 + "</x2><y2>" + y2 + "</y2></" +
               kind + ">";
    };
    const std::vector<std::string> withoutArea{
        fillOf("horizfill", "10", "420"),
        fillOf("vertfill", "10", "-380"),
        fillOf("horizfill", "210", "20"),
        fillOf("vertfill", "10", "20"),
    };
    const std::string point = "<point><x>4</x><y>1</y></point>";
    for (const std::string& fill : withoutArea) {
        const ImportedPattern read = readPatternXMLData("<pattern>" + fill + point + "</pattern>");
        ASSERT_TRUE(read.pattern) << fill;
        ASSERT_EQ(read.pattern->solutionLayers().size(), 1u) << fill;
        EXPECT_EQ(kindsOf(read.pattern->solutionLayers()[0]),
                  (std::vector<PatternItemKind>{PatternItemKind::point}))
            << fill;
        EXPECT_EQ(read.notes, (std::vector<std::string>{"1 fill has no area and was left out"})) << fill;
    }
    const ImportedPattern read = readPatternXMLData(
        "<pattern>" + withoutArea[0] + withoutArea[1] + fillOf("horizfill", "11", "21") +
        "<polygon><vertex><x>0</x><y>0</y></vertex><vertex><x>10</x><y>0</y></vertex></polygon></pattern>");
    ASSERT_TRUE(read.pattern);
    EXPECT_EQ(kindsOf(read.pattern->solutionLayers()[0]),
              (std::vector<PatternItemKind>{PatternItemKind::fill}));
    EXPECT_EQ(read.notes, (std::vector<std::string>{"1 polygon has no area and was left out",
                                                    "2 fills have no area and were left out"}));
}

// An angle whose last place moves a point on the item's circle by more than a
// tenth of a micron is too large for the drawing and the robots to place the
// point alike: the item is left out and told. The circle is the arc's, or the
// larger of an arc fill's two, whichever radius is called inside.
TEST(PatternXMLReader, ArcAnglesTooLargeForTheirCircleAreLeftOutAndTold) {
    struct Case {
        const char* element;
        const char* startAngle;
        const char* endAngle;
        const char* radius;
        const char* insideRadius; // arc fills only
        const char* refused;      // the angle told, or nothing when the item is kept
    };
    const Case cases[] = {
        {"arc", "-2.48e15", "0", "1250", nullptr, "startangle"},
        {"arc", "0", "1e13", "1250", nullptr, nullptr},          // a unit in the last place moves 0.04 µm
        {"arc", "0", "1e13", "-140000", nullptr, "endangle"},    // 4.8 µm
        {"arc", "1.3e11", "0", "140000", nullptr, nullptr},      // 0.075 µm
        {"arc", "2.8e11", "0", "140000", nullptr, "startangle"}, // 0.15 µm
        {"arc", "1e15", "-1e15", "1", nullptr, nullptr},
        {"arc", "262.09", "622.09", "140000", nullptr, nullptr},
        {"arcfill", "0", "1e12", "10", "140000", "endangle"},
        {"arcfill", "1e12", "0", "-140000", "10", "startangle"},
        {"arcfill", "1e12", "0", "10", "0", nullptr},
    };
    for (const Case& c : cases) {
        const std::string element =
            std::string("<") + c.element + "><x>0</x><y>0</y><startangle>" + c.startAngle +
            "</startangle><endangle>" + c.endAngle + "</endangle><radius>" + c.radius + "</radius>" +
            (c.insideRadius ? std::string("<insideradius>") + c.insideRadius + "</insideradius>" : "") +
            "</" + c.element + ">";
        SCOPED_TRACE(element);
        const ImportedPattern read = readPatternXMLData("<?xml version=\"1.0\"?>\n<pattern>\n" + element +
                                                        "\n<point><x>4</x><y>1</y></point>\n</pattern>");
        ASSERT_TRUE(read.pattern);
        const std::vector<PatternItemKind> kinds = kindsOf(read.pattern->solutionLayers().at(0));
        if (c.refused == nullptr) {
            EXPECT_EQ(kinds.size(), 2u);
            EXPECT_TRUE(read.notes.empty());
            continue;
        }
        EXPECT_EQ(kinds, std::vector<PatternItemKind>{PatternItemKind::point});
        EXPECT_EQ(read.notes,
                  (std::vector<std::string>{
                      "1 item could not be read and was left out:",
                      std::string(c.element) + ": <" + c.refused +
                          "> is too large to place a point on its circle within a motor step (line 3)",
                  }));
    }
}

// Equal radii leave an arc fill no band to fill: it is read (it prints one
// arc at that radius), and the notes say that it is drawn as that arc.
TEST(PatternXMLReader, ArcFillsWithoutABandAreReadAndTold) {
    const auto arcFill = [](const char* inside, const char* outside) {
        return std::string("<arcfill><x>5</x><y>5</y><startangle>0</startangle><endangle>360</endangle>"
                           "<insideradius>") +
               inside + "</insideradius><radius>" + outside + "</radius></arcfill>";
    };
    const ImportedPattern one = readPatternXMLData("<pattern>" + arcFill("300", "300") + arcFill("0", "300") +
                                                   arcFill("300", "200") + "</pattern>");
    ASSERT_TRUE(one.pattern);
    EXPECT_EQ(one.pattern->solutionLayers().at(0).patternItems().size(), 3u);
    EXPECT_EQ(one.notes,
              (std::vector<std::string>{
                  "1 arc fill has no band between its radii: it prints one arc and is drawn as that arc"}));

    const ImportedPattern two = readPatternXMLData(
        "<pattern>" + arcFill("-40", "-40") + "<horizfill><x>1</x><y>1</y><x2>1</x2><y2>9</y2></horizfill>" +
        arcFill("0", "0") + "</pattern>");
    ASSERT_TRUE(two.pattern);
    EXPECT_EQ(kindsOf(two.pattern->solutionLayers().at(0)),
              (std::vector<PatternItemKind>{PatternItemKind::arcFill, PatternItemKind::arcFill}));
    EXPECT_EQ(two.notes,
              (std::vector<std::string>{
                  "1 fill has no area and was left out",
                  "2 arc fills have no band between their radii: each prints one arc and is drawn as "
                  "that arc"}));
}
