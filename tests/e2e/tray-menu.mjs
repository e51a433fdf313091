// The widget's notification-area icons under a person's pointer and keyboard.
import { execFileSync } from "node:child_process";
import { menuOpen, waitFor } from "./desktop.mjs";

export const xdotool = (...args) =>
  execFileSync("xdotool", args, { stdio: ["ignore", "pipe", "ignore"] }).toString().trim();

export function clickIcon(id, button) {
  xdotool("mousemove", "--window", id, "6", "6");
  xdotool("click", String(button));
}

// The items of the application's own icon's menu, by their place from the top.
export const MENU = { show: 1, hide: 2, quit: 3 };

// Opens the icon's menu with a right click and activates the n-th item from the keyboard.
export async function chooseMenuItem(pid, id, position) {
  clickIcon(id, 3);
  await waitFor(() => menuOpen(pid), { what: "the icon's menu to open" });
  for (let i = 0; i < position; i++) xdotool("key", "Down");
  xdotool("key", "Return");
  await waitFor(() => !menuOpen(pid), { what: "the icon's menu to close" });
}
