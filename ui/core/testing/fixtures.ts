// Small fixtures shared by the tests: a promise settled by the test itself,
// and the description of one screen.

import type { ScreenInfo } from "../commands";

/** A promise the test settles itself. */
export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A 1920 x 1080 screen at the origin, scale 1, not the primary one, with `fields` over it. */
export function screenInfo({ key, ...fields }: Pick<ScreenInfo, "key"> & Partial<ScreenInfo>): ScreenInfo {
  return { key, device: "", name: key, width: 1920, height: 1080, x: 0, y: 0, scale: 1, primary: false, ...fields };
}
