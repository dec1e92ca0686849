// Keeps a failing compartment body from taking the whole board down: the
// body that throws while drawing is replaced by a short notice with a retry.

import { Component, type ErrorInfo, type ReactNode } from "react";

interface State {
  failed: boolean;
}

export class PanelErrorBoundary extends Component<{ children?: ReactNode }, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    console.error("Compartiment en erreur :", error);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="widget">
        <p className="s-hint s-error">Ce compartiment a rencontré une erreur.</p>
        <button type="button" className="s-btn" onClick={() => this.setState({ failed: false })}>
          Réessayer
        </button>
      </div>
    );
  }
}
