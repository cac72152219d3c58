# The system half of the platform layer on Windows (Win32, Winsock 2, the
# shell and the common dialogs). Paths are relative to platform/.
set(TAMBLIX_PLATFORM_OS_SOURCES
  win32/child_process.cpp
  win32/clock.cpp
  win32/desktop.cpp
  win32/end_signals.cpp
  win32/file_replace.cpp
  win32/file_system.cpp
  win32/handles.cpp
  win32/path_kind.cpp
  win32/private_temp.cpp
  win32/process_info.cpp
  win32/sockets.cpp
  win32/system_text.cpp)
# ws2_32, iphlpapi: sockets and the local addresses; shell32, ole32: the
# document handler; comdlg32: the file dialogs; bcrypt: random names;
# advapi32: the private folder's access list.
set(TAMBLIX_PLATFORM_OS_LIBS ws2_32 iphlpapi shell32 comdlg32 ole32 bcrypt advapi32)
