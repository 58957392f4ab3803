#include "support/substitute_fixture.h"

#include <filesystem>

#include "support/app_fixture.h"
#include "support/fake_clock.h"

namespace nimbrel::test {

namespace {
bool isProfile(const std::string& path) {
    return path.size() >= 18 && path.compare(path.size() - 18, 18, "accpac-session.ini") == 0;
}
}  // namespace

std::optional<uint32_t> ProfileCountingFileSystem::attributes(const std::string& path) {
    if (isProfile(path)) ++profileTouches;
    return LinuxFileSystem::attributes(path);
}

std::string ProfileCountingFileSystem::readFile(const std::string& path) {
    if (isProfile(path)) ++profileTouches;
    return LinuxFileSystem::readFile(path);
}

SubstituteFixture::SubstituteFixture() : app(platform, ui, reporter) {
    fake.clock.step = 0;
    app.endProgram = [] { throw detail::ProgramEnded{}; };
}

void SubstituteFixture::copySample() {
    std::filesystem::copy(
        NIMBREL_TEST_FIXTURES_DIR "/accpac", dir.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

std::string SubstituteFixture::between(const std::string& from, const std::string& to) const {
    const std::string& t = app.run.log.plainText();
    const auto a = t.find(from);
    const auto b = a == std::string::npos ? a : t.find(to, a);
    return a == std::string::npos || b == std::string::npos ? "<missing>" : t.substr(a, b - a);
}

std::string SubstituteFixture::errorLogs() const {
    std::string all;
    const std::string folder = dir.file("Logs");
    if (!std::filesystem::is_directory(folder)) return all;
    for (const auto& n : listNames(folder))
        if (n.find("ErrorLog") != std::string::npos) all += readFile(folder + "/" + n);
    return all;
}

}  // namespace nimbrel::test
