// The building blocks of the help topics' bodies: numbered steps, bullet
// lists, tables (a row's first cell heads it when there are three), notes, sub-headings, collapsible questions, key
// caps and the row of "Essayer" buttons that do what the topic describes.

import { Lightbulb } from "lucide-react";
import type { ReactNode } from "react";

export function Steps({ children }: { children: ReactNode }) {
  return <ol className="h-steps">{children}</ol>;
}

export function List({ children }: { children: ReactNode }) {
  return <ul className="h-list">{children}</ul>;
}

/** A two-column table: the header row, then one row per pair. */
export function Table({ head, rows }: { head?: readonly ReactNode[]; rows: readonly (readonly ReactNode[])[] }) {
  return (
    <table className="h-table">
      {head && (
        <thead>
          <tr>
            {head.map((h, i) => (
              <th key={i}>{h}</th>
            ))}
          </tr>
        </thead>
      )}
      <tbody>
        {rows.map((row, i) => (
          <tr key={i}>
            {row.map((cell, j) => (j === 0 && row.length > 2 ? <th key={j}>{cell}</th> : <td key={j}>{cell}</td>))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function Note({ children }: { children: ReactNode }) {
  return (
    <p className="h-note">
      <Lightbulb size={16} aria-hidden="true" /> <span>{children}</span>
    </p>
  );
}

export function Sub({ children }: { children: ReactNode }) {
  return <h5 className="h-sub">{children}</h5>;
}

/** Questions that open on a click: the question as the summary, the answer below. */
export function Faq({ items }: { items: readonly (readonly [string, string])[] }) {
  return (
    <div className="h-faq">
      {items.map(([question, answer]) => (
        <details key={question}>
          <summary>{question}</summary>
          <p>{answer}</p>
        </details>
      ))}
    </div>
  );
}

/** Key caps for a combination written with spaces between the keys ("Ctrl Z"). */
export function Keys({ combo }: { combo: string }) {
  return (
    <>
      {combo.split(" ").map((k, i) => (
        <kbd key={i} className="key">
          {k}
        </kbd>
      ))}
    </>
  );
}

export function Actions({ children }: { children: ReactNode }) {
  return <div className="h-actions">{children}</div>;
}

export function Try({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className="h-try" onClick={onClick}>
      {children}
    </button>
  );
}
