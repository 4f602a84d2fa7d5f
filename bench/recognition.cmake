# recognition_eval: measures the recognisers on a keystroke table with the engine and the
# server's learning rule (see docs/recognition.md). Needs the recogniser core of typing/.
if(TARGET typing_recognition)
  add_library(recognition_eval_lib STATIC
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_login_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_protocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_recognition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_scores.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_training.cpp
  )
  target_include_directories(recognition_eval_lib PUBLIC ${PROJECT_SOURCE_DIR})
  # server_lib for the learning job's pass bound.
  target_link_libraries(recognition_eval_lib PUBLIC typing_recognition engine server_lib)
  add_executable(recognition_eval ${CMAKE_CURRENT_LIST_DIR}/recognition_eval.cpp)
  target_link_libraries(recognition_eval PRIVATE recognition_eval_lib)
endif()
