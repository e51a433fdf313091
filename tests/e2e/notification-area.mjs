// Drives the stand-in notification area (notification-host.py) on a session bus of the
// test's own.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { waitFor } from "./desktop.mjs";
import { end } from "./session-bus.mjs";

const HOST = join(import.meta.dirname, "notification-host.py");

// The stand-in area: `services` are the items registered now; `ask` sends one request and
// resolves to its reply.
export async function startNotificationHost(bus) {
  const child = spawn("/usr/bin/python3", [HOST], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const services = new Set();
  const replies = [];
  let ready;
  const isReady = new Promise((settle) => (ready = settle));
  createInterface({ input: child.stdout }).on("line", (line) => {
    const message = JSON.parse(line);
    if (message.ready) ready();
    if (message.registered) services.add(message.registered);
    if (message.unregistered) services.delete(message.unregistered);
    if ("reply" in message || "error" in message) replies.shift()(message);
  });
  await isReady;
  return {
    services,
    ask(request) {
      return new Promise((settle, fail) => {
        replies.push((message) => ("error" in message ? fail(new Error(message.error)) : settle(message.reply)));
        child.stdin.write(`${JSON.stringify(request)}\n`);
      });
    },
    // The area also ends by itself when its bus goes away.
    stop: () => end(child),
  };
}

// Both items once registered, as { main, "main-tray" } of their services.
export async function bothItems(area) {
  await waitFor(() => area.services.size === 2, { what: "both items to register" });
  const byIcon = {};
  for (const service of area.services) {
    const { Id } = await area.ask({ do: "read", service });
    byIcon[Id.endsWith("-main-tray") ? "main-tray" : "main"] = service;
  }
  return byIcon;
}
