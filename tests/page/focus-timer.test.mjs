import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { FocusTimer } from "../../dist/src/focus-timer.js";
import { installFakeClock } from "./fake-clock.mjs";

const S = 1000;
const M = 60 * S;

// A timer on a fake clock whose callbacks are recorded in order;
// `take` hands over what was recorded since the last call.
function setUp(t) {
  const clock = installFakeClock(t);
  const recorded = [];
  const timer = new FocusTimer({
    onTick: (snapshot) => recorded.push(["tick", snapshot.state, snapshot.remainingText]),
    onDone: (minutes) => recorded.push(["done", minutes]),
  });
  return { clock, timer, take: () => recorded.splice(0) };
}

const fieldsOf = ({ state, remainingMs, durationMs, endsAt, interval }) => ({ state, remainingMs, durationMs, endsAt, interval });

const SETUPS = {
  idle: () => {},
  running: ({ timer, clock }) => {
    timer.start(25);
    clock.advance(10 * S);
  },
  paused: ({ timer, clock }) => {
    timer.start(25);
    clock.advance(10 * S);
    timer.pause();
  },
  done: ({ timer, clock }) => {
    timer.start(1);
    clock.advance(M);
  },
};

describe("FocusTimer", () => {
  test("does nothing until started", (t) => {
    const { clock, timer, take } = setUp(t);
    clock.advance(10 * M);
    assert.deepStrictEqual(take(), []);
    assert.deepStrictEqual(fieldsOf(timer), { state: "idle", remainingMs: 0, durationMs: 0, endsAt: null, interval: null });
    assert.deepStrictEqual(clock.intervalPeriods(), []);
  });

  test("start with 25 shows 25:00 at once and 24:59 once a whole second has passed", (t) => {
    const { clock, timer, take } = setUp(t);
    const startedAt = clock.now();
    timer.start(25);
    assert.deepStrictEqual(take(), [["tick", "running", "25:00"]]);
    assert.equal(timer.endsAt, startedAt + 25 * M);
    assert.deepStrictEqual(clock.intervalPeriods(), [250]);

    clock.advance(1.2 * S);
    assert.deepStrictEqual(take(), [
      ["tick", "running", "25:00"],
      ["tick", "running", "25:00"],
      ["tick", "running", "25:00"],
      ["tick", "running", "24:59"],
    ]);
  });

  const LENGTHS = [
    { minutes: 0, startText: "01:00", reported: 1 },
    { minutes: 0.5, startText: "01:00", reported: 1 },
    { minutes: -5, startText: "01:00", reported: 1 },
    { minutes: 1.5, startText: "01:30", reported: 2 },
    { minutes: 25, startText: "25:00", reported: 25 },
    { minutes: 100, startText: "100:00", reported: 100 },
  ];
  for (const { minutes, startText, reported } of LENGTHS) {
    test(`start with ${minutes} runs ${startText} and reports ${reported} minutes at its end`, (t) => {
      const { clock, timer, take } = setUp(t);
      timer.start(minutes);
      const lengthMs = timer.durationMs;
      assert.deepStrictEqual(take(), [["tick", "running", startText]]);

      clock.advance(lengthMs - 250);
      assert.deepStrictEqual(take().at(-1), ["tick", "running", "00:01"]);
      assert.equal(timer.state, "running");

      clock.advance(250);
      assert.deepStrictEqual(take(), [["tick", "running", "00:01"], ["done", reported]]);
    });
  }

  test("the end: 00:01 while running, then onDone once, then silence", (t) => {
    const { clock, timer, take } = setUp(t);
    timer.start(25);
    clock.advance(25 * M);
    assert.deepStrictEqual(take().slice(-2), [["tick", "running", "00:01"], ["done", 25]]);
    assert.equal(timer.state, "done");
    assert.equal(timer.remainingMs, 0);
    assert.deepStrictEqual(timer.snapshot(), { state: "done", remainingText: "00:01" });
    assert.deepStrictEqual(clock.intervalPeriods(), []);

    clock.advance(30 * M);
    assert.deepStrictEqual(take(), []);
  });

  test("reset of a timer never started shows an idle 25:00", (t) => {
    const { timer, take } = setUp(t);
    timer.reset();
    assert.deepStrictEqual(take(), [["tick", "idle", "25:00"]]);
    assert.equal(timer.remainingMs, 25 * M);
  });

  for (const from of ["running", "paused", "done"]) {
    test(`reset from ${from} shows the last session's full length and never reports it done`, (t) => {
      const fixture = setUp(t);
      const { clock, timer, take } = fixture;
      timer.start(50);
      if (from === "paused") timer.pause();
      if (from === "done") clock.advance(50 * M);
      clock.advance(3 * S);
      const { durationMs, endsAt } = timer;
      take();

      timer.reset();
      assert.deepStrictEqual(take(), [["tick", "idle", "50:00"]]);
      assert.deepStrictEqual(fieldsOf(timer), { state: "idle", remainingMs: 50 * M, durationMs, endsAt, interval: null });
      assert.deepStrictEqual(clock.intervalPeriods(), []);

      clock.advance(60 * M);
      assert.deepStrictEqual(take(), []);
    });
  }

  const NO_OPS = [
    ["idle", "pause"], ["paused", "pause"], ["done", "pause"],
    ["idle", "resume"], ["running", "resume"], ["done", "resume"],
    ["idle", "tick"], ["paused", "tick"], ["done", "tick"],
  ];
  for (const [state, operation] of NO_OPS) {
    test(`${operation}() while ${state} changes nothing and reports nothing`, (t) => {
      const fixture = setUp(t);
      const { clock, timer, take } = fixture;
      SETUPS[state](fixture);
      take();
      const before = fieldsOf(timer);
      const periods = clock.intervalPeriods();

      clock.stall(S);
      timer[operation]();
      assert.deepStrictEqual(take(), []);
      assert.deepStrictEqual(fieldsOf(timer), before);
      assert.deepStrictEqual(clock.intervalPeriods(), periods);
    });
  }

  test("pause at 12:34, wait a minute, resume: the rest runs 12:34 from the resume", (t) => {
    const { clock, timer, take } = setUp(t);
    timer.start(25);
    clock.advance(25 * M - (12 * M + 34 * S));
    assert.deepStrictEqual(take().at(-1), ["tick", "running", "12:34"]);

    timer.pause();
    assert.deepStrictEqual(take(), [["tick", "paused", "12:34"]]);
    assert.equal(timer.remainingMs, 12 * M + 34 * S);
    assert.deepStrictEqual(clock.intervalPeriods(), []);

    clock.advance(M);
    assert.deepStrictEqual(take(), []);

    const resumedAt = clock.now();
    timer.resume();
    assert.deepStrictEqual(take(), []);
    assert.equal(timer.state, "running");
    assert.equal(timer.endsAt, resumedAt + 12 * M + 34 * S);
    assert.deepStrictEqual(clock.intervalPeriods(), [250]);

    clock.advance(249);
    assert.deepStrictEqual(take(), []);
    clock.advance(1);
    assert.deepStrictEqual(take(), [["tick", "running", "12:34"]]);

    clock.advance(12 * M + 34 * S - 500);
    assert.ok(!take().some(([kind]) => kind === "done"));
    clock.advance(250);
    assert.deepStrictEqual(take(), [["tick", "running", "00:01"], ["done", 25]]);
    assert.equal(clock.now(), resumedAt + 12 * M + 34 * S);
  });

  test("paused after the end time passed but before a tick noticed: 00:01 paused, then done at the first tick", (t) => {
    const { clock, timer, take } = setUp(t);
    timer.start(1);
    clock.advance(M - 100);
    take();
    clock.stall(200);

    timer.pause();
    assert.deepStrictEqual(take(), [["tick", "paused", "00:01"]]);
    assert.equal(timer.remainingMs, 0);
    assert.equal(timer.state, "paused");

    timer.resume();
    assert.deepStrictEqual(take(), []);
    clock.advance(250);
    assert.deepStrictEqual(take(), [["tick", "running", "00:01"], ["done", 1]]);
  });

  for (const whileState of ["running", "paused"]) {
    test(`start with 50 while a 25-minute session is ${whileState} drops it without onDone`, (t) => {
      const { clock, timer, take } = setUp(t);
      timer.start(25);
      clock.advance(10 * M);
      if (whileState === "paused") timer.pause();
      take();

      timer.start(50);
      assert.deepStrictEqual(take(), [["tick", "running", "50:00"]]);
      assert.deepStrictEqual(clock.intervalPeriods(), [250]);
      clock.advance(250);
      assert.deepStrictEqual(take(), [["tick", "running", "50:00"]]);

      clock.advance(50 * M);
      assert.deepStrictEqual(take().filter(([kind]) => kind === "done"), [["done", 50]]);
    });
  }

  test("time left follows the wall clock: late ticks do not slow it, clock changes shift it", (t) => {
    const { clock, timer, take } = setUp(t);
    timer.start(25);
    take();

    clock.stall(10 * M);
    clock.advance(250);
    assert.deepStrictEqual(take().at(-1), ["tick", "running", "15:00"]);

    clock.jump(-5 * M);
    clock.advance(250);
    assert.deepStrictEqual(take().at(-1), ["tick", "running", "20:00"]);

    clock.jump(30 * M);
    clock.advance(250);
    assert.deepStrictEqual(take(), [["tick", "running", "00:01"], ["done", 25]]);
  });

  test("snapshot reports the last measurement without side effects", (t) => {
    const { clock, timer, take } = setUp(t);
    timer.start(25);
    take();
    clock.stall(90 * S);
    assert.deepStrictEqual(timer.snapshot(), { state: "running", remainingText: "25:00" });
    assert.deepStrictEqual(timer.snapshot(), { state: "running", remainingText: "25:00" });
    assert.deepStrictEqual(take(), []);
    assert.equal(timer.remainingMs, 25 * M);
  });
});
