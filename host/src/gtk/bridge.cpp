/*
 * Connects pages to host commands. A script is filled in with the bridge's key, message limit and
 * refusal text, injected into app pages, and exposes an invoke that posts JSON text to the hostIpc
 * handler. Each incoming message is checked for size, key and call id, takes its payload from a
 * bytes array or a payload field, and is judged against the access-control set for its origin and
 * window. It is then handed to the application's dispatcher or to a module, and every answer goes
 * back by evaluating the page's settle function with the call's id.
 */
#include "bridge.hpp"

#include "message_length.hpp"
#include "page_message.hpp"

#include "host/judge.hpp"
#include "host/navigation.hpp"
#include "object_ptr.hpp"
#include "page_guard.hpp"
#include "runtime.hpp"

#include <memory>
#include <optional>

namespace host {

namespace {

constexpr std::string_view bridge_script = R"JS((() => {
  const key = "@KEY@";
  const messageLimit = @LIMIT@;
  const pending = new Map();
  // An answer may come after the page was reloaded (the reveal answers late), and it finds
  // its call by number: each document numbers its calls from a random start, so a late answer
  // for the last document settles nothing of this one.
  let nextId = crypto.getRandomValues(new Uint32Array(1))[0] * 2048 + 1;
  const channel = window.webkit.messageHandlers.hostIpc;
  const settle = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  };
  const invoke = (cmd, args = {}) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      const message = { key, id, cmd };
      let text;
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const view = args instanceof ArrayBuffer ? new Uint8Array(args)
          : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        // Each byte takes two characters at least, all ASCII, so two UTF-8 bytes: the host
        // would refuse the text unread, so the page is spared making it.
        if (2 * view.length > messageLimit) {
          reject(@TOO_LARGE@);
          return;
        }
        // The same text as a stringified array of the numbers, without making that array.
        text = `${JSON.stringify(message).slice(0, -1)},"bytes":[${view.join(",")}]}`;
      } else {
        message.payload = args === undefined ? {} : args;
        text = JSON.stringify(message);
      }
      pending.set(id, { resolve, reject });
      channel.postMessage(text);
    });
  Object.defineProperty(window, "__HOST_IPC_SETTLE__", { value: settle });
  Object.defineProperty(window, "__HOST__", {
    value: Object.freeze({ core: Object.freeze({ invoke }) }),
    enumerable: true,
  });
})();)JS";

