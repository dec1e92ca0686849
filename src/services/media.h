// Now playing: the system's current media session read and controlled on the
// blocking pool. Every wait on the session is bounded (MEDIA_WAIT), so a
// player that never answers cannot park a pool thread or keep the cover
// cache locked.
#pragma once

#include "../base/command_result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace commands {

constexpr std::chrono::seconds MEDIA_WAIT{5};
constexpr std::uint64_t MEDIA_COVER_MAX_BYTES = 8'000'000;
inline constexpr const char* MEDIA_NOT_ANSWERING = "le lecteur multimédia ne répond pas";

// The current session as a MediaInfo record, or null without a session.
CommandResult media_info();
// "next", "prev" or "toggle" on the current session; null in every case but a failure.
CommandResult media_control(const std::string& action);

// The work of the two commands, on the calling thread.
CommandResult read_media_session();
CommandResult control_media_session(const std::string& action);

// The content type a cover is answered with: a plain type/subtype (letters,
// digits and ".+-" on each side of one "/") as given, anything else "image/jpeg".
std::string cover_content_type(const std::string& given);

// Empties the cover cache (tests).
void media_reset_for_tests();
// Whether the cover cache's lock is free now (tests).
bool media_cover_cache_free();

}  // namespace commands
