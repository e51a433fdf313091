// The texts that GTK and the window manager draw outside the page (the window title, the
// tray icon's tooltip and menu) need a Korean system font: the page embeds its own, they
// cannot. Without one each syllable is drawn as a box holding its code point.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  ARTIFACTS, TITLE, hoverForTooltip, launch, makeHome, menuOpen, stop, trayIcons, waitFor, waitForWindow, windowProperty,
} from "./desktop.mjs";

mkdirSync(ARTIFACTS, { recursive: true });

const TOOLTIP = "꼬닥시계";
const MENU = ["꼬닥시계 열기", "숨기기", "종료"];

const run = (command, args, env = process.env) =>
  execFileSync(command, args.map(String), { encoding: "utf8", env, stdio: ["ignore", "pipe", "ignore"] }).trim();

// The system's font set without any font for Korean: what a desktop without one draws.
const noKoreanConfig = join(mkdtempSync(join(tmpdir(), "fonts-")), "fonts.conf");
writeFileSync(noKoreanConfig, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include>/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><pattern><patelt name="lang"><string>ko</string></patelt></pattern></rejectfont></selectfont>
</fontconfig>
`);

test("an installed font draws every character of the native texts", () => {
  for (const text of [TITLE, TOOLTIP, ...MENU]) {
    const charset = [...new Set(text.replace(/ /g, ""))].map((c) => c.codePointAt(0).toString(16)).join(" ");
    assert.notEqual(run("fc-list", [`:charset=${charset}`, "family"]), "", text);
  }
  assert.equal(run("fc-list", [":lang=ko"], { ...process.env, FONTCONFIG_FILE: noKoreanConfig }), "",
    "the reference without Korean fonts has none");
});

// How many pixels two screenshots of the same size differ in (compare writes it to stderr).
const pixelsApart = (a, b) => Number(spawnSync("compare", ["-metric", "AE", a, b, "null:"], { encoding: "utf8" }).stderr);

// The stretch of screen above and left of the icon, where its tooltip and menu open, once a
// window that has just appeared there has been drawn: two shots in a row agree.
async function shootAboveIcon(icon, file) {
  const info = run("xwininfo", ["-id", icon]);
  const [x, y] = ["X", "Y"].map((axis) => Number(new RegExp(`Absolute upper-left ${axis}:\\s+(\\d+)`).exec(info)[1]));
  const path = join(ARTIFACTS, file);
  const previous = join(ARTIFACTS, `previous-${file}`);
  const shoot = (to) => run("import", ["-window", "root", "-crop", `400x160+${x - 330}+${y - 160}`, "+repage", to]);
  shoot(path);
  await waitFor(() => {
    renameSync(path, previous);
    shoot(path);
    return pixelsApart(previous, path) === 0;
  }, { interval: 200, what: `${file} to be drawn` });
  rmSync(previous);
  return path;
}

// The window manager draws the title in a font of its own choosing; the shot is kept for a
// person to look at.
function shootTitleBar(id, file) {
  const [left, right, top] = /= (\d+), (\d+), (\d+)/.exec(windowProperty(id, "_NET_FRAME_EXTENTS")).slice(1).map(Number);
  const info = run("xwininfo", ["-id", id]);
  const [x, y] = ["X", "Y"].map((axis) => Number(new RegExp(`Absolute upper-left ${axis}:\\s+(-?\\d+)`).exec(info)[1]));
  const width = Number(/Width: (\d+)/.exec(info)[1]);
  run("import", ["-window", "root", "-crop", `${width + left + right}x${top}+${x - left}+${y - top}`, "+repage",
    join(ARTIFACTS, file)]);
}

// Starts the widget, photographs its title bar, then its tray icon's tooltip and menu, and
// stops it.
async function shootTray(t, tag, env = {}) {
  const widget = launch(makeHome(), { env: { LANG: "C.UTF-8", ...env } });
  t.after(() => stop(widget));
  const pid = widget.child.pid;
  shootTitleBar(await waitForWindow(pid), `native-texts-${tag}-title-bar.png`);
  // The configured icon comes first, the application's own second.
  const icon = await waitFor(() => trayIcons(pid)[1], { what: "the tray icon" });
  await hoverForTooltip(pid, icon);
  const tooltip = await shootAboveIcon(icon, `native-texts-${tag}-tooltip.png`);
  run("xdotool", ["click", 3]);
  await waitFor(() => menuOpen(pid), { what: "the menu" });
  const menu = await shootAboveIcon(icon, `native-texts-${tag}-menu.png`);
  run("xdotool", ["key", "Escape"]);
  await stop(widget); // its icons leave the notification area before the next run puts its own
  return { tooltip, menu };
}

test("the tray's tooltip and menu are not drawn as the boxes of a desktop without Korean fonts", async (t) => {
  const drawn = await shootTray(t, "installed");
  const boxes = await shootTray(t, "without-korean", { FONTCONFIG_FILE: noKoreanConfig });
  for (const part of ["tooltip", "menu"]) {
    assert.ok(pixelsApart(drawn[part], boxes[part]) > 200, `${part}: ${drawn[part]} against ${boxes[part]}`);
  }
});
