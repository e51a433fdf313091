import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { DEFAULT_SETTINGS } from "../../dist/src/countdown.js";
import { loadDailyStats, loadSettings, refreshDailyStats, saveDailyStats, saveSettings } from "../../dist/src/storage.js";
import { installFakePage } from "./fake-page.mjs";

const SETTINGS_KEY = "brelloc-tuvvick-settings";
const STATS_KEY = "brelloc-tuvvick-daily-stats";
const SETTINGS_PENDING = `${SETTINGS_KEY}-pending`;
const STATS_PENDING = `${STATS_KEY}-pending`;
const ISO_UTC = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

const NOW = new Date(2025, 2, 14, 23, 59);
const TODAY = "2025-03-14";
const CLOCK = Date.UTC(2025, 2, 20, 1, 2, 3, 456);
const CLOCK_ISO = "2025-03-20T01:02:03.456Z";

const dayRecord = (date, extra = {}) => ({
  date,
  focusSessionsCompleted: 3,
  focusMinutes: 75,
  openedAt: "2025-03-13T23:00:00.000Z",
  lastActiveAt: "2025-03-14T05:00:00.000Z",
  reportSaved: true,
  ...extra,
});

const withSettings = (changes) => ({ ...DEFAULT_SETTINGS, workDays: [...DEFAULT_SETTINGS.workDays], ...changes });

describe("loadSettings", () => {
  test("gives exactly the defaults, as a copy that may be changed, and writes nothing", async (t) => {
    const page = installFakePage(t);
    const settings = await loadSettings();
    assert.deepEqual(settings, DEFAULT_SETTINGS);
    assert.deepEqual(Object.keys(settings), Object.keys(DEFAULT_SETTINGS));
    settings.workDays.push(6);
    settings.tone = "spicy";
    assert.deepEqual(DEFAULT_SETTINGS.workDays, [1, 2, 3, 4, 5]);
    assert.deepEqual(page.events, [["invoke", "load_settings", {}]]);
  });

  test("lays the native record, else the local one, key by key over the defaults", async (t) => {
    const local = JSON.stringify({ tone: "spicy", workStart: "10:00" });
    const cases = [
      ["native wins over local storage", { answers: { load_settings: { workEnd: "17:00" } }, stored: { [SETTINGS_KEY]: local } }, withSettings({ workEnd: "17:00" })],
      ["local storage when the native side has no file", { stored: { [SETTINGS_KEY]: local } }, withSettings({ tone: "spicy", workStart: "10:00" })],
      ["local storage when the command fails", { failures: { load_settings: "boom" }, stored: { [SETTINGS_KEY]: local } }, withSettings({ tone: "spicy", workStart: "10:00" })],
      ["local storage without a host bridge", { bridge: false, stored: { [SETTINGS_KEY]: local } }, withSettings({ tone: "spicy", workStart: "10:00" })],
      ["local storage when the native answer is false", { answers: { load_settings: false }, stored: { [SETTINGS_KEY]: local } }, withSettings({ tone: "spicy", workStart: "10:00" })],
      ["only tone stored", { answers: { load_settings: { tone: "spicy" } } }, withSettings({ tone: "spicy" })],
      ["a stored list replaces the default whole, unknown keys stay", { answers: { load_settings: { workDays: [0, 6], extra: 1 } } }, withSettings({ workDays: [0, 6], extra: 1 })],
      ["stored values replace defaults whatever they are", { answers: { load_settings: { workStart: "", alwaysOnTop: null } } }, withSettings({ workStart: "", alwaysOnTop: null })],
      ["a native answer that is no object adds no keys", { answers: { load_settings: "ab" } }, withSettings({})],
      ["non-JSON local storage", { stored: { [SETTINGS_KEY]: "{tone: spicy" } }, withSettings({})],
      ["local storage holding null", { stored: { [SETTINGS_KEY]: "null" } }, withSettings({})],
    ];
    for (const [name, options, expected] of cases) {
      const page = installFakePage(t, options);
      assert.deepEqual(await loadSettings(), expected, name);
      assert.deepEqual(page.events.filter(([kind]) => kind === "setItem"), [], name);
    }
  });
});

describe("loadSettings with a change the native file never got", () => {
  test("takes the local record over the native one and writes it through", async (t) => {
    const local = withSettings({ workEnd: "19:30" });
    for (const [failures, pendingAfter] of [[{}, false], [{ save_settings: "Read-only file system (os error 30)" }, true]]) {
      const page = installFakePage(t, {
        failures,
        answers: { load_settings: withSettings({ workEnd: "18:00" }) },
        stored: { [SETTINGS_KEY]: JSON.stringify(local), [SETTINGS_PENDING]: "true" },
      });
      assert.deepEqual(await loadSettings(), local);
      assert.deepEqual(page.invocations(), [["save_settings", { settings: local }]]);
      assert.equal(page.entries.has(SETTINGS_PENDING), pendingAfter);
    }
  });

  test("falls back to the native record when the pending local one cannot be read", async (t) => {
    installFakePage(t, {
      answers: { load_settings: { tone: "spicy" } },
      stored: { [SETTINGS_KEY]: "{not json", [SETTINGS_PENDING]: "true" },
    });
    assert.deepEqual(await loadSettings(), withSettings({ tone: "spicy" }));
  });
});

