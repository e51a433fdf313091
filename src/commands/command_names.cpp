/*
 * Maps a command name to its Command by comparing it against each of seven fixed names in turn; a
 * name not among them, even one differing only in case or spacing, gives no command.
 */
#include "commands/command_names.hpp"

#include <array>
#include <utility>

namespace brelloc {

std::optional<Command> command_named(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Command>, 7> names{{
        {"load_settings", Command::LoadSettings},
        {"save_settings", Command::SaveSettings},
        {"load_daily_stats", Command::LoadDailyStats},
        {"save_daily_stats", Command::SaveDailyStats},
        {"save_report_png", Command::SaveReportPng},
        {"set_always_on_top", Command::SetAlwaysOnTop},
        {"reveal_report_in_folder", Command::RevealReportInFolder},
    }};
    for (const auto& [known, command] : names) {
        if (name == known) {
            return command;
        }
    }
    return std::nullopt;
}

} // namespace brelloc
