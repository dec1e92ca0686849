// Typed access to the bridge object that the host injects into every page of
// the app scheme before any script runs. In a plain browser or under unit tests
// there is no host: every call then fails with "shell absent" (events are not
// delivered and marks are dropped), so a page can render without a host.

/** What the host's document-start script defines as `window.shell`. */
export interface HostShell {
  /** Runs a program command; rejects with the command's failure text. */
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Sends an event to every page of every window, this one included. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Calls `handler` for each delivery of `event`; resolves to the unlisten function. */
  listen(event: string, handler: (message: ShellEvent) => void): Promise<() => void>;
  /** Runs one of the shell's own operations (window, dialog, notification, ...). */
  op(area: string, op: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Records a start-up trace mark; does nothing unless the host traces. */
  mark?(what: string): void;
}

/** One delivery of an event, as the host hands it to listeners. */
export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

declare global {
  interface Window {
    shell?: HostShell;
  }
}

export const SHELL_ABSENT = "shell absent";

function host(): HostShell | undefined {
  return typeof window === "undefined" ? undefined : window.shell;
}

/** Turns whatever the host rejected with into the plain failure text. */
function failureText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

function absent<T>(): Promise<T> {
  return Promise.reject(SHELL_ABSENT);
}

/**
 * Calls a program command. The promise resolves with the command's JSON
 * result and rejects with its failure text, always a plain string.
 */
export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = host();
  if (!shell) return absent();
  return shell.invoke(name, args).then(
    (value) => value as T,
    (reason: unknown) => Promise.reject(failureText(reason)),
  );
}

/** Sends `event` with `payload` to every page, this one included. */
export function emit(event: string, payload?: unknown): Promise<void> {
  const shell = host();
  if (!shell) return absent();
  return shell.emit(event, payload ?? null).then(
    () => undefined,
    (reason: unknown) => Promise.reject(failureText(reason)),
  );
}

/**
 * Listens to `event`; the handler receives the payload only. Resolves to the
 * function that stops listening. Without a host nothing is ever delivered and
 * the unlisten function does nothing.
 */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const shell = host();
  if (!shell) return Promise.resolve(() => {});
  return shell.listen(event, (message) => handler(message.payload as T)).then(
    (unlisten) => unlisten,
    (reason: unknown) => Promise.reject(failureText(reason)),
  );
}

/** Runs one of the shell's own operations, `area`.`op`. */
export function shellOp<T = unknown>(area: string, op: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = host();
  if (!shell) return absent();
  return shell.op(area, op, args).then(
    (value) => value as T,
    (reason: unknown) => Promise.reject(failureText(reason)),
  );
}

/** Records a start-up trace mark (a no-op unless the host traces start-up). */
export function mark(what: string): void {
  try {
    host()?.mark?.(what);
  } catch {
    // A trace mark must never break the page.
  }
}
