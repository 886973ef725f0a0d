// The page's terminal (web/web_terminal.h) on a page of the test's own (web/page_bridge.h, with
// a clock the test moves): what a key wait hands the page and when it counts as one, keys and
// clicks through the key decoder, a lone Esc after the escape delay, and the browser's turns
// while the program computes, at most one a frame.
#include "web/web_terminal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "web/page_bridge.h"

namespace kestora {
namespace {

// The page as the terminal sees it. Input is typed at a moment of the clock; waiting for it
// moves the clock to that moment, or by the timeout when it comes later.
struct FakePage {
    struct Written {
        std::string bytes;
        bool keyWait;
    };
    struct Typed {
        double at;
        std::string bytes;
    };
    double clock = 0;
    double perLook = 0;  // how far the clock moves at each look, as computing takes time
    std::vector<Written> written;
    std::deque<Typed> typing;
    std::string arrived;
    int turns = 0;
    std::vector<int> timeouts;
    std::vector<std::uint16_t> decoded;  // the key codes the page was told of

    void deliverDue()
    {
        while (!typing.empty() && typing.front().at <= clock) {
            arrived += typing.front().bytes;
            typing.pop_front();
        }
    }
};
FakePage* fake = nullptr;

}  // namespace

namespace page {

void write(const char* bytes, std::size_t length, bool keyWait) { fake->written.push_back({{bytes, length}, keyWait}); }

std::size_t takeInput(char* into, std::size_t room)
{
    const std::size_t n = std::min(room, fake->arrived.size());
    fake->arrived.copy(into, n);
    fake->arrived.erase(0, n);
    return n;
}

void waitForInput(int timeoutMs)
{
    fake->timeouts.push_back(timeoutMs);
    ASSERT_TRUE(!fake->typing.empty() || timeoutMs >= 0) << "the program waits for input that never comes";
    const double next = fake->typing.empty() ? fake->clock + timeoutMs : fake->typing.front().at;
    fake->clock = timeoutMs >= 0 ? std::min(next, fake->clock + timeoutMs) : next;
    fake->deliverDue();
}

void keyDecoded(std::uint16_t code) { fake->decoded.push_back(code); }

void yield()
{
    ++fake->turns;
    fake->deliverDue();
}

double now()
{
    fake->clock += fake->perLook;
    return fake->clock;
}

void beep() {}
void ended(int, const char*) {}
std::size_t region(char*, std::size_t) { return 0; }

}  // namespace page

namespace {

class PageTerminal : public ::testing::Test {
protected:
    void SetUp() override { fake = &page_; }
    void TearDown() override { fake = nullptr; }
    void typeAt(double at, std::string bytes) { page_.typing.push_back({at, std::move(bytes)}); }

    FakePage page_;
    ScreenModel screen_;
};

TEST_F(PageTerminal, AKeyWaitCountsOnceItsScreenIsHandedOver)
{
    WebTerminal terminal;
    ASSERT_EQ(page_.written.size(), 1u);  // the mouse modes, before any screen
    EXPECT_FALSE(page_.written[0].keyWait);
    screen_.at(0, 0) = Cell{'K', 0x1F};
    typeAt(5, "a");
    EXPECT_EQ(terminal.showAndWait(screen_), charKey('a'));
    ASSERT_EQ(page_.written.size(), 2u);
    EXPECT_TRUE(page_.written[1].keyWait);
    EXPECT_NE(page_.written[1].bytes.find('K'), std::string::npos);
    // The next wait counts again though nothing changed on the screen.
    typeAt(10, "b");
    EXPECT_EQ(terminal.showAndWait(screen_), charKey('b'));
    ASSERT_EQ(page_.written.size(), 3u);
    EXPECT_TRUE(page_.written[2].keyWait);
}

TEST_F(PageTerminal, KeysAndClicksGoThroughTheKeyDecoder)
{
    WebTerminal terminal;
    // clang-format off
    const struct { const char* bytes; KeyCode key; } cases[] = {
        {"\r", KeyCode::Enter},           {"\x7f", KeyCode::Backspace},   {"\x1b[A", KeyCode::Up},
        {"\x1bOP", KeyCode::F1},          {"\x1b[15~", KeyCode::F5},      {"\x1b[1;5C", KeyCode::CtrlRight},
        {"\x1b[3~", KeyCode::Del},        {"\x10", KeyCode::CtrlP},       {"\xc3\xa9", charKey(0x82)},  // é
        {"\x1b[<0;11;6M", clickAt(5, 10)},
    };
    // clang-format on
    double at = 0;
    for (const auto& c : cases) {
        typeAt(at += 10, c.bytes);
        EXPECT_EQ(terminal.showAndWait(screen_), c.key) << c.bytes;
    }
}

TEST_F(PageTerminal, ALoneEscCountsAfterTheEscapeDelay)
{
    WebTerminal terminal;
    typeAt(10, "\x1b");
    EXPECT_EQ(terminal.showAndWait(screen_), KeyCode::Esc);
    ASSERT_EQ(page_.timeouts.size(), 2u);
    EXPECT_EQ(page_.timeouts[0], -1);  // nothing held: the wait is for input alone
    EXPECT_EQ(page_.timeouts[1], 25);  // Esc held: at most the escape delay
    EXPECT_GE(page_.clock, 35);
}

TEST_F(PageTerminal, ThePageIsToldEachDecodedKeyInOrder)
{
    WebTerminal terminal;
    // Typed at once: a, Down, a click on row 2 column 3, then a lone Esc.
    typeAt(10, "a\x1b[B\x1b[<0;4;3M\x1b");
    EXPECT_EQ(terminal.showAndWait(screen_), charKey('a'));
    // Told as soon as read, before the program takes them; the Esc is not a key yet.
    const std::vector<std::uint16_t> read = {0x0061, 0x5000, 0xB000 + 2 * 80 + 3};
    EXPECT_EQ(page_.decoded, read);
    EXPECT_EQ(terminal.showAndWait(screen_), KeyCode::Down);
    EXPECT_EQ(terminal.showAndWait(screen_), clickAt(2, 3));
    EXPECT_EQ(page_.decoded, read);
    EXPECT_EQ(terminal.showAndWait(screen_), KeyCode::Esc);
    EXPECT_EQ(page_.decoded, (std::vector<std::uint16_t>{0x0061, 0x5000, 0xB000 + 2 * 80 + 3, 0x001B}));
}

TEST_F(PageTerminal, ComputingYieldsAFrameAtTheMost)
{
    WebTerminal terminal;
    // A million polls in two seconds of the page's clock.
    page_.perLook = 2000.0 / (1000000 / 64);
    for (int i = 0; i < 1000000; ++i) ASSERT_EQ(terminal.showAndPoll(screen_), KeyCode::None);
    EXPECT_LE(page_.turns, 2 * 60 + 1);
    EXPECT_GE(page_.turns, 2 * 55);
    // Each turn shows the screen first, when it changed, never as a key wait.
    for (const auto& written : page_.written) EXPECT_FALSE(written.keyWait);
}

TEST_F(PageTerminal, KeysTypedMeanwhileArriveAtTheNextTurn)
{
    WebTerminal terminal;
    page_.perLook = 1;
    typeAt(100, "xy");
    std::vector<KeyCode> seen;
    for (int i = 0; i < 64 * 200 && seen.size() < 2; ++i)
        if (KeyCode key = terminal.showAndPoll(screen_); key != KeyCode::None) seen.push_back(key);
    EXPECT_EQ(seen, (std::vector<KeyCode>{charKey('x'), charKey('y')}));
    EXPECT_GE(page_.clock, 100);
}

}  // namespace
}  // namespace kestora
