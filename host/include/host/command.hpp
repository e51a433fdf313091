#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

class AppHandle;

// What the page sent with a command: JSON arguments, or raw bytes.
using InvokePayload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Answers one page call exactly once; later answers are ignored.
class Responder {
  public:
    using Sink = std::function<void(bool ok, nlohmann::json value)>;
    explicit Responder(Sink sink) : sink_(std::make_shared<Sink>(std::move(sink))) {}

    void resolve(nlohmann::json value) { answer(true, std::move(value)); }
    void reject(std::string text) { answer(false, std::move(text)); }

  private:
    void answer(bool ok, nlohmann::json value) {
        if (*sink_) {
            auto sink = std::move(*sink_);
            *sink_ = nullptr;
            sink(ok, std::move(value));
        }
    }
    std::shared_ptr<Sink> sink_;
};

struct CommandRequest {
    std::string name;
    InvokePayload payload;
    std::string window_label;
    AppHandle* app = nullptr;
    Responder responder;
};

// Takes a page command; returns false when it does not know the name (and then
// must not answer). Having taken one, it may answer later through a copy of the responder.
using CommandDispatcher = std::function<bool(CommandRequest&&)>;

} // namespace host
