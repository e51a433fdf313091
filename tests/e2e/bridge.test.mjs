// The page-to-native bridge through a real web view: a driver runs the host with the
// application's dispatcher over a fixture page that sends every case and reports what it was
// answered; the files the commands wrote and the window's stacking are checked from outside.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createServer } from "node:http";
import { createInterface } from "node:readline";
import {
  IDENTIFIER, ROOT, homeEnvironment, isAlwaysOnTop, makeHome, waitFor, waitForWindow, windowManagerBarrier,
} from "./desktop.mjs";
import { recordingXdgOpen } from "./session-bus.mjs";

const DRIVER = join(ROOT, "build/tests/e2e/bridge_driver/bridge_driver");

// A session bus of the run's own with no file manager on it, so that revealing falls back to
// xdg-open, which PATH points at a script that records its arguments.
async function privateBus(folder) {
  const services = join(folder, "services");
  mkdirSync(services, { recursive: true });
  const config = join(folder, "bus.conf");
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=${folder}</listen><servicedir>${services}</servicedir>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
`);
  const daemon = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const [address] = await new Promise((settle) => createInterface({ input: daemon.stdout }).once("line", (line) => settle([line])));
  return { daemon, address };
}

// What the window's stacking should be at each of the page's checkpoints.
const stacking = { initial: true, "after false": false, "after 1": false, "after true": true };

// The stacking at a checkpoint. The driver announces one once the X server has taken every
// request the host made before it, so after a round trip through the window manager the
// state is final, whether a call was to change it or not.
async function observeStacking(pid) {
  const id = await waitForWindow(pid);
  await windowManagerBarrier();
  return isAlwaysOnTop(id);
}

// A server of another origin that records the path of every request it gets.
async function foreignServer() {
  const paths = [];
  const server = createServer((request, response) => {
    paths.push(request.url);
    response.setHeader("Content-Type", "text/html");
    response.end("<title>foreign</title><p>foreign");
  });
  await new Promise((settle) => server.listen(0, "127.0.0.1", settle));
  return { server, paths, origin: `http://127.0.0.1:${server.address().port}` };
}

// The page's own download, once it has landed.
const pageDownload = (folders) =>
  waitFor(() => {
    const path = join(folders.downloads, "page-download.txt");
    return existsSync(path) && readFileSync(path, "utf8");
  }, { what: "the page's download" });

