export { TemplatePicker, TemplateModeChooser, TemplatePreview, type TemplatePickerProps } from "./TemplatePicker";
export { templateSettingsProps, useTemplates, type TemplateSettingsProps, type TemplatesApi } from "./useTemplates";
export { mergedCatalogue, TemplateCatalogue, type Template, type TemplateMode } from "./catalogue";
export { TemplateGallery, type GalleryControls, type TemplateGalleryProps } from "./TemplateGallery";
