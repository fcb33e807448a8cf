#include "shell/application.hpp"

#include <malloc.h>

int main(int argc, char** argv) {
    // Page images are buffers of a few hundred kilobytes, made and dropped on
    // every page turn. Keeping them in the heap instead of fresh mappings saves
    // the page faults of each new buffer.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return inkwarden::shell::run_application(argc, argv);
}
