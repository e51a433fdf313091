// A person's day with the real widget: it starts, its settings are changed through the dialog,
// certificates are saved and shown in the file manager, it is restarted, and it is restarted
// again with its record files spoilt. Everything is driven through the window with the pointer
// and the keyboard and checked in the files, the window's X properties and the file manager.
// Each test lives the part of the day it needs from fresh folders of its own.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import {
  IDENTIFIER, closeWindow, innerSize, isAlwaysOnTop, launch, makeHome, pixel, readImage, screenshot, stop,
  tickingZone, waitFor, waitForWindow,
} from "./desktop.mjs";
import { recordingXdgOpen, startFileManager, startSessionBus } from "./session-bus.mjs";
import {
  AT, click, clickField, focus, keys, openSettings, pressSave, toggleAlwaysOnTop, type,
} from "./widget-input.mjs";

// Not UTC, so that a day taken in UTC instead of local time shows, and a zone where the clock ticks.
const ZONE = tickingZone();
const dayKey = (moment) => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(moment);
const ISO_STAMP = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

// The defaults with the work end moved to 19:30 and the window no longer kept on top.
const CHANGED_SETTINGS_FILE = `{
  "alwaysOnTop": false,
  "lunchEnd": "13:00",
  "lunchStart": "12:00",
  "theme": "default",
  "timerBreakMinutes": 5,
  "timerFocusMinutes": 25,
  "tone": "soft",
  "workDays": [
    1,
    2,
    3,
    4,
    5
  ],
  "workEnd": "19:30",
  "workStart": "09:00"
}`;

const statsFileText = (stats) => `{
  "date": ${JSON.stringify(stats.date)},
  "focusMinutes": ${stats.focusMinutes},
  "focusSessionsCompleted": ${stats.focusSessionsCompleted},
  "lastActiveAt": ${JSON.stringify(stats.lastActiveAt)},
  "openedAt": ${JSON.stringify(stats.openedAt)},
  "reportSaved": ${stats.reportSaved}
}`;

const readIfFile = (path) => (existsSync(path) && statSync(path).isFile() ? readFileSync(path, "utf8") : null);

// Width and height from the IHDR chunk, after checking the signature; the image must also
// decode as a whole.
function pngSize(path) {
  const bytes = readFileSync(path);
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "PNG signature");
  assert.equal(bytes.readUInt32BE(8), 13, "IHDR length");
  assert.equal(bytes.subarray(12, 16).toString("latin1"), "IHDR", "IHDR comes first");
  assert.equal(bytes.subarray(-8, -4).toString("latin1"), "IEND", "the file is complete");
  const decoded = execFileSync("convert", [path, "-format", "%w %h %k", "info:"], { encoding: "utf8" }).split(" ");
  assert.ok(Number(decoded[2]) > 100, `a drawing, not a blank canvas (${decoded[2]} colours)`);
  assert.deepEqual(decoded.slice(0, 2).map(Number), [bytes.readUInt32BE(16), bytes.readUInt32BE(20)]);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// The page's warm cream, where an unpainted window shows GTK's grey.
