/*
 * Checks the XML text that Pattern::dataForXMLRepresentation produces, byte for byte against
 * documents written out by hand, and checks that patternFromXMLData reads that text back into an
 * equal pattern. makePattern builds patterns with fixed settings so each test varies only its
 * layers, and header is the declaration the full expected documents start with. The first argument
 * of dataForXMLRepresentation multiplies coordinates, radii and sizes, and the second replaces the
 * feature width. Items of layers named in the third argument are left out, while the layer itself
 * is still listed. The last two tests cover layer names that XML cannot hold as given and numbers
 * at the edges of their text form.
 */
#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace VeltranePatterns;
using Zovudidova::DistanceUnit;

namespace {

// Millimeters, multipliers 1 and 2, feature width 50, the three flags off and empty limits, so
// only the layers and the optional sizes vary; with the sizes absent the written settings are just
// xmultiplier, ymultiplier and featurewidth.
Pattern makePattern(std::vector<SolutionLayer> layers, std::optional<double> gridSpacing = std::nullopt,
                    std::optional<double> canvasWidth = std::nullopt,
                    std::optional<double> canvasHeight = std::nullopt) {
    return Pattern(DistanceUnit::millimeters, 1, 2, 50, gridSpacing, canvasWidth, canvasHeight, std::nullopt,
                   false, false, false, std::move(layers), {}, {});
}

const char* const header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

} // namespace

TEST(PatternXMLWriter, SettingsLayersAndItemsInOrder) {
    // The fourth argument, empty here, is the acceleration (the last test passes one), so no
    // acceleration element is written; the trailing true is written as surfacesensing.
    const auto line =
        std::make_shared<const Line>(Coordinate{1.5, 2, 0}, Coordinate{3, 4, 0}, 5.0, std::nullopt, true);
    // At scale 10, grid spacing 10.25, canvas width 99.5 and canvas height 0.4 come out as 103.0,
    // 995.0 and 4.0, so the scaled grid spacing of 102.5 is rounded; the XYPair and the two limit
    // triples appear nowhere in the output, and the three true flags become empty elements.
    Pattern pattern(DistanceUnit::millimeters, 1, 2, 50, 10.25, 99.5, 0.4, Pattern::XYPair{7, 7}, true, true,
                    true, {SolutionLayer({line}, "a<&>"), SolutionLayer({line}, "off")}, {1, 1, 1},
                    {2, 2, 2});
    // The layer named off has its items skipped, so the shared line is written once, under the
    // first layer's name; coordinates are multiplied by 10 (1.5 to 15.0) but feature width,
    // multipliers and velocity are not, and <, & and > in the name become entities in both
    // solutionname and solution.
    EXPECT_EQ(pattern.dataForXMLRepresentation(10, std::nullopt, {"off"}), std::string(header) + R"(<pattern>
  <xmultiplier>1.0</xmultiplier>
  <ymultiplier>2.0</ymultiplier>
  <featurewidth>50.0</featurewidth>
  <gridspacing>103.0</gridspacing>
  <continuous></continuous>
  <noreturn></noreturn>
  <enablesprayingforpattern></enablesprayingforpattern>
  <canvaswidth>995.0</canvaswidth>
  <canvasheight>4.0</canvasheight>
  <solutionlayer>
    <solutionname>a&lt;&amp;&gt;</solutionname>
  </solutionlayer>
  <solutionlayer>
    <solutionname>off</solutionname>
  </solutionlayer>
  <line>
    <x>15.0</x>
    <y>20.0</y>
    <z>0.0</z>
    <x2>30.0</x2>
    <y2>40.0</y2>
    <z2>0.0</z2>
    <velocity>5.0</velocity>
    <surfacesensing></surfacesensing>
    <solution>a&lt;&amp;&gt;</solution>
  </line>
</pattern>
)");
}

