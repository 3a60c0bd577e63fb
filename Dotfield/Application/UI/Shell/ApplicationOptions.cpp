#include "Dotfield/Application/UI/Shell/ApplicationOptions.hpp"

#include <array>
#include <string_view>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#ifndef DOTFIELD_VERSION
#define DOTFIELD_VERSION "0.0"
#endif

namespace Dotfield {

namespace {

constexpr std::array<std::string_view, 4> simulatedModels{"IIa", "IIb", "Desktop", "Proto"};
constexpr std::string_view simulatedOption = "--simulated-instrument";
const QString simulatedOptionName = QStringLiteral("simulated-instrument");
constexpr std::string_view defaultSimulatedModel = "IIb";

bool isSimulatedModel(std::string_view model) {
    for (const auto known : simulatedModels) {
        if (model == known) {
            return true;
        }
    }
    return false;
}

std::string refusal(const std::string& what) {
    return "dotfield: " + what + "\nTry 'dotfield --help' for more information.";
}

// The program's options, as the parser and the help text know them.
void describeApplicationOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Drives a Dropwright dispensing instrument. Files given are opened as pattern\n"
        "documents (pattern, DXF or Gerber files).");
    // The toolkit's own help option would also offer --help-all, for options
    // of the toolkit that this program does not list.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options.")));
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(simulatedOptionName,
                                        "Run on a simulated instrument instead of the attached one. MODEL, "
                                        "which may be left out, is IIa, IIb "
                                        "(the default), Desktop or Proto: --simulated-instrument=MODEL.",
                                        "MODEL"));
    parser.addPositionalArgument("file", "Pattern, DXF or Gerber files to open.", "[file...]");
}

// An unknown option as the user would have typed it.
std::string writtenOption(const QString& name) {
    return (name.size() == 1 ? "-" : "--") + name.toStdString();
}

// Whether the parser takes an argument for a file: what does not start with
// '-', a lone "-", and everything after "--".
bool namesAFile(const std::string& argument, bool optionsEnded) {
    return optionsEnded || argument.empty() || argument.front() != '-' || argument == "-";
}

} // namespace

ParsedApplicationOptions parseApplicationOptions(const std::vector<std::string>& arguments) {
    // The parser's options take a value always or never, while the model may
    // be left out: a bare option is handed on with the default model.
    QStringList parserArguments{QStringLiteral("dotfield")};
    bool modelNamed = false;
    bool optionsEnded = false;
    for (const auto& argument : arguments) {
        if (!optionsEnded && argument == simulatedOption) {
            parserArguments << QString::fromStdString(std::string(simulatedOption) + "=" +
                                                      std::string(defaultSimulatedModel));
            modelNamed = false;
            continue;
        }
        if (!optionsEnded && argument.starts_with(std::string(simulatedOption) + "=")) {
            modelNamed = true;
        }
        optionsEnded = optionsEnded || argument == "--";
        parserArguments << QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
    }

    QCommandLineParser parser;
    describeApplicationOptions(parser);
    if (!parser.parse(parserArguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            return refusal("unknown option '" + writtenOption(unknown.front()) + "'");
        }
        return refusal(parser.errorText().toStdString());
    }

    ApplicationOptions options;
    if (parser.isSet(QStringLiteral("help"))) {
        options.action = ApplicationOptions::Action::showHelp;
    } else if (parser.isSet(QStringLiteral("version"))) {
        options.action = ApplicationOptions::Action::showVersion;
    }
    if (parser.isSet(simulatedOptionName)) {
        const std::string model = parser.value(simulatedOptionName).toStdString();
        if (!isSimulatedModel(model)) {
            return refusal("unknown simulated instrument '" + model +
                           "' (choose IIa, IIb, Desktop or Proto)");
        }
        options.simulatedInstrument = ApplicationOptions::SimulatedInstrument{model, modelNamed};
    }
    // The files keep the bytes they were given in: the parser's text would
    // change a name that is not valid in the locale's encoding.
    optionsEnded = false;
    for (const auto& argument : arguments) {
        if (namesAFile(argument, optionsEnded)) {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        }
    }
    return options;
}

std::string positionerModelName(const std::string& shortModel) {
    return "Dropwright" + shortModel;
}

std::string applicationUsageText() {
    // The help text names the program by the core application's first argument.
    int argumentCount = 1;
    char programName[] = "dotfield";
    char* argumentValues[] = {programName, nullptr};
    const QCoreApplication application(argumentCount, argumentValues);
    QCommandLineParser parser;
    describeApplicationOptions(parser);
    return parser.helpText().toStdString();
}

std::string applicationVersionText() {
    return std::string("dotfield ") + DOTFIELD_VERSION + "\n";
}

} // namespace Dotfield
