/*
 * Copies each of the argc words of argv into a string, argv[0] first.
 */
#include "tests/platform/child_arguments.h"

std::vector<std::string> test_child_arguments(int argc, char** argv) { return {argv, argv + argc}; }
