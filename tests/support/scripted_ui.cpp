#include "support/scripted_ui.h"

#include <fstream>

namespace nimbrel::test {

void ScriptedUi::pumpEvents() {
    ++pumps;
    if (onPump) {
        auto f = onPump;
        f();
    }
}

int ScriptedUi::messageBox(const MessageBox& box) {
    boxes.push_back(box);
    if (answers.empty()) return fallback;
    int a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedUi::saveScreenshot(const std::string& path) {
    screenshots.push_back(path);
    std::ofstream(path, std::ios::binary) << "BM";
}

void ScriptedUi::showMainWindow() { ++mainShown; }

}  // namespace nimbrel::test
