// A failure as the user reads it: tools and the system answer in English
// ("curl: (6) Could not resolve host: …", "environment variable not found");
// those known are told as a French sentence the user can act on, their own
// text kept after it as a detail. A text already written for the user (French
// or unknown) is left as it is.

import { errorText } from "./commands";

/** What each exit code of the download tool means for the user. */
const downloadFailures: ReadonlyArray<[readonly number[], string]> = [
  [[5, 6], "Pas de connexion à Internet (ou serveur introuvable)"],
  [[7], "Le serveur ne répond pas : connexion impossible"],
  [[28], "Le serveur met trop de temps à répondre"],
  [[51, 58, 60, 77, 83, 90, 91], "Certificat du serveur refusé : la connexion n'est pas sûre"],
  [[35], "Connexion sécurisée impossible avec le serveur"],
  [[22], "Le serveur a refusé la demande (adresse erronée ou accès refusé)"],
  [[1], "Adresse refusée : seules les adresses https:// sont suivies"],
  [[3], "Adresse mal écrite"],
  [[47], "Le serveur renvoie d'adresse en adresse sans fin"],
  [[52, 55, 56, 92], "La connexion avec le serveur a été coupée"],
];

/** The French sentence, then the tool's or the system's own text as a detail. */
export function failureSentence(text: string): string {
  const trimmed = text.trim();
  const download = /^curl: \((\d+)\)/.exec(trimmed);
  if (download) {
    const code = Number(download[1]);
    const known = downloadFailures.find(([codes]) => codes.includes(code));
    return withDetail(known?.[1] ?? "Le téléchargement a échoué", trimmed);
  }
  if (trimmed === "environment variable not found") return withDetail("Le dossier de ce réglage est introuvable sur ce système", trimmed);
  return text;
}

function withDetail(sentence: string, detail: string): string {
  return `${sentence}. Détail : ${detail}`;
}

/** `errorText` of a rejection, told as `failureSentence` does. */
export const failureForUser = (reason: unknown): string => failureSentence(errorText(reason));
