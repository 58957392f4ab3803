#pragma once
// The main window's title as the program sets it before the window exists (start-up may name the
// window before showing it): kept, answered, and handed to the window once it is made.
#include <functional>
#include <optional>
#include <string>

namespace nimbrel {

class PendingTitle {
public:
    void set(std::string title) { title_ = std::move(title); }
    // The title while there is no window: the one set, else the product's name.
    std::string text() const;
    // Hands the title set, if any, to a window just made.
    void giveTo(const std::function<void(const std::string&)>& setWindowTitle) const {
        if (title_) setWindowTitle(*title_);
    }

private:
    std::optional<std::string> title_;
};

}  // namespace nimbrel
