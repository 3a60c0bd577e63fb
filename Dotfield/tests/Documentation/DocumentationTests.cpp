// The README and every page of docs/, read as a newcomer follows them from a
// clone: every link leads to a file (and heading) that is there, every
// picture is a picture, every file or folder of the tree they name exists,
// and every command they show exists, with the options it is shown with
// (the built programs are asked for theirs with --help; a script's options
// are the ones its text handles).

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string word; in >> word;) {
        all.push_back(word);
    }
    return all;
}

// A page split as Markdown shows it: the lines of its code blocks (each a
// command, or a command's continuation) and the text of its inline code
// spans; the rest is prose, where the links are.
struct Page {
    std::vector<std::string> codeLines;
    std::vector<std::string> codeSpans;
    std::string prose;
    std::set<std::string> anchors;
};

// The anchor a heading is linked by: lower case, spaces to dashes, other
// punctuation dropped.
std::string anchorOf(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c == ' ') {
            anchor += '-';
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            anchor += c;
        }
    }
    return anchor;
}

Page readPage(const std::string& text) {
    Page page;
    std::istringstream in(text);
    std::string line;
    bool fenced = false;
    bool previousBlank = true;
    bool inIndentedBlock = false;
    bool continued = false;
    std::string prose;
    // A code line that ends in a backslash goes on in the next.
    const auto addCode = [&](const std::string& code) {
        if (continued) {
            page.codeLines.back() += " " + code;
        } else {
            page.codeLines.push_back(code);
        }
        continued = code.ends_with('\\');
        if (continued) {
            page.codeLines.back().pop_back();
        }
    };
    while (std::getline(in, line)) {
        if (line.starts_with("```")) {
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            addCode(line);
            continue;
        }
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        // An indented code block begins after a blank line; four spaces
        // that follow a list item's line only continue the item.
        if (!blank && line.starts_with("    ") && (inIndentedBlock || previousBlank)) {
            inIndentedBlock = true;
            addCode(line.substr(4));
            continue;
        }
        inIndentedBlock = inIndentedBlock && blank;
        previousBlank = blank;
        if (line.starts_with("#")) {
            const auto start = line.find_first_not_of("# ");
            if (start != std::string::npos) {
                page.anchors.insert(anchorOf(line.substr(start)));
            }
        }
        prose += line + '\n';
    }
    // Inline code may run over a line's end.
    static const std::regex span("`([^`]+)`");
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), span); it != std::sregex_iterator();
         ++it) {
        std::string code = (*it)[1];
        std::replace(code.begin(), code.end(), '\n', ' ');
        page.codeSpans.push_back(code);
    }
    page.prose = std::regex_replace(prose, span, "");
    return page;
}

// Where the pages are checked against: the source tree, the build tree, and
// the options each program knows.
class Tree {
  public:
    Tree(fs::path source, fs::path build) : source_(std::move(source)), build_(std::move(build)) {
        for (const auto& entry : fs::directory_iterator(source_)) {
            topLevel_.insert(entry.path().filename().string());
        }
    }

    const fs::path& source() const { return source_; }

    // A file or folder of the tree, in the sources or built.
    bool exists(const std::string& path) const {
        return fs::exists(source_ / path) || fs::exists(build_ / path);
    }

    // Whether the word names a place in the tree: it begins with one of
    // the tree's top folders or files and holds no placeholder. The build
    // folders' contents come and go as the builds and the tests run.
    bool namesAPlaceInTheTree(const std::string& word) const {
        if (word.find_first_of("<>*$…{}|[]") != std::string::npos || word.find("...") != std::string::npos) {
            return false;
        }
        const auto slash = word.find('/');
        return slash != std::string::npos && slash > 0 && topLevel_.contains(word.substr(0, slash)) &&
               !word.starts_with("build");
    }

