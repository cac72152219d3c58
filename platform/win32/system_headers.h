// The Windows headers as every file of the Windows half includes them: lean,
// without the min and max macros, Winsock 2 before the rest.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <windows.h>
// windows.h names two old pointer qualifiers; engine code uses them as words.
#undef near
#undef far
