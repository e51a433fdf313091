/*
 * Decides which grants of an access-control set apply to one command call. A command listed as
 * denied is refused outright, and so is a command that has no allow entry. Otherwise only the
 * allow entries that match the caller's origin, window and webview are kept, and if none are kept
 * the call is refused.
 */
#include "host/acl.hpp"

#include <algorithm>

namespace host {

namespace {

// An empty list names every label, so an entry that lists no windows holds for all windows.
bool names(const std::vector<std::string>& list, std::string_view name) {
    return list.empty() || std::find(list.begin(), list.end(), name) != list.end();
}

bool holds_for(const GrantEntry& entry, std::string_view window, std::string_view webview,
               const RequestOrigin& origin) {
    // A local caller needs an entry marked local. A remote caller needs its exact URL among
    // remote_urls, with no pattern matching.
    bool origin_matches = origin.local ? entry.local
                                       : std::find(entry.remote_urls.begin(), entry.remote_urls.end(),
                                                   origin.remote_url) != entry.remote_urls.end();
    return origin_matches && names(entry.windows, window) && names(entry.webviews, webview);
}

} // namespace

std::optional<std::vector<GrantEntry>> AccessControlSet::resolve_access(std::string_view command,
                                                                        std::string_view window,
                                                                        std::string_view webview,
                                                                        const RequestOrigin& origin) const {
    std::string key(command);
    if (granted_.denied_commands.contains(key)) {
        return std::nullopt;
    }
    auto allowed = granted_.allowed_commands.find(key);
    if (allowed == granted_.allowed_commands.end()) {
        return std::nullopt;
    }
    std::vector<GrantEntry> holding;
    for (const auto& entry : allowed->second) {
        if (holds_for(entry, window, webview, origin)) holding.push_back(entry);
    }
    if (holding.empty()) {
        return std::nullopt;
    }
    return holding;
}

} // namespace host
