# The fuzz targets: name (also the corpus folder under fuzz/corpus), source, libraries.
# Read by fuzz/CMakeLists.txt (libFuzzer executables) and tests/fuzz_replay (corpus replay).
set(z70_fuzz_targets receive_path parmrk_decoder form_values ini_file telnet_parser)
set(z70_fuzz_receive_path_source ReceivePathFuzz.cpp)
set(z70_fuzz_receive_path_libs z70_serial z70_posix)
set(z70_fuzz_parmrk_decoder_source ParmrkDecoderFuzz.cpp)
set(z70_fuzz_parmrk_decoder_libs z70_posix)
set(z70_fuzz_form_values_source FormValuesFuzz.cpp)
set(z70_fuzz_form_values_libs z70_radio)
set(z70_fuzz_ini_file_source IniFileFuzz.cpp)
set(z70_fuzz_ini_file_libs z70_platform)
set(z70_fuzz_telnet_parser_source TelnetParserFuzz.cpp)
set(z70_fuzz_telnet_parser_libs z70_platform)

# z70_fuzz_executable(<executable> <target name> <extra sources...>)
function(z70_fuzz_executable exe name)
  set(src ${CMAKE_SOURCE_DIR}/fuzz/${z70_fuzz_${name}_source})
  z70_check_exists(${exe} ${src} ${ARGN})
  add_executable(${exe} ${src} ${ARGN})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests
                                            ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${exe} PRIVATE ${z70_fuzz_${name}_libs})
endfunction()
