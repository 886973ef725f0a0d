# The browser build (`make web`, with Debian's emscripten): the program's layers as the native
# build has them, on the page's terminal and printer (web/), and the PDF writer with pako's
# deflate behind zlib's calls and the paper library's table in place of the library. The
# result is kestora.js with the WebAssembly inside; web/make_page.py inlines it, xterm.js and
# pako into build-web/kestora.html.

# Exceptions are compiled and linked as JavaScript exceptions: the WebAssembly ones crash
# wasm-opt together with Asyncify in this emscripten. clang warns of the value checks' '&' on
# truth values, which are meant (both sides are always worked out, with no branch).
set(KESTORA_WEB_OPTIONS -fexceptions -Wno-bitwise-instead-of-logical -Wno-bitwise-conditional-parentheses)

add_library(kestora_paper STATIC pdf/printer_paper.cpp)
target_include_directories(kestora_paper PUBLIC ${KESTORA_LAYERS}/pdf)
add_library(kestora_pdf STATIC pdf/pdf_writer.cpp)
target_include_directories(kestora_pdf PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/zlib)
target_link_libraries(kestora_pdf PUBLIC kestora_paper kestora_runtime)

# The printout's figures as CSV, as `kestora --csv` reads them (the workbook is left to the
# terminal build: libxlsxwriter is not to be had here).
add_library(kestora_export STATIC export/report_reader.cpp export/csv_tables.cpp)
target_include_directories(kestora_export PUBLIC ${KESTORA_LAYERS}/export)
target_link_libraries(kestora_export PUBLIC kestora_paper kestora_runtime)

# The page's backend sees the runtime and the terminals' shared part, as platform/ does.
add_library(kestora_web STATIC web/xterm_painter.cpp web/web_terminal.cpp web/page_bridge.cpp)
target_include_directories(kestora_web PUBLIC ${KESTORA_LAYERS}/web)
target_link_libraries(kestora_web PUBLIC kestora_terminal kestora_runtime)

add_executable(kestora web/page_main.cpp web/web_paper_size.cpp web/zlib_over_pako.cpp)
target_include_directories(kestora PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/web/zlib)
target_link_libraries(kestora PRIVATE kestora_app kestora_web kestora_pdf kestora_export)
target_compile_definitions(kestora PRIVATE KESTORA_VERSION="${PROJECT_VERSION}")

# Optimised across the whole program (-flto): fewer calls left between its parts, each of which
# costs more here than natively (a call that may throw goes out to JavaScript and back, and
# Asyncify checks around it); it made the 720-payment schedule a third faster.
foreach(target kestora_runtime kestora_app kestora_terminal kestora_paper kestora_pdf kestora_export kestora_web kestora)
  target_compile_options(${target} PRIVATE ${KESTORA_WEB_OPTIONS} -O3 -flto)
endforeach()

# What runs once or seldom, outside any computation (the error report, the printout's
# conversions, the key decoder, the page's own start), is made for size instead: it keeps the
# page within its goal of 320 KB gzip'd.
set_source_files_properties(runtime/error_report.cpp terminal/key_decoder.cpp pdf/pdf_writer.cpp
                            export/report_reader.cpp export/csv_tables.cpp web/page_main.cpp
                            web/web_paper_size.cpp PROPERTIES COMPILE_OPTIONS -Oz)

# Asyncify lets the program wait for a key as it does on the terminal, in the middle of its own
# call stack, while the browser runs; only the two page calls that wait unwind it. The page is
# one file: the WebAssembly is inlined in the JavaScript (SINGLE_FILE), which the page inlines.
set(KESTORA_WEB_EXPORTS _main _kestora_printout _kestora_printout_size _kestora_make_pdf _kestora_pdf_bytes
    _kestora_pdf_size _kestora_paper_names _kestora_make_csv _kestora_csv_bytes _kestora_csv_begin
    _kestora_csv_end _kestora_start_again _malloc _free)
list(JOIN KESTORA_WEB_EXPORTS "," KESTORA_WEB_EXPORT_LIST)
target_link_options(kestora PRIVATE -fexceptions -O3 -flto -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
                    -sSINGLE_FILE=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
                    -sEXPORTED_FUNCTIONS=${KESTORA_WEB_EXPORT_LIST}
                    -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString,stringToUTF8)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KESTORA_WEB_NODE_MODULES ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/kestora.html
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/web/make_page.py
          --program $<TARGET_FILE_DIR:kestora>/kestora.js --modules ${KESTORA_WEB_NODE_MODULES}
          --page ${CMAKE_CURRENT_SOURCE_DIR}/web --out ${CMAKE_CURRENT_BINARY_DIR}/kestora.html
  DEPENDS kestora web/make_page.py web/page.html web/page.js web/page.css
          ${KESTORA_WEB_NODE_MODULES}/@xterm/xterm/lib/xterm.mjs ${KESTORA_WEB_NODE_MODULES}/pako/dist/pako_deflate.min.js
  VERBATIM)
add_custom_target(kestora_page ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/kestora.html)
