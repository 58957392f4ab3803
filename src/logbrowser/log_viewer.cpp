#include "logbrowser/log_viewer.h"

#include "core/app.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nimbrel {

void LogDetails::Form_Load() {
    Procedure proc{app_, "frmLogDetails.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { view_.setFile(app_.selectedLogPath); });
        step([&] { ReadLog(app_.selectedLogPath); });
    });
}

void LogDetails::ReadLog(const std::string& path) {
    Procedure proc{app_, "frmLogDetails.ReadLog"};
    proc.run([&](Step& step) {
        auto& fs = app_.platform.fs;
        std::string bytes;
        step([&] {
            // Opened for reading with "create if missing", as the classic text stream does.
            if (!fs.attributes(path)) fs.appendText(path, "");
            bytes = fs.readFile(path);
            // Reading all of an empty text stream fails.
            if (bytes.empty()) platform::raise(62, "Input past end of file");
        });
        step([&] { view_.setText(TextAsUtf8(bytes)); });
    });
}

void LogDetails::Toolbar_ButtonClick(std::string_view key) {
    Procedure proc{app_, "frmLogDetails.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Close") CloseMe();
        });
    });
}

void LogDetails::CloseMe() {
    Procedure proc{app_, "frmLogDetails.CloseMe"};
    proc.run([&](Step& step) { step([&] { view_.closeWindow(); }); });
}

void SessionDetails::Form_Load() {
    Procedure proc{app_, "frmSession.Form_Load"};
    proc.run([&](Step& step) { step([&] { view_.setText(TextAsUtf8(app_.run.log.plainText())); }); });
}

void SessionDetails::Toolbar_ButtonClick(std::string_view key) {
    Procedure proc{app_, "frmSession.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Close") CloseMe();
        });
    });
}

void SessionDetails::CloseMe() {
    Procedure proc{app_, "frmSession.CloseMe"};
    proc.run([&](Step& step) { step([&] { view_.closeWindow(); }); });
}

}  // namespace nimbrel
