// Which registered events a web process takes as wanting which: a wrong
// answer either leaves a late screen reader unheard or replaces the web
// process for a listener it already serves.
#include "shell/listener_events.hpp"

#include <gtest/gtest.h>

namespace inkwarden::shell {
namespace {

TEST(ListenerEvents, SplitsIntoClassNameAndDetail) {
    EXPECT_EQ(split_listener_event("Object:StateChanged:Focused"),
              (ListenerEvent{"Object", "StateChanged", "Focused"}));
    EXPECT_EQ(split_listener_event("Focus:"), (ListenerEvent{"Focus", ""}));
    EXPECT_EQ(split_listener_event("Window"), (ListenerEvent{"Window"}));
    // The detail keeps any further colon.
    EXPECT_EQ(split_listener_event("Object:PropertyChange:a:b"), (ListenerEvent{"Object", "PropertyChange", "a:b"}));
}

TEST(ListenerEvents, AKnownEventCoversItselfAndWhatItLeavesOpen) {
    struct Case {
        const char* known;
        const char* wanted;
        bool covered;
    };
    const Case cases[] = {
        {"Object:StateChanged:Focused", "Object:StateChanged:Focused", true},
        {"Object:", "Object:StateChanged:Focused", true},
        {"Object", "Object:TextChanged:Insert", true},
        {"Object:StateChanged:", "Object:StateChanged:Showing", true},
        {"Focus:", "Focus:", true},
        // Narrower than wanted: the web process sends only the part it knows of.
        {"Object:StateChanged:Focused", "Object:StateChanged:", false},
        {"Object:StateChanged:Focused", "Object:", false},
        {"Object:StateChanged:Showing", "Object:StateChanged:Focused", false},
        {"Window:Activate", "Object:StateChanged:Focused", false},
        {"Document:LoadComplete", "Document:Reload", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(covers(split_listener_event(c.known), split_listener_event(c.wanted)), c.covered)
            << c.known << " for " << c.wanted;
    }
}

} // namespace
} // namespace inkwarden::shell
