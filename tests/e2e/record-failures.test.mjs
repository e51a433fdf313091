// Record files that cannot be written: the widget says so instead of saying it saved, and
// what the user did comes back at the next start once the folder can be written again. And
// two widgets on the same files each add to what the other counted.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { IDENTIFIER, closeWindow, makeHome, screenshot, stop, tickingZone, waitFor, waitForWindow } from "./desktop.mjs";
import { AT, clickField, focus, keys, openSettings, pressSave, type } from "./widget-input.mjs";
import { NOTICE_REPORTER, PAGE_PRELUDE, launchWithScript } from "./page-script.mjs";

const ZONE = tickingZone();
const today = () => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(new Date());
const READ_ONLY = "Read-only file system (os error 30)";
const needsRoot = process.getuid?.() !== 0 && "a read-only bind mount needs root";

// Reports every notice as it shows ({ notice, error }), the counters once the page has
// started ({ started }), and the work end in the settings form whenever the dialog opens.
// `then` runs after the start, with `until`, `text` and `completeSession` at hand.
const pageScript = (then = "") => `${PAGE_PRELUDE}
const until = (check) => new Promise((done) => {
  const timer = setInterval(() => check() && (clearInterval(timer), done()), 50);
});
const text = (id) => document.getElementById(id).textContent;
${NOTICE_REPORTER}const dialog = document.getElementById("settingsDialog");
new MutationObserver(() => {
  if (dialog.open) post({ workEnd: document.getElementById("settingsForm").elements.workEnd.value });
}).observe(dialog, { attributes: true, attributeFilter: ["open"] });
// The focus timer reads Date.now; moving it on ends a session at its next tick.
const realNow = Date.now.bind(Date);
let ahead = 0;
Date.now = () => realNow() + ahead;
async function completeSession() {
  const before = text("sessionCount");
  document.querySelector('[data-focus="25"]').click();
  ahead += 25 * 60000;
  await until(() => text("sessionCount") !== before);
}
(async () => {
  await until(() => text("countdownText") !== "--:--:--");
  post({ started: { sessions: text("sessionCount"), minutes: text("focusMinutes") } });
  ${then}
})();
`;

const dayRecord = (sessions, minutes) => ({
  date: today(),
  focusSessionsCompleted: sessions,
  focusMinutes: minutes,
  openedAt: new Date().toISOString(),
  lastActiveAt: new Date().toISOString(),
  reportSaved: false,
});

// Settings saved before, with the work end at six.
const OLD_SETTINGS = {
  alwaysOnTop: true, lunchEnd: "13:00", lunchStart: "12:00", theme: "default", timerBreakMinutes: 5,
  timerFocusMinutes: 25, tone: "soft", workDays: [1, 2, 3, 4, 5], workEnd: "18:00", workStart: "09:00",
};

// The widget's folders, with settings and a record of today already in the data folder.
function homeWithRecord(record) {
  const folders = makeHome();
  const data = join(folders.data, IDENTIFIER);
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, "settings.json"), JSON.stringify(OLD_SETTINGS, null, 2));
  writeFileSync(join(data, "daily-stats.json"), JSON.stringify(record, null, 2));
  return { folders, data, file: (name) => join(data, name) };
}

// Makes the folder read-only until `writable()` (or the test's end).
function readOnly(t, folder) {
  execFileSync("mount", ["--bind", folder, folder]);
  execFileSync("mount", ["-o", "remount,bind,ro", folder]);
  let mounted = true;
  const writable = () => {
    if (mounted) execFileSync("umount", [folder]);
    mounted = false;
  };
  t.after(writable);
  return writable;
}

async function start(t, folders, script) {
  const widget = launchWithScript(folders, script, { TZ: ZONE, LANG: "C.UTF-8" });
  t.after(() => stop(widget.run));
  const id = await waitForWindow(widget.run.child.pid);
  focus(id);
  const started = await widget.message((line) => line.started, "the page to start");
  const notices = () => widget.messages().filter((line) => "notice" in line);
  const quit = async () => {
    closeWindow(id);
    assert.equal((await widget.run.exited).code, 0);
  };
  return { ...widget, id, started: started.started, notices, quit };
}

