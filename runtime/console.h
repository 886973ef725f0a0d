#pragma once
// The text console: the 80x25 screen model with its cursor and colours, the ways text reaches
// it (the character step, positioned text, the console text stream, boxes, erasing), the
// keyboard (type-ahead buffer, poll, key reads, the key prompt) and the settings word.
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/keycode.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/terminal.h"

namespace kestora {

class Printer;

enum class BoxStyle { Erase, Double, Single };

// Attribute bytes of the start-up colours.
constexpr std::uint8_t StandardStartAttr = 7;    // light grey on black
constexpr std::uint8_t EnhancedStartAttr = 112;  // black on light grey

// The character that rings the terminal's bell rather than taking a cell.
constexpr std::uint8_t Bell = 7;

// The characters that the character step gives a meaning of their own (a carriage return, a
// line feed, the bell); every other character takes a cell.
constexpr bool isControlCharacter(std::uint8_t c)
{
    constexpr std::uint32_t Controls = (1u << '\r') | (1u << '\n') | (1u << Bell);
    return c < 32 && ((Controls >> c) & 1u) != 0;
}

// The attribute a ColorSpec such as "W", "B+" or "GR+/B" names.
std::uint8_t parseColorSpec(std::string_view colorSpec);

class Console {
public:
    Console(Terminal& terminal, Printer& printer);

    ScreenModel& screen() { return screen_; }
    const ScreenModel& screen() const { return screen_; }
    SettingFlags& settings() { return settings_; }
    const SettingFlags& settings() const { return settings_; }
    Terminal& terminal() { return terminal_; }

    // Colours.
    void setColor(std::string_view colorSpec);
    void setColor();
    void selectStandard() { current_ = standard_; }
    void selectEnhanced() { current_ = enhanced_; }
    std::uint8_t standardAttr() const { return standard_; }
    std::uint8_t enhancedAttr() const { return enhanced_; }
    std::uint8_t currentAttr() const { return current_; }

    // The logical cursor; every positioning moves the visible cursor with it.
    void placeCursor(int row, int col);
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }

    // The character step. While a positioned statement runs, output at the last cell does not
    // scroll the screen; everywhere else it does.
    void writeChar(std::uint8_t c);
    void writeText(std::string_view text);
    // writeText for a text known to hold no control character, as a label written as a
    // literal or a number shown through such a template: it is not looked through again.
    void writePlainText(std::string_view text);
    void setScrollSuppressed(bool suppressed) { scrollSuppressed_ = suppressed; }
    bool scrollSuppressed() const { return scrollSuppressed_; }

    void eraseToEndOfLine(bool below);
    // Blanks the whole screen and homes the cursor; the runtime also drops pending fields.
    void clearScreen();
    void drawBox(int top, int left, int bottom, int right, BoxStyle style);
    void beep() { writeChar(Bell); }

    // Console text stream: to every destination of the settings' mask.
    void streamChar(std::uint8_t c);
    void streamText(std::string_view text);
    void streamNewLine();

    // Keyboard. A click (isClick) reaches the field editor alone: every other reader passes
    // it over, and the poll does not type it ahead.
    void pollKeyboard();
    KeyCode readKey();
    // readKey with the function-key macros expanded and the clicks kept, as the field editor
    // reads keys.
    KeyCode readEditorKey();
    void discardTypeAhead() { typeAheadCount_ = 0; }
    int typeAheadCount() const { return typeAheadCount_; }
    // The key prompt: new line, "Press any key to continue...", one key, its echo.
    void waitForKey();
    void setFunctionKeyMacro(int n, std::string_view text);
    // Shows the model and waits for a key straight from the keyboard, past the type-ahead.
    KeyCode waitKeyboard();

private:
    // writeText's way for a text that reaches the last column or holds a control character.
    void writeTextInRuns(std::string_view text);
    void lineFeed();
    void scrollUp();
    void fillRow(int row, int fromCol, int toCol);
    void enqueue(KeyCode key);
    KeyCode readKeyOrClick();
    KeyCode waitKeyOrClick();
    void terminatePrompt();
    std::string_view functionKeyMacro(KeyCode key) const;

    Terminal& terminal_;
    Printer& printer_;
    ScreenModel screen_;
    SettingFlags settings_;
    int row_ = 0;
    int col_ = 0;
    std::uint8_t standard_ = StandardStartAttr;
    std::uint8_t enhanced_ = EnhancedStartAttr;
    std::uint8_t current_ = StandardStartAttr;
    bool scrollSuppressed_ = false;

    static constexpr int TypeAheadCapacityNoBreak = 15;
    static constexpr int TypeAheadSetting = 20;  // the capacity while Esc can break
    std::array<KeyCode, TypeAheadSetting> typeAhead_{};
    int typeAheadHead_ = 0;
    int typeAheadCount_ = 0;

    static constexpr int FunctionKeys = 10;
    static constexpr int MacroLength = 32;
    struct Macro {
        std::array<char, MacroLength> text{};
        std::uint8_t length = 0;
    };
    std::array<Macro, FunctionKeys> macros_{};
    std::string_view pendingMacro_;
};

}  // namespace kestora
