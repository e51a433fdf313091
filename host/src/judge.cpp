/*
 * Decides whether a page command may run, and whether it goes to a module or to the application.
 * Module commands, every command once app permissions are granted, and any command from a
 * non-local origin are checked against the access set. The channel fetch command is never refused.
 */
#include "host/judge.hpp"

namespace host {

namespace {
constexpr std::string_view module_prefix = "plugin:";
}

bool is_module_command(std::string_view text) { return text.starts_with(module_prefix); }

// Precondition: text starts with the module prefix. For example, "plugin:fs|read|x" gives {"fs",
// "read"}, and "plugin:fs" gives {"fs", ""}.
ModuleCommand split_module_command(std::string_view text) {
    text.remove_prefix(module_prefix.size());
    auto first = text.find('|');
    if (first == std::string_view::npos) {
        return {std::string(text), std::string()};
    }
    std::string_view rest = text.substr(first + 1);
    return {std::string(text.substr(0, first)), std::string(rest.substr(0, rest.find('|')))};
}

Judgement judge_command(const AccessControlSet& access, std::string_view text, std::string_view window,
                        std::string_view webview, const RequestOrigin& origin) {
    const bool module = is_module_command(text);
    const bool checked = module || access.granted().app_permissions || !origin.local;
    if (checked && text != channel_fetch_command &&
        !access.resolve_access(text, window, webview, origin)) {
        return {Judgement::Kind::Refuse, {}, "Command " + std::string(text) + " not allowed by ACL"};
    }
    if (module) {
        return {Judgement::Kind::Module, split_module_command(text), {}};
    }
    return {Judgement::Kind::Application, {}, {}};
}

} // namespace host
