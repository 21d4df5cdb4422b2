# z70_folder_library(<name> SOURCES files... [VIEWS files...] [ALSO files...] [DEPS libs...]
#                    [QT_DEPS libs...])
# Builds the toolkit-free library z70_<name> from SOURCES and, when Qt is enabled and the folder
# has views, the Qt library z70_<name>_views from VIEWS. ALSO names the folder's other sources
# (main.cpp of an executable). Every file is named: a file that is missing, or one that is in
# the folder but listed nowhere, stops the configure step.
function(z70_folder_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;VIEWS;ALSO;DEPS;QT_DEPS" ${ARGN})
  z70_check_exists(z70_${name} ${ARG_SOURCES} ${ARG_VIEWS})
  z70_check_folder_listed(z70_${name} ${ARG_SOURCES} ${ARG_VIEWS} ${ARG_ALSO})
  add_library(z70_${name} STATIC ${ARG_SOURCES})
  target_include_directories(z70_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(z70_${name} PUBLIC Threads::Threads ${ARG_DEPS})
  if(Z70_WITH_QT AND ARG_VIEWS)
    add_library(z70_${name}_views STATIC ${ARG_VIEWS})
    set_target_properties(z70_${name}_views PROPERTIES AUTOMOC ON)
    target_link_libraries(z70_${name}_views PUBLIC z70_${name} ${ARG_QT_DEPS}
                          Qt6::Widgets Qt6::Gui Qt6::Core)
  endif()
endfunction()

# Fails the configure step when a listed source is missing.
function(z70_check_exists target)
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "${target}: missing source ${src}")
    endif()
  endforeach()
endfunction()

# Fails the configure step when a .cpp of the folder is in none of the lists given: a file
# written but never built is a mistake too.
function(z70_check_folder_listed target)
  set(listed "")
  foreach(src ${ARGN})
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND listed ${src})
  endforeach()
  file(GLOB present ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${present})
    if(NOT src IN_LIST listed)
      message(FATAL_ERROR "${target}: ${src} is in the folder but in no source list")
    endif()
  endforeach()
endfunction()

# z70_gtest(<target> SOURCES ... LIBS ... [LABELS ...] [ENV ...])
function(z70_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  z70_check_exists(${target} ${ARG_SOURCES})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENV}")
endfunction()
include(GoogleTest)
