#pragma once
// Whether threads of Qt's global pool ran: Qt's raster painter hands every
// translucent fill of more than about a hundred spans to that pool, so a graph
// that redraws all day should wake none. The pool's threads (by the name Qt
// gives them) stay a while after their work and are used again, so a test
// takes a look before and compares: a pool thread that is new, or has been
// switched to since, ran in between, whichever test started it.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace Dotfield::Testing {

class QtPoolActivity {
  public:
    QtPoolActivity() : before_(look()) {}

    // A pool thread started or ran since the look; one that ended meanwhile
    // (its idle time ran out) does not count.
    bool ranSince() const {
        for (const auto& [thread, switches] : look()) {
            const auto earlier = before_.find(thread);
            if (earlier == before_.end() || earlier->second != switches) {
                return true;
            }
        }
        return false;
    }

  private:
    // Each pool thread's id with the times it has been switched to.
    static std::map<std::string, std::string> look() {
        std::map<std::string, std::string> threads;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            if (name != "Thread (pooled)") {
                continue;
            }
            std::ifstream status(task.path() / "status");
            std::string switches;
            for (std::string line; std::getline(status, line);) {
                if (line.starts_with("voluntary_ctxt_switches") || line.starts_with("nonvoluntary_ctxt_switches")) {
                    switches += line;
                }
            }
            threads[task.path().filename().string()] = switches;
        }
        return threads;
    }

    std::map<std::string, std::string> before_;
};

} // namespace Dotfield::Testing
