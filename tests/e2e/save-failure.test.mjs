// A certificate that cannot be saved, neither natively nor by the page's download that
// follows: the file already there stays as it was, no temporary is left beside it, a
// message over the widget names the file and the system's reason, and the page says the
// certificate was not saved, never that it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, statfsSync, truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { IDENTIFIER, makeHome, screenshot, stop, tickingZone, waitFor, waitForWindow, windowsOfType } from "./desktop.mjs";
import { AT, click, focus, keys } from "./widget-input.mjs";
import { NOTICE_REPORTER, PAGE_PRELUDE, launchWithScript } from "./page-script.mjs";

const ZONE = tickingZone();
const today = () => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(new Date());
const GOOD_CERTIFICATE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
const PAGE = 4096;
const isRoot = process.getuid?.() === 0;
const needsRoot = !isRoot && "mounting a small tmpfs as Downloads needs root";
const NO_SPACE = "No space left on device (os error 28)";
const notSaved = (reason) => `인증서 저장에 실패했습니다: ${reason}. 그래도 오늘 버틴 건 사실입니다.`;

function mountSmallDownloads(folders, t, size) {
  execFileSync("mount", ["-t", "tmpfs", "-o", `size=${size}`, "tmpfs", folders.downloads]);
  t.after(() => execFileSync("umount", ["-l", folders.downloads]));
}

// Writes into the folder until its file system is full.
function fill(folder) {
  const chunk = Buffer.alloc(PAGE, 1);
  for (let n = 0; ; n++) {
    try {
      writeFileSync(join(folder, "filler"), chunk, { flag: "a" });
    } catch (error) {
      if (error.code === "ENOSPC") return;
      throw error;
    }
  }
}

// Fills the folder's file system, then gives back exactly `bytes` (whole pages) of it.
function leaveFree(folder, bytes) {
  fill(folder);
  const filler = join(folder, "filler");
  truncateSync(filler, statSync(filler).size - bytes);
  const { bavail, bsize } = statfsSync(folder);
  assert.equal(bavail * bsize, bytes, "the space left free");
}

// What a save must leave as it was: a file's bytes, a folder's entries.
const contents = (path) => (statSync(path).isDirectory() ? readdirSync(path) : readFileSync(path));

// The nearly full cases first save a certificate of today while there is room; the new one
// then meets a few pages, tens of KiB, or a little less than its own size.
const nearlyFull = [
  ["4 KiB", "4k", () => PAGE],
  ["16 KiB", "16k", () => 4 * PAGE],
  ["just under the new file's size", "under", (size) => Math.floor((size - 2 * PAGE) / PAGE) * PAGE],
].map(([free, label, bytes]) => ({
  what: `Downloads has ${free} free`,
  label: `nearly-full-${label}`,
  skip: needsRoot,
  async prepare(folders, t, target, saveOnce) {
    mountSmallDownloads(folders, t, "1m");
    await saveOnce();
    leaveFree(folders.downloads, bytes(statSync(target).size));
  },
  reason: NO_SPACE,
}));

const cases = [
  {
    what: "Downloads is full",
    label: "full",
    skip: needsRoot,
    prepare(folders, t, target) {
      mountSmallDownloads(folders, t, "256k");
      writeFileSync(target, GOOD_CERTIFICATE);
      fill(folders.downloads);
    },
    reason: NO_SPACE,
  },
  ...nearlyFull,
  {
    what: "a folder has the certificate's name",
    label: "folder",
    skip: false,
    prepare: (folders, t, target) => mkdirSync(target),
    reason: "Is a directory (os error 21)",
  },
];

for (const { what, label, skip, prepare, reason } of cases) {
  test(`when ${what}, a failed save keeps the old file and is told over the widget`, { skip }, async (t) => {
    const folders = makeHome();
    const name = `brelloc-tuvvick-${today()}.png`;
    const target = join(folders.downloads, name);
    const widget = launchWithScript(folders, `${PAGE_PRELUDE}${NOTICE_REPORTER}`, { TZ: ZONE, LANG: "C.UTF-8" });
    t.after(() => stop(widget.run));
    const id = await waitForWindow(widget.run.child.pid);
    focus(id);
    // The page answers its controls once it has loaded its records, the day's last.
    await waitFor(() => existsSync(join(folders.data, IDENTIFIER, "daily-stats.json")), { what: "the day's record" });
    // Each notice, and its going ({ noticeHidden }), in the order the page showed them.
    const notices = () => widget.messages().filter((line) => "notice" in line || line.noticeHidden);
    const noticeGone = () => waitFor(() => !("notice" in (notices().at(-1) ?? {})), { what: "the notice to go" });
    const saveOnce = async () => {
      await click(id, AT.certificateButton);
      await waitFor(() => existsSync(target), { what: "a first certificate" });
      await waitFor(() => notices().length > 0, { what: "the first certificate's notice" });
    };
    await prepare(folders, t, target, saveOnce);
    const kept = contents(target);
    const before = readdirSync(folders.downloads).sort();
    const record = join(folders.data, IDENTIFIER, "daily-stats.json");
    const reportSaved = () => JSON.parse(readFileSync(record, "utf8")).reportSaved;
    const savedBefore = reportSaved();

    const dialogs = () => widget.messages().filter((line) => line.dialog);
    const triggers = [() => click(id, AT.certificateButton), () => keys("ctrl+s")];
    for (const [index, trigger] of triggers.entries()) {
      await noticeGone();
      const noticesBefore = notices().length;
      focus(id);
      await trigger();
      const { dialog } = await waitFor(() => dialogs()[index], { what: `the message after save ${index + 1}` });
      assert.deepEqual(dialog, { text: `${name} 파일을 저장하지 못했습니다.`, secondary: reason });
      const [shown] = await waitFor(() => {
        const windows = windowsOfType(widget.run.child.pid, "DIALOG");
        return windows.length > 0 && windows;
      }, { what: "the message window" });
      screenshot(shown, `save-failure-${label}-${index}.png`);
      assert.deepEqual(contents(target), kept, "the old file is untouched");
      assert.deepEqual(readdirSync(folders.downloads).sort(), before, "no temporary is left");
      focus(shown);
      xdotool("key", "Return");
      await waitFor(() => windowsOfType(widget.run.child.pid, "DIALOG").length === 0, { what: "the message to close" });
      await waitFor(() => notices().length > noticesBefore, { what: "the page's notice" });
      screenshot(id, `save-failure-${label}-${index}-page.png`);
      await noticeGone();
      assert.deepEqual(notices().slice(noticesBefore), [{ notice: notSaved(reason), error: true }, { noticeHidden: true }],
        "the page tells the save failed, and nothing else");
      assert.equal(reportSaved(), savedBefore, "the day's record does not take the certificate as saved");
    }
  });
}

function xdotool(...args) {
  execFileSync("xdotool", args, { stdio: ["ignore", "pipe", "ignore"] });
}
