// Figures over repeated runs: the median with the spread around it.

const sorted = (values) => [...values].sort((a, b) => a - b);

// The value below which a share `p` (0 to 1) of the values lie, interpolated between ranks.
export function quantile(values, p) {
  const order = sorted(values);
  const at = (order.length - 1) * p;
  const below = Math.floor(at);
  const above = Math.min(order.length - 1, below + 1);
  return order[below] + (order[above] - order[below]) * (at - below);
}

export const median = (values) => quantile(values, 0.5);

// "median (IQR q1–q3, min–max)" with `digits` decimals.
export function spread(values, digits = 1) {
  const fixed = (value) => value.toFixed(digits);
  const order = sorted(values);
  return `${fixed(median(order))}  (IQR ${fixed(quantile(order, 0.25))}–${fixed(quantile(order, 0.75))},` +
    ` min–max ${fixed(order[0])}–${fixed(order.at(-1))})`;
}

// "[min–max]" with `digits` decimals.
export const range = (values, digits = 3) =>
  `[${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)}]`;