    // The program built under this name anywhere in the build tree.
    std::optional<fs::path> builtProgram(const std::string& name) const {
        if (programs_.empty()) {
            // Other tests write into the tree meanwhile: what vanishes is
            // passed over.
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(
                     build_, fs::directory_options::skip_permission_denied, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
                const std::string file = it->path().filename().string();
                if (it->is_directory(error) && (file == "CMakeFiles" || file == "test-output" ||
                                                file == "screenshots" || file == "Testing")) {
                    it.disable_recursion_pending();
                } else if (it->is_regular_file(error) &&
                           (it->status(error).permissions() & fs::perms::owner_exec) != fs::perms::none) {
                    programs_.emplace(file, it->path());
                }
            }
        }
        const auto found = programs_.find(name);
        return found == programs_.end() ? std::nullopt : std::optional(found->second);
    }

    // What the program says with --help.
    std::string helpOf(const fs::path& program) const {
        const auto known = help_.find(program);
        if (known != help_.end()) {
            return known->second;
        }
        std::string output;
        const std::string command = "'" + program.string() + "' --help 2>&1";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                output.append(buffer, read);
            }
            pclose(pipe);
        }
        return help_[program] = output;
    }

    // Whether a DOTFIELD_ configuration variable is one the build reads.
    bool configures(const std::string& variable) const {
        if (cmakeText_.empty()) {
            // The sources' CMake files; the build trees and hidden folders
            // at the top are no sources.
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(source_, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (it.depth() == 0 && it->is_directory(error) &&
                    (name.starts_with("build") || name.starts_with("."))) {
                    it.disable_recursion_pending();
                } else if (it->is_regular_file(error) &&
                           (name == "CMakeLists.txt" || it->path().extension() == ".cmake")) {
                    cmakeText_ += readFile(it->path());
                }
            }
        }
        return cmakeText_.find(variable) != std::string::npos;
    }

  private:
    fs::path source_;
    fs::path build_;
    std::set<std::string> topLevel_;
    mutable std::map<std::string, fs::path> programs_;
    mutable std::map<fs::path, std::string> help_;
    mutable std::string cmakeText_;
};

// The tools of the system a page shows commands of; theirs are not
// checked, but what they are told to build is.
const std::set<std::string> systemTools{"cd", "cmake", "ctest", "sudo", "udevadm", "git", "apt-get"};

std::string withoutQuotes(std::string word) {
    std::erase_if(word, [](char c) { return c == '\'' || c == '"' || c == ','; });
    return word;
}

