/*
 * Checks a JSON configuration against tables of Field descriptions and writes C++ statements that
 * assign each value to its member. write_assignments requires an object's keys to match its table
 * exactly, then either recurses into a nested Object table or has expression turn the value into
 * C++ source according to the field's kind. Every check throws runtime_error with the dotted place
 * of the value, so the first bad value stops the output. Fields the host ignores must keep their
 * host default. The four tables list the keys accepted for windows, security, tray and packaging.
 */
#include "fields.hpp"

#include "cpp_text.hpp"
#include "honoured_fields.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

using nlohmann::json;
using K = ValueKind;

// [[noreturn]] lets each converter end with fail instead of a return. The message reads like
// "app.width: expected a number".
[[noreturn]] void fail(const std::string& where, const std::string& problem) {
    throw std::runtime_error(where + ": " + problem);
}

// Integers are accepted as well and come back as doubles.
double number(const json& value, const std::string& where) {
    if (!value.is_number()) {
        fail(where, "expected a number");
    }
    return value.get<double>();
}

std::string text(const json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where, "expected a text");
    }
    // The result is already a quoted literal, not the raw text.
    return cpp_string_literal(value.get<std::string>());
}

std::string text_list(const json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "expected a list of texts");
    }
    std::string source = "std::vector<std::string>{";
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Each element is checked under its own place, e.g. "targets[2]"; an empty array gives
        // "std::vector<std::string>{}".
        source += (i ? ", " : "") + text(value[i], where + "[" + std::to_string(i) + "]");
    }
    return source + "}";
}

std::string enumerator(const Field& field, const json& value, const std::string& where) {
    if (value.is_string()) {
        for (const auto& [name, cpp] : field.enumerators) {
            if (value.get<std::string>() == name) {
                return std::string(cpp);
            }
        }
    }
    // A value that is not a string, or a string not in the table, ends here with the names in
    // table order, e.g. "expected one of light, dark".
    std::string names;
    for (const auto& [name, cpp] : field.enumerators) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    fail(where, "expected one of " + names);
}

std::string color(const json& value, const std::string& where) {
    const std::string digits = "0123456789abcdefABCDEF";
    if (!value.is_string()) {
        fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    const auto spec = value.get<std::string>();
    // Only 7 or 9 characters pass: '#' followed by hex digits. The digit search starts at index 1
    // so the '#' itself is not tested.
    if ((spec.size() != 7 && spec.size() != 9) || spec[0] != '#' ||
        spec.find_first_not_of(digits, 1) != std::string::npos) {
        fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    std::string source = "host::Color{";
    for (std::size_t i = 1; i < spec.size(); i += 2) {
        // Each two-digit pair is read in base 16: "#ff8000" gives host::Color{255, 128, 0}, and
        // "#rrggbbaa" gives four components.
        source += (i > 1 ? ", " : "") + std::to_string(std::stoul(spec.substr(i, 2), nullptr, 16));
    }
    return source + "}";
}

std::string pair_of_numbers(const json& value, std::string_view type, std::string_view first,
                            std::string_view second, const std::string& where) {
    // Exactly the two named keys must be present: {"x": 1.5, "y": 2} gives
    // host::LogicalPosition{1.5, 2}.
    require_keys(value, {first, second}, where);
    return std::string(type) + "{" + cpp_number(number(value[first], where)) + ", " +
           cpp_number(number(value[second], where)) + "}";
}

std::string margin(const json& value, const std::string& where) {
    // true yields a default-constructed size, false yields no margin; any other value must be a
    // width/height object.
    if (value.is_boolean()) {
        return value.get<bool>() ? "host::LogicalSize{}" : "std::nullopt";
    }
    return pair_of_numbers(value, "host::LogicalSize", "width", "height", where);
}

std::string byte_array(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 16) {
        fail(where, "expected sixteen numbers");
    }
    std::string source = "std::array<std::uint8_t, 16>{";
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Only non-negative integers pass is_number_unsigned, so negative and fractional numbers
        // are rejected before the range check.
        if (!value[i].is_number_unsigned() || value[i].get<unsigned>() > 255) {
            fail(where, "expected numbers from 0 to 255");
        }
        source += (i ? ", " : "") + std::to_string(value[i].get<unsigned>());
    }
    return source + "}";
}

std::string text_map(const json& value, const std::string& where) {
    if (!value.is_object()) {
        fail(where, "expected an object of texts");
    }
    std::string source = "std::map<std::string, std::string>{";
    bool first = true;
    // Entries come out in the json object's own key order, and each value is checked under
    // "where.name".
    for (const auto& [name, entry] : value.items()) {
        source += (first ? "{" : ", {") + cpp_string_literal(name) + ", " +
                  text(entry, where + "." + name) + "}";
        first = false;
    }
    return source + "}";
}

