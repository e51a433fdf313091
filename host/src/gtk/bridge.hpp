#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace host {

class Runtime;

// The page-to-native channel: a global object defined at document start in the app's own
// pages, whose core.invoke(name, args) posts the command with this run's key.
class Bridge {
  public:
    // `key` is this run's secret (make_run_key).
    Bridge(Runtime& runtime, std::string key);

    // Readies a web view's content manager before its first page loads.
    void attach(WebKitUserContentManager* manager, const std::string& window_label);
    // Takes one posted message; answers it unless its key is wrong.
    void receive(const std::string& window_label, std::string_view message);
    // Answers a message too long to be read, from its first characters, when it is a call of
    // this run's bridge script.
    void refuse_too_large(const std::string& window_label, std::string_view head);

    const std::string& key() const { return key_; }

  private:
    Runtime& runtime_;
    std::string key_;
    std::string script_;
};

} // namespace host
