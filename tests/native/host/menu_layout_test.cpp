/*
 * Tests host::menu_layout, which turns a host::Menu into GVariant nodes numbered from 1 in item
 * order, with 0 as the root. owned sinks each floating result into a Variant and passes null
 * through, so a missing node can be asserted false. text prints a Variant for comparison. The
 * cases check item lookup, layouts at several ids, depths and property filters, an empty menu, and
 * ids past the last item.
 */
#include "menu_layout.hpp"

#include "gtk/object_ptr.hpp"

#include <gtest/gtest.h>

namespace {

using Variant = host::GlibPtr<GVariant, g_variant_unref>;

// g_variant_ref_sink turns a floating reference into an owned one that Variant releases with
// g_variant_unref.
Variant owned(GVariant* floating) { return Variant(floating ? g_variant_ref_sink(floating) : nullptr); }

host::Menu menu() {
    return host::Menu{{{"show", "꼬닥시계 열기", true, std::nullopt},
                       {"hide", "숨기기", true, std::nullopt},
                       {"odd", "a_b", false, std::nullopt}}};
}

std::string text(const Variant& value) {
    host::TextPtr printed(g_variant_print(value.get(), FALSE));
    return printed.get();
}

TEST(MenuLayout, NumbersTheItemsFromOneInMenuOrder) {
    const auto items = menu();
    // Id 0 is the root and has no item, so with ids counted from 1 this three-item menu ends at 3.
    EXPECT_EQ(host::menu_layout::item(items, 0), nullptr);
    EXPECT_EQ(host::menu_layout::item(items, 1)->id, "show");
    EXPECT_EQ(host::menu_layout::item(items, 3)->id, "odd");
    EXPECT_EQ(host::menu_layout::item(items, 4), nullptr);
    EXPECT_EQ(host::menu_layout::item(items, -1), nullptr);
}

struct LayoutCase {
    std::int32_t id;
    std::int32_t depth;
    std::vector<std::string> names;
    std::string expected;
};

class MenuLayoutNode : public testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayoutNode, DescribesTheNodeAndItsChildren) {
    const auto& param = GetParam();
    const auto layout = owned(host::menu_layout::layout(menu(), param.id, param.depth, param.names));
    ASSERT_TRUE(layout);
    EXPECT_TRUE(g_variant_is_of_type(layout.get(), G_VARIANT_TYPE("(ia{sv}av)")));
    EXPECT_EQ(text(layout), param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuLayoutNode,
    testing::Values(
        LayoutCase{0, -1, {},
                   "(0, {'children-display': <'submenu'>}, "
                   "[<(1, {'type': <'standard'>, 'label': <'꼬닥시계 열기'>, 'enabled': <true>, 'visible': <true>}, "
                   "@av [])>, "
                   "<(2, {'type': <'standard'>, 'label': <'숨기기'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
                   "<(3, {'type': <'standard'>, 'label': <'a__b'>, 'enabled': <false>, 'visible': <true>}, @av [])>])"},
        LayoutCase{0, 0, {}, "(0, {'children-display': <'submenu'>}, [])"},
        LayoutCase{0, 1, {"label"},
                   "(0, {}, [<(1, {'label': <'꼬닥시계 열기'>}, @av [])>, "
                   "<(2, {'label': <'숨기기'>}, @av [])>, <(3, {'label': <'a__b'>}, @av [])>])"},
        LayoutCase{2, -1, {"enabled"}, "(2, {'enabled': <true>}, [])"}));

TEST(MenuLayout, AnEmptyMenuIsARootWithoutChildren) {
    const host::Menu none;
    EXPECT_EQ(text(owned(host::menu_layout::layout(none, 0, -1, {}))), "(0, {'children-display': <'submenu'>}, [])");
    // An empty menu still has a root, but id 1 names nothing and gives null.
    EXPECT_FALSE(owned(host::menu_layout::layout(none, 1, -1, {})));
    EXPECT_EQ(host::menu_layout::item(none, 1), nullptr);
}

TEST(MenuLayout, KnowsNoNodeBeyondItsItems) {
    EXPECT_FALSE(owned(host::menu_layout::layout(menu(), 4, -1, {})));
    EXPECT_FALSE(owned(host::menu_layout::properties(menu(), -2, {})));
}

} // namespace
