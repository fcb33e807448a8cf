// The server's identifiers of a document, a device and a page session, each
// a type of its own: a call that passes a device where a session belongs, or
// a bare string where either belongs, does not compile.
#pragma once

#include <string>
#include <utility>

namespace inkwarden::ids {

template <typename Tag>
class Id {
public:
    Id() = default;
    explicit Id(std::string text) : text_(std::move(text)) {}

    // The identifier as the server wrote it, for a request's path, query or body.
    const std::string& text() const { return text_; }

    bool operator==(const Id&) const = default;

private:
    std::string text_;
};

using DocumentId = Id<struct DocumentIdTag>;
using DeviceId = Id<struct DeviceIdTag>;
using SessionId = Id<struct SessionIdTag>;

} // namespace inkwarden::ids
