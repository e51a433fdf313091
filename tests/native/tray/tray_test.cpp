/*
 * Tests brelloc::setup_app and the tray menu and icon handlers against RecordingApp, a
 * host::AppHandle that records what it is asked to do instead of touching a real window or tray.
 * Each test sets up the fake through its public fields and calls one entry point. It then compares
 * the recorded tray attributes, window operations and exit codes with what that entry point should
 * request. Window lookups go through the windows set, so clearing it simulates a missing main
 * window.
 */
#include "setup/setup_app.hpp"
#include "tray/tray.hpp"
#include "window/main_window.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using host::WindowOperation;

// Records every window operation, exit request and tray icon asked of it.
class RecordingApp : public host::AppHandle {
  public:
    // The transparent comparator lets contains take the string_view label without building a
    // std::string. Only labels listed here yield a window.
    std::set<std::string, std::less<>> windows{"main"};
    bool tray_fails = false;
    bool loop_ended = false;
    std::vector<WindowOperation> operations;
    std::vector<int> exits;
    int cleanups = 0;
    std::vector<host::TrayIconBuilder::Attributes> trays;

    std::optional<host::WebviewWindow> get_webview_window(std::string_view label) override {
        if (!windows.contains(label)) return std::nullopt;
        return host::WebviewWindow(this, std::string(label));
    }
    // Every operation is recorded but reported as failed, so passing tests show that the callers
    // carry on whatever this status says.
    host::Status apply(std::string_view, WindowOperation operation) override {
        operations.push_back(operation);
        return host::failure("ignored by the callers");
    }
    host::Status request_exit(int status) override {
        // Mimics a host whose event loop is gone, which sends the quit path to its fallback.
        if (loop_ended) return host::failure("the event loop has ended");
        exits.push_back(status);
        return host::success();
    }
    void cleanup_before_exit() override {
        ++cleanups;
        // The death test matches this stderr line to prove that cleanup ran in the child process.
        std::fputs("cleaned up\n", stderr);
    }
    const host::ApplicationContext& context() const override { return context_; }
    host::Expected<host::TrayIcon> add_tray_icon(host::TrayIconBuilder::Attributes attributes) override {
        if (tray_fails) return host::Expected<host::TrayIcon>::failure("no notification area");
        trays.push_back(std::move(attributes));
        // Reads the id from the stored copy because attributes was moved from one line earlier.
        return host::TrayIcon(this, trays.back().id);
    }

  private:
    host::ApplicationContext context_;
};

TEST(SetupApp, MakesTheTrayIconThenPutsTheWindowOnTop) {
    RecordingApp app;
    ASSERT_TRUE(brelloc::setup_app(app));
    ASSERT_EQ(app.trays.size(), 1u);
    const auto& tray = app.trays[0];
    EXPECT_EQ(tray.id, "main-tray");
    EXPECT_EQ(tray.tooltip, "꼬닥시계");
    EXPECT_FALSE(tray.menu_on_left_click);
    EXPECT_EQ(tray.image, nullptr);
    ASSERT_TRUE(tray.menu.has_value());
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : tray.menu->items) {
        EXPECT_TRUE(item.enabled);
        EXPECT_FALSE(item.accelerator.has_value());
        items.emplace_back(item.id, item.text);
    }
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                         {"show", "꼬닥시계 열기"}, {"hide", "숨기기"}, {"quit", "종료"}}));
    // Exactly one operation, AlwaysOnTop, is applied to the main window, and its reported failure
    // does not make setup_app fail.
    EXPECT_EQ(app.operations, std::vector<WindowOperation>{WindowOperation::AlwaysOnTop});
}

TEST(SetupApp, SucceedsWithoutTheWindow) {
    RecordingApp app;
    app.windows.clear();
    EXPECT_TRUE(brelloc::setup_app(app));
    EXPECT_EQ(app.trays.size(), 1u);
    EXPECT_TRUE(app.operations.empty());
}

TEST(SetupApp, FailsWithTheTrayErrorAndLeavesTheWindowAlone) {
    RecordingApp app;
    app.tray_fails = true;
    // A tray failure comes back as setup_app's error text, and no window operation follows, so the
    // tray step runs before the window step.
    auto status = brelloc::setup_app(app);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "no notification area");
    EXPECT_TRUE(app.operations.empty());
}

TEST(TrayMenu, EachItemDoesItsOneThing) {
    struct Case {
        std::string id;
        std::vector<WindowOperation> operations;
        std::vector<int> exits;
    };
    // The last three ids differ from real ones only by case, a trailing space or being empty.
    // Matching must therefore be exact, and unknown ids do nothing.
    for (const auto& c : {Case{"show", {WindowOperation::Show, WindowOperation::Focus}, {}},
                          Case{"hide", {WindowOperation::Hide}, {}}, Case{"quit", {}, {0}},
                          Case{"Show", {}, {}}, Case{"quit ", {}, {}}, Case{"", {}, {}}}) {
        RecordingApp app;
        brelloc::on_tray_menu_event(app, host::MenuEvent{c.id});
        EXPECT_EQ(app.operations, c.operations) << c.id;
        EXPECT_EQ(app.exits, c.exits) << c.id;
    }
}

TEST(TrayMenu, WindowItemsDoNothingWithoutTheWindow) {
    RecordingApp app;
    app.windows.clear();
    brelloc::on_tray_menu_event(app, host::MenuEvent{"show"});
    brelloc::on_tray_menu_event(app, host::MenuEvent{"hide"});
    EXPECT_TRUE(app.operations.empty());
}

TEST(TrayMenu, QuitAfterTheLoopEndedCleansUpAndEndsWithZero) {
    // With request_exit failing, quit must run cleanup and end the process with status 0 itself.
    // The std::_Exit(3) after it runs, and fails the test, only if the handler returns.
    EXPECT_EXIT(
        {
            RecordingApp app;
            app.loop_ended = true;
            brelloc::on_tray_menu_event(app, host::MenuEvent{"quit"});
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "cleaned up");
}

TEST(TrayIcon, OnlyReleasingTheLeftButtonShowsTheWindow) {
    using host::ButtonState;
    using host::MouseButton;
    using host::TrayEventKind;
    struct Case {
        TrayEventKind kind;
        MouseButton button;
        ButtonState state;
        bool shows;
    };
    // Only a left-button Click in the Up state shows and focuses the window. A press, other
    // buttons, double clicks and hover events are ignored.
    for (const auto& c : {Case{TrayEventKind::Click, MouseButton::Left, ButtonState::Up, true},
                          Case{TrayEventKind::Click, MouseButton::Left, ButtonState::Down, false},
                          Case{TrayEventKind::Click, MouseButton::Right, ButtonState::Up, false},
                          Case{TrayEventKind::Click, MouseButton::Middle, ButtonState::Up, false},
                          Case{TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up, false},
                          Case{TrayEventKind::Enter, MouseButton::Left, ButtonState::Up, false},
                          Case{TrayEventKind::Move, MouseButton::Left, ButtonState::Up, false},
                          Case{TrayEventKind::Leave, MouseButton::Left, ButtonState::Up, false}}) {
        RecordingApp app;
        host::TrayIconEvent event;
        event.kind = c.kind;
        event.button = c.button;
        event.state = c.state;
        brelloc::on_tray_icon_event(host::TrayIcon(&app, "main-tray"), event);
        auto expected = c.shows ? std::vector<WindowOperation>{WindowOperation::Show, WindowOperation::Focus}
                                : std::vector<WindowOperation>{};
        EXPECT_EQ(app.operations, expected);
    }
}

} // namespace
