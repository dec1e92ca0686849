// The actions compartment: a grid of buttons, each starting one fixed system
// program through the host; the ones that cannot be undone ask first.

import { Activity, Camera, Lock, Monitor, Moon, Settings, Trash2, Volume2, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { command, errorText } from "../core/commands";
import { confirmBox } from "../core/dialogs";
import { shownActions, type QuickAction } from "./quickActions";
import "./services.css";

const ICONS: Record<QuickAction["icon"], LucideIcon> = {
  lock: Lock,
  moon: Moon,
  camera: Camera,
  "volume-2": Volume2,
  trash: Trash2,
  monitor: Monitor,
  activity: Activity,
  settings: Settings,
};

export function QuickActionsWidget({ shown }: { shown?: unknown }) {
  const [error, setError] = useState<string | null>(null);
  const actions = shownActions(shown);

  const run = async (action: QuickAction) => {
    if (action.confirm !== undefined && !(await confirmBox(action.confirm))) return;
    try {
      await command("quick_action", { action: action.id });
      setError(null);
    } catch (reason) {
      setError(errorText(reason));
    }
  };

  return (
    <div className="widget qa">
      {/* Above the buttons: below them it was out of sight until the compartment was scrolled. */}
      {error !== null && (
        <div className="s-hint s-error" role="alert">
          {error}
        </div>
      )}
      {actions.length === 0 ? (
        <div className="s-hint">Aucune action choisie : « Modifier le compartiment ».</div>
      ) : (
        <div className="qa-grid">
          {actions.map((action) => {
            const Icon = ICONS[action.icon];
            return (
              <button key={action.id} type="button" className="qa-btn" title={action.label} onClick={() => void run(action)}>
                <Icon size={20} />
                <span>{action.label}</span>
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
