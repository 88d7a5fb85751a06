# Checks that no file under app/ both runs SQL and includes a widget header:
# database work belongs in a subsystem's store, which returns plain rows to
# the forms and controllers that show them.
#  - a file runs SQL when it names a recordset, connection or transaction, or
#    opens or executes a statement;
#  - a widget header is a header of the Qt widgets module, or a header of the
#    source tree that includes one (directly or through others).
# Files still to move are named, one per line, in the PENDING file; each must
# still mix the two, so the list only shrinks.
# Usage: cmake -DROOT=<source folder> -DWIDGETS=<Qt widgets header folder>
#        -DPENDING=<list file> -P CheckSqlBesideWidgets.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/SourceWalk.cmake)
tallybook_require_args(ROOT WIDGETS PENDING)
if(NOT EXISTS ${WIDGETS}/QWidget)
    message(FATAL_ERROR "${WIDGETS} holds no Qt widget headers")
endif()

set(_sql_rx
    "ado::(Recordset|Connection|Transaction)([^A-Za-z_]|$)|OpenSQLRS|OpenTABLE|(\\.|->)(Execute|BeginTrans)\\(|[^A-Za-z_]CNJET[^A-Za-z_]")

file(STRINGS ${PENDING} _pending REGEX "^[^#]")
list(TRANSFORM _pending STRIP)

tallybook_tree_files(_headers ${ROOT} app controls platform RECURSE)
list(FILTER _headers INCLUDE REGEX "\\.h$")
tallybook_tree_files(_app ${ROOT} app RECURSE)

# The tree's headers a file includes, and whether it includes a Qt widget
# header itself.
function(_read_includes rel out_tree out_widget)
    get_filename_component(_dir ${rel} DIRECTORY)
    tallybook_includes(${ROOT}/${rel} _quoted _angled)
    set(_tree)
    set(_widget FALSE)
    foreach(_h ${_angled})
        string(REGEX REPLACE "^QtWidgets/" "" _h "${_h}")
        if(NOT _h MATCHES "[./]" AND EXISTS ${WIDGETS}/${_h})
            set(_widget TRUE)
        endif()
    endforeach()
    foreach(_h ${_quoted})
        if(NOT _h MATCHES "/")
            set(_h ${_dir}/${_h})
        endif()
        if(EXISTS ${ROOT}/${_h})
            list(APPEND _tree ${_h})
        endif()
    endforeach()
    set(${out_tree} ${_tree} PARENT_SCOPE)
    set(${out_widget} ${_widget} PARENT_SCOPE)
endfunction()

# Widget headers of the tree: those that include a Qt one, then, until
# nothing changes, those that include a widget header of the tree.
set(_widget_headers)
set(_open)
foreach(h ${_headers})
    _read_includes(${h} _tree _widget)
    if(_widget)
        list(APPEND _widget_headers ${h})
    else()
        string(MAKE_C_IDENTIFIER ${h} _id)
        set(_incs_${_id} ${_tree})
        list(APPEND _open ${h})
    endif()
endforeach()
set(_changed TRUE)
while(_changed)
    set(_changed FALSE)
    set(_still)
    foreach(h ${_open})
        string(MAKE_C_IDENTIFIER ${h} _id)
        set(_hit FALSE)
        foreach(i ${_incs_${_id}})
            if(i IN_LIST _widget_headers)
                set(_hit TRUE)
                break()
            endif()
        endforeach()
        if(_hit)
            list(APPEND _widget_headers ${h})
            set(_changed TRUE)
        else()
            list(APPEND _still ${h})
        endif()
    endforeach()
    set(_open ${_still})
endwhile()

set(_errors)
foreach(f ${_app})
    file(STRINGS ${ROOT}/${f} _sql REGEX "${_sql_rx}" LIMIT_COUNT 1)
    set(_mixed FALSE)
    if(_sql)
        _read_includes(${f} _tree _widget)
        if(NOT _widget)
            foreach(i ${_tree})
                if(i IN_LIST _widget_headers)
                    set(_widget TRUE)
                    break()
                endif()
            endforeach()
        endif()
        set(_mixed ${_widget})
    endif()
    if(f IN_LIST _pending)
        list(REMOVE_ITEM _pending ${f})
        if(NOT _mixed)
            list(APPEND _errors "${f}: no longer runs SQL beside widgets - take it off the list")
        endif()
    elseif(_mixed)
        list(APPEND _errors
            "${f}: runs SQL and includes a widget header (its SQL belongs in the subsystem store)")
    endif()
endforeach()
foreach(f ${_pending})
    list(APPEND _errors "${f}: is listed but not there - take it off the list")
endforeach()

tallybook_report_errors("SQL beside widgets" ${_errors})
message(STATUS "No file runs SQL beside widgets beyond the list")
