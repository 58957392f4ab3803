#include "core/toolbar_keys.h"

namespace nimbrel {

std::string KeyStrokeText(const KeyStroke& stroke) {
    switch (stroke.kind) {
        case KeyStroke::Enter:
            return "Enter";
        case KeyStroke::Escape:
            return "Esc";
        case KeyStroke::Delete:
            return "Del";
        case KeyStroke::CtrlLetter:
            return std::string("Ctrl+") + stroke.letter;
        case KeyStroke::AltLetter:
            return std::string("Alt+") + stroke.letter;
        case KeyStroke::None:
            break;
    }
    return {};
}

std::string PlainCaption(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';  // "&&" is a plain ampersand
            ++i;
        }
    }
    return out;
}

std::string ToolTipText(const ToolbarButton& button) {
    std::string keys;
    for (const KeyStroke& k : button.keys) {
        const std::string text = KeyStrokeText(k);
        if (text.empty()) continue;
        if (!keys.empty()) keys += ", ";
        keys += text;
    }
    std::string tip = PlainCaption(button.caption);
    if (!keys.empty()) tip += " (" + keys + ")";
    return tip;
}

const ToolbarButton* ButtonOfStroke(std::span<const ToolbarButton> buttons, const KeyStroke& stroke) {
    if (stroke.kind == KeyStroke::None) return nullptr;
    for (const ToolbarButton& b : buttons)
        for (const KeyStroke& k : b.keys)
            if (k == stroke) return &b;
    return nullptr;
}

}  // namespace nimbrel
