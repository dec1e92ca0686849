// The program's help: the topics and their viewer, the help button of the
// settings pages, the welcome tour and the table of searchable settings.

export { helpTopics, helpTopicById, type HelpTopic } from "./topics";
export { tourSteps, type TourStep } from "./tour";
export { settingsSearchIndex } from "./searchIndex";
export { HelpButton } from "./HelpButton";
export { HelpViewer, type HelpViewerProps } from "./HelpViewer";
export { GuidedTour } from "./GuidedTour";
