const TICK_MS = 250;
const MINUTE_MS = 60_000;
const DEFAULT_DURATION_MS = 25 * MINUTE_MS;

const pad2 = (value) => String(value).padStart(2, "0");

// Time left is always measured against the wall-clock end time, so late or
// skipped ticks never stretch a session.
export class FocusTimer {
  constructor({ onTick, onDone }) {
    this.onTick = onTick;
    this.onDone = onDone;
    this.state = "idle";
    this.remainingMs = 0;
    this.durationMs = 0;
    this.interval = null;
    this.endsAt = null;
  }

  start(minutes) {
    this.durationMs = Math.max(1, minutes) * MINUTE_MS;
    this.remainingMs = this.durationMs;
    this.endsAt = Date.now() + this.remainingMs;
    this.state = "running";
    this.tick();
    this.#startTicking();
  }

  pause() {
    if (this.state !== "running") return;
    this.remainingMs = Math.max(0, this.endsAt - Date.now());
    this.state = "paused";
    this.#stopTicking();
    this.onTick(this.snapshot());
  }

  resume() {
    if (this.state !== "paused") return;
    this.endsAt = Date.now() + this.remainingMs;
    this.state = "running";
    this.#startTicking();
  }

  reset() {
    this.#stopTicking();
    this.state = "idle";
    this.remainingMs = this.durationMs || DEFAULT_DURATION_MS;
    this.onTick(this.snapshot());
  }

  tick() {
    if (this.state !== "running") return;
    this.remainingMs = Math.max(0, this.endsAt - Date.now());
    this.onTick(this.snapshot());
    if (this.remainingMs > 0) return;
    this.#stopTicking();
    this.state = "done";
    this.onDone(Math.round(this.durationMs / MINUTE_MS));
  }

  // Never reads 00:00: the last second of a session shows as 00:01.
  snapshot() {
    const totalSeconds = Math.max(1, Math.ceil(this.remainingMs / 1000));
    return {
      state: this.state,
      remainingText: `${pad2(Math.floor(totalSeconds / 60))}:${pad2(totalSeconds % 60)}`,
    };
  }

  #startTicking() {
    this.#stopTicking();
    this.interval = setInterval(() => this.tick(), TICK_MS);
  }

  #stopTicking() {
    clearInterval(this.interval);
    this.interval = null;
  }
}
