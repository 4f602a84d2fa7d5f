# The server's own overhead: a client's round trip through cogitron beside the engine's time
# for the same work. The benchmark starts its own cogitron with a store in a temporary folder
# and needs a session bus of its own:
#   dbus-run-session --config-file=BUILD/dbus/session.conf -- BUILD/bench/server_bench
if(TARGET cogitron)
  add_library(bench_server STATIC ${CMAKE_CURRENT_SOURCE_DIR}/bench_server.cpp)
  target_include_directories(bench_server PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_server PUBLIC platform protocol Qt6::Core)
  target_compile_definitions(bench_server PRIVATE COGITRON_EXE="$<TARGET_FILE:cogitron>")
  add_executable(server_bench ${CMAKE_CURRENT_SOURCE_DIR}/server_bench.cpp)
  target_link_libraries(server_bench PRIVATE bench_server server_lib benchmark::benchmark Qt6::Core)
  add_dependencies(server_bench cogitron)
endif()

# Thinking throughput and latency percentiles while the server trains and receives garbage
# (a plain report; needs a session bus of its own, like server_bench).
if(TARGET cogitron)
  add_executable(server_load_bench ${CMAKE_CURRENT_SOURCE_DIR}/server_load_bench.cpp)
  target_link_libraries(server_load_bench PRIVATE bench_server platform protocol_codec Qt6::Core)
  add_dependencies(server_load_bench cogitron)
endif()

# What a wide message costs the server's message loop: reading and costing a 'thin' of 10^3,
# 10^4 and 10^5 fields (a plain report; no bus needed).
if(TARGET server_lib)
  add_executable(message_fields_bench ${CMAKE_CURRENT_SOURCE_DIR}/message_fields_bench.cpp)
  target_link_libraries(message_fields_bench PRIVATE server_lib platform)
endif()
