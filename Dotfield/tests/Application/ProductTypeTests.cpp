// The "productType" table.

#include <gtest/gtest.h>

#include "Dotfield/Application/ProductTypes.hpp"

using namespace Dotfield;

TEST(ProductTypeTests, TableOfValues) {
    // Each case is the stored value (none when absent), the model name chooseProductType should
    // pick (none when no model), and the console message expected. Matching is exact. Lower case,
    // a trailing space or the empty string all give the unknown-type message and no model. A
    // missing value picks DropwrightIIb. "Dropwright II" and "Ovra Dropwright II" select different
    // models.
    const std::tuple<std::optional<std::string>, std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "DropwrightIIb", "The DropwrightIIb was set by default."},
        {"Ovra Dropwright", std::nullopt, "The original Dropwright is not yet supported by this version of Dotfield"},
        {"Ovra Dropwright Desktop", "DropwrightDesktop", "Dropwright Desktop"},
        {"Ovra Dropwright II", "DropwrightIIa", "Dropwright IIa"},
        {"Ovra Dropwright IIb", "DropwrightIIb", "Dropwright IIb"},
        {"Dropwright II", "DropwrightIIb", "Dropwright IIb"},
        {"Dropwright Proto", "DropwrightProto", "Dropwright Proto"},
        {"", std::nullopt, "Some unknown type of Dropwright was specified in the defaults"},
        {"ovra dropwright ii", std::nullopt, "Some unknown type of Dropwright was specified in the defaults"},
        {"Dropwright II ", std::nullopt, "Some unknown type of Dropwright was specified in the defaults"},
    };
    for (const auto& [value, model, message] : cases) {
        const auto choice = chooseProductType(value);
        // The value, or "(missing)" when absent, goes into the failure message so a failing case
        // can be told apart.
        EXPECT_EQ(choice.modelName, model) << value.value_or("(missing)");
        EXPECT_EQ(choice.consoleMessage, message);
    }
}

TEST(ProductTypeTests, EveryModelTheTableNamesHasAnEntry) {
    for (const char* model : {"DropwrightProto", "DropwrightDesktop", "DropwrightIIa", "DropwrightIIb"}) {
        const auto& entries = robotModelFactories();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [model](const RobotModelEntry& entry) { return entry.modelName == model; }))
            << model;
    }
    // A name outside the table yields an empty factory, which tests false.
    EXPECT_FALSE(robotModelFactory("DropwrightIIc"));
}

TEST(ProductTypeTests, EachModelHasAValueThatSelectsIt) {
    for (const char* model : {"DropwrightProto", "DropwrightDesktop", "DropwrightIIa", "DropwrightIIb"}) {
        const auto value = productTypeSelecting(model);
        ASSERT_TRUE(value) << model;
        // Round trip: the value productTypeSelecting gives for a model must lead chooseProductType
        // back to that same model.
        EXPECT_EQ(chooseProductType(value).modelName, model);
    }
    EXPECT_EQ(productTypeSelecting("DropwrightIIb"), "Ovra Dropwright IIb");
    EXPECT_FALSE(productTypeSelecting("DropwrightIIc"));
}
