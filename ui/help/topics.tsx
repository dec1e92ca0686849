// The help topics, in the order the help page lists them: what each says,
// the words the settings search finds it by, and the buttons that do the
// action for the user.

import {
  Bell,
  CalendarDays,
  Keyboard,
  LayoutDashboard,
  LayoutPanelTop,
  LifeBuoy,
  Monitor,
  Rocket,
  type LucideIcon,
} from "lucide-react";
import type { ReactNode } from "react";
import { comboInWords } from "../core/hotkeys";
import type { SettingsHelpActions, ShortcutsInForce } from "../core/settingsSlots";
import { Actions, Faq, Keys, List, Note, Steps, Sub, Table, Try } from "./blocks";

export interface HelpTopic {
  id: string;
  title: string;
  icon: LucideIcon;
  lead: string;
  /** Search words, never shown. */
  keywords: string;
  body: (actions: SettingsHelpActions) => ReactNode;
}

const replayTour = (a: SettingsHelpActions) => (
  <Actions>
    <Try onClick={a.tour}>Rejouer la visite guidée</Try>
  </Actions>
);

/** The troubleshooting questions and their answers, in the order shown, naming the shortcuts in force. */
export const troubleshooting = (keys: ShortcutsInForce): readonly (readonly [string, string])[] => {
  const hotkey = comboInWords(keys.hotkey);
  const deskHotkey = comboInWords(keys.deskHotkey);
  return [
  [
    "Je ne vois plus mes barres ni mes menus",
    "Fais un clic droit sur un compartiment, ou sur l'icône de Ombrelune dans la zone de notification de Windows (en bas à droite) : « Personnaliser… » et « Bandeau du haut » y sont toujours. Ctrl+J affiche aussi le bandeau.",
  ],
  [
    "Ombrelune a disparu de l'écran",
    `${hotkey ? `Appuie sur ${hotkey}, ou clique` : "Clique"} sur l'icône de Ombrelune dans la zone de notification. En mode bureau, ${
      deskHotkey ? `${deskHotkey} permet` : "« Mode bureau : activer / quitter » du menu de cette icône permet"
    } d'en sortir.`,
  ],
  [
    "Mes zones n'apparaissent pas",
    "Une zone n'est visible que sur un écran en mode transparent et en mode bureau. Active-les dans « Mode bureau et zones ».",
  ],
  [
    "Les icônes d'une zone réduite restent visibles",
    "Le masquage demande un fond d'écran fixe (pas un diaporama) et l'option « Masquer les icônes d'une zone quand je la réduis » activée, dans « Mode bureau et zones ». Le bouton « Refaire la photo du fond d'écran » du même écran dit si la photo a réussi et pourquoi sinon.",
  ],
  [
    "Une zone réduite n'a pas tout à fait la couleur de mon fond",
    "Active « Couleurs de Ombrelune identiques à celles du bureau Windows » dans « Mode bureau et zones », puis redémarre Ombrelune. Elle est utile surtout si ton écran a un profil de couleur calibré.",
  ],
  [
    "En mode transparent, je ne peux pas ajouter de compartiment",
    "Le clic droit sur le vide ouvre le menu de Windows. Fais un clic droit sur un compartiment (« + Nouveau compartiment… »), ou sur l'icône de Ombrelune dans la zone de notification de Windows.",
  ],
  [
    "Mes icônes ne bougent pas quand je range",
    "Désactive « Réorganisation automatique des icônes » : clic droit sur le bureau Windows, Affichage. Puis relance « Ranger tout le bureau maintenant ».",
  ],
  [
    "Je n'ai pas de notification d'agenda",
    "Choisis « Fenêtre au milieu de l'écran » ou « Les deux » dans « Rappels d'agenda », puis essaie le bouton de test. Vérifie aussi Paramètres Windows, Système, Notifications.",
  ],
  [
    "J'ai rangé mes icônes et je veux revenir en arrière",
    "Ouvre « Mode bureau et zones » puis « Annuler le rangement » : tout revient comme avant.",
  ],
  ];
};

