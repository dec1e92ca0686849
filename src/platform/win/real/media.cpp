// The media session in the Windows build. The global media transport
// controls are reached through the Windows Runtime, which this build does not
// bind yet: the session manager cannot be requested, so media_info and
// media_control answer the failure text below and the music compartment says
// that nothing plays.
#include "../media.h"

namespace win {

void media_init_apartment() {}

AsyncPtr<std::shared_ptr<MediaSessionManager>> request_media_session_manager() {
    return ended(Fallible<std::shared_ptr<MediaSessionManager>>::failed(
        "la session multimédia de Windows n'est pas encore prise en charge"));
}

}  // namespace win
