#pragma once

namespace host {

// Keeps the process running when its session bus goes away. The shared session connection,
// which GTK (through GVfs) and WebKit take too, would end the process with SIGTERM when the
// bus closes; it is made here first, with that turned off, and kept for the process's life.
// What needs the bus then fails as it does with no bus at all. Call before GTK starts.
void outlive_session_bus();

} // namespace host
