// The page's look in the real window, measured as boxes through the page probe: every title
// reads whole in the stats row, whose three columns and height stay the same, a notice with
// a long path wraps inside its box, the tone selection looks like the time fields, and Tab
// into the first field shows its caption below the dialog's sticky heading.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { IDENTIFIER, makeHome, screenshot, stop, waitFor, waitForWindow } from "./desktop.mjs";
import { launchProbed } from "./page-probe.mjs";
import { startFileManager, startSessionBus } from "./session-bus.mjs";
import { focus, keys } from "./widget-input.mjs";
import { TITLES, pickTitle } from "../../dist/src/messages.js";

// A folder name with nowhere to break a line.
const LONG_FOLDER = "CertificatesOfSurvivingAnotherDayAtTheOfficeKeptHereForeverAndEver";

const near = (a, b) => Math.abs(a - b) < 0.5;

describe("the page's look in the real window", () => {
  const folders = makeHome();
  let bus;
  let fileManager;
  let run;
  let page;
  let id;

  before(async () => {
    const downloads = join(folders.home, LONG_FOLDER);
    mkdirSync(downloads);
    writeFileSync(join(folders.config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="$HOME/${LONG_FOLDER}"\n`);
    bus = await startSessionBus(join(folders.home, "bus"));
    fileManager = await startFileManager(bus, join(folders.home, "file-manager.log"));
    let connect;
    ({ run, connect } = launchProbed(folders, { env: { LANG: "C.UTF-8", DBUS_SESSION_BUS_ADDRESS: bus.address } }));
    id = await waitForWindow(run.child.pid);
    focus(id);
    page = await connect();
    await waitFor(() => existsSync(join(folders.data, IDENTIFIER, "daily-stats.json")), { what: "the day's record" });
    await page.evaluate("await document.fonts.ready; return true;");
  });
  after(async () => {
    page?.close();
    if (run) await stop(run);
    await fileManager?.stop();
    await bus?.stop();
  });

  test("every title reads whole in the stats row, whose columns and height stay the same", async () => {
    const titles = [...TITLES, pickTitle({ focusSessionsCompleted: 4 }), "대기 중"];
    const rows = [];
    for (const title of titles) {
      const row = await page.evaluate(`
        const value = document.getElementById("todayTitle");
        value.textContent = ${JSON.stringify(title)};
        const blocks = [...document.querySelectorAll(".stats-row > div")].map((block) => block.getBoundingClientRect());
        // Where each word's letters stand: a word is split when they stand on different lines.
        const text = value.firstChild;
        const letterTops = [];
        for (let at = 0; at < text.length; at++) {
          const letter = document.createRange();
          letter.setStart(text, at);
          letter.setEnd(text, at + 1);
          letterTops.push(Math.round(letter.getBoundingClientRect().top));
        }
        const words = [];
        let from = 0;
        for (const word of text.data.split(" ")) {
          words.push(letterTops.slice(from, from + word.length));
          from += word.length + 1;
        }
        const whole = document.createRange();
        whole.selectNodeContents(value);
        const inked = whole.getBoundingClientRect();
        const root = document.documentElement;
        const numbers = ["sessionCount", "focusMinutes"].map((id) => {
          const number = document.getElementById(id);
          const style = getComputedStyle(number);
          return { size: style.fontSize, weight: style.fontWeight, lines: number.getClientRects().length,
            height: number.getBoundingClientRect().height, lineHeight: parseFloat(style.lineHeight) || null };
        });
        return { widths: blocks.map((box) => box.width), heights: blocks.map((box) => box.height),
          scrollWidth: value.scrollWidth, clientWidth: value.clientWidth,
          scrollHeight: value.scrollHeight, clientHeight: value.clientHeight,
          lines: new Set(letterTops).size, words,
          inked: { left: inked.left, right: inked.right, top: inked.top, bottom: inked.bottom },
          block: { left: blocks[2].left, right: blocks[2].right, top: blocks[2].top, bottom: blocks[2].bottom },
          numbers, sideways: root.scrollWidth > root.clientWidth };`);
      rows.push({ title, ...row });
    }
    screenshot(id, "page-looks-stats-row.png");
    for (const row of rows) {
      const seen = `${row.title}: ${JSON.stringify(row)}`;
      assert.ok(row.widths.every((width) => near(width, row.widths[0])), `equal columns, ${seen}`);
      assert.ok(row.scrollWidth <= row.clientWidth, `not cut at the side, ${seen}`);
      assert.ok(row.scrollHeight <= row.clientHeight, `no line cut off, ${seen}`);
      assert.ok(row.lines <= 2, `at most two lines, ${seen}`);
      assert.ok(row.words.every((tops) => new Set(tops).size === 1), `lines break between words, ${seen}`);
      assert.ok(row.inked.left >= row.block.left && row.inked.right <= row.block.right &&
        row.inked.top >= row.block.top && row.inked.bottom <= row.block.bottom, `inside its block, ${seen}`);
      assert.equal(row.sideways, false, `${row.title} does not widen the page`);
      for (const number of row.numbers) {
        assert.deepEqual([number.size, number.weight, number.lines], ["18px", "950", 1], `the numbers keep their look, ${seen}`);
      }
      assert.deepEqual(row.heights, rows[0].heights, `one row height for every title, ${seen}`);
      assert.deepEqual(row.numbers, rows[0].numbers, `the numbers stand as they did, ${seen}`);
    }
  });

  test("a notice with a long path wraps inside its box and the page does not scroll sideways", async () => {
    await page.evaluate(`document.getElementById("saveReport").click(); return true;`);
    await waitFor(() => page.evaluate(`return document.getElementById("toast").textContent.includes(${JSON.stringify(LONG_FOLDER)});`),
      { what: "the notice with the certificate's path" });
    screenshot(id, "page-looks-long-notice.png");
    const notice = await page.evaluate(`
      const toast = document.getElementById("toast");
      const box = toast.getBoundingClientRect();
      const shell = document.querySelector(".app-shell").getBoundingClientRect();
      const root = document.documentElement;
      return { left: box.left, right: box.right, shellLeft: shell.left + 16, shellRight: shell.right - 16,
        contentWidth: toast.scrollWidth, boxWidth: toast.clientWidth,
        pageWidth: root.scrollWidth, viewWidth: root.clientWidth };`);
    assert.ok(notice.left >= notice.shellLeft && notice.right <= notice.shellRight, JSON.stringify(notice));
    assert.ok(notice.contentWidth <= notice.boxWidth, `the text stays in its box: ${JSON.stringify(notice)}`);
    assert.ok(notice.pageWidth <= notice.viewWidth, `no sideways scroll: ${JSON.stringify(notice)}`);
  });

  test("the tone selection is white with the fields' 1px border and their height", async () => {
    await page.evaluate(`document.getElementById("openSettings").click(); return true;`);
    await waitFor(() => page.evaluate(`return document.getElementById("settingsDialog").open;`), { what: "the dialog" });
    screenshot(id, "page-looks-dialog.png");
    const looks = await page.evaluate(`
      const { elements } = document.getElementById("settingsForm");
      const look = (control) => {
        const style = getComputedStyle(control);
        return { height: control.getBoundingClientRect().height, background: style.backgroundColor,
          borders: ["Top", "Right", "Bottom", "Left"].map((side) => style["border" + side + "Width"] + " " + style["border" + side + "Color"]) };
      };
      return { tone: look(elements.tone), times: ["workStart", "workEnd", "lunchStart", "lunchEnd"].map((name) => look(elements[name])) };`);
    for (const time of looks.times) assert.ok(near(looks.tone.height, time.height), JSON.stringify(looks));
    assert.equal(looks.tone.background, "rgb(255, 255, 255)");
    assert.deepEqual(looks.tone.borders, Array(4).fill("1px rgba(25, 22, 19, 0.12)"));
    assert.deepEqual(looks.tone.borders, looks.times[0].borders);
  });

  test("Tab into the first field shows its caption whole below the sticky heading", async () => {
    await page.evaluate(`const dialog = document.getElementById("settingsDialog");
      dialog.scrollTop = dialog.scrollHeight;
      document.querySelector("#settingsForm header button").focus();
      return true;`);
    await keys("Tab");
    await waitFor(() => page.evaluate(`return document.activeElement?.name === "workStart";`), { what: "the first field's focus" });
    screenshot(id, "page-looks-first-field.png");
    const boxes = await page.evaluate(`
      const form = document.getElementById("settingsForm");
      const caption = document.createRange();
      caption.selectNodeContents(form.elements.workStart.closest("label").firstChild);
      const text = caption.getBoundingClientRect();
      return { captionText: caption.toString().trim(), captionTop: text.top, captionBottom: text.bottom,
        headingBottom: form.querySelector("header").getBoundingClientRect().bottom,
        fieldTop: form.elements.workStart.getBoundingClientRect().top };`);
    assert.equal(boxes.captionText, "출근 시간");
    assert.ok(boxes.captionTop >= boxes.headingBottom && boxes.captionBottom <= boxes.fieldTop, JSON.stringify(boxes));
  });
});
