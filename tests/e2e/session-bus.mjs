// A session bus of the test's own, with nothing that the bus could start by itself, and a
// stand-in file manager on it that records what it is asked to show; and an xdg-open that
// records what it is asked to open.
import { spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";

const FILE_MANAGER = join(import.meta.dirname, "file-manager.py");

// Ends the process; settles once it has ended.
export function end(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const ended = new Promise((settle) => child.once("exit", settle));
  child.kill();
  return ended;
}

function firstLine(child, what) {
  return new Promise((settle, fail) => {
    child.once("exit", (code) => fail(new Error(`${what} ended with ${code} before it was ready`)));
    createInterface({ input: child.stdout }).once("line", settle);
  });
}

// Resolves to { address, stop() }.
export async function startSessionBus(folder) {
  mkdirSync(folder, { recursive: true });
  const config = join(folder, "bus.conf");
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=${folder}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy></busconfig>
`);
  const daemon = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await firstLine(daemon, "dbus-daemon");
  return { address, stop: () => end(daemon) };
}

// Resolves to { calls(), stop() }; calls() lists { method, uris, startupId } in arrival order.
// `manner` is how it answers: "shows", "refuses" or "never-answers".
export async function startFileManager(bus, log, manner = "shows") {
  const child = spawn("/usr/bin/python3", [FILE_MANAGER, log, manner], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await firstLine(child, "the stand-in file manager");
  return {
    calls: () =>
      existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line)) : [],
    stop: () => end(child),
  };
}

// An xdg-open that appends its arguments, one a line, to `log`; put `bin` ahead on PATH.
export function recordingXdgOpen(folder) {
  const bin = join(folder, "bin");
  const log = join(folder, "xdg-open.log");
  mkdirSync(bin, { recursive: true });
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${log}'\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  return { bin, log, opened: () => (existsSync(log) ? readFileSync(log, "utf8") : null) };
}
