#pragma once

#include "host/app.hpp"
#include "host/expected.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brelloc {

// The stored record, or nothing when it was never saved.
host::Expected<std::optional<nlohmann::json>> load_settings(const host::AppHandle& app);
host::Status save_settings(const host::AppHandle& app, const nlohmann::json& settings);
host::Expected<std::optional<nlohmann::json>> load_daily_stats(const host::AppHandle& app);
host::Status save_daily_stats(const host::AppHandle& app, const nlohmann::json& stats);

// Writes the Base64 payload of the data URL into the Downloads folder (the data folder when
// there is none) and answers the file's full path.
host::Expected<std::string> save_report_png(const host::AppHandle& app, std::string_view data_url,
                                            std::string_view filename);

host::Status set_always_on_top(host::AppHandle& app, bool enabled);

using RevealAnswer = std::function<void(host::Status)>;

// Asks the file manager to show the file; opens its folder with xdg-open instead when the file
// manager refuses or gives no answer within `patience`. Answers once, mostly after returning:
// the window goes on meanwhile.
void reveal_report_in_folder(std::string_view path, RevealAnswer answer,
                             std::chrono::milliseconds patience = std::chrono::seconds(5));

} // namespace brelloc
