// Tables of stated styles read against the engine: each row is
// [what, selector, pseudo-element, property, wanted], where wanted is a text
// (equal), a RegExp (matching) or a function of the computed text carrying a
// `text` that says what it wants.

// In the page: each row's computed value, null where nothing matches the
// selector. A property starting with "@" is measured from the layout: @width
// and @height of the border box, @below the room between the element's top
// and its parent's bottom.
const READ = `
  return arguments[0].map(([selector, pseudo, property]) => {
    const e = document.querySelector(selector);
    if (!e) return null;
    if (property.startsWith("@")) {
      const r = e.getBoundingClientRect();
      const v = { "@width": r.width, "@height": r.height, "@below": r.top - e.parentElement.getBoundingClientRect().bottom }[property];
      return Math.round(v * 100) / 100 + "px";
    }
    return getComputedStyle(e, pseudo).getPropertyValue(property);
  });`;

const wanted = (want) => (typeof want === "function" ? want.text : String(want));
const matches = (want, got) => (typeof want === "function" ? want(got) : want instanceof RegExp ? want.test(got) : got === want);

/** The rows whose value in the page `driver` shows differs from the stated one, as readable lines (none when all match). */
export async function styleDifferences(driver, rows) {
  const got = await driver.executeScript(READ, rows.map(([, selector, pseudo, property]) => [selector, pseudo, property]));
  return rows.flatMap(([what, selector, pseudo, property, want], i) =>
    got[i] !== null && matches(want, got[i]) ? [] : [`${what} (${selector}${pseudo ?? ""}) ${property}: ${got[i] ?? "not drawn"}, stated ${wanted(want)}`],
  );
}
