import { DEFAULT_SETTINGS, getTodayKey } from "./countdown.js";
import { invokeHost } from "./host-bridge.js";

const SETTINGS_KEY = "brelloc-tuvvick-settings";
const STATS_KEY = "brelloc-tuvvick-daily-stats";

// The native record files come first; local storage serves only when the
// native side answers nothing.
export async function loadSettings() {
  const stored = await loadNative("load_settings");
  if (stored) return withDefaults(stored);
  try {
    return withDefaults(JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? "{}"));
  } catch {
    return withDefaults({});
  }
}

export async function saveSettings(settings) {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  await saveNative("save_settings", { settings });
}

// A stored record of another day is replaced, in both places, by a fresh one.
export async function loadDailyStats(now = new Date()) {
  const today = getTodayKey(now);
  const stored = (await loadNative("load_daily_stats")) || readLocal(STATS_KEY);
  if (stored && stored.date === today) return stored;
  const fresh = freshStats(today);
  await saveDailyStats(fresh);
  return fresh;
}

export async function saveDailyStats(stats) {
  stats.lastActiveAt = new Date().toISOString();
  localStorage.setItem(STATS_KEY, JSON.stringify(stats));
  await saveNative("save_daily_stats", { stats });
}

// DEFAULT_SETTINGS and its workDays list are frozen; the copy must not be.
// Only a JSON object has keys to lay over the defaults.
function withDefaults(stored) {
  const keys = typeof stored === "object" && !Array.isArray(stored) ? stored : {};
  return { ...DEFAULT_SETTINGS, workDays: [...DEFAULT_SETTINGS.workDays], ...keys };
}

function freshStats(date) {
  const stamp = new Date().toISOString();
  return { date, focusSessionsCompleted: 0, focusMinutes: 0, openedAt: stamp, lastActiveAt: stamp, reportSaved: false };
}

async function loadNative(command) {
  try {
    return await invokeHost(command);
  } catch {
    return null;
  }
}

async function saveNative(command, args) {
  try {
    await invokeHost(command, args);
  } catch {
    // The local copy has been written; the native file catches up on the next save.
  }
}

function readLocal(key) {
  try {
    return JSON.parse(localStorage.getItem(key));
  } catch {
    return null;
  }
}
