export * from "./geometry";
export * from "./ops";
export * from "./tabs";
export * from "./undo";
export * from "./document";
export * from "./cover";
