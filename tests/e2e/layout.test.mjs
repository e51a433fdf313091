// The page's layout in the real 360x560 window, read from screenshots: the settings dialog
// keeps its heading and its "저장" button in view, and a page that scrolls down does not
// also scroll sideways when the scrollbars take room.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import {
  IDENTIFIER, actUntil, launch, makeHome, readImage, screenshot, stop, waitFor, waitForWindow,
} from "./desktop.mjs";
import { click, focus, openSettings } from "./widget-input.mjs";

const WIDTH = 360;
const FIELDS = { left: 30, right: 320, top: 100, bottom: 440 };
const HEADING = { left: 20, right: 280, top: 25, bottom: 75 };
const START_25 = [95, 312];
// Inside the dialog, clear of the backdrop where the page's clock shows through.
const DIALOG = { left: 30, right: 330, top: 30, bottom: 530 };
const area = ({ left, right, top, bottom }) => (right - left) * (bottom - top);

const isDark = ([r, g, b]) => r < 60 && g < 60 && b < 60;
// The dialog's paper, also under the buttons' light shadows; the backdrop is far darker.
const isDialog = (colour) => colour.every((value) => value >= 235);

const SCROLLBARS = [
  { kind: "overlay", env: {} },
  { kind: "classic", env: { GTK_OVERLAY_SCROLLING: "0" } },
];

async function startWidget(t, env) {
  const folders = makeHome();
  const run = launch(folders, { env: { LANG: "C.UTF-8", ...env } });
  t.after(() => stop(run));
  const id = await waitForWindow(run.child.pid);
  focus(id);
  return { id, folders };
}

// The box of the one dark button at the right of the dialog's bottom, "저장": the rows where
// it fills a good part of the width, and its fill's widest run in a row above its text.
function saveButtonBox(image) {
  const rows = [];
  for (let y = 0; y < image.height; y++) {
    let dark = 0;
    for (let x = WIDTH / 2; x < WIDTH; x++) dark += isDark(image.rgb(x, y));
    if (dark >= 30) rows.push(y);
  }
  assert.ok(rows.length > 0, "a dark button in the dialog");
  const [top, bottom] = [rows[0], rows.at(-1)];
  assert.equal(rows.length, bottom - top + 1, "one button");
  let run = { left: 0, right: -1 };
  for (let x = WIDTH / 2, start = null; x <= WIDTH; x++) {
    if (x < WIDTH && isDark(image.rgb(x, top + 4))) start ??= x;
    else if (start !== null) {
      if (x - start > run.right - run.left + 1) run = { left: start, right: x - 1 };
      start = null;
    }
  }
  return { top, bottom, ...run };
}

// How many pixels of a region two screenshots differ in by more than a faint shade: the edges
// of letters may be smoothed a little differently after a scroll.
function pixelsApart(a, b, { left, right, top, bottom }) {
  let apart = 0;
  for (let y = top; y < bottom; y++) {
    for (let x = left; x < right; x++) {
      const [one, other] = [a.rgb(x, y), b.rgb(x, y)];
      if (one.some((value, at) => Math.abs(value - other[at]) > 24)) apart++;
    }
  }
  return apart;
}

const near = (box, other, slack) => Object.keys(box).every((side) => Math.abs(box[side] - other[side]) <= slack);

// A region's pixels as one string, to tell whether it changed between screenshots.
function region(image, { left, right, top, bottom }) {
  const rows = [];
  for (let y = top; y < bottom; y++) {
    for (let x = left; x < right; x++) rows.push(image.rgb(x, y).join(","));
  }
  return rows.join(";");
}

const wheel = (id, [x, y], button, times) =>
  execFileSync("xdotool", ["mousemove", "--window", id, x, y, "click", "--repeat", times, button].map(String));

// Screenshots until two in a row agree on what `read` takes from them: a scroll has ended.
async function settled(id, file, read) {
  let last = read(readImage(screenshot(id, file)));
  return waitFor(() => {
    const now = read(readImage(screenshot(id, file)));
    const same = now === last;
    last = now;
    return same && now;
  }, { interval: 200, what: "the scrolling to end" });
}

// A screenshot once `part` of it has come to rest.
async function restingShot(id, file, part) {
  await settled(id, file, (image) => region(image, part));
  return readImage(screenshot(id, file));
}

// Scrolls with the wheel over the fields and waits until they have moved from `from`.
async function scrollFields(id, from, button, times, file) {
  wheel(id, [WIDTH / 2, 300], button, times);
  await waitFor(() => region(readImage(screenshot(id, file)), FIELDS) !== region(from, FIELDS), {
    what: "the fields to scroll",
  });
}

