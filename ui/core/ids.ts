// Identifiers for tiles, compartments, layouts, templates, rules, routines and
// tasks: eight base-36 characters, unlikely to collide within one document.

const DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
export const ID_LENGTH = 8;

// 252 is the largest multiple of 36 below 256: bytes at or above it are
// dropped so that every digit is equally likely.
const UNBIASED_LIMIT = 252;

function randomBytes(count: number): Uint8Array {
  const bytes = new Uint8Array(count);
  const source = globalThis.crypto;
  if (source && typeof source.getRandomValues === "function") {
    source.getRandomValues(bytes);
  } else {
    for (let i = 0; i < count; i++) bytes[i] = Math.floor(Math.random() * 256);
  }
  return bytes;
}

function randomId(length: number): string {
  let id = "";
  while (id.length < length) {
    for (const byte of randomBytes(16)) {
      if (byte >= UNBIASED_LIMIT) continue;
      id += DIGITS[byte % 36];
      if (id.length === length) break;
    }
  }
  return id;
}

/** A new identifier: always exactly eight characters of 0-9 and a-z. */
export function newId(): string {
  return randomId(ID_LENGTH);
}

/** Short identifiers for the items of a compartment's own lists (countdowns, world-clock cities). */
export const SHORT_ID_LENGTH = 7;

/** A new short identifier: up to seven characters of 0-9 and a-z (seven, here). */
export function shortId(): string {
  return randomId(SHORT_ID_LENGTH);
}