std::string expression(const Field& field, const json& value, const std::string& where) {
    // Null is handled before the kind, so any nullable field accepts null, whatever its kind, as
    // std::nullopt.
    if (value.is_null()) {
        if (!field.nullable) {
            fail(where, "may not be null");
        }
        return "std::nullopt";
    }
    switch (field.kind) {
    case K::Bool:
        if (!value.is_boolean()) {
            fail(where, "expected true or false");
        }
        return value.get<bool>() ? "true" : "false";
    case K::Number:
        return cpp_number(number(value, where));
    case K::Text:
        return text(value, where);
    case K::TextList:
        return text_list(value, where);
    case K::Enum:
        return enumerator(field, value, where);
    case K::Color:
        return color(value, where);
    case K::Position:
        return pair_of_numbers(value, "host::LogicalPosition", "x", "y", where);
    case K::Margin:
        return margin(value, where);
    case K::ByteArray16:
        return byte_array(value, where);
    case K::TextMap:
        return text_map(value, where);
    // Object and Unsupported fall through to the final failure, so only null gets past for them.
    case K::Object:
    case K::Unsupported:
        break;
    }
    fail(where, "only null is supported here");
}

// "app.windows[0].width" -> "app.windows.width"
std::string without_indexes(const std::string& place) {
    std::string path;
    bool in_index = false;
    for (char c : place) {
        // Everything from '[' to the matching ']' is dropped, brackets included.
        if (c == '[' || c == ']') {
            in_index = c == '[';
        } else if (!in_index) {
            path += c;
        }
    }
    return path;
}

void require_host_default(const Field& field, const json& value, const std::string& place) {
    // Dropping the indexes lets one entry cover every element of a list. The whole JSON value is
    // compared with ==, so a field left out of the host's set accepts any valid value.
    if (ignored_by_host(without_indexes(place)) && value != field.host_default) {
        fail(place, "this host does not support this field; leave it at " + field.host_default.dump());
    }
}

// The brace order is key, member, kind, nullable, enumerators, nested fields, host default. Flags
// are never nullable.
Field flag(std::string_view key, std::string_view member, bool host_default) {
    return {key, member, K::Bool, false, {}, {}, host_default};
}
// Nullable; the host default stays an empty json value.
Field optional_field(std::string_view key, std::string_view member, ValueKind kind) {
    return {key, member, kind, true};
}

} // namespace

void require_keys(const json& object, const std::vector<std::string_view>& keys,
                  const std::string& where) {
    // A non-object fails first. Unknown keys are reported before missing ones, so a misspelt key
    // is named rather than the key it replaces.
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    for (const auto& [name, value] : object.items()) {
        if (std::find(keys.begin(), keys.end(), name) == keys.end()) {
            fail(where, "unknown key \"" + name + "\"");
        }
    }
    for (auto key : keys) {
        if (!object.contains(key)) {
            fail(where, "missing key \"" + std::string(key) + "\"");
        }
    }
}

void write_assignments(std::ostream& out, const json& object, const std::vector<Field>& fields,
                       const std::string& target, const std::string& where) {
    std::vector<std::string_view> keys;
    for (const auto& field : fields) {
        keys.push_back(field.key);
    }
    // This guarantees every key is present, which the const lookups below depend on.
    require_keys(object, keys, where);
    for (const auto& field : fields) {
        const auto& value = object[field.key];
        const auto member = target + "." + std::string(field.member);
        const auto place = where + "." + std::string(field.key);
        // A nested object is checked only through its own fields; it has no host default of its
        // own.
        if (field.kind == K::Object) {
            write_assignments(out, value, field.fields, member, place);
        } else {
            require_host_default(field, value, place);
            out << "    " << member << " = " << expression(field, value, place) << ";\n";
        }
    }
}

