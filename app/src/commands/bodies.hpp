// The command bodies, one function per command: each takes the record of its
// named arguments (none for most) and gives back its answer or the failure
// text the page receives. A command is its body, its argument record with
// that record's member list, and its line in dispatcher.cpp's table.
#pragma once

#include "commands/dispatcher.hpp"

#include "base/ids.hpp"
#include "base/wipe.hpp"
#include "client/records.hpp"
#include "json/record.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace inkwarden::commands {

// A body's answer, or the failure text the page receives as it is.
template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

// The answer JSON null.
struct Null {};
// No answer ever arrives: the process ends.
struct Never {};
// A page image's bytes, handed over raw.
using PageBytes = wipe::Bytes;

// The records of named arguments, each with its member list: the argument's
// name as the page writes it, and its field.
struct NoArguments {};
struct LoginArguments {
    std::string email;
    std::string password;
};
struct LibraryArguments {
    std::uint32_t page = 0;
};
struct OpenPdfArguments {
    ids::DocumentId pdf_id;
};
struct GetPageArguments {
    std::uint32_t page = 0;
    bool focus = false;
    float scale = 1.0f;
};
struct SeekArguments {
    std::uint32_t page = 0;
};

} // namespace inkwarden::commands

namespace inkwarden::json {

// The contract's names of the answers that carry no record.
template <>
inline constexpr std::string_view name_of<commands::Null> = "null";
template <>
inline constexpr std::string_view name_of<commands::Never> = "never";
template <>
inline constexpr std::string_view name_of<commands::PageBytes> = "bytes";

template <>
inline constexpr auto members_of<commands::NoArguments> = std::tuple{};
template <>
inline constexpr auto members_of<commands::LoginArguments> = std::tuple{
    member("email", &commands::LoginArguments::email),
    member("password", &commands::LoginArguments::password),
};
template <>
inline constexpr auto members_of<commands::LibraryArguments> = std::tuple{
    member("page", &commands::LibraryArguments::page),
};
template <>
inline constexpr auto members_of<commands::OpenPdfArguments> = std::tuple{
    member("pdfId", &commands::OpenPdfArguments::pdf_id),
};
template <>
inline constexpr auto members_of<commands::GetPageArguments> = std::tuple{
    member("page", &commands::GetPageArguments::page),
    member("focus", &commands::GetPageArguments::focus),
    member("scale", &commands::GetPageArguments::scale),
};
template <>
inline constexpr auto members_of<commands::SeekArguments> = std::tuple{
    member("page", &commands::SeekArguments::page),
};

} // namespace inkwarden::json

namespace inkwarden::commands {

// Shell commands (main thread).
Result<std::optional<std::string>> get_server(Context& context);
Result<Never> restart_app(Context& context);

// Sign-in and links.
Result<Null> start_browser_login(Context& context);
Result<std::optional<client::SessionUser>> take_pending_auth(Context& context);
Result<std::optional<std::string>> take_pending_link(Context& context);

// Account.
Result<client::SessionUser> login(Context& context, const LoginArguments& args);
Result<Null> logout(Context& context);
Result<std::optional<client::SessionUser>> me(Context& context);

// Documents.
Result<client::LibraryPage> library(Context& context, const LibraryArguments& args);
Result<client::PagesSession> open_pdf(Context& context, const OpenPdfArguments& args);
Result<PageBytes> get_page(Context& context, const GetPageArguments& args);
Result<Null> seek(Context& context, const SeekArguments& args);
Result<Null> close_session(Context& context);

} // namespace inkwarden::commands
