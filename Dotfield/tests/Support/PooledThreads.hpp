#pragma once
// The threads of Qt's global pool this process has started, by the name Qt
// gives them; they stay a while after their work. Qt's raster painter hands
// every translucent fill of more than about a hundred spans to that pool, so a
// graph that redraws all day should start none.

#include <filesystem>
#include <fstream>
#include <string>

namespace Dotfield::Testing {

inline int qtPoolThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += name == "Thread (pooled)" ? 1 : 0;
    }
    return count;
}

} // namespace Dotfield::Testing