/** The shortcuts table: the keys, then what they do; a global shortcut not in force reads "aucun". */
export const shortcuts = ({ hotkey, deskHotkey }: ShortcutsInForce): readonly (readonly [string, string])[] => [
  [comboInWords(hotkey) || "aucun", "Afficher / masquer Ombrelune (réglable)"],
  [comboInWords(deskHotkey) || "aucun", "Entrer / sortir du mode bureau (réglable)"],
  ["Ctrl+B", "Barre latérale"],
  ["Ctrl+J", "Bandeau du haut (aussi en mode transparent)"],
  ["Ctrl+Z / Ctrl+Y", "Annuler / rétablir"],
  ["Échap", "Vider la recherche, puis remettre Ombrelune au fond"],
  ["Maj + glisser", "Fusionner deux compartiments en onglets"],
  ["Ctrl + glisser une tuile", "La copier dans un autre groupe"],
  ["Clic droit", "Menu du fond, d'un compartiment, d'une tuile, d'un fichier"],
];

export const helpTopics: readonly HelpTopic[] = [
  {
    id: "premiers-pas",
    title: "Premiers pas",
    icon: Rocket,
    lead: "Ombrelune est un deuxième bureau : des tuiles (tes applications) rangées dans des compartiments que tu places où tu veux.",
    keywords: "commencer débuter bienvenue démarrer ajouter application glisser",
    body: (a) => (
      <>
        <Steps>
          <li>
            <b>Ajoute une application.</b> Glisse un programme, un fichier, un dossier ou un lien sur la fenêtre, ou utilise « Nouveau » en haut.
          </li>
          <li>
            <b>Crée un compartiment.</b> Fais un clic droit sur le fond, choisis « Nouveau compartiment… » puis ce qu'il doit contenir.
          </li>
          <li>
            <b>Place-le.</b> Attrape-le par son en-tête pour le déplacer, tire son coin en bas à droite pour changer sa taille.
          </li>
          <li>
            <b>Personnalise.</b> Clic droit, « Personnaliser… » : c'est cette fenêtre.
          </li>
        </Steps>
        {replayTour(a)}
      </>
    ),
  },
  {
    id: "tuile-compartiment",
    title: "Tuile ou compartiment ?",
    icon: LayoutDashboard,
    lead: "La tuile est l'objet que tu lances ; le compartiment est la boîte qui les range.",
    keywords: "tuile compartiment différence boîte raccourci",
    body: () => (
      <>
        <Table
          head={["", "Tuile", "Compartiment"]}
          rows={[
            ["C'est", "Un raccourci", "Une boîte"],
            ["Contient", "Une icône et un nom", "Des tuiles, ou un des contenus (agenda, notes, dossier…)"],
            [
              "On peut",
              "L'ouvrir, la mettre en favori",
              "Le déplacer, l'agrandir, le colorer, l'enrouler, le verrouiller, le fusionner en onglets, l'envoyer sur l'autre écran",
            ],
          ]}
        />
        <p>
          Par exemple : la tuile « Calculatrice » lance la calculatrice ; elle est rangée avec d'autres outils dans le compartiment
          « Outils ».
        </p>
      </>
    ),
  },
  {
    id: "organiser",
    title: "Organiser sa page",
    icon: LayoutDashboard,
    lead: "Tout se fait à la souris, sans mode spécial.",
    keywords: "déplacer redimensionner onglet fusionner verrouiller supprimer annuler disposition modèle",
    body: () => (
      <List>
        <li>
          <b>Déplacer, redimensionner :</b> attrape l'en-tête d'un compartiment pour le déplacer, son coin pour changer sa taille.
        </li>
        <li>
          <b>Réduire :</b> la flèche de l'en-tête enroule le compartiment ; elle le déroule aussi.
        </li>
        <li>
          <b>Onglets :</b> garde <Keys combo="Maj" /> enfoncée et lâche un compartiment sur un autre pour les réunir en onglets.
        </li>
        <li>
          <b>Verrouiller :</b> clic droit sur un compartiment, « Verrouiller » : il ne bouge plus par erreur.
        </li>
        <li>
          <b>Supprimer :</b> clic droit sur une tuile ou un compartiment, « Supprimer ».
        </li>
        <li>
          <b>Annuler / rétablir :</b> <Keys combo="Ctrl Z" /> défait la dernière action, <Keys combo="Ctrl Y" /> la refait.
        </li>
        <li>
          <b>Dispositions :</b> enregistre l'agencement de ta page pour y revenir plus tard, ou pars d'un des <b>modèles</b> tout prêts.
        </li>
        <li>
          <b>Règles automatiques :</b> pour changer de disposition selon l'heure ou l'application au premier plan, ouvre le bouton des
          dispositions du bandeau du haut, puis « Règles automatiques… ». Sur un écran transparent, <Keys combo="Ctrl J" /> affiche ce
          bandeau.
        </li>
      </List>
    ),
  },
  {
    id: "ecrans",
    title: "Plusieurs écrans",
    icon: Monitor,
    lead: "Chaque écran peut avoir sa propre page, classique ou transparente.",
    keywords: "écran moniteur deux écrans identifier transparent classique envoyer",
    body: (a) => (
      <>
        <Steps>
          <li>Choisis dans « Écrans » où Ombrelune s'affiche, et sur quels autres écrans il ouvre une page.</li>
          <li>Chaque écran garde sa propre disposition de compartiments.</li>
          <li>Pour passer un compartiment sur l'autre écran : clic droit dessus, puis l'envoi vers l'autre écran.</li>
          <li>Transparent ou classique se choisit écran par écran dans « Mode bureau et zones ».</li>
        </Steps>
        <Actions>
          <Try onClick={a.identify}>Identifier mes écrans</Try>
          <Try onClick={() => a.go("ecrans")}>Ouvrir « Écrans »</Try>
        </Actions>
      </>
    ),
  },
  {
    id: "zones",
    title: "Zones du bureau",
    icon: LayoutPanelTop,
    lead: "Une zone range les icônes de ton vrai bureau Windows par type, date ou nom. Ombrelune ne déplace que les icônes, jamais les fichiers.",
    keywords:
      "zone bureau transparent ranger icônes réorganisation automatique annuler rangement réduire masquer cacher fond d'écran couleur",
    body: (a) => (
      <>
        <Steps>
          <li>
            Passe en mode bureau (<Keys combo="Ctrl Alt D" />).
          </li>
          <li>Rends l'écran transparent dans « Mode bureau et zones », ou par le clic droit « Transparent sur cet écran ».</li>
          <li>Crée une zone et dis-lui quelles icônes elle reçoit.</li>
          <li>« Ranger tout le bureau maintenant » y place les icônes qui vont avec.</li>
          <li>Un souci ? « Annuler le rangement » remet chaque icône où elle était.</li>
        </Steps>
        <Sub>Réduire une zone pour masquer ses icônes</Sub>
        <Steps>
          <li>Clique sur la flèche de l'en-tête de la zone : elle s'enroule et ses icônes disparaissent.</li>
          <li>Un double clic sur la zone enroulée montre de nouveau les icônes.</li>
          <li>Une zone enroulée se déplace comme les autres.</li>
        </Steps>
        <Note>
          La première photo du fond d'écran fait clignoter les icônes une fois. Il faut un fond d'écran fixe et, sur un écran calibré,
          l'option « Couleurs de Ombrelune identiques à celles du bureau Windows ».
        </Note>
        <Note>
          La réorganisation automatique des icônes de Windows doit être désactivée. Les icônes du système ne bougent jamais, et les zones
          ne se voient que sur un écran transparent.
        </Note>
        <Actions>
          <Try onClick={a.newZone}>Créer une zone « Photos »</Try>
          <Try onClick={() => a.go("zones")}>Ouvrir « Mode bureau et zones »</Try>
        </Actions>
      </>
    ),
  },
  {
    id: "rappels",
    title: "Rappels d'agenda",
    icon: Bell,
    lead: "Ombrelune te prévient avant chaque événement de tes agendas, tant qu'il tourne (il reste dans la zone de notification quand tu fermes la fenêtre).",
    keywords: "rappel notification agenda alerte fenêtre prévenir plus tard google",
    body: (a) => (
      <>
        <List>
          <li>
            <b>Comment te prévenir :</b> une notification de Windows, une petite fenêtre au milieu de l'écran, ou les deux.
          </li>
          <li>
            <b>La petite fenêtre</b> reste jusqu'à ce que tu la fermes ; « Dans 5 min » ou « Dans 15 min » te la rappelle plus tard.
          </li>
          <li>
            <b>Ajouter un agenda :</b> dans un compartiment agenda, colle l'adresse de ton agenda en ligne.
          </li>
        </List>
        <Actions>
          <Try onClick={a.testRemind}>Envoyer un rappel de test</Try>
          <Try onClick={() => a.go("rappels")}>Ouvrir « Rappels d'agenda »</Try>
        </Actions>
      </>
    ),
  },
  {
    id: "agenda-google",
    title: "Brancher Google Agenda",
    icon: CalendarDays,
    lead: "Ombrelune lit ton agenda Google grâce à une adresse secrète : pas de compte à relier, pas de mot de passe.",
    keywords: "google agenda calendar ical ics adresse secrète lien brancher ajouter connecter",
    body: () => (
      <>
        <Steps>
          <li>Ouvre le site de Google Agenda sur un ordinateur (pas sur le téléphone).</li>
          <li>À côté de ton agenda, ouvre « Paramètres et partage ».</li>
          <li>
            Descends jusqu'à « Intégrer l'agenda » et copie l'« Adresse secrète au format iCal » : elle finit par « basic.ics ».
          </li>
          <li>Dans un compartiment agenda, colle-la dans « Ajouter cet agenda ».</li>
        </Steps>
        <List>
          <li>
            <b>Plusieurs agendas :</b> recommence pour chacun, ils s'affichent ensemble.
          </li>
          <li>
            <b>Agenda d'une autre personne :</b> il faut qu'elle te donne son adresse secrète, ou qu'elle partage son agenda avec toi.
          </li>
          <li>
            <b>Garde cette adresse pour toi :</b> qui la connaît peut lire ton agenda.
          </li>
          <li>
            <b>Délai :</b> un changement fait dans Google peut mettre un moment avant d'apparaître ici.
          </li>
        </List>
      </>
    ),
  },
  {
    id: "raccourcis",
    title: "Raccourcis et gestes",
    icon: Keyboard,
    lead: "Tout ce qu'on peut faire au clavier ou avec un geste.",
    keywords: "raccourci clavier ctrl touche geste maj échap",
    body: (a) => (
      <>
        <Table rows={shortcuts(a.keys).map(([keys, meaning]) => [<kbd className="key">{keys}</kbd>, meaning])} />
        <Actions>
          <Try onClick={() => a.go("raccourcis")}>Changer les raccourcis</Try>
        </Actions>
      </>
    ),
  },
  {
    id: "depannage",
    title: "Dépannage",
    icon: LifeBuoy,
    lead: "Les petits soucis les plus courants, avec la sortie.",
    keywords: "problème dépannage aide introuvable disparu bug notification icônes bougent barre cachée",
    body: (a) => (
      <>
        <Faq items={troubleshooting(a.keys)} />
        {replayTour(a)}
      </>
    ),
  },
];

export function helpTopicById(id: string | null | undefined): HelpTopic | undefined {
  return helpTopics.find((t) => t.id === id);
}
