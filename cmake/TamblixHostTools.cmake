# The build runs two of its own tools while it builds: mediagen (draws and
# synthesises the game's media) and pack (packs them onto skorvane-packed).
# When cross-compiling (the Windows build), those must run on the build
# machine. TAMBLIX_HOST_TOOLS_DIR names a folder with the build machine's own
# mediagen and pack (tools/windows builds them into build-windows/host);
# without it they are the cross-built programs run through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine: correct, but each run starts a Windows
# process).
set(TAMBLIX_HOST_TOOLS_DIR "" CACHE PATH
  "When cross-compiling: folder of the build machine's mediagen and pack (empty: run the cross-built ones under the emulator)")

# tamblix_host_tool(<target> <file name>)
#
# Sets TAMBLIX_HOST_<TARGET>_COMMAND (the command line that runs the tool on
# the build machine) and TAMBLIX_HOST_<TARGET>_DEPENDS (what a custom command
# that runs it depends on) in the caller's scope. <target> is the tool's
# target in this build, <file name> its program's name in
# TAMBLIX_HOST_TOOLS_DIR.
function(tamblix_host_tool target name)
  string(TOUPPER "${target}" upper)
  if(NOT CMAKE_CROSSCOMPILING)
    set(command ${target})
    set(depends ${target})
  elseif(TAMBLIX_HOST_TOOLS_DIR)
    set(host "${TAMBLIX_HOST_TOOLS_DIR}/${name}")
    if(NOT EXISTS "${host}")
      message(FATAL_ERROR "${host} was not found: TAMBLIX_HOST_TOOLS_DIR must hold the build machine's ${name} "
        "(tools/windows builds it into build-windows/host)")
    endif()
    set(command "${host}")
    set(depends "${host}")
  else()
    set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
    set(depends ${target})
  endif()
  set(TAMBLIX_HOST_${upper}_COMMAND ${command} PARENT_SCOPE)
  set(TAMBLIX_HOST_${upper}_DEPENDS ${depends} PARENT_SCOPE)
endfunction()