// The faults of one page: each a line saying what is missing.
std::vector<std::string> faultsOf(const fs::path& file, const std::string& text, const Tree& tree) {
    std::vector<std::string> faults;
    const Page page = readPage(text);
    const std::string name = fs::relative(file, tree.source()).string();

    // Links and pictures.
    static const std::regex link(R"((!?)\[[^\]]*\]\(([^)\s]+)\))");
    for (auto it = std::sregex_iterator(page.prose.begin(), page.prose.end(), link);
         it != std::sregex_iterator(); ++it) {
        const bool picture = (*it)[1] == "!";
        const std::string target = (*it)[2];
        if (target.starts_with("http://") || target.starts_with("https://") ||
            target.starts_with("mailto:")) {
            continue;
        }
        const auto hash = target.find('#');
        const std::string path = target.substr(0, hash);
        const fs::path resolved = path.empty() ? file : (file.parent_path() / path).lexically_normal();
        if (!fs::exists(resolved)) {
            faults.push_back(name + ": the " + (picture ? "picture " : "link ") + target + " leads nowhere");
            continue;
        }
        if (picture) {
            const std::string head = readFile(resolved).substr(0, 8);
            if (head != "\x89PNG\r\n\x1a\n" && !head.starts_with("\xff\xd8") && !head.starts_with("<svg") &&
                !head.starts_with("<?xml")) {
                faults.push_back(name + ": the picture " + target + " is no picture");
            }
        }
        if (hash != std::string::npos) {
            const Page linked = readPage(readFile(resolved));
            if (!linked.anchors.contains(target.substr(hash + 1))) {
                faults.push_back(name + ": the link " + target + " names no heading there");
            }
        }
    }

    // Files and folders of the tree, wherever code names them.
    std::vector<std::string> code = page.codeLines;
    code.insert(code.end(), page.codeSpans.begin(), page.codeSpans.end());
    for (const std::string& each : code) {
        for (const std::string& word : words(each.substr(0, each.find(" #")))) {
            const std::string place = withoutQuotes(word);
            if (tree.namesAPlaceInTheTree(place) && !tree.exists(place)) {
                faults.push_back(name + ": " + place + " is not in the tree");
            }
            if (place.starts_with("-DDOTFIELD_") && !tree.configures(place.substr(2, place.find('=') - 2))) {
                faults.push_back(name + ": the build has no " + place.substr(2, place.find('=') - 2));
            }
        }
    }

    // Commands: a code block's every line, and code that begins with a
    // script or a program of the tree.
    const auto checkCommand = [&](const std::string& line, bool shownAsCommand) {
        std::vector<std::string> command = words(line.substr(0, line.find(" #")));
        // Settings of the environment, and sudo, come before the program.
        while (!command.empty() &&
               (command.front() == "sudo" ||
                (command.front().find('=') != std::string::npos && command.front().front() != '-'))) {
            command.erase(command.begin());
        }
        if (command.empty()) {
            return;
        }
        const std::string program = withoutQuotes(command.front());
        const std::vector<std::string> arguments(command.begin() + 1, command.end());
        if (program.find('/') != std::string::npos && tree.namesAPlaceInTheTree(program) &&
            !tree.exists(program)) {
            return; // said above
        }
        // An option is known when the script's text or the program's help
        // names it whole.
        std::string known;
        if (systemTools.contains(program)) {
            // What cmake is asked to build is a program of the tree.
            for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
                if (arguments[index] == "--target" && !tree.builtProgram(arguments[index + 1])) {
                    faults.push_back(name + ": no program " + arguments[index + 1] + " is built (" + line +
                                     ")");
                }
            }
            return;
        }
        if (program.find('/') != std::string::npos && tree.namesAPlaceInTheTree(program) &&
            fs::is_regular_file(tree.source() / program)) {
            // A script handles its options in its text, or hands them to
            // the program (scripts/run.sh).
            known = readFile(tree.source() / program);
        } else if (const auto built = tree.builtProgram(fs::path(program).filename().string());
                   built && (program.find('/') == std::string::npos || tree.exists(program))) {
            known = tree.helpOf(*built);
        } else if (shownAsCommand) {
            faults.push_back(name + ": no program " + program + " (" + line + ")");
            return;
        } else {
            return;
        }
        static const std::regex option("(^|[^A-Za-z0-9_-])(--[A-Za-z][A-Za-z0-9_-]*)");
        for (const std::string& argument : arguments) {
            for (auto it = std::sregex_iterator(argument.begin(), argument.end(), option);
                 it != std::sregex_iterator(); ++it) {
                if (!std::regex_search(known, std::regex(std::string((*it)[2]) + "([^A-Za-z0-9_-]|$)"))) {
                    faults.push_back(name + ": " + program + " has no option " + std::string((*it)[2]) +
                                     " (" + line + ")");
                }
            }
        }
    };
    for (const std::string& line : page.codeLines) {
        checkCommand(line, true);
    }
    for (const std::string& span : page.codeSpans) {
        checkCommand(span, false);
    }
    return faults;
}

std::vector<fs::path> pages(const fs::path& source) {
    std::vector<fs::path> all{source / "README.md"};
    for (const auto& entry : fs::directory_iterator(source / "docs")) {
        if (entry.path().extension() == ".md") {
            all.push_back(entry.path());
        }
    }
    return all;
}

TEST(Documentation, EveryLinkPictureFileAndCommandOfTheReadmeAndItsPagesIsThere) {
    const Tree tree(DOTFIELD_SOURCE_DIR, DOTFIELD_BINARY_DIR);
    const std::vector<fs::path> all = pages(tree.source());
    EXPECT_GE(all.size(), 2u);
    for (const fs::path& page : all) {
        SCOPED_TRACE(page.string());
        for (const std::string& fault : faultsOf(page, readFile(page), tree)) {
            ADD_FAILURE() << fault;
        }
    }
}

// The README is read in a few minutes: no paragraph, and no item of a
// list, runs over 150 words; the reference is in docs/.
TEST(Documentation, NoParagraphOfTheReadmeRunsOver150Words) {
    std::istringstream lines(readFile(fs::path(DOTFIELD_SOURCE_DIR) / "README.md"));
    std::string paragraph;
    const auto check = [&paragraph] {
        EXPECT_LE(words(paragraph).size(), 150u) << paragraph;
        paragraph.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        const bool item = line.starts_with("- ") || std::regex_search(line, std::regex("^[0-9]+\\. "));
        if (line.find_first_not_of(" \t") == std::string::npos || item) {
            check();
        }
        if (!line.starts_with("    ")) { // a command
            paragraph += line + ' ';
        }
    }
    check();
}

