// The desktop's media players as the system's media session: the MPRIS
// players on the session bus, read and driven with GDBus.
//
// The current session is the first player (in bus-name order) that is
// Playing, else the first Paused, else the first. Its Metadata gives the
// title, the artist (a list joined with ", ") and the album; the application
// id is the player's DesktopEntry, else its Identity, else its bus name after
// "org.mpris.MediaPlayer2."; times are microseconds, given as ticks (× 10)
// from 0 to mpris:length; Playing is status 4; CanGoPrevious and CanGoNext are
// the control flags. A cover is offered only from a file:// art address
// naming a regular file of at most 8,000,000 bytes whose first bytes sniff as
// an image; other addresses (http, https…) give none. Every operation
// completes at once: each bus call waits at most MPRIS_CALL_TIMEOUT_MS.
#pragma once

#include "../media.h"

#include <memory>

namespace win::on_linux {

constexpr int MPRIS_CALL_TIMEOUT_MS = 2000;

// The manager over the session bus; one that sees no session when the bus
// cannot be reached.
std::shared_ptr<MediaSessionManager> mpris_session_manager();

}  // namespace win::on_linux
