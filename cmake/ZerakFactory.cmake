# Factory settings files of the application directory (the program's folder):
# "init_wqm.xml" and "device.xml", written at build time by zerak_mkfactory
# from the settings key catalogue and never committed.
#
# Target zerak_factory generates them into ZERAK_FACTORY_DIR (the copies the
# tests take theirs from) and places them beside the program; building zerak
# builds it. The fuzz build has no program to run and skips all of it.
if(ZERAK_FUZZ OR NOT TARGET zerak)
    return()
endif()

set(ZERAK_FACTORY_DIR ${CMAKE_BINARY_DIR}/factory)
set(factory_files ${ZERAK_FACTORY_DIR}/init_wqm.xml ${ZERAK_FACTORY_DIR}/device.xml)
add_custom_command(OUTPUT ${factory_files}
    COMMAND zerak_mkfactory ${ZERAK_FACTORY_DIR}
    DEPENDS zerak_mkfactory
    COMMENT "Factory settings files" VERBATIM)
# The program's folder is only known at generation time, so the copies
# beside it are tracked by a stamp.
set(factory_stamp ${CMAKE_CURRENT_BINARY_DIR}/zerak_factory.stamp)
add_custom_command(OUTPUT ${factory_stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${factory_files} $<TARGET_FILE_DIR:zerak>
    COMMAND ${CMAKE_COMMAND} -E touch ${factory_stamp}
    DEPENDS ${factory_files}
    COMMENT "Factory settings files beside the program" VERBATIM)
add_custom_target(zerak_factory DEPENDS ${factory_files} ${factory_stamp})
add_dependencies(zerak zerak_factory)
install(FILES ${factory_files} DESTINATION bin)
unset(factory_files)
unset(factory_stamp)
