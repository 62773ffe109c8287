# The sanitizer build (scripts/ci-hardening.sh asan) includes this file with
# -DCMAKE_PROJECT_INCLUDE. Once every directory has been read, it builds
# each target with AddressSanitizer and UndefinedBehaviorSanitizer, except
# executables linked with -static (the fake device tools of some tests): the
# sanitizer runtimes cannot be linked statically, and those tools are not
# the code under test.
include_guard(GLOBAL)
set(QUILLON_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the sanitizer build")

function(quillon_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quillon_collect_targets(${sub} found)
    list(APPEND targets ${found})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(quillon_sanitize_targets)
  set(compile -fsanitize=${QUILLON_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  quillon_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(link_options ${target} LINK_OPTIONS)
    if(type STREQUAL "EXECUTABLE" AND "-static" IN_LIST link_options)
      message(STATUS "sanitizers: ${target} is linked statically and stays uninstrumented")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${compile})
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_link_options(${target} PRIVATE -fsanitize=${QUILLON_SANITIZERS})
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillon_sanitize_targets)
