# cmake -DBUILD=<build folder> -DPREFIX=<prefix> -P InstallIntoPrefix.cmake
# Installs into an emptied prefix, so that no file left from an earlier run
# stands in for a missing install rule.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                COMMAND_ERROR_IS_FATAL ANY)
