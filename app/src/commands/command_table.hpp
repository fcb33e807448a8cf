// How one command is registered: from its body function, its name and the
// thread it runs on. The contract the page sees (the answer's type, the
// arguments' names and types) comes from the body's own types: its result
// and its argument record's member list.
#pragma once

#include "commands/answer.hpp"
#include "commands/arguments.hpp"
#include "commands/bodies.hpp"
#include "commands/dispatcher.hpp"

#include "base/try.hpp"
#include "client/encode.hpp"
#include "client/record_members.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace inkwarden::commands {

enum class Runs { Main, Worker };

// A call with its arguments read, to be run on the command's thread.
using BoundCall = std::function<Answer(Context&)>;

struct Command {
    std::string_view name;
    Runs runs;
    // The answer as the contract names it: "SessionUser | null", "null", "bytes", ...
    std::string answer;
    // The arguments as the contract describes them: [{"name", "type"}, ...].
    json::OrderedValue (*arguments)();
    // The call with the arguments read from the page's JSON object, or why
    // they were refused.
    std::expected<BoundCall, std::string> (*bind)(std::string_view args_json);
};

// How a body's result type reaches the page: as JSON, as raw bytes, or not
// at all (the process ends).
enum class AnswerKind { Json, Bytes, Never };

template <typename T>
struct AnswerOf; // a body result the page cannot be handed has none
template <>
struct AnswerOf<Null> {
    static constexpr auto kind = AnswerKind::Json;
    static Answer answer(const Null&) { return Answer::null(); }
};
template <>
struct AnswerOf<Never> {
    static constexpr auto kind = AnswerKind::Never;
    static Answer answer(const Never&) { return Answer::null(); } // never delivered: the process is ending
};
template <>
struct AnswerOf<PageBytes> {
    static constexpr auto kind = AnswerKind::Bytes;
    static Answer answer(PageBytes bytes) { return Answer::raw(std::move(bytes)); }
};
template <>
struct AnswerOf<std::string> {
    static constexpr auto kind = AnswerKind::Json;
    static Answer answer(const std::string& text) { return Answer::json(json::string_literal(text)); }
};
// A record the interface is handed, written by its member list.
template <typename T>
requires requires(const T& record) { client::encode(record); }
struct AnswerOf<T> {
    static constexpr auto kind = AnswerKind::Json;
    static Answer answer(const T& record) { return Answer::json(client::encode(record)); }
};
// "T | null": a JSON answer or null.
template <typename T>
struct AnswerOf<std::optional<T>> {
    static_assert(AnswerOf<T>::kind == AnswerKind::Json, "only a JSON answer can be null instead");
    static constexpr auto kind = AnswerKind::Json;
    static Answer answer(const std::optional<T>& value) { return value ? AnswerOf<T>::answer(*value) : Answer::null(); }
};

// A body's result handed to the page: its value, or its failure text.
template <typename T>
Answer to_answer(Result<T> result) {
    if (!result) return Answer::failure(std::move(result.error()));
    return AnswerOf<T>::answer(std::move(*result));
}

// A body's result type and argument record: Result<T>(Context&), or
// Result<T>(Context&, const Arguments&).
template <typename F>
struct BodyOf;
template <typename T>
struct BodyOf<Result<T> (*)(Context&)> {
    using Value = T;
    using Arguments = NoArguments;
};
template <typename T, typename A>
struct BodyOf<Result<T> (*)(Context&, const A&)> {
    using Value = T;
    using Arguments = A;
};

namespace detail {

// Converts to any field's type; only ever named in unevaluated checks.
struct AnyField {
    template <typename T>
    operator T() const;
};

// Whether the record can be brace-initialised from more values than its
// member list has: then the list leaves a field out.
template <typename Record, std::size_t... I>
constexpr bool has_unlisted_field(std::index_sequence<I...>) {
    return requires { Record{(void(I), AnyField{})..., AnyField{}}; };
}

template <typename Arguments>
constexpr bool lists_every_field = !has_unlisted_field<Arguments>(
    std::make_index_sequence<std::tuple_size_v<decltype(json::members_of<Arguments>)>>{});

template <auto Body>
std::expected<BoundCall, std::string> bind(std::string_view args_json) {
    using Arguments = typename BodyOf<decltype(Body)>::Arguments;
    auto args = TRY(read_arguments<Arguments>(args_json));
    if constexpr (std::is_same_v<Arguments, NoArguments>) {
        return BoundCall([](Context& context) { return to_answer(Body(context)); });
    } else {
        return BoundCall([args = std::move(args)](Context& context) { return to_answer(Body(context, args)); });
    }
}

} // namespace detail

// command<body>("name", Runs::Worker): one line of the table.
template <auto Body>
Command command(std::string_view name, Runs runs) {
    using Signature = BodyOf<decltype(Body)>;
    static_assert(detail::lists_every_field<typename Signature::Arguments>,
                  "members_of lists every field of the argument record");
    return Command{
        name,
        runs,
        json::type_name<typename Signature::Value>(),
        json::describe_members<typename Signature::Arguments>,
        detail::bind<Body>,
    };
}

// Every command, in the order of the page's documentation.
const std::vector<Command>& command_table();

// The table as the interface's contract: JSON with each command's name,
// thread, answer and arguments (name and type), in table order, and the
// records the answers carry, member by member.
std::string contract_json();

} // namespace inkwarden::commands
