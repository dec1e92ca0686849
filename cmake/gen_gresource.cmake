# Writes the GResource description of every file the interface build produced,
# served under the prefix /app (index.html at /app/index.html).
file(GLOB_RECURSE FILES RELATIVE ${UI_OUT} ${UI_OUT}/*)
list(SORT FILES)
set(BODY "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/app\">\n")
foreach(F ${FILES})
  if(F MATCHES "\\.(woff2|jpg|jpeg|png)$")
    string(APPEND BODY "    <file>${F}</file>\n")
  else()
    string(APPEND BODY "    <file compressed=\"true\">${F}</file>\n")
  endif()
endforeach()
string(APPEND BODY "  </gresource>\n</gresources>\n")
file(WRITE ${XML} "${BODY}")
