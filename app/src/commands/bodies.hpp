// The command bodies, one function per command: each takes the record of its
// named arguments (none for most) and gives back its answer or the failure
// text the page receives.
#pragma once

#include "commands/dispatcher.hpp"

#include "base/ids.hpp"
#include "base/wipe.hpp"
#include "client/records.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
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

// The records of named arguments. A field is named as the page names the
// argument, in snake case ("pdf_id" for "pdfId"); `arguments_of` lists the
// fields in the order of the contract. The table in dispatcher.cpp repeats
// the names, and the compiler checks them against these fields.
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

template <typename Arguments>
inline constexpr auto arguments_of = nullptr; // every record above has its own

template <>
inline constexpr auto arguments_of<NoArguments> = std::tuple{};
template <>
inline constexpr auto arguments_of<LoginArguments> = std::tuple{&LoginArguments::email, &LoginArguments::password};
template <>
inline constexpr auto arguments_of<LibraryArguments> = std::tuple{&LibraryArguments::page};
template <>
inline constexpr auto arguments_of<OpenPdfArguments> = std::tuple{&OpenPdfArguments::pdf_id};
template <>
inline constexpr auto arguments_of<GetPageArguments> =
    std::tuple{&GetPageArguments::page, &GetPageArguments::focus, &GetPageArguments::scale};
template <>
inline constexpr auto arguments_of<SeekArguments> = std::tuple{&SeekArguments::page};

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
