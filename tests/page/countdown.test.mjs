import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { DEFAULT_SETTINGS, calculateWorkdayState, getTodayKey } from "../../dist/src/countdown.js";

const S = 1000;
const M = 60 * S;
const H = 60 * M;
const DEFAULT_DAY_MS = 9 * H;

// Every case runs once per zone; the process switches zone between suites,
// so moments must be built inside the tests, never at load time.
const ZONES = [
  { zone: "Asia/Seoul", hourAtUtcNoon: 21 },
  { zone: "America/New_York", hourAtUtcNoon: 7 },
];

// Local calendar time in whatever zone is in effect; time as "HH:MM[:SS[.mmm]]".
function at(date, time) {
  const [year, month, day] = date.split("-").map(Number);
  const [clock, millis = "0"] = time.split(".");
  const [hours, minutes, seconds = 0] = clock.split(":").map(Number);
  return new Date(year, month - 1, day, hours, minutes, seconds, Number(millis));
}

const beforeWork = (remainingMs, countdownText) => ({
  phase: "before", label: "출근 전", remainingMs, progress: 0, countdownText,
  progressText: "출근까지 남은 시간입니다. 평화를 기억하세요.",
});
const toWorkEnd = (phase, remainingMs, countdownText, progress, percent) => ({
  phase, label: "퇴근까지", remainingMs, progress, countdownText, progressText: `살이율 ${percent}%`,
});
const lunch = (remainingMs, countdownText, progress, percent) => ({
  phase: "lunch", label: "합법적 멍때림", remainingMs, progress, countdownText, progressText: `살이율 ${percent}%`,
});
const done = (remainingMs) => ({
  phase: "done", label: "퇴근 가능", remainingMs, progress: 1, countdownText: "퇴근!",
  progressText: "살이율 100% · 오늘도 형태를 유지했습니다.",
});
const dayOff = (remainingMs, countdownText) => ({
  phase: "weekend", label: "휴식 중", remainingMs, progress: 1, countdownText,
  progressText: "다음 출근까지 남은 시간입니다.",
});
const NO_WORK_DAY_AT_ALL = {
  phase: "weekend", label: "휴식 중", remainingMs: 0, progress: 1, countdownText: "휴식 중",
  progressText: "오늘은 출근 버튼을 누르지 않아도 됩니다.",
};

