// Tab groups: compartments sharing a `tab` value are drawn as one box with
// a tab per member; exactly one member is shown.

import type { Panel } from "../../core/types";

function tabOf(p: Panel): string | undefined {
  return typeof p.tab === "string" && p.tab !== "" ? p.tab : undefined;
}

function idxOf(p: Panel): number {
  return typeof p.tabIdx === "number" && Number.isFinite(p.tabIdx) ? p.tabIdx : 0;
}

/** The members of `p`'s group in `tabIdx` order (stable), or `p` alone. */
export function groupOf(panels: readonly Panel[], p: Panel): Panel[] {
  const tab = tabOf(p);
  if (tab === undefined) return [p];
  return panels.filter((q) => tabOf(q) === tab).sort((a, b) => idxOf(a) - idxOf(b));
}

/** The members of `p`'s group in array order. */
export function groupInArrayOrder(panels: readonly Panel[], p: Panel): Panel[] {
  const tab = tabOf(p);
  return tab === undefined ? [p] : panels.filter((q) => tabOf(q) === tab);
}

/** A panel is drawn when it is not in a group or is its group's shown tab. */
export function isDisplayed(p: Panel): boolean {
  return tabOf(p) === undefined || p.tabOn === true;
}

/** Stacking rank: 1 + the highest array index of any member of the group. */
export function stackRanks(panels: readonly Panel[]): Map<string, number> {
  const highest = new Map<string, number>();
  panels.forEach((p, i) => {
    const tab = tabOf(p);
    if (tab !== undefined) highest.set(tab, i);
  });
  const ranks = new Map<string, number>();
  panels.forEach((p, i) => {
    const tab = tabOf(p);
    ranks.set(p.id, 1 + (tab === undefined ? i : (highest.get(tab) ?? i)));
  });
  return ranks;
}

/**
 * Restores the tab invariants: a `tab` shared by at least two panels and
 * exactly one shown member per group. A lone member loses its tab fields;
 * a group without exactly one shown member shows its first shown member,
 * else its first member. `tabIdx` is never renumbered. The same array comes
 * back when nothing needed changing.
 */
export function normalizeTabs(panels: Panel[]): Panel[] {
  const members = new Map<string, number[]>();
  panels.forEach((p, i) => {
    const tab = tabOf(p);
    if (tab === undefined) return;
    const list = members.get(tab);
    if (list) list.push(i);
    else members.set(tab, [i]);
  });
  let out: Panel[] | null = null;
  const put = (i: number, p: Panel) => {
    out ??= panels.slice();
    out[i] = p;
  };
  for (const list of members.values()) {
    if (list.length < 2) {
      const { tab: _t, tabOn: _o, tabIdx: _i, ...rest } = panels[list[0]];
      put(list[0], rest as Panel);
      continue;
    }
    const on = list.filter((i) => panels[i].tabOn === true);
    if (on.length === 1) continue;
    const shown = on.length > 0 ? on[0] : list[0];
    for (const i of list) {
      const want = i === shown;
      if (panels[i].tabOn !== want) put(i, { ...panels[i], tabOn: want });
    }
  }
  return out ?? panels;
}
