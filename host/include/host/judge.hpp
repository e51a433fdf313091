#pragma once

#include "host/acl.hpp"

#include <string>
#include <string_view>

namespace host {

// The module command through which the page fetches data the host queued on a channel.
// It passes without any grant.
inline constexpr std::string_view channel_fetch_command = "plugin:__HOST_CHANNELS__|fetch";

struct ModuleCommand {
    std::string module;
    std::string command;
};

// What the bridge does with one page command, decided before anything runs.
struct Judgement {
    enum class Kind { Refuse, Application, Module } kind = Kind::Refuse;
    ModuleCommand target;   // for Module
    std::string refusal;    // for Refuse: "Command {name} not allowed by ACL"
};

// "plugin:" prefixed texts name a module command: "plugin:{module}|{command}".
bool is_module_command(std::string_view text);
ModuleCommand split_module_command(std::string_view text);

Judgement judge_command(const AccessControlSet& access, std::string_view text, std::string_view window,
                        std::string_view webview, const RequestOrigin& origin);

} // namespace host
