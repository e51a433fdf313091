/*
 * Each window operation is a request to the app under the window's label. Always-on-top maps true
 * and false to two separate operations.
 */
#include "host/app.hpp"

namespace host {

Status WebviewWindow::show() { return app_->apply(label_, WindowOperation::Show); }
Status WebviewWindow::hide() { return app_->apply(label_, WindowOperation::Hide); }
Status WebviewWindow::set_focus() { return app_->apply(label_, WindowOperation::Focus); }
Status WebviewWindow::set_always_on_top(bool enabled) {
    return app_->apply(label_, enabled ? WindowOperation::AlwaysOnTop : WindowOperation::NotOnTop);
}

} // namespace host