// Compares every byte without stopping at the first difference, so the time taken depends only on
// the length.
bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void settle(WebKitWebView* webview, std::uint64_t id, bool ok, const nlohmann::json& value) {
    // Invalid UTF-8 in the answer is replaced during dump rather than raising an error, and the
    // page's settle ignores ids it has no pending call for.
    std::string call = "window.__HOST_IPC_SETTLE__(" + std::to_string(id) + "," + (ok ? "true" : "false") +
                       "," + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
    webkit_web_view_evaluate_javascript(webview, call.c_str(), static_cast<gssize>(call.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

// Owned by the signal connection and deleted by its destroy notifier when the handler is
// disconnected.
struct ReceiveContext {
    Bridge* bridge;
    std::string label;
};

// The first characters of a message, enough to tell whose call it is.
std::string text_head(JSCValue* text) {
    // Slices the first 128 characters in JavaScript, so an oversized message is never converted
    // whole.
    ObjectPtr<JSCValue> head(jsc_value_object_invoke_method(text, "slice", G_TYPE_INT, 0, G_TYPE_INT, 128, G_TYPE_NONE));
    TextPtr head_text(jsc_value_to_string(head.get()));
    return head_text.get();
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* context = static_cast<ReceiveContext*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // Messages that are not strings get no answer, and an oversized one is answered using only its
    // head.
    if (!jsc_value_is_string(value)) return;
    if (exceeds_message_limit(value)) {
        context->bridge->refuse_too_large(context->label, text_head(value));
        return;
    }
    TextPtr text(jsc_value_to_string(value));
    context->bridge->receive(context->label, text.get());
}

} // namespace

Bridge::Bridge(Runtime& runtime, std::string key) : runtime_(runtime), key_(std::move(key)) {
    script_ = std::string(bridge_script);
    auto fill_in = [this](std::string_view marker, const std::string& text) {
        // Replaces the first occurrence of each marker, and each marker appears once in the
        // script. The refusal text goes in as a JSON-quoted string.
        script_.replace(script_.find(marker), marker.size(), text);
    };
    fill_in("@KEY@", key_);
    fill_in("@LIMIT@", std::to_string(message_limit));
    fill_in("@TOO_LARGE@", nlohmann::json(std::string(message_too_large)).dump());
}

void Bridge::attach(WebKitUserContentManager* manager, const std::string& window_label) {
    // The script goes only into top frames of pages under the app origin, at document start. The
    // message handler is registered regardless, so messages from any page arrive, but they are
    // dropped below unless they carry the key.
    if (runtime_.context().configuration.app.with_global_bridge) {
        std::string allowed = std::string(app_origin) + "/*";
        const gchar* allow_list[] = {allowed.c_str(), nullptr};
        GlibPtr<WebKitUserScript, webkit_user_script_unref> script(
            webkit_user_script_new(script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
        webkit_user_content_manager_add_script(manager, script.get());
    }
    // The context given to the handler lives exactly as long as this connection.
    g_signal_connect_data(manager, "script-message-received::hostIpc", G_CALLBACK(on_script_message),
                          new ReceiveContext{this, window_label},
                          [](gpointer data, GClosure*) { delete static_cast<ReceiveContext*>(data); },
                          GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler(manager, "hostIpc");
}

void Bridge::refuse_too_large(const std::string& window_label, std::string_view head) {
    WebKitWebView* webview = runtime_.webview_of(window_label);
    auto id = own_call_id(head, key_);
    // Nothing is answered when the window is gone, or when own_call_id finds no call id for this
    // key in the head.
    if (webview == nullptr || !id) return;
    settle(webview, *id, false, std::string(message_too_large));
}

void Bridge::receive(const std::string& window_label, std::string_view text) {
    WebKitWebView* webview = runtime_.webview_of(window_label);
    if (webview == nullptr) return;
    auto parsed = parse_message(text);
    auto& message = parsed.fields;
    if (!message.is_object()) return;
    auto key = message.find("key");
    auto id = message.find("id");
    auto cmd = message.find("cmd");
    // A message without the right key, or without a whole non-negative id, is dropped with no
    // answer, since there is no call to settle.
    if (key == message.end() || !key->is_string() || !same_key(key->get_ref<const std::string&>(), key_)) {
        return;
    }
    if (id == message.end() || !id->is_number_unsigned()) return;
    const std::uint64_t call_id = id->get<std::uint64_t>();

    // The answer holds its own reference of the view, released with the last copy of the
    // responder, whether or not it was ever answered.
    std::shared_ptr<WebKitWebView> view(hold(webview).release(), ObjectUnref());
    Responder responder([view, call_id](bool ok, nlohmann::json value) { settle(view.get(), call_id, ok, value); });

    if (cmd == message.end() || !cmd->is_string()) {
        responder.reject("invalid command: the name must be a string");
        return;
    }
    const std::string name = cmd->get<std::string>();

    InvokePayload payload = nlohmann::json::object();
    // A bytes array takes precedence over payload, and the call is rejected when parse_message
    // found a value outside 0 to 255. When neither field is present, the payload stays an empty
    // object.
    if (auto bytes = message.find("bytes"); bytes != message.end() && bytes->is_array()) {
        if (!parsed.bytes_valid) {
            responder.reject("invalid bytes payload: every value must be a whole number from 0 to 255");
            return;
        }
        payload = std::move(parsed.bytes);
    } else if (auto args = message.find("payload"); args != message.end()) {
        payload = std::move(*args);
    }

    RequestOrigin origin;
    // A page that is not showing the app counts as remote, using its current URL, or an empty one
    // when it has none.
    origin.local = shows_app_page(webview);
    if (!origin.local) {
        const char* uri = webkit_web_view_get_uri(webview);
        origin.remote_url = uri ? uri : "";
    }
    // The window label is passed as both the window label and the webview label.
    Judgement judgement =
        judge_command(runtime_.context().access_control, name, window_label, window_label, origin);
    CommandRequest request{name, std::move(payload), window_label, &runtime_, responder};
    switch (judgement.kind) {
    case Judgement::Kind::Refuse:
        responder.reject(judgement.refusal);
        return;
    case Judgement::Kind::Application:
        // A dispatcher that returns false has not taken the call, so the call is rejected here.
        if (!runtime_.builder().dispatcher()(std::move(request))) {
            responder.reject("Command " + name + " not found");
        }
        return;
    case Judgement::Kind::Module: {
        auto module = runtime_.modules().find(judgement.target.module);
        // An unknown module and a module handler that returns false are both rejected as not
        // found, naming the command.
        if (module == runtime_.modules().end() || !module->second(judgement.target.command, std::move(request))) {
            responder.reject("Command " + judgement.target.command + " not found");
        }
        return;
    }
    }
}

} // namespace host
