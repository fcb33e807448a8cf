#include "shell/application.hpp"

int main(int argc, char** argv) { return inkwarden::shell::run_application(argc, argv); }
