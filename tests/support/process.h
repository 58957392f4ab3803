#pragma once
// Runs a program of ours as a user would, capturing what it prints.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nimbrel::test {

// How long a program or a child may take before it is killed. Our runs take well under a second; one
// that is still going after this waits for something that never comes (a window nobody closes, a
// server nobody answers), and the test says so and goes on instead of hanging until CTest kills it.
inline constexpr std::chrono::milliseconds kProcessDeadline{30000};

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out, err;
    bool timedOut = false;  // killed at the deadline (the test has failed, and err says so)
    // The log nimbrel-report printed: out without the one line end it adds after the log's closing rule
    // (so that a terminal's prompt starts on a line of its own). Unchanged when out does not end so.
    std::string printedLog() const { return out.ends_with("=\r\n") ? out.substr(0, out.size() - 2) : out; }
};

// Runs path with args; env entries are added to (or replace) the test's own environment. When asUser
// is set and the test runs as root, the program runs as that user id (so permissions apply). A program
// still running at the deadline is killed and fails the test.
ProcessResult runProcess(const std::string& path, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, int asUser = -1,
                         std::chrono::milliseconds deadline = kProcessDeadline);

// Runs work in a forked child and returns its exit code (-1 when it did not exit normally). When asUser
// is set and the test runs as root, the child runs as that user id, so permissions bind as they do for
// an ordinary user. A child still running at the deadline is killed and fails the test.
int runInChild(const std::function<int()>& work, int asUser = -1,
               std::chrono::milliseconds deadline = kProcessDeadline);

// The user id of "nobody", whom tests run as where root would pass every permission check.
inline constexpr int kNobody = 65534;

// Copies one of the built programs into folder (its program folder) and returns the copy's path.
std::string installProgram(const std::string& name, const std::string& folder);

}  // namespace nimbrel::test
