// The help page: the topic cards, or one topic with its actions and the
// next topics to read.

import { ArrowLeft, ChevronRight } from "lucide-react";
import type { SettingsHelpActions } from "../core/settingsSlots";
import { helpTopicById, helpTopics } from "./topics";
import "./help.css";

export interface HelpViewerProps {
  topic: string | null;
  setTopic: (topic: string | null) => void;
  actions: SettingsHelpActions;
}

/** The first three topics of the list other than `id`. */
export function otherTopics(id: string) {
  return helpTopics.filter((t) => t.id !== id).slice(0, 3);
}

export function HelpViewer({ topic, setTopic, actions }: HelpViewerProps) {
  const shown = helpTopicById(topic);
  if (!shown) {
    return (
      <div className="h-home">
        <p className="s-hint">Choisis un sujet. Chaque page est courte et propose des boutons « Essayer » qui font l'action pour toi.</p>
        <div className="h-cards">
          {helpTopics.map((t) => {
            const Icon = t.icon;
            return (
              <button key={t.id} type="button" className="h-card" onClick={() => setTopic(t.id)}>
                <Icon size={20} aria-hidden="true" />
                <b>{t.title}</b>
                <small>{t.lead}</small>
              </button>
            );
          })}
        </div>
      </div>
    );
  }
  const Icon = shown.icon;
  return (
    <article className="h-article" aria-labelledby={`h-${shown.id}`}>
      <button type="button" className="h-back" onClick={() => setTopic(null)}>
        <ArrowLeft size={14} aria-hidden="true" /> Tout le mode d'emploi
      </button>
      <h4 id={`h-${shown.id}`}>
        <Icon size={20} aria-hidden="true" /> {shown.title}
      </h4>
      <p className="h-lead">{shown.lead}</p>
      {shown.body(actions)}
      <nav className="h-next" aria-label="Autres sujets">
        {otherTopics(shown.id).map((t) => (
          <button key={t.id} type="button" onClick={() => setTopic(t.id)}>
            {t.title} <ChevronRight size={14} aria-hidden="true" />
          </button>
        ))}
      </nav>
    </article>
  );
}
