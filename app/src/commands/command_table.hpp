// How one command is registered: from its body function, with the contract
// the page sees written out on the line (the answer's type and the argument
// names), which the compiler checks against the body's own types.
#pragma once

#include "commands/answer.hpp"
#include "commands/arguments.hpp"
#include "commands/bodies.hpp"
#include "commands/dispatcher.hpp"

#include "client/encode.hpp"
#include "json/writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace inkwarden::commands {

enum class Runs { Main, Worker };

// What a successful call answers: JSON of the named interface type (as the
// interface's bridge names it: "SessionUser | null", "null", ...), the raw
// bytes of a page, or nothing at all (the process ends).
struct AnswerKind {
    enum class Kind { Json, Bytes, Never };
    Kind kind;
    std::string_view type;
};

struct Command {
    std::string_view name;
    Runs runs;
    AnswerKind answers;
    std::vector<ArgSpec> args;
    Answer (*body)(Context&, std::vector<ArgValue>&);
};

// How a body's result type reaches the page: the contract's text for it, and
// the answer that carries a value of it.
template <typename T>
struct AnswerOf; // a body result the page cannot be handed has none
template <>
struct AnswerOf<Null> {
    static constexpr std::string_view type = "null";
    static constexpr auto kind = AnswerKind::Kind::Json;
    static Answer answer(const Null&) { return Answer::null(); }
};
template <>
struct AnswerOf<Never> {
    static constexpr std::string_view type = "never";
    static constexpr auto kind = AnswerKind::Kind::Never;
    static Answer answer(const Never&) { return Answer::null(); } // never delivered: the process is ending
};
template <>
struct AnswerOf<PageBytes> {
    static constexpr std::string_view type = "bytes";
    static constexpr auto kind = AnswerKind::Kind::Bytes;
    static Answer answer(PageBytes bytes) { return Answer::raw(std::move(bytes)); }
};
template <>
struct AnswerOf<std::string> {
    static constexpr std::string_view type = "string";
    static constexpr auto kind = AnswerKind::Kind::Json;
    static Answer answer(const std::string& text) { return Answer::json(json::string_literal(text)); }
};
template <>
struct AnswerOf<client::SessionUser> {
    static constexpr std::string_view type = "SessionUser";
    static constexpr auto kind = AnswerKind::Kind::Json;
    static Answer answer(const client::SessionUser& user) { return Answer::json(client::encode(user)); }
};
template <>
struct AnswerOf<client::LibraryPage> {
    static constexpr std::string_view type = "Paginated<LibraryItem>";
    static constexpr auto kind = AnswerKind::Kind::Json;
    static Answer answer(const client::LibraryPage& page) { return Answer::json(client::encode(page)); }
};
template <>
struct AnswerOf<client::PagesSession> {
    static constexpr std::string_view type = "PagesSession";
    static constexpr auto kind = AnswerKind::Kind::Json;
    static Answer answer(const client::PagesSession& session) { return Answer::json(client::encode(session)); }
};
// "T | null": a JSON answer or null.
template <typename T>
struct AnswerOf<std::optional<T>> {
    static_assert(AnswerOf<T>::kind == AnswerKind::Kind::Json, "only a JSON answer can be null instead");
    static constexpr auto kind = AnswerKind::Kind::Json;
    static constexpr bool is(std::string_view text) {
        constexpr std::string_view or_null = " | null";
        return text.ends_with(or_null) && text.substr(0, text.size() - or_null.size()) == AnswerOf<T>::type;
    }
    static Answer answer(const std::optional<T>& value) { return value ? AnswerOf<T>::answer(*value) : Answer::null(); }
};

// Whether `text` is the contract's name of what T answers.
template <typename T>
constexpr bool answer_type_is(std::string_view text) {
    if constexpr (requires { AnswerOf<T>::is(text); })
        return AnswerOf<T>::is(text);
    else
        return text == AnswerOf<T>::type;
}

// A body's result handed to the page: its value, or its failure text.
template <typename T>
Answer to_answer(Result<T> result) {
    if (!result) return Answer::failure(std::move(result.error()));
    return AnswerOf<T>::answer(std::move(*result));
}

// The argument type a field of an argument record reads.
template <typename T>
struct ArgumentOf;
template <>
struct ArgumentOf<std::uint32_t> {
    static constexpr ArgType type = ArgType::U32;
};
template <>
struct ArgumentOf<float> {
    static constexpr ArgType type = ArgType::F32;
};
template <>
struct ArgumentOf<bool> {
    static constexpr ArgType type = ArgType::Bool;
};
template <>
struct ArgumentOf<std::string> {
    static constexpr ArgType type = ArgType::String;
};
template <typename Tag>
struct ArgumentOf<ids::Id<Tag>> {
    static constexpr ArgType type = ArgType::String;
};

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

// The identifier of the field a member pointer names, read from the name the
// compiler gives this function's instantiation ("... [with auto Field =
// &inkwarden::commands::LoginArguments::email; ...]").
template <auto Field>
constexpr std::string_view field_identifier() {
    const std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "Field = ";
    const auto start = signature.find(marker);
    if (start == std::string_view::npos) throw "this compiler does not name the field of a member pointer";
    const auto end = signature.find_first_of(";]", start);
    const auto path = signature.substr(start + marker.size(), end - start - marker.size());
    return path.substr(path.rfind("::") + 2);
}