const readJson = (path) => JSON.parse(readFileSync(path, "utf8"));

test("settings saved while the data folder is read-only are told as not saved and are back after a restart", { skip: needsRoot }, async (t) => {
  const { folders, data, file } = homeWithRecord(dayRecord(0, 0));
  const writable = readOnly(t, data);
  const first = await start(t, folders, pageScript());

  await openSettings(first.id);
  await clickField(first.id, AT.workEndHours);
  await type("19");
  await keys("Tab");
  await type("30");
  await pressSave(first.id);
  const told = await first.message((line) => "notice" in line, "a notice after the save");
  screenshot(first.id, "record-failure-settings.png");
  assert.deepEqual(told, {
    notice: `설정을 저장하지 못했습니다: ${READ_ONLY}. 따로 적어 두었으니 다음 시작 때 다시 저장합니다.`,
    error: true,
  });
  assert.deepEqual(readJson(file("settings.json")), OLD_SETTINGS);
  await first.quit();

  writable();
  const second = await start(t, folders, pageScript());
  assert.equal(await waitFor(() => readJson(file("settings.json")).workEnd === "19:30", {
    what: "the settings written through",
  }), true);
  await openSettings(second.id);
  assert.equal((await second.message((line) => "workEnd" in line, "the settings form")).workEnd, "19:30");
  assert.deepEqual(second.notices(), [], "a start that writes the settings through says nothing");
});

test("focus sessions counted while the data folder is read-only are told once and are back after a restart", { skip: needsRoot }, async (t) => {
  const { folders, data, file } = homeWithRecord(dayRecord(2, 50));
  const writable = readOnly(t, data);
  // The second session ends once the first one's notice has gone.
  const first = await start(t, folders, pageScript(`
    await completeSession();
    await until(() => !toast.hidden);
    await until(() => toast.hidden);
    await completeSession();
    setTimeout(() => post({ done: { sessions: text("sessionCount"), minutes: text("focusMinutes") } }), 500);`));
  assert.deepEqual(first.started, { sessions: "2", minutes: "50분" });
  const { done } = await first.message((line) => line.done, "two sessions to end");
  assert.deepEqual(done, { sessions: "4", minutes: "100분" });
  assert.deepEqual(first.notices().filter((line) => line.error), [{
    notice: `오늘 기록을 저장하지 못했습니다: ${READ_ONLY}. 따로 적어 두었으니 다음 시작 때 다시 저장합니다.`,
    error: true,
  }], "told once, at the first failed write");
  assert.equal(readJson(file("daily-stats.json")).focusSessionsCompleted, 2);
  await first.quit();

  writable();
  const second = await start(t, folders, pageScript());
  assert.deepEqual(second.started, { sessions: "4", minutes: "100분" });
  const written = await waitFor(() => readJson(file("daily-stats.json")).focusSessionsCompleted === 4 && readJson(file("daily-stats.json")), {
    what: "the day's record written through",
  });
  assert.equal(written.focusMinutes, 100);
});

test("two widgets on the same files each count their session", async (t) => {
  const { folders, file } = homeWithRecord(dayRecord(0, 0));
  // Each ends its session when F9 is pressed in its window, so that both have loaded the
  // record before either adds to it.
  const onF9 = `document.addEventListener("keydown", async (event) => {
    if (event.key !== "F9") return;
    await completeSession();
    post({ done: text("sessionCount") });
  });`;
  const widgets = [await start(t, folders, pageScript(onF9)), await start(t, folders, pageScript(onF9))];
  for (const widget of widgets) assert.deepEqual(widget.started, { sessions: "0", minutes: "0분" });
  for (const [index, widget] of widgets.entries()) {
    focus(widget.id);
    await keys("F9");
    // Counted once the file is written.
    await widget.message((line) => line.done, `the session of widget ${index + 1}`);
    assert.equal(readJson(file("daily-stats.json")).focusSessionsCompleted, index + 1);
  }
  for (const widget of widgets) await widget.quit();

  const restarted = [await start(t, folders, pageScript()), await start(t, folders, pageScript())];
  for (const widget of restarted) assert.equal(widget.started.sessions, "2");
  assert.equal(readJson(file("daily-stats.json")).focusSessionsCompleted, 2);
});