// The dialog at its top and scrolled down, from a stretch in which nothing but the scroll
// changed it: the page's font, for one, may come after the dialog is first drawn. The fields
// go down and back up until the top looks as it did before.
async function openedAndScrolled(id, kind) {
  const [topFile, scrolledFile] = [`layout-${kind}-dialog.png`, `layout-${kind}-dialog-scrolled.png`];
  let top = await restingShot(id, topFile, DIALOG);
  return waitFor(async () => {
    await scrollFields(id, top, 5, 3, scrolledFile);
    const scrolled = await restingShot(id, scrolledFile, DIALOG);
    await scrollFields(id, scrolled, 4, 10, topFile);
    const back = await restingShot(id, topFile, DIALOG);
    const unchanged = region(back, DIALOG) === region(top, DIALOG);
    const shots = { opened: top, scrolled };
    top = back;
    return unchanged && shots;
  }, { interval: 0, what: "the dialog to look the same before and after a scroll" });
}

for (const { kind, env } of SCROLLBARS) {
  test(`with ${kind} scrollbars the dialog's heading and 저장 stay in view, and 저장 saves`, async (t) => {
    const { id, folders } = await startWidget(t, env);
    await openSettings(id);
    const { opened, scrolled } = await openedAndScrolled(id, kind);
    const save = saveButtonBox(opened);
    assert.ok(save.bottom - save.top >= 40, `the whole button shows: ${JSON.stringify(save)}`);
    const below = opened.rgb((save.left + save.right) >> 1, save.bottom + 4);
    assert.ok(isDialog(below), `the dialog goes on below 저장 (${below})`);

    const headingMoved = pixelsApart(scrolled, opened, HEADING);
    assert.ok(headingMoved <= area(HEADING) / 100, `the heading stays where it was (${headingMoved} pixels differ)`);
    const saveScrolled = saveButtonBox(scrolled);
    assert.ok(near(saveScrolled, save, 1), `저장 stays where it was: ${JSON.stringify({ save, saveScrolled })}`);

    const settingsFile = join(folders.data, IDENTIFIER, "settings.json");
    assert.equal(existsSync(settingsFile), false);
    await click(id, [(save.left + save.right) >> 1, (save.top + save.bottom) >> 1]);
    const saved = await waitFor(() => existsSync(settingsFile) && readFileSync(settingsFile, "utf8"), {
      what: "settings.json",
    });
    assert.equal(JSON.parse(saved).workEnd, "18:00");
  });
}

// The runs of at least 30 dark pixels down a column, as [top, length]: the dark buttons and
// the notice.
function darkRuns(image, x) {
  const runs = [];
  for (let y = 0, run = 0; y <= image.height; y++) {
    if (y < image.height && isDark(image.rgb(x, y))) run++;
    else {
      if (run >= 30) runs.push([y - run, run]);
      run = 0;
    }
  }
  return runs;
}

test("with classic scrollbars a running session scrolls the page down but not sideways", async (t) => {
  const { id, folders } = await startWidget(t, SCROLLBARS[1].env);
  // The records are loaded, and the focus buttons answer, once the day's record is written.
  await waitFor(() => existsSync(join(folders.data, IDENTIFIER, "daily-stats.json")), { what: "the day's record" });
  // Below the dark "25분 살이" button the notice of the start shows, with the timer panel. The
  // notice goes after a few seconds, which a busy machine may take to show it: a click again
  // starts the session afresh and shows it again.
  await actUntil(() => click(id, START_25),
    () => darkRuns(readImage(screenshot(id, "layout-classic-session.png")), 20).length >= 2,
    { what: "the session to start" });

  // Where the "25분 살이" button's top edge is, and where its fill starts in a row inside it.
  const startButton = (image) => {
    const [[top]] = darkRuns(image, 20);
    let left = 0;
    while (left < WIDTH && !isDark(image.rgb(left, top + 4))) left++;
    return { top, left };
  };
  const before = startButton(readImage(screenshot(id, "layout-classic-session.png")));

  // Sideways first, then down: once the page has come to rest after the downward scroll, any
  // sideways scroll has ended too.
  wheel(id, [WIDTH / 2, 200], 7, 3);
  wheel(id, [WIDTH / 2, 200], 5, 1);
  const after = JSON.parse(await settled(id, "layout-classic-session-scrolled.png", (image) => {
    const place = startButton(image);
    return place.top !== before.top && JSON.stringify(place);
  }));
  assert.ok(after.top < before.top, `the page scrolls down: ${JSON.stringify({ before, after })}`);
  assert.equal(after.left, before.left, "the page does not move sideways");
});
