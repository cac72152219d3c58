// Splitting a command line into a program and its arguments, and a file
// dialog's filter into its choices.
#pragma once
#include <string>
#include <vector>

#include "platform/desktop.h"

// Splits `line` into words the way a POSIX shell splits a simple command,
// without running a shell and without any expansion:
//  - blanks (space, tab, newline) separate words;
//  - '...' keeps everything up to the next ' literally;
//  - "..." keeps its text literally except that \" \\ \$ \` stand for the
//    character after the backslash (a backslash before anything else stays);
//  - outside quotes a backslash makes the next character literal;
//  - quotes join with the text around them ("a"'b'c is one word abc), and ""
//    is an empty word.
// Nothing else is special: ; | & < > $ * ~ ( ) reach the program as they are.
// Returns false for an unterminated quote or a trailing lone backslash.
bool system_split_command_line(const std::string& line, std::vector<std::string>& words);

// The choices of a file dialog's filter "desc|*.a;*.b|desc2|*.c": one per
// description/patterns pair, the patterns split at ";"; a trailing
// description without patterns is left out.
std::vector<PlatformFileFilter> system_parse_file_filter(const std::string& filter);
