// Reading the sign-in token from a real gnome-keyring-daemon, as every
// command that talks to the server does, against a fresh proxy per read (how
// reads were made before the process kept its connection) and a bare D-Bus
// round trip to the same daemon. Runs only in a private keyring session:
//   test_support/run_with_keyring.sh build/test/app/bench/inkwarden-bench-keyring
#include "platform/keyring.hpp"
#include "platform/keyring_entry.hpp"
#include "private_session.hpp"

#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <libsecret/secret.h>

#include <cstdio>
#include <string>

namespace {

using namespace inkwarden;

const std::string token(43, 'K');

void BM_LoadToken(benchmark::State& state) {
    for (auto _ : state) {
        auto loaded = keyring::load_token();
        if (loaded != token) state.SkipWithError("the token was not read back");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadToken)->Unit(benchmark::kMillisecond)->UseRealTime();

// A proxy and transfer session of its own, then a search that loads the
// secret through item proxies.
void BM_LoadTokenFreshProxyPerRead(benchmark::State& state) {
    glib::GHashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"),
                        const_cast<char*>(keyring::service_name.data()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("username"), const_cast<char*>("token"));
    for (auto _ : state) {
        const auto service = glib::Object<SecretService>::adopt(
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, nullptr));
        glib::GObjectListPtr items(secret_service_search_sync(
            service.get(), &keyring::entry_schema(), attributes.get(),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, nullptr));
        if (!items) state.SkipWithError("the token was not found");
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_LoadTokenFreshProxyPerRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any keyring call: one message to the daemon and its answer.
void BM_BusRoundTripToTheKeyring(benchmark::State& state) {
    const auto bus = glib::Object<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    for (auto _ : state) {
        const glib::GVariantPtr reply(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer", "Ping",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
        if (!reply) state.SkipWithError("the keyring did not answer");
    }
}
BENCHMARK(BM_BusRoundTripToTheKeyring)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    inkwarden::testing::require_private_session();
    if (auto stored = inkwarden::keyring::store_token(token); !stored) {
        std::fprintf(stderr, "could not store the token: %s\n", stored.error().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
