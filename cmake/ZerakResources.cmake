# Icons compiled into a library as the resources ":/img/<name>".
#
# zerak_add_icons(<target> <resource-name> <table>)
# Each line of the table is "<name> <picture> <size>": <picture> is
# "breeze:<path>" (a file of Debian's breeze icon theme) or "own:<path>" (an
# SVG of this project). Every picture is rendered at build time into a PNG of
# <size> pixels, or into an ICO when <name> ends in ".ico"; nothing generated
# is committed. Programs and tests call Q_INIT_RESOURCE(<resource-name>).
set(ZERAK_BREEZE_DIR /usr/share/icons/breeze CACHE PATH "Breeze icon theme folder")

# Writes the .qrc whose entries are given (files made by the outputs'
# custom commands), runs rcc on it and adds the result to the target.
function(zerak_compile_resources target resname entries outputs)
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${resname}.qrc)
    file(GENERATE OUTPUT ${qrc} CONTENT "${entries}  </qresource>\n</RCC>\n")
    set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${resname}.cpp)
    add_custom_command(OUTPUT ${cpp}
        COMMAND Qt5::rcc --name ${resname} -o ${cpp} ${qrc}
        DEPENDS ${outputs} ${qrc}
        COMMENT "Resources ${resname}" VERBATIM)
    set_source_files_properties(${cpp} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${cpp})
endfunction()

function(zerak_add_icons target resname table)
    file(STRINGS ${table} lines REGEX "^[^#]")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${resname})
    set(qrc "<RCC>\n  <qresource prefix=\"/img\">\n")
    set(outputs)
    foreach(line ${lines})
        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(LENGTH fields n)
        if(NOT n EQUAL 3)
            message(FATAL_ERROR "${table}: bad line '${line}'")
        endif()
        list(GET fields 0 name)
        list(GET fields 1 picture)
        list(GET fields 2 size)
        if(picture MATCHES "^breeze:(.*)$")
            set(svg ${ZERAK_BREEZE_DIR}/${CMAKE_MATCH_1})
        elseif(picture MATCHES "^own:(.*)$")
            set(svg ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
        else()
            message(FATAL_ERROR "${table}: '${picture}' is neither breeze: nor own:")
        endif()
        if(NOT EXISTS ${svg})
            message(FATAL_ERROR "${table}: ${svg} does not exist (is breeze-icon-theme installed?)")
        endif()
        string(REPLACE "/" "_" file ${name})
        if(NOT name MATCHES "\\.ico$")
            set(file ${file}.png)
        endif()
        add_custom_command(OUTPUT ${outdir}/${file}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
            COMMAND zerak_mkicon ${outdir}/${file} ${svg} ${size}
            DEPENDS zerak_mkicon ${svg}
            COMMENT "Icon :/img/${name}" VERBATIM)
        list(APPEND outputs ${outdir}/${file})
        string(APPEND qrc "    <file alias=\"${name}\">${resname}/${file}</file>\n")
    endforeach()
    zerak_compile_resources(${target} ${resname} "${qrc}" "${outputs}")
endfunction()

# Spoken notifications compiled into a library as the resources ":/sound/<name>".
#
# zerak_add_voices(<target> <resource-name> <table>)
# Each line of the table is "<name> <spoken text>". Every text is spoken at
# build time by espeak-ng into a WAV file (mono, 16 bit, 22050 Hz); the voice
# and speed are fixed so that the files come out the same on every build.
# Nothing generated is committed. Programs and tests call
# Q_INIT_RESOURCE(<resource-name>).
find_program(ZERAK_ESPEAK espeak-ng DOC "espeak-ng speech synthesizer for the voice sounds")
set(ZERAK_ESPEAK_VOICE en-us CACHE STRING "espeak-ng voice of the spoken notifications")

function(zerak_add_voices target resname table)
    if(NOT ZERAK_ESPEAK)
        message(FATAL_ERROR "espeak-ng not found (is the espeak-ng package installed?)")
    endif()
    file(STRINGS ${table} lines REGEX "^[^#]")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${resname})
    set(qrc "<RCC>\n  <qresource prefix=\"/sound\">\n")
    set(outputs)
    set(names)
    foreach(line ${lines})
        if(NOT line MATCHES "^([A-Za-z0-9_]+)[ \t]+([^ \t].*)$")
            message(FATAL_ERROR "${table}: bad line '${line}'")
        endif()
        set(name ${CMAKE_MATCH_1})
        string(STRIP "${CMAKE_MATCH_2}" text)
        if(name IN_LIST names)
            message(FATAL_ERROR "${table}: '${name}' stands twice")
        endif()
        list(APPEND names ${name})
        add_custom_command(OUTPUT ${outdir}/${name}.wav
            COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
            COMMAND ${ZERAK_ESPEAK} -v ${ZERAK_ESPEAK_VOICE} -s 160 -w ${outdir}/${name}.wav "${text}"
            DEPENDS ${ZERAK_ESPEAK}
            COMMENT "Voice :/sound/${name}" VERBATIM)
        list(APPEND outputs ${outdir}/${name}.wav)
        string(APPEND qrc "    <file alias=\"${name}\">${resname}/${name}.wav</file>\n")
    endforeach()
    zerak_compile_resources(${target} ${resname} "${qrc}" "${outputs}")
endfunction()
