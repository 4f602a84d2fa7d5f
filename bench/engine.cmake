# engine_bench: the server's network against FANN (double-precision build, from libfann-dev)
# and a flat-array reference of the same algorithm. Run by hand; see docs/benchmarks.md.
find_library(COGITRON_DOUBLEFANN_LIBRARY doublefann)
find_path(COGITRON_FANN_INCLUDE_DIR doublefann.h)
if(NOT COGITRON_DOUBLEFANN_LIBRARY OR NOT COGITRON_FANN_INCLUDE_DIR)
  message(WARNING "FANN (libfann-dev, see scripts/install-deps.sh) not found: engine_bench is not built.")
  return()
endif()

add_executable(engine_bench
  ${CMAKE_CURRENT_LIST_DIR}/engine_agreement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_fann.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_patterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flat_reference.cpp
)
target_include_directories(engine_bench PRIVATE ${PROJECT_SOURCE_DIR} ${COGITRON_FANN_INCLUDE_DIR})
target_link_libraries(engine_bench PRIVATE engine benchmark::benchmark ${COGITRON_DOUBLEFANN_LIBRARY} m)