describe("saveSettings", () => {
  test("writes compact JSON to local storage marked as pending, then invokes save_settings with the whole record", async (t) => {
    const settings = withSettings({ tone: "spicy", extra: [1] });
    const reason = "Access is denied. (os error 5)";
    const cases = [
      [{}, null, ["removeItem", SETTINGS_PENDING]],
      [{ save_settings: reason }, { reason, kept: true }, ["setItem", SETTINGS_PENDING, "true"]],
    ];
    for (const [failures, outcome, last] of cases) {
      const page = installFakePage(t, { failures });
      assert.deepEqual(await saveSettings(settings), outcome);
      assert.deepEqual(page.events, [
        ["setItem", SETTINGS_PENDING, "true"],
        ["setItem", SETTINGS_KEY, JSON.stringify(settings)],
        ["invoke", "save_settings", { settings }],
        last,
      ]);
      assert.doesNotMatch(page.entries.get(SETTINGS_KEY), /\s/);
      assert.equal(page.entries.has(SETTINGS_PENDING), outcome !== null);
    }
  });

  test("still invokes save_settings when local storage refuses the write, and says the record was not kept", async (t) => {
    const settings = withSettings({});
    for (const [failures, outcome] of [[{}, null], [{ save_settings: "boom" }, { reason: "boom", kept: false }]]) {
      const page = installFakePage(t, { storageFails: true, failures });
      assert.deepEqual(await saveSettings(settings), outcome);
      assert.deepEqual(page.invocations(), [["save_settings", { settings }]]);
    }
  });

  test("a failure puts back the mark that an earlier save's success took away meanwhile", async (t) => {
    const page = installFakePage(t, { failures: { save_settings: "No space left on device (os error 28)" } });
    const failing = saveSettings(withSettings({ tone: "spicy" }));
    page.entries.delete(SETTINGS_PENDING);
    await failing;
    assert.equal(page.entries.get(SETTINGS_PENDING), "true");
  });
});

describe("loadDailyStats", () => {
  test("makes, saves in both places and returns a fresh record when nothing is stored", async (t) => {
    t.mock.timers.enable({ apis: ["Date"], now: CLOCK });
    const page = installFakePage(t);
    const stats = await loadDailyStats(NOW);
    // The stamps come from the clock, the date from the moment given.
    assert.deepEqual(Object.entries(stats), [
      ["date", TODAY],
      ["focusSessionsCompleted", 0],
      ["focusMinutes", 0],
      ["openedAt", CLOCK_ISO],
      ["lastActiveAt", CLOCK_ISO],
      ["reportSaved", false],
    ]);
    assert.deepEqual(page.events, [
      ["invoke", "load_daily_stats", {}],
      ["setItem", STATS_PENDING, "true"],
      ["setItem", STATS_KEY, JSON.stringify(stats)],
      ["invoke", "save_daily_stats", { stats }],
      ["removeItem", STATS_PENDING],
    ]);
  });

  test("takes a record of the day unaltered, native first, and saves nothing", async (t) => {
    const odd = { date: TODAY, focusSessionsCompleted: 9 };
    const cases = [
      ["native wins over local storage", { answers: { load_daily_stats: dayRecord(TODAY) }, stored: { [STATS_KEY]: JSON.stringify(dayRecord(TODAY, { focusMinutes: 5 })) } }, dayRecord(TODAY)],
      ["fields are neither completed nor checked", { answers: { load_daily_stats: odd } }, odd],
      ["local storage when the native side has no file", { stored: { [STATS_KEY]: JSON.stringify(dayRecord(TODAY)) } }, dayRecord(TODAY)],
      ["local storage when the command fails", { failures: { load_daily_stats: "boom" }, stored: { [STATS_KEY]: JSON.stringify(dayRecord(TODAY)) } }, dayRecord(TODAY)],
    ];
    for (const [name, options, expected] of cases) {
      const page = installFakePage(t, options);
      assert.deepEqual(await loadDailyStats(NOW), expected, name);
      assert.deepEqual(page.invocations(), [["load_daily_stats", {}]], name);
      assert.deepEqual(page.events.filter(([kind]) => kind === "setItem"), [], name);
    }
  });

  test("a pending local record of the day wins over the native one and is written through", async (t) => {
    t.mock.timers.enable({ apis: ["Date"], now: CLOCK });
    const local = dayRecord(TODAY, { focusSessionsCompleted: 4, focusMinutes: 100 });
    const page = installFakePage(t, {
      answers: { load_daily_stats: dayRecord(TODAY) },
      stored: { [STATS_KEY]: JSON.stringify(local), [STATS_PENDING]: "true" },
    });
    const stats = await loadDailyStats(NOW);
    assert.deepEqual(stats, { ...local, lastActiveAt: CLOCK_ISO });
    assert.deepEqual(page.invocations(), [["save_daily_stats", { stats }]]);
    assert.equal(page.entries.has(STATS_PENDING), false);
  });

  test("replaces a stale or unreadable record by a fresh one in both places", async (t) => {
    t.mock.timers.enable({ apis: ["Date"], now: CLOCK });
    const fresh = { date: TODAY, focusSessionsCompleted: 0, focusMinutes: 0, openedAt: CLOCK_ISO, lastActiveAt: CLOCK_ISO, reportSaved: false };
    const cases = [
      ["stale local record", { stored: { [STATS_KEY]: JSON.stringify(dayRecord("2025-03-13")) } }],
      ["stale native record beats a local record of today", { answers: { load_daily_stats: dayRecord("2025-03-13") }, stored: { [STATS_KEY]: JSON.stringify(dayRecord(TODAY)) } }],
      ["non-JSON local storage", { stored: { [STATS_KEY]: "not json" } }],
      ["a record without a date", { answers: { load_daily_stats: { focusSessionsCompleted: 2 } } }],
      ["no host bridge and nothing stored", { bridge: false }],
    ];
    for (const [name, options] of cases) {
      const page = installFakePage(t, options);
      assert.deepEqual(await loadDailyStats(NOW), fresh, name);
      assert.equal(page.entries.get(STATS_KEY), JSON.stringify(fresh), name);
      if (options.bridge !== false) {
        assert.deepEqual(page.invocations(), [["load_daily_stats", {}], ["save_daily_stats", { stats: fresh }]], name);
      }
    }
  });
});

