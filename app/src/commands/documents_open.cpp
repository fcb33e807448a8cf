// Opening a document: the server turns it into a page session for this
// device, which becomes the one open document.
#include "commands/bodies.hpp"
#include "commands/document_id.hpp"
#include "commands/server_client.hpp"

#include "base/try.hpp"
#include "client/endpoints.hpp"
#include "client/records.hpp"
#include "commands/app_state.hpp"
#include "session/document_session.hpp"

#include <string_view>
#include <utility>
#include <variant>

namespace inkwarden::commands {
namespace {

constexpr const char* not_a_document_text = "Not a valid document";
constexpr const char* not_registered_text = "This device is not registered yet: sign in again";
constexpr const char* file_delivery_text = "This document uses file delivery, which this viewer does not support yet";

} // namespace

Result<client::PagesSession> open_pdf(Context& context, const OpenPdfArguments& args) {
    const auto& pdf_id = args.pdf_id;
    // Both checks come before the lock and change nothing, so a bad call
    // leaves an open document working.
    if (!is_hyphenated_uuid(pdf_id.text())) return failure(not_a_document_text);
    auto stored_device = context.services.device.load_settings().device_id;
    if (!stored_device) return failure(not_registered_text);
    ids::DeviceId device_id{std::move(*stored_device)};
    // Read before the lock: reading the token may wait on the keyring's
    // unlock prompt, and nothing may wait on a prompt holding the lock.
    auto signed_in = signed_in_client(context);

    // Held across the request, so page fetches and a second open queue
    // behind this one and then see its outcome.
    auto inner = context.state.inner.lock();
    // The earlier document ends here whatever happens next.
    inner->session.reset();
    const auto client = TRY(std::move(signed_in));
    auto opened = client::open_document(client, pdf_id, device_id, send_options(context));
    if (!opened) return failure(document_request_error(opened.error()));
    auto* pages = std::get_if<client::PagesSession>(&*opened);
    if (!pages) return failure(file_delivery_text);

    // Later requests name the document as the server did, not as asked.
    inner->session = session::make_session(ids::DocumentId{pages->id}, std::move(device_id),
                                           ids::SessionId{pages->session_id}, pages->page_count, pages->window);
    return std::move(*pages);
}

} // namespace inkwarden::commands
