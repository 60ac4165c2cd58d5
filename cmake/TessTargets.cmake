# Helpers that keep each area's build description to one line: sources are
# picked up from the area's folders, so adding a file needs no CMake edit.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

set(TESS_WARNINGS -Wall -Wextra)
set(TESS_SAN_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# clang's undefined-behaviour checks also cover loads of enumerations and bools
# outside their range; nothing recovers, so the first report stops the run.
set(TESS_FUZZ_SAN_FLAGS -fsanitize=address,undefined,enum,bool,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=all -gline-tables-only)

function(tess_common_options target)
  target_compile_options(${target} PRIVATE ${TESS_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(TESS_SANITIZE)
    target_compile_options(${target} PUBLIC ${TESS_SAN_FLAGS})
    target_link_options(${target} PUBLIC ${TESS_SAN_FLAGS})
  endif()
  if(TESS_FUZZ)
    # Coverage instrumentation everywhere; only the fuzz targets link libFuzzer's main.
    target_compile_options(${target} PUBLIC -fsanitize=fuzzer-no-link ${TESS_FUZZ_SAN_FLAGS})
    target_link_options(${target} PUBLIC ${TESS_FUZZ_SAN_FLAGS})
  endif()
endfunction()

# tess_area(name DIRS dir... [EXCLUDE file...] LIBS lib...)
function(tess_area name)
  cmake_parse_arguments(A "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(REMOVE_DUPLICATES srcs)
  foreach(x IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${x})
  endforeach()
  # Sub-areas that are areas of their own are not part of this one.
  foreach(d IN ITEMS world/pathfinding world/ai engine/terrain game/frontend game/hud)
    if(NOT d IN_LIST A_DIRS)
      list(FILTER srcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${d}/")
    endif()
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  tess_common_options(${name})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# tess_test(name DIRS dir... LIBS lib...): one GoogleTest binary per area.
function(tess_test name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/support/")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/sandbox/ProcessSandbox.cpp)
  tess_common_options(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} test_support GTest::gtest GTest::gtest_main)
  # Tests run in their own working directory under the build tree, headless.
  set(wd ${CMAKE_BINARY_DIR}/testrun/${name})
  file(MAKE_DIRECTORY ${wd})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${wd}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;TESS_DATA_DIR=${CMAKE_BINARY_DIR}/data;TESS_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
