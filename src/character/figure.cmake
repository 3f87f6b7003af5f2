# Character file, art, animator and the character's window.
target_sources(talvoro_character PRIVATE
    animatedfigure.cpp animatedfigure.h
    animator.cpp animator.h
    characterfile.cpp characterfile.h
    characterwindow.cpp characterwindow.h
    figure.cpp figure.h
    mouthshapes.cpp mouthshapes.h)

# On X11 the window asks the display whether a compositor runs, tells compositors how to
# draw it and where it takes the pointer; elsewhere it relies on per-pixel transparency alone.
if(UNIX AND NOT APPLE)
    find_package(X11 REQUIRED)
    if(NOT TARGET X11::xcb)
        message(FATAL_ERROR "libxcb's development files are needed (Debian: libxcb1-dev)")
    endif()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(XcbShape IMPORTED_TARGET xcb-shape)
    if(NOT XcbShape_FOUND)
        message(FATAL_ERROR "libxcb-shape's development files are needed "
            "(Debian: libxcb-shape0-dev)")
    endif()
    target_link_libraries(talvoro_character PRIVATE X11::xcb PkgConfig::XcbShape)
    target_compile_definitions(talvoro_character PRIVATE TALVORO_HAVE_XCB)
endif()
