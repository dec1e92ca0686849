import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startVisibleTick } from "./tick";

let hidden = false;
beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
});
afterEach(() => vi.useRealTimers());

const showAgain = () => {
  hidden = false;
  document.dispatchEvent(new Event("visibilitychange"));
};

describe("startVisibleTick", () => {
  it("runs now and at each period, skips while hidden and makes up one skipped tick on return", () => {
    const run = vi.fn();
    const stop = startVisibleTick(run, 1000);
    expect(run).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    expect(run).toHaveBeenCalledTimes(2);
    hidden = true;
    vi.advanceTimersByTime(3000);
    expect(run).toHaveBeenCalledTimes(2);
    showAgain();
    expect(run).toHaveBeenCalledTimes(3);
    // Nothing was skipped since: showing again runs nothing more.
    hidden = true;
    showAgain();
    expect(run).toHaveBeenCalledTimes(3);
    stop();
    vi.advanceTimersByTime(5000);
    hidden = true;
    vi.advanceTimersByTime(1000);
    showAgain();
    expect(run).toHaveBeenCalledTimes(3);
  });

  it("started on a hidden page, runs first when the page shows", () => {
    hidden = true;
    const run = vi.fn();
    const stop = startVisibleTick(run, 1000);
    expect(run).not.toHaveBeenCalled();
    showAgain();
    expect(run).toHaveBeenCalledTimes(1);
    stop();
  });
});