describe("saveDailyStats", () => {
  test("stamps lastActiveAt on the caller's object, then writes local storage, then the native file", async (t) => {
    t.mock.timers.enable({ apis: ["Date"], now: CLOCK });
    for (const failures of [{}, { save_daily_stats: "failed to write whole buffer" }]) {
      const page = installFakePage(t, { failures });
      const stats = dayRecord(TODAY);
      const outcome = await saveDailyStats(stats);
      assert.deepEqual(stats, dayRecord(TODAY, { lastActiveAt: CLOCK_ISO }));
      assert.deepEqual(page.events.slice(0, 3), [
        ["setItem", STATS_PENDING, "true"],
        ["setItem", STATS_KEY, JSON.stringify(stats)],
        ["invoke", "save_daily_stats", { stats }],
      ]);
      const reason = failures.save_daily_stats;
      assert.deepEqual(outcome, reason ? { reason, kept: true } : null);
    }
  });

  test("leaves the object with exactly the stamp that was written, on the real clock", async (t) => {
    const page = installFakePage(t);
    const stats = dayRecord(TODAY);
    await saveDailyStats(stats);
    assert.match(stats.lastActiveAt, ISO_UTC);
    assert.notEqual(stats.lastActiveAt, dayRecord(TODAY).lastActiveAt);
    assert.equal(JSON.parse(page.entries.get(STATS_KEY)).lastActiveAt, stats.lastActiveAt);
    assert.equal(page.invocations()[0][1].stats.lastActiveAt, stats.lastActiveAt);
  });

  test("still invokes save_daily_stats when local storage refuses the write", async (t) => {
    const page = installFakePage(t, { storageFails: true, failures: { save_daily_stats: "boom" } });
    assert.deepEqual(await saveDailyStats(dayRecord(TODAY)), { reason: "boom", kept: false });
    assert.equal(page.invocations().length, 1);
  });
});

describe("refreshDailyStats", () => {
  const counted = dayRecord(TODAY, { focusSessionsCompleted: 5, reportSaved: false });
  const cases = [
    ["takes what another copy wrote into the file of the same day", {}, { ...counted, reportSaved: true }],
    ["keeps its own record while a change of its own waits for the file", { stored: { [STATS_PENDING]: "true" } }, dayRecord(TODAY)],
    ["keeps its own record when the file holds another day", { answers: { load_daily_stats: dayRecord("2025-03-15") } }, dayRecord(TODAY)],
    ["keeps its own record when the file cannot be read", { failures: { load_daily_stats: "boom" } }, dayRecord(TODAY)],
  ];
  for (const [name, options, expected] of cases) {
    test(name, async (t) => {
      installFakePage(t, { answers: { load_daily_stats: counted }, ...options });
      const stats = dayRecord(TODAY);
      await refreshDailyStats(stats);
      assert.deepEqual(stats, expected);
    });
  }
});
