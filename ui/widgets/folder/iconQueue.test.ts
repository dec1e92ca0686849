import { describe, expect, it } from "vitest";
import type { InspectResult } from "../../core/commands";
import { IconQueue } from "./iconQueue";
import { iconKeyOf } from "./logic";

/** An inspect whose answers the test gives by hand, recording how many run at once. */
function scriptedInspect() {
  const pending = new Map<string, { resolve: (r: InspectResult) => void; reject: (e: unknown) => void }>();
  const calls: string[] = [];
  let running = 0;
  let most = 0;
  const inspect = (target: string) =>
    new Promise<InspectResult>((resolve, reject) => {
      calls.push(target);
      running += 1;
      most = Math.max(most, running);
      const done = () => (running -= 1);
      pending.set(target, {
        resolve: (r) => (done(), resolve(r)),
        reject: (e) => (done(), reject(e)),
      });
    });
  return { inspect, calls, pending, most: () => most };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("iconQueue", () => {
  it("asks once per key, at most three at once, the next starting as one settles", async () => {
    const host = scriptedInspect();
    const queue = new IconQueue(host.inspect);
    const got = new Map<string, unknown>();
    const files = [
      ...Array.from({ length: 10 }, (_, i) => ({ name: `doc${i}.pdf`, path: `/d/doc${i}.pdf` })),
      { name: "a.exe", path: "/d/a.exe" },
      { name: "b.exe", path: "/d/b.exe" },
    ].map((f) => ({ ...f, is_dir: false, modified: 1, size: 1 }));
    for (const f of files) {
      const key = iconKeyOf(f) as string;
      queue.request(key, f.path, (icon) => got.set(f.path, icon));
    }
    expect(host.calls).toEqual(["/d/doc0.pdf", "/d/a.exe", "/d/b.exe"]);

    // A fourth key waits for a free slot.
    queue.request("/d/c.exe", "/d/c.exe", (icon) => got.set("/d/c.exe", icon));
    expect(host.calls).toHaveLength(3);
    host.pending.get("/d/a.exe")?.reject("délai dépassé");
    await flush();
    expect(host.calls).toEqual(["/d/doc0.pdf", "/d/a.exe", "/d/b.exe", "/d/c.exe"]);
    expect(got.get("/d/a.exe")).toBeNull();

    host.pending.get("/d/doc0.pdf")?.resolve({ kind: "file", icon: "QUJD" });
    host.pending.get("/d/b.exe")?.resolve({ kind: "file", icon: null });
    await flush();
    expect(got.get("/d/doc7.pdf")).toBe("data:image/png;base64,QUJD");
    expect(got.get("/d/b.exe")).toBeNull();
    expect(host.most()).toBe(3);

    // Settled keys answer at once, without asking again.
    let again: unknown;
    queue.request(".pdf", "/d/autre.pdf", (icon) => (again = icon));
    expect(again).toBe("data:image/png;base64,QUJD");
    expect(queue.known(".pdf")).toBe("data:image/png;base64,QUJD");
    expect(host.calls).toHaveLength(4);
  });

  it("a closed view still frees its slot, and a waiting request nobody wants is never sent", async () => {
    const host = scriptedInspect();
    const queue = new IconQueue(host.inspect);
    const seen: string[] = [];
    const closes = ["/a", "/b", "/c", "/d", "/e"].map((p) => queue.request(p, p, () => seen.push(p)));
    expect(host.calls).toEqual(["/a", "/b", "/c"]);
    // The view closes: /a's late answer is ignored, its slot goes to /e (/d's view is gone too).
    for (const close of closes.slice(0, 4)) close();
    host.pending.get("/a")?.resolve({ kind: "file", icon: "eA==" });
    await flush();
    expect(seen).toEqual([]);
    expect(host.calls).toEqual(["/a", "/b", "/c", "/e"]);
    expect(queue.inFlight).toBe(3);
    // The key of the dropped request can be asked again later.
    queue.request("/d", "/d", () => seen.push("/d"));
    host.pending.get("/b")?.resolve({ kind: "file", icon: null });
    await flush();
    expect(host.calls).toEqual(["/a", "/b", "/c", "/e", "/d"]);
  });
});
