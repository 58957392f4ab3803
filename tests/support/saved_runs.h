#pragma once
// Runs of the program on the fake platform, one after another, each saving its pair in the Logs
// folder: the logs that comparing and reading back are tested on. ACCPAC signs on with two modules.
#include <string>

#include "support/app_fixture.h"

namespace nimbrel::test {

struct SavedRuns : AppFixture {
    SavedRuns();
    // One run (the start, or a Refresh a minute after the previous run); the saved .log's path.
    std::string run();
    int runs = 0;
};

}  // namespace nimbrel::test
