import { describe, expect, it } from "vitest";
import { failureForUser, failureSentence } from "./failures";

describe("failures told to the user", () => {
  it.each([
    ["offline", "curl: (6) Could not resolve host: api.open-meteo.com", "Pas de connexion à Internet (ou serveur introuvable). Détail : curl: (6) Could not resolve host: api.open-meteo.com"],
    [
      "a self-signed certificate",
      "curl: (60) SSL certificate problem: self-signed certificate\nMore details here: https://curl.se/docs/sslcerts.html",
      "Certificat du serveur refusé : la connexion n'est pas sûre. Détail : curl: (60) SSL certificate problem: self-signed certificate\nMore details here: https://curl.se/docs/sslcerts.html",
    ],
    ["a code without its own sentence", "curl: (99) something", "Le téléchargement a échoué. Détail : curl: (99) something"],
    ["the missing environment", "environment variable not found", "Le dossier de ce réglage est introuvable sur ce système. Détail : environment variable not found"],
    ["a French text", "pas de réponse en 30 s", "pas de réponse en 30 s"],
    ["a text it does not know", "Is a directory (os error 21)", "Is a directory (os error 21)"],
  ])("%s", (_name, text, shown) => {
    expect(failureSentence(text)).toBe(shown);
  });

  it("reads a rejection's text first", () => {
    expect(failureForUser(new Error("curl: (7) Failed to connect"))).toBe("Le serveur ne répond pas : connexion impossible. Détail : curl: (7) Failed to connect");
  });
});
