#pragma once
// Runs a program of ours as a user would, capturing what it prints.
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

// Copies one of the built programs into folder (its program folder) and returns the copy's path.
std::string installProgram(const std::string& name, const std::string& folder);

}  // namespace nimbrel::test
