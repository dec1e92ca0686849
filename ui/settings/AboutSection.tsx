// The body of the settings page "À propos et mises à jour": the product and
// its version, the automatic check's switch, a check on demand, the install
// of a version found (then the restart), the licence and the notices.

import { Download, ExternalLink, RefreshCw } from "lucide-react";
import { useEffect, useState, type ComponentType } from "react";
import { shellOp } from "../core/shell";
import { LIBRARY_NOTICES, LICENCE_TEXT, RIGHTS_NOTICE } from "./aboutTexts";
import { SettingField } from "./SettingField";
import {
  DOWNLOAD_PAGE,
  checkForUpdate,
  detailedUpdateErrorText,
  downloadAndInstall,
  meansNoServerConfigured,
  NO_SERVER,
  offersDownloadPage,
  updateErrorText,
  type FoundUpdate,
} from "./updates";

/** The on/off switch the settings pages share (the editors' one). */
export type SwitchControl = ComponentType<{ label: string; checked: boolean; onChange: (checked: boolean) => void }>;

export interface AboutSectionProps {
  /** `autoUpdate`: the automatic check at start. */
  auto: boolean;
  onAuto: (on: boolean) => void;
  Switch: SwitchControl;
}

type Status = "idle" | "checking" | "found" | "none" | "noserver" | "installing" | "error";

export function AboutSection({ auto, onAuto, Switch }: AboutSectionProps) {
  const [version, setVersion] = useState("");
  const [status, setStatus] = useState<Status>("idle");
  const [found, setFound] = useState<FoundUpdate | null>(null);
  const [message, setMessage] = useState("");
  const [offerDownload, setOfferDownload] = useState(false);

  useEffect(() => {
    let live = true;
    shellOp<string>("app", "version").then(
      (v) => {
        if (live && typeof v === "string") setVersion(v);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  const check = async () => {
    setStatus("checking");
    setMessage("");
    // A flag left by an earlier failed check would offer the page after a later install failure.
    setOfferDownload(false);
    try {
      const update = await checkForUpdate();
      setFound(update);
      setStatus(update ? "found" : "none");
    } catch (error) {
      // No server named by this build: said as a state, in the hint's colour.
      if (meansNoServerConfigured(error)) {
        setStatus("noserver");
        return;
      }
      setMessage(detailedUpdateErrorText(error));
      setOfferDownload(offersDownloadPage(error));
      setStatus("error");
    }
  };

  const install = async () => {
    if (!found) return;
    setStatus("installing");
    try {
      await downloadAndInstall(found.version);
      await shellOp("process", "restart");
    } catch (error) {
      setMessage(updateErrorText(error));
      setStatus("error");
    }
  };

  const openDownloadPage = () => {
    if (!DOWNLOAD_PAGE.startsWith("https://")) return;
    shellOp("opener", "open_url", { url: DOWNLOAD_PAGE }).catch(() => {});
  };

  const busy = status === "checking" || status === "installing";
  return (
    <>
      <div className="ab-card">
        <div className="ab-name">Ombrelune</div>
        <div className="ab-ver">Version {version || "…"} (bêta)</div>
        <p className="s-hint">{RIGHTS_NOTICE}</p>
      </div>
      <SettingField label="Mises à jour">
        <Switch label="Chercher les mises à jour toutes seules (au démarrage)" checked={auto} onChange={onAuto} />
        <div className="s-row zbtns">
          <button type="button" disabled={busy} onClick={() => void check()}>
            <RefreshCw size={15} aria-hidden="true" />
            {status === "checking" ? "Recherche…" : "Chercher une mise à jour"}
          </button>
          {status === "found" && found && (
            <button type="button" className="on" onClick={() => void install()}>
              <Download size={15} aria-hidden="true" />
              {`Installer la version ${found.version} et redémarrer`}
            </button>
          )}
        </div>
        {status === "none" && <p className="s-hint">Tu as la dernière version.</p>}
        {status === "noserver" && <p className="s-hint">{NO_SERVER}</p>}
        {status === "found" && found?.body && <p className="s-hint">{`Nouveautés : ${found.body}`}</p>}
        {status === "installing" && <p className="s-hint">Téléchargement et installation… Ombrelune va redémarrer.</p>}
        {status === "error" && (
          <>
            <p className="s-hint s-error">{message}</p>
            {offerDownload && (
              <button type="button" onClick={openDownloadPage}>
                <ExternalLink size={15} aria-hidden="true" />
                Télécharger la dernière version sur le site
              </button>
            )}
          </>
        )}
      </SettingField>
      <details className="s-adv">
        <summary>Licence d'utilisation</summary>
        <pre className="ab-pre">{LICENCE_TEXT}</pre>
      </details>
      <details className="s-adv">
        <summary>Bibliothèques libres utilisées</summary>
        <pre className="ab-pre">{LIBRARY_NOTICES}</pre>
      </details>
    </>
  );
}
