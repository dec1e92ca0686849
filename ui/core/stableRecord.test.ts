import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useStableRecord } from "./stableRecord";

describe("useStableRecord", () => {
  const open = () => {};
  const close = () => {};

  it.each([
    ["the same values", { open, count: 1 }, { open, count: 1 }, true],
    ["a value changed", { open, count: 1 }, { open, count: 2 }, false],
    ["an operation replaced", { open, count: 1 }, { open: close, count: 1 }, false],
  ])("with %s keeps the object: %s", (_what, first, second, kept) => {
    const hook = renderHook(({ record }) => useStableRecord(record), { initialProps: { record: first } });
    const before = hook.result.current;
    expect(before).toBe(first);
    hook.rerender({ record: second });
    expect(hook.result.current === before).toBe(kept);
    expect(hook.result.current).toEqual(kept ? first : second);
  });
});
