#pragma once
// A file system whose file manager only records what it was asked to show: no program starts in a test.
#include <string>
#include <vector>

namespace nimbrel::test {

template <class FileSystem>
class RecordsFileManager : public FileSystem {
public:
    std::vector<std::string> shownInFileManager;
    bool fileManagerOpens = true;  // what the file manager answers
    bool showInFileManager(const std::string& path) override {
        shownInFileManager.push_back(path);
        return fileManagerOpens;
    }
};

}  // namespace nimbrel::test
