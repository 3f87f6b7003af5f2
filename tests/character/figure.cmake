# SPDX-License-Identifier: GPL-3.0-or-later
# Character file, animator and the character's window.
set(shipped_character TALVORO_SHIPPED_CHARACTER="${CMAKE_SOURCE_DIR}/assets/character/Zindrel.acs")

talvoro_add_test(characterfile SOURCES tst_characterfile.cpp LIBRARIES talvoro_character)
target_compile_definitions(tst_characterfile PRIVATE ${shipped_character})

talvoro_add_test(animator SOURCES tst_animator.cpp LIBRARIES talvoro_character)

# The pointer tests ask the X display which window the pointer is over.
find_package(X11 REQUIRED)
talvoro_add_test(characterwindow SOURCES tst_characterwindow.cpp
    LIBRARIES talvoro_character X11::xcb)
target_compile_definitions(tst_characterwindow PRIVATE ${shipped_character})
target_compile_definitions(tst_characterfile PRIVATE
    TALVORO_TINY_CHARACTER="${CMAKE_CURRENT_SOURCE_DIR}/tiny.acs")

# The same on a real X display with no window manager: placement, mask and focus as X11 has them.
talvoro_add_session_test(characterwindow_x11 pulseaudio $<TARGET_FILE:tst_characterwindow>)
set_tests_properties(characterwindow_x11 PROPERTIES
    ENVIRONMENT QT_QPA_FONTDIR=/usr/share/fonts/truetype)
# ... and on the desktops players have: a window manager with a compositor, GNOME's and KDE's,
# and XWayland (an X11 client there, as the game makes itself, though Qt would pick Wayland).
foreach(stack openbox weston mutter-x11 mutter-wayland kwin-x11 kwin-wayland)
    talvoro_add_session_test(characterwindow_${stack} ${stack}
        $<TARGET_FILE:tst_characterwindow>)
    set_tests_properties(characterwindow_${stack} PROPERTIES
        ENVIRONMENT "QT_QPA_FONTDIR=/usr/share/fonts/truetype;QT_QPA_PLATFORM=xcb")
endforeach()
