#pragma once
// The folder of one window test: under %TEMP%, named after the process and the test, made empty.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace nimbrel::win32 {

inline std::filesystem::path freshTestFolder(const std::string& prefix) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder =
        std::filesystem::path(temp) / (prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace nimbrel::win32
