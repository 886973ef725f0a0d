#pragma once
// A terminal for tests: scripted keys, and every screen shown at a key wait kept for
// inspection. Keys reach the program only when it waits for a key, one at a time, unless they
// are marked as typed ahead, in which case the keyboard poll sees them at once.
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terminal.h"

namespace kestora::test {

class VirtualTerminal : public Terminal {
public:
    // Keys delivered one per key wait.
    VirtualTerminal& keys(std::initializer_list<KeyCode> keys);
    VirtualTerminal& key(KeyCode key) { return keys({key}); }
    // Each character of `text` as its key code.
    VirtualTerminal& type(std::string_view text);
    // Keys the keyboard poll sees before the program next waits.
    VirtualTerminal& typeAhead(std::initializer_list<KeyCode> keys);
    VirtualTerminal& typeAheadText(std::string_view text);

    KeyCode showAndPoll(const ScreenModel& screen) override;
    KeyCode showAndWait(const ScreenModel& screen) override;
    void beep() override { ++beeps_; }
    void finish(const ScreenModel& screen) override;

    // The screens shown at key waits, in order.
    const std::vector<ScreenModel>& waits() const { return waits_; }
    const ScreenModel& lastWait() const { return waits_.back(); }
    const ScreenModel& finalScreen() const { return final_; }
    bool finished() const { return finished_; }
    // The program waited for a key after the script had none left.
    bool exhausted() const { return exhausted_; }
    int beeps() const { return beeps_; }
    std::size_t keysLeft() const { return script_.size(); }
    // Keeps only the last `n` waits: long runs need not hold every screen.
    void keepWaits(std::size_t n) { keep_ = n; }

private:
    struct Scripted {
        KeyCode key;
        bool typedAhead;
    };
    std::deque<Scripted> script_;
    std::vector<ScreenModel> waits_;
    ScreenModel final_;
    std::size_t keep_ = 0;
    int beeps_ = 0;
    bool finished_ = false;
    bool exhausted_ = false;
};

}  // namespace kestora::test
