/*
 * Loads and saves the settings and the daily statistics, each as a fixed-name JSON file in the
 * application data folder, through read_json_file and write_json_file. A file that is not there
 * loads as an empty optional, not as a failure.
 */
#include "commands/commands.hpp"
#include "commands/record_files.hpp"

namespace brelloc {

namespace {
constexpr std::string_view settings_file = "settings.json";
constexpr std::string_view stats_file = "daily-stats.json";
} // namespace

host::Expected<std::optional<nlohmann::json>> load_settings(const host::AppHandle& app) {
    return read_json_file(app, settings_file);
}

host::Status save_settings(const host::AppHandle& app, const nlohmann::json& settings) {
    return write_json_file(app, settings_file, settings);
}

host::Expected<std::optional<nlohmann::json>> load_daily_stats(const host::AppHandle& app) {
    return read_json_file(app, stats_file);
}

host::Status save_daily_stats(const host::AppHandle& app, const nlohmann::json& stats) {
    return write_json_file(app, stats_file, stats);
}

} // namespace brelloc
