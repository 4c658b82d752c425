# Helpers shared by the folders.

# pantomime_subsystem(<name> [LINKS ...])
# One engine subsystem folder: an object library of every .cpp file in the
# folder, whose objects all end up in pantomime_engine, so the link does not
# depend on the order of the folders.
function(pantomime_subsystem name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC PkgConfig::LUA ${ARG_LINKS})
endfunction()

# pantomime_platform(<service> SOURCES ... [LINKS ...])
# One platform service: a static library named platform_<service>.
function(pantomime_platform service)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(platform_${service} STATIC ${ARG_SOURCES})
    target_include_directories(platform_${service} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(platform_${service} PUBLIC ${ARG_LINKS})
endfunction()

# pantomime_test(<name> [THREADS] [LINKS ...])
# A GoogleTest executable of every *_test.cpp file in the folder, whose tests
# ctest runs one by one, headless. THREADS marks an executable whose code runs
# threads: its tests carry the label "threads", which the ThreadSanitizer
# configuration runs.
function(pantomime_test name)
    cmake_parse_arguments(ARG "THREADS" "" "LINKS" ${ARGN})
    set(labels "")
    if(ARG_THREADS)
        set(labels threads)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PANTOMIME_TESTING=1"
                   TIMEOUT 120
                   LABELS "${labels}")
endfunction()
