// The page's clock is coarse (whole milliseconds), so the native side times each call by the
// arrival of the next one: sequential calls arrive once per round trip. Makes `count` timed
// calls after a warm-up, then one more that closes the last timed interval. Answers the
// page's own reading of the timed calls in total, as a check on the native figures.
async function timeRoundTrips(call, { warmup = 200, count = 2000 } = {}) {
  for (let i = 0; i < warmup; i++) await call();
  const start = performance.now();
  for (let i = 0; i < count; i++) await call();
  const pageMs = performance.now() - start;
  await call();
  return { count, pageMs };
}
