// The private desktop the whole-program tests run on: sessions started at the same moment
// each get a display and a bus of their own, and one that cannot start says why.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ROOT } from "./desktop.mjs";

// Starts a session in a shell of its own, runs `then` in it, and stops the session; settles
// with the shell's exit code and what it wrote.
function inSession(then, env = process.env) {
  const script = `. "${ROOT}/scripts/desktop-session.sh"
start_desktop_session || exit 1
trap stop_desktop_session EXIT
${then}`;
  const shell = spawn("sh", ["-c", script], { env, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  shell.stdout.on("data", (chunk) => (stdout += chunk));
  shell.stderr.on("data", (chunk) => (stderr += chunk));
  return new Promise((settle) => shell.on("exit", (code) => settle({ code, stdout, stderr })));
}

test("sessions started at the same moment each get a display and a bus of their own", async () => {
  const sessions = await Promise.all([1, 2, 3].map(() => inSession(
    `xdpyinfo | grep -q "^name of display" && dbus-send --session --print-reply --dest=org.freedesktop.DBus / \\
      org.freedesktop.DBus.GetId >"$desktop_log/id" && echo "$DISPLAY $DBUS_SESSION_BUS_ADDRESS"`,
  )));
  for (const session of sessions) assert.equal(session.code, 0, session.stderr);
  const [displays, buses] = [0, 1].map((part) => new Set(sessions.map((session) => session.stdout.split(" ")[part])));
  assert.equal(displays.size, 3, [...displays].join(", "));
  assert.equal(buses.size, 3, [...buses].join(", "));
});

// An environment whose PATH finds first a `name` that says `text` and fails.
function failingProgram(t, name, text) {
  const folder = mkdtempSync(join(tmpdir(), "failing-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  writeFileSync(join(folder, name), `#!/bin/sh\necho '${text}' >&2\nexit 1\n`);
  chmodSync(join(folder, name), 0o755);
  return { ...process.env, PATH: `${folder}:${process.env.PATH}` };
}

const failures = [
  { program: "Xvfb", says: "desktop session: Xvfb did not start: no screens found" },
  { program: "dbus-daemon", says: "desktop session: dbus-daemon did not start" },
];

for (const { program, says } of failures) {
  test(`a session whose ${program} cannot start fails and says so`, async (t) => {
    const session = await inSession("echo started", failingProgram(t, program, "no screens found"));
    assert.notEqual(session.code, 0);
    assert.equal(session.stdout, "");
    assert.ok(session.stderr.includes(says), session.stderr);
  });
}