TEST(PatternXMLWriter, ItemElementsOfEveryKind) {
    using Zovudidova::degrees;
    // A Point with a zero duration writes no duration element, while a zero PatternPause still
    // writes duration 0.0.
    const std::vector<PatternItemPtr> items{
        std::make_shared<const Line>(Coordinate{1.5, 2, 0}, Coordinate{3, 4, 0}),
        std::make_shared<const Point>(Coordinate{1, 2, 3}, Zovudidova::milliseconds(0)),
        std::make_shared<const Point>(Coordinate{1, 2, 3}, Zovudidova::seconds(0.25), true),
        std::make_shared<const Fill>(Coordinate{1, 2, 3}, FillDimensions{-1, 2, 1}, Fill::FillType::vertical),
        std::make_shared<const Arc>(Coordinate{1, 2, 3}, Zovudidova::radians(0), degrees(90), 2,
                                    RotationalDirection::counterClockwise, 1.0, 2.0),
        std::make_shared<const ArcFill>(0.5, 2, Coordinate{1, 2, 3}, degrees(-90), degrees(90),
                                        RotationalDirection::clockwise, std::nullopt, 3.0, true),
        std::make_shared<const Polygon>(std::vector<Coordinate>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}}, 6.0),
        std::make_shared<const PatternPause>(0.0),
    };
    // Scale 1000 multiplies every coordinate and radius, so the start (1, 2, 3) becomes 1000.0,
    // 2000.0, 3000.0; the 30.0 is written in place of the feature width of 50.
    const std::string data = makePattern({SolutionLayer(items, "")}).dataForXMLRepresentation(1000, 30.0, {});
    // The vertfill end is the start plus FillDimensions, (1-1, 2+2, 3+1) times 1000, giving 0.0,
    // 4000.0, 4000.0; arc angles go out in degrees and unscaled, radians(0) as 0.0, and the 250 ms
    // point duration, velocities and accelerations are written as given.
    const std::string expected = R"(  <featurewidth>30.0</featurewidth>
  <solutionlayer>
    <solutionname></solutionname>
  </solutionlayer>
  <line>
    <x>1500.0</x>
    <y>2000.0</y>
    <z>0.0</z>
    <x2>3000.0</x2>
    <y2>4000.0</y2>
    <z2>0.0</z2>
    <solution></solution>
  </line>
  <point>
    <x>1000.0</x>
    <y>2000.0</y>
    <z>3000.0</z>
    <solution></solution>
  </point>
  <point>
    <x>1000.0</x>
    <y>2000.0</y>
    <z>3000.0</z>
    <duration>250.0</duration>
    <surfacesensing></surfacesensing>
    <solution></solution>
  </point>
  <vertfill>
    <x>1000.0</x>
    <y>2000.0</y>
    <z>3000.0</z>
    <x2>0.0</x2>
    <y2>4000.0</y2>
    <z2>4000.0</z2>
    <solution></solution>
  </vertfill>
  <arc>
    <x>1000.0</x>
    <y>2000.0</y>
    <z>3000.0</z>
    <counterclockwise></counterclockwise>
    <startangle>0.0</startangle>
    <endangle>90.0</endangle>
    <radius>2000.0</radius>
    <velocity>1.0</velocity>
    <acceleration>2.0</acceleration>
    <solution></solution>
  </arc>
  <arcfill>
    <x>1000.0</x>
    <y>2000.0</y>
    <z>3000.0</z>
    <insideradius>500.0</insideradius>
    <radius>2000.0</radius>
    <startangle>-90.0</startangle>
    <endangle>90.0</endangle>
    <clockwise></clockwise>
    <acceleration>3.0</acceleration>
    <surfacesensing></surfacesensing>
    <solution></solution>
  </arcfill>
  <polygon>
    <vertex>
      <x>0.0</x>
      <y>0.0</y>
      <z>0.0</z>
    </vertex>
    <vertex>
      <x>1000.0</x>
      <y>0.0</y>
      <z>0.0</z>
    </vertex>
    <vertex>
      <x>0.0</x>
      <y>1000.0</y>
      <z>500.0</z>
    </vertex>
    <velocity>6.0</velocity>
    <solution></solution>
  </polygon>
  <pause>
    <duration>0.0</duration>
    <solution></solution>
  </pause>
</pattern>
)";
    // Everything before featurewidth (header, pattern tag, multipliers) is skipped, so the
    // comparison covers the overriding feature width, the layer list and the items; the ASSERT
    // keeps substr from getting npos.
    const std::size_t from = data.find("  <featurewidth>");
    ASSERT_NE(from, std::string::npos) << data;
    EXPECT_EQ(data.substr(from), expected);
    // Without the argument the pattern's own feature width is written.
    EXPECT_NE(makePattern({})
                  .dataForXMLRepresentation(1, std::nullopt, {})
                  .find("<featurewidth>50.0</featurewidth>"),
              std::string::npos);
}