// Window settings: a flag's third argument is its host default, and entries with no explicit
// default keep an empty json value. The two non-nullable enums default to "visible" and "default".
const std::vector<Field> window_fields = {
    {"label", "label", K::Text},
    flag("create", "create", true),
    {"url", "url", K::Text},
    {"title", "title", K::Text},
    {"width", "width", K::Number},
    {"height", "height", K::Number},
    optional_field("minWidth", "min_width", K::Number),
    optional_field("minHeight", "min_height", K::Number),
    flag("resizable", "resizable", true),
    flag("alwaysOnTop", "always_on_top", false),
    flag("dragDropEnabled", "drag_drop_enabled", true),
    flag("maximizable", "maximizable", true),
    flag("minimizable", "minimizable", true),
    flag("closable", "closable", true),
    flag("focus", "focus", true),
    flag("focusable", "focusable", true),
    flag("visible", "visible", true),
    flag("decorations", "decorations", true),
    flag("shadow", "shadow", true),
    flag("allowLinkPreview", "allow_link_preview", true),
    flag("generalAutofillEnabled", "general_autofill_enabled", true),
    flag("center", "center", false),
    flag("fullscreen", "fullscreen", false),
    flag("transparent", "transparent", false),
    flag("maximized", "maximized", false),
    flag("alwaysOnBottom", "always_on_bottom", false),
    flag("visibleOnAllWorkspaces", "visible_on_all_workspaces", false),
    flag("contentProtected", "content_protected", false),
    flag("skipTaskbar", "skip_taskbar", false),
    flag("hiddenTitle", "hidden_title", false),
    flag("acceptFirstMouse", "accept_first_mouse", false),
    flag("incognito", "incognito", false),
    flag("zoomHotkeysEnabled", "zoom_hotkeys_enabled", false),
    flag("browserExtensionsEnabled", "browser_extensions_enabled", false),
    flag("useHttpsScheme", "use_https_scheme", false),
    flag("javascriptDisabled", "javascript_disabled", false),
    flag("disableInputAccessoryView", "disable_input_accessory_view", false),
    optional_field("x", "x", K::Number),
    optional_field("y", "y", K::Number),
    optional_field("maxWidth", "max_width", K::Number),
    optional_field("maxHeight", "max_height", K::Number),
    optional_field("preventOverflow", "prevent_overflow", K::Margin),
    optional_field("userAgent", "user_agent", K::Text),
    optional_field("windowClassname", "window_classname", K::Text),
    {"theme",
     "theme",
     K::Enum,
     true,
     {{"light", "host::Theme::Light"}, {"dark", "host::Theme::Dark"}}},
    optional_field("trafficLightPosition", "traffic_light_position", K::Position),
    optional_field("tabbingIdentifier", "tabbing_identifier", K::Text),
    optional_field("additionalBrowserArgs", "additional_browser_args", K::Text),
    optional_field("windowEffects", "window_effects", K::Unsupported),
    optional_field("parent", "parent", K::Text),
    optional_field("proxyUrl", "proxy_url", K::Unsupported),
    {"devtools", "devtools", K::Bool, true},
    optional_field("backgroundColor", "background_color", K::Color),
    {"backgroundThrottling",
     "background_throttling",
     K::Enum,
     true,
     {{"disabled", "host::BackgroundThrottling::Disabled"},
      {"suspend", "host::BackgroundThrottling::Suspend"},
      {"throttle", "host::BackgroundThrottling::Throttle"}}},
    optional_field("dataDirectory", "data_directory", K::Text),
    optional_field("dataStoreIdentifier", "data_store_identifier", K::ByteArray16),
    optional_field("activityName", "activity_name", K::Text),
    optional_field("createdByActivityName", "created_by_activity_name", K::Text),
    optional_field("requestedBySceneIdentifier", "requested_by_scene_identifier", K::Text),
    {"titleBarStyle",
     "title_bar_style",
     K::Enum,
     false,
     {{"visible", "host::TitleBarStyle::Visible"},
      {"transparent", "host::TitleBarStyle::Transparent"},
      {"overlay", "host::TitleBarStyle::Overlay"}},
     {},
     "visible"},
    {"scrollBarStyle",
     "scroll_bar_style",
     K::Enum,
     false,
     {{"default", "host::ScrollBarStyle::Default"},
      {"fluentOverlay", "host::ScrollBarStyle::FluentOverlay"}},
     {},
     "default"},
};

// The capability list defaults to an empty array. The asset protocol is a nested object with its
// own flag and scope list.
const std::vector<Field> security_fields = {
    optional_field("csp", "csp", K::Text),
    optional_field("devCsp", "dev_csp", K::Text),
    optional_field("headers", "headers", K::TextMap),
    {"capabilities", "capabilities", K::TextList, false, {}, {}, json::array()},
    {"assetProtocol",
     "asset_protocol",
     K::Object,
     false,
     {},
     {flag("enable", "enable", false), {"scope", "scope", K::TextList, false, {}, {}, json::array()}}},
    {"pattern",
     "pattern",
     K::Enum,
     false,
     {{"brownfield", "host::PagePattern::Brownfield"},
      {"isolation", "host::PagePattern::Isolation"}},
     {},
     "brownfield"},
    flag("freezePrototype", "freeze_prototype", false),
    flag("disableCspModification", "disable_csp_modification", false),
};

// Only the icon path is required to be non-null.
const std::vector<Field> tray_fields = {
    {"iconPath", "icon_path", K::Text},
    optional_field("id", "id", K::Text),
    optional_field("title", "title", K::Text),
    optional_field("tooltip", "tooltip", K::Text),
    flag("iconAsTemplate", "icon_as_template", false),
    flag("menuOnLeftClick", "menu_on_left_click", true),
    flag("showMenuOnLeftClick", "show_menu_on_left_click", true),
};

// Targets and icon are required lists of texts.
const std::vector<Field> packaging_fields = {
    flag("active", "active", false),
    {"targets", "targets", K::TextList},
    optional_field("publisher", "publisher", K::Text),
    {"icon", "icon", K::TextList},
    optional_field("fixedWebviewRuntime", "fixed_webview_runtime", K::Text),
};
