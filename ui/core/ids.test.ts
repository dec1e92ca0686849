import { describe, expect, it, vi } from "vitest";
import { newId, shortId } from "./ids";

describe("newId", () => {
  it("always gives eight base-36 characters", () => {
    for (let i = 0; i < 2000; i++) expect(newId()).toMatch(/^[0-9a-z]{8}$/);
  });

  it("still gives eight characters when the random source yields mostly rejected bytes", () => {
    // Bytes from 252 up would bias the digits and are dropped: a source that
    // yields almost only those must still produce a full identifier.
    let calls = 0;
    const fill = (array: ArrayBufferView) => {
      const bytes = array as Uint8Array;
      bytes.fill(255);
      if (calls++ % 2 === 1) bytes[3] = 35;
      return array;
    };
    vi.spyOn(globalThis.crypto, "getRandomValues").mockImplementation(fill as typeof crypto.getRandomValues);
    expect(newId()).toBe("zzzzzzzz");
  });

  it("does not repeat itself within a large document", () => {
    const ids = new Set(Array.from({ length: 5000 }, newId));
    expect(ids.size).toBe(5000);
  });
});

describe("shortId", () => {
  it("gives seven base-36 characters, apart from the eight of newId", () => {
    for (let i = 0; i < 500; i++) expect(shortId()).toMatch(/^[0-9a-z]{7}$/);
  });
});