// Reading a written pattern gives the same items, layers and settings.
TEST(PatternXMLWriter, ReadWriteReadRoundTripKeepsEveryKind) {
    // Flag elements are self-closing, several z values are omitted and numbers are bare integers,
    // and the items of names B, A, C and the empty name interleave, so both the reader's defaults
    // and its grouping into layers go through the writer.
    const std::string original = R"(<pattern>
  <xmultiplier>1.25</xmultiplier><ymultiplier>0.5</ymultiplier><featurewidth>40</featurewidth>
  <gridspacing>200</gridspacing><canvaswidth>5000</canvaswidth><canvasheight>3000</canvasheight>
  <continuous/><noreturn/><enablesprayingforpattern/>
  <line><x>0</x><y>1</y><z>2</z><x2>3</x2><y2>4</y2><z2>5</z2><velocity>6</velocity><acceleration>7</acceleration>
    <surfacesensing/><solution>B</solution></line>
  <point><x>1e-06</x><y>2</y><z>3</z><duration>250</duration><surfacesensing/><solution>A</solution></point>
  <horizfill><x>0</x><y>0</y><x2>-100</x2><y2>50</y2><z2>3</z2><velocity>1</velocity><solution>B</solution></horizfill>
  <vertfill><x>5</x><y>5</y><x2>10</x2><y2>100</y2><solution>A</solution></vertfill>
  <arc><x>1</x><y>2</y><startangle>350</startangle><endangle>10</endangle><radius>10</radius><counterclockwise/>
    <acceleration>2</acceleration><solution>B</solution></arc>
  <arcfill><x>1</x><y>2</y><z>4</z><insideradius>2</insideradius><radius>10</radius><startangle>0</startangle>
    <endangle>90</endangle><surfacesensing/><solution>B</solution></arcfill>
  <polygon><vertex><x>0</x><y>0</y></vertex><vertex><x>2</x><y>0</y></vertex><vertex><x>2</x><y>1</y></vertex>
    <vertex><x>1</x><y>1</y></vertex><vertex><x>1</x><y>2</y><z>1</z></vertex><vertex><x>0</x><y>2</y></vertex>
    <velocity>9</velocity><surfacesensing/><solution>A</solution></polygon>
  <pause><duration>1.5</duration><solution>C</solution></pause>
  <pause><solution></solution></pause>
</pattern>)";
    const std::shared_ptr<Pattern> first = patternFromXMLData(original);
    ASSERT_TRUE(first);
    // Scale 1 and no override, so the written values equal the read ones and the second read can
    // be compared field by field with the first.
    const std::string written = first->dataForXMLRepresentation(1, std::nullopt, {});
    const std::shared_ptr<Pattern> second = patternFromXMLData(written);
    ASSERT_TRUE(second);

    EXPECT_EQ(second->xScaleFactor(), 1.25);
    EXPECT_EQ(second->yScaleFactor(), 0.5);
    EXPECT_EQ(second->featureWidth(), 40);
    EXPECT_EQ(second->gridSpacing(), 200.0);
    EXPECT_EQ(second->canvasWidth(), 5000.0);
    EXPECT_EQ(second->canvasHeight(), 3000.0);
    EXPECT_TRUE(second->continuous());
    EXPECT_TRUE(second->stayAtEndOfPatternWhenDone());
    EXPECT_TRUE(second->useSprayingInsteadOfDispensing());
    EXPECT_EQ(second->minimumLimits(), first->minimumLimits());
    EXPECT_EQ(second->maximumLimits(), first->maximumLimits());
    // Writing the read-back pattern again gives the same bytes.
    EXPECT_EQ(second->dataForXMLRepresentation(1, std::nullopt, {}), written);

    // Layers and items are matched by index, so writer and reader must agree on the order of
    // layers as well as on each layer's items.
    ASSERT_EQ(second->solutionLayers().size(), first->solutionLayers().size());
    std::size_t kinds = 0;
    for (std::size_t l = 0; l < first->solutionLayers().size(); ++l) {
        const SolutionLayer& a = first->solutionLayers()[l];
        const SolutionLayer& b = second->solutionLayers()[l];
        EXPECT_EQ(b.solutionName(), a.solutionName());
        ASSERT_EQ(b.patternItems().size(), a.patternItems().size());
        for (std::size_t i = 0; i < a.patternItems().size(); ++i) {
            const PatternItem& x = *a.patternItems()[i];
            const PatternItem& y = *b.patternItems()[i];
            EXPECT_EQ(y.kind(), x.kind());
            EXPECT_EQ(y.limits(), x.limits());
            EXPECT_EQ(y.startingCoordinate(), x.startingCoordinate());
            EXPECT_EQ(y.endingCoordinate(), x.endingCoordinate());
            EXPECT_EQ(y.velocity(), x.velocity());
            EXPECT_EQ(y.acceleration(), x.acceleration());
            EXPECT_EQ(y.surfaceSensing(), x.surfaceSensing());
            EXPECT_EQ(y.itemLengthForFeatureWidth(1, 1), x.itemLengthForFeatureWidth(1, 1));
            // Each item sets the bit of its kind value.
            kinds |= 1u << static_cast<unsigned>(x.kind());
        }
    }
    // 0x7f is bits 0 to 6, so kind values 0 through 6 each appear and none above 6 does.
    EXPECT_EQ(kinds, 0x7fu) << "every item kind takes part";
    // Index 2 is the layer of solution C; duration is not among the fields compared in the loop,
    // so this checks that the 1.5 survives both reads.
    EXPECT_EQ(patternItemAs<PatternPause>(second->solutionLayers()[2].patternItems()[0])->duration(), 1.5);
}

