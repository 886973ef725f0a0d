// The field editor: the only way a person enters anything. It walks the pending input fields
// in registration order, lets the keys type, insert and delete on each field's template,
// rebuilds numbers as they are typed, checks bounds as a field is left, and keeps the text of
// every field that is left changed. All state lives in fixed buffers.
#include "runtime/field_editor.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "runtime/menu_choice.h"
#include "runtime/templates.h"

namespace kestora {

namespace {

// The insert indicator and the range message share row 0.
constexpr int MessageRow = 0;
constexpr int IndicatorCol = 45;
constexpr std::string_view IndicatorOn = "INSERT";
constexpr std::string_view IndicatorOff = "      ";
constexpr int RangeCol = 34;
// Blanks written over the range message when its end cannot be told from the cursor.
constexpr int RangeFallbackBlanks = 44;
// Where the cursor rests once the editing is over: the row above the last one.
constexpr int RestRow = 23;
constexpr int RestCol = 0;

constexpr char Blank = ' ';

std::uint8_t byteOf(char c) { return static_cast<std::uint8_t>(c); }

// A number's text as typed, without the thousands separators the template put into it.
ValueText withoutSeparators(std::string_view text)
{
    ValueText digits;
    for (char c : text)
        if (c != ',') digits.push_back(c);
    return digits;
}

// What a key does in a field.
// clang-format off
enum class EditAction : std::uint8_t {
    Ignore, Type, NextField, PreviousField, Right, Left, WordLeft, WordRight, DeleteLeft, Delete,
    BlankToEnd, ToggleInsert, EndChecked, Abandon, Click,
};
// clang-format on

struct EditKey {
    KeyCode key;
    EditAction action;
};

// The editor's keys: each action's PC keys first, then its Ctrl-letter equivalents.
constexpr EditKey EditKeys[] = {
    {KeyCode::Enter, EditAction::NextField},
    {KeyCode::Down, EditAction::NextField},
    {KeyCode::CtrlRight, EditAction::NextField},
    {KeyCode::CtrlX, EditAction::NextField},
    {KeyCode::CtrlJ, EditAction::NextField},
    {KeyCode::CtrlN, EditAction::NextField},
    {KeyCode::CtrlB, EditAction::NextField},

    {KeyCode::Up, EditAction::PreviousField},
    {KeyCode::CtrlLeft, EditAction::PreviousField},
    {KeyCode::CtrlE, EditAction::PreviousField},
    {KeyCode::CtrlK, EditAction::PreviousField},
    {KeyCode::CtrlU, EditAction::PreviousField},
    {KeyCode::CtrlZ, EditAction::PreviousField},

    {KeyCode::Right, EditAction::Right},
    {KeyCode::CtrlD, EditAction::Right},
    {KeyCode::CtrlL, EditAction::Right},

    {KeyCode::Left, EditAction::Left},
    {KeyCode::CtrlS, EditAction::Left},

    {KeyCode::Home, EditAction::WordLeft},
    {KeyCode::CtrlA, EditAction::WordLeft},

    {KeyCode::End, EditAction::WordRight},
    {KeyCode::CtrlF, EditAction::WordRight},

    {KeyCode::Backspace, EditAction::DeleteLeft},  // Ctrl-H

    // DEL is a character code, but it deletes rather than types.
    {KeyCode::Del, EditAction::Delete},
    {KeyCode::DeleteChar, EditAction::Delete},
    {KeyCode::CtrlG, EditAction::Delete},

    {KeyCode::CtrlY, EditAction::BlankToEnd},

    {KeyCode::Ins, EditAction::ToggleInsert},
    {KeyCode::CtrlV, EditAction::ToggleInsert},

    {KeyCode::PgUp, EditAction::EndChecked},
    {KeyCode::PgDn, EditAction::EndChecked},
    {KeyCode::CtrlHome, EditAction::EndChecked},
    {KeyCode::CtrlEnd, EditAction::EndChecked},
    {KeyCode::CtrlPgUp, EditAction::EndChecked},
    {KeyCode::CtrlPgDn, EditAction::EndChecked},
    {KeyCode::CtrlC, EditAction::EndChecked},
    {KeyCode::CtrlW, EditAction::EndChecked},
    {KeyCode::CtrlR, EditAction::EndChecked},
    {KeyCode::CtrlRightBracket, EditAction::EndChecked},
    {KeyCode::CtrlCaret, EditAction::EndChecked},
    {KeyCode::CtrlUnderscore, EditAction::EndChecked},

    {KeyCode::Esc, EditAction::Abandon},
    {KeyCode::CtrlQ, EditAction::Abandon},
};

// The characters a field can be typed with; every other code, the empty macro's 0 included,
// does nothing.
constexpr std::uint16_t FirstTyped = 32;
constexpr std::uint16_t LastTyped = 254;

EditAction actionOf(KeyCode key)
{
    if (isClick(key)) return EditAction::Click;
    for (const EditKey& entry : EditKeys)
        if (entry.key == key) return entry.action;
    std::uint16_t code = codeOf(key);
    return code >= FirstTyped && code <= LastTyped ? EditAction::Type : EditAction::Ignore;
}

// The insert indicator on row 0, in the standard colour, then the field colour again.
void showIndicator(Console& console, bool insertMode)
{
    console.selectStandard();
    console.placeCursor(MessageRow, IndicatorCol);
    console.writeText(insertMode ? IndicatorOn : IndicatorOff);
    if (console.settings().test(FIELD_HIGHLIGHT)) console.selectEnhanced();
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    std::size_t first = text.find_first_not_of(Blank);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace

void refuseRange(Console& console, const InputField& f, bool insertMode)
{
    const SettingFlags& settings = console.settings();
    if (!settings.test(ROW0_MESSAGES)) {
        if (settings.test(BEEP)) console.beep();
        return;
    }
    ValueText low = plain(f.low, f.width, f.decimals);
    ValueText high = plain(f.high, f.width, f.decimals);
    console.selectStandard();
    console.placeCursor(MessageRow, RangeCol);
    console.writeText("Range is ");
    console.writeText(withoutLeadingBlanks(low.view()));
    console.writeText(" To ");
    console.writeText(withoutLeadingBlanks(high.view()));
    console.writeText(" (Hit Space) ");
    int endCol = console.cursorCol();
    if (settings.test(FIELD_HIGHLIGHT)) console.selectEnhanced();
    if (settings.test(BEEP)) console.beep();
    console.discardTypeAhead();
    while (console.waitKeyboard() != KeyCode::Space) {
    }
    int blanks = endCol < RangeCol ? RangeFallbackBlanks : endCol - RangeCol;
    console.selectStandard();
    console.placeCursor(MessageRow, RangeCol);
    for (int i = 0; i < blanks; ++i) console.writeChar(Blank);
    showIndicator(console, insertMode);
}

namespace {

class FieldEditor {
public:
    FieldEditor(Console& console, PendingFields& fields) : console_(console), fields_(fields) {}

    void run()
    {
        insertMode_ = false;
        if (on(ROW0_MESSAGES)) showIndicator();
        else if (on(FIELD_HIGHLIGHT)) console_.selectEnhanced();
        enterField(0);
        while (!done_) handleKey(console_.readEditorKey());
    }

private:
    // --- The field at hand --------------------------------------------------------------
    InputField& field() { return fields_[current_]; }
    std::string_view tmpl() { return field().fieldTemplate.view(); }
    int length() const { return static_cast<int>(edit_.size()); }
    char templateAt(int i) { return tmpl()[static_cast<std::size_t>(i)]; }
    char& at(int i) { return edit_[static_cast<std::size_t>(i)]; }
    bool isLiteral(int i) { return !isDataPosition(templateAt(i)); }
    int integerLength()
    {
        int width = field().width;
        return field().decimals > 0 ? width - field().decimals - 1 : width;
    }
    bool isPointPosition(int i) { return field().decimals > 0 && i == integerLength(); }

    bool on(int setting) const { return console_.settings().test(setting); }
    void beep()
    {
        if (on(BEEP)) console_.beep();
    }

    // --- The screen ---------------------------------------------------------------------
    // A field that runs past column 79 goes on at the start of the next row.
    int rowOf(int i) { return field().row + (field().column + i) / ScreenCols; }
    int colOf(int i) { return (field().column + i) % ScreenCols; }
    void placeOn(int i) { console_.placeCursor(rowOf(i), colOf(i)); }
    void writeAt(int i)
    {
        if (rowOf(i) >= ScreenRows) return;  // a field cut off by the bottom edge
        placeOn(i);
        console_.writeChar(byteOf(at(i)));
    }
    void writeFrom(int i)
    {
        for (int j = i; j < length(); ++j) writeAt(j);
    }

    void showIndicator() { kestora::showIndicator(console_, insertMode_); }

    // --- Keys ---------------------------------------------------------------------------
    void handleKey(KeyCode key)
    {
        switch (actionOf(key)) {
        case EditAction::NextField: nextField(); return;
        case EditAction::PreviousField: previousField(false); return;
        case EditAction::Right: advance(false); return;
        case EditAction::Left: moveLeft(); return;
        case EditAction::WordLeft: wordLeft(); return;
        case EditAction::WordRight: wordRight(); return;
        case EditAction::DeleteLeft: backspace(); return;
        case EditAction::Delete: deleteAtCursor(); return;
        case EditAction::BlankToEnd: blankToEnd(); return;
        case EditAction::ToggleInsert:
            insertMode_ = !insertMode_;
            if (on(ROW0_MESSAGES)) showIndicator();
            placeOn(cursor_);
            return;
        case EditAction::EndChecked: endWithCheck(); return;
        case EditAction::Abandon: done_ = true; return;  // what this visit typed is lost
        case EditAction::Type: typing(static_cast<std::uint8_t>(codeOf(key))); return;
        case EditAction::Click: clicked(clickRow(key), clickCol(key)); return;
        case EditAction::Ignore: return;
        }
    }

    // --- Moving between fields -----------------------------------------------------------
    void enterField(int index)
    {
        current_ = index;
        std::string_view text = field().text.view();
        edit_.assign(text.substr(0, std::min(text.size(), tmpl().size())));
        edited_ = false;
        waitingFull_ = false;
        writeFrom(0);
        cursor_ = -1;
        advance(false);
    }

    void nextField()
    {
        if (!leaveCheck()) {
            cursor_ = 0;
            placeOn(0);
            return;
        }
        if (current_ + 1 >= fields_.size()) {
            done_ = true;
            return;
        }
        enterField(current_ + 1);
    }

    // From Move left the previous field is entered on its last data position, otherwise on
    // its first.
    void previousField(bool fromMoveLeft)
    {
        cursor_ = 0;
        waitingFull_ = false;
        if (!leaveBackwards() || !fromMoveLeft) return;
        cursor_ = length();
        moveLeft();
    }

    // Leaves the field towards the one before it: a failed check keeps the field, the first
    // field ends the editing. Whether the previous field was entered and is still current.
    bool leaveBackwards()
    {
        if (!leaveCheck()) {
            placeOn(0);
            return false;
        }
        if (current_ == 0) {
            done_ = true;
            return false;
        }
        int target = current_ - 1;
        enterField(target);
        return !done_ && current_ == target;
    }

    void endWithCheck()
    {
        cursor_ = 0;
        waitingFull_ = false;
        if (leaveCheck()) done_ = true;
        else placeOn(0);
    }

    // --- Moving inside a field ----------------------------------------------------------
    // Past the literals to the next data position; the separators of a number appear as the
    // typing crosses them. Running off the end leaves the field, unless the user must confirm
    // with Enter.
    void advance(bool afterTyping)
    {
        ++cursor_;
        while (cursor_ < length() && isLiteral(cursor_)) {
            if (afterTyping && field().numeric && templateAt(cursor_) == ',') {
                at(cursor_) = ',';
                writeAt(cursor_);
            }
            if (field().numeric && isPointPosition(cursor_) && at(cursor_) != '.') {
                at(cursor_) = '.';
                writeAt(cursor_);
            }
            ++cursor_;
        }
        if (cursor_ < length()) {
            placeOn(cursor_);
            return;
        }
        beep();
        if (!on(ENTER_TO_LEAVE)) {
            nextField();
            return;
        }
        cursor_ = length() > 0 ? length() - 1 : 0;
        waitingFull_ = true;
        placeOn(cursor_);
    }

    void moveLeft()
    {
        waitingFull_ = false;
        if (cursor_ == 0) {
            previousField(true);
            return;
        }
        --cursor_;
        while (cursor_ > 0 && isLiteral(cursor_)) --cursor_;
        if (cursor_ == 0 && length() > 0 && isLiteral(0)) {
            previousField(true);
            return;
        }
        placeOn(cursor_);
    }

    // Word moves look only at the blanks of the text, never at the template.
    void wordLeft()
    {
        if (cursor_ == 0) {
            waitingFull_ = false;
            if (!leaveBackwards()) return;
            cursor_ = length() > 0 ? length() - 1 : 0;
            placeOn(cursor_);
            return;
        }
        --cursor_;
        while (cursor_ > 0 && at(cursor_) == Blank) --cursor_;
        if (cursor_ > 0) {
            while (cursor_ > 0 && at(cursor_) != Blank) --cursor_;
            if (at(cursor_) == Blank) ++cursor_;
        }
        placeOn(cursor_);
    }

    void wordRight()
    {
        int last = length() - 1;
        if (cursor_ >= last) {
            waitingFull_ = false;
            nextField();
            return;
        }
        while (cursor_ < last && at(cursor_) != Blank) ++cursor_;
        while (cursor_ < last && at(cursor_) == Blank) ++cursor_;
        placeOn(cursor_);
    }

    void backspace()
    {
        int before = cursor_;
        moveLeft();
        if (done_ || cursor_ == before) return;
        deleteAtCursor();
    }

    // --- The mouse ----------------------------------------------------------------------
    // A click goes where it points only by the keys' own moves, so that it obeys every rule
    // they do: Down or Up from field to field (each field left is checked, and a failed check
    // stops there), then Right or Left inside the field. A click on a menu choice's line types
    // the choice's key into a one-key field. Anywhere else a click does nothing.
    void clicked(int row, int col)
    {
        int target = 0;
        int position = 0;
        if (fieldAt(row, col, target, position)) {
            moveTo(target, position);
            return;
        }
        if (length() != 1) return;
        if (auto key = menuChoiceAt(console_.screen(), row, col)) handleKey(charKey(*key));
    }

    // The field whose characters cover the cell, the one being edited first, and the position
    // of the cell in it.
    bool fieldAt(int row, int col, int& index, int& position)
    {
        auto covers = [&](int i) {
            const InputField& f = fields_[i];
            const int extent = static_cast<int>(std::min(f.text.size(), f.fieldTemplate.size()));
            position = (row - f.row) * ScreenCols + col - f.column;
            return position >= 0 && position < extent;
        };
        if (covers(current_)) {
            index = current_;
            return true;
        }
        for (index = 0; index < fields_.size(); ++index)
            if (covers(index)) return true;
        return false;
    }

    void moveTo(int target, int position)
    {
        if (current_ < target) {
            while (!done_ && current_ < target) {
                const int before = current_;
                nextField();
                if (current_ == before) return;
            }
        } else {
            while (!done_ && current_ > target) {
                const int before = current_;
                previousField(false);
                if (current_ == before) return;
            }
        }
        if (done_ || current_ != target) return;
        const int goal = dataPositionNear(position);
        while (goal >= 0 && cursor_ < goal) advance(false);
        while (goal >= 0 && cursor_ > goal) moveLeft();
    }

    // The cursor never rests on a literal: a click on one stands for the data position after
    // it, or before it at the field's end. -1 for a field without data positions.
    int dataPositionNear(int position)
    {
        for (int i = position; i < length(); ++i)
            if (!isLiteral(i)) return i;
        for (int i = position - 1; i >= 0; --i)
            if (!isLiteral(i)) return i;
        return -1;
    }

    // --- Changing the text ---------------------------------------------------------------
    // A character as it stands on position i: upper case on an upper-casing position.
    char convertedFor(char c, int i)
    {
        if (!field().numeric && templateChar(templateAt(i)).upperCases) return static_cast<char>(upperCased(byteOf(c)));
        return c;
    }

    // Whether position j stops a run that shifts characters left (Delete): its character
    // would move onto position j - 1.
    bool stopsLeftShift(int j)
    {
        if (field().numeric) return isPointPosition(j) || at(j) == ',';
        if (isLiteral(j)) return true;
        return takesDigits(templateAt(j - 1)) && !numericFieldAccepts(byteOf(at(j)));
    }

    // Whether position j stops a run that shifts characters right (Insert): it would receive
    // the character of position j - 1.
    bool stopsRightShift(int j)
    {
        if (field().numeric) return isPointPosition(j) || at(j) == ',';
        char t = templateAt(j);
        if (!isDataPosition(t)) return true;
        if (takesLetters(t)) return false;
        return !numericFieldAccepts(byteOf(at(j - 1)));
    }

    void deleteAtCursor()
    {
        if (cursor_ >= length()) return;
        edited_ = true;
        int end = cursor_ + 1;
        while (end < length() && !stopsLeftShift(end)) ++end;
        if (end == cursor_ + 1) {
            at(cursor_) = Blank;
        } else {
            for (int j = cursor_ + 1; j < end; ++j) at(j - 1) = convertedFor(at(j), j - 1);
            at(end - 1) = Blank;
        }
        writeFrom(cursor_);
        placeOn(cursor_);
    }

    void blankToEnd()
    {
        edited_ = true;
        for (int i = cursor_; i < length(); ++i) {
            bool blanked = field().numeric ? !isPointPosition(i) && at(i) != ',' : !isLiteral(i);
            if (blanked) at(i) = Blank;
        }
        writeFrom(cursor_);
        placeOn(cursor_);
    }

    void insertAtCursor(char c)
    {
        int end = cursor_ + 1;
        while (end < length() && !stopsRightShift(end)) ++end;
        for (int j = end - 1; j > cursor_; --j) at(j) = convertedFor(at(j - 1), j);
        at(cursor_) = c;
        writeFrom(cursor_);
    }

    void typing(std::uint8_t c)
    {
        bool accepted = cursor_ < length() &&
                        (field().numeric ? numericFieldAccepts(c) : characterFieldAccepts(templateAt(cursor_), c));
        if (!accepted) {
            beep();
            return;
        }
        edited_ = true;
        char typed = convertedFor(static_cast<char>(c), cursor_);
        if (insertMode_) {
            insertAtCursor(typed);
        } else {
            at(cursor_) = typed;
            writeAt(cursor_);
        }
        if (field().numeric && typed == '.') decimalPoint();
        advance(true);
    }

    // A point typed into a number: what stands before it becomes the integer part, shown at
    // once through the template, and the cursor is put where the advance reaches the decimals.
    void decimalPoint()
    {
        std::string_view text = edit_.view();
        text = text.substr(0, text.find('.'));
        bool minus = text.find('-') != std::string_view::npos;
        showNumber(text);
        cursor_ = integerLength() - 1;
        if (minus && edit_.view().find('-') == std::string_view::npos && cursor_ >= 0 && cursor_ < length()) {
            at(cursor_) = '-';
            writeAt(cursor_);
        }
    }

    // The number in `text` (separators dropped) through the template, as the new edit text,
    // written from the field's first character. Returns the number.
    double showNumber(std::string_view text)
    {
        double x = textToNumber(withoutSeparators(text).view());
        edit_ = fieldNumberText(x, tmpl());
        writeFrom(0);
        return x;
    }

    // --- Leaving a field ----------------------------------------------------------------
    bool leaveCheck()
    {
        if (!edited_) return true;
        if (field().numeric) {
            if (waitingFull_) ++cursor_;
            std::string_view text = edit_.view();
            if (cursor_ > 0) text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(cursor_)));
            double x = showNumber(text);
            if (field().hasRange && (x < field().low || x > field().high)) {
                rangeError();
                return false;
            }
        }
        InputField& f = field();
        for (int i = 0; i < length() && static_cast<std::size_t>(i) < f.text.size(); ++i)
            f.text[static_cast<std::size_t>(i)] = at(i);
        f.changed = true;
        return true;
    }

    void rangeError() { refuseRange(console_, field(), insertMode_); }

    Console& console_;
    PendingFields& fields_;
    int current_ = 0;
    ValueText edit_;
    int cursor_ = 0;
    bool edited_ = false;
    bool waitingFull_ = false;
    bool insertMode_ = false;
    bool done_ = false;
};

}  // namespace

Value fieldValue(const InputField& field)
{
    if (!field.numeric) return Value::text(field.text.view());
    ValueText digits = withoutSeparators(field.text.view());
    return Value::number(textToNumber(digits.view()), static_cast<int>(digits.size()), field.decimals);
}

void editPendingFields(Console& console, PendingFields& fields)
{
    if (!fields.empty()) {
        FieldEditor editor(console, fields);
        editor.run();
    }
    console.selectStandard();
    console.placeCursor(RestRow, RestCol);
}

}  // namespace kestora
