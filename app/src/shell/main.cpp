#include "client/library_init.hpp"
#include "shell/application.hpp"

#include <malloc.h>

int main(int argc, char** argv) {
    // Before anything can start OpenSSL: its allocation functions can only be
    // replaced while it has allocated nothing.
    inkwarden::client::init_transport_libraries();
    // Page images are buffers of a few hundred kilobytes, made and dropped on
    // every page turn. Keeping them in the heap instead of fresh mappings saves
    // the page faults of each new buffer.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return inkwarden::shell::run_application(argc, argv);
}
