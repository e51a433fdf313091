# The page's variable font is built by scripts/build-font.py from the static weights of the npm
# package. The build takes a minute or more, so its result is kept in a cache outside every
# build folder, keyed by the bytes of the script and of every input font: each further build
# folder of any checkout with the same inputs finds it there and builds nothing.

# The first python3 on PATH that has fontTools; a Python of the user's own (pyenv, a
# virtualenv) often comes first and lacks it, while the system's has Debian's package.
function(find_font_python out)
    if(FONT_PYTHON)
        set(${out} ${FONT_PYTHON} PARENT_SCOPE)
        return()
    endif()
    string(REPLACE ":" ";" path_folders "$ENV{PATH}")
    foreach(folder IN LISTS path_folders)
        if(EXISTS ${folder}/python3)
            execute_process(COMMAND ${folder}/python3 -c "import fontTools"
                            RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
            if(missing EQUAL 0)
                set(FONT_PYTHON ${folder}/python3 CACHE FILEPATH "Python with fontTools, for the page's font")
                set(${out} ${folder}/python3 PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    message(FATAL_ERROR "The page's font needs a python3 with fontTools (Debian: python3-fonttools); "
                        "none is on PATH. Set FONT_PYTHON to one.")
endfunction()

# Sets ${out} to the build folder's copy of the cached font and adds the target page_font,
# which builds the cached font only when it is missing.
function(add_page_font out)
    set(masters ${PROJECT_SOURCE_DIR}/node_modules/@expo-google-fonts/noto-sans-kr)
    set(script ${PROJECT_SOURCE_DIR}/scripts/build-font.py)
    file(GLOB master_files CONFIGURE_DEPENDS ${masters}/*/*.ttf)
    if(NOT master_files)
        message(FATAL_ERROR "The page's font is built from the npm package @expo-google-fonts/noto-sans-kr, "
                            "which is not installed in ${PROJECT_SOURCE_DIR}/node_modules: run "
                            "`npm ci --omit=dev` there first (scripts/setup does).")
    endif()
    list(SORT master_files)
    # A changed script or input font configures again, which picks the new key.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script} ${master_files})
    file(SHA256 ${script} key)
    foreach(file IN LISTS master_files)
        file(SHA256 ${file} file_hash)
        string(SHA256 key "${key}${file_hash}")
    endforeach()

    if(DEFINED ENV{XDG_CACHE_HOME} AND IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
        set(cache_home $ENV{XDG_CACHE_HOME})
    else()
        set(cache_home $ENV{HOME}/.cache)
    endif()
    set(FONT_CACHE ${cache_home}/brelloctuvvick-build/page-font CACHE PATH "Where built page fonts are kept")
    string(SUBSTRING ${key} 0 32 key)
    set(font ${FONT_CACHE}/${key}/NotoSansKR-VF-v1.ttf)

    find_font_python(python)
    # No DEPENDS: the key already names the inputs, and the output's mere presence means done.
    add_custom_command(
        OUTPUT ${font}
        COMMAND ${python} ${script} ${masters} ${font}
        COMMENT "Building the page's variable font into ${FONT_CACHE}"
        VERBATIM)
    # Each build folder holds its own copy, so it keeps working when the cache is cleared.
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/NotoSansKR-VF-v1.ttf)
    add_custom_command(
        OUTPUT ${copy}
        COMMAND ${CMAKE_COMMAND} -E copy ${font} ${copy}
        DEPENDS ${font}
        VERBATIM)
    add_custom_target(page_font DEPENDS ${copy})
    set(${out} ${copy} PARENT_SCOPE)
endfunction()