// Layer names from drawings may hold single-byte text or control characters;
// the written file still reads back, with every well-formed name unchanged.
TEST(PatternXMLWriter, NamesThatXMLCannotHoldStillReadBack) {
    // One point per layer makes each name appear both as solutionname and as the item's solution.
    const auto point = std::make_shared<const Point>(Coordinate{1, 2, 0}, Zovudidova::milliseconds(1));
    // Pairs of name given and name read back: a well-formed name is kept; a name that is not
    // well-formed UTF-8 has each byte taken as the character of that value, so 0xE9 comes back as
    // C3 A9 and every byte of the surrogate and overlong pair becomes two bytes; \x01, NUL and
    // U+FFFE become U+FFFD, while tab stays.
    const std::vector<std::pair<std::string, std::string>> names{
        {"ok \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "ok \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"a\x01"
         "b\tc",
         "a\xef\xbf\xbd"
         "b\tc"},
        {std::string("x\0y", 3), "x\xef\xbf\xbdy"},
        {"\xed\xa0\x80 \xc0\xaf", "\xc3\xad\xc2\xa0\xc2\x80 \xc3\x80\xc2\xaf"},
        {"\xef\xbf\xbe", "\xef\xbf\xbd"},
    };
    // The ASSERTs stop at the first name whose written document does not parse, printing that
    // document.
    for (const auto& [name, expected] : names) {
        const std::string data =
            makePattern({SolutionLayer({point}, name)}).dataForXMLRepresentation(1, {}, {});
        const std::shared_ptr<Pattern> read = patternFromXMLData(data);
        ASSERT_TRUE(read) << data;
        ASSERT_EQ(read->solutionLayers().size(), 1u);
        EXPECT_EQ(read->solutionLayers()[0].solutionName(), expected);
    }
}

