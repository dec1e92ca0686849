// Quick notes: every edit reports the whole text upwards, nothing is kept here.

import "./widgets.css";

export interface NotesWidgetProps {
  value: string;
  onChange: (text: string) => void;
}

export function NotesWidget({ value, onChange }: NotesWidgetProps) {
  return (
    <div className="widget notes">
      <div className="wtitle">Notes rapides</div>
      <textarea value={value} placeholder="Écris ici…" aria-label="Notes rapides" onChange={(e) => onChange(e.target.value)} />
    </div>
  );
}
