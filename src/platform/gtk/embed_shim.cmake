# Turns page_shim.js into a C++ header holding it as one raw string literal.
# Called with -DIN=<page_shim.js> -DOUT=<header>.
file(READ ${IN} JS)
string(FIND "${JS}" ")OMBRELUNE_SHIM\"" CLASH)
if(NOT CLASH EQUAL -1)
  message(FATAL_ERROR "page_shim.js contains the raw string delimiter")
endif()
file(WRITE ${OUT}.tmp "// Generated from src/platform/gtk/page_shim.js by embed_shim.cmake; do not edit.\n#pragma once\nstatic const char PAGE_SHIM_SOURCE[] = R\"OMBRELUNE_SHIM(${JS})OMBRELUNE_SHIM\";\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
