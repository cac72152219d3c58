# tamblix-new-game from an installed package: it refuses what it cannot use,
# writes a project that builds and runs with its `run` script, and the
# project's packed program runs alone from an empty folder, drawing the same
# picture. Programs run on SDL's off-screen video driver (no display).
include(${CMAKE_CURRENT_LIST_DIR}/../common/install_scratch_prefix.cmake)
set(new_game ${prefix}/bin/tamblix-new-game)
set(env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAMBLIX_NO_DIALOGS=1)
# A sanitizer build's library needs the sanitizer runtime in the program
# (and a leak-checking one keeps Mesa loaded in windowed programs).
set(flags)
if(SANITIZE)
  set(flags "-DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE}" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE} ${KEEP_GL_OBJECT}")
endif()

# Refusals: each ends with a message and writes nothing.
file(MAKE_DIRECTORY ${WORK_DIR}/taken ${WORK_DIR}/empty-prefix)
file(WRITE ${WORK_DIR}/taken/notes.txt "mine\n")
set(cases
  "taken|exists and is not empty|${WORK_DIR}/taken"
  "bad name|does not start with a letter|${WORK_DIR}/3d"
  "bad characters|other characters|--name|my game|${WORK_DIR}/spaced"
  "no package|no installed Tamblix package|--prefix|${WORK_DIR}/empty-prefix|${WORK_DIR}/orphan")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(POP_FRONT c what message)
  execute_process(COMMAND ${new_game} ${c} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "${message}")
    message(FATAL_ERROR "${what}: exit ${rc}, expected a refusal saying '${message}':\n${out}\n${err}")
  endif()
endforeach()
file(GLOB left RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(SORT left)
file(GLOB taken RELATIVE ${WORK_DIR}/taken ${WORK_DIR}/taken/*)
if(NOT left STREQUAL "empty-prefix;prefix;taken" OR NOT taken STREQUAL "notes.txt")
  message(FATAL_ERROR "a refused call wrote files: ${left} / taken: ${taken}")
endif()

# A new game, built and run by its run script for 5 frames.
set(game ${WORK_DIR}/games/mygame)
execute_process(COMMAND ${new_game} ${game} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tamblix-new-game failed (${rc}):\n${out}\n${err}")
endif()
foreach(f CMakeLists.txt main.cpp run README.md Media/light.bmp)
  if(NOT EXISTS ${game}/${f})
    message(FATAL_ERROR "the new game lacks ${f}")
  endif()
endforeach()
# The default font image goes with it when the package has one.
if(EXISTS ${prefix}/share/tamblix/media/smalfont.png AND NOT EXISTS ${game}/Media/smalfont.png)
  message(FATAL_ERROR "the new game lacks the package's default font image")
endif()
file(READ ${game}/run run)
if(NOT run MATCHES "CMAKE_PREFIX_PATH='${prefix}'")
  message(FATAL_ERROR "the run script does not name the package's prefix:\n${run}")
endif()
if(flags)
  # The run script configures without flags: configure first with them.
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${game} -B ${game}/build -DCMAKE_PREFIX_PATH=${prefix} ${flags}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/tmp-built)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} TMPDIR=${WORK_DIR}/tmp-built
    ${game}/run --frames 5 --screenshot shot.png
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building or running the new game failed (${rc}):\n${out}\n${err}")
endif()

# A picture of the window: a PNG of 640 x 480 pixels.
function(check_shot file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no screenshot ${file}")
  endif()
  file(READ ${file} head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000280000001e0$")
    message(FATAL_ERROR "${file} is not a 640x480 PNG: ${head}")
  endif()
endfunction()
check_shot(${game}/build/shot.png)

# Runs a copy of <program> alone in the empty folder <dir> for 5 frames.
function(run_alone program dir)
  file(MAKE_DIRECTORY ${dir}/tmp)
  file(COPY ${program} DESTINATION ${dir})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} TMPDIR=${dir}/tmp ./${name} --frames 5 --screenshot shot.png
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} alone in ${dir} failed (${rc}):\n${out}\n${err}")
  endif()
  check_shot(${dir}/shot.png)
endfunction()
# The packed game carries its media: it draws what the game beside its
# Media/ folder draws. The unpacked program alone misses them and draws
# something else (which shows the pictures compared hold the media).
run_alone(${game}/build/mygame-packed ${WORK_DIR}/packed-alone)
run_alone(${game}/build/mygame ${WORK_DIR}/bare-alone)
file(SHA256 ${game}/build/shot.png built)
file(SHA256 ${WORK_DIR}/packed-alone/shot.png packed)
file(SHA256 ${WORK_DIR}/bare-alone/shot.png bare)
if(NOT packed STREQUAL built)
  message(FATAL_ERROR "the packed game alone draws another picture than the game beside its Media/")
endif()
if(bare STREQUAL built)
  message(FATAL_ERROR "the game without its Media/ draws the same picture: the media are not drawn")
endif()
