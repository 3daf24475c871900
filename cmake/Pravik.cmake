# Helpers shared by the folders' build files.

# pravik_library(<target> SOURCES ... [LIBS ...] [PCH header])
# A static library of the sources listed (relative to the calling folder), which sees
# the headers of src/ and links the libraries given (publicly: their users see them).
function(pravik_library target)
  cmake_parse_arguments(A "" "PCH" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  if(A_PCH AND PRAVIK_PCH)
    target_precompile_headers(${target} PRIVATE ${A_PCH})
  endif()
endfunction()

# pravik_add_test(<name> LABEL unit|gui|e2e SOURCES ... [LIBS ...] [TIMEOUT s])
# One GoogleTest executable, registered with CTest under its label. Every test runs
# with the offscreen platform and its own temporary prefix (see tests/support).
function(pravik_add_test name)
  # MACHINE_PROCESSES: the test starts or ends programs that are found by their image
  # name across the whole machine (as on Windows); such tests take turns.
  cmake_parse_arguments(A "MACHINE_PROCESSES" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  # A listed source that is missing stops the configuration here, with its name: a
  # test left out in silence would pass by not running.
  if(NOT A_SOURCES)
    message(FATAL_ERROR "pravik_add_test(${name}): no SOURCES listed")
  endif()
  foreach(s IN LISTS A_SOURCES)
    if(NOT IS_ABSOLUTE ${s})
      set(s ${CMAKE_CURRENT_SOURCE_DIR}/${s})
    endif()
    if(NOT EXISTS ${s})
      message(FATAL_ERROR "pravik_add_test(${name}): the source ${s} does not exist "
                          "(listed in ${CMAKE_CURRENT_LIST_FILE})")
    endif()
  endforeach()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE pravik_test_support ${A_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} pravik_program_folder)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # With the sanitizers (the ci preset), the unit tests look for leaks too; what the
  # libraries below us leak is listed, with the reason, in tests/lsan.supp. The window
  # and end-to-end tests run the platform's font and input stack, which keeps its
  # caches to the end, so they leave leaks alone.
  if(A_LABEL STREQUAL "unit")
    set(asan "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
             "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  else()
    set(asan "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${A_LABEL}"
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PRAVIK_BIN_DIR=${PRAVIK_BIN_DIR};PRAVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR};${asan};UBSAN_OPTIONS=print_stacktrace=1")
  if(A_MACHINE_PROCESSES)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK machine_processes)
  endif()
endfunction()
