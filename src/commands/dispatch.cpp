/*
 * Routes a page request to its command by name, reads the command's arguments from the payload,
 * and turns each result into one answer on the request's responder: null for a bare success, the
 * stored record or null for a load, the path string for a saved report, and the error text as a
 * rejection. Every command except the reveal answers before dispatch_command returns.
 */
#include "commands/dispatch.hpp"

#include "commands/arguments.hpp"
#include "commands/command_names.hpp"
#include "commands/commands.hpp"

namespace brelloc {

namespace {

using Answer = host::Expected<nlohmann::json>;

Answer answer_of(host::Status status) {
    if (!status) {
        return Answer::failure(status.error());
    }
    return Answer(nullptr);
}

// A record that was never saved answers null, the same as a successful save.
Answer answer_of(host::Expected<std::optional<nlohmann::json>> loaded) {
    if (!loaded) {
        return Answer::failure(loaded.error());
    }
    return Answer(loaded.value().value_or(nullptr));
}

Answer answer_of(host::Expected<std::string> text) {
    if (!text) {
        return Answer::failure(text.error());
    }
    return Answer(nlohmann::json(std::move(text.value())));
}

// Shared by both saves: a failed argument read rejects with its error and save is never called.
Answer save_record(const host::CommandRequest& request, std::string_view key,
                   host::Status (*save)(const host::AppHandle&, const nlohmann::json&)) {
    auto record = json_argument(request.payload, request.name, key);
    if (!record) {
        return Answer::failure(record.error());
    }
    return answer_of(save(*request.app, *record.value()));
}

void send(host::Responder& responder, Answer answer) {
    if (answer) {
        responder.resolve(std::move(answer.value()));
    } else {
        responder.reject(answer.error());
    }
}

Answer save_report(const host::CommandRequest& request) {
    auto data_url = string_argument(request.payload, request.name, "dataUrl");
    if (!data_url) {
        return Answer::failure(data_url.error());
    }
    auto filename = string_argument(request.payload, request.name, "filename");
    if (!filename) {
        return Answer::failure(filename.error());
    }
    return answer_of(save_report_png(*request.app, data_url.value(), filename.value()));
}

Answer set_on_top(const host::CommandRequest& request) {
    auto enabled = bool_argument(request.payload, request.name, "enabled");
    if (!enabled) {
        return Answer::failure(enabled.error());
    }
    return answer_of(set_always_on_top(*request.app, enabled.value()));
}

// Waits for the file manager without holding the window: the responder answers later.
void reveal(host::CommandRequest& request) {
    auto path = string_argument(request.payload, request.name, "path");
    if (!path) {
        request.responder.reject(path.error());
        return;
    }
    // The lambda keeps its own copy of the responder, since the request may be gone by the time
    // the file manager answers; mutable lets send take it by non-const reference.
    reveal_report_in_folder(path.value(),
                            [responder = request.responder](host::Status status) mutable {
                                send(responder, answer_of(std::move(status)));
                            });
}

void run(Command command, host::CommandRequest& request) {
    host::Responder& responder = request.responder;
    // Each case ends in exactly one answer except the reveal, which answers later from its
    // callback.
    switch (command) {
    case Command::LoadSettings:
        return send(responder, answer_of(load_settings(*request.app)));
    case Command::SaveSettings:
        return send(responder, save_record(request, "settings", save_settings));
    case Command::LoadDailyStats:
        return send(responder, answer_of(load_daily_stats(*request.app)));
    case Command::SaveDailyStats:
        return send(responder, save_record(request, "stats", save_daily_stats));
    case Command::SaveReportPng:
        return send(responder, save_report(request));
    case Command::SetAlwaysOnTop:
        return send(responder, set_on_top(request));
    case Command::RevealReportInFolder:
        return reveal(request);
    }
}

} // namespace

// An unknown name leaves the request unanswered for the caller to handle.
bool dispatch_command(host::CommandRequest&& request) {
    auto command = command_named(request.name);
    if (!command) {
        return false;
    }
    run(*command, request);
    return true;
}

} // namespace brelloc
