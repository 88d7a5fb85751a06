# Checks the includes of the product code against the module manifest the
# configure step writes (one "target|folder|dependencies" line per module):
#  - a module includes headers only of its own folder and of the modules it
#    declares, and declares no module it does not include;
#  - the folders are floors, platform < controls < app: a module includes
#    and declares modules of its own floor or of one beneath, never above;
#  - code under app/ and controls/ includes no operating-system or library
#    header: those calls belong behind the layers in platform/.
# Usage: cmake -DROOT=<source folder> -DMANIFEST=<file> -P CheckModuleIncludes.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/SourceWalk.cmake)
tallybook_require_args(ROOT MANIFEST)

# Headers of the operating system and of the libraries the platform layers wrap.
set(_system_headers
    "^(unistd|fcntl|pwd|grp|signal|dirent|dlfcn|poll|pthread|semaphore|spawn|syslog|termios)\\.h$"
    "^(utime|utmp|utmpx|netdb|mntent|glob|fnmatch|wordexp|ftw|libgen|sched|mqueue|aio)\\.h$"
    "^(ifaddrs|shadow|paths|err|execinfo|langinfo|libudev)\\.h$"
    "^(sqlite3|sqlite3ext|libpq-fe|xlsxwriter|tiffio|tiff|tiffconf|sodium|zlib|unzip|zip)\\.h$"
    "^(glib|glib-object|gio|gmime|jpeglib|png|magic|uuid|cups|sane|xcb|libxml)\\.h$"
    "^(sys|arpa|netinet|net|linux|asm|bits|sane|X11|xcb|systemd|gnu|glib|gobject|gio|gmime)/"
    "^(sodium|minizip|xlsxwriter|libxml|cups|uuid|libpq|postgresql)/"
    "^csignal$")

# The floors, lowest first.
set(_floors platform controls app)
function(_floor_of path out)
    string(REGEX MATCH "^[^/]+" _top "${path}")
    list(FIND _floors "${_top}" _rank)
    set(${out} ${_rank} PARENT_SCOPE)
endfunction()

file(STRINGS ${MANIFEST} _lines)
set(_modules)
foreach(line ${_lines})
    string(REPLACE "|" ";" _f "${line}")
    list(GET _f 0 _target)
    list(GET _f 1 _dir)
    list(LENGTH _f _n)
    set(_deps)
    if(_n GREATER 2)
        list(GET _f 2 _deps)
        string(REPLACE "," ";" _deps "${_deps}")
    endif()
    list(APPEND _modules ${_target})
    set(_dir_${_target} ${_dir})
    set(_deps_${_target} ${_deps})
    set(_owner_${_dir} ${_target})
endforeach()

set(_errors)

function(_scan_system rel angled)
    set(_found ${_errors})
    foreach(_h ${angled})
        foreach(rx ${_system_headers})
            if(_h MATCHES "${rx}")
                list(APPEND _found "${rel}: includes the system header <${_h}>")
                break()
            endif()
        endforeach()
    endforeach()
    set(_errors ${_found} PARENT_SCOPE)
endfunction()

foreach(m ${_modules})
    set(_dir ${_dir_${m}})
    _floor_of(${_dir} _rank)
    foreach(d ${_deps_${m}})
        if(DEFINED _dir_${d})
            _floor_of(${_dir_${d}} _dep_rank)
            if(_dep_rank GREATER _rank)
                list(APPEND _errors "${_dir}/CMakeLists.txt: ${m} declares ${d} of ${_dir_${d}}, "
                    "a floor above its own")
            endif()
        endif()
    endforeach()
    tallybook_tree_files(_files ${ROOT} ${_dir})
    set(_used)
    foreach(_rel ${_files})
        tallybook_includes(${ROOT}/${_rel} _quoted _angled)
        foreach(_h ${_quoted})
            if(NOT _h MATCHES "/")
                # A bare name is a header of the module's own folder.
                if(NOT EXISTS ${ROOT}/${_dir}/${_h} AND NOT _h MATCHES "\\.moc$")
                    list(APPEND _errors "${_rel}: includes \"${_h}\", which is not in its folder")
                endif()
                continue()
            endif()
            if(NOT _h MATCHES "^(app|platform|controls)/([^/]+)/")
                continue()
            endif()
            set(_hdir "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
            if(_hdir STREQUAL _dir)
                continue()
            endif()
            set(_owner "${_owner_${_hdir}}")
            _floor_of(${_hdir} _inc_rank)
            if(_inc_rank GREATER _rank)
                list(APPEND _errors "${_rel}: includes ${_h}, a floor above its own")
            endif()
            if(NOT _owner)
                list(APPEND _errors "${_rel}: includes ${_h}, which belongs to no module")
            elseif(NOT _owner IN_LIST _deps_${m})
                list(APPEND _errors
                    "${_rel}: includes ${_h} of ${_owner}, which ${m} does not declare")
            else()
                list(APPEND _used ${_owner})
            endif()
        endforeach()
        if(_dir MATCHES "^(app|controls)/")
            _scan_system(${_rel} "${_angled}")
        endif()
    endforeach()
    foreach(d ${_deps_${m}})
        if(NOT d IN_LIST _used)
            list(APPEND _errors "${_dir}/CMakeLists.txt: ${m} declares ${d} but includes none of its headers")
        endif()
    endforeach()
endforeach()

# Code under app/ and controls/ outside any module (the program's main file).
tallybook_tree_files(_product ${ROOT} app controls RECURSE)
foreach(_rel ${_product})
    get_filename_component(_reldir ${_rel} DIRECTORY)
    if(NOT _owner_${_reldir})
        tallybook_includes(${ROOT}/${_rel} _quoted _angled)
        _scan_system(${_rel} "${_angled}")
    endif()
endforeach()

tallybook_report_errors("Include rules broken" ${_errors})
message(STATUS "Includes follow the module rules")