// 2025-03-10 is a Monday, 2025-03-14 a Friday; no zone here changes its offset that week.
// A case without settings calls with the settings left out, so the defaults rule.
// `expected` holds for every zone; `expectedIn` is per zone where daylight saving time matters.
const CASES = [
  { at: ["2025-03-10", "00:00"], expected: beforeWork(9 * H, "09:00:00") },
  { at: ["2025-03-10", "08:59:59.400"], expected: beforeWork(600, "00:00:00") },
  { at: ["2025-03-10", "08:59:59.999"], expected: beforeWork(1, "00:00:00") },
  { at: ["2025-03-10", "09:00"], expected: toWorkEnd("working", 9 * H, "09:00:00", 0, 0) },
  { at: ["2025-03-10", "09:02:41.999"], expected: toWorkEnd("working", 9 * H - 162 * S + 1, "08:57:18", (162 * S - 1) / DEFAULT_DAY_MS, 0) },
  { at: ["2025-03-10", "09:02:42"], expected: toWorkEnd("working", 9 * H - 162 * S, "08:57:18", 162 * S / DEFAULT_DAY_MS, 1) },
  { at: ["2025-03-10", "11:59:59.999"], expected: toWorkEnd("working", 6 * H + 1, "06:00:00", (3 * H - 1) / DEFAULT_DAY_MS, 33) },
  { at: ["2025-03-10", "12:00"], expected: lunch(6 * H, "06:00:00", 3 * H / DEFAULT_DAY_MS, 33) },
  { at: ["2025-03-10", "12:30"], expected: lunch(5.5 * H, "05:30:00", 3.5 * H / DEFAULT_DAY_MS, 39) },
  { at: ["2025-03-10", "12:59:59.999"], expected: lunch(5 * H + 1, "05:00:00", (4 * H - 1) / DEFAULT_DAY_MS, 44) },
  { at: ["2025-03-10", "13:00"], expected: toWorkEnd("working", 5 * H, "05:00:00", 4 * H / DEFAULT_DAY_MS, 44) },
  { at: ["2025-03-10", "13:57"], expected: toWorkEnd("working", 4 * H + 3 * M, "04:03:00", 0.55, 55) },
  { at: ["2025-03-10", "13:57:00.001"], expected: toWorkEnd("afternoon", 4 * H + 3 * M - 1, "04:02:59", (4 * H + 57 * M + 1) / DEFAULT_DAY_MS, 55) },
  { at: ["2025-03-10", "17:06"], expected: toWorkEnd("afternoon", 54 * M, "00:54:00", 0.9, 90) },
  { at: ["2025-03-10", "17:06:00.001"], expected: toWorkEnd("almostDone", 54 * M - 1, "00:53:59", (8 * H + 6 * M + 1) / DEFAULT_DAY_MS, 90) },
  { at: ["2025-03-10", "17:57:17.999"], expected: toWorkEnd("almostDone", 162 * S + 1, "00:02:42", (9 * H - 162 * S - 1) / DEFAULT_DAY_MS, 99) },
  { at: ["2025-03-10", "17:57:18"], expected: toWorkEnd("almostDone", 162 * S, "00:02:42", 0.995, 100) },
  { at: ["2025-03-10", "17:59:59.999"], expected: toWorkEnd("almostDone", 1, "00:00:00", (9 * H - 1) / DEFAULT_DAY_MS, 100) },
  { at: ["2025-03-10", "18:00"], expected: done(15 * H) },
  { at: ["2025-03-14", "18:30"], expected: done(2 * 24 * H + 14.5 * H) },
  { at: ["2025-03-14", "23:59:59.999"], expected: done(57 * H + 1) },
  { at: ["2025-03-15", "09:00"], expected: dayOff(48 * H, "2일 00:00:00") },
  { at: ["2025-03-15", "10:00"], expected: dayOff(47 * H, "1일 23:00:00") },
  { at: ["2025-03-16", "09:00:00.001"], expected: dayOff(24 * H - 1, "23:59:59") },
  { at: ["2025-03-17", "09:00"], expected: toWorkEnd("working", 9 * H, "09:00:00", 0, 0) },

  // Start equal to end: no working phase at all.
  { at: ["2025-03-10", "09:59:59.999"], settings: { workStart: "10:00", workEnd: "10:00" }, expected: beforeWork(1, "00:00:00") },
  { at: ["2025-03-10", "10:00"], settings: { workStart: "10:00", workEnd: "10:00" }, expected: done(24 * H) },
  { at: ["2025-03-10", "15:00"], settings: { workStart: "10:00", workEnd: "10:00" }, expected: done(19 * H) },

  // Work days: exact weekday numbers only, a given list replaces the default whole.
  { at: ["2025-03-10", "10:00"], settings: { workDays: [] }, expected: NO_WORK_DAY_AT_ALL },
  { at: ["2025-03-15", "10:00"], settings: { workDays: [] }, expected: NO_WORK_DAY_AT_ALL },
  { at: ["2025-03-10", "10:00"], settings: { workDays: ["1", "2", "3", "4", "5"] }, expected: NO_WORK_DAY_AT_ALL },
  { at: ["2025-03-10", "10:00"], settings: { workDays: [7, -1] }, expected: NO_WORK_DAY_AT_ALL },
  { at: ["2025-03-10", "10:00"], settings: { workDays: [0, 6] }, expected: dayOff(4 * 24 * H + 23 * H, "4일 23:00:00") },
  { at: ["2025-03-15", "10:00"], settings: { workDays: [0, 6] }, expected: toWorkEnd("working", 8 * H, "08:00:00", H / DEFAULT_DAY_MS, 11) },

  // Reading time texts.
  { at: ["2025-03-10", "07:04:59"], settings: { workStart: "7:5" }, expected: beforeWork(S, "00:00:01") },
  { at: ["2025-03-10", "07:05"], settings: { workStart: "7:5" }, expected: toWorkEnd("working", 10 * H + 55 * M, "10:55:00", 0, 0) },
  { at: ["2025-03-10", "00:00"], settings: { workStart: "" }, expected: toWorkEnd("working", 18 * H, "18:00:00", 0, 0) },
  { at: ["2025-03-10", "00:00"], settings: { workStart: null }, expected: toWorkEnd("working", 18 * H, "18:00:00", 0, 0) },
  { at: ["2025-03-10", "00:00"], settings: { workStart: "ab:cd" }, expected: toWorkEnd("working", 18 * H, "18:00:00", 0, 0) },
  { at: ["2025-03-10", "08:29:59.999"], settings: { workStart: " 8 : 30 " }, expected: beforeWork(1, "00:00:00") },
  { at: ["2025-03-10", "09:29:59.999"], settings: { workStart: "09:30:45" }, expected: beforeWork(1, "00:00:00") },
  { at: ["2025-03-10", "09:30"], settings: { workStart: "09:30:45" }, expected: toWorkEnd("working", 8.5 * H, "08:30:00", 0, 0) },
  { at: ["2025-03-10", "09:30"], settings: { workStart: "9.9:30.9" }, expected: toWorkEnd("working", 8.5 * H, "08:30:00", 0, 0) },
  { at: ["2025-03-10", "23:59:59.999"], settings: { workEnd: "24:00" }, expected: toWorkEnd("almostDone", 1, "00:00:00", (15 * H - 1) / (15 * H), 100) },
  { at: ["2025-03-10", "17:00"], settings: { workEnd: "17:90" }, expected: toWorkEnd("afternoon", 1.5 * H, "01:30:00", 8 * H / (9.5 * H), 84) },

  // Lunch: only the part inside working hours applies; a reversed break never does.
  { at: ["2025-03-10", "09:15"], settings: { lunchStart: "08:00", lunchEnd: "09:30" }, expected: lunch(8.75 * H, "08:45:00", 15 * M / DEFAULT_DAY_MS, 3) },
  { at: ["2025-03-10", "12:30"], settings: { lunchStart: "13:00", lunchEnd: "12:00" }, expected: toWorkEnd("working", 5.5 * H, "05:30:00", 3.5 * H / DEFAULT_DAY_MS, 39) },

  // Daylight saving time: New York springs forward on 2025-03-09 and falls back on 2025-11-02.
  {
    at: ["2025-03-08", "10:00"],
    expectedIn: {
      "Asia/Seoul": dayOff(47 * H, "1일 23:00:00"),
      "America/New_York": dayOff(46 * H, "1일 22:00:00"),
    },
  },
  {
    at: ["2025-03-08", "23:30"],
    settings: { workDays: [0] },
    expectedIn: {
      "Asia/Seoul": dayOff(9.5 * H, "09:30:00"),
      "America/New_York": dayOff(8.5 * H, "08:30:00"),
    },
  },
  {
    at: ["2025-10-31", "18:30"],
    expectedIn: {
      "Asia/Seoul": done(62.5 * H),
      "America/New_York": done(63.5 * H),
    },
  },
  {
    at: ["2025-03-09", "03:00"],
    settings: { workDays: [0], workStart: "01:00", workEnd: "04:00" },
    expectedIn: {
      "Asia/Seoul": toWorkEnd("afternoon", H, "01:00:00", 2 / 3, 67),
      "America/New_York": toWorkEnd("working", H, "01:00:00", 0.5, 50),
    },
  },
  {
    at: ["2025-11-02", "03:00"],
    settings: { workDays: [0], workStart: "01:00", workEnd: "04:00" },
    expectedIn: {
      "Asia/Seoul": toWorkEnd("afternoon", H, "01:00:00", 2 / 3, 67),
      "America/New_York": toWorkEnd("afternoon", H, "01:00:00", 0.75, 75),
    },
  },
];

