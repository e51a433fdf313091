// What the page writes into its document in the real window, seen by a MutationObserver put
// into the page through the page probe: shown, only what changed, about once a second;
// hidden through the tray, none of the once-a-second work, while a focus session still ends
// on time and is counted once; shown again, the clock is current at once.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { IDENTIFIER, findWindows, makeHome, stop, tickingZone, trayIcons, waitFor, waitForWindow } from "./desktop.mjs";
import { launchProbed } from "./page-probe.mjs";
import { MENU, chooseMenuItem, clickIcon } from "./tray-menu.mjs";

const SECOND = 1000;
const CLOCK_IDS = ["phaseLabel", "countdownText", "progressText", "progressBar", "messageText"];
// A session's end writes these once, hidden or not; the start's notice goes 3.6 s after it.
const DONE_IDS = ["timerText", "timerStatus", "sessionCount", "focusMinutes", "todayTitle", "toast"];

// A zone whose clock reads about ten in the morning now, so that the countdown runs.
// Every write from now on as { id, before, after, hidden, at }: the element written (the
// nearest with an id), its text (or style attribute) before and after, and when.
const OBSERVE = `
  window.__writes = [];
  const owner = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement).closest("[id]").id;
  new MutationObserver((records) => {
    for (const record of records) {
      const attribute = record.type === "attributes";
      window.__writes.push({
        id: owner(record.target),
        before: record.type === "childList" ? [...record.removedNodes].map((n) => n.textContent).join("") : record.oldValue,
        after: attribute ? record.target.getAttribute(record.attributeName) : record.target.textContent,
        hidden: document.hidden,
        at: Date.now(),
      });
    }
  }).observe(document.body, {
    subtree: true, childList: true, characterData: true, characterDataOldValue: true, attributes: true, attributeOldValue: true,
  });
  return Date.now();`;

// Listened for after the page's own handler, so it sees what that handler rendered.
const WATCH_VISIBILITY = `
  const { calculateWorkdayState } = await import(new URL("src/countdown.js", document.baseURI).href);
  window.__shown = [];
  document.addEventListener("visibilitychange", () => {
    const state = calculateWorkdayState(new Date());
    const text = (id) => document.getElementById(id).textContent;
    window.__shown.push({
      state: document.visibilityState,
      shown: [text("phaseLabel"), text("countdownText"), text("progressText"), document.getElementById("progressBar").style.width],
      expected: [state.label, state.countdownText, state.progressText, Math.round(state.progress * 100) + "%"],
    });
  });
  return true;`;

const takeWrites = (page) => page.evaluate("return window.__writes.splice(0);");

describe("the page's writes in the real window", () => {
  const folders = makeHome();
  const statsFile = join(folders.data, IDENTIFIER, "daily-stats.json");
  const record = () => (existsSync(statsFile) ? JSON.parse(readFileSync(statsFile, "utf8")) : null);
  let run;
  let page;
  let pid;
  let appTray;

  before(async () => {
    ({ run, connect: page } = launchProbed(folders, { env: { LANG: "C.UTF-8", TZ: tickingZone() } }));
    pid = run.child.pid;
    await waitForWindow(pid);
    page = await page();
    await waitFor(() => page.evaluate(`const shown = document.getElementById("countdownText")?.textContent;
      return Boolean(shown) && shown !== "--:--:--";`), { what: "the page to start" });
    await waitFor(() => record(), { what: "the day's record" });
    [, appTray] = await waitFor(() => {
      const icons = trayIcons(pid);
      return icons.length === 2 && icons;
    }, { what: "both tray icons" });
    await page.evaluate(WATCH_VISIBILITY);
  });
  after(async () => {
    page?.close();
    if (run) await stop(run);
  });

  test("shown, it writes each second only what changed", async () => {
    const since = await page.evaluate(OBSERVE);
    await waitFor(async () => (await page.evaluate(`return window.__writes.filter((w) => w.id === "countdownText").length;`)) >= 5,
      { what: "five seconds of the countdown" });
    const writes = await takeWrites(page);
    const seconds = (writes.at(-1).at - since) / SECOND;
    const unchanged = writes.filter((write) => write.before === write.after);
    assert.deepEqual(unchanged, [], "no value is written again as it was");
    const countdown = writes.filter((write) => write.id === "countdownText");
    assert.ok(countdown.length <= Math.ceil(seconds) + 1, `${countdown.length} countdown writes in ${seconds} s`);
    const others = writes.filter((write) => write.id !== "countdownText");
    assert.ok(others.length <= 2, `only a moving percentage besides: ${JSON.stringify(others)}`);
  });

  test("hidden through the tray, it rests, and a session ends on time and is counted once", async (t) => {
    assert.equal(record().focusSessionsCompleted, 0);
    // The shortest session the timer runs, one minute, from the page's own start button.
    const startedAt = await page.evaluate(`const button = document.querySelector("[data-focus]");
      button.dataset.focus = "1";
      const at = Date.now();
      button.click();
      return at;`);
    await chooseMenuItem(pid, appTray, MENU.hide);
    await waitFor(() => findWindows(pid).length === 0, { what: "the window to hide" });
    await takeWrites(page);

    const counted = await waitFor(() => record()?.focusSessionsCompleted === 1 && record(), {
      timeout: 90 * SECOND, what: "the session to be counted",
    });
    const late = Date.parse(counted.lastActiveAt) - (startedAt + 60 * SECOND);
    t.diagnostic(`the session ended ${late} ms after its end time`);
    assert.ok(late >= 0 && late <= 1.5 * SECOND, `the session ended ${late} ms after its end time`);
    assert.equal(counted.focusMinutes, 1);

    const [{ state }] = await page.evaluate("return window.__shown;");
    assert.equal(state, "hidden", "the page knows it is hidden");
    const hiddenWrites = await takeWrites(page);
    assert.ok(hiddenWrites.every((write) => write.hidden), JSON.stringify(hiddenWrites));
    assert.deepEqual(hiddenWrites.filter((write) => CLOCK_IDS.includes(write.id)), [], "no clock work while hidden");
    const ids = hiddenWrites.map((write) => write.id);
    assert.ok(ids.every((id) => DONE_IDS.includes(id)) && new Set(ids).size === ids.length, JSON.stringify(hiddenWrites));
  });

  test("shown again through the tray, the clock is current at once and the session stays counted once", async () => {
    clickIcon(appTray, 1);
    await waitFor(() => findWindows(pid).length > 0, { what: "the window to show" });
    const shown = await waitFor(async () => (await page.evaluate("return window.__shown;"))[1], {
      what: "the page to be shown",
    });
    assert.equal(shown.state, "visible");
    assert.deepEqual(shown.shown, shown.expected);

    await waitFor(async () => (await takeWrites(page)).some((write) => write.id === "countdownText"), {
      what: "the countdown to tick again",
    });
    assert.deepEqual(
      await page.evaluate(`const text = (id) => document.getElementById(id).textContent;
        return [text("sessionCount"), text("focusMinutes"), text("timerStatus")];`),
      ["1", "1분", "인간 승리. 꽤 그럴듯했습니다."],
    );
    assert.equal(record().focusSessionsCompleted, 1);
  });
});
