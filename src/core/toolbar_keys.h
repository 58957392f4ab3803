#pragma once
// The keys of a window's toolbar commands, declared once beside the command so that both front ends
// bind the same keys and show the same tool tips. A command has at most three keys: the plain keys a
// Windows user expects (Enter, Escape, Delete, Ctrl+letter) and, for the rest, Alt and the caption's
// access letter.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace nimbrel {

struct KeyStroke {
    enum Kind : unsigned char { None, Enter, Escape, Delete, CtrlLetter, AltLetter };
    Kind kind = None;
    char letter = 0;  // upper case, for CtrlLetter and AltLetter
    constexpr bool operator==(const KeyStroke&) const = default;
};

inline constexpr KeyStroke kEnterKey{KeyStroke::Enter};
inline constexpr KeyStroke kEscapeKey{KeyStroke::Escape};
inline constexpr KeyStroke kDeleteKey{KeyStroke::Delete};
constexpr KeyStroke CtrlKey(char letter) { return {KeyStroke::CtrlLetter, letter}; }

// Alt and the letter after the caption's '&' ("Co&mpare" -> Alt+M); no key when the caption has none.
constexpr KeyStroke AltKeyOf(std::string_view caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {  // "&&" is a plain ampersand
            ++i;
            continue;
        }
        char c = caption[i + 1];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return {KeyStroke::AltLetter, c};
    }
    return {};
}

struct ToolbarButton {
    const char* key;      // what the presenter's Toolbar_ButtonClick takes; names the picture
    const char* caption;  // as shown, '&' before the access letter
    std::array<KeyStroke, 3> keys{};
};

// A button whose only keys are Alt and its caption's access letter.
constexpr ToolbarButton AltButton(const char* key, const char* caption) {
    return {key, caption, {AltKeyOf(caption)}};
}

// The buttons' keys in order, as the windows dispatch them.
template <size_t N>
constexpr std::array<const char*, N> KeysOf(const std::array<ToolbarButton, N>& buttons) {
    std::array<const char*, N> keys{};
    for (size_t i = 0; i < N; ++i) keys[i] = buttons[i].key;
    return keys;
}

// "Ctrl+S", "Enter", "Esc", "Del", "Alt+M"; empty for no key.
std::string KeyStrokeText(const KeyStroke& stroke);
// The caption without its '&' and the keys after it: "Save (Ctrl+S)", "Close (Enter, Esc)".
std::string ToolTipText(const ToolbarButton& button);
// The caption without its '&'.
std::string PlainCaption(std::string_view caption);
// The button a key stroke stands for in the table; null for none.
const ToolbarButton* ButtonOfStroke(std::span<const ToolbarButton> buttons, const KeyStroke& stroke);

}  // namespace nimbrel
