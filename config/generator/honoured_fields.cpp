#include "honoured_fields.hpp"

#include <algorithm>
#include <array>

namespace {

// The records whose fields this host answers for one by one.
constexpr std::array<std::string_view, 2> answered_records = {"app.windows.", "app.security."};

// The fields of those records that the host acts on; every other one keeps its default.
constexpr std::array<std::string_view, 15> honoured_fields = {
    "app.windows.label",       "app.windows.create",          "app.windows.url",
    "app.windows.title",       "app.windows.width",           "app.windows.height",
    "app.windows.minWidth",    "app.windows.minHeight",       "app.windows.resizable",
    "app.windows.alwaysOnTop", "app.windows.dragDropEnabled", "app.windows.focus",
    "app.windows.visible",     "app.windows.decorations",     "app.windows.center",
};

} // namespace

bool ignored_by_host(std::string_view place) {
    const bool answered = std::any_of(answered_records.begin(), answered_records.end(),
                                      [&](std::string_view record) { return place.starts_with(record); });
    return answered &&
           std::find(honoured_fields.begin(), honoured_fields.end(), place) == honoured_fields.end();
}
