# Fails naming the file and the line of every include of a graphics, window, UI or physics
# library in the game folders. Those libraries sit in /usr/include, where no
# include path can hide them, so the folders are read instead (cmake -P, with
# -DSOURCE_DIR=the repository).
set(GAME_DIRS gameflow throwing climber camera hazards ui props wallclimb)
set(FORBIDDEN "^[ \t]*#[ \t]*include[ \t]*[<\"](epoxy/|GL/|SDL|imgui|bullet/|bt[A-Z]|Bullet|LinearMath/|engine/)")
set(found "")
foreach(dir ${GAME_DIRS})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${dir}/*.h ${SOURCE_DIR}/src/${dir}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "${FORBIDDEN}")
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
        string(APPEND found "  ${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "game code includes what only the engine and front ends may:\n${found}")
endif()
message(STATUS "game folders include platform headers and each other only")