function paintsThePage(shot) {
  const colour = pixel(shot, ...AT.backdrop);
  const [r, , b] = [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
  return r >= 235 && r > b + 8;
}

// Where the countdown's digits stand, and their pixels as one text, to see the clock tick.
const COUNTDOWN = { left: 30, top: 112, right: 250, bottom: 165 };
function countdownPixels(id) {
  const shot = readImage(screenshot(id, "widget-webkit-countdown.png"));
  const rows = [];
  for (let y = COUNTDOWN.top; y < COUNTDOWN.bottom; y += 1) {
    for (let x = COUNTDOWN.left; x < COUNTDOWN.right; x += 1) rows.push(shot.rgb(x, y).join());
  }
  return rows.join(" ");
}

// A day of its own for one test: fresh folders, a session bus with a stand-in file manager on
// it that answers in the given manner, and the widget started and quit in them. Everything
// ends, and has ended, with the test.
async function freshDay(t, { manner = "shows" } = {}) {
  const folders = makeHome();
  const dataFile = (name) => join(folders.data, IDENTIFIER, name);
  const bus = await startSessionBus(join(folders.home, "bus"));
  const fileManager = await startFileManager(bus, join(folders.home, "file-manager.log"), manner);
  const xdgOpen = recordingXdgOpen(folders.home);
  let widget = null;
  t.after(async () => {
    if (widget) await stop(widget.run);
    await fileManager.stop();
    await bus.stop();
  });

  const day = {
    settingsFile: dataFile("settings.json"),
    statsFile: dataFile("daily-stats.json"),
    downloads: folders.downloads,
    bus,
    fileManager,
    xdgOpen,

    async start() {
      const run = launch(folders, {
        env: { TZ: ZONE, LANG: "C.UTF-8", DBUS_SESSION_BUS_ADDRESS: bus.address, PATH: `${xdgOpen.bin}:${process.env.PATH}` },
      });
      const id = await waitForWindow(run.child.pid);
      focus(id);
      widget = { run, id };
      return widget;
    },

    async quit() {
      closeWindow(widget.id);
      const ended = await widget.run.exited;
      assert.equal(ended.code, 0, ended.stderr);
      widget = null;
    },

    // The day's record once the start has written it.
    async record() {
      return JSON.parse(await waitFor(() => readIfFile(day.statsFile), { what: "daily-stats.json" }));
    },

    async saveCertificate(date, act) {
      const target = join(folders.downloads, `brelloc-tuvvick-${date}.png`);
      rmSync(target, { force: true });
      const asked = fileManager.calls().length;
      await act();
      await waitFor(() => existsSync(target), { what: "the certificate in Downloads" });
      assert.deepEqual(pngSize(target), { width: 1200, height: 1600 });
      const calls = await waitFor(() => fileManager.calls().length > asked && fileManager.calls(), {
        what: "the file manager to be asked",
      });
      assert.deepEqual(calls.slice(asked), [{ method: "ShowItems", uris: [pathToFileURL(target).href], startupId: "" }]);
    },
  };
  return day;
}

// Saves the certificate with Control+S and resolves once the file manager has been asked.
async function askTheFileManager(day) {
  await day.record();
  await keys("ctrl+s");
  await waitFor(() => day.fileManager.calls().length === 1, { what: "the file manager to be asked" });
}

// Through the dialog: the work end to 19:30 and the window no longer kept on top.
async function changeSettings(day, id) {
  await openSettings(id);
  screenshot(id, "widget-webkit-settings.png");

  await clickField(id, AT.workEndHours);
  await type("19");
  await keys("Tab");
  await type("30");
  await toggleAlwaysOnTop(id);
  await pressSave(id);

  assert.equal(await waitFor(() => readIfFile(day.settingsFile), { what: "settings.json" }), CHANGED_SETTINGS_FILE);
  await waitFor(() => !isAlwaysOnTop(id), { what: "_NET_WM_STATE_ABOVE to go away" });
}

// A first start whose settings were changed through the dialog before it was quit; resolves
// to that start's record of the day.
async function dayWithChangedSettings(day) {
  const { id } = await day.start();
  const record = await day.record();
  await changeSettings(day, id);
  await day.quit();
  return record;
}

describe("a day with the widget", () => {
  test("a fresh start writes a fresh record of the local day", async (t) => {
    const day = await freshDay(t);
    const startedAt = new Date();
    const { id } = await day.start();
    const text = await waitFor(() => readIfFile(day.statsFile), { what: "daily-stats.json" });
    const seenAt = new Date();

    const record = JSON.parse(text);
    assert.ok([dayKey(startedAt), dayKey(seenAt)].includes(record.date), record.date);
    assert.equal(text, statsFileText({ ...record, focusMinutes: 0, focusSessionsCompleted: 0, reportSaved: false }));
    for (const stamp of [record.openedAt, record.lastActiveAt]) {
      assert.match(stamp, ISO_STAMP);
      assert.ok(startedAt <= new Date(stamp) && new Date(stamp) <= seenAt, `${stamp} is a stamp of this start`);
    }
    assert.ok(record.openedAt <= record.lastActiveAt);
    assert.equal(existsSync(day.settingsFile), false, "loading the settings writes nothing");

    assert.deepEqual(innerSize(id), { width: 360, height: 560 });
    await waitFor(() => paintsThePage(screenshot(id, "widget-webkit.png")), { what: "the page to paint" });
  });

  test("saving the dialog writes settings.json and lets the window drop from the top", async (t) => {
    const day = await freshDay(t);
    const { id } = await day.start();
    assert.ok(isAlwaysOnTop(id), "the window starts on top");
    await changeSettings(day, id);
  });

  const certificateTriggers = [
    { how: "the 리포트 저장 button", act: (id) => click(id, AT.certificateButton) },
    { how: "Control+S", act: () => keys("ctrl+s") },
  ];
  for (const { how, act } of certificateTriggers) {
    test(`${how} saves the certificate into Downloads and shows it in the file manager`, async (t) => {
      const day = await freshDay(t);
      const { id } = await day.start();
      const firstRecord = await day.record();
      await day.saveCertificate(firstRecord.date, () => act(id));
      const record = JSON.parse(readIfFile(day.statsFile));
      assert.deepEqual({ ...record, lastActiveAt: null }, { ...firstRecord, reportSaved: true, lastActiveAt: null });
      assert.ok(record.lastActiveAt >= firstRecord.lastActiveAt);
      screenshot(id, "widget-webkit-certificate-saved.png");
    });
  }

  test("a file manager that refuses leaves the folder to xdg-open", async (t) => {
    const day = await freshDay(t, { manner: "refuses" });
    await day.start();
    const record = await day.record();
    await day.saveCertificate(record.date, () => keys("ctrl+s"));
    assert.equal(await waitFor(day.xdgOpen.opened, { what: "xdg-open" }), `${day.downloads}\n`);
    await day.quit();
  });

  // The file manager's answer is awaited for a few seconds, and the window goes on meanwhile.
  test("a file manager that never answers: the clock ticks meanwhile, then xdg-open opens the folder", async (t) => {
    const day = await freshDay(t, { manner: "never-answers" });
    const { id } = await day.start();
    await askTheFileManager(day);
    const before = countdownPixels(id);
    await waitFor(() => countdownPixels(id) !== before, { timeout: 3000, what: "the countdown to tick" });
    assert.equal(day.xdgOpen.opened(), null, "the call was still waiting when the clock ticked");
    assert.equal(await waitFor(day.xdgOpen.opened, { timeout: 15000, what: "xdg-open" }), `${day.downloads}\n`);
    await day.quit();
  });

  test("a bus that goes away during the call leaves the folder to xdg-open, and the widget runs on", async (t) => {
    const day = await freshDay(t, { manner: "never-answers" });
    const { id } = await day.start();
    await askTheFileManager(day);
    await day.bus.stop();
    assert.equal(await waitFor(day.xdgOpen.opened, { what: "xdg-open" }), `${day.downloads}\n`);
    const before = countdownPixels(id);
    await waitFor(() => countdownPixels(id) !== before, { what: "the countdown to tick" });
    await day.quit();
  });

  test("after a restart the settings and the day's record are back", async (t) => {
    const day = await freshDay(t);
    const firstRecord = await dayWithChangedSettings(day);
    const storedRecord = readIfFile(day.statsFile);
    const { id } = await day.start();
    await openSettings(id); // answers only once both records are loaded
    screenshot(id, "widget-webkit-settings-restored.png");
    assert.ok(isAlwaysOnTop(id), "the window starts on top whatever the settings say");
    assert.equal(readIfFile(day.statsFile), storedRecord, "today's record is taken as it was stored");

    // What the page holds comes back out when it saves again.
    rmSync(day.settingsFile);
    rmSync(day.statsFile);
    await pressSave(id);
    assert.equal(await waitFor(() => readIfFile(day.settingsFile), { what: "settings.json" }), CHANGED_SETTINGS_FILE);
    await waitFor(() => !isAlwaysOnTop(id), { what: "_NET_WM_STATE_ABOVE to go away" });
    await day.saveCertificate(firstRecord.date, () => keys("ctrl+s"));
    const record = JSON.parse(readIfFile(day.statsFile));
    assert.equal(record.openedAt, firstRecord.openedAt);
    assert.equal(record.reportSaved, true);
  });

  const spoilers = [
    { what: "hold text that is not JSON", spoil: (file) => writeFileSync(file, "{ not json"), replaced: true },
    { what: "are folders", spoil: (file) => (rmSync(file), mkdirSync(file)), replaced: false },
  ];
  for (const { what, spoil, replaced } of spoilers) {
    test(`when the record files ${what}, local storage carries the settings and the day`, async (t) => {
      const day = await freshDay(t);
      const firstRecord = await dayWithChangedSettings(day);
      const spoilt = {};
      for (const file of [day.settingsFile, day.statsFile]) {
        spoil(file);
        spoilt[file] = readIfFile(file);
      }
      const { id } = await day.start();
      await openSettings(id);
      assert.ok(isAlwaysOnTop(id), "the window starts on top");
      assert.equal(readIfFile(day.statsFile), spoilt[day.statsFile], "no fresh record replaced the day's");

      await pressSave(id);
      await waitFor(() => !isAlwaysOnTop(id), { what: "the stored always-on-top false to be sent" });
      await day.saveCertificate(firstRecord.date, () => keys("ctrl+s"));
      if (replaced) {
        assert.equal(readIfFile(day.settingsFile), CHANGED_SETTINGS_FILE);
        const record = JSON.parse(readIfFile(day.statsFile));
        assert.equal(record.openedAt, firstRecord.openedAt, "the day's record is the first start's");
        assert.equal(record.reportSaved, true);
      } else {
        assert.ok(statSync(day.settingsFile).isDirectory() && statSync(day.statsFile).isDirectory());
      }
    });
  }
});
