// The arguments this program was started with, as UTF-8 words (argv[0]
// first): what a started child reads back.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> test_child_arguments(int argc, char** argv);
