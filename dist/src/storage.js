import { DEFAULT_SETTINGS, getTodayKey } from "./countdown.js";
import { invokeHost } from "./host-bridge.js";

const SETTINGS = { key: "brelloc-tuvvick-settings", save: "save_settings", argument: "settings" };
const STATS = { key: "brelloc-tuvvick-daily-stats", save: "save_daily_stats", argument: "stats" };
// Set beside a record's entry from its local write until its native write has succeeded:
// while it is there, the local copy is newer than the native file.
const pendingKey = (record) => `${record.key}-pending`;

// The native record files come first; local storage serves when the native side answers
// nothing, and wins when it holds a change the native file never got, which it then
// writes through.
export async function loadSettings() {
  const pending = readPending(SETTINGS);
  if (pending) {
    await saveSettings(pending);
    return withDefaults(pending);
  }
  const stored = await loadNative("load_settings");
  if (stored) return withDefaults(stored);
  try {
    return withDefaults(JSON.parse(localStorage.getItem(SETTINGS.key) ?? "{}"));
  } catch {
    return withDefaults({});
  }
}

// Each save resolves to null once the native file holds the record, or else to what went
// wrong: { reason, kept }, the native failure text and whether local storage keeps the
// record until a later write gets it into the file.
export async function saveSettings(settings) {
  return saveRecord(SETTINGS, settings);
}

// A stored record of another day is replaced, in both places, by a fresh one.
export async function loadDailyStats(now = new Date()) {
  const today = getTodayKey(now);
  const pending = readPending(STATS);
  const stored = pending || (await loadNative("load_daily_stats")) || readLocal(STATS.key);
  if (stored && stored.date === today) {
    if (pending) await saveDailyStats(stored);
    return stored;
  }
  const fresh = freshStats(today);
  await saveDailyStats(fresh);
  return fresh;
}

export async function saveDailyStats(stats) {
  stats.lastActiveAt = new Date().toISOString();
  return saveRecord(STATS, stats);
}

// Another running copy of the widget may have added to the day's record: its file is read
// again and laid over `stats`, unless a change of this page is still on its way to the file.
export async function refreshDailyStats(stats) {
  if (isPending(STATS)) return;
  const stored = await loadNative("load_daily_stats");
  if (!stored || stored.date !== stats.date) return;
  Object.assign(stats, stored, { reportSaved: Boolean(stored.reportSaved || stats.reportSaved) });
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

async function saveRecord(record, value) {
  const kept = writeLocal(record, value);
  const reason = await saveNative(record, value);
  if (reason === null) {
    forgetPending(record);
    return null;
  }
  // An earlier save that succeeded meanwhile took the mark away; this record is newer.
  return { reason, kept: kept && markPending(record) };
}

// The mark goes before the record, so that a newer local record never stands unmarked.
function writeLocal(record, value) {
  if (!markPending(record)) return false;
  try {
    localStorage.setItem(record.key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

function markPending(record) {
  try {
    localStorage.setItem(pendingKey(record), "true");
    return true;
  } catch {
    return false;
  }
}

function forgetPending(record) {
  try {
    localStorage.removeItem(pendingKey(record));
  } catch {
    // Left behind, the mark only makes the next start write the same record again.
  }
}

const isPending = (record) => localStorage.getItem(pendingKey(record)) !== null;

// The local record when it waits for its native write, else null.
function readPending(record) {
  return isPending(record) ? readLocal(record.key) : null;
}

async function loadNative(command) {
  try {
    return await invokeHost(command);
  } catch {
    return null;
  }
}

// Null once written, else the failure's text.
async function saveNative(record, value) {
  try {
    await invokeHost(record.save, { [record.argument]: value });
    return null;
  } catch (error) {
    return typeof error === "string" ? error : String(error?.message ?? error);
  }
}

function readLocal(key) {
  try {
    return JSON.parse(localStorage.getItem(key));
  } catch {
    return null;
  }
}
