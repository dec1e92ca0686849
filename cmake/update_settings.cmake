# The update settings of a deployment: the HTTPS address of the update
# manifest, the Base64 of the update-signature public-key file and the
# download page. Both the host build and the Windows cross build read them
# from here; the default key is a development key whose secret half was
# discarded.
set(OMBRELUNE_UPDATE_ENDPOINT "https://updates.ombrelune.invalid/nusk/latest.json" CACHE STRING "HTTPS address of the update manifest (path /nusk/latest.json)")
set(OMBRELUNE_UPDATE_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNEJCQzhEODU5MkQyMUQwNApSV1FFSGRLU2hZMjhTd1BZZmlyZ3owYVNYVHF1UG9abGkrMjZZVFlTSTRBTlpXMkxnMEVtYmZFSwo=" CACHE STRING "Base64 of the update-signature public-key file (development key by default)")
# The maker's download page, offered by the about page when the update server
# cannot be reached; the page build receives it.
set(OMBRELUNE_DOWNLOAD_PAGE "https://ombrelune.invalid/telecharger" CACHE STRING "HTTPS address of the download page")
if(NOT OMBRELUNE_DOWNLOAD_PAGE MATCHES "^https://")
  message(FATAL_ERROR "OMBRELUNE_DOWNLOAD_PAGE must be an https:// address")
endif()
set(OMBRELUNE_UPDATE_DEFINITIONS
  "OMBRELUNE_UPDATE_ENDPOINT=\"${OMBRELUNE_UPDATE_ENDPOINT}\";OMBRELUNE_UPDATE_PUBKEY=\"${OMBRELUNE_UPDATE_PUBKEY}\"")
