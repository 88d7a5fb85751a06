# Runs the build rules on small fixtures and checks that each fault stops them
# with a message that names it, and that sound input passes.
# Usage: cmake -DSOURCE=<this folder> -DWORK=<scratch folder> -DTALLYBOOK_CMAKE=<cmake folder>
#        -DCHECK=<CheckModuleIncludes.cmake> -DQT_DIR=<Qt6 config folder> -P run_cases.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

function(expect_run name expect_ok expected)
    expect_outcome(${name} ${expect_ok})
    expect_named(${name} "${_run_out}" "${expected}")
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()

# ---- The configure step and the dependency lists ----
foreach(case sound misspelt cycle foreign)
    set(_bin ${WORK}/${case})
    file(REMOVE_RECURSE ${_bin})
    run_flat(${CMAKE_COMMAND} -S ${SOURCE}/project -B ${_bin} -G Ninja
        -DCASE=${case} -DTALLYBOOK_CMAKE=${TALLYBOOK_CMAKE} -DQt6_DIR=${QT_DIR})
    if(case STREQUAL "sound")
        expect_run(${case} TRUE "")
        file(READ ${_bin}/tallybook_modules.txt _manifest)
        if(NOT _manifest MATCHES "tallybook_high\\|high\\|tallybook_low")
            list(APPEND _failures "sound: the manifest lacks the declared dependency:\n${_manifest}")
        endif()
    elseif(case STREQUAL "misspelt")
        expect_run(${case} FALSE "high/CMakeLists.txt: unknown dependency 'tallybook_lwo'")
    elseif(case STREQUAL "cycle")
        expect_run(${case} FALSE
            "module tallybook_high depends on itself;module tallybook_low depends on itself")
    else()
        expect_run(${case} FALSE "unknown dependency 'NoSuchLibrary'")
    endif()
endforeach()

# ---- Every header compiles on its own (the check is on by default) ----
set(_bin ${WORK}/needy)
file(REMOVE_RECURSE ${_bin})
run_flat(${CMAKE_COMMAND} -S ${SOURCE}/project -B ${_bin} -G Ninja
    -DCASE=needy -DTALLYBOOK_CMAKE=${TALLYBOOK_CMAKE} -DQt6_DIR=${QT_DIR})
expect_run(needy_configure TRUE "")
run_flat(${CMAKE_COMMAND} --build ${_bin})
expect_run(needy_build FALSE "Needy.h;QString")
# The module itself, whose file includes QString first, builds.
run_flat(${CMAKE_COMMAND} --build ${_bin} --target tallybook_needy)
expect_run(needy_module TRUE "")

# ---- The include rules ----
set(_manifest ${WORK}/modules.txt)
file(WRITE ${_manifest} "tallybook_low|platform/low|\n"
    "tallybook_other|platform/other|\n"
    "tallybook_sound|app/sound|tallybook_low\n"
    "tallybook_faulty|app/faulty|tallybook_sound,tallybook_low\n"
    "tallybook_upward|controls/upward|tallybook_sound\n"
    "tallybook_reaching|platform/reaching|tallybook_upward\n")
run_flat(${CMAKE_COMMAND} -DROOT=${SOURCE}/tree -DMANIFEST=${_manifest} -P ${CHECK})
expect_run(includes FALSE
    "app/faulty/Faulty.cpp: includes \"Sound.h\", which is not in its folder;\
app/faulty/Faulty.cpp: includes platform/other/Other.h of tallybook_other, which tallybook_faulty does not declare;\
app/faulty/Faulty.cpp: includes the system header <sys/stat.h>;\
app/faulty/Faulty.cpp: includes the system header <pwd.h>;\
app/faulty/Faulty.cpp: includes the system header <csignal>;\
app/faulty/CMakeLists.txt: tallybook_faulty declares tallybook_low but includes none of its headers;\
controls/upward/CMakeLists.txt: tallybook_upward declares tallybook_sound of app/sound, a floor above its own;\
controls/upward/Upward.h: includes app/sound/Sound.h, a floor above its own;\
controls/upward/Upward.h: includes the system header <gmime/gmime.h>;\
controls/upward/Upward.h: includes the system header <glib.h>;\
controls/upward/Upward.h: includes the system header <gio/gio.h>;\
controls/upward/Upward.h: includes the system header <tiffio.h>;\
controls/upward/Upward.h: includes the system header <sodium.h>;\
platform/reaching/CMakeLists.txt: tallybook_reaching declares tallybook_upward of controls/upward, a floor above its own;\
platform/reaching/Reaching.h: includes controls/upward/Upward.h, a floor above its own")
# Platform code may include library headers; sound code is not reported.
expect_unnamed(includes "${_run_out}" "app/sound/Sound.cpp:;app/sound/Sound.h:;<memory>;\
platform/low/Low.h: includes;platform/reaching/Reaching.h: includes the system header")

# The same tree with the faulty module left out passes.
file(WRITE ${_manifest} "tallybook_low|platform/low|\n"
    "tallybook_other|platform/other|\n"
    "tallybook_sound|app/sound|tallybook_low\n")
file(REMOVE_RECURSE ${WORK}/tree)
file(COPY ${SOURCE}/tree DESTINATION ${WORK})
file(REMOVE_RECURSE ${WORK}/tree/app/faulty)
file(REMOVE_RECURSE ${WORK}/tree/controls/upward ${WORK}/tree/platform/reaching)
run_flat(${CMAKE_COMMAND} -DROOT=${WORK}/tree -DMANIFEST=${_manifest} -P ${CHECK})
expect_run(sound_includes TRUE "")

report_failures()
