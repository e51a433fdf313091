// GNOME Shell with its AppIndicator extension, as the Ubuntu desktop runs it, on an X display,
// a system bus and a session bus of its own; the shell is the window manager there and its
// extension the StatusNotifierWatcher. What the shell writes goes to a log the tests read.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, openSync, closeSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { waitFor } from "./desktop.mjs";
import { end } from "./session-bus.mjs";

const EXTENSION = "ubuntu-appindicators@ubuntu.com";
const WATCHER = "org.kde.StatusNotifierWatcher";

function firstLine(stream, child, what) {
  return new Promise((settle, fail) => {
    child.once("exit", (code) => fail(new Error(`${what} ended with ${code} before it was ready`)));
    createInterface({ input: stream }).once("line", settle);
  });
}

// `gdbus call` on the session bus of `env`; its reply as GVariant text.
export function busCall(env, destination, path, method, ...args) {
  return execFileSync("gdbus", ["call", "--session", "--dest", destination, "--object-path", path,
    "--method", method, ...args], { env, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim();
}

// The single-quoted texts of a GVariant text, in order.
const quoted = (text) => [...text.matchAll(/'([^']*)'/g)].map((match) => match[1]);

// Starts the shell in `folder`; resolves to { env, log(), registered(), restart(), stop() }.
// `env` reaches its display and buses; `log()` is everything the shell has written so far;
// `registered()` lists the items its watcher holds.
export async function startGnomeShell(folder) {
  const home = join(folder, "home");
  const runtime = join(folder, "runtime");
  for (const sub of ["data", "config", "cache", "state"]) mkdirSync(join(home, sub), { recursive: true });
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const children = [];
  let shell;
  const stop = async () => {
    for (const child of [shell, ...children.reverse()]) if (child) await end(child);
  };
  try {
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    children.push(xvfb);
    const display = await firstLine(xvfb.stdio[3], xvfb, "Xvfb");
    // Activated services, such as the settings store, run with the bus's own environment.
    const env = {
      ...process.env,
      DISPLAY: `:${display}`,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_STATE_HOME: join(home, "state"),
      XDG_RUNTIME_DIR: runtime,
      XDG_SESSION_TYPE: "x11",
      XDG_CURRENT_DESKTOP: "GNOME",
      LIBGL_ALWAYS_SOFTWARE: "1",
    };
    delete env.WAYLAND_DISPLAY;
    delete env.NO_AT_BRIDGE;
    // Without a system bus the shell ends at once; a private one serves.
    const system = spawn("dbus-daemon", ["--session", "--nofork", `--address=unix:path=${join(folder, "system-bus")}`,
      "--print-address=1"], { env, stdio: ["ignore", "pipe", "ignore"] });
    children.push(system);
    env.DBUS_SYSTEM_BUS_ADDRESS = await firstLine(system.stdout, system, "the system bus");
    const session = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      env, stdio: ["ignore", "pipe", "ignore"],
    });
    children.push(session);
    env.DBUS_SESSION_BUS_ADDRESS = await firstLine(session.stdout, session, "the session bus");

    for (const [key, value] of [
      ["enabled-extensions", `['${EXTENSION}']`],
      ["disable-user-extensions", "false"],
      ["welcome-dialog-last-shown-version", "'999'"],
    ]) {
      execFileSync("gsettings", ["set", "org.gnome.shell", key, value], { env });
    }

    const logFile = join(folder, "gnome-shell.log");
    const log = () => readFileSync(logFile, "utf8");
    const startShell = async () => {
      const out = openSync(logFile, "a");
      shell = spawn("gnome-shell", ["--x11", "--replace"], { env, stdio: ["ignore", out, out] });
      closeSync(out);
      await waitFor(() => watcherOwned(env) || shell.exitCode !== null, {
        timeout: 180000, interval: 250, what: "the shell's StatusNotifierWatcher",
      });
      if (shell.exitCode !== null) throw new Error(`gnome-shell ended with ${shell.exitCode}:\n${log()}`);
    };
    await startShell();
    return {
      env,
      log,
      registered: () => quoted(busCall(env, WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
        WATCHER, "RegisteredStatusNotifierItems")),
      // The shell ends and a new one starts, as after a crash.
      async restart() {
        await end(shell);
        await startShell();
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

function watcherOwned(env) {
  try {
    return busCall(env, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
      WATCHER) === "(true,)";
  } catch {
    return false;
  }
}
