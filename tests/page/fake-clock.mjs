// Replaces the wall clock and the repeating timers for one test.
// Timers run on their own elapsed time, as in a browser, apart from the wall clock:
// - `advance` lets time pass and fires every timer that falls due, in time order;
// - `stall` lets time pass without firing anything, as when the page's timers run
//   late; overdue timers fire at the start of the next `advance`;
// - `jump` sets the wall clock forward or back without moving the timers.
export function installFakeClock(t, startMs = Date.UTC(2025, 2, 14, 1, 0)) {
  const saved = { now: Date.now, setInterval: globalThis.setInterval, clearInterval: globalThis.clearInterval };
  const intervals = new Map();
  let elapsedMs = 0;
  let wallShiftMs = startMs;
  let nextId = 1;

  Date.now = () => elapsedMs + wallShiftMs;
  globalThis.setInterval = (callback, periodMs) => {
    const id = nextId++;
    intervals.set(id, { callback, periodMs, dueAt: elapsedMs + periodMs });
    return id;
  };
  globalThis.clearInterval = (id) => {
    intervals.delete(id);
  };
  t.after(() => {
    Date.now = saved.now;
    globalThis.setInterval = saved.setInterval;
    globalThis.clearInterval = saved.clearInterval;
  });

  const nextDue = (untilMs) => {
    let due = null;
    for (const interval of intervals.values()) {
      if (interval.dueAt <= untilMs && (!due || interval.dueAt < due.dueAt)) due = interval;
    }
    return due;
  };

  return {
    now: () => Date.now(),
    intervalPeriods: () => [...intervals.values()].map((interval) => interval.periodMs),
    stall(ms) {
      elapsedMs += ms;
    },
    jump(ms) {
      wallShiftMs += ms;
    },
    advance(ms) {
      const untilMs = elapsedMs + ms;
      for (let due = nextDue(untilMs); due; due = nextDue(untilMs)) {
        elapsedMs = Math.max(elapsedMs, due.dueAt);
        due.dueAt = elapsedMs + due.periodMs;
        due.callback();
      }
      elapsedMs = untilMs;
    },
  };
}
