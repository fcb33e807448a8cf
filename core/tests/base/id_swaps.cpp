// Calls that pass one identifier where another belongs, one per definition;
// this folder's CMakeLists.txt compiles each and expects the compiler's
// refusal. Without a definition the right calls compile, so the refusals
// come from the swap alone.
#include "client/endpoints.hpp"
#include "session/document_session.hpp"

#include <string>

namespace inkwarden {

void calls(const client::ApiClient& client, const ids::DocumentId& document, const ids::DeviceId& device,
           const ids::SessionId& session) {
#if defined(FETCH_WITH_DEVICE_AND_SESSION_SWAPPED)
    (void)client::fetch_page(client, document, 3, session, device, 1.0f, true);
#elif defined(SEEK_IN_THE_ORDER_OF_FETCH)
    (void)client::seek_page(client, document, 3, device, session);
#elif defined(SEEK_WITH_DOCUMENT_FOR_DEVICE)
    (void)client::seek_page(client, device, document, 3, session);
#elif defined(FETCH_WITH_A_BARE_STRING)
    (void)client::fetch_page(client, document, 3, std::string("device-7"), session, 1.0f, true);
#elif defined(SESSION_MADE_WITH_DEVICE_AND_SESSION_SWAPPED)
    (void)session::make_session(document, session, device, 10, 2);
#else
    (void)client::fetch_page(client, document, 3, device, session, 1.0f, true);
    (void)client::seek_page(client, document, device, 3, session);
    (void)session::make_session(document, device, session, 10, 2);
#endif
}

} // namespace inkwarden
