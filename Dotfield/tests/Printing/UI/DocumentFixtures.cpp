/*
 * Builds the inputs and measuring tools the document tests share: a scratch folder per test with
 * files written into it, small pattern texts in the XML, DXF and Gerber formats, a positioner
 * whose travel is fixed by overriding its limits, and helpers that paint or grab a widget into an
 * image and count its pixels by colour. The XML builders only join strings, so callers nest
 * lineXML and pauseXML output inside micronPatternXML. testFolder must run before writeFile, since
 * it empties and recreates the folder the files go into.
 */
#include "Dotfield/tests/Printing/UI/DocumentFixtures.hpp"

#include <cstdlib>
#include <fstream>

#include <QPixmap>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace DocumentTests {

namespace {

// Overrides only the two travel limits of the base robot, so a document sees a finite range on
// each axis. It takes a construction key, so it is built through Robot::make, as
// positionerWithTravel does.
class PositionerWithTravel final : public Dotfield::Robot {
  public:
    PositionerWithTravel(ConstructionKey key, std::shared_ptr<Dotfield::UserDefaults> settings)
        : Robot(key, std::move(settings)) {}
    Coordinate minimumMotorPosition() const override { return {0.0, 0.0, 0.0}; }
    Coordinate maximumMotorPosition() const override { return {100000.0, 100000.0, 100000.0}; }
};

// std::to_string writes six decimals, so 200 becomes "200.000000" and 10.5 becomes "10.500000" in
// the XML.
std::string number(double value) { return std::to_string(value); }

} // namespace

std::filesystem::path testFolder(const std::string& name) {
    // When DOTFIELD_TEST_OUTPUT is set, it replaces the system temporary folder as the base, and
    // files go to <base>/document/<name>.
    const char* output = std::getenv("DOTFIELD_TEST_OUTPUT");
    const std::filesystem::path base = output ? output : std::filesystem::temp_directory_path();
    const auto folder = base / "document" / name;
    // Removing first means each test starts from an empty folder, with nothing left from an
    // earlier run; create_directories then makes every missing level.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path writeFile(const std::filesystem::path& folder, const std::string& name,
                                const std::string& text) {
    const auto file = folder / name;
    // Binary mode writes the text byte for byte with no newline translation, and the temporary
    // stream is closed at the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string micronPatternXML(const std::string& items) {
    // The feature width element is fixed at 20 and items are inserted as given, so an empty string
    // gives a pattern with no items.
    return "<?xml version=\"1.0\"?><pattern><featurewidth>20</featurewidth>" + items + "</pattern>";
}

std::string lineXML(const std::string& layer, double x1, double y1, double x2, double y2) {
    return "<line><solution>" + layer + "</solution><x>" + number(x1) + "</x><y>" + number(y1) + "</y><x2>" +
           number(x2) + "</x2><y2>" + number(y2) + "</y2></line>";
}

std::string pauseXML(const std::string& layer) {
    return "<pause><solution>" + layer + "</solution><duration>1</duration></pause>";
}

std::string twoLayerDXF() {
    return "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\nTop\n10\n0\n20\n0\n11\n10\n21\n0\n"
           "0\nLINE\n8\nBottom\n10\n0\n20\n5\n11\n10\n21\n5\n"
           "0\nENDSEC\n0\nEOF\n";
}

std::string inchGerber() {
    return "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX0Y0D02*\nX10000Y0D01*\nX10000Y5000D01*\nM02*\n";
}

std::shared_ptr<Dotfield::Robot> positionerWithTravel() {
    // The settings store is made from an empty custom dictionary and is not shared with any other
    // robot.
    return Dotfield::Robot::make<PositionerWithTravel>(
        std::make_shared<Dotfield::UserDefaults>(Dotfield::UserDefaults::CustomDictionary{}));
}

QImage rendered(QWidget& widget) {
    // The premultiplied ARGB format keeps alpha where the widget paints nothing; render paints the
    // widget and its children at the widget's current size.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    return image;
}

QImage grabToPNG(QWidget& widget, const std::string& name) {
    // Converting to RGB32 drops alpha, so the saved file and later pixel reads compare plain
    // colours.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Does nothing when the folder already exists; a PNG of the same name is overwritten.
    std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
    image.save(QString::fromStdString(std::string(DOTFIELD_SCREENSHOT_DIR) + "/" + name + ".png"));
    return image;
}

// Visits every pixel row by row, so for a 100 × 50 image the predicate runs 5000 times.
int countPixels(const QImage& image, const std::function<bool(QColor)>& matches) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Each channel must lie within the tolerance on its own, and alpha is ignored. With the default of
// 3, (66, 62, 64) is near (64, 64, 64) but (68, 64, 64) is not.
bool near(QColor colour, int red, int green, int blue, int tolerance) {
    return std::abs(colour.red() - red) <= tolerance && std::abs(colour.green() - green) <= tolerance &&
           std::abs(colour.blue() - blue) <= tolerance;
}

} // namespace DocumentTests
