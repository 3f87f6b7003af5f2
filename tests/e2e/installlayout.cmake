# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into PREFIX as a user would (cmake --install --prefix) and checks that
# everything the installed program and the desktop need is where they look for it.
# cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=... -DLIBDIR=... -DDATADIR=... -DMANDIR=...
#       -DDOCDIR=... -P installlayout.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

set(problems)
macro(expect path)
    # EXISTS follows links: a dangling link counts as missing.
    if(NOT EXISTS ${PREFIX}/${path})
        list(APPEND problems "missing: ${path}")
    endif()
endmacro()

# The program reads its pictures and its character from its own directory.
set(program_dir ${LIBDIR}/talvoro)
expect(${program_dir}/talvoro)
foreach(picture back f1 f2 f3 f4 f5 f6 p1 p2 p3 p4)
    expect(${program_dir}/${picture}.jpg)
endforeach()
expect(${program_dir}/Zindrel.acs)
expect(${DATADIR}/talvoro/Zindrel.acs)
expect(${BINDIR}/talvoro-character)
expect(${MANDIR}/man6/talvoro.6.gz)
expect(${DOCDIR}/copyright)

# The command on the PATH is the program itself, not a copy beside no pictures.
file(REAL_PATH ${PREFIX}/${BINDIR}/talvoro command)
file(REAL_PATH ${PREFIX}/${program_dir}/talvoro program)
if(NOT command STREQUAL program)
    list(APPEND problems "${BINDIR}/talvoro leads to ${command}, not to ${program}")
endif()

# The seed hook belongs to the tests' own build of the program, never to the installed one.
if(EXISTS ${program})
    file(STRINGS ${program} hook REGEX "--test-seed" ENCODING UTF-16LE) # a QStringLiteral
    if(hook)
        list(APPEND problems "${program_dir}/talvoro accepts the tests' --test-seed")
    endif()
endif()

# The desktop entry names a command and an icon that are installed, and the metainfo names
# the desktop entry.
set(desktop_id org.talvoro.Talvoro.desktop)
expect(${DATADIR}/applications/${desktop_id})
expect(${DATADIR}/metainfo/org.talvoro.Talvoro.metainfo.xml)
if(NOT problems)
    file(STRINGS ${PREFIX}/${DATADIR}/applications/${desktop_id} exec REGEX "^Exec=")
    file(STRINGS ${PREFIX}/${DATADIR}/applications/${desktop_id} icon REGEX "^Icon=")
    string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
    string(REGEX REPLACE "^Icon=" "" icon "${icon}")
    expect(${BINDIR}/${exec})
    expect(${DATADIR}/icons/hicolor/scalable/apps/${icon}.svg)
    foreach(size 16 32 48 64 128 256)
        expect(${DATADIR}/icons/hicolor/${size}x${size}/apps/${icon}.png)
    endforeach()
    file(READ ${PREFIX}/${DATADIR}/metainfo/org.talvoro.Talvoro.metainfo.xml metainfo)
    if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${desktop_id}</launchable>")
        list(APPEND problems "the metainfo does not launch ${desktop_id}")
    endif()
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "installed into ${PREFIX}:\n  ${text}")
endif()
message(STATUS "installed into ${PREFIX}: layout complete")
