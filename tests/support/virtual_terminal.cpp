/*
 * Every scripted key goes into one queue that the poll and the wait both drain from the front, so
 * a key not typed ahead holds back any typed-ahead keys behind it.
 */
#include "tests/support/virtual_terminal.h"

namespace kestora::test {

VirtualTerminal& VirtualTerminal::keys(std::initializer_list<KeyCode> keys)
{
    for (KeyCode k : keys) script_.push_back({k, false});
    return *this;
}

VirtualTerminal& VirtualTerminal::type(std::string_view text)
{
    // The cast keeps bytes above 127 from going negative where char is signed.
    for (char c : text) script_.push_back({charKey(static_cast<unsigned char>(c)), false});
    return *this;
}

VirtualTerminal& VirtualTerminal::typeAhead(std::initializer_list<KeyCode> keys)
{
    for (KeyCode k : keys) script_.push_back({k, true});
    return *this;
}

VirtualTerminal& VirtualTerminal::typeAheadText(std::string_view text)
{
    for (char c : text) script_.push_back({charKey(static_cast<unsigned char>(c)), true});
    return *this;
}

KeyCode VirtualTerminal::showAndPoll(const ScreenModel&)
{
    if (script_.empty() || !script_.front().typedAhead) return KeyCode::None;
    KeyCode k = script_.front().key;
    script_.pop_front();
    return k;
}

KeyCode VirtualTerminal::showAndWait(const ScreenModel& screen)
{
    // With keep_ at 2 and two screens held, the oldest goes before the push; 0 keeps them all.
    if (keep_ > 0 && waits_.size() >= keep_) waits_.erase(waits_.begin());
    waits_.push_back(screen);
    if (script_.empty()) {
        // The screen is already stored, so lastWait() shows where the script ran out.
        exhausted_ = true;
        throw TerminalLost("the key script ended while the program waited for a key");
    }
    // A wait takes typed-ahead keys too.
    KeyCode k = script_.front().key;
    script_.pop_front();
    return k;
}

void VirtualTerminal::finish(const ScreenModel& screen)
{
    final_ = screen;
    finished_ = true;
}

}  // namespace kestora::test
