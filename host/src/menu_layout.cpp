/*
 * Turns a tray menu's flat item list into dbusmenu GVariants. The root node 0 carries only
 * children-display, and each numbered node maps to one menu item. layout builds a node's
 * properties and, for the root when depth allows, recurses into every item with one level less, so
 * items never have children of their own.
 */
#include "menu_layout.hpp"

#include <algorithm>

namespace host::menu_layout {

namespace {

// An underscore in a dbusmenu label marks a mnemonic; doubled, it stands for itself.
std::string label_of(const std::string& text) {
    // For example, "Save_As" becomes "Save__As", so the underscore is shown rather than taken as a
    // mnemonic.
    std::string label;
    for (char c : text) {
        label += c;
        if (c == '_') label += '_';
    }
    return label;
}

// An empty list of names asks for every property.
bool wanted(const std::vector<std::string>& names, const char* name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

const MenuItem* item(const Menu& menu, std::int32_t id) {
    // Id 1 maps to items[0]. Zero, negative ids and ids beyond the item count give null.
    if (id < 1 || static_cast<std::size_t>(id) > menu.items.size()) return nullptr;
    return &menu.items[static_cast<std::size_t>(id) - 1];
}

GVariant* properties(const Menu& menu, std::int32_t id, const std::vector<std::string>& names) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    // Values are made only when asked for, so none is left floating.
    auto add = [&](const char* name, auto make) {
        if (wanted(names, name)) g_variant_builder_add(&builder, "{sv}", name, make());
    };
    if (id == 0) {
        add("children-display", [] { return g_variant_new_string("submenu"); });
    } else if (const MenuItem* entry = item(menu, id)) {
        add("type", [] { return g_variant_new_string("standard"); });
        add("label", [&] { return g_variant_new_string(label_of(entry->text).c_str()); });
        add("enabled", [&] { return g_variant_new_boolean(entry->enabled); });
        add("visible", [] { return g_variant_new_boolean(true); });
    } else {
        // The builder is cleared so its memory is freed when no value is returned for an unknown
        // id.
        g_variant_builder_clear(&builder);
        return nullptr;
    }
    return g_variant_builder_end(&builder);
}

GVariant* layout(const Menu& menu, std::int32_t id, std::int32_t depth, const std::vector<std::string>& names) {
    GVariant* own = properties(menu, id, names);
    if (own == nullptr) return nullptr;
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // With depth -1 the children get -2, which is still non-zero, so all items are listed. Depth 0
    // gives the root with an empty child array.
    if (id == 0 && depth != 0) {
        for (std::size_t child = 1; child <= menu.items.size(); ++child) {
            g_variant_builder_add(&children, "v",
                                  layout(menu, static_cast<std::int32_t>(child), depth - 1, names));
        }
    }
    // The @a{sv} format takes over the floating own value, so it needs no separate unref.
    return g_variant_new("(i@a{sv}av)", id, own, &children);
}

} // namespace host::menu_layout
