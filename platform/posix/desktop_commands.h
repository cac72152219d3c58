// The Linux desktop's file dialog programs, for the file dialog service and
// its tests.
#pragma once
#include <string>
#include <vector>

#include "platform/desktop.h"

// The words that run the file dialog `program` (zenity or kdialog): the open
// or save dialog starting in `dir`, one choice per filter.
std::vector<std::string> platform_file_dialog_command(const std::string& program, bool open,
                                                      const std::vector<PlatformFileFilter>& filters,
                                                      const std::string& dir);
