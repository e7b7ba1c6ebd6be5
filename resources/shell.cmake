# The tray program's own resources: its pictures (painted by a small tool at
# build time), the style sheet "Velk LTK", and the four user guides typeset
# into build/bin/Help/ as PDF.
set(_tools ${CMAKE_CURRENT_SOURCE_DIR}/tools)
# The tools run during the build: on the offscreen platform, and without the
# leak check a sanitizer build would otherwise run on Qt's font caches.
set(_tool_env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)

add_executable(ltk_artwork ${_tools}/ArtworkTool.cpp ${_tools}/ArtworkPainter.cpp)
target_link_libraries(ltk_artwork PRIVATE Qt6::Gui ltk::warnings)
set_target_properties(ltk_artwork PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tools)

set(LTK_ARTWORK_DIR ${CMAKE_CURRENT_BINARY_DIR}/artwork)
set(_icon_sizes 16 24 32 48 64 128 256)
set(_artwork ${LTK_ARTWORK_DIR}/LTKGreeting.png)
foreach(size ${_icon_sizes})
  list(APPEND _artwork ${LTK_ARTWORK_DIR}/LumenToneKeeper-${size}.png)
endforeach()
add_custom_command(OUTPUT ${_artwork}
    COMMAND ${_tool_env} $<TARGET_FILE:ltk_artwork> ${LTK_ARTWORK_DIR}
    DEPENDS ltk_artwork
    COMMENT "Painting the icon and splash picture"
    VERBATIM)
# Where the installed icon comes from (freedesktop hicolor sizes).
set(LTK_ICON_DIR ${LTK_ARTWORK_DIR} PARENT_SCOPE)
set(LTK_ICON_SIZES ${_icon_sizes} PARENT_SCOPE)

# Compiled into the program: ":/icons/...", ":/splash/LTKGreeting.png",
# ":/styles/Velk LTK.qss".
add_library(ltk_shell_resources OBJECT)
target_link_libraries(ltk_shell_resources PRIVATE Qt6::Core)
foreach(size ${_icon_sizes})
  set_source_files_properties(${LTK_ARTWORK_DIR}/LumenToneKeeper-${size}.png
      PROPERTIES QT_RESOURCE_ALIAS icons/LumenToneKeeper-${size}.png)
endforeach()
set_source_files_properties(${LTK_ARTWORK_DIR}/LTKGreeting.png
    PROPERTIES QT_RESOURCE_ALIAS splash/LTKGreeting.png)
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/styles/Velk LTK.qss"
    PROPERTIES QT_RESOURCE_ALIAS "styles/Velk LTK.qss")
qt_add_resources(ltk_shell_resources "shell_resources"
    PREFIX "/"
    FILES ${_artwork} "${CMAKE_CURRENT_SOURCE_DIR}/styles/Velk LTK.qss")

# The user guides, typeset by WeasyPrint from Debian (Qt's PDF writer maps
# shared CJK glyphs to Kangxi radicals, so their text could not be searched).
find_program(LTK_HELP_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
execute_process(COMMAND ${LTK_HELP_PYTHON} -c "import markdown, weasyprint"
    RESULT_VARIABLE _help_python_missing OUTPUT_QUIET ERROR_QUIET)
if(NOT LTK_HELP_PYTHON OR _help_python_missing)
  message(FATAL_ERROR "The user guides need Debian's python3-markdown and weasyprint: run scripts/install-deps.sh")
endif()
set(_help_tool ${_tools}/help_pdf.py)

set(_guides
    "en|en|DejaVu Sans|Lumen Tone Keeper User Guide"
    "tc|zh-Hant|Noto Sans CJK TC|Lumen Tone Keeper 使用手冊"
    "sc|zh-Hans|Noto Sans CJK SC|Lumen Tone Keeper 用户指南"
    "ja|ja|Noto Sans CJK JP|Lumen Tone Keeper ユーザーガイド")
set(_help_dir ${LTK_BIN_DIR}/Help)
set(_pdfs "")
# The pictures the guides show (paths as the guides name them).
set(_screens ${PROJECT_SOURCE_DIR}/docs/screenshots)
set(_guide_images "")
foreach(lang en tc sc ja)
  foreach(shot traymenu main-colormode main-system)
    list(APPEND _guide_images ${_screens}/shell-${shot}-${lang}.png)
  endforeach()
endforeach()
foreach(guide ${_guides})
  string(REPLACE "|" ";" parts "${guide}")
  list(GET parts 0 lang)
  list(GET parts 1 tag)
  list(GET parts 2 font)
  list(GET parts 3 title)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/help/UserGuide-${lang}.md)
  set(pdf ${_help_dir}/Lumen_Tone_Keeper_UG-${lang}.pdf)
  add_custom_command(OUTPUT ${pdf}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_help_dir}
      COMMAND ${LTK_HELP_PYTHON} ${_help_tool} ${source} ${pdf} ${tag} ${font} ${title}
      DEPENDS ${_help_tool} ${source} ${_guide_images}
      COMMENT "Typesetting Lumen_Tone_Keeper_UG-${lang}.pdf"
      VERBATIM)
  list(APPEND _pdfs ${pdf})
endforeach()
add_custom_target(ltk_help_documents ALL DEPENDS ${_pdfs})
