#include "host/app.hpp"

namespace host {

Status WebviewWindow::show() const { return app_->apply(label_, WindowOperation::Show); }
Status WebviewWindow::hide() const { return app_->apply(label_, WindowOperation::Hide); }
Status WebviewWindow::set_focus() const { return app_->apply(label_, WindowOperation::Focus); }
Status WebviewWindow::set_always_on_top(bool enabled) const {
    return app_->apply(label_, enabled ? WindowOperation::AlwaysOnTop : WindowOperation::NotOnTop);
}

} // namespace host
