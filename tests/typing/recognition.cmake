# The recogniser core and the recognition measurement's protocol (no bus), and the
# measurement's training path against the real server (bus).
# recognition_eval_lib is made in bench/, which is read after the tests.
if(COGITRON_BUILD_BENCH AND TARGET typing_recognition)
  add_executable(recognition_test
    ${CMAKE_CURRENT_LIST_DIR}/recognition_score_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_profile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_protocol_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/step_up_login_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_scores_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/impostor_rate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sittings_test.cpp
  )
  target_link_libraries(recognition_test PRIVATE recognition_eval_lib GTest::gtest_main)
  gtest_discover_tests(recognition_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
endif()

# The measurement's training path against the real cogitron, with the shared harness
# (tests/harness) and the server tests' requests.
if(COGITRON_BUILD_BENCH AND TARGET typing_recognition AND TARGET server_harness)
  add_executable(recognition_server_test
    ${CMAKE_CURRENT_LIST_DIR}/recognition_server_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../server/requests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../server/bus_test_main.cpp
  )
  target_link_libraries(recognition_server_test PRIVATE
    recognition_eval_lib server_harness platform protocol Qt6::Core Qt6::DBus GTest::gtest)
  add_dependencies(recognition_server_test cogitron server_test_peer)
  cogitron_bus_test(recognition_server_test)
endif()
