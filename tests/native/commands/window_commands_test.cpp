/*
 * Tests set_always_on_top through the dispatcher with a FakeApp. The flag maps to AlwaysOnTop or
 * NotOnTop on the "main" window only. A missing main window gives a null success with nothing
 * applied, and a failure from the host's apply reaches the page as the error text.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brelloc {
namespace {

using host::WindowOperation;
using nlohmann::json;

TEST(AlwaysOnTop, FollowsTheFlagOnTheMainWindow) {
    testing::FakeApp app;
    // A second window is present, so the check that only "main" receives operations means
    // something.
    app.windows = {"main", "other"};
    EXPECT_TRUE(testing::call(app, "set_always_on_top", json{{"enabled", false}}).ok);
    auto reply = testing::call(app, "set_always_on_top", json{{"enabled", true}});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, nullptr);
    const std::vector<std::pair<std::string, WindowOperation>> expected = {
        {"main", WindowOperation::NotOnTop}, {"main", WindowOperation::AlwaysOnTop}};
    EXPECT_EQ(app.operations, expected);
}

TEST(AlwaysOnTop, WithoutAMainWindowAnswersNullAndDoesNothing) {
    testing::FakeApp app;
    app.windows = {"other"};
    auto reply = testing::call(app, "set_always_on_top", json{{"enabled", true}});
    EXPECT_TRUE(reply.handled);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, nullptr);
    EXPECT_TRUE(app.operations.empty());
}

TEST(AlwaysOnTop, AHostFailureReachesThePageUnchanged) {
    testing::FakeApp app;
    // Makes FakeApp::apply fail with exactly this text.
    app.apply_failure = "runtime error: failed to send message to the webview";
    auto reply = testing::call(app, "set_always_on_top", json{{"enabled", true}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "runtime error: failed to send message to the webview");
}

} // namespace
} // namespace brelloc