// Runs the driver to the end: its report, the stacking seen at each checkpoint, the page's
// download, its exit. A wait that fails ends the driver too.
async function runDriver(env, folders, foreign) {
  const child = spawn(DRIVER, [], { env, stdio: ["pipe", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((settle) => child.on("exit", (code, signal) => settle({ code, signal })));
  const seen = {};
  let downloaded = null;
  let report = null;
  const guard = setTimeout(() => child.kill("SIGKILL"), 180000);
  try {
    for await (const line of createInterface({ input: child.stdout })) {
      const message = JSON.parse(line);
      if (message.checkpoint === "downloaded") {
        downloaded = await pageDownload(folders);
      } else if (message.checkpoint === "navigations") {
        // Nothing to wait for: a navigation that got through would replace the page, which
        // its report of its frames and location after further bridge round trips shows, and
        // would reach the server, whose log is read once the driver has ended.
      } else if ("checkpoint" in message) {
        seen[message.checkpoint] = await observeStacking(child.pid);
      } else if ("report" in message) {
        report = message;
      }
      if ("checkpoint" in message) child.stdin.write("go\n");
    }
  } catch (failure) {
    child.kill("SIGKILL");
    throw new Error(`${failure.message}; the driver's stderr:\n${stderr}`);
  } finally {
    clearTimeout(guard);
  }
  return { report, seen, downloaded, ended: await exited, stderr };
}

const settings = {
  alwaysOnTop: true, lunchEnd: "13:00", lunchStart: "12:00", theme: "꼬닥 퇴근\t테마", timerBreakMinutes: 5,
  timerFocusMinutes: 25, tone: "spicy", workDays: [1, 2, 3, 4, 5], workEnd: "18:00", workStart: "09:00",
};
const stats = {
  date: "2026-12-16", focusMinutes: 50, focusSessionsCompleted: 2, lastActiveAt: "2026-12-16T08:59:59.999Z",
  openedAt: "2026-12-16T00:02:03.000Z", reportSaved: false,
};
const reportName = "꼬닥 증명서 2026-12-16 a-b-c-d-e-f-g-h-i.png";

const invalid = (key, command, reason) => `invalid args \`${key}\` for command \`${command}\`: ${reason}`;
const missing = (key, command) => invalid(key, command, `command ${command} missing required key ${key}`);
const wrongType = (key, command, found, expected) => invalid(key, command, `invalid type: ${found}, expected ${expected}`);
const bytesPayload = (key, command) =>
  invalid(key, command, `command ${command} expected a value for key ${key} but the IPC call used a bytes payload`);
const value = (answer) => ({ ok: true, value: answer });
const error = (text) => ({ ok: false, error: text });

const answers = (downloads) => ({
  "load_settings before any save": value(null),
  save_settings: value(null),
  load_settings: value(settings),
  "load_settings with bytes": value(settings),
  "load_settings with other keys": value(settings),
  "load_daily_stats before any save": value(null),
  save_daily_stats: value(null),
  load_daily_stats: value(stats),
  save_report_png: value(join(downloads, reportName)),
  "reveal_report_in_folder missing": error("saved report path does not exist"),
  "reveal_report_in_folder saved": value(null),
  "set_always_on_top false": value(null),
  "set_always_on_top 1": error(wrongType("enabled", "set_always_on_top", "integer `1`", "a boolean")),
  "set_always_on_top true": value(null),
  "save_settings without settings": error(missing("settings", "save_settings")),
  "save_settings with null arguments": error(missing("settings", "save_settings")),
  "save_settings with an array": error(missing("settings", "save_settings")),
  "save_daily_stats without arguments": error(missing("stats", "save_daily_stats")),
  "save_report_png without filename": error(missing("filename", "save_report_png")),
  "save_report_png without either": error(missing("dataUrl", "save_report_png")),
  "save_report_png dataUrl 5": error(wrongType("dataUrl", "save_report_png", "integer `5`", "a string")),
  "save_report_png filename true": error(wrongType("filename", "save_report_png", "boolean `true`", "a string")),
  "set_always_on_top without enabled": error(missing("enabled", "set_always_on_top")),
  'set_always_on_top "true"': error(wrongType("enabled", "set_always_on_top", 'string "true"', "a boolean")),
  "set_always_on_top null": error(wrongType("enabled", "set_always_on_top", "unit value", "a boolean")),
  "set_always_on_top 1.5": error(wrongType("enabled", "set_always_on_top", "floating point `1.5`", "a boolean")),
  "set_always_on_top -3": error(wrongType("enabled", "set_always_on_top", "integer `-3`", "a boolean")),
  "reveal_report_in_folder without path": error(missing("path", "reveal_report_in_folder")),
  "reveal_report_in_folder path null": error(wrongType("path", "reveal_report_in_folder", "unit value", "a string")),
  "reveal_report_in_folder path array": error(wrongType("path", "reveal_report_in_folder", "sequence", "a string")),
  "reveal_report_in_folder path object": error(wrongType("path", "reveal_report_in_folder", "map", "a string")),
  "save_settings with bytes": error(bytesPayload("settings", "save_settings")),
  "set_always_on_top with bytes": error(bytesPayload("enabled", "set_always_on_top")),
  "plugin window always on top": error("Command plugin:window|set_always_on_top not allowed by ACL"),
  "plugin prefix alone": error("Command plugin: not allowed by ACL"),
  "plugin fs read": error("Command plugin:fs|read_text_file not allowed by ACL"),
  "channel fetch": error("channel data not found"),
  "channel fetch with a third part": error("Command plugin:__HOST_CHANNELS__|fetch|more not allowed by ACL"),
  "capital L": error("Command Load_settings not found"),
  "trailing space": error("Command load_settings  not found"),
  hyphens: error("Command load-settings not found"),
  "plugin without colon": error("Command plugin not found"),
  "capital plugin prefix": error("Command Plugin:window|set_always_on_top not found"),
  "empty name": error("Command  not found"),
  "echo bytes": value({ bytes: [0, 1, 127, 128, 255] }),
  "echo json": value({ json: { text: 'ㄱ"\\</script>\u2028\u2029😀', list: [-1, 0.5, null, true] } }),
  "echo lone surrogates": value({ json: { text: "a\ufffdb", low: "\ufffd\ufffd", pair: "😀", backslash: "\\ud800" } }),
  "marker through invoke": value("marker arrived"),
  "message at the limit": value({ json: { kept: true } }),
  "message over the limit": error("message too large: the limit is 64 MiB"),
  "Hangul message at the limit in bytes": value({ json: { kept: true } }),
  "Hangul message a byte over the limit": error("message too large: the limit is 64 MiB"),
  "save_settings of 1 MiB": value(null),
  "load_settings of 1 MiB": value(true),
  "10 MB of bytes": value(settings),
  "a message of 50 MB of bytes": error("message too large: the limit is 64 MiB"),
  "50 MB of bytes": error("message too large: the limit is 64 MiB"),
  "command 5": error("invalid command: the name must be a string"),
  "command null": error("invalid command: the name must be a string"),
  "command missing": error("invalid command: the name must be a string"),
  "command object": error("invalid command: the name must be a string"),
  ...Object.fromEntries(["bytes 256", "bytes -1", "bytes 1.5", 'bytes "1"', "bytes null", "bytes true"].map(
    (name) => [name, error("invalid bytes payload: every value must be a whole number from 0 to 255")],
  )),
});

const settingsFile = `{
  "alwaysOnTop": true,
  "lunchEnd": "13:00",
  "lunchStart": "12:00",
  "theme": "꼬닥 퇴근\\t테마",
  "timerBreakMinutes": 5,
  "timerFocusMinutes": 25,
  "tone": "spicy",
  "workDays": [
    1,
    2,
    3,
    4,
    5
  ],
  "workEnd": "18:00",
  "workStart": "09:00"
}`;
const statsFile = `{
  "date": "2026-12-16",
  "focusMinutes": 50,
  "focusSessionsCompleted": 2,
  "lastActiveAt": "2026-12-16T08:59:59.999Z",
  "openedAt": "2026-12-16T00:02:03.000Z",
  "reportSaved": false
}`;

describe("the page-to-native bridge", () => {
  const folders = makeHome();
  const dataFolder = join(folders.data, IDENTIFIER);
  const opener = recordingXdgOpen(folders.home);
  let bus;
  let run;
  let foreign;

  before(async () => {
    bus = await privateBus(join(folders.home, "bus"));
    foreign = await foreignServer();
    run = await runDriver(homeEnvironment(folders, {
      PATH: `${opener.bin}:${process.env.PATH}`,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      BRIDGE_FOREIGN_ORIGIN: foreign.origin,
    }), folders, foreign);
  }, { timeout: 240000 });
  after(() => {
    bus?.daemon.kill();
    foreign?.server.close();
  });

  test("the driver reports and ends with 0", () => {
    assert.equal(run.ended.code, 0, run.stderr);
    assert.ok(run.report, `no report; stderr:\n${run.stderr}`);
  });

  const expected = answers(folders.downloads);
  for (const [name, answer] of Object.entries(expected)) {
    test(`answer: ${name}`, () => assert.deepEqual(run.report.report.results[name], answer));
  }

  test("the page ran no case that the table does not name", () => {
    assert.deepEqual(Object.keys(run.report.report.results).sort(), Object.keys(expected).sort());
  });

  test("requests without the run's key are neither dispatched nor answered", () => {
    assert.equal(run.report.markerArrivals, 1, "only the marker sent through invoke arrives");
    assert.deepEqual(run.report.report.foreignIdsAnswered, []);
    assert.equal(run.report.report.answersSeen, 1, "the call after them is answered, and seen");
  });

  test("the records are written in the file format and nothing else is left in the folder", () => {
    assert.equal(readFileSync(join(dataFolder, "settings.json"), "utf8"), settingsFile);
    assert.equal(readFileSync(join(dataFolder, "daily-stats.json"), "utf8"), statsFile);
    assert.deepEqual(readdirSync(dataFolder).sort(), ["daily-stats.json", "settings.json"]);
  });

  test("the certificate holds the data URL's bytes under the cleaned name", () => {
    assert.deepEqual(readdirSync(folders.downloads).sort(), [reportName, "page-download.txt"].sort());
    const written = readFileSync(join(folders.downloads, reportName));
    const [header, payload] = run.report.report.pngDataUrl.split(",");
    assert.equal(header, "data:image/png;base64");
    assert.deepEqual(written, Buffer.from(payload, "base64"));
    assert.deepEqual([...written.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  });

  test("revealing the saved certificate opens its folder, and only once", async () => {
    await waitFor(() => existsSync(opener.log), { what: "xdg-open" });
    assert.equal(readFileSync(opener.log, "utf8"), `${folders.downloads}\n`);
  });

  test("a page download lands in the Downloads folder under the last part of its name", () => {
    assert.equal(run.downloaded, "꼬닥 download");
    assert.ok(!existsSync(join(folders.home, "outside")));
  });

  test("no document of another origin or of the page's own data loads, in any frame, nor any fetch", () => {
    assert.deepEqual(foreign.paths, [], "the server saw nothing, not even the fetch that is no document");
    assert.deepEqual(run.report.report.navigation, {
      location: "app://localhost/index.html#still-here",
      opened: true,
      frameLocations: ["about:blank", "about:blank"],
    });
  });

  // Measured rises: reading 10 MB of bytes took 541 MiB while each value became a JSON value,
  // and 126 MiB once the values are taken out as they are read; the message of 50 MB of bytes
  // took 2 GiB when it was read whole, and 218 to 286 MiB refused unread.
  test("a bytes payload costs memory in proportion to its size, and a refused one little", () => {
    const { read, refused } = run.report.report.memory;
    assert.ok(read < 300 * 1024, `reading 10 MB of bytes raised the peak by ${read} KiB`);
    assert.ok(refused < 600 * 1024, `refusing 50 MB of bytes raised the peak by ${refused} KiB`);
  });

  test("set_always_on_top changes the window's stacking, and a refused call does not", () => {
    assert.deepEqual(run.seen, stacking);
  });
});
