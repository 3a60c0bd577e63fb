// The program's command line: the options, files byte for byte, and the
// refusals with their reason.

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/Shell/ApplicationOptions.hpp"

using namespace Dotfield;

namespace {

// One accepted command line with the parse it must yield: an empty simulatedModel means no
// simulated instrument is expected, and modelNamed is checked only when a model is expected.
struct CommandLineCase {
    std::vector<std::string> arguments;
    ApplicationOptions::Action action;
    std::optional<std::string> simulatedModel;
    bool modelNamed;
    std::vector<std::string> files;
};

} // namespace

TEST(ApplicationOptionsTests, AcceptedCommandLines) {
    using Action = ApplicationOptions::Action;
    // Worked cases: a bare "--simulated-instrument" gives IIb, not named, and a later bare one
    // overrides an earlier "=Proto". "Desktop" after a space is a file, not the model. After "--",
    // "-odd.gbr" and a lone "-" are files. Bytes such as \xff pass through unchanged.
    const CommandLineCase cases[] = {
        {{}, Action::run, std::nullopt, false, {}},
        {{"--help"}, Action::showHelp, std::nullopt, false, {}},
        {{"--version"}, Action::showVersion, std::nullopt, false, {}},
        {{"-h"}, Action::showHelp, std::nullopt, false, {}},
        {{"-v"}, Action::showVersion, std::nullopt, false, {}},
        {{"--simulated-instrument=Proto", "--simulated-instrument"}, Action::run, "IIb", false, {}},
        {{"--simulated-instrument", "Desktop"}, Action::run, "IIb", false, {"Desktop"}},
        {{"b\xff.gbr"}, Action::run, std::nullopt, false, {"b\xff.gbr"}},
        {{"--simulated-instrument"}, Action::run, "IIb", false, {}},
        {{"--simulated-instrument=IIa", "a.pattern"}, Action::run, "IIa", true, {"a.pattern"}},
        {{"--simulated-instrument=Desktop"}, Action::run, "Desktop", true, {}},
        {{"--simulated-instrument=Proto"}, Action::run, "Proto", true, {}},
        {{"x.dxf", "--", "-odd.gbr", "-"}, Action::run, std::nullopt, false, {"x.dxf", "-odd.gbr", "-"}},
    };
    for (const auto& each : cases) {
        const auto parsed = parseApplicationOptions(each.arguments);
        // gtest evaluates the streamed message only when the assertion fails, and then the variant
        // holds the refusal text, so std::get<std::string> is valid there.
        ASSERT_TRUE(std::holds_alternative<ApplicationOptions>(parsed)) << std::get<std::string>(parsed);
        const auto& options = std::get<ApplicationOptions>(parsed);
        EXPECT_EQ(options.action, each.action);
        EXPECT_EQ(options.simulatedInstrument.has_value(), each.simulatedModel.has_value());
        // Presence was already compared on the line above, so this compares the contents only when
        // both sides have a model.
        if (options.simulatedInstrument && each.simulatedModel) {
            EXPECT_EQ(options.simulatedInstrument->model, *each.simulatedModel);
            EXPECT_EQ(options.simulatedInstrument->modelNamed, each.modelNamed);
        }
        EXPECT_EQ(options.files, each.files);
    }
}

TEST(ApplicationOptionsTests, RefusedCommandLinesSayWhy) {
    // Each case pairs the arguments with the refusal's first line; the parser appends the help
    // hint.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "dotfield: unknown option '--bogus'"},
        {{"-q"}, "dotfield: unknown option '-q'"},
        {{"a.pattern", "--simulated-instrument=IIa", "--frobnicate=1"},
         "dotfield: unknown option '--frobnicate'"},
        {{"--simulated-instrument=IIc"},
         "dotfield: unknown simulated instrument 'IIc' (choose IIa, IIb, Desktop or Proto)"},
        {{"--simulated-instrument="},
         "dotfield: unknown simulated instrument '' (choose IIa, IIb, Desktop or Proto)"},
    };
    for (const auto& [arguments, message] : cases) {
        const auto parsed = parseApplicationOptions(arguments);
        // Every case has at least one argument, so arguments[0] is safe and names the failing
        // case.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << arguments[0];
        // "--frobnicate=1" is reported as '--frobnicate', without its value. An unknown option is
        // refused even after valid arguments, and an empty model name is quoted as ''.
        EXPECT_EQ(std::get<std::string>(parsed), message + "\nTry 'dotfield --help' for more information.");
    }
}
