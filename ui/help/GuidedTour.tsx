// The welcome tour: four cards over the settings window, closed by its
// buttons or by a click beside the card.

import { useEffect, useRef, useState } from "react";
import { useModalFocus } from "../core/modalFocus";
import { tourSteps } from "./tour";
import "./help.css";

export function GuidedTour({ onClose }: { onClose: () => void }) {
  const [step, setStep] = useState(0);
  const next = useRef<HTMLButtonElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const last = step === tourSteps.length - 1;
  const { icon: Icon, title, text } = tourSteps[step];

  // The focus follows the way on: « Suivant », and on the last step « Fermer »
  // (the button that had it is gone).
  useEffect(() => {
    (next.current ?? close.current)?.focus();
  }, [step]);
  const box = useRef<HTMLDivElement>(null);
  useModalFocus(box);

  return (
    <div
      ref={box}
      className="tour"
      role="dialog"
      aria-modal="true"
      aria-label="Visite guidée"
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="tour-card">
        <div className="tour-ico">
          <Icon size={28} aria-hidden="true" />
        </div>
        <h3>{title}</h3>
        <p>{text}</p>
        <div className="tour-dots" aria-hidden="true">
          {tourSteps.map((_, i) => (
            <span key={i} className={i === step ? "on" : undefined} />
          ))}
        </div>
        {/* Each button keeps its place from step to step: the way on stays
            at the right end, « Fermer » on the last step, so that a user
            clicking through never lands on « Précédent ». */}
        <div className="tour-btns">
          {!last && (
            <button type="button" onClick={onClose}>
              Passer la visite
            </button>
          )}
          <span className="tour-gap" />
          {step > 0 && (
            <button type="button" onClick={() => setStep(step - 1)}>
              Précédent
            </button>
          )}
          {last ? (
            <button type="button" className="on" ref={close} onClick={onClose}>
              Fermer
            </button>
          ) : (
            <button type="button" className="on" ref={next} onClick={() => setStep(step + 1)}>
              Suivant
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