const DAY_KEYS = [
  { at: ["2025-03-05", "23:59"], key: "2025-03-05" },
  { at: ["2025-03-05", "00:30"], key: "2025-03-05" },
  { at: ["2025-01-01", "00:00"], key: "2025-01-01" },
  { at: ["2025-12-31", "23:59:59.999"], key: "2025-12-31" },
];

const originalZone = process.env.TZ;
after(() => {
  if (originalZone === undefined) delete process.env.TZ;
  else process.env.TZ = originalZone;
});

for (const { zone, hourAtUtcNoon } of ZONES) {
  describe(`in ${zone}`, () => {
    before(() => {
      process.env.TZ = zone;
    });

    test("local time follows the zone", () => {
      assert.equal(new Date(Date.UTC(2025, 0, 15, 12)).getHours(), hourAtUtcNoon);
    });

    for (const { at: [date, time], settings, expected, expectedIn } of CASES) {
      const name = `${date} ${time}${settings ? ` ${JSON.stringify(settings)}` : ""}`;
      test(name, () => {
        const now = at(date, time);
        const state = settings ? calculateWorkdayState(now, settings) : calculateWorkdayState(now);
        assert.deepStrictEqual(state, expected ?? expectedIn[zone]);
      });
    }

    for (const { at: [date, time], key } of DAY_KEYS) {
      test(`day key of ${date} ${time}`, () => {
        assert.equal(getTodayKey(at(date, time)), key);
      });
    }
  });
}

test("defaults are the documented record, in order", () => {
  assert.deepStrictEqual(Object.entries(DEFAULT_SETTINGS), [
    ["workStart", "09:00"],
    ["workEnd", "18:00"],
    ["lunchStart", "12:00"],
    ["lunchEnd", "13:00"],
    ["workDays", [1, 2, 3, 4, 5]],
    ["timerFocusMinutes", 25],
    ["timerBreakMinutes", 5],
    ["alwaysOnTop", true],
    ["tone", "soft"],
    ["theme", "default"],
  ]);
});
