/*
 * Builds one JSON object that maps each interface record's name to the description of its members.
 */
#include "client/contract_records.hpp"

#include <string>

#include "client/record_members.hpp"
#include "json/record.hpp"

namespace inkwarden::client {
namespace {

using json::OrderedValue;

template <typename Record>
void describe(OrderedValue& records) {
    records[std::string(json::name_of<Record>)] = json::describe_members<Record>();
}

} // namespace

json::OrderedValue interface_records() {
    OrderedValue records = OrderedValue::object();
    // A record is described only if it has a line here; SessionUser, LibraryPage and PagesSession
    // are the ones encode() accepts.
    describe<SessionUser>(records);
    describe<PageMeta>(records);
    describe<LibraryItem>(records);
    describe<LibraryPage>(records);
    describe<PagesSession>(records);
    return records;
}

} // namespace inkwarden::client