// Every page of docs/ is reached from the README, directly or through
// another page.
TEST(Documentation, EveryPageIsReachedFromTheReadme) {
    const fs::path source = DOTFIELD_SOURCE_DIR;
    std::set<fs::path> reached{source / "README.md"};
    std::vector<fs::path> toRead{source / "README.md"};
    static const std::regex link(R"(\]\(([^)#\s]+\.md)(#[^)]*)?\))");
    while (!toRead.empty()) {
        const fs::path page = toRead.back();
        toRead.pop_back();
        const std::string text = readFile(page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
             ++it) {
            const fs::path target = fs::weakly_canonical(page.parent_path() / std::string((*it)[1]));
            if (reached.insert(target).second) {
                toRead.push_back(target);
            }
        }
    }
    for (const fs::path& page : pages(source)) {
        EXPECT_TRUE(reached.contains(fs::weakly_canonical(page))) << page << " is linked from nowhere";
    }
}

// The check finds what a page gets wrong: each of these pages has one fault.
TEST(Documentation, TheCheckFindsAPagesFaults) {
    const Tree tree(DOTFIELD_SOURCE_DIR, DOTFIELD_BINARY_DIR);
    const fs::path page = fs::path(DOTFIELD_SOURCE_DIR) / "docs" / "checked.md";
    const std::pair<const char*, const char*> cases[] = {
        {"See [the tour](tour.md).\n", "the link tour.md leads nowhere"},
        {"See [the layout](layout.md#no-such-heading).\n", "names no heading"},
        {"![The window](images/no-such-window.png)\n", "the picture images/no-such-window.png leads nowhere"},
        {"![A page](layout.md)\n", "is no picture"},
        {"Run it:\n\n    scripts/start.sh\n", "scripts/start.sh is not in the tree"},
        {"Run it:\n\n    dotfield-runner --simulated\n", "no program dotfield-runner"},
        {"Start `dotfield --simulated-instrumentation`.\n",
         "dotfield has no option --simulated-instrumentation"},
        {"Start `dotfield-test-harness --screenshot FILE`.\n", "has no option --screenshot"},
        {"Start `scripts/run.sh --verbose`.\n", "scripts/run.sh has no option --verbose"},
        {"    cmake --build build --target DotfieldNoSuchTests\n", "no program DotfieldNoSuchTests is built"},
        {"Configure with `-DDOTFIELD_NO_SUCH_THING=ON`.\n", "the build has no DOTFIELD_NO_SUCH_THING"},
        {"The code is in `Dotfield/Printing/NoSuchFolder/`.\n",
         "Dotfield/Printing/NoSuchFolder/ is not in the tree"},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(text);
        const std::vector<std::string> faults = faultsOf(page, text, tree);
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("none") : faults.front());
        EXPECT_NE(faults.front().find(fault), std::string::npos) << faults.front();
    }
    // What a page may show: options the programs and scripts know, places
    // of the tree in the sources or built, placeholders, the system's tools.
    const char* sound =
        "Start `dotfield --simulated-instrument=IIa examples/two-solutions.pattern`, or `dotfield --help`.\n"
        "`dotfield-test-harness [--screenshot-and-quit FILE.png] [--] [dotfield arguments...]`\n"
        "`Dotfield/tests/Harness/dotfield-test-harness`, `Dotfield/tests/<Area>/<Folder>/`, "
        "`$XDG_CONFIG_HOME/x`\n"
        "See [the layout](layout.md#tests) and ![the window](images/main-window.png).\n\n"
        "    scripts/run.sh --simulated-instrument=Proto   # another model\n"
        "    DESTDIR=/tmp/x cmake --install build --prefix /usr\n"
        "    sudo udevadm control --reload\n";
    EXPECT_EQ(faultsOf(page, sound, tree), std::vector<std::string>{});
}

} // namespace
