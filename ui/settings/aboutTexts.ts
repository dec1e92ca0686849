// The texts of the "À propos et mises à jour" page: the rights notice, the
// licence and the notices of the libraries and data the program uses.

export const RIGHTS_NOTICE = "© 2026 ostrel-qen. Tous droits réservés.";

export const LICENCE_TEXT = `Licence d'utilisation d'Ombrelune

1. Ombrelune est fourni gratuitement pour un usage personnel ou professionnel, sur autant d'ordinateurs que tu le souhaites.
2. Tu peux copier le programme tel quel et le donner autour de toi, sans le vendre et sans le modifier.
3. Il est interdit de désassembler, de modifier ou de redistribuer une version modifiée du programme.
4. Ombrelune est fourni « tel quel », sans garantie d'aucune sorte. ostrel-qen ne répond pas des dommages directs ou indirects liés à son utilisation.
5. Tes données (tableau, réglages, sauvegardes) restent sur ton ordinateur ; le programme ne les envoie nulle part. Il ne joint le réseau que pour ce que tu lui demandes : mises à jour, météo, agendas, icônes de sites.
6. Cette licence prend fin si tu n'en respectes pas les termes ; tu dois alors effacer le programme.`;

export const LIBRARY_NOTICES = `Ombrelune s'appuie sur ces bibliothèques et données libres ; merci à leurs auteurs.

React et React DOM — licence MIT, © Meta Platforms, Inc. et ses affiliés.
Lucide (icônes) — licence ISC, © Lucide Contributors ; parties sous licence MIT, © Cole Bemis.
ical.js — licence MPL 2.0, © Mozilla et les contributeurs d'ical.js.
DM Sans (police) — SIL Open Font License 1.1, © The DM Sans Project Authors.
nlohmann/json — licence MIT, © Niels Lohmann.
Asio — Boost Software License 1.0, © Christopher M. Kohlhoff.
libsodium — licence ISC, © Frank Denis.
libcurl — licence curl (de type MIT), © Daniel Stenberg et les contributeurs.
libjpeg-turbo — licences IJG et BSD modifiée, © les auteurs de libjpeg-turbo.
GTK, GLib et WebKitGTK — licence LGPL 2.1 ou ultérieure, © leurs auteurs.
Noto Color Emoji (police du système) — SIL Open Font License 1.1, © Google LLC.

Les textes complets de ces licences accompagnent chaque bibliothèque.`;
