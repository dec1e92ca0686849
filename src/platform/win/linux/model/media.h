// The media session of the Linux backend.
//
// On a plain run the session manager is the desktop's: the MPRIS media
// players on the session bus (mpris.h). A fixture's "media" section, or
// media_load below, puts a model in its place:
//
//   "media": {
//     "sessions": [{                         // the first is the current one; [] for none
//       "app": "Spotify.exe", "status": 4,
//       "tracks": [{"title": "...", "artist": "...", "album": "...",
//                   "cover": {"data": "<Base64>", "content_type": "image/png", "size": N} | null}],
//       "track": 0,                          // next/prev move along the tracks, toggle flips 4 and 5
//       "timeline": {"start": 0, "end": 0, "position": 0} | null,    // ticks; null: all 0
//       "can_prev": true | false | "fail", "can_next": ...,
//       "fail": {"properties" | "app" | "timeline" | "playback" | "control": "failure text"}
//     }],
//     "fail": {"manager": "failure text"},
//     "complete": "now" | "later" | "never" | {"manager" | "properties" | "control" |
//                  "cover_open" | "cover_load": "now" | "later" | "never"}
//   }
//
// "later" completes the operation 20 ms after it was started, on another
// thread; "never" leaves it started. A cover's "size" is the size the stream
// declares (its bytes' count when absent).
#pragma once

#include "../../../../base/json.h"
#include "../../media.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win::on_linux {

// Replaces the model (null: back to the desktop's players). Throws
// std::runtime_error on an ill-formed section.
void media_load(const json& section);

// The desktop's own media session manager, used while no model is loaded:
// the Linux backend attaches the MPRIS players (mpris.h); nothing attached,
// the manager sees no session.
using DesktopMediaSource = std::function<std::shared_ptr<MediaSessionManager>()>;
void attach_desktop_media(DesktopMediaSource source);

// What the model saw: the covers opened for reading and the controls received.
struct MediaRecord {
    int cover_reads = 0;
    std::vector<std::string> controls;
};
MediaRecord media_record();

}  // namespace win::on_linux
