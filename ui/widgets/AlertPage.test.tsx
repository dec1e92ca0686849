import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AlertPage } from "./AlertPage";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function params(values: Record<string, string>) {
  return new URLSearchParams(values);
}

async function settle() {
  await act(async () => {
    await new Promise((r) => setTimeout(r, 0));
  });
}

describe("AlertPage", () => {
  it("draws the card with its texts as text", () => {
    installFakeShell();
    const { container } = render(
      <AlertPage params={params({ title: "<b>Dentiste</b> & café ?", body: "Dans 10 min · 14:00 · Moi" })} />,
    );
    const card = screen.getByRole("alertdialog");
    expect(card.className).toBe("alertcard");
    expect(card.parentElement?.className).toBe("alertwrap");
    expect(container.querySelector(".alertkind")?.textContent).toBe("Rappel d'agenda");
    expect(container.querySelector(".alerttitle")?.textContent).toBe("<b>Dentiste</b> & café ?");
    expect(container.querySelector(".alerttitle b")).toBeNull();
    expect(screen.getByRole("alertdialog", { name: "<b>Dentiste</b> & café ?" })).toBe(card);
    expect(container.querySelector(".alertbody")?.textContent).toBe("Dans 10 min · 14:00 · Moi");
    expect([...container.querySelectorAll(".alertbtns button")].map((b) => [b.className, b.textContent])).toEqual([
      ["alertbtn", "Dans 5 min"],
      ["alertbtn", "Dans 15 min"],
      ["alertbtn main", "Fermer"],
    ]);
    expect(document.activeElement?.textContent).toBe("Fermer");
    const x = container.querySelector(".alertx") as HTMLElement;
    expect([x.getAttribute("aria-label"), x.getAttribute("title")]).toEqual(["Fermer", "Fermer"]);
  });

  it.each([
    [{ kind: "minuteur" }, "Minuteur"],
    [{}, "Rappel d'agenda"],
    [{ kind: "autre" }, "Rappel d'agenda"],
  ])("heads the card by its kind (%o)", (kind, heading) => {
    installFakeShell();
    const { container } = render(<AlertPage params={params({ title: "Minuteur terminé", body: "5 min écoulées", ...kind })} />);
    expect(container.querySelector(".alertkind")?.textContent).toBe(heading);
  });

  it("reads a missing title as Rappel and leaves out an empty body", () => {
    installFakeShell();
    const { container } = render(<AlertPage params={params({ body: "" })} />);
    expect(container.querySelector(".alerttitle")?.textContent).toBe("Rappel");
    expect(container.querySelector(".alertbody")).toBeNull();
  });

  it.each([
    ["Dans 5 min", 5],
    ["Dans 15 min", 15],
  ])("%s asks for a snooze, then closes the window", async (label, minutes) => {
    const fake = installFakeShell({ ops: { "window.close": null } });
    render(<AlertPage params={params({ title: "Minuteur", body: "Terminé" })} />);
    fireEvent.click(screen.getByText(label));
    await settle();
    expect(fake.emitted).toEqual([{ event: "snooze-alert", payload: { title: "Minuteur", body: "Terminé", minutes } }]);
    expect(fake.ops.map((o) => o.name)).toEqual(["window.close"]);
  });

  it.each([
    ["the Fermer button", () => fireEvent.click(screen.getByText("Fermer"))],
    ["the close cross", () => fireEvent.click(screen.getByTitle("Fermer"))],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
  ])("closes without snoozing on %s", async (_label, act_) => {
    const fake = installFakeShell({ ops: { "window.close": null } });
    render(<AlertPage params={params({ title: "T" })} />);
    act_();
    await settle();
    expect(fake.emitted).toEqual([]);
    expect(fake.ops.map((o) => o.name)).toEqual(["window.close"]);
  });

  it("still closes when sending the snooze fails", async () => {
    const fake = installFakeShell({ ops: { "window.close": null } });
    fake.shell.emit = () => Promise.reject("opération non autorisée : event.emit");
    render(<AlertPage params={params({ title: "T" })} />);
    fireEvent.click(screen.getByText("Dans 5 min"));
    await settle();
    expect(fake.ops.map((o) => o.name)).toEqual(["window.close"]);
  });

  it("a gathered card counts and names the alerts after its own, and snoozes each of them", async () => {
    const fake = installFakeShell({ ops: { "window.close": null } });
    const list = JSON.stringify([
      ["Deux", "b2"],
      ["<i>Trois</i>", "b3"],
      [1, "pas un titre"],
    ]);
    const { container } = render(<AlertPage params={params({ title: "Un", body: "b1", more: "9", list })} />);
    expect(container.querySelector(".alerttitle")?.textContent).toBe("Un");
    expect(container.querySelector(".alertmorecount")?.textContent).toBe("Et 9 autres rappels");
    expect([...container.querySelectorAll(".alertmorelist li")].map((li) => li.textContent)).toEqual(["Deux", "<i>Trois</i>", "… et 7 de plus"]);
    fireEvent.click(screen.getByText("Dans 15 min"));
    await settle();
    expect(fake.emitted.map((e) => e.payload)).toEqual([
      { title: "Un", body: "b1", minutes: 15 },
      { title: "Deux", body: "b2", minutes: 15 },
      { title: "<i>Trois</i>", body: "b3", minutes: 15 },
    ]);
  });

  it.each([
    [{ more: "1", list: "[]" }, "Et 1 autre rappel"],
    [{ more: "-3", list: "[[" }, null],
    [{ list: '[["x","y"]]' }, null],
  ])("reads %o as its count line %s", (values, line) => {
    installFakeShell();
    const { container } = render(<AlertPage params={params({ title: "t", ...values })} />);
    expect(container.querySelector(".alertmorecount")?.textContent ?? null).toBe(line);
  });
});
