/*
 * Gives the engine the fixed Windows path rules, kWindowsPathRules, by value.
 */
#include "platform/path_rules.h"

PlatformPathRules platform_path_rules() { return kWindowsPathRules; }
