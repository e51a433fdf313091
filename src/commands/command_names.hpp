#pragma once

#include <optional>
#include <string_view>

namespace brelloc {

enum class Command {
    LoadSettings,
    SaveSettings,
    LoadDailyStats,
    SaveDailyStats,
    SaveReportPng,
    SetAlwaysOnTop,
    RevealReportInFolder,
};

// The command of exactly this name: same bytes, same case, nothing trimmed.
std::optional<Command> command_named(std::string_view name);

} // namespace brelloc
