/*
 * Keeps a plain command line's state as strings: the prompt as shown, the whole line text, the
 * stored prompt, the typed input and a reference point. ShowPrompt starts a new prompt and clears
 * the typed text. TypeCharacter adds each keystroke to both the typed input and the line.
 * CheckInput decides whether Enter ends the input; if it does, ParsePoint or ParseValue reads the
 * typed text with strtod and rewrites the line as prompt plus the value to four decimals. The next
 * mode-0 ShowPrompt then moves that answered line to the message line.
 */
#include "JQ/workspace/engine/testing/recording_command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "JQ/workspace/engine/command_ids.h"

namespace jq::testing {

namespace {

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text != '\0'; ++text) {
        out.push_back(static_cast<char16_t>(*text));
    }
    return out;
}

// Any character from 0x80 up becomes '?', so full-width digits never read as a number here.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// The whole text as one number; false for anything else.
bool ReadNumber(std::u16string_view text, double& value) {
    const std::string narrow = Narrow(text);
    if (narrow.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(narrow.c_str(), &end);
    // True only when strtod used up the whole text: "7.5" passes, while "7.5x" and "1/0" fail.
    return end == narrow.c_str() + narrow.size();
}

std::u16string Format(const char* format, double x, double y) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, x, y);
    return Ascii(buffer);
}

}  // namespace

void RecordingCommandLine::ShowPrompt(int mode, std::u16string_view text) {
    typedInput.clear();
    // Mode 2 only relabels the prompt line; the line text, stored prompt and prompt history stay
    // as they were.
    if (mode == 2) {
        promptLabel = text;
        return;
    }
    // Mode 0 first moves the old line to the message line, e.g. "第一点33.0000,44.0000" after a click
    // was answered.
    if (mode == 0) {
        messageLine = lineText;
    }
    lineText = text;
    storedPrompt = text;
    promptLabel = text;
    prompts.emplace_back(text);
}

void RecordingCommandLine::ShowPromptWith(std::u16string_view text) {
    promptLabel = storedPrompt + std::u16string(text);
}

void RecordingCommandLine::TypeCharacter(char16_t character) {
    // Backspace (8) removes one character from both strings, which stay in step because every
    // typed character was added to both; other control characters are dropped.
    if (character == 8) {
        if (!typedInput.empty()) {
            typedInput.pop_back();
            lineText.pop_back();
        }
    } else if (character >= 0x20) {
        typedInput.push_back(character);
        lineText.push_back(character);
    }
    promptLabel = lineText;
}

int RecordingCommandLine::CheckInput(int pointExpected) {
    if (typedInput.empty()) {
        return 0;
    }
    const char16_t first = typedInput.front();
    // Enter ends the input when no point is wanted, when the text starts with O or o, or when it
    // already holds a comma. Otherwise a comma is added and 0 is returned, so "10" becomes "10,"
    // and waits for y.
    if (pointExpected == 0 || first == u'O' || first == u'o' ||
        typedInput.find(u',') != std::u16string::npos) {
        return 1;
    }
    TypeCharacter(u',');
    return 0;
}

int RecordingCommandLine::ParsePoint(double& x, double& y) {
    if (typedInput.empty()) {
        return 0;
    }
    std::u16string text = typedInput;
    bool relative = false;
    if (text == u"O" || text == u"o") {
        x = y = 0.0;
        lineText = storedPrompt + Format("%1.4lf,%1.4lf", x, y);
        return 1;
    }
    // '@' makes the point relative to the reference point: with a reference of 7,8, "@3,2" gives
    // 10,10.
    if (text.front() == u'@') {
        relative = true;
        text.erase(0, 1);
    }
    const auto comma = text.find(u',');
    // Both sides must read as whole numbers, so "10," with nothing after the comma is refused.
    if (comma == std::u16string::npos || !ReadNumber(text.substr(0, comma), x) ||
        !ReadNumber(text.substr(comma + 1), y)) {
        return 0;
    }
    if (relative) {
        x += referenceX;
        y += referenceY;
    }
    lineText = storedPrompt + Format("%1.4lf,%1.4lf", x, y);
    return 1;
}

int RecordingCommandLine::ParseValue(double& v) {
    if (!ReadNumber(typedInput, v)) {
        return 0;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.4lf", v);
    lineText = storedPrompt + Ascii(buffer);
    return 1;
}

void RecordingCommandLine::SetAnsweredPoint(double x, double y) {
    lineText = storedPrompt + Format("%1.4lf,%1.4lf", x, y);
}

void RecordingCommandLine::ShowCursorPosition(double x, double y) {
    cursorReadout = Format(" %1.3lf,%1.3lf\n", x, y);
}

void RecordingCommandLine::ShowReferencePoint(double x, double y) {
    referenceX = x;
    referenceY = y;
}

int RecordingCommandLine::TrackModifier(int key, int released) {
    switch (key) {
        case virtual_key::kTab:
            // Held values are 1 for Tab, 2 for Shift and 4 for Ctrl, and 0 once released; 1 is
            // returned only for these three keys.
            settings_.tabHeld = released != 0 ? 0 : 1;
            return 1;
        case virtual_key::kShift:
            settings_.shiftHeld = released != 0 ? 0 : 2;
            return 1;
        case virtual_key::kControl:
            settings_.ctrlHeld = released != 0 ? 0 : 4;
            return 1;
        default:
            return 0;
    }
}

}  // namespace jq::testing