// Whether `name` is the snake_case `identifier` in lower camel case
// ("pdfId" for "pdf_id").
constexpr bool is_camel_case_of(std::string_view name, std::string_view identifier) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < identifier.size(); ++i, ++n) {
        char wanted = identifier[i];
        if (wanted == '_' && i + 1 < identifier.size()) {
            wanted = identifier[++i];
            if (wanted >= 'a' && wanted <= 'z') wanted = static_cast<char>(wanted - 'a' + 'A');
        }
        if (n >= name.size() || name[n] != wanted) return false;
    }
    return n == name.size();
}

template <typename Arguments>
constexpr std::size_t argument_count = std::tuple_size_v<std::remove_cvref_t<decltype(arguments_of<Arguments>)>>;

// Converts to any field's type; only ever named in unevaluated checks.
struct AnyField {
    template <typename T>
    operator T() const;
};

// Whether the record can be brace-initialised from more values than it has
// listed fields: then arguments_of leaves a field out.
template <typename Record, std::size_t... I>
constexpr bool has_unlisted_field(std::index_sequence<I...>) {
    return requires { Record{(void(I), AnyField{})..., AnyField{}}; };
}

template <typename Arguments, std::size_t I>
using FieldType = std::remove_cvref_t<decltype(std::declval<Arguments&>().*std::get<I>(arguments_of<Arguments>))>;

} // namespace detail

// The answer type a table line declares, checked against the body's result
// type when the table is compiled: a wrong one is a compile error.
template <typename T>
struct DeclaredAnswer {
    consteval DeclaredAnswer(const char* text) : type(text) {
        if (!answer_type_is<T>(type)) throw "the declared answer type is not what the body returns";
    }
    std::string_view type;
};

// The argument names a table line declares, checked when the table is
// compiled: exactly the fields of the body's argument record, in the order
// of its `arguments_of`, each in lower camel case.
template <typename Arguments>
struct DeclaredArguments {
    static constexpr std::size_t count = detail::argument_count<Arguments>;
    static_assert(!detail::has_unlisted_field<Arguments>(std::make_index_sequence<count>{}),
                  "arguments_of lists every field of the argument record");

    consteval DeclaredArguments(std::initializer_list<std::string_view> declared) {
        if (declared.size() != count) throw "one argument name for each field of the body's argument record";
        std::size_t i = 0;
        for (const auto name : declared) names[i++] = name;
        check(std::make_index_sequence<count>{});
    }

    std::array<std::string_view, count> names{};

private:
    template <std::size_t... I>
    constexpr void check(std::index_sequence<I...>) {
        const std::array<std::string_view, count> fields{
            detail::field_identifier<std::get<I>(arguments_of<Arguments>)>()...};
        for (std::size_t i = 0; i < count; ++i)
            if (!detail::is_camel_case_of(names[i], fields[i]))
                throw "the argument names differ from the fields of the body's argument record";
    }
};

namespace detail {

template <typename Arguments, std::size_t... I>
std::vector<ArgSpec> specs_of(const DeclaredArguments<Arguments>& declared, std::index_sequence<I...>) {
    return {ArgSpec{declared.names[I], ArgumentOf<FieldType<Arguments, I>>::type}...};
}

// A field's value from the value read for it: an identifier is named from
// the string read.
template <typename T>
T field_value(ArgValue& value) {
    if constexpr (requires { T{std::get<std::string>(std::move(value))}.text(); })
        return T{std::get<std::string>(std::move(value))};
    else
        return std::get<T>(std::move(value));
}

// The argument record filled from the values read for its specs, in order.
template <typename Arguments, std::size_t... I>
Arguments record_of(std::vector<ArgValue>& values, std::index_sequence<I...>) {
    Arguments record{};
    ((record.*std::get<I>(arguments_of<Arguments>) = field_value<FieldType<Arguments, I>>(values[I])), ...);
    return record;
}

template <auto Body>
Answer call_body(Context& context, std::vector<ArgValue>& values) {
    using Arguments = typename BodyOf<decltype(Body)>::Arguments;
    if constexpr (std::is_same_v<Arguments, NoArguments>) {
        return to_answer(Body(context));
    } else {
        return to_answer(
            Body(context, record_of<Arguments>(values, std::make_index_sequence<argument_count<Arguments>>{})));
    }
}

} // namespace detail

// command<body>("name", Runs::Worker, "AnswerType", {"argName", ...}): the
// answer type as the contract writes it and one name per field of the
// body's argument record; both are checked against the body's types.
template <auto Body>
Command command(std::string_view name, Runs runs, DeclaredAnswer<typename BodyOf<decltype(Body)>::Value> answer,
                DeclaredArguments<typename BodyOf<decltype(Body)>::Arguments> args = {}) {
    using Signature = BodyOf<decltype(Body)>;
    constexpr auto count = detail::argument_count<typename Signature::Arguments>;
    return Command{
        name,
        runs,
        AnswerKind{AnswerOf<typename Signature::Value>::kind, answer.type},
        detail::specs_of(args, std::make_index_sequence<count>{}),
        detail::call_body<Body>,
    };
}

// Every command, in the order of the page's documentation.
const std::vector<Command>& command_table();

// The table as the interface's contract: JSON with each command's name,
// thread, answer and arguments (name and type), in table order, and the
// records the answers carry, member by member.
std::string contract_json();

} // namespace inkwarden::commands
