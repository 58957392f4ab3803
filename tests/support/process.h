#pragma once
// Runs a program of ours as a user would, capturing what it prints.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nimbrel::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out, err;
};

// Runs path with args; env entries are added to (or replace) the test's own environment. When asUser
// is set and the test runs as root, the program runs as that user id (so permissions apply).
ProcessResult runProcess(const std::string& path, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, int asUser = -1);

// Runs work in a forked child and returns its exit code (-1 when it did not exit normally). When asUser
// is set and the test runs as root, the child runs as that user id, so permissions bind as they do for
// an ordinary user.
int runInChild(const std::function<int()>& work, int asUser = -1);

// The user id of "nobody", whom tests run as where root would pass every permission check.
inline constexpr int kNobody = 65534;

// Copies one of the built programs into folder (its program folder) and returns the copy's path.
std::string installProgram(const std::string& name, const std::string& folder);

}  // namespace nimbrel::test