// Numbers at the edges of their text form (negative zero, tiny, huge, the
// switch to exponent form, as many digits as a double holds) and layer names
// that need entities or repair, against the document written out by hand.
TEST(PatternXMLWriter, OddNumbersAndEscapedNamesByteForByte) {
    using Zovudidova::degrees;
    // Negative zero, values that need 17 significant digits, the smallest subnormal 5e-324, the
    // most negative finite double and 0x1p53 as an acceleration.
    const std::vector<PatternItemPtr> first{
        std::make_shared<const Line>(Coordinate{-0.0, 1e-7, 1e20}, Coordinate{0.1 + 0.2, 1.0 / 3, 0x1p54},
                                     123456.789, 0x1p53, true),
        std::make_shared<const Line>(Coordinate{5e-324, -1.7976931348623157e308, 9.999e-05},
                                     Coordinate{1e-4, 18014398509481982.0, -2.5}),
        std::make_shared<const PatternPause>(1e-7),
    };
    const std::vector<PatternItemPtr> second{
        std::make_shared<const Fill>(Coordinate{0.1, 0.2, 0}, FillDimensions{0.2, 0.1, 1e-9},
                                     Fill::FillType::horizontal),
        std::make_shared<const Arc>(Coordinate{1e-5, -0.0, 7}, degrees(0), degrees(90), 1e12,
                                    RotationalDirection::clockwise, 0.5),
        std::make_shared<const ArcFill>(0.5, 2, Coordinate{-1e-300, 2, 3}, degrees(-90), degrees(90),
                                        RotationalDirection::counterClockwise),
        std::make_shared<const Point>(Coordinate{-123.456, 100, 0.5}, Zovudidova::seconds(0.25), true),
        std::make_shared<const Polygon>(std::vector<Coordinate>{{-0.0, 1e-7, 0}, {1, 0, 0}, {0, 1, 0}}),
    };
    // The first name needs each entity the writer uses; the second is not well-formed UTF-8, so it
    // is taken byte by byte and its \x01 becomes U+FFFD.
    const Pattern pattern =
        makePattern({SolutionLayer(first, "a<&>\"'\r\n\tb"), SolutionLayer(second, "caf\xe9 \x01")});
    // <, &, > and the double quote become entities, the apostrophe stays, \r becomes &#13;, and \n
    // and \t are written as they are.
    const std::string firstName = "a&lt;&amp;&gt;&quot;'&#13;\n\tb";
    const std::string secondName = "caf\xc3\xa9 \xef\xbf\xbd";
    // Numbers take the shortest digits that read back exactly, keep -0.0 and get .0 when whole in
    // fixed form; 0x1p54 is written as 1.8014398509481984e+16 while 18014398509481982 just below
    // it stays fixed, and 0.0001 stays fixed while 9.999e-05 and 1e-07 do not; the fill end sums
    // 0.1+0.2 and 0.2+0.1 both print as 0.30000000000000004.
    const std::string expected = std::string(header) + R"(<pattern>
  <xmultiplier>1.0</xmultiplier>
  <ymultiplier>2.0</ymultiplier>
  <featurewidth>50.0</featurewidth>
  <solutionlayer>
    <solutionname>)" + firstName +
                                 R"(</solutionname>
  </solutionlayer>
  <solutionlayer>
    <solutionname>)" + secondName +
                                 R"(</solutionname>
  </solutionlayer>
  <line>
    <x>-0.0</x>
    <y>1e-07</y>
    <z>1e+20</z>
    <x2>0.30000000000000004</x2>
    <y2>0.3333333333333333</y2>
    <z2>1.8014398509481984e+16</z2>
    <velocity>123456.789</velocity>
    <acceleration>9007199254740992.0</acceleration>
    <surfacesensing></surfacesensing>
    <solution>)" + firstName + R"(</solution>
  </line>
  <line>
    <x>5e-324</x>
    <y>-1.7976931348623157e+308</y>
    <z>9.999e-05</z>
    <x2>0.0001</x2>
    <y2>18014398509481982.0</y2>
    <z2>-2.5</z2>
    <solution>)" + firstName + R"(</solution>
  </line>
  <pause>
    <duration>1e-07</duration>
    <solution>)" + firstName + R"(</solution>
  </pause>
  <horizfill>
    <x>0.1</x>
    <y>0.2</y>
    <z>0.0</z>
    <x2>0.30000000000000004</x2>
    <y2>0.30000000000000004</y2>
    <z2>1e-09</z2>
    <solution>)" + secondName + R"(</solution>
  </horizfill>
  <arc>
    <x>1e-05</x>
    <y>-0.0</y>
    <z>7.0</z>
    <clockwise></clockwise>
    <startangle>0.0</startangle>
    <endangle>90.0</endangle>
    <radius>1000000000000.0</radius>
    <velocity>0.5</velocity>
    <solution>)" + secondName + R"(</solution>
  </arc>
  <arcfill>
    <x>-1e-300</x>
    <y>2.0</y>
    <z>3.0</z>
    <insideradius>0.5</insideradius>
    <radius>2.0</radius>
    <startangle>-90.0</startangle>
    <endangle>90.0</endangle>
    <counterclockwise></counterclockwise>
    <solution>)" + secondName + R"(</solution>
  </arcfill>
  <point>
    <x>-123.456</x>
    <y>100.0</y>
    <z>0.5</z>
    <duration>250.0</duration>
    <surfacesensing></surfacesensing>
    <solution>)" + secondName + R"(</solution>
  </point>
  <polygon>
    <vertex>
      <x>-0.0</x>
      <y>1e-07</y>
      <z>0.0</z>
    </vertex>
    <vertex>
      <x>1.0</x>
      <y>0.0</y>
      <z>0.0</z>
    </vertex>
    <vertex>
      <x>0.0</x>
      <y>1.0</y>
      <z>0.0</z>
    </vertex>
    <solution>)" + secondName + R"(</solution>
  </polygon>
</pattern>
)";
    // Scale 1 and no override, so the feature width of 50.0 and every value go out unscaled.
    EXPECT_EQ(pattern.dataForXMLRepresentation(1, std::nullopt, {}), expected);
}
