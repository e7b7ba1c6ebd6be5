# Language.ini beside the program, copied again whenever it changes.
set(LTK_LANGUAGE_FILE ${CMAKE_CURRENT_LIST_DIR}/Language.ini)
add_custom_command(
    OUTPUT ${LTK_BIN_DIR}/Language.ini
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LTK_BIN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LTK_LANGUAGE_FILE} ${LTK_BIN_DIR}/Language.ini
    DEPENDS ${LTK_LANGUAGE_FILE}
    COMMENT "Copying Language.ini beside the program")
add_custom_target(ltk_language_file ALL DEPENDS ${LTK_BIN_DIR}/Language.ini)
